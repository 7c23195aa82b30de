/*
 * Measures a font once, then scales dialog units by the two base sizes kept from it.
 */
#include "ui/platform/DialogUnits.h"

#include <QFontMetrics>

CDialogUnits::CDialogUnits(const QFont& font)
{
    QFontMetrics metrics(font);
    // The average width of the 52 Latin letters, rounded, as the platform measures it.
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    int nWidth = metrics.horizontalAdvance(letters);
    // Dividing by 26 gives twice the average width, so adding 1 before halving rounds it: 338
    // pixels give 13, then 7.
    m_nBaseX = (nWidth / 26 + 1) / 2;
    if (m_nBaseX < 1)
        m_nBaseX = 1;
    m_nBaseY = metrics.height();
    if (m_nBaseY < 1)
        m_nBaseY = 1;
}

int CDialogUnits::X(int nUnits) const
{
    // Adding half the divisor rounds to nearest: with a base of 6, 7 units give 44 / 4 = 11.
    return (nUnits * m_nBaseX + 2) / 4;
}

int CDialogUnits::Y(int nUnits) const
{
    return (nUnits * m_nBaseY + 4) / 8;
}

QRect CDialogUnits::Rect(int x, int y, int cx, int cy) const
{
    return QRect(X(x), Y(y), X(cx), Y(cy));
}

QFont DialogFont(int nPointSize)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(nPointSize);
    return font;
}
