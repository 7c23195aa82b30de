#pragma once

#include <vector>

class CLineArray;

// The result of cutting a listing into pages.
struct CPageTable
{
    // Entry p - 1 is the first line of page p; entry m_nPageCount is the line count. The table
    // grows as needed, so there is no ceiling on pages or lines.
    std::vector<int> m_pageStart;
    int m_nSpecifiedBreaks = 0; // "////" lines met
    int m_nAddedBreaks = 0;     // automatic breaks added
    int m_nPageCount = 0;       // m_nSpecifiedBreaks + m_nAddedBreaks + 1 once computed
};

// Cuts the first nLineCount lines of the listing into pages of at most nLinesPerPage counted
// lines, with the explicit "////" breaks and the automatic breaks of nBreakMode. One pass. When
// memory runs out (std::bad_alloc), the table is left as it was.
void Paginate(const CLineArray& lines, int nLineCount, int nLinesPerPage, int nBreakMode,
              CPageTable& table);
