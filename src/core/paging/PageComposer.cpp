#include "core/paging/PageComposer.h"

#include "core/listing/BrevoliDoc.h"
#include "core/listing/ChangeSelection.h"
#include "core/listing/LineDecoding.h"
#include "core/paging/Emphasis.h"
#include "core/paging/Paginate.h"
#include "core/settings/LayoutSettings.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>

namespace
{
constexpr int kTwipsPerInch = 1440;
constexpr int kBindingShift = 240; // twips added to or taken from the left margin
constexpr int kHeaderGap = 72;     // twips between the header or footer text and the lines
constexpr int kRuleOffset = 60;    // the rule lies this far above the new top of the text area
constexpr std::string_view kHeaderProbe = "Ag";
constexpr int kTextPageWidth = 80; // columns over which the text form lays out header and footer
constexpr int kChangeBarGap = 110; // twips between a change bar and the line numbers or the text
constexpr int kDeletionMark = 80;  // twips of the stroke that marks deleted lines, left of the bar

// Returns n pixels of a margin of nTwips on a device of nDpi pixels to the inch, truncated.
int TwipsToPixels(int nTwips, int nDpi)
{
    return static_cast<int>(static_cast<std::int64_t>(nTwips) * nDpi / kTwipsPerInch);
}

void AppendSpaces(std::string& strOut, int nCount)
{
    if (nCount > 0)
        strOut.append(static_cast<std::size_t>(nCount), ' ');
}

// Returns the text with each control character (a line feed, form feed or escape from a
// hand-edited identification, say) shown as a space, so that the header stays one line.
std::string OneLine(std::string_view text)
{
    std::string strLine(text);
    for (char& c : strLine)
    {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    }
    return strLine;
}

// Returns the width over which the text form lays out the three header items: 80 columns, or
// more when the items would otherwise touch.
int TextHeaderWidth(int nLeft, int nCentre, int nRight)
{
    int nWidth = kTextPageWidth;
    for (;; ++nWidth)
    {
        const int nCentreStart = (nWidth - nCentre) / 2;
        const bool bLeftFits = nLeft == 0 || nCentreStart >= nLeft + 1;
        const bool bRightFits = nRight == 0 || nWidth - nRight >= nCentreStart + nCentre + 1;
        if (bLeftFits && bRightFits && nCentreStart >= 0)
            return nWidth;
    }
}
} // namespace

int DisplayWidth(std::string_view text)
{
    if (!IsValidUtf8(text))
        return static_cast<int>(text.size());
    int nCount = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++nCount;
    return nCount;
}

CPageComposer::CPageComposer(const CLayoutSettings& settings, const CPageTable& pages,
                             const CPrintSetup& print, const CBrevoliDoc* pDoc)
    : m_settings(settings), m_pages(pages), m_print(print), m_pDoc(pDoc)
{
}

int CPageComposer::LineCount() const
{
    return m_pDoc != nullptr ? m_pDoc->m_lines.GetSize() : 0;
}

std::string_view CPageComposer::Title() const
{
    return m_pDoc != nullptr ? std::string_view(m_pDoc->GetTitle()) : std::string_view();
}

CPrintedLines CPageComposer::PrintedLinesOfPage(int nPage) const
{
    // The table may have been computed for other lines (one set by hand, say): every index is
    // bounded by the listing.
    const int nLineCount = LineCount();
    const auto& pageStart = m_pages.m_pageStart;
    if (nPage < 1 || static_cast<std::size_t>(nPage) >= pageStart.size())
        return {nLineCount, nLineCount};
    int nFirst = pageStart[static_cast<std::size_t>(nPage) - 1];
    int nEnd = std::min(pageStart[static_cast<std::size_t>(nPage)], nLineCount);
    if (nFirst < 0 || nFirst >= nLineCount)
        return {nLineCount, nLineCount};
    const std::string_view first = m_pDoc->m_lines[nFirst];
    if (first == kBreakMarker || first.empty())
        ++nFirst;
    return {nFirst, std::max(nFirst, nEnd)};
}

std::string FormatPageFooter(int nPage, int nPageCount)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "- Page %d de %d -", nPage, nPageCount);
    return buffer;
}

int LineNumberDigits(const CBrevoliDoc* pDoc)
{
    std::uint32_t nLargest = pDoc != nullptr && pDoc->m_nTotalLines > 0
                                 ? static_cast<std::uint32_t>(pDoc->m_nTotalLines)
                                 : 0;
    int nDigits = 1;
    for (; nLargest >= 10; nLargest /= 10)
        ++nDigits;
    return nDigits;
}

int PitchDivisor(int nLinesPerPage, const CPrintedLines& lines)
{
    if (nLinesPerPage > 0)
        return nLinesPerPage;
    return std::max(1, lines.m_nEnd - lines.m_nFirst);
}

void CPageComposer::ComputePrintRect(CRect margins, CDrawSurface& dc, CPrintInfo& info) const
{
    const int nDpiX = dc.GetDeviceCaps(EDeviceCap::LogPixelsX);
    const int nDpiY = dc.GetDeviceCaps(EDeviceCap::LogPixelsY);
    const int nPhysWidth = dc.GetDeviceCaps(EDeviceCap::PhysicalWidth);
    const int nPhysHeight = dc.GetDeviceCaps(EDeviceCap::PhysicalHeight);
    const int nHorzRes = dc.GetDeviceCaps(EDeviceCap::HorzRes);
    const int nVertRes = dc.GetDeviceCaps(EDeviceCap::VertRes);
    const int nOffsetX = dc.GetDeviceCaps(EDeviceCap::PhysicalOffsetX);
    const int nOffsetY = dc.GetDeviceCaps(EDeviceCap::PhysicalOffsetY);

    const int nLeftPx = TwipsToPixels(margins.left, nDpiX);
    const int nRightPx = TwipsToPixels(margins.right, nDpiX);
    const int nTopPx = TwipsToPixels(margins.top, nDpiY);
    const int nBottomPx = TwipsToPixels(margins.bottom, nDpiY);

    CPoint corners[2];
    corners[0].x = std::max(0, nLeftPx - nOffsetX);
    corners[0].y = std::max(0, nTopPx - nOffsetY);
    corners[1].x = nHorzRes - std::max(0, nRightPx - (nPhysWidth - nOffsetX - nHorzRes));
    corners[1].y = nVertRes - std::max(0, nBottomPx - (nPhysHeight - nOffsetY - nVertRes));
    dc.DPtoLP(corners, 2);
    info.m_rectDraw = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

void CPageComposer::DrawHeaderFooter(CDrawSurface& dc, CPrintInfo& info) const
{
    const CRect rc = info.m_rectDraw;
    const FontHandle previous = dc.SelectFont(m_print.m_fontHeader);
    if (m_settings.m_bHeader)
    {
        if (m_settings.m_bFileName)
            dc.TextOut(rc.left, rc.top, Title());
        if (m_settings.m_bDateTime)
        {
            dc.SetTextAlign(TA_CENTER | TA_TOP);
            dc.TextOut((rc.left + rc.right) / 2, rc.top, m_print.m_strDateTime);
            dc.SetTextAlign(TA_LEFT | TA_TOP);
        }
        if (m_settings.m_bIdentification)
        {
            dc.SetTextAlign(TA_RIGHT | TA_TOP);
            dc.TextOut(rc.right, rc.top, m_settings.m_strIdentification);
            dc.SetTextAlign(TA_LEFT | TA_TOP);
        }
        const int nHeight = dc.GetTextExtent(kHeaderProbe).cy;
        const int nNewTop = rc.top - nHeight - kHeaderGap;
        dc.MoveTo(rc.left, nNewTop + kRuleOffset);
        dc.LineTo(rc.right, nNewTop + kRuleOffset);
        info.m_rectDraw.top = nNewTop;
    }
    if (m_settings.m_bFooter)
    {
        const std::string strFooter = FormatPageFooter(info.m_nCurPage, m_pages.m_nPageCount);
        dc.SetTextAlign(TA_BOTTOM | TA_CENTER);
        dc.TextOut((rc.left + rc.right) / 2, rc.bottom, strFooter);
        dc.SetTextAlign(TA_LEFT | TA_TOP);
        const int nHeight = dc.GetTextExtent(strFooter).cy;
        info.m_rectDraw.bottom = rc.bottom + nHeight + kHeaderGap;
    }
    dc.SelectFont(previous);
}

void CPageComposer::PrintPage(CDrawSurface& dc, CPrintInfo& info) const
{
    dc.SetMapModeTwips();
    dc.SetBkModeTransparent();

    CRect margins = m_print.m_rcMargins;
    if (m_settings.m_nBinding == BINDING_LEFT)
        margins.left += kBindingShift;
    else if (m_settings.m_nBinding != BINDING_NONE)
        margins.left += info.m_nCurPage % 2 != 0 ? kBindingShift : -kBindingShift;

    ComputePrintRect(margins, dc, info);
    DrawHeaderFooter(dc, info);

    const CPrintedLines lines = PrintedLinesOfPage(info.m_nCurPage);
    if (lines.m_nFirst >= lines.m_nEnd)
        return;

    const int x = info.m_rectDraw.left;
    int y = info.m_rectDraw.top;
    const int nPitch = (info.m_rectDraw.bottom - info.m_rectDraw.top) /
                       PitchDivisor(m_settings.m_nLinesPerPage, lines);

    const FontHandle previous = dc.SelectFont(m_print.m_fontCode);
    // With emphasis, a line is drawn in runs of styles, each character where the plain line
    // has it: only the faces change, never the layout.
    CEmphasisRuns emphasis;
    const bool bEmphasis = m_print.m_pSyntax != nullptr && m_settings.m_nEmphasis != EMPHASIS_NONE;
    auto drawLine = [&](int xLine, int yLine, int i)
    {
        const std::string_view line = m_pDoc->m_lines[i];
        if (bEmphasis)
            dc.TextOutRuns(xLine, yLine, line,
                           emphasis.Cut(*m_print.m_pSyntax, line, m_pDoc->m_lines.GetFileLine(i),
                                        m_settings.m_nEmphasis));
        else
            dc.TextOut(xLine, yLine, line);
    };
    if (m_settings.m_bLineNumbers)
    {
        // The numbers stand right-aligned in a gutter as wide as the largest one, measured in
        // the code font; the text moves right by the gutter and a blank.
        const std::string strDigits(static_cast<std::size_t>(LineNumberDigits(m_pDoc)), '0');
        const int xNumber = x + dc.GetTextExtent(strDigits).cx;
        const int xText = x + dc.GetTextExtent(strDigits + ' ').cx;
        char szNumber[16];
        for (int i = lines.m_nFirst; i < lines.m_nEnd; ++i)
        {
            const auto result =
                std::to_chars(szNumber, szNumber + sizeof szNumber, m_pDoc->m_lines.GetFileLine(i));
            dc.SetTextAlign(TA_RIGHT | TA_TOP);
            dc.TextOut(xNumber, y, std::string_view(szNumber, result.ptr));
            dc.SetTextAlign(TA_LEFT | TA_TOP);
            drawLine(xText, y, i);
            y += nPitch;
        }
    }
    else
    {
        for (int i = lines.m_nFirst; i < lines.m_nEnd; ++i)
        {
            drawLine(x, y, i);
            y += nPitch;
        }
    }
    dc.SelectFont(previous);
    DrawChangeMarks(dc, lines, x - kChangeBarGap, info.m_rectDraw.top, nPitch);
}

void CPageComposer::DrawChangeMarks(CDrawSurface& dc, const CPrintedLines& lines, int x, int yTop,
                                    int nPitch) const
{
    const std::vector<std::uint8_t>& marks = m_pDoc->m_lineMarks;
    if (marks.empty())
        return;
    int y = yTop;
    for (int i = lines.m_nFirst; i < lines.m_nEnd; ++i, y += nPitch)
    {
        if (static_cast<std::size_t>(i) >= marks.size())
            break;
        const std::uint8_t mark = marks[static_cast<std::size_t>(i)];
        if ((mark & kMarkChanged) != 0)
        {
            dc.MoveTo(x, y);
            dc.LineTo(x, y + nPitch);
        }
        if ((mark & kMarkDeletedAbove) != 0)
        {
            dc.MoveTo(x - kDeletionMark, y);
            dc.LineTo(x, y);
        }
        if ((mark & kMarkDeletedBelow) != 0)
        {
            dc.MoveTo(x - kDeletionMark, y + nPitch);
            dc.LineTo(x, y + nPitch);
        }
    }
}

char ChangeMarkColumn(std::uint8_t mark)
{
    if ((mark & kMarkChanged) != 0)
        return '|';
    if ((mark & (kMarkDeletedAbove | kMarkDeletedBelow)) != 0)
        return '-';
    return ' ';
}

std::string ControlsAsSpaces(std::string_view text)
{
    return OneLine(text);
}

void CPageComposer::AppendPageText(int nPage, std::string& strOut) const
{
    if (nPage > 1)
        strOut += '\f';

    // Every item and line is written in UTF-8, decoded as the printed page decodes it.
    const auto headerItem = [](bool bShown, std::string_view text)
    {
        std::string strItem;
        if (bShown)
            AppendAsUtf8(strItem, OneLine(text));
        return strItem;
    };
    const std::string title = headerItem(m_settings.m_bFileName != 0, Title());
    const std::string dateTime = headerItem(m_settings.m_bDateTime != 0, m_print.m_strDateTime);
    const std::string identification =
        headerItem(m_settings.m_bIdentification != 0, m_settings.m_strIdentification);
    const int nLeft = DisplayWidth(title);
    const int nCentre = DisplayWidth(dateTime);
    const int nRight = DisplayWidth(identification);
    const int nWidth =
        m_settings.m_bHeader ? TextHeaderWidth(nLeft, nCentre, nRight) : kTextPageWidth;

    if (m_settings.m_bHeader)
    {
        std::string strHeader(title);
        int nColumn = nLeft;
        if (nCentre > 0)
        {
            const int nCentreStart = (nWidth - nCentre) / 2;
            AppendSpaces(strHeader, nCentreStart - nColumn);
            strHeader += dateTime;
            nColumn = nCentreStart + nCentre;
        }
        if (nRight > 0)
        {
            AppendSpaces(strHeader, nWidth - nRight - nColumn);
            strHeader += identification;
        }
        strOut += strHeader;
        strOut += '\n';
        strOut.append(static_cast<std::size_t>(nWidth), '-');
        strOut += '\n';
    }

    const CPrintedLines lines = PrintedLinesOfPage(nPage);
    const int nDigits = m_settings.m_bLineNumbers ? LineNumberDigits(m_pDoc) : 0;
    char szNumber[16];
    for (int i = lines.m_nFirst; i < lines.m_nEnd; ++i)
    {
        const std::string_view line = m_pDoc->m_lines[i];
        if (!m_pDoc->m_lineMarks.empty())
        {
            const auto nIndex = static_cast<std::size_t>(i);
            strOut +=
                ChangeMarkColumn(nIndex < m_pDoc->m_lineMarks.size() ? m_pDoc->m_lineMarks[nIndex]
                                                                     : std::uint8_t{0});
            strOut += ' ';
        }
        if (nDigits > 0)
        {
            const auto result =
                std::to_chars(szNumber, szNumber + sizeof szNumber, m_pDoc->m_lines.GetFileLine(i));
            AppendSpaces(strOut, nDigits - static_cast<int>(result.ptr - szNumber));
            strOut.append(szNumber, result.ptr);
            if (!line.empty())
                strOut += ' ';
        }
        AppendAsUtf8(strOut, line);
        strOut += '\n';
    }

    if (m_settings.m_bFooter)
    {
        const std::string strFooter = FormatPageFooter(nPage, m_pages.m_nPageCount);
        AppendSpaces(strOut, (nWidth - static_cast<int>(strFooter.size())) / 2);
        strOut += strFooter;
        strOut += '\n';
    }
}
