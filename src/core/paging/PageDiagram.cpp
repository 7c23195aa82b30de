#include "core/paging/PageDiagram.h"

#include "core/settings/LayoutSettings.h"

#include <string>

namespace
{
// The page of the diagram, in client pixels, and the binding strip to its left.
constexpr CRect kDiagramPage{370, 7, 500, 177};
constexpr CRect kBindingStrip{365, 7, 370, 177};

// The dimension line down the middle of the page, and the ends of its ticks.
constexpr int kMiddleX = 435;
constexpr int kTickLeft = 432;
constexpr int kTickRight = 439;

// The header rule and the places of the header texts on it.
constexpr int kHeaderY = 22;
constexpr int kHeaderLeft = 377;
constexpr int kHeaderRight = 493;
} // namespace

void DrawPageDiagram(const CLayoutSettings& settings, FontHandle fontDiagram, CDrawSurface& dc)
{
    dc.SelectStockBrush(EStockBrush::White);
    dc.SelectFont(fontDiagram);
    dc.SetBkModeTransparent();

    dc.Rectangle(kDiagramPage);

    if (settings.m_bHeader)
    {
        dc.MoveTo(kHeaderLeft, kHeaderY);
        dc.LineTo(kHeaderRight, kHeaderY);
        if (settings.m_bFileName)
        {
            dc.SetTextAlign(TA_LEFT | TA_BOTTOM);
            dc.TextOut(kHeaderLeft, kHeaderY, "nomFic");
        }
        if (settings.m_bDateTime)
        {
            dc.SetTextAlign(TA_CENTER | TA_BOTTOM);
            dc.TextOut(kMiddleX, kHeaderY, "date");
        }
        if (settings.m_bIdentification && !settings.m_strIdentification.empty())
        {
            dc.SetTextAlign(TA_RIGHT | TA_BOTTOM);
            dc.TextOut(kHeaderRight, kHeaderY, "id");
        }
    }

    // The text area's height: from under the header rule, or near the top edge without one...
    const int nTop = settings.m_bHeader ? 24 : 14;
    dc.MoveTo(kTickLeft, nTop);
    dc.LineTo(kTickRight, nTop);
    dc.MoveTo(kMiddleX, nTop);
    dc.LineTo(kMiddleX, 85);

    dc.SetTextAlign(TA_CENTER | TA_TOP);
    dc.TextOut(kMiddleX, 84, std::to_string(settings.m_nLinesPerPage) + " lignes");

    // ...to above the footer, or near the bottom edge without one.
    const int nBottom = settings.m_bFooter ? 160 : 170;
    dc.MoveTo(kMiddleX, 100);
    dc.LineTo(kMiddleX, nBottom);
    dc.MoveTo(kTickLeft, nBottom);
    dc.LineTo(kTickRight, nBottom);
    if (settings.m_bFooter)
        dc.TextOut(kMiddleX, 161, "-Page n de N-");

    if (settings.m_nBinding != BINDING_NONE)
    {
        dc.SelectStockBrush(EStockBrush::Black);
        dc.Rectangle(kBindingStrip);
    }
}
