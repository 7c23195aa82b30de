#pragma once

#include "core/paging/DrawSurface.h"

#include <QFont>
#include <QPointF>
#include <QString>

#include <functional>
#include <string_view>

class QPainter;
class QPrinter;

// Returns the text of listing bytes: valid UTF-8 is read as UTF-8, anything else as Windows-1252.
QString DecodeLineBytes(std::string_view bytes);

// A drawing surface over a QPainter. On a printer (or the preview's printer) it works in twips
// with y upward once SetMapModeTwips is called, converting to the printer's device pixels from
// its own resolution and page geometry; on the screen it works in the widget's pixels.
class CPainterSurface : public CDrawSurface
{
public:
    // Gives the font for a handle, or nothing when that font could not be created.
    using CFontLookup = std::function<const QFont*(FontHandle)>;

    // Builds a surface that draws with painter on printer's current page.
    CPainterSurface(QPainter& painter, const QPrinter& printer, CFontLookup fonts);
    // Builds a surface in the pixels of the painter's device (the summary view's page diagram).
    CPainterSurface(QPainter& painter, CFontLookup fonts);

    void SetMapModeTwips() override;
    void SetBkModeTransparent() override;
    int GetDeviceCaps(EDeviceCap cap) const override;
    void DPtoLP(CPoint* pPoints, int nCount) const override;
    FontHandle SelectFont(FontHandle font) override;
    void SetTextAlign(unsigned nFlags) override { m_nAlign = nFlags; }
    void TextOut(int x, int y, std::string_view text) override;
    // Draws the runs in the current font made bold or italic as they ask, in their colours,
    // each where the regular font puts its first character; a face whose advances differ from
    // the regular one's is replaced by the regular face.
    void TextOutRuns(int x, int y, std::string_view text, std::span<const CTextRun> runs) override;
    CSize GetTextExtent(std::string_view text) const override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void SetPenWidth(int nWidth) override;
    void SelectStockBrush(EStockBrush brush) override;
    void Rectangle(const CRect& rc) override;
    void SetCodeFontSize(int nTwips) override { m_nCodeSize = nTwips; }

    // Takes the device's paper turned a quarter (width for height, and the unprintable borders
    // with them): the paper of each page of a sheet of two, whose drawing the painter's
    // transformation then places on its half of the sheet.
    void TurnPaper();

private:
    QPointF ToDevice(double x, double y) const;
    double DeviceToLogicalX(double dx) const;
    double DeviceToLogicalY(double dy) const;

    QPainter& m_painter;
    CFontLookup m_fonts;
    QFont m_deviceFont;
    FontHandle m_hFont = kDeviceFont;
    int m_nCodeSize = 0; // twips; 0 keeps the code font's own size
    QFont m_codeFont;    // the code font at m_nCodeSize, while selected
    unsigned m_nAlign = TA_LEFT | TA_TOP;
    bool m_bTwips = false;
    QPointF m_penPos;
    int m_nCaps[8] = {};
};
