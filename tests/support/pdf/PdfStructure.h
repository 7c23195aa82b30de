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

    // Returns the problems, one a line, or an empty text.
    std::string ProblemText() const;
};

// Checks the bytes of a PDF file: the header and the end mark; every cross-reference entry at
// its object; every stream's length reaching its "endstream" and its data inflating; the page
// tree's count against its kids, the media box; in each page's content, text objects and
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
