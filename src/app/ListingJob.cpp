#include "app/ListingJob.h"

#include "app/ContentsPage.h"
#include "core/listing/FunctionFilter.h"
#include "core/paging/JobPlan.h"
#include "core/syntax/FunctionFinder.h"
#include "pdf/FontMatches.h"

#include <algorithm>
#include <new>
#include <utility>

namespace
{
// Reads every file of the request; a file that cannot be read is left null, its message kept.
std::vector<std::unique_ptr<CBrevoliDoc>> OpenFiles(const CListingRequest& request,
                                                    CListingJob& job)
{
    std::vector<std::unique_ptr<CBrevoliDoc>> loaded;
    for (const std::string& strFile : request.m_files)
    {
        auto pDoc = std::make_unique<CBrevoliDoc>();
        std::string strError = OpenListing(strFile, request.m_open, *pDoc);
        if (!strError.empty())
        {
            job.m_messages.push_back(std::move(strError));
            job.m_bSomeFailed = true;
            pDoc.reset();
        }
        loaded.push_back(std::move(pDoc));
    }
    return loaded;
}

// Compares the bytes read of every file that was read with the request's revision.
std::vector<CComparison> CompareOpened(const CListingRequest& request,
                                       const std::vector<std::unique_ptr<CBrevoliDoc>>& loaded)
{
    std::vector<CFileToCompare> files;
    for (std::size_t i = 0; i < loaded.size(); ++i)
        if (loaded[i] != nullptr)
            files.push_back({request.m_files[i], SourceNameInMessages(request.m_files[i]),
                             loaded[i]->GetSourceBytes()});
    return CompareListings(request.m_compare, files, *request.m_strChangedSince);
}

// Makes the layout of a file to print: the stored settings with the front end's over them, the
// unmodified functions left out when asked, and the lexer states started on a thread of their
// own when the layout's emphasis needs them (the PDF writer waits for them).
void AddLayout(const CListingRequest& request, std::unique_ptr<CBrevoliDoc> pDoc, CListingJob& job)
{
    auto pLayout = std::make_unique<CBrevoliLayout>(*request.m_pStore);
    CBrevoliLayout& layout = *pLayout;
    if (request.m_adjust)
        request.m_adjust(layout);
    layout.m_pDoc = pDoc.get();
    layout.m_bUnfiltered = !request.m_strChangedSince;
    if (request.m_bOmitUnmodified)
    {
        OmitUnmodifiedFunctions(pDoc->m_lines);
        layout.m_bUnfiltered = false;
    }
    std::unique_ptr<CListingSyntax> pSyntax;
    if (request.m_bSyntax && layout.m_settings.m_nEmphasis != EMPHASIS_NONE)
    {
        pSyntax = std::make_unique<CListingSyntax>();
        pSyntax->StartBuild(pDoc->GetSourceBytes());
    }
    layout.BuildSummary();
    job.m_files.push_back({pLayout.get(), std::string()});
    if (pSyntax != nullptr)
    {
        layout.m_print.m_pSyntax = pSyntax.get();
        job.m_syntaxes.push_back(std::move(pSyntax));
    }
    job.m_docs.push_back(std::move(pDoc));
    job.m_layouts.push_back(std::move(pLayout));
}

// Loads the contents text into doc and paginates it in layout.
void LoadContents(const std::string& strText, CBrevoliDoc& doc, CBrevoliLayout& layout)
{
    doc.DeleteContents();
    doc.Serialize(CSourceText(strText));
    doc.SetTitle(kContentsTitle);
    layout.m_pDoc = &doc;
    layout.Paginate();
}

// Puts the contents pages first in the job: their pages are counted on a text with as many
// lines as the final one, then the job is planned with them to know where each file and
// function lies, and the text is written with those pages. Every page of the job is planned
// here; the pages chosen are planned again by the caller.
void MakeContents(CListingJob& job, bool bOddStart)
{
    CBrevoliLayout& layout = *job.m_pContents;
    std::vector<CContentsFile> files;
    for (const CBrevoliLayout* pLayout : job.m_job.m_layouts)
        files.push_back({pLayout->m_pDoc->GetTitle(), pLayout->m_pDoc->m_nTotalLines, {}});
    CExportJob withContents = job.m_job;
    withContents.m_layouts.insert(withContents.m_layouts.begin(), &layout);
    std::vector<int> counts = job.m_pageCounts;
    counts.insert(counts.begin(), 1);
    // Twice at most: the functions found give the lines, then the numbers are set; the text
    // keeps its lines, so its pages stay those counted.
    for (int nPass = 0; nPass < 3; ++nPass)
    {
        LoadContents(ContentsText(files), *job.m_pContentsDoc, layout);
        const int nPages = std::max(1, layout.m_pages.m_nPageCount);
        if (nPass > 0 && nPages == counts.front())
            break;
        counts.front() = nPages;
        withContents.m_pages = PlanJobPages(counts, CPageRanges(), bOddStart);
        const std::vector<CListingPlace> places = JobPlaces(withContents);
        for (std::size_t i = 0; i < files.size(); ++i)
            files[i].m_place = places[i + 1];
    }
    job.m_job = std::move(withContents);
    job.m_pageCounts = std::move(counts);
}
} // namespace

std::vector<CComparison> CompareListings(const TCompareListings& compare,
                                         const std::vector<CFileToCompare>& files,
                                         const std::string& strRevision)
{
    std::vector<CComparison> comparisons;
    if (!compare(files, strRevision, comparisons))
        throw std::bad_alloc();
    return comparisons;
}

EChangeStep SelectChanges(const CComparison& comparison, CBrevoliDoc& doc, std::string_view bytes,
                          bool bDeletedRows)
{
    switch (comparison.m_eResult)
    {
    case EChangeResult::Failed:
        return EChangeStep::Failed;
    case EChangeResult::Unchanged:
        return EChangeStep::Unchanged;
    case EChangeResult::NewFile:
        MarkAllChanged(doc);
        return EChangeStep::Print;
    case EChangeResult::Changed:
        break;
    }
    SelectChangedLines(doc, comparison.m_changes, FindSourceFunctions(bytes), bDeletedRows);
    return EChangeStep::Print;
}

bool MeasureListings(const std::vector<CBrevoliLayout*>& layouts, const CPdfExportOptions& paper)
{
    CPdfExportOptions options;
    options.m_ePaper = paper.m_ePaper;
    options.m_bLandscape = paper.m_bLandscape;
    options.m_strFontMatches = FontMatchesPath();
    // The writer measures in its own faces; a window keeps drawing in its fonts, at the
    // columns and on the pages the writer found.
    std::vector<std::pair<FontHandle, FontHandle>> fonts;
    for (const CBrevoliLayout* pLayout : layouts)
        fonts.emplace_back(pLayout->m_print.m_fontCode, pLayout->m_print.m_fontHeader);
    const bool bMeasured = MeasurePdfLayouts(layouts, options) == EPdfExportResult::Ok;
    for (std::size_t i = 0; i < layouts.size(); ++i)
    {
        layouts[i]->m_print.m_fontCode = fonts[i].first;
        layouts[i]->m_print.m_fontHeader = fonts[i].second;
    }
    return bMeasured;
}

CListingJob LayOutListings(const CListingRequest& request)
{
    CListingJob job;
    std::vector<std::unique_ptr<CBrevoliDoc>> loaded = OpenFiles(request, job);
    std::vector<CComparison> comparisons;
    if (request.m_strChangedSince)
        comparisons = CompareOpened(request, loaded);
    std::size_t nCompared = 0;
    for (std::unique_ptr<CBrevoliDoc>& pDoc : loaded)
    {
        if (pDoc == nullptr)
            continue;
        if (request.m_strChangedSince)
        {
            const CComparison& comparison = comparisons[nCompared++];
            switch (
                SelectChanges(comparison, *pDoc, pDoc->GetSourceBytes(), request.m_bDeletedRows))
            {
            case EChangeStep::Failed:
                job.m_messages.push_back(comparison.m_strError);
                job.m_bSomeFailed = true;
                continue;
            case EChangeStep::Unchanged:
                job.m_files.push_back({nullptr, pDoc->GetTitle()});
                continue;
            case EChangeStep::Print:
                break;
            }
        }
        AddLayout(request, std::move(pDoc), job);
    }

    // Wrapped lines are cut at the characters a row of the paper holds, in the text export too.
    const bool bWrap =
        std::any_of(job.m_layouts.begin(), job.m_layouts.end(),
                    [](const auto& pLayout) { return pLayout->m_settings.m_bWrap != 0; });
    if (request.m_bMeasure || bWrap)
    {
        std::vector<CBrevoliLayout*> measured;
        for (const auto& pLayout : job.m_layouts)
            measured.push_back(pLayout.get());
        MeasureListings(measured, request.m_paper);
    }
    return job;
}

bool PlanListingJob(const CListingRequest& request, CListingJob& job)
{
    job.m_job = CExportJob();
    job.m_pageCounts.clear();
    for (const auto& pLayout : job.m_layouts)
    {
        job.m_job.m_layouts.push_back(pLayout.get());
        job.m_pageCounts.push_back(std::max(1, pLayout->m_pages.m_nPageCount));
    }
    if (job.m_layouts.empty())
        return false;
    const int nBinding = job.m_layouts.front()->m_settings.m_nBinding;
    const bool bOddStart =
        (nBinding != BINDING_NONE && nBinding != BINDING_LEFT) || request.m_bTwoSided;
    if (request.m_bContents)
    {
        job.m_pContentsDoc = std::make_unique<CBrevoliDoc>();
        job.m_pContents = std::make_unique<CBrevoliLayout>(*request.m_pStore);
        if (request.m_adjust)
            request.m_adjust(*job.m_pContents);
        job.m_pContents->m_settings.m_bLineNumbers = 0;
        MakeContents(job, bOddStart);
    }
    job.m_job.m_pages = PlanJobPages(job.m_pageCounts, request.m_pages, bOddStart);
    return !job.m_job.m_pages.empty();
}
