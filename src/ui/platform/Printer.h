#pragma once

#include "platform/PainterSurface.h"

#include <QFont>
#include <QString>

#include <array>
#include <optional>

class CBrevoliLayout;
class QPrinter;
class QWidget;

// Returns the printer setting of this run, created on first use for the system's default
// printer; printer setup, print, direct print and preview all use it.
QPrinter& BrevoliPrinter();

// Makes the run's printer the one named (the "/pt" switch); when no printer has that name, the
// printing commands say so instead of printing elsewhere.
void SelectNamedPrinter(const QString& strName);

// Returns an empty text when the run's printer can print, otherwise the French message that
// says why not (no printer at all, or the named printer is unknown).
QString PrinterProblem();

// Shows the printer setup dialog on the run's printer setting (57606); returns true on OK.
// Without any printer it shows the French message instead and returns false.
bool RunPrinterSetup(QWidget* pParent);

// Returns the message shown when one of the layout's fonts cannot be had.
QString FontProblemMessage();

// Returns the message shown when a print job could not be started on the printer.
QString PrintFailedMessage();

// Returns one of the three fonts of the layout (kFontCode "Courier New" 9 points, kFontHeader
// "Times New Roman" 8 points, kFontDiagram "MS Sans Serif" 8 pixels), a substitute family
// being fine, or nothing when the system can give no font to draw with.
std::optional<QFont> CreateBrevoliFont(FontHandle font);

// The three fonts of a layout, made once, in the order code, header, diagram.
class CLayoutFonts
{
public:
    // Makes the fonts in order and gives the layout the handle of each one made; stops at the
    // first font the system cannot give and returns false.
    bool Create(CBrevoliLayout& layout);
    // Returns the font of the handle, or nullptr for a font not made or no font of the layout.
    const QFont* Font(FontHandle font) const;
    // Returns a lookup of Font for the painter surface; it refers to this object.
    CPainterSurface::CFontLookup Lookup() const;

private:
    std::array<std::optional<QFont>, 3> m_fonts;
};

// Composes pages nFrom to nTo of the layout on the printer, one printer page each, streaming
// them; returns false when the printer could not be opened or a page could not be started.
bool PrintLayoutPages(const CBrevoliLayout& layout, QPrinter& printer, int nFrom, int nTo,
                      const CPainterSurface::CFontLookup& fonts);
