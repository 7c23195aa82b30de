#pragma once

// The page-break rules written out plainly, looking back over the end of the page at every
// overflow: the expectation that the pagination tests and its fuzz target compare with.

#include <string>
#include <vector>

// A page table as the rules give it.
struct CReferencePages
{
    std::vector<int> m_pageStart; // entries 0 to m_nPageCount: first lines, then the line count
    int m_nSpecifiedBreaks = 0;
    int m_nAddedBreaks = 0;
    int m_nPageCount = 0;
};

// Returns the page table of the first nLineCount lines (held to 0 .. the listing's size) for the
// line limit and break mode. A limit below 1 reads as 1; modes other than 0 to 3 read as 1.
CReferencePages ReferencePaginate(const std::vector<std::string>& lines, int nLineCount,
                                  int nLinesPerPage, int nBreakMode);

// Returns the page table of the whole listing.
inline CReferencePages ReferencePaginate(const std::vector<std::string>& lines, int nLinesPerPage,
                                         int nBreakMode)
{
    return ReferencePaginate(lines, static_cast<int>(lines.size()), nLinesPerPage, nBreakMode);
}
