#pragma once

#include "core/paging/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Text alignment flags, combined by addition: left and top are 0.
enum : unsigned
{
    TA_LEFT = 0,
    TA_TOP = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_BOTTOM = 8,
};

// Device capabilities read by page composition, all in device pixels.
enum class EDeviceCap
{
    LogPixelsX,
    LogPixelsY,
    PhysicalWidth,
    PhysicalHeight,
    HorzRes,
    VertRes,
    PhysicalOffsetX,
    PhysicalOffsetY,
};

// A font known to a surface; kNoFont stands for a font that could not be created, and
// selecting it leaves the current font in place. kDeviceFont is the surface's own font before
// any selection: SelectFont returns it first, and selecting it again brings that font back.
using FontHandle = int;
inline constexpr FontHandle kDeviceFont = -1;
inline constexpr FontHandle kNoFont = 0;
inline constexpr FontHandle kFontCode = 1;
inline constexpr FontHandle kFontHeader = 2;
inline constexpr FontHandle kFontDiagram = 3;

// Stock brushes for the filled rectangles of the page diagram.
enum class EStockBrush
{
    White,
    Black,
};

// The look that syntax emphasis gives a run of text: the face's weight and slant, and its
// colour (0xRRGGBB). The plain look is regular and black.
struct CTextStyle
{
    bool m_bBold = false;
    bool m_bItalic = false;
    std::uint32_t m_nColor = 0;

    bool operator==(const CTextStyle&) const = default;
};

// A run of the bytes of a text drawn in one style.
struct CTextRun
{
    std::size_t m_nLength = 0;
    CTextStyle m_style;
};

// What page composition and the page diagram draw on: a printer page, a preview page, the
// summary view's client area, or a recording for tests.
class CDrawSurface
{
public:
    virtual ~CDrawSurface() = default;

    // Switches to twips: 1440 logical units to the inch, y growing upward, origin at the device
    // origin.
    virtual void SetMapModeTwips() = 0;
    // Makes text drawing leave the background behind the characters untouched.
    virtual void SetBkModeTransparent() = 0;
    // Returns one capability of the device, in device pixels.
    virtual int GetDeviceCaps(EDeviceCap cap) const = 0;
    // Converts nCount points from device to logical coordinates, in place.
    virtual void DPtoLP(CPoint* pPoints, int nCount) const = 0;
    // Selects a font and returns the one it replaces; kNoFont changes nothing and returns the
    // current one.
    virtual FontHandle SelectFont(FontHandle font) = 0;
    // Sets the alignment of the following text output (TA_* flags).
    virtual void SetTextAlign(unsigned nFlags) = 0;
    // Draws the bytes of text at (x, y) with the current font and alignment.
    virtual void TextOut(int x, int y, std::string_view text) = 0;
    // Draws the bytes of text at (x, y), left-aligned, in runs of styles (their lengths add up
    // to the text's): each run in the current font's face of its weight and slant and in its
    // colour, every character where TextOut would put it. A surface without those faces draws
    // the text as TextOut does.
    virtual void TextOutRuns(int x, int y, std::string_view text, std::span<const CTextRun> runs)
    {
        (void)runs;
        TextOut(x, y, text);
    }
    // Returns the size of text in the current font, in logical units (heights positive).
    virtual CSize GetTextExtent(std::string_view text) const = 0;
    // Moves the pen to (x, y) without drawing.
    virtual void MoveTo(int x, int y) = 0;
    // Draws a line with the current pen from the pen's place to (x, y) and moves the pen there.
    virtual void LineTo(int x, int y) = 0;
    // Sets the width of the pen for the following lines and rectangles, in logical units; 0 is
    // the thinnest line the device can draw, the pen of a surface that was never set.
    virtual void SetPenWidth(int nWidth) { static_cast<void>(nWidth); }
    // Selects a stock brush for the following rectangles.
    virtual void SelectStockBrush(EStockBrush brush) = 0;
    // Draws a rectangle with the current pen, filled with the current brush.
    virtual void Rectangle(const CRect& rc) = 0;
    // Sets the height of the listing's font (kFontCode) in twips, a point being 20; it takes
    // effect when that font is next selected. A surface whose fonts have one size ignores it.
    virtual void SetCodeFontSize(int nTwips) { static_cast<void>(nTwips); }
};
