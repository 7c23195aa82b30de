#pragma once

#include <QFont>
#include <QRect>

class QWidget;

// Converts dialog units to pixels from a dialog font's metrics, as dialog templates are laid
// out: a horizontal unit is a quarter of the font's average character width, a vertical unit an
// eighth of its height.
class CDialogUnits
{
public:
    // Measures the given font (for "MS Sans Serif" 8 points, whatever face resolves it).
    explicit CDialogUnits(const QFont& font);

    // Returns the pixel rectangle of a control placed at (x, y) with size cx x cy dialog units.
    QRect Rect(int x, int y, int cx, int cy) const;
    // Returns horizontal dialog units in pixels.
    int X(int nUnits) const;
    // Returns vertical dialog units in pixels.
    int Y(int nUnits) const;

    int m_nBaseX;
    int m_nBaseY;
};

// Returns the font that stands for "MS Sans Serif" at the given point size.
QFont DialogFont(int nPointSize = 8);
