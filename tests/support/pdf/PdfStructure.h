#pragma once

// A structure check of the PDF files the writer makes, with no PDF library: the file is read
// as the writer lays it out (numbered objects, compressed streams, one page tree holding the
// media box and the resources, a cross-reference stream) and every part a reader relies on is
// checked. The text of each page is read back row by row for comparison with the text export.
#include <string>
#include <string_view>
#include <vector>

// What the check found in one file.
struct CPdfStructure
{
    std::vector<std::string> m_problems; // empty when the file is sound
    int m_nPageCount = 0;                // the page tree's count
    double m_dWidth = 0;                 // the media box, in points
    double m_dHeight = 0;
    // Each page's text: the strings shown on one baseline joined in the order drawn, rows from
    // the top of the page down, in UTF-8.
    std::vector<std::vector<std::string>> m_pageRows;

    // A string shown on a page: where its line starts (points of the page, its baseline) and
    // the text shown from there, in UTF-8.
    struct CTextPlace
    {
        double m_dX = 0;
        double m_dY = 0;
        std::string m_strText;
    };
    std::vector<std::vector<CTextPlace>> m_pagePlaces; // each page's, by place

    // A place a bookmark or link opens: its page (from 0; -1 when it names no page of the
    // file) and the left and top edges of its /XYZ destination (NaN for null).
    struct CDest
    {
        int m_nPage = -1;
        double m_dLeft = 0;
        double m_dTop = 0;
    };
    // A bookmark, in the order a reader lists them, those under an entry after it.
    struct COutlineEntry
    {
        std::string m_strTitle; // UTF-8
        int m_nDepth = 0;       // 0 for a top entry
        CDest m_dest;
    };
    // A link annotation: its rectangle (left, bottom, right, top) and where it goes.
    struct CLink
    {
        double m_rect[4] = {0, 0, 0, 0};
        CDest m_dest;
    };
    std::vector<COutlineEntry> m_outline;
    std::vector<std::vector<CLink>> m_pageLinks; // each page's links
    std::vector<std::string> m_pageLabels;       // each page's label (UTF-8); empty: none
    // The information dictionary's entries as text (UTF-8), by key ("Title", "Author").
    std::vector<std::pair<std::string, std::string>> m_info;
    std::string m_strPageMode; // the catalog's /PageMode, without its slash; empty: none

    // Returns the longest text of the highest line below the destination's top that starts at
    // or right of its left edge, at most dWidth points right of it: what a reader shows first
    // at the place; empty when there is none.
    std::string TextBelow(const CDest& dest, double dWidth) const;
    // Returns the information entry strKey, or an empty text.
    std::string Info(const std::string& strKey) const;

    // Returns the problems, one a line, or an empty text.
    std::string ProblemText() const;
};

// Checks the bytes of a PDF file: the header and the end mark; every cross-reference entry at
// its object; every stream's length reaching its "endstream" and its data inflating; the page
// tree's count against its kids, the media box; the outline, the links of each page, the page
// labels and the information dictionary, as read for m_outline and the rest; in each page's
// content, text objects and
// graphics states balanced and never nested wrongly, only known operators, each font selected
// by name among the page's resources; and the text of each page.
CPdfStructure CheckPdfStructure(std::string_view file);

// Returns the rows of a page of the text export (one page of its output, after the form feed
// that starts it),
// for comparison with CPdfStructure::m_pageRows: each line decoded as the program decodes
// listing lines (UTF-8, else Windows-1252) into UTF-8, blank rows and the header's rule left
// out, blanks removed.
std::vector<std::string> TextExportRows(std::string_view page);

// Returns the row with its blanks removed, for comparison with TextExportRows.
std::string WithoutBlanks(std::string_view row);

// Returns the rows where a page of the PDF and the same page of the text export differ, one a
// line, or an empty text: each PDF row must be the text row, or its start where a line was cut
// at the paper's edge.
std::string CompareWithTextExport(const std::vector<std::string>& pdfRows, std::string_view page);
