#include "paging/BrevoliLayout.h"

#include "listing/BrevoliDoc.h"
#include "paging/SummaryTexts.h"
#include "settings/ProfileStore.h"

#include <cstdio>

namespace
{
// Returns the text with its one "%d" replaced by the number.
std::string FormatCount(const char* szFormat, int nValue)
{
    char buffer[160];
    const int nLength = std::snprintf(buffer, sizeof buffer, szFormat, nValue);
    return nLength < 0 ? std::string() : std::string(buffer);
}
} // namespace

CBrevoliLayout::CBrevoliLayout(CProfileStore& store) : m_pStore(&store)
{
    LoadLayoutSettings();
}

void CBrevoliLayout::LoadLayoutSettings()
{
    ::LoadLayoutSettings(*this, *m_pStore);
}

void CBrevoliLayout::SaveLayoutSettings()
{
    ::SaveLayoutSettings(*this, *m_pStore);
}

void CBrevoliLayout::SaveLayoutFlags()
{
    ::SaveLayoutFlags(*this, *m_pStore);
}

void CBrevoliLayout::Paginate()
{
    static const CLineArray s_empty;
    ::Paginate(m_pDoc != nullptr ? m_pDoc->m_lines : s_empty, m_nLineCount, m_nLinesPerPage,
               m_nBreakMode, *this);
}

std::string CBrevoliLayout::DescribeHeaderFooter() const
{
    std::string strText;
    if (m_bHeader == 0)
        strText = kSummaryHeaderOff;
    else if (m_bIdentification != 0 && !m_strIdentification.empty())
        strText = std::string(kSummaryIdentification) + m_strIdentification;
    else
        strText = kSummaryHeaderWithoutIdentification;
    if (m_bFooter == 0)
        strText += kSummaryFooterOff;
    if (m_nBinding == BINDING_LEFT)
        strText += kSummaryBindingLeft;
    else if (m_nBinding == BINDING_INSIDE)
        strText += kSummaryBindingInside;
    return strText;
}

void CBrevoliLayout::BuildSummary()
{
    m_strHeaderFooter = DescribeHeaderFooter();
    Paginate();
    m_strSpecifiedBreaks = FormatCount(kSummarySpecifiedBreaks, m_nSpecifiedBreaks);
    m_strAddedBreaks = FormatCount(kSummaryAddedBreaks, m_nAddedBreaks);
    m_strLinesPerPage = FormatCount(kSummaryLinesPerPage, m_nLinesPerPage);
    m_strPageCount = FormatCount(kSummaryPageCount, m_nPageCount);
}
