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
    int m_nLine = -1; // the listing line whose row the entry opens at; -1: the page's top
};

// A character that no face could draw, printed blank: the page of the job where it first
// stood (its listing among the layouts and its page there, from 1).
struct CPdfMissingChar
{
    char32_t m_c = 0;
    int m_nListing = 0;
    int m_nPage = 0;
};

// A place of the job's pages that a link opens: job page m_nPage (from 0; -1 for none), at the
// top of the first row of listing line m_nLine on it (-1: the top of the page).
struct CPdfTarget
{
    int m_nPage = -1;
    int m_nLine = -1;

    bool operator==(const CPdfTarget&) const = default;
};

// A link of the job's pages: over bytes m_nByte to m_nByte + m_nLength of listing line m_nLine
// as job page m_nPage prints it (m_nLength 0: over the line's first row), opening m_target.
struct CPdfLink
{
    int m_nPage = 0;
    int m_nLine = 0;
    std::size_t m_nByte = 0;
    std::size_t m_nLength = 0;
    CPdfTarget m_target;
};

// The label of a job page as a reader shows it: the name and the number of the page its footer
// prints ("deflate.c 3"), the number in lower-case roman numerals when m_bRoman ("ii"); a blank
// page has no name and number 0, and no label.
struct CPdfPageLabel
{
    std::string m_strName;
    int m_nNumber = 0;
    bool m_bRoman = false;

    bool operator==(const CPdfPageLabel&) const = default;
};

// Returns the label's text: "deflate.c 3", "ii", or empty for a blank page.
std::string PageLabelText(const CPdfPageLabel& label);

// Returns the label of a sheet that holds two pages: both named, "deflate.c 3–4" when they are
// pages of one name, "deflate.c 6 – inflate.c 1" otherwise, or the one label where the other
// page is blank or missing.
std::string SheetLabelText(const CPdfPageLabel& first, const CPdfPageLabel* pSecond);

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
    // The information dictionary's Title (empty: the first listing's title), Author and
    // Subject (empty: none).
    std::string m_strTitle;
    std::string m_strAuthor;
    std::string m_strSubject;
    bool m_bShowOutline = true; // a reader opens the document with its outline shown
    // Whether each sheet is labelled: a job page with its listing's title and its footer's
    // number (the listing m_nRomanListing's pages in roman numerals alone), a sheet of two
    // pages with both of its pages' labels.
    bool m_bPageLabels = false;
    int m_nRomanListing = -1;
    // The links of the job's pages, in the order of their pages.
    std::vector<CPdfLink> m_links;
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
