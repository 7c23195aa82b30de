#pragma once

#include "core/paging/DrawSurface.h"

#include <map>
#include <string>
#include <vector>

// The device that a recording surface pretends to be, in device pixels.
struct CDeviceCaps
{
    int m_nLogPixelsX = 72;
    int m_nLogPixelsY = 72;
    int m_nPhysicalWidth = 612;
    int m_nPhysicalHeight = 792;
    int m_nHorzRes = 588;
    int m_nVertRes = 768;
    int m_nPhysicalOffsetX = 12;
    int m_nPhysicalOffsetY = 12;
};

// A font's metrics in the recording's text-extent model: every character is m_nCharWidth wide
// and every text m_nHeight high, in logical units.
struct CFontMetrics
{
    int m_nCharWidth = 100;
    int m_nHeight = 200;
};

// One drawing operation as a recording surface saw it.
struct CDrawOp
{
    enum class EKind
    {
        TextOut,
        MoveTo,
        LineTo,
        Rectangle,
    };

    EKind m_kind = EKind::TextOut;
    int x = 0;
    int y = 0;
    std::string m_strText; // TextOut only
    unsigned m_nAlign = 0; // alignment in force
    FontHandle m_font = kDeviceFont;
    CRect m_rect; // Rectangle only
    EStockBrush m_brush = EStockBrush::White;
    int m_nPenWidth = 0; // the pen's width in force, for lines and rectangles

    bool operator==(const CDrawOp&) const = default;
};

// A drawing surface that draws nothing and records every operation, for tests and fuzzing.
// In twips mode, device pixels convert to logical units as the capabilities' resolution says.
class CRecordingSurface : public CDrawSurface
{
public:
    // Builds a surface on the given device, with the 72-pixel letter sheet by default.
    explicit CRecordingSurface(const CDeviceCaps& caps = {});

    // Sets the metrics of a font handle (kDeviceFont is the surface's own font).
    void SetFontMetrics(FontHandle font, const CFontMetrics& metrics);
    // Makes selecting the given handle behave as for a font that does not exist.
    void MarkFontMissing(FontHandle font) { m_fonts.erase(font); }

    void SetMapModeTwips() override { m_bTwips = true; }
    void SetBkModeTransparent() override { m_bTransparent = true; }
    int GetDeviceCaps(EDeviceCap cap) const override;
    void DPtoLP(CPoint* pPoints, int nCount) const override;
    FontHandle SelectFont(FontHandle font) override;
    void SetTextAlign(unsigned nFlags) override { m_nAlign = nFlags; }
    void TextOut(int x, int y, std::string_view text) override;
    CSize GetTextExtent(std::string_view text) const override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void SetPenWidth(int nWidth) override { m_nPenWidth = nWidth; }
    void SelectStockBrush(EStockBrush brush) override { m_brush = brush; }
    void Rectangle(const CRect& rc) override;
    // Keeps the size; from then on the code font's metrics are those set for it, taken as its
    // 9-point (180-twip) metrics, scaled to the size.
    void SetCodeFontSize(int nTwips) override { m_nCodeSize = nTwips; }

    // Returns the code font's size last set, 0 when none was.
    int CodeFontSize() const { return m_nCodeSize; }
    // Returns every operation in the order it was made.
    const std::vector<CDrawOp>& Ops() const { return m_ops; }
    // Returns only the text outputs.
    std::vector<CDrawOp> TextOps() const;
    // Returns whether twips mode was set.
    bool IsTwips() const { return m_bTwips; }
    // Returns whether transparent text drawing was set.
    bool IsTransparent() const { return m_bTransparent; }
    // Returns the font selected now.
    FontHandle CurrentFont() const { return m_font; }
    // Returns the alignment in force now.
    unsigned CurrentAlign() const { return m_nAlign; }
    // Forgets the recorded operations, keeping the state.
    void ClearOps() { m_ops.clear(); }

private:
    void Record(CDrawOp::EKind kind, int x, int y);

    CDeviceCaps m_caps;
    std::map<FontHandle, CFontMetrics> m_fonts;
    std::vector<CDrawOp> m_ops;
    FontHandle m_font = kDeviceFont;
    unsigned m_nAlign = TA_LEFT | TA_TOP;
    EStockBrush m_brush = EStockBrush::White;
    int m_nPenWidth = 0;
    bool m_bTwips = false;
    bool m_bTransparent = false;
    int m_nCodeSize = 0;
};
