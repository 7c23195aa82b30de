/*
 * Puts the whole listing on one page, whatever its length.
 */
#include "paging/Paginate.h"

#include "listing/LineArray.h"

void Paginate(const CLineArray&, int nLineCount, int, int, CPageTable& table)
{
    table.m_nSpecifiedBreaks = 0;
    table.m_nAddedBreaks = 0;
    table.m_nPageCount = 1;
    // An empty listing gives {0, 0}, still counted as one page.
    table.m_pageStart = {0, nLineCount};
}
