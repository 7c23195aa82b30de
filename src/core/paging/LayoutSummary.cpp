#include "core/paging/LayoutSummary.h"

#include "core/paging/Paginate.h"
#include "core/paging/SummaryTexts.h"
#include "core/settings/LayoutSettings.h"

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

std::string DescribeHeaderFooter(const CLayoutSettings& settings)
{
    std::string strText;
    if (settings.m_bHeader == 0)
        strText = kSummaryHeaderOff;
    else if (settings.m_bIdentification != 0 && !settings.m_strIdentification.empty())
        strText = std::string(kSummaryIdentification) + settings.m_strIdentification;
    else
        strText = kSummaryHeaderWithoutIdentification;
    if (settings.m_bFooter == 0)
        strText += kSummaryFooterOff;
    if (settings.m_nBinding == BINDING_LEFT)
        strText += kSummaryBindingLeft;
    else if (settings.m_nBinding == BINDING_INSIDE)
        strText += kSummaryBindingInside;
    return strText;
}

void CLayoutSummary::Build(const CLayoutSettings& settings, const CPageTable& pages)
{
    m_strHeaderFooter = DescribeHeaderFooter(settings);
    m_strSpecifiedBreaks = FormatCount(kSummarySpecifiedBreaks, pages.m_nSpecifiedBreaks);
    m_strAddedBreaks = FormatCount(kSummaryAddedBreaks, pages.m_nAddedBreaks);
    m_strLinesPerPage = FormatCount(kSummaryLinesPerPage, settings.m_nLinesPerPage);
    m_strPageCount = FormatCount(kSummaryPageCount, pages.m_nPageCount);
}
