#include "app/ExportCommands.h"

#include "app/AppTexts.h"
#include "app/OpenListing.h"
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
        // A listing read from standard input has no path: the file behind it is protected.
        if (pLayout->m_pDoc != nullptr)
            sources.push_back(pLayout->m_pDoc->GetPathName().empty()
                                  ? std::string(kStandardInput)
                                  : pLayout->m_pDoc->GetPathName());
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

// Writes the job's pages with the PDF writer into the descriptor nFd; says so when no face can
// be had for the fonts. A failed write leaves its system error number in nErr (0 when unknown).
EPdfExportResult WritePdfPages(const CExportJob& job, int nFd, const CPdfExportOptions& paper,
                               int& nErr)
{
    CPdfExportOptions options;
    options.m_ePaper = paper.m_ePaper;
    options.m_bLandscape = paper.m_bLandscape;
    options.m_nSheets = paper.m_nSheets;
    options.m_strCreator = kBrevoliAppTitle;
    options.m_nCreation = std::time(nullptr);
    options.m_strFontMatches = FontMatchesPath();
    // The functions of the bookmarks are found while the pages are written: finding them reads
    // every line, as much work as a good part of the pages'.
    options.m_makeOutline = [&job] { return JobOutline(job); };
    options.m_nOutputFd = nFd;
    const EPdfExportResult result = WriteJobPdf(job.m_layouts, job.m_pages, {}, options, &nErr);
    if (result == EPdfExportResult::NoFont)
        ReportError(kFontProblem);
    return result;
}
} // namespace

std::vector<CListingPlace> JobPlaces(const CExportJob& job)
{
    std::vector<CListingPlace> places(job.m_layouts.size());
    // The job's page of each page of each listing.
    std::vector<std::vector<int>> jobPages(job.m_layouts.size());
    for (std::size_t i = 0; i < job.m_layouts.size(); ++i)
        jobPages[i].assign(
            static_cast<std::size_t>(std::max(0, job.m_layouts[i]->m_pages.m_nPageCount)) + 1, -1);
    for (std::size_t k = 0; k < job.m_pages.size(); ++k)
    {
        const CJobPage& page = job.m_pages[k];
        if (page.m_nListing < 0 || static_cast<std::size_t>(page.m_nListing) >= places.size() ||
            page.m_nPage < 1)
            continue;
        const auto nListing = static_cast<std::size_t>(page.m_nListing);
        CListingPlace& place = places[nListing];
        const int nJobPage = static_cast<int>(k);
        if (place.m_nFirstPage < 0)
            place.m_nFirstPage = nJobPage;
        place.m_nLastPage = nJobPage;
        if (static_cast<std::size_t>(page.m_nPage) < jobPages[nListing].size())
            jobPages[nListing][static_cast<std::size_t>(page.m_nPage)] = nJobPage;
    }
    for (std::size_t i = 0; i < job.m_layouts.size(); ++i)
    {
        const CBrevoliLayout& layout = *job.m_layouts[i];
        if (layout.m_pDoc == nullptr)
            continue;
        const std::vector<int>& starts = layout.m_pages.m_pageStart;
        for (CPrintedFunction& function : FindPrintedFunctions(*layout.m_pDoc))
        {
            // The page that prints the line: the last page starting at or before it.
            const int nLine = function.m_nListingLine;
            const auto it = std::upper_bound(starts.begin(), starts.end(), nLine);
            const auto nPage = static_cast<std::size_t>(it - starts.begin());
            const int nJobPage = nPage >= 1 && nPage < jobPages[i].size() ? jobPages[i][nPage] : -1;
            if (nJobPage >= 0)
                places[i].m_functions.push_back({std::move(function.m_function.m_strName), nJobPage,
                                                 std::move(function.m_strLabel), nLine,
                                                 function.m_eChange});
        }
    }
    return places;
}

std::vector<CPdfOutlineItem> JobOutline(const CExportJob& job)
{
    std::vector<CPdfOutlineItem> outline;
    const std::vector<CListingPlace> places = JobPlaces(job);
    for (std::size_t i = 0; i < places.size(); ++i)
    {
        const CListingPlace& place = places[i];
        const CBrevoliLayout& layout = *job.m_layouts[i];
        if (place.m_nFirstPage < 0 || layout.m_pDoc == nullptr)
            continue;
        CPdfOutlineItem item{layout.m_pDoc->GetTitle(), place.m_nFirstPage, {}};
        for (const CListingPlace::CFunction& function : place.m_functions)
            item.m_children.push_back({function.m_strLabel, function.m_nPage, {}});
        outline.push_back(std::move(item));
    }
    return outline;
}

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
    CPdfExportOptions options;
    options.m_ePaper = paper;
    return ExportPdf(job, strOutPath, options);
}

int ExportPdf(const CExportJob& job, const std::string& strOutPath, const CPdfExportOptions& paper)
{
    if (job.m_layouts.empty())
        return kExitFailed;
    COutputFile output;
    if (const int nStatus = OpenOutput(job, strOutPath, output); nStatus != kExitOk)
        return nStatus;

    // The writer is given the output's own descriptor, never a name to reopen (which needs
    // /proc), so it writes where the output was resolved and nowhere else.
    const int nFd = output.DescriptorForWriter();
    if (nFd < 0)
    {
        ReportError(output.ErrorText());
        return kExitFailed;
    }
    int nErr = 0;
    const EPdfExportResult result = WritePdfPages(job, nFd, paper, nErr);
    // Without a face nothing was written: the font message said why, and nothing failed to be
    // written.
    if (result == EPdfExportResult::NoFont)
    {
        output.Abandon();
        return kExitFailed;
    }
    // A PDF that could not be finished lacks its end mark; the writer's own cause comes first.
    if (result != EPdfExportResult::Ok || !output.Commit("%%EOF"))
    {
        output.Abandon();
        ReportError(nErr != 0                     ? COutputFile::CannotWriteText(strOutPath, nErr)
                    : !output.ErrorText().empty() ? output.ErrorText()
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
