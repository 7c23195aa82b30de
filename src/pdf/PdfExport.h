#pragma once

#include "core/paging/JobPlan.h"

#include <ctime>
#include <functional>
#include <string>
#include <vector>

class CBrevoliLayout;

// The paper of a PDF export.
enum class EPaperSize
{
    A4,     // 595 × 842 points
    Letter, // 612 × 792 points
};

// An entry of the outline of a PDF export: its title (UTF-8, or Windows-1252 when it is not
// valid UTF-8), the index of the job's page it opens (from 0) and the entries under it.
struct CPdfOutlineItem
{
    std::string m_strTitle;
    int m_nPage = 0;
    std::vector<CPdfOutlineItem> m_children;
};

// A character that no face could draw, printed blank: the page of the job where it first
// stood (its listing among the layouts and its page there, from 1).
struct CPdfMissingChar
{
    char32_t m_c = 0;
    int m_nListing = 0;
    int m_nPage = 0;
};

// What a PDF export writes besides the pages.
struct CPdfExportOptions
{
    EPaperSize m_ePaper = EPaperSize::A4;
    bool m_bLandscape = false; // the paper turned a quarter: its width is its height
    // Listing pages on each sheet: 1, or 2 side by side, each composed as on its own page of
    // the paper and scaled onto the paper turned a quarter.
    int m_nSheets = 1;
    std::string m_strCreator;     // the information dictionary's Creator
    std::time_t m_nCreation = 0;  // its CreationDate; 0 writes none
    int m_nThreads = -1;          // threads that compress pages; -1 chooses from the processors
    std::string m_strFontMatches; // where the faces chosen are remembered between runs; empty: none
    std::vector<CPdfOutlineItem> m_outline; // the bookmarks beside the pages; empty: none
    // When set, gives the bookmarks in place of m_outline: called on a thread of its own while
    // the pages are composed (on the calling thread when no thread can be made), so it must
    // only read what the export reads. What it throws reaches the caller of WriteJobPdf.
    std::function<std::vector<CPdfOutlineItem>()> m_makeOutline;
    // When 0 or more, the open descriptor written in place of the path, which it then needs
    // not have: the caller's output file, reached without reopening it by name.
    int m_nOutputFd = -1;
    // When set, receives the characters that no face could draw, each once, in page order.
    std::vector<CPdfMissingChar>* m_pMissingChars = nullptr;
};

// How a PDF export ended.
enum class EPdfExportResult
{
    Ok,
    NoFont,      // fontconfig gave no face that can be embedded for a font of the layout
    CannotWrite, // the file could not be created or written
};

// Writes the pages of a job to a PDF file at strPath, one PDF page each (two a sheet with
// m_nSheets 2, in order, the last sheet holding one when their count is odd): page m_nPage of
// listing m_nListing of layouts composed on a PDF surface, or an empty page where m_nPage is 0.
// The layouts' code and header fonts are set to the surface's. The title is the first
// listing's document name. When the file cannot be written, *pErrno (if given) receives the
// system error number of the cause, or 0 when there is none. Memory that runs out, here or
// on a compression thread, throws std::bad_alloc.
EPdfExportResult WriteJobPdf(const std::vector<CBrevoliLayout*>& layouts,
                             const std::vector<CJobPage>& pages, const std::string& strPath,
                             const CPdfExportOptions& options, int* pErrno = nullptr);

// Measures each paginated layout on the paper of the options as the PDF writer composes it and
// adds the measures to its summary (CBrevoliLayout::MeasureSummary); returns NoFont, having
// measured nothing, when no face can be had for the fonts.
EPdfExportResult MeasurePdfLayouts(const std::vector<CBrevoliLayout*>& layouts,
                                   const CPdfExportOptions& options);

// Writes every page of the paginated layout (at least one) to a PDF file at strPath.
EPdfExportResult WriteLayoutPdf(CBrevoliLayout& layout, const std::string& strPath,
                                const CPdfExportOptions& options);
