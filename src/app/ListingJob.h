#pragma once

#include "app/ExportCommands.h"
#include "app/OpenListing.h"
#include "core/listing/BrevoliDoc.h"
#include "core/listing/ChangeSelection.h"
#include "core/paging/BrevoliLayout.h"
#include "core/paging/PageRanges.h"
#include "core/syntax/ListingSyntax.h"
#include "pdf/PdfExport.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CProfileStore;

// Compares each file with the revision into comparisons, in the order of the files; returns
// false when memory ran out. The batch reaches it through its loaded module, the window through
// the reader it links.
using TCompareListings =
    std::function<bool(const std::vector<CFileToCompare>& files, const std::string& strRevision,
                       std::vector<CComparison>& comparisons)>;

// Reads the range (A..B, A...B) from the repository that holds the working folder: the files
// named (none: every C or C++ file the range changes) as they are at B, compared with A, into
// read; returns false when memory ran out.
using TReadRange = std::function<bool(const std::string& strRange,
                                      const std::vector<std::string>& names, CRangeRead& read)>;

// What a front end asks of the road from named files to planned pages.
struct CListingRequest
{
    std::vector<std::string> m_files; // "-" for standard input
    COpenOptions m_open;
    CProfileStore* m_pStore = nullptr; // the settings each layout is loaded from (not owned)
    // Sets the front end's choices over the stored settings of each new layout.
    std::function<void(CBrevoliLayout&)> m_adjust;
    std::optional<std::string> m_strChangedSince; // the revision whose changes are printed
    TCompareListings m_compare;                   // needed with m_strChangedSince
    bool m_bOmitUnmodified = false;
    bool m_bDeletedRows = true; // with m_strChangedSince: deleted lines printed (else ticked)
    bool m_bSyntax = false;     // the lexer states are read for a layout whose emphasis is on
    bool m_bMeasure = false;    // measured on the paper even when the lines do not wrap
    CPdfExportOptions m_paper;
    bool m_bContents = false;
    bool m_bIndex = false; // an index of the functions and their calls after the last file
    CPageRanges m_pages;
    bool m_bTwoSided = false; // printed on both sides: each file starts on an odd page
    // The range whose end is printed, read from the repository, compared with its start; the
    // files are then paths in the repository (none: those the range changes).
    std::optional<std::string> m_strChanges;
    TReadRange m_readRange; // needed with m_strChanges
};

// The files of a job laid out, and once planned, its pages.
struct CListingJob
{
    // A file as the summary lists it: its layout, or null for a file unchanged since the
    // revision, with its title.
    struct CFile
    {
        const CBrevoliLayout* m_pLayout = nullptr;
        std::string m_strTitle;
    };

    std::vector<std::unique_ptr<CBrevoliDoc>> m_docs;
    std::vector<std::unique_ptr<CBrevoliLayout>> m_layouts;
    std::vector<std::unique_ptr<CListingSyntax>> m_syntaxes;
    std::vector<CFile> m_files;
    // The French messages of the files that could not be read or compared, in their order.
    std::vector<std::string> m_messages;
    bool m_bSomeFailed = false;

    // In a changes job with contents: what changed in each file of m_layouts, in their order,
    // and the revision compared with and the commits since (m_revision, m_commits and
    // m_nCommitsLeft of the first file printed).
    std::vector<std::string> m_changeTexts;
    CComparison m_range;

    std::unique_ptr<CBrevoliDoc> m_pContentsDoc; // the contents pages' listing, when asked
    std::unique_ptr<CBrevoliLayout> m_pContents;
    std::unique_ptr<CBrevoliDoc> m_pIndexDoc; // the index pages' listing, when asked
    std::unique_ptr<CBrevoliLayout> m_pIndex;
    CExportJob m_job;              // the listings in order (the contents first) and their pages
    std::vector<int> m_pageCounts; // the pages of each listing of m_job
};

// What selecting the changes of a compared file left of it.
enum class EChangeStep
{
    Print,     // the listing holds what is to be printed, marked
    Unchanged, // nothing changed: the file is left out
    Failed,    // the comparison failed: its message says why
};

// Compares the files with the revision through compare; returns the comparisons in the order of
// the files. Throws std::bad_alloc when the comparison ran out of memory.
std::vector<CComparison> CompareListings(const TCompareListings& compare,
                                         const std::vector<CFileToCompare>& files,
                                         const std::string& strRevision);

// Keeps in doc only what changed since the revision, with the functions around it found in
// bytes (the file as it was compared) and the marks of the margin (a file the revision lacks:
// every line marked); returns what is left to do with the file.
EChangeStep SelectChanges(const CComparison& comparison, CBrevoliDoc& doc, std::string_view bytes,
                          bool bDeletedRows = true);

// Names the revision of the comparison on the layout of a file kept to print: in its page
// headers (« depuis 1a2b3c4 (HEAD~20) ») and in its summary.
void NameComparedRevision(const CComparison& comparison, CBrevoliLayout& layout);

// Returns, for files known by their paths (absolute, or "-"), the titles that tell them apart:
// the path from the root of the git repository each lies in (a folder holding .git), else from
// the folder common to those outside any repository; "-" stays "-".
std::vector<std::string> DistinctTitles(const std::vector<std::string>& paths);

// Measures each layout on the paper as the PDF export composes it (MeasurePdfLayouts): the
// characters of a row, with which wrapped lines paginate again, a reduced font, the long lines.
// The layouts keep their own font handles. Returns false, the layouts as they were, when no face
// can be had for the fonts.
bool MeasureListings(const std::vector<CBrevoliLayout*>& layouts, const CPdfExportOptions& paper);

// Opens, compares, selects, filters and lays out the request's files, and measures them when
// they wrap or the request asks; a file that cannot be read or compared is left out with its
// message. Throws std::bad_alloc when memory runs out.
CListingJob LayOutListings(const CListingRequest& request);

// Plans the pages of the laid-out job: the contents first and the index last when asked, each file
// on an odd page when bound alternately or printed on both sides, the request's pages alone;
// returns false when none of them exists.
bool PlanListingJob(const CListingRequest& request, CListingJob& job);

// Plans the pages of layouts that the caller laid out and keeps (the window's listing) as
// PlanListingJob plans job's own: the contents and the index the request asks for are made in
// job, from its store and its adjustment; returns false when no page is planned.
bool PlanLaidOutJob(const CListingRequest& request, const std::vector<CBrevoliLayout*>& layouts,
                    CListingJob& job);
