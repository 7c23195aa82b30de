#pragma once

#include "ui/platform/PainterSurface.h"

#include <QFont>

#include <array>
#include <functional>
#include <optional>

struct CPrintSetup;

// Returns one of the three fonts of the layout (kFontCode "Courier New" 9 points, kFontHeader
// "Times New Roman" 8 points, kFontDiagram "MS Sans Serif" 8 pixels), a substitute family
// being fine, or nothing when the system can give no font to draw with.
std::optional<QFont> CreateBrevoliFont(FontHandle font);

// What makes a font of the layout for a handle: CreateBrevoliFont in the program.
using CFontMaker = std::function<std::optional<QFont>(FontHandle)>;

// The three fonts of a layout, made once, in the order code, header, diagram.
class CLayoutFonts
{
public:
    // Makes the fonts in order through the maker and gives the print setup the handle of each
    // one made; stops at the first font the maker cannot give and returns false.
    bool Create(CPrintSetup& print, const CFontMaker& makeFont = CreateBrevoliFont);
    // Returns the font of the handle, or nullptr for a font not made or no font of the layout.
    const QFont* Font(FontHandle font) const;
    // Returns a lookup of Font for the painter surface; it refers to this object.
    CPainterSurface::CFontLookup Lookup() const;

private:
    std::array<std::optional<QFont>, 3> m_fonts;
};
