#pragma once

#include <string>
#include <string_view>

class CBrevoliLayout;

// The listing lines that a page prints: from m_nFirst up to but not including m_nEnd.
struct CPrintedLines
{
    int m_nFirst = 0;
    int m_nEnd = 0;

    bool operator==(const CPrintedLines&) const = default;
};

// Returns the lines that page nPage (counted from 1) prints: its range in the page table, less a
// first line that is exactly "////" or empty, bounded by the listing; empty beyond the listing.
CPrintedLines PrintedLinesOfPage(const CBrevoliLayout& layout, int nPage);

// Returns the footer text of page nPage of nPageCount: "- Page 3 de 12 -".
std::string FormatPageFooter(int nPage, int nPageCount);

// Returns the divisor of the line pitch: the line limit, or, when the stored limit is not
// positive, the number of lines the page prints (at least 1), so that every line stays on paper.
int PitchDivisor(int nLinesPerPage, const CPrintedLines& lines);

// Appends page nPage as text: the header when on (title, date and time, identification laid out
// left, centre and right, then a rule of "-"), the printed lines with their bytes unchanged, and
// the footer when on; every line ends with "\n" and a page after the first begins with "\f".
void AppendPageText(const CBrevoliLayout& layout, int nPage, std::string& strOut);

// Returns the number of characters that text shows: code points when it is valid UTF-8,
// bytes otherwise.
int DisplayWidth(std::string_view text);
