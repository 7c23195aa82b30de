#include "core/paging/PageComposer.h"

#include "core/io/Utf8.h"
#include "core/listing/BrevoliDoc.h"
#include "core/listing/ChangeSelection.h"
#include "core/listing/LineDecoding.h"
#include "core/paging/Emphasis.h"
#include "core/paging/LineTops.h"
#include "core/paging/Paginate.h"
#include "core/settings/LayoutSettings.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
constexpr int kTwipsPerInch = 1440;
constexpr int kBindingShift = 240; // twips added to or taken from the left margin
constexpr int kHeaderGap = 72;     // twips between the header or footer text and the lines
constexpr int kRuleOffset = 60;    // the rule lies this far above the new top of the text area
constexpr std::string_view kHeaderProbe = "Ag";
constexpr int kTextPageWidth = 80;  // columns over which the text form lays out header and footer
constexpr int kRuleWidth = 10;      // twips: the header's rule is half a point thick
constexpr int kChangeBarWidth = 30; // twips: a change bar and a deletion mark, a point and a half
// Twips of paper between a change bar's right edge and the line numbers or the text: 2 mm.
constexpr int kChangeBarGap = 113;
constexpr int kDeletionMark = 80;  // twips of the stroke that marks deleted lines, left of the bar
constexpr int kMarkFromEdge = 454; // twips: the continuation mark keeps 8 mm from the paper's edge
constexpr int kTwipsPerPoint = 20;
constexpr int kSizeStep = 2;     // a reduced font size is a whole number of tenths of a point
constexpr int kWidthProbe = 100; // characters measured for the width of one

// Returns a row cut from a Windows-1252 line as UTF-8: on its own the row might read as valid
// UTF-8 and show other characters than its line.
std::string RowAsUtf8(std::string_view row)
{
    std::string strRow;
    strRow.reserve(row.size() * 2);
    for (const char c : row)
        AppendUtf8CodePoint(strRow, Windows1252ToUnicode(static_cast<unsigned char>(c)));
    return strRow;
}

// Writes into runs the part of a line's runs that a row holds: the row starts nStart bytes into
// the line; with bAsUtf8 the row is drawn as UTF-8 from Windows-1252 bytes, so each run's length
// is that of its bytes so converted.
void RowRuns(std::span<const CTextRun> lineRuns, std::size_t nStart, std::string_view row,
             bool bAsUtf8, std::vector<CTextRun>& runs)
{
    runs.clear();
    const std::size_t nEnd = nStart + row.size();
    std::size_t nRunStart = 0;
    for (const CTextRun& run : lineRuns)
    {
        const std::size_t nRunEnd = nRunStart + run.m_nLength;
        const std::size_t nFrom = std::max(nRunStart, nStart);
        const std::size_t nTo = std::min(nRunEnd, nEnd);
        if (nFrom < nTo)
        {
            const std::string_view piece = row.substr(nFrom - nStart, nTo - nFrom);
            runs.push_back({bAsUtf8 ? RowAsUtf8(piece).size() : piece.size(), run.m_style});
        }
        nRunStart = nRunEnd;
        if (nRunStart >= nEnd)
            break;
    }
}

// A surface that measures through another and draws nothing: composition is run on it to know
// a page's geometry without a second copy of the layout code.
class CMeasuringSurface : public CDrawSurface
{
public:
    explicit CMeasuringSurface(CDrawSurface& dc) : m_dc(dc) {}

    void SetMapModeTwips() override { m_dc.SetMapModeTwips(); }
    void SetBkModeTransparent() override {}
    int GetDeviceCaps(EDeviceCap cap) const override { return m_dc.GetDeviceCaps(cap); }
    void DPtoLP(CPoint* pPoints, int nCount) const override { m_dc.DPtoLP(pPoints, nCount); }
    FontHandle SelectFont(FontHandle font) override { return m_dc.SelectFont(font); }
    void SetTextAlign(unsigned) override {}
    void TextOut(int, int, std::string_view) override {}
    CSize GetTextExtent(std::string_view text) const override { return m_dc.GetTextExtent(text); }
    void MoveTo(int, int) override {}
    void LineTo(int, int) override {}
    void SelectStockBrush(EStockBrush) override {}
    void Rectangle(const CRect&) override {}
    void SetCodeFontSize(int nTwips) override { m_dc.SetCodeFontSize(nTwips); }

private:
    CDrawSurface& m_dc;
};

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

bool IsControl(char c)
{
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

// Returns the text with each control character (a line feed, form feed or escape from a
// hand-edited identification, say) shown as a space, so that the header stays one line.
std::string OneLine(std::string_view text)
{
    std::string strLine(text);
    for (char& c : strLine)
    {
        if (IsControl(c))
            c = ' ';
    }
    return strLine;
}

// Returns text as OneLine shows it: text itself when it holds no control character (the usual
// case, drawn on every page without a copy), else its copy made in strBuffer.
std::string_view OneLine(std::string_view text, std::string& strBuffer)
{
    if (std::none_of(text.begin(), text.end(), IsControl))
        return text;
    strBuffer = OneLine(text);
    return strBuffer;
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
    // The deleted rows that stand before the page's first line and before the line after it.
    const auto& deletedSkip = m_pages.m_deletedSkip;
    const bool bDeleted = deletedSkip.size() == pageStart.size() && !m_pDoc->m_deletedRows.empty();
    int nFirstDeleted = bDeleted ? deletedSkip[static_cast<std::size_t>(nPage) - 1] : 0;
    int nEndDeleted = bDeleted ? deletedSkip[static_cast<std::size_t>(nPage)] : 0;
    if (bDeleted && nFirst == nLineCount && nEnd == nLineCount && nEndDeleted > nFirstDeleted)
        return {nLineCount, nLineCount, 0, 0, {}, nFirstDeleted, nEndDeleted};
    if (nFirst < 0 || nFirst >= nLineCount)
        return {nLineCount, nLineCount};
    // A page that starts or ends inside a line longer than a page (wrapping).
    const auto& startRow = m_pages.m_startRow;
    int nFirstRow = 0;
    int nEndRow = 0;
    CRowStart firstRowStart;
    if (startRow.size() == pageStart.size() && WrapColumns() > 0)
    {
        nFirstRow = startRow[static_cast<std::size_t>(nPage) - 1];
        if (m_pages.m_rowStart.size() == startRow.size())
            firstRowStart = m_pages.m_rowStart[static_cast<std::size_t>(nPage) - 1];
        nEndRow = startRow[static_cast<std::size_t>(nPage)];
        if (nEndRow > 0)
        {
            nEnd = std::min(nEnd + 1, nLineCount);
            nEndDeleted = 0;
        }
    }
    // A blank line or a page break at the head of a page is not printed, unless deleted rows
    // stand above it there; its marks go to the page's first row, or, on a page that has no
    // other row, the line is printed with its marks.
    const std::string_view first = m_pDoc->m_lines.GetRaw(nFirst); // no tab in what is tested
    std::uint8_t nCarried = 0;
    if (nFirstRow == 0 && (first == kBreakMarker || first.empty()) &&
        (!bDeleted ||
         nFirstDeleted >= DeletedRowsBefore(m_pDoc->m_deletedRows, nFirst, WrapColumns())) &&
        nFirst < nEnd)
    {
        const auto nIndex = static_cast<std::size_t>(nFirst);
        if (nIndex < m_pDoc->m_lineMarks.size())
        {
            const std::uint8_t mark = m_pDoc->m_lineMarks[nIndex];
            nCarried = static_cast<std::uint8_t>(
                (mark & kMarkChanged) |
                ((mark & (kMarkDeletedAbove | kMarkDeletedBelow)) != 0 ? kMarkDeletedAbove : 0));
        }
        if (nCarried != 0 && nFirst + 1 == nEnd && nEndDeleted == 0)
            nCarried = 0;
        else
        {
            ++nFirst;
            nFirstDeleted = 0;
        }
    }
    return {nFirst,        std::max(nFirst, nEnd), nFirstRow,   nEndRow,
            firstRowStart, nFirstDeleted,          nEndDeleted, nCarried};
}

int CPageComposer::WrapColumns() const
{
    return m_settings.m_bWrap != 0 ? std::max(0, m_print.m_nWrapColumns) : 0;
}

std::string FormatPageFooter(int nPage, int nPageCount)
{
    // Written with to_chars: snprintf took more than a thousand instructions a page for it.
    char szPage[16];
    char szCount[16];
    const std::string_view page(szPage, std::to_chars(szPage, szPage + sizeof szPage, nPage).ptr);
    const std::string_view count(szCount,
                                 std::to_chars(szCount, szCount + sizeof szCount, nPageCount).ptr);
    std::string strFooter;
    strFooter.reserve(32);
    strFooter.append("- Page ").append(page).append(" de ").append(count).append(" -");
    return strFooter;
}

int LineNumberDigits(const CBrevoliDoc* pDoc)
{
    std::uint32_t nLargest = pDoc != nullptr && pDoc->m_nTotalLines > 0
                                 ? static_cast<std::uint32_t>(pDoc->m_nTotalLines)
                                 : 0;
    // Deleted rows show the revision's numbers, which may be larger.
    if (pDoc != nullptr)
        for (const CDeletedRows& run : pDoc->m_deletedRows)
            nLargest = std::max(
                nLargest, static_cast<std::uint32_t>(std::max(
                              0, run.m_nOldFirst + static_cast<int>(run.m_lines.size()) - 1)));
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
    // The header is one line on paper as in the text form: its control characters (a tab or
    // a line feed in a title or a hand-edited identification) are drawn as spaces.
    if (m_settings.m_bHeader)
    {
        std::string strBuffer;
        if (m_settings.m_bFileName)
        {
            const std::string_view title = OneLine(Title(), strBuffer);
            if (m_print.m_strCompared.empty() && title.find('/') == std::string_view::npos)
                dc.TextOut(rc.left, rc.top, title);
            else
            {
                // The title gives way before the date and time centred, or the identification.
                const auto width = [&dc](std::string_view text)
                { return dc.GetTextExtent(text).cx; };
                const int nGap = width("  ");
                int nRoom = rc.right - rc.left;
                if (m_settings.m_bDateTime && !m_print.m_strDateTime.empty())
                    nRoom = (rc.right - rc.left) / 2 - width(m_print.m_strDateTime) / 2 - nGap;
                else if (m_settings.m_bIdentification && !m_settings.m_strIdentification.empty())
                    nRoom -= width(m_settings.m_strIdentification) + nGap;
                dc.TextOut(rc.left, rc.top,
                           FitHeaderTitle(title, m_print.m_strCompared, nRoom, width));
            }
        }
        if (m_settings.m_bDateTime)
        {
            dc.SetTextAlign(TA_CENTER | TA_TOP);
            dc.TextOut((rc.left + rc.right) / 2, rc.top, OneLine(m_print.m_strDateTime, strBuffer));
            dc.SetTextAlign(TA_LEFT | TA_TOP);
        }
        if (m_settings.m_bIdentification)
        {
            dc.SetTextAlign(TA_RIGHT | TA_TOP);
            dc.TextOut(rc.right, rc.top, OneLine(m_settings.m_strIdentification, strBuffer));
            dc.SetTextAlign(TA_LEFT | TA_TOP);
        }
        const int nHeight = dc.GetTextExtent(kHeaderProbe).cy;
        const int nNewTop = rc.top - nHeight - kHeaderGap;
        dc.SetPenWidth(kRuleWidth);
        dc.MoveTo(rc.left, nNewTop + kRuleOffset);
        dc.LineTo(rc.right, nNewTop + kRuleOffset);
        dc.SetPenWidth(0);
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

int FittingFontSize(int nNominal, int nHeight, int nPitch)
{
    if (nHeight <= nPitch || nHeight <= 0)
        return nNominal;
    const auto nScaled = static_cast<std::int64_t>(nNominal) * std::max(nPitch, 0) / nHeight;
    return std::max(kSizeStep, static_cast<int>(nScaled / kSizeStep * kSizeStep));
}

std::string FormatPointSize(int nTwips)
{
    const int nTenths = nTwips * 10 / kTwipsPerPoint;
    std::string strSize = std::to_string(nTenths / 10);
    if (nTenths % 10 != 0)
        strSize += ',' + std::to_string(nTenths % 10);
    return strSize;
}

int CPageComposer::FitCodeFont(CDrawSurface& dc, int nPitch) const
{
    const int nNominal =
        std::clamp(m_settings.m_nFontSize, kMinFontSize, kMaxFontSize) * kTwipsPerPoint;
    dc.SetCodeFontSize(nNominal);
    const FontHandle previous = dc.SelectFont(m_print.m_fontCode);
    const int nSize = FittingFontSize(nNominal, dc.GetTextExtent(kHeaderProbe).cy, nPitch);
    if (nSize != nNominal)
        dc.SetCodeFontSize(nSize);
    dc.SelectFont(previous);
    return nSize;
}

CListingGeometry CPageComposer::MeasurePage(CDrawSurface& dc, int nPage) const
{
    CMeasuringSurface measuring(dc);
    CPrintInfo info;
    info.m_nCurPage = nPage;
    info.m_nMaxPage = m_pages.m_nPageCount;
    LayOutPage(measuring, info);

    CListingGeometry geometry;
    geometry.m_nPitch =
        std::abs((info.m_rectDraw.bottom - info.m_rectDraw.top) /
                 PitchDivisor(m_settings.m_nLinesPerPage, PrintedLinesOfPage(nPage)));
    geometry.m_nNominalSize =
        std::clamp(m_settings.m_nFontSize, kMinFontSize, kMaxFontSize) * kTwipsPerPoint;
    geometry.m_nFontSize = FitCodeFont(measuring, geometry.m_nPitch);
    const FontHandle previous = dc.SelectFont(m_print.m_fontCode);
    geometry.m_nTextLeft = info.m_rectDraw.left;
    if (m_settings.m_bLineNumbers)
        geometry.m_nTextLeft +=
            dc.GetTextExtent(std::string(static_cast<std::size_t>(LineNumberDigits(m_pDoc)), '0') +
                             ' ')
                .cx;
    geometry.m_nTextRight = info.m_rectDraw.right;
    const int nProbeWidth = dc.GetTextExtent(std::string(kWidthProbe, '0')).cx;
    if (nProbeWidth > 0)
        geometry.m_nColumns = static_cast<int>(
            std::max<std::int64_t>(0, geometry.m_nTextRight - geometry.m_nTextLeft) * kWidthProbe /
            nProbeWidth);
    dc.SelectFont(previous);
    return geometry;
}

int CPageComposer::FittingLineCount(CDrawSurface& dc) const
{
    CMeasuringSurface measuring(dc);
    CPrintInfo info;
    info.m_nCurPage = 1;
    info.m_nMaxPage = std::max(1, m_pages.m_nPageCount);
    LayOutPage(measuring, info);
    const int nHeight = std::abs(info.m_rectDraw.bottom - info.m_rectDraw.top);
    measuring.SetCodeFontSize(std::clamp(m_settings.m_nFontSize, kMinFontSize, kMaxFontSize) *
                              kTwipsPerPoint);
    const FontHandle previous = dc.SelectFont(m_print.m_fontCode);
    const int nLineHeight = dc.GetTextExtent(kHeaderProbe).cy;
    dc.SelectFont(previous);
    return std::max(kMinAutoLinesPerPage, nLineHeight > 0 ? nHeight / nLineHeight : 0);
}

void CPageComposer::LayOutPage(CDrawSurface& dc, CPrintInfo& info) const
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
}

bool CPageComposer::HasEmphasis() const
{
    return m_print.m_pSyntax != nullptr && m_settings.m_nEmphasis != EMPHASIS_NONE;
}

void CPageComposer::CutPageEmphasis(int nPage, CCppLexer& lexer, CEmphasisRuns& cutter,
                                    CPageEmphasis& out) const
{
    const CPrintedLines lines = PrintedLinesOfPage(nPage);
    out.Clear(lines.m_nFirst);
    if (!HasEmphasis() || m_pDoc == nullptr)
        return;
    // The runs of each line the page's rows show, cut once a line; a line that shows no row
    // (a first row beyond a stale table's line) keeps its place with no runs. Of a line the
    // page shows only a part of (wrapped, longer than a page), only the runs of that part are
    // kept: a page of a line of megabytes holds a few rows of its millions of runs.
    int nNext = lines.m_nFirst;
    std::span<const CTextRun> lineRuns;
    std::size_t nFrom = 0;
    std::size_t nTo = 0;
    std::size_t nLineSize = 0;
    bool bPending = false;
    const auto flush = [&]
    {
        if (!bPending)
            return;
        if (nFrom > 0 || nTo < nLineSize)
            out.AddPart(lineRuns, nFrom, nTo);
        else
            out.Add(lineRuns);
        bPending = false;
    };
    const auto cutLine = [&](const CPageRow& row)
    {
        const auto nStart = static_cast<std::size_t>(row.m_text.data() - row.m_line.data());
        if (!row.m_bLineStart)
        {
            nTo = std::max(nTo, nStart + row.m_text.size());
            return;
        }
        flush();
        for (; nNext < row.m_nLine; ++nNext)
            out.Add({});
        lineRuns = cutter.Cut(*m_print.m_pSyntax, lexer, row.m_line,
                              m_pDoc->m_lines.GetFileLine(row.m_nLine), m_settings.m_nEmphasis);
        nFrom = nStart;
        nTo = nStart + row.m_text.size();
        nLineSize = row.m_line.size();
        bPending = true;
        ++nNext;
    };
    CPageRows(*m_pDoc, lines, WrapColumns(), false).ForEach(cutLine);
    flush();
}

void CPageComposer::PrintPage(CDrawSurface& dc, CPrintInfo& info, const CPageEmphasis* pAhead) const
{
    LayOutPage(dc, info);

    const CPrintedLines lines = PrintedLinesOfPage(info.m_nCurPage);
    if (!lines.HasRows())
        return;

    const int x = info.m_rectDraw.left;
    int y = info.m_rectDraw.top;
    const int nPitch = (info.m_rectDraw.bottom - info.m_rectDraw.top) /
                       PitchDivisor(m_settings.m_nLinesPerPage, lines);

    FitCodeFont(dc, std::abs(nPitch));
    const FontHandle previous = dc.SelectFont(m_print.m_fontCode);
    const int nColumns = WrapColumns();
    CLineTops* const pTops = info.m_pLineTops;
    if (pTops != nullptr)
        pTops->Start(nPitch);
    std::vector<CRowPlace>* const pPlaces = info.m_pRows;
    if (pPlaces != nullptr)
        pPlaces->clear();
    // The gutter's text stands right-aligned left of the text: the numbers in a gutter as wide
    // as the largest one, measured in the code font, the text moved right by it and a blank.
    // With wrapping the gutter ends one blank left of the text, so that the continuation mark
    // stands there too; without numbers the mark stands in the text block, two columns left of
    // its row's indented text (ContinuationMarkColumn). Either way it keeps 8 mm of paper to
    // its left, where printers clip.
    int xText = x;
    int xGutter = x;
    const bool bNumbers = m_settings.m_bLineNumbers != 0;
    if (bNumbers)
    {
        const std::string strDigits(static_cast<std::size_t>(LineNumberDigits(m_pDoc)), '0');
        xText = x + dc.GetTextExtent(strDigits + ' ').cx;
        xGutter =
            nColumns > 0 ? xText - dc.GetTextExtent(" ").cx : x + dc.GetTextExtent(strDigits).cx;
    }
    int xMarkMin = 0;
    if (nColumns > 0)
    {
        CPoint edge{-dc.GetDeviceCaps(EDeviceCap::PhysicalOffsetX), 0};
        dc.DPtoLP(&edge, 1);
        xMarkMin = edge.x + kMarkFromEdge;
    }
    // The width of the blanks a continuation row is indented by, measured once a width.
    std::vector<int> indentWidths;
    const auto indentWidth = [&](int nIndent)
    {
        const auto n = static_cast<std::size_t>(std::max(nIndent, 0));
        if (n >= indentWidths.size())
            indentWidths.resize(n + 1, -1);
        if (indentWidths[n] < 0)
            indentWidths[n] = n > 0 ? dc.GetTextExtent(std::string(n, ' ')).cx : 0;
        return indentWidths[n];
    };

    // With emphasis, a line is drawn in runs of styles, each character where the plain line
    // has it: only the faces change, never the layout. The runs are cut once a line; a wrapped
    // row takes its part of them.
    CEmphasisRuns emphasis;
    const bool bEmphasis = HasEmphasis();
    std::span<const CTextRun> lineRuns;
    std::vector<CTextRun> rowRuns;
    std::vector<CRowMark> marks;
    std::string strRow;
    // Inlined into both of the walker's loops: called, it would take the row from memory and
    // its captures through the closure, which costs more than the drawing of a short line.
    // Draws the continuation mark of a continuation row, of a listing line or a deleted one,
    // and returns where its text starts.
    const auto continuationRow = [&](const CPageRow& row)
    {
        // Right-aligned in the numbers' column, or at its column of the text block.
        const int nMarkColumn = ContinuationMarkColumn(row.m_nIndent);
        const int nMarkWidth = dc.GetTextExtent(row.m_gutter).cx;
        if (bNumbers && xGutter - nMarkWidth >= xMarkMin)
        {
            dc.SetTextAlign(TA_RIGHT | TA_TOP);
            dc.TextOut(xGutter, y, row.m_gutter);
            dc.SetTextAlign(TA_LEFT | TA_TOP);
        }
        else if (bNumbers || nMarkColumn >= 0)
        {
            const int xMark = bNumbers ? xMarkMin : xText + indentWidth(nMarkColumn);
            dc.TextOut(std::max(xMark, xMarkMin), y, row.m_gutter);
        }
        return xText + indentWidth(row.m_nIndent);
    };
    const auto drawRow = [&](const CPageRow& row) __attribute__((always_inline))
    {
        int xRow = xText;
        if (row.m_bContinuation) [[unlikely]]
            xRow = continuationRow(row);
        else if (!row.m_gutter.empty())
        {
            dc.SetTextAlign(TA_RIGHT | TA_TOP);
            dc.TextOut(xGutter, y, row.m_gutter);
            dc.SetTextAlign(TA_LEFT | TA_TOP);
        }
        // A part of a Windows-1252 line is drawn converted: on its own it might read as UTF-8.
        std::string_view drawn = row.m_text;
        bool bConverted = false;
        if (!row.m_bUtf8 && row.IsCut())
        {
            strRow = RowAsUtf8(row.m_text);
            bConverted = !strRow.empty();
            if (bConverted)
                drawn = strRow;
        }
        if (!bEmphasis)
            dc.TextOut(xRow, y, drawn);
        else
        {
            if (row.m_bLineStart)
                lineRuns = pAhead != nullptr
                               ? pAhead->Runs(row.m_nLine)
                               : emphasis.Cut(*m_print.m_pSyntax, row.m_line,
                                              m_pDoc->m_lines.GetFileLine(row.m_nLine),
                                              m_settings.m_nEmphasis);
            if (nColumns == 0)
                dc.TextOutRuns(xRow, y, drawn, lineRuns);
            else
            {
                RowRuns(lineRuns, static_cast<std::size_t>(row.m_text.data() - row.m_line.data()),
                        row.m_text, bConverted, rowRuns);
                dc.TextOutRuns(xRow, y, drawn, rowRuns);
            }
        }
        if (row.m_nMark != 0)
            marks.push_back({y, row.m_nMark});
        if (pTops != nullptr && row.m_bLineStart)
            pTops->Add(row.m_nLine, y);
        if (pPlaces != nullptr)
            pPlaces->push_back({row.m_nLine, y, xText,
                                static_cast<std::size_t>(row.m_text.data() - row.m_line.data()),
                                row.m_text, row.m_bLineStart});
        y += nPitch;
    };
    const auto drawDeletedRow = [&](const CPageRow& row)
    {
        const int xRow = row.m_bContinuation ? continuationRow(row) : xText;
        DrawDeletedRow(dc, row, xGutter, xRow, x - kChangeBarGap, y);
        const auto nMark = static_cast<std::uint8_t>(row.m_nMark & ~kMarkDeletedRow);
        if (nMark != 0)
            marks.push_back({y, nMark});
        y += nPitch;
    };
    CPageRows(*m_pDoc, lines, nColumns, m_settings.m_bLineNumbers != 0)
        .ForEach(drawRow, drawDeletedRow);
    dc.SelectFont(previous);
    DrawChangeMarks(dc, marks, x - kChangeBarGap - kChangeBarWidth / 2, nPitch);
}

void CPageComposer::DrawDeletedRow(CDrawSurface& dc, const CPageRow& row, int xGutter, int xText,
                                   int xBar, int y) const
{
    if (!row.m_gutter.empty() && !row.m_bContinuation)
    {
        dc.SetTextAlign(TA_RIGHT | TA_TOP);
        dc.TextOut(xGutter, y, row.m_gutter);
    }
    // The minus sign stands where a change bar would, centred on it.
    dc.SetTextAlign(TA_CENTER | TA_TOP);
    dc.TextOut(xBar, y, kDeletedRowMark);
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    // In the italic face: set apart from the file's lines on paper without colour.
    std::string strRow;
    std::string_view drawn = row.m_text;
    if (!row.m_bUtf8 && row.IsCut())
    {
        strRow = RowAsUtf8(row.m_text);
        drawn = strRow;
    }
    const CTextRun run{drawn.size(), CTextStyle{false, true, 0}};
    dc.TextOutRuns(xText, y, drawn, std::span<const CTextRun>(&run, 1));
}

void CPageComposer::DrawChangeMarks(CDrawSurface& dc, const std::vector<CRowMark>& marks, int x,
                                    int nPitch) const
{
    if (marks.empty())
        return;
    dc.SetPenWidth(kChangeBarWidth);
    for (const CRowMark& mark : marks)
    {
        const int y = mark.m_y;
        if ((mark.m_nMark & kMarkChanged) != 0)
        {
            dc.MoveTo(x, y);
            dc.LineTo(x, y + nPitch);
        }
        if ((mark.m_nMark & kMarkDeletedAbove) != 0)
        {
            dc.MoveTo(x - kDeletionMark, y);
            dc.LineTo(x, y);
        }
        if ((mark.m_nMark & kMarkDeletedBelow) != 0)
        {
            dc.MoveTo(x - kDeletionMark, y + nPitch);
            dc.LineTo(x, y + nPitch);
        }
    }
    dc.SetPenWidth(0);
}

int ContinuationMarkColumn(int nIndent)
{
    return nIndent > 0 ? std::max(nIndent - 2, 0) : -1;
}

char ChangeMarkColumn(std::uint8_t mark)
{
    if ((mark & kMarkChanged) != 0)
        return '|';
    if ((mark & (kMarkDeletedAbove | kMarkDeletedBelow | kMarkDeletedRow)) != 0)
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
    std::string strBuffer;
    const auto headerItem = [&strBuffer](bool bShown, std::string_view text)
    {
        std::string strItem;
        if (bShown)
            AppendAsUtf8(strItem, OneLine(text, strBuffer));
        return strItem;
    };
    std::string title = headerItem(m_settings.m_bFileName != 0, Title());
    if (m_settings.m_bFileName && !m_print.m_strCompared.empty())
        title = FitHeaderTitle(title, m_print.m_strCompared, INT_MAX,
                               [](std::string_view text) { return DisplayWidth(text); });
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
    if (lines.HasRows())
    {
        const int nDigits = m_settings.m_bLineNumbers ? LineNumberDigits(m_pDoc) : 0;
        const int nColumns = WrapColumns();
        const bool bMarks = !m_pDoc->m_lineMarks.empty();
        // Inlined into both of the walker's loops, as PrintPage's drawing of a row is.
        const auto appendRow = [&](const CPageRow& row) __attribute__((always_inline))
        {
            if (bMarks)
            {
                strOut += ChangeMarkColumn(row.m_nMark);
                strOut += ' ';
            }
            if (nDigits > 0)
            {
                AppendSpaces(strOut, nDigits - row.m_nGutterWidth);
                strOut += row.m_gutter;
                if (row.m_bContinuation || !row.m_text.empty())
                    strOut += ' ';
                AppendSpaces(strOut, row.m_nIndent);
            }
            else if (row.m_bContinuation)
            {
                // The mark in the text's indentation, as the page draws it.
                const int nMarkColumn = ContinuationMarkColumn(row.m_nIndent);
                if (nMarkColumn >= 0)
                {
                    AppendSpaces(strOut, nMarkColumn);
                    strOut += row.m_gutter;
                    AppendSpaces(strOut, row.m_nIndent - nMarkColumn - 1);
                }
                else
                    AppendSpaces(strOut, row.m_nIndent);
            }
            // Decoded as its whole line is: a row of a Windows-1252 line as Windows-1252.
            if (nColumns == 0)
                AppendAsUtf8(strOut, row.m_line);
            else if (row.m_bUtf8)
                strOut += row.m_text;
            else
                strOut += RowAsUtf8(row.m_text);
            strOut += '\n';
        };
        CPageRows(*m_pDoc, lines, nColumns, nDigits > 0).ForEach(appendRow);
    }

    if (m_settings.m_bFooter)
    {
        const std::string strFooter = FormatPageFooter(nPage, m_pages.m_nPageCount);
        AppendSpaces(strOut, (nWidth - static_cast<int>(strFooter.size())) / 2);
        strOut += strFooter;
        strOut += '\n';
    }
}

std::string FitHeaderTitle(std::string_view title, std::string_view note, int nRoom,
                           const std::function<int(std::string_view)>& width)
{
    static constexpr std::string_view kSeparator = " — ";
    static constexpr std::string_view kEllipsis = "…";
    const auto join = [](std::string_view head, std::string_view tail)
    {
        std::string strItem(head);
        if (!tail.empty())
            strItem.append(kSeparator).append(tail);
        return strItem;
    };
    std::string strItem = join(title, note);
    if (width(strItem) <= nRoom || (note.empty() && title.find('/') == std::string_view::npos))
        return strItem;
    // The leading folders give way one by one: "…/server/sds.h", then "…/sds.h".
    std::string strTitle(title);
    for (std::size_t nSlash = title.find('/'); nSlash != std::string_view::npos;
         nSlash = title.find('/', nSlash + 1))
    {
        strTitle = std::string(kEllipsis) + std::string(title.substr(nSlash));
        strItem = join(strTitle, note);
        if (width(strItem) <= nRoom)
            return strItem;
    }
    // Then the revision as written, in parentheses at the note's end.
    std::string_view shortNote = note;
    if (const std::size_t nParen = note.find(" ("); nParen != std::string_view::npos)
    {
        shortNote = note.substr(0, nParen);
        strItem = join(strTitle, shortNote);
        if (width(strItem) <= nRoom)
            return strItem;
    }
    // Then the file's name is cut at its start, a character at a time, down to a few.
    // (find_last_of gives npos without a folder, and npos + 1 is the start.)
    std::string strName = strTitle.substr(strTitle.find_last_of('/') + 1);
    constexpr std::size_t kNameKept = 8;
    while (strName.size() > kNameKept)
    {
        std::size_t nCut = 1;
        while (nCut < strName.size() && (static_cast<unsigned char>(strName[nCut]) & 0xC0) == 0x80)
            ++nCut;
        strName.erase(0, nCut);
        strItem = join(std::string(kEllipsis) + strName, shortNote);
        if (width(strItem) <= nRoom)
            return strItem;
    }
    return strItem;
}
