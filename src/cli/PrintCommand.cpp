#include "cli/PrintCommand.h"

#include "app/ExportCommands.h"
#include "app/OutputFile.h"
#include "cli/WindowModule.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace
{
void PrintLine(std::FILE* pFile, const std::string& strText)
{
    std::fwrite(strText.data(), 1, strText.size(), pFile);
    std::fputc('\n', pFile);
}

// Returns the folder for temporary files: $TMPDIR, or /tmp.
std::string TemporaryFolder()
{
    const char* pszFolder = std::getenv("TMPDIR");
    return pszFolder != nullptr && *pszFolder == '/' ? pszFolder : "/tmp";
}
} // namespace

CBatchPrint::~CBatchPrint()
{
    if (!m_strPdfPath.empty())
        ::unlink(m_strPdfPath.c_str());
    if (!m_strFolder.empty())
        ::rmdir(m_strFolder.c_str());
}

int CBatchPrint::Open(const CBatchOptions& options)
{
    // The queue the job goes to when none is named, as the print system reads it.
    const std::optional<CQueueVariable> variable =
        options.m_strQueue.empty()
            ? DefaultQueueVariable(std::getenv("LPDEST"), std::getenv("PRINTER"))
            : std::nullopt;
    const std::string& strNamed = variable ? variable->m_strValue : options.m_strQueue;
    // A name no queue can have is refused before the print system is asked: it would take
    // "a/../b" for the instance "../b" of "a", and print there.
    if (!strNamed.empty() && !IsQueueName(strNamed))
    {
        CPrintError error;
        error.m_eError = EPrintError::BadQueueName;
        error.m_strQueue = strNamed;
        if (variable)
            error.m_strVariable = variable->m_strName;
        else
            error.m_bQueueIsAFile = ::access(strNamed.c_str(), F_OK) == 0;
        PrintLine(stderr, PrintErrorText(error));
        return variable ? kExitFailed : kExitUsage;
    }

    const TOpenPrintQueue pfnOpen = LoadPrintEntry();
    if (pfnOpen == nullptr)
        return kExitFailed;
    CPrintError error;
    m_pQueue.reset(pfnOpen(options.m_strQueue.c_str(), &error));
    if (!m_pQueue)
    {
        // The argument after --print is its queue; when it is a file, say how to print it.
        error.m_bQueueIsAFile = error.m_eError == EPrintError::NoSuchQueue &&
                                ::access(options.m_strQueue.c_str(), F_OK) == 0;
        // The default queue that does not exist is the one the variable names.
        if (variable && error.m_eError == EPrintError::NoDefaultQueue)
        {
            error.m_eError = EPrintError::NoSuchQueue;
            error.m_strQueue = variable->m_strValue;
            error.m_strVariable = variable->m_strName;
        }
        PrintLine(stderr, PrintErrorText(error));
        return kExitFailed;
    }
    CPrintRequest request;
    if (options.m_bPaperChosen)
        request.m_paper = options.m_ePaper;
    request.m_nCopies = options.m_nCopies;
    request.m_strSides = options.m_strSides;
    m_settings = ChooseJobSettings(m_pQueue->Facts(), request);
    if (m_settings.m_bQueuePaperUnusable)
        PrintLine(stderr, UnusablePaperText(m_pQueue->Facts()));

    // The pages go to a folder of this run's own, which nobody else can enter.
    std::string strTemplate = TemporaryFolder() + "/brevoli-XXXXXX";
    if (::mkdtemp(strTemplate.data()) == nullptr)
    {
        PrintLine(stderr, COutputFile::CannotWriteText(strTemplate, errno));
        return kExitFailed;
    }
    m_strFolder = strTemplate;
    m_strPdfPath = m_strFolder + "/pages.pdf";
    return kExitOk;
}

int CBatchPrint::Send(const std::vector<std::string>& names, int nPages)
{
    const int nFd = ::open(m_strPdfPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (nFd < 0)
    {
        PrintLine(stderr, COutputFile::CannotWriteText(m_strPdfPath, errno));
        return kExitFailed;
    }
    // Read from its descriptor from now on: nothing is left behind if the run is ended.
    ::unlink(m_strPdfPath.c_str());
    m_strPdfPath.clear();
    CPrintError error;
    const int nJobId = m_pQueue->SubmitPdf(nFd, JobName(names), m_settings, error);
    ::close(nFd);
    if (nJobId <= 0)
    {
        PrintLine(stderr, PrintErrorText(error));
        return kExitFailed;
    }
    std::optional<int> nCopies;
    for (const TPrintOption& option : m_settings.m_options)
    {
        if (option.first == "copies")
            nCopies = std::atoi(option.second.c_str());
    }
    PrintLine(stdout, JobSentText(m_pQueue->Facts().m_strName, nJobId, nPages, nCopies));
    // The job is made: a line that cannot be shown does not change that.
    std::fflush(stdout);
    return kExitOk;
}
