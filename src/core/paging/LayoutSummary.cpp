/*
 * Turns layout settings, pagination results and measurements into the ready-made sentences of a
 * summary. Build comes first: it writes the texts known from the settings and the page table, and
 * empties those that depend on measuring or on deleted rows. FindLongLines then scans the listing,
 * and its result goes with the page geometry into AddMeasures. Calling Build again discards what
 * AddMeasures and SetDeletedRows wrote, so both must follow it.
 */
#include "core/paging/LayoutSummary.h"

#include "core/listing/LineArray.h"
#include "core/paging/PageComposer.h"
#include "core/paging/Paginate.h"
#include "core/paging/SummaryTexts.h"
#include "core/settings/LayoutSettings.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
constexpr std::size_t kLongLinesNamed = 5;

// Returns the text with its one "%d" replaced by the number.
std::string FormatCount(std::string_view format, int nValue)
{
    std::string strText(format);
    // Only the first "%d" is replaced, by plain text substitution; a text without one comes back
    // unchanged.
    if (const std::size_t nAt = strText.find("%d"); nAt != std::string::npos)
        strText.replace(nAt, 2, std::to_string(nValue));
    return strText;
}
} // namespace

std::string DescribeHeaderFooter(const CLayoutSettings& settings)
{
    std::string strText;
    // An identification that is switched on but empty is described like one that is switched off.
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
    // The automatic setting changes only the wording; the number comes from the settings either
    // way, not from the page table.
    m_strLinesPerPage =
        FormatCount(settings.m_bAutoLines != 0 ? kSummaryLinesPerPageAuto : kSummaryLinesPerPage,
                    settings.m_nLinesPerPage);
    m_strPageCount = FormatCount(kSummaryPageCount, pages.m_nPageCount);
    m_strFontSize.clear();
    m_strLongLines.clear();
    m_longLines = CLongLines();
    // The tab width and revision texts are not touched here, so they survive a rebuild.
    m_strDeletedRows.clear();
}

void CLayoutSummary::SetDeletedRows(int nRows)
{
    // One row has its own fixed text, which needs no number put in.
    m_strDeletedRows = nRows <= 0   ? std::string()
                       : nRows == 1 ? std::string(kSummaryDeletedRow)
                                    : FormatCount(kSummaryDeletedRows, nRows);
}

void CLayoutSummary::AddMeasures(const CListingGeometry& geometry, const CLongLines& longLines)
{
    // Emptied first because each text is written only under a condition; otherwise a previous
    // listing's text would remain.
    m_strFontSize.clear();
    m_strLongLines.clear();
    m_longLines = longLines;
    if (geometry.m_nFontSize != geometry.m_nNominalSize)
    {
        char buffer[160];
        // A text longer than the buffer is cut at 159 characters, never written past its end.
        std::snprintf(buffer, sizeof buffer, kSummaryFontReduced,
                      FormatPointSize(geometry.m_nFontSize).c_str(),
                      FormatPointSize(geometry.m_nNominalSize).c_str());
        m_strFontSize = buffer;
    }
    if (longLines.m_nCount > 0)
    {
        m_strLongLines = longLines.m_nCount == 1
                             ? std::string(kSummaryLongLine)
                             : FormatCount(kSummaryLongLines, longLines.m_nCount);
        for (std::size_t i = 0; i < longLines.m_fileLines.size(); ++i)
            m_strLongLines += (i > 0 ? ", " : "") + std::to_string(longLines.m_fileLines[i]);
        // With 7 long lines only five numbers are listed; 7 > 5, so the closing text says there
        // are more.
        if (static_cast<std::size_t>(longLines.m_nCount) > longLines.m_fileLines.size())
            m_strLongLines += kSummaryMoreLongLines;
    }
}

void CLayoutSummary::SetTabWidth(int nEditorConfigTabWidth)
{
    m_strTabWidth = nEditorConfigTabWidth <= 0 ? std::string()
                    : nEditorConfigTabWidth == 1
                        ? std::string(kSummaryEditorConfigTab)
                        : FormatCount(kSummaryEditorConfigTabs, nEditorConfigTabWidth);
}

// A negative nColumns is raised to 0 for the byte comparison, since cast to an unsigned size it
// would become huge and skip every line.
CLayoutSummary::CLongLines FindLongLines(const CLineArray& lines, int nColumns)
{
    CLayoutSummary::CLongLines longLines;
    std::string strLine;
    // A line with tabs is measured in the file's bytes: the pages passed are let go now and
    // then, so that a large mapped file is not held resident whole.
    constexpr int kReleaseLines = 1 << 16;
    for (int i = 0; i < lines.GetSize(); ++i)
    {
        if (i % kReleaseLines == 0 && i > 0) [[unlikely]]
            lines.ReleaseResident(i - kReleaseLines, i);
        // A line of no more bytes than columns cannot show more characters; it is not read.
        if (lines.GetLineSize(i) <= static_cast<std::size_t>(std::max(nColumns, 0)) ||
            DisplayWidth(lines.Read(i, strLine)) <= nColumns)
            continue;
        // The count goes on past the fifth line while the list of numbers stops growing.
        if (++longLines.m_nCount <= static_cast<int>(kLongLinesNamed))
            longLines.m_fileLines.push_back(static_cast<int>(lines.GetFileLine(i)));
    }
    return longLines;
}
