#include "cli/BatchCommands.h"

#include "app/ExportCommands.h"
#include "app/JobNotices.h"
#include "app/ListingJob.h"
#include "app/OpenListing.h"
#include "app/OutputFile.h"
#include "app/Version.h"
#include "app/qt/DateTime.h"
#include "app/qt/QtProfileStore.h"
#include "app/vcs/ChangeReader.h"
#include "cli/PrintCommand.h"
#include "cli/WindowModule.h"
#include "core/listing/SourceFile.h"
#include "core/paging/BrevoliLayout.h"
#include "core/paging/Clock.h"
#include "core/paging/PageComposer.h"
#include "core/settings/LayoutSettings.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>
#include <string_view>
#include <thread>
#include <vector>

namespace
{
constexpr std::string_view kVersion =
    "brevoli " BREVOLI_VERSION_TEXT "\n"
    "Licence MIT : ce logiciel est libre, vous pouvez le copier, le modifier et le\n"
    "redistribuer. Il est fourni sans aucune garantie.\n";

// Reads the settings from the user's store and drops every write: a batch run never changes
// the stored settings, not even by converting an older flags value.
class CReadThroughProfileStore : public CProfileStore
{
public:
    explicit CReadThroughProfileStore(CProfileStore& store) : m_store(store) {}

    int GetProfileInt(std::string_view section, std::string_view entry, int nDefault) override
    {
        return m_store.GetProfileInt(section, entry, nDefault);
    }
    std::string GetProfileString(std::string_view section, std::string_view entry,
                                 std::string_view strDefault) override
    {
        return m_store.GetProfileString(section, entry, strDefault);
    }
    bool WriteProfileInt(std::string_view, std::string_view, int) override { return false; }
    bool WriteProfileString(std::string_view, std::string_view, std::string_view) override
    {
        return false;
    }
    bool DeleteProfileValue(std::string_view, std::string_view) override { return false; }

private:
    CProfileStore& m_store;
};

void PrintLine(std::FILE* pFile, std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), pFile);
    std::fputc('\n', pFile);
}

// Flushes standard output; returns nStatus, or the failure status after saying why standard
// output could not be written (a full disk, a closed pipe).
int FinishStandardOutput(int nStatus = kExitOk)
{
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return nStatus;
    PrintLine(stderr, COutputFile::CannotWriteText("-", errno != 0 ? errno : EIO));
    return kExitFailed;
}

int RunLoadedCommand(const CBatchOptions& options, const CClock& clock, CBatchPrint* pPrint);

int RunExport(const CBatchOptions& options, const CExportJob& job, const CClock& clock)
{
    // Both exports run without a Qt application: the PDF writer finds its faces through
    // fontconfig, so neither a display nor a print system is contacted.
    // The headers show when the command ran, the same time for every file of the job.
    const std::string strDateTime = FormatLongDateTime(clock.Now()).toStdString();
    for (CBrevoliLayout* pLayout : job.m_layouts)
        pLayout->m_print.m_strDateTime = strDateTime;
    // --print writes the same PDF as --pdf, into its temporary file, and sends it afterwards.
    return options.m_eCommand != CBatchOptions::ECommand::Text
               ? ExportPdf(job, options.m_strOutPath, PaperOptions(options))
               : ExportText(job, options.m_strOutPath);
}
} // namespace

int RunBatchCommand(int argc, char** argv, const CClock& clock)
{
    CBatchOptions options;
    const std::string strUsageError = ParseBatchCommandLine(argc, argv, options);
    if (!strUsageError.empty())
    {
        PrintLine(stderr, strUsageError);
        return kExitUsage;
    }
    if (options.m_eCommand == CBatchOptions::ECommand::Help ||
        options.m_eCommand == CBatchOptions::ECommand::Version)
    {
        const std::string text = options.m_eCommand == CBatchOptions::ECommand::Help
                                     ? HelpText()
                                     : std::string(kVersion);
        std::fwrite(text.data(), 1, text.size(), stdout);
        return FinishStandardOutput();
    }

    // The output is looked at before the sources are read: naming one of them, or an output
    // that cannot be resolved, is said at once. The export resolves it again when it writes.
    if (options.m_eCommand == CBatchOptions::ECommand::Pdf ||
        options.m_eCommand == CBatchOptions::ECommand::Text)
    {
        // "-" among the sources protects the file behind standard input.
        COutputFile output;
        switch (output.Resolve(options.m_strOutPath, options.m_files))
        {
        case COutputFile::EResolve::IsSource:
            PrintLine(stderr, output.ErrorText() + kSeeHelp);
            return kExitUsage;
        case COutputFile::EResolve::Failed:
            PrintLine(stderr, output.ErrorText());
            return kExitFailed;
        case COutputFile::EResolve::Ok:
            break;
        }
    }

    // The queue is opened before the sources are read: a queue that cannot print is said at
    // once, and the pages are made for its paper.
    std::unique_ptr<CBatchPrint> pPrint;
    if (options.m_eCommand == CBatchOptions::ECommand::Print)
    {
        pPrint = std::make_unique<CBatchPrint>();
        if (const int nStatus = pPrint->Open(options); nStatus != kExitOk)
            return nStatus;
        options.m_ePaper = pPrint->Settings().m_ePaper;
        options.m_strOutPath = pPrint->PdfPath();
    }

    try
    {
        return RunLoadedCommand(options, clock, pPrint.get());
    }
    catch (const std::bad_alloc&)
    {
        // Memory ran out while loading, filtering, paginating or writing: the output's
        // temporary file is gone with its owner, and the old output is as it was.
        std::string strFiles;
        for (const std::string& strFile : options.m_files)
        {
            strFiles += strFiles.empty() ? "" : ", ";
            strFiles += SourceNameInMessages(strFile);
        }
        PrintLine(stderr, FormatOpenError(EOpenError::OutOfMemory, strFiles));
        return kExitFailed;
    }
}

namespace
{
// The line that heads each file's block of a summary of several files, before its name.
constexpr std::string_view kSummaryFileHeading = "Fichier : ";

// Returns a document's title as the window's caption shows it, on one line: read as UTF-8, a
// byte that is not valid UTF-8 becoming U+FFFD, a control character (a line feed in a file's
// name) a space.
std::string CaptionName(const std::string& strTitle)
{
    const std::string strLine = ControlsAsSpaces(strTitle);
    return QString::fromUtf8(strLine.data(), static_cast<qsizetype>(strLine.size())).toStdString();
}

// Returns the comparison of the job through the module's entry: libgit2 comes with the module,
// loaded by this command alone. Most of a comparison's time is spent waiting on libgit2's reads
// and diffs, so a few files are compared at a time.
TCompareListings ModuleComparison(TCompareFiles pfnCompare)
{
    return [pfnCompare](const std::vector<CFileToCompare>& files, const std::string& strRevision,
                        std::vector<CComparison>& comparisons)
    {
        return pfnCompare(&files, strRevision.c_str(),
                          std::min(4u, std::max(1u, std::thread::hardware_concurrency())),
                          &comparisons);
    };
}
// Returns the reading of a range through the module's entry, from the current folder.
TReadRange ModuleRange(TReadRangeEntry pfnRead)
{
    return [pfnRead](const std::string& strRange, const std::vector<std::string>& names,
                     CRangeRead& read) { return pfnRead(&strRange, &names, ".", &read); };
}

// Returns the job's request as the command line gives it.
CListingRequest BatchRequest(const CBatchOptions& options, CProfileStore& store,
                             const CBatchPrint* pPrint)
{
    CListingRequest request;
    request.m_files = options.m_files;
    request.m_open.m_nTabWidth = options.m_nTabWidth.value_or(kDefaultTabWidth);
    // --tab-width wins over the sources' .editorconfig files.
    request.m_open.m_bEditorConfig = !options.m_nTabWidth.has_value();
    request.m_open.m_strTitle = options.m_strTitle;
    request.m_pStore = &store;
    const bool bSummary = options.m_eCommand == CBatchOptions::ECommand::Summary;
    request.m_adjust = [&options, bSummary](CBrevoliLayout& layout)
    {
        ApplyOverrides(options, layout);
        // A hand-edited identification keeps the summary's description on its lines, as in
        // the text export: its control characters are shown as spaces.
        if (bSummary)
            layout.m_settings.m_strIdentification =
                ControlsAsSpaces(layout.m_settings.m_strIdentification);
    };
    request.m_strChangedSince = options.m_strChangedSince;
    request.m_strChanges = options.m_strChanges;
    request.m_bOmitUnmodified = options.m_bOmitUnmodified;
    request.m_bDeletedRows = !options.m_bNoDeleted;
    // Only the PDF writer draws the emphasis, for an export or a print.
    request.m_bSyntax = options.m_eCommand == CBatchOptions::ECommand::Pdf ||
                        options.m_eCommand == CBatchOptions::ECommand::Print;
    // The summary says what the listing measures on the paper.
    request.m_bMeasure = bSummary;
    request.m_paper = PaperOptions(options);
    request.m_bContents = options.m_bContents;
    request.m_bIndex = options.m_bIndex;
    request.m_pages = options.m_pages.value_or(CPageRanges());
    request.m_bTwoSided = pPrint != nullptr && pPrint->Settings().m_bTwoSided;
    return request;
}

// Writes the summary of each file of the job on standard output; returns nStatus, or the
// failure status when standard output could not be written.
int PrintSummaries(const CBatchOptions& options, const CListingJob& job, int nStatus)
{
    for (std::size_t i = 0; i < job.m_files.size(); ++i)
    {
        if (i > 0)
            PrintLine(stdout, "");
        // With several files each block is headed by its file's name, as the window's caption
        // gives it; a single file's summary is the five lines alone. A file that has not changed
        // since the revision says so in place of its summary.
        const CBrevoliLayout* pBlock = job.m_files[i].m_pLayout;
        const std::string& strTitle =
            pBlock != nullptr ? pBlock->m_pDoc->GetTitle() : job.m_files[i].m_strTitle;
        const bool bSeveral =
            options.m_files.size() > 1 || (options.m_strChanges && job.m_files.size() > 1);
        if (bSeveral)
            PrintLine(stdout, std::string(kSummaryFileHeading) + CaptionName(strTitle));
        if (pBlock == nullptr)
        {
            PrintLine(stdout, bSeveral ? std::string("aucune modification")
                                       : Quoted(strTitle) + " : aucune modification");
            continue;
        }
        const CLayoutSummary& summary = pBlock->m_summary;
        PrintLine(stdout, summary.m_strSpecifiedBreaks);
        PrintLine(stdout, summary.m_strAddedBreaks);
        PrintLine(stdout, summary.m_strLinesPerPage);
        PrintLine(stdout, summary.m_strPageCount);
        PrintLine(stdout, summary.m_strHeaderFooter);
        for (const std::string* pText :
             {&summary.m_strTabWidth, &summary.m_strFontSize, &summary.m_strLongLines,
              &summary.m_strDeletedRows, &summary.m_strRevision})
            if (!pText->empty())
                PrintLine(stdout, *pText);
    }
    return FinishStandardOutput(nStatus);
}

// Returns the message that says none of the pages asked for exists, with each listing's count.
std::string NoPageMessage(const CListingJob& job)
{
    std::string strMessage = "Aucune des pages demandées n'existe : ";
    for (std::size_t i = 0; i < job.m_job.m_layouts.size(); ++i)
    {
        const int nCount = job.m_pageCounts[i];
        strMessage += std::string(i > 0 ? ", " : "") +
                      Quoted(job.m_job.m_layouts[i]->m_pDoc->GetTitle()) + " a " +
                      std::to_string(nCount) + (nCount > 1 ? " pages" : " page");
    }
    return strMessage + "." + kSeeHelp;
}

int RunLoadedCommand(const CBatchOptions& options, const CClock& clock, CBatchPrint* pPrint)
{
    CQtProfileStore userStore;
    CReadThroughProfileStore store(userStore);
    CListingRequest request = BatchRequest(options, store, pPrint);
    if (options.m_strChangedSince)
    {
        const TCompareFiles pfnCompare = LoadCompareEntry();
        if (pfnCompare == nullptr)
            return kExitFailed;
        request.m_compare = ModuleComparison(pfnCompare);
    }
    if (options.m_strChanges)
    {
        const TReadRangeEntry pfnRead = LoadRangeEntry();
        if (pfnRead == nullptr)
            return kExitFailed;
        request.m_readRange = ModuleRange(pfnRead);
    }
    // Each file is loaded and laid out on its own; one that cannot be read or compared is
    // reported and left out, and the others are still done.
    CListingJob job = LayOutListings(request);
    for (const std::string& strMessage : job.m_messages)
        PrintLine(stderr, strMessage);
    const int nExitFiles = job.m_bSomeFailed ? kExitFailed : kExitOk;
    if (job.m_files.empty())
        return kExitFailed;
    if (options.m_eCommand == CBatchOptions::ECommand::Summary)
        return PrintSummaries(options, job, nExitFiles);
    if (job.m_layouts.empty())
    {
        // Every file is as it was at the revision: there is nothing to print.
        PrintLine(stderr, options.m_strChanges
                              ? "Aucune modification dans l'intervalle « " + *options.m_strChanges +
                                    " » : aucune page n'est écrite."
                              : "Aucune modification depuis la révision « " +
                                    options.m_strChangedSince.value_or("") +
                                    " » : aucune page n'est écrite.");
        return nExitFiles;
    }
    if (!PlanListingJob(request, job))
    {
        PrintLine(stderr, NoPageMessage(job));
        return kExitUsage;
    }
    int nExitExport = RunExport(options, job.m_job, clock);
    // Lines cut at the paper's edge are said once the pages are made, with the option that
    // wraps them; measuring then finds the faces the export has just remembered.
    if (nExitExport == kExitOk)
        for (const std::string& strNotice : LongLineNotices(job, PaperOptions(options)))
            PrintLine(stderr, strNotice);
    if (pPrint != nullptr && nExitExport == kExitOk)
    {
        std::vector<std::string> names;
        for (const auto& pLayout : job.m_layouts)
            names.push_back(pLayout->m_pDoc->GetTitle());
        nExitExport = pPrint->Send(names, static_cast<int>(job.m_job.m_pages.size()));
    }
    return nExitExport != kExitOk ? nExitExport : nExitFiles;
}
} // namespace
