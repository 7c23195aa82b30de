#include "app/ExportCommands.h"

#include "app/AppTexts.h"
#include "app/JobNotices.h"
#include "app/OpenListing.h"
#include "app/OutputFile.h"
#include "app/Version.h"
#include "core/io/ShareWork.h"
#include "core/listing/BrevoliDoc.h"
#include "core/paging/BrevoliLayout.h"
#include "core/paging/PageComposer.h"
#include "pdf/FontMatches.h"
#include "pdf/PdfExport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <exception>
#include <thread>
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
    options.m_strCreator = std::string(kBrevoliAppTitle) + " " + BREVOLI_VERSION_TEXT;
    options.m_strTitle = job.m_strTitle;
    options.m_strAuthor = job.m_strAuthor;
    options.m_strSubject = job.m_strSubject;
    int nFiles = 0;
    for (std::size_t i = 0; i < job.m_layouts.size(); ++i)
        if (static_cast<int>(i) != job.m_nContentsListing &&
            static_cast<int>(i) != job.m_nIndexListing)
            ++nFiles;
    options.m_bShowOutline = nFiles > 1;
    options.m_bPageLabels = true;
    options.m_nRomanListing = job.m_nContentsListing;
    options.m_links = JobLinks(job);
    options.m_nCreation = std::time(nullptr);
    options.m_strFontMatches = FontMatchesPath();
    // The functions of the bookmarks are found while the pages are written: finding them reads
    // every line, as much work as a good part of the pages'.
    options.m_makeOutline = [&job] { return JobOutline(job); };
    options.m_nOutputFd = nFd;
    std::vector<CPdfMissingChar> missing;
    options.m_pMissingChars = &missing;
    const EPdfExportResult result = WriteJobPdf(job.m_layouts, job.m_pages, {}, options, &nErr);
    if (result == EPdfExportResult::NoFont)
        ReportError(kFontProblem);
    // What prints blank is said once for the job.
    if (result == EPdfExportResult::Ok && !missing.empty())
        ReportError(MissingCharNotice(job, missing));
    return result;
}
} // namespace

namespace
{
// The job's page of each page of each listing (-1 where the job leaves it out).
std::vector<std::vector<int>> JobPagesOfListings(const CExportJob& job)
{
    std::vector<std::vector<int>> jobPages(job.m_layouts.size());
    for (std::size_t i = 0; i < job.m_layouts.size(); ++i)
        jobPages[i].assign(
            static_cast<std::size_t>(std::max(0, job.m_layouts[i]->m_pages.m_nPageCount)) + 1, -1);
    for (std::size_t k = 0; k < job.m_pages.size(); ++k)
    {
        const CJobPage& page = job.m_pages[k];
        if (page.m_nListing < 0 || static_cast<std::size_t>(page.m_nListing) >= jobPages.size() ||
            page.m_nPage < 1)
            continue;
        std::vector<int>& pages = jobPages[static_cast<std::size_t>(page.m_nListing)];
        if (static_cast<std::size_t>(page.m_nPage) < pages.size())
            pages[static_cast<std::size_t>(page.m_nPage)] = static_cast<int>(k);
    }
    return jobPages;
}

// Returns the listing's page (from 1) that prints listing line nLine: the last page starting at
// or before it; 0 when there is none.
int ListingPageOfLine(const CBrevoliLayout& layout, int nLine)
{
    const std::vector<int>& starts = layout.m_pages.m_pageStart;
    const auto it = std::upper_bound(starts.begin(), starts.end(), nLine);
    const auto nPage = static_cast<int>(it - starts.begin());
    return std::min(nPage, layout.m_pages.m_nPageCount);
}

// Returns the job page of the listing's page nPage, or -1.
int JobPageOf(const std::vector<std::vector<int>>& jobPages, std::size_t nListing, int nPage)
{
    if (nListing >= jobPages.size() || nPage < 1 ||
        static_cast<std::size_t>(nPage) >= jobPages[nListing].size())
        return -1;
    return jobPages[nListing][static_cast<std::size_t>(nPage)];
}
} // namespace

void FindJobFunctions(CExportJob& job)
{
    std::vector<const CBrevoliDoc*> docs;
    for (std::size_t i = 0; i < job.m_layouts.size(); ++i)
        if (job.m_layouts[i]->m_pDoc != nullptr && static_cast<int>(i) != job.m_nContentsListing &&
            static_cast<int>(i) != job.m_nIndexListing)
            docs.push_back(job.m_layouts[i]->m_pDoc);
    // The longest first, so that the threads end together rather than one reading the longest
    // last.
    std::stable_sort(docs.begin(), docs.end(),
                     [](const CBrevoliDoc* a, const CBrevoliDoc* b)
                     { return a->m_lines.GetSize() > b->m_lines.GetSize(); });
    // Each document is read by one thread; what a thread throws (memory) is thrown again here.
    std::vector<std::vector<CPrintedFunction>> found(docs.size());
    std::vector<std::exception_ptr> errors(docs.size());
    const unsigned nThreads = std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
    ShareWork(
        nThreads, docs.size(), [] {},
        [&](std::size_t i)
        {
            try
            {
                found[i] = FindPrintedFunctions(*docs[i]);
            }
            catch (...)
            {
                errors[i] = std::current_exception();
            }
        });
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
    auto pFunctions =
        std::make_shared<std::unordered_map<const CBrevoliDoc*, std::vector<CPrintedFunction>>>();
    for (std::size_t i = 0; i < docs.size(); ++i)
        pFunctions->emplace(docs[i], std::move(found[i]));
    job.m_pFunctions = std::move(pFunctions);
}

const std::vector<CPrintedFunction>& JobFunctionsOf(const CExportJob& job, const CBrevoliDoc& doc,
                                                    std::vector<CPrintedFunction>& found)
{
    if (job.m_pFunctions)
        if (const auto it = job.m_pFunctions->find(&doc); it != job.m_pFunctions->end())
            return it->second;
    found = FindPrintedFunctions(doc);
    return found;
}

std::vector<CListingPlace> JobPlaces(const CExportJob& job)
{
    std::vector<CListingPlace> places(job.m_layouts.size());
    const std::vector<std::vector<int>> jobPages = JobPagesOfListings(job);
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
        if (place.m_nFirstNumber == 0)
            place.m_nFirstNumber = page.m_nPage;
        place.m_nLastNumber = page.m_nPage;
    }
    for (std::size_t i = 0; i < job.m_layouts.size(); ++i)
    {
        const CBrevoliLayout& layout = *job.m_layouts[i];
        if (layout.m_pDoc == nullptr)
            continue;
        // The contents and the index list the files' functions; they have none of their own.
        if (static_cast<int>(i) == job.m_nContentsListing ||
            static_cast<int>(i) == job.m_nIndexListing)
            continue;
        const std::vector<int>& starts = layout.m_pages.m_pageStart;
        std::vector<CPrintedFunction> found;
        for (const CPrintedFunction& function : JobFunctionsOf(job, *layout.m_pDoc, found))
        {
            // The page that prints the line: the last page starting at or before it.
            const int nLine = function.m_nListingLine;
            const auto it = std::upper_bound(starts.begin(), starts.end(), nLine);
            const auto nPage = static_cast<std::size_t>(it - starts.begin());
            const int nJobPage = nPage >= 1 && nPage < jobPages[i].size() ? jobPages[i][nPage] : -1;
            if (nJobPage >= 0)
                places[i].m_functions.push_back({function.m_function.m_strName, nJobPage, nLine,
                                                 static_cast<int>(nPage), function.m_strLabel,
                                                 function.m_eChange});
        }
    }
    return places;
}

std::vector<CPdfLink> JobLinks(const CExportJob& job)
{
    const std::vector<std::vector<int>> jobPages = JobPagesOfListings(job);
    std::vector<int> firstPages(job.m_layouts.size(), -1);
    for (std::size_t k = job.m_pages.size(); k-- > 0;)
    {
        const CJobPage& page = job.m_pages[k];
        if (page.m_nPage >= 1 && page.m_nListing >= 0 &&
            static_cast<std::size_t>(page.m_nListing) < firstPages.size())
            firstPages[static_cast<std::size_t>(page.m_nListing)] = static_cast<int>(k);
    }
    std::vector<CPdfLink> links;
    links.reserve(job.m_links.size());
    const auto placeOf = [&](int nListing, int nLine)
    {
        if (nListing < 0 || static_cast<std::size_t>(nListing) >= job.m_layouts.size())
            return CPdfTarget{};
        const auto nIndex = static_cast<std::size_t>(nListing);
        if (nLine < 0)
            return CPdfTarget{firstPages[nIndex], -1};
        const int nPage = ListingPageOfLine(*job.m_layouts[nIndex], nLine);
        return CPdfTarget{JobPageOf(jobPages, nIndex, nPage), nLine};
    };
    for (const CExportJob::CLink& link : job.m_links)
    {
        const CPdfTarget from = placeOf(link.m_nListing, link.m_nLine);
        const CPdfTarget to = placeOf(link.m_nToListing, link.m_nToLine);
        if (from.m_nPage >= 0 && to.m_nPage >= 0)
            links.push_back({from.m_nPage, link.m_nLine, link.m_nByte, link.m_nLength, to});
    }
    const auto byPage = [](const CPdfLink& a, const CPdfLink& b) { return a.m_nPage < b.m_nPage; };
    if (!std::is_sorted(links.begin(), links.end(), byPage))
        std::stable_sort(links.begin(), links.end(), byPage);
    return links;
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
            item.m_children.push_back(
                {function.m_strLabel, function.m_nPage, {}, function.m_nLine});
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
