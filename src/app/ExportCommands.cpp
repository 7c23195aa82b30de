#include "app/ExportCommands.h"

#include "app/AppTexts.h"
#include "app/OutputFile.h"
#include "core/listing/BrevoliDoc.h"
#include "core/paging/BrevoliLayout.h"
#include "core/paging/PageComposer.h"
#include "pdf/FontMatches.h"
#include "pdf/PdfExport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <vector>

namespace
{
void ReportError(const std::string& strText)
{
    std::fwrite(strText.data(), 1, strText.size(), stderr);
    std::fputc('\n', stderr);
}

// Resolves and opens the output of an export, which may be none of the job's sources; returns
// kExitOk, or the exit status after reporting why the output cannot be written.
int OpenOutput(const CExportJob& job, const std::string& strOutPath, COutputFile& output)
{
    std::vector<std::string> sources;
    for (const CBrevoliLayout* pLayout : job.m_layouts)
    {
        if (pLayout->m_pDoc != nullptr)
            sources.push_back(pLayout->m_pDoc->GetPathName());
    }
    switch (output.Resolve(strOutPath, sources))
    {
    case COutputFile::EResolve::IsSource:
        ReportError(output.ErrorText());
        return kExitUsage;
    case COutputFile::EResolve::Failed:
        ReportError(output.ErrorText());
        return kExitFailed;
    case COutputFile::EResolve::Ok:
        break;
    }
    if (!output.Open())
    {
        ReportError(output.ErrorText());
        return kExitFailed;
    }
    return kExitOk;
}

// Writes the job's pages with the PDF writer to strPath; says so when no face can be had for
// the fonts.
bool WritePdfPages(const CExportJob& job, const std::string& strPath, EPaperSize paper)
{
    CPdfExportOptions options;
    options.m_ePaper = paper;
    options.m_strCreator = kBrevoliAppTitle;
    options.m_nCreation = std::time(nullptr);
    options.m_strFontMatches = FontMatchesPath();
    const EPdfExportResult result = WriteJobPdf(job.m_layouts, job.m_pages, strPath, options);
    if (result == EPdfExportResult::NoFont)
        ReportError(kFontProblem);
    return result == EPdfExportResult::Ok;
}
} // namespace

CExportJob SingleLayoutJob(CBrevoliLayout& layout)
{
    CExportJob job;
    job.m_layouts.push_back(&layout);
    job.m_pages = PlanJobPages({std::max(1, layout.m_pages.m_nPageCount)}, CPageRanges(), false);
    return job;
}

int ExportPdf(CBrevoliLayout& layout, const std::string& strOutPath, EPaperSize paper)
{
    return ExportPdf(SingleLayoutJob(layout), strOutPath, paper);
}

int ExportText(CBrevoliLayout& layout, const std::string& strOutPath)
{
    return ExportText(SingleLayoutJob(layout), strOutPath);
}

int ExportPdf(const CExportJob& job, const std::string& strOutPath, EPaperSize paper)
{
    if (job.m_layouts.empty())
        return kExitFailed;
    COutputFile output;
    if (const int nStatus = OpenOutput(job, strOutPath, output); nStatus != kExitOk)
        return nStatus;

    // The writer opens its file by name: it is given the output's own descriptor, so it writes
    // where the output was resolved and nowhere else.
    const bool bPrinted = WritePdfPages(job, output.PathForEngine(), paper);
    // A PDF that could not be finished lacks its end mark.
    if (!bPrinted || !output.Commit("%%EOF"))
    {
        output.Abandon();
        ReportError(!output.ErrorText().empty() ? output.ErrorText()
                                                : COutputFile::CannotWriteText(strOutPath, EIO));
        return kExitFailed;
    }
    return kExitOk;
}

int ExportText(const CExportJob& job, const std::string& strOutPath)
{
    COutputFile output;
    if (const int nStatus = OpenOutput(job, strOutPath, output); nStatus != kExitOk)
        return nStatus;
    std::string strPage;
    for (std::size_t i = 0; i < job.m_pages.size(); ++i)
    {
        const CJobPage& page = job.m_pages[i];
        strPage.clear();
        AppendJobPageText(job.m_layouts[static_cast<std::size_t>(page.m_nListing)]->Composer(),
                          page, i == 0, strPage);
        if (!output.Write(strPage.data(), strPage.size()))
            break;
    }
    if (!output.Commit())
    {
        ReportError(output.ErrorText());
        return kExitFailed;
    }
    return kExitOk;
}
