#include "app/ListingJob.h"

#include "app/AppTexts.h"
#include "app/ChangeTexts.h"
#include "app/ContentsPage.h"
#include "app/IndexPage.h"
#include "core/io/FileIo.h"
#include "core/listing/FunctionFilter.h"
#include "core/paging/JobPlan.h"
#include "core/syntax/FunctionFinder.h"
#include "pdf/FontMatches.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <system_error>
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

// Reads the request's range from the repository and loads each file it gives from its bytes at
// the range's end, titled by its path in the repository; comparisons receives their
// comparisons, in their order. The names that could not be read are left out, their messages
// kept.
std::vector<std::unique_ptr<CBrevoliDoc>>
OpenRange(const CListingRequest& request, CListingJob& job, std::vector<CComparison>& comparisons)
{
    std::vector<std::unique_ptr<CBrevoliDoc>> loaded;
    CRangeRead read;
    if (!request.m_readRange(*request.m_strChanges, request.m_files, read))
        throw std::bad_alloc();
    if (!read.m_strError.empty())
    {
        job.m_messages.push_back(read.m_strError);
        job.m_bSomeFailed = true;
    }
    for (std::string& strMessage : read.m_messages)
    {
        job.m_messages.push_back(std::move(strMessage));
        job.m_bSomeFailed = true;
    }
    for (CRangeFile& file : read.m_files)
    {
        auto pDoc = std::make_unique<CBrevoliDoc>();
        if (const EOpenError error =
                pDoc->Serialize(CSourceText(file.m_strBytes), request.m_open.m_nTabWidth);
            error != EOpenError::None)
        {
            job.m_messages.push_back(FormatOpenError(error, file.m_strPath));
            job.m_bSomeFailed = true;
            continue;
        }
        pDoc->SetTitle(request.m_open.m_strTitle ? *request.m_open.m_strTitle : file.m_strPath);
        loaded.push_back(std::move(pDoc));
        comparisons.push_back(std::move(file.m_comparison));
    }
    return loaded;
}

// Titles the files of a job of several, or of a changes job, by the paths that tell them apart
// (DistinctTitles, or the path in the repository the comparison read); a title the request gives
// stays.
void TitleByPaths(const CListingRequest& request,
                  const std::vector<std::unique_ptr<CBrevoliDoc>>& loaded,
                  const std::vector<CComparison>& comparisons)
{
    if (request.m_open.m_strTitle || request.m_strChanges)
        return;
    std::vector<std::string> paths;
    for (const auto& pDoc : loaded)
        if (pDoc != nullptr)
            paths.push_back(pDoc->GetPathName().empty() ? std::string(kStandardInput)
                                                        : pDoc->GetPathName());
    const bool bChanges = request.m_strChangedSince.has_value();
    if (paths.size() < 2 && !bChanges)
        return;
    const std::vector<std::string> titles = DistinctTitles(paths);
    std::size_t nDoc = 0;
    for (const auto& pDoc : loaded)
    {
        if (pDoc == nullptr)
            continue;
        const std::string* pTitle = &titles[nDoc];
        if (bChanges && nDoc < comparisons.size() && !comparisons[nDoc].m_strRelativePath.empty())
            pTitle = &comparisons[nDoc].m_strRelativePath;
        if (!pDoc->GetPathName().empty())
            pDoc->SetTitle(*pTitle);
        ++nDoc;
    }
}

// Compares the bytes read of every file that was read with the request's revision.
std::vector<CComparison> CompareOpened(const CListingRequest& request,
                                       const std::vector<std::unique_ptr<CBrevoliDoc>>& loaded)
{
    std::vector<CFileToCompare> files;
    for (std::size_t i = 0; i < loaded.size(); ++i)
        if (loaded[i] != nullptr)
            files.push_back({request.m_files[i], SourceNameInMessages(request.m_files[i]),
                             loaded[i]->GetSourceBytes(), request.m_bContents});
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
    layout.m_bUnfiltered = !request.m_strChangedSince && !request.m_strChanges;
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
void LoadContents(const std::string& strText, CBrevoliDoc& doc, CBrevoliLayout& layout,
                  const char* szTitle = kContentsTitle)
{
    doc.DeleteContents();
    doc.Serialize(CSourceText(strText));
    doc.SetTitle(szTitle);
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
        files.push_back({pLayout->m_pDoc->GetTitle(), pLayout->m_pDoc->m_nTotalLines, {}, {}});
    for (std::size_t i = 0; i < files.size() && i < job.m_changeTexts.size(); ++i)
        files[i].m_strChanges = job.m_changeTexts[i];
    CExportJob withContents = job.m_job;
    withContents.m_layouts.insert(withContents.m_layouts.begin(), &layout);
    withContents.m_nContentsListing = 0;
    std::vector<CContentsEntry> entries;
    std::vector<int> counts = job.m_pageCounts;
    counts.insert(counts.begin(), 1);
    // The range's commits fill at most the first page: its title, the revision and the line
    // that counts them, blank lines between, and the line of those left out.
    constexpr int kRangeLinesBesideCommits = 7;
    const int nLinesPerPage = layout.m_settings.m_nLinesPerPage;
    const std::string strRange = RangeText(
        job.m_range, nLinesPerPage > 0
                         ? std::min(kRangeCommitsKept, nLinesPerPage - kRangeLinesBesideCommits)
                         : kRangeCommitsKept);
    // Twice at most: the functions found give the lines, then the numbers are set; the text
    // keeps its lines, so its pages stay those counted.
    for (int nPass = 0; nPass < 3; ++nPass)
    {
        entries.clear();
        LoadContents(ContentsText(files, strRange, &entries), *job.m_pContentsDoc, layout);
        const int nPages = std::max(1, layout.m_pages.m_nPageCount);
        if (nPass > 0 && nPages == counts.front())
            break;
        counts.front() = nPages;
        withContents.m_pages = PlanJobPages(counts, CPageRanges(), bOddStart);
        const std::vector<CListingPlace> places = JobPlaces(withContents);
        for (std::size_t i = 0; i < files.size(); ++i)
            files[i].m_place = places[i + 1];
    }
    // Every entry is a link to its file's first page or to its function's head.
    for (const CContentsEntry& entry : entries)
    {
        const CListingPlace& place = files[entry.m_nFile].m_place;
        const int nToLine =
            entry.m_nFunction >= 0
                ? place.m_functions[static_cast<std::size_t>(entry.m_nFunction)].m_nLine
                : -1;
        withContents.m_links.push_back(
            {0, entry.m_nLine, 0, 0, static_cast<int>(entry.m_nFile) + 1, nToLine});
    }
    job.m_job = std::move(withContents);
    job.m_pageCounts = std::move(counts);
}
// Puts the index pages last in the job: the job's functions and the pages that call them, an
// entry a link to its definition and every call a link to the function it calls.
void MakeIndex(const CListingRequest& request, CListingJob& job)
{
    job.m_pIndexDoc = std::make_unique<CBrevoliDoc>();
    job.m_pIndex = std::make_unique<CBrevoliLayout>(*request.m_pStore);
    CBrevoliLayout& layout = *job.m_pIndex;
    if (request.m_adjust)
        request.m_adjust(layout);
    layout.m_settings.m_bLineNumbers = 0;
    CExportJob& exportJob = job.m_job;
    const CJobIndex index = BuildJobIndex(exportJob);
    std::vector<int> entryLines;
    LoadContents(IndexText(index, exportJob, &entryLines), *job.m_pIndexDoc, layout, kIndexTitle);
    const auto nIndexListing = static_cast<int>(exportJob.m_layouts.size());
    exportJob.m_layouts.push_back(&layout);
    exportJob.m_nIndexListing = nIndexListing;
    job.m_pageCounts.push_back(std::max(1, layout.m_pages.m_nPageCount));
    // The calls first, in the order of their pages, then the entries of the index's pages,
    // which come last: the links stand in the order of their pages already.
    exportJob.m_links.insert(exportJob.m_links.end(), index.m_calls.begin(), index.m_calls.end());
    for (std::size_t i = 0; i < index.m_functions.size(); ++i)
        exportJob.m_links.push_back({nIndexListing, entryLines[i], 0, 0,
                                     index.m_functions[i].m_nListing,
                                     index.m_functions[i].m_nLine});
}

// Returns the folder that holds both folders, component by component (empty when they share
// none).
std::filesystem::path SharedFolder(const std::filesystem::path& first,
                                   const std::filesystem::path& second)
{
    std::filesystem::path shared;
    for (auto a = first.begin(), b = second.begin();
         a != first.end() && b != second.end() && *a == *b; ++a, ++b)
        shared /= *a;
    return shared;
}

// Returns the name of the folder that holds every file, or of the repository that holds that
// folder; empty when the files share no folder but the root.
std::string CommonFolderName(const std::vector<std::string>& files)
{
    namespace fs = std::filesystem;
    std::error_code error;
    std::optional<fs::path> common;
    for (const std::string& strFile : files)
    {
        if (strFile == "-")
            continue;
        fs::path folder = fs::absolute(fs::path(strFile), error).lexically_normal().parent_path();
        if (!common)
        {
            common = folder;
            continue;
        }
        common = SharedFolder(*common, folder);
    }
    if (!common || common->empty())
        return std::string();
    for (fs::path folder = *common; !folder.empty(); folder = folder.parent_path())
    {
        if (fs::exists(folder / ".git", error))
            return folder.filename().string();
        if (folder == folder.parent_path())
            break;
    }
    return common->filename().string();
}

// Sets what the PDF's information says of the job: its title (--title, else the folder or
// repository of several files, or the repository a range of several files is read from, else
// the file's title), the identification as its author, and the revision or range the changes
// are printed since as its subject.
void SetJobInformation(const CListingRequest& request, const std::vector<CBrevoliLayout*>& layouts,
                       CListingJob& job)
{
    CExportJob& exportJob = job.m_job;
    if (request.m_open.m_strTitle && !request.m_open.m_strTitle->empty())
        exportJob.m_strTitle = *request.m_open.m_strTitle;
    else if (request.m_files.size() > 1)
        exportJob.m_strTitle = CommonFolderName(request.m_files);
    else if (request.m_strChanges && layouts.size() > 1)
        // A range is read from the repository of the current folder, which names the job.
        exportJob.m_strTitle = CommonFolderName({"range"});
    if (exportJob.m_strTitle.empty() && !layouts.empty())
        exportJob.m_strTitle = layouts.front()->m_pDoc->GetTitle();
    if (!layouts.empty())
        exportJob.m_strAuthor = layouts.front()->m_settings.m_strIdentification;
    if (request.m_strChangedSince)
        exportJob.m_strSubject = ChangesSubject(*request.m_strChangedSince);
    else if (request.m_strChanges)
        exportJob.m_strSubject = ChangesSubject(*request.m_strChanges);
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

void NameComparedRevision(const CComparison& comparison, CBrevoliLayout& layout)
{
    layout.m_print.m_strCompared = ComparedNote(comparison.m_revision);
    layout.m_summary.m_strRevision = RevisionDescription(comparison.m_revision);
}

std::vector<std::string> DistinctTitles(const std::vector<std::string>& paths)
{
    namespace fs = std::filesystem;
    // The root of each path's repository: the nearest folder up that holds a .git entry.
    std::vector<fs::path> roots(paths.size());
    std::optional<fs::path> common;
    for (std::size_t i = 0; i < paths.size(); ++i)
    {
        if (paths[i] == kStandardInput)
            continue;
        const fs::path path = fs::path(paths[i]).lexically_normal();
        std::error_code ec;
        for (fs::path folder = path.parent_path(); !folder.empty(); folder = folder.parent_path())
        {
            if (fs::exists(folder / ".git", ec))
            {
                roots[i] = folder;
                break;
            }
            if (folder == folder.root_path())
                break;
        }
        if (!roots[i].empty())
            continue;
        // The common folder of the files outside repositories, component by component.
        const fs::path folder = path.parent_path();
        if (!common)
        {
            common = folder;
            continue;
        }
        common = SharedFolder(*common, folder);
    }
    std::vector<std::string> titles;
    for (std::size_t i = 0; i < paths.size(); ++i)
    {
        if (paths[i] == kStandardInput)
        {
            titles.emplace_back(kStandardInput);
            continue;
        }
        const fs::path path = fs::path(paths[i]).lexically_normal();
        const fs::path& base = roots[i].empty() ? *common : roots[i];
        titles.push_back(path.lexically_relative(base).generic_string());
    }
    return titles;
}

CListingJob LayOutListings(const CListingRequest& request)
{
    CListingJob job;
    std::vector<CComparison> comparisons;
    std::vector<std::unique_ptr<CBrevoliDoc>> loaded;
    if (request.m_strChanges)
        loaded = OpenRange(request, job, comparisons);
    else
    {
        loaded = OpenFiles(request, job);
        if (request.m_strChangedSince)
            comparisons = CompareOpened(request, loaded);
    }
    TitleByPaths(request, loaded, comparisons);
    const bool bChanges = request.m_strChangedSince || request.m_strChanges;
    std::size_t nCompared = 0;
    for (std::unique_ptr<CBrevoliDoc>& pDoc : loaded)
    {
        if (pDoc == nullptr)
            continue;
        if (bChanges)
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
            // Only the contents say what changed: the old and new functions are found for them.
            if (request.m_bContents)
            {
                const CFunctionCounts functions = CountFunctionChanges(
                    comparison.m_strOldText, pDoc->GetSourceBytes(), comparison.m_changes);
                job.m_changeTexts.push_back(FileChangeText(comparison.m_nAddedLines,
                                                           comparison.m_nRemovedLines, functions));
                if (job.m_range.m_revision.m_strHash.empty())
                {
                    job.m_range.m_revision = comparison.m_revision;
                    job.m_range.m_commits = comparison.m_commits;
                    job.m_range.m_nCommitsLeft = comparison.m_nCommitsLeft;
                }
            }
            AddLayout(request, std::move(pDoc), job);
            NameComparedRevision(comparison, *job.m_layouts.back());
            continue;
        }
        AddLayout(request, std::move(pDoc), job);
    }

    // Wrapped lines are cut at the characters a row of the paper holds, in the text export too;
    // so is the limit that follows the font's size found on the paper.
    const bool bWrap = std::any_of(job.m_layouts.begin(), job.m_layouts.end(),
                                   [](const auto& pLayout) {
                                       return pLayout->m_settings.m_bWrap != 0 ||
                                              pLayout->m_settings.m_bAutoLines != 0;
                                   });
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
    std::vector<CBrevoliLayout*> layouts;
    for (const auto& pLayout : job.m_layouts)
        layouts.push_back(pLayout.get());
    return PlanLaidOutJob(request, layouts, job);
}

bool PlanLaidOutJob(const CListingRequest& request, const std::vector<CBrevoliLayout*>& layouts,
                    CListingJob& job)
{
    job.m_job = CExportJob();
    job.m_pageCounts.clear();
    for (CBrevoliLayout* pLayout : layouts)
    {
        job.m_job.m_layouts.push_back(pLayout);
        job.m_pageCounts.push_back(std::max(1, pLayout->m_pages.m_nPageCount));
    }
    if (layouts.empty())
        return false;
    const int nBinding = layouts.front()->m_settings.m_nBinding;
    const bool bOddStart =
        (nBinding != BINDING_NONE && nBinding != BINDING_LEFT) || request.m_bTwoSided;
    // The contents, the index and the outline list the same functions: found once, on threads.
    if (request.m_bContents || request.m_bIndex)
        FindJobFunctions(job.m_job);
    if (request.m_bContents)
    {
        job.m_pContentsDoc = std::make_unique<CBrevoliDoc>();
        job.m_pContents = std::make_unique<CBrevoliLayout>(*request.m_pStore);
        if (request.m_adjust)
            request.m_adjust(*job.m_pContents);
        job.m_pContents->m_settings.m_bLineNumbers = 0;
        MakeContents(job, bOddStart);
    }
    if (request.m_bIndex)
        MakeIndex(request, job);
    job.m_job.m_pages = PlanJobPages(job.m_pageCounts, request.m_pages, bOddStart);
    SetJobInformation(request, layouts, job);
    return !job.m_job.m_pages.empty();
}
