/*
 * Lays out and paints a radio button whose label wraps beside the indicator. The text rectangle is
 * worked out in one place and used both for measuring and for painting, so the height asked for
 * matches what is drawn. The style paints the indicator, while the label and the focus frame are
 * painted separately.
 */
#include "ui/platform/MultiLineRadio.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>

CMultiLineRadioButton::CMultiLineRadioButton(const QString& strText, QWidget* pParent)
    : QRadioButton(strText, pParent)
{
}

QRect CMultiLineRadioButton::TextRect() const
{
    QStyleOptionButton opt;
    initStyleOption(&opt);
    const int nIndicator = style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &opt, this);
    const int nSpacing = style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &opt, this);
    // With an indicator 16 pixels wide and a spacing of 6, a button 200 pixels wide leaves the
    // text 178 pixels, starting at x = 22.
    return rect().adjusted(nIndicator + nSpacing, 0, 0, 0);
}

QSize CMultiLineRadioButton::sizeHint() const
{
    const QRect rectText = TextRect();
    const QRect rectNeeded = fontMetrics().boundingRect(
        rectText, Qt::TextWordWrap | Qt::TextShowMnemonic | Qt::AlignLeft | Qt::AlignVCenter,
        text());
    // The width is the present one, so the hint changes after a resize; the base class's height is
    // the lower limit for short texts.
    return QSize(width(), std::max(rectNeeded.height(), QRadioButton::sizeHint().height()));
}

void CMultiLineRadioButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    // Remembered before the flag is cleared below, so that the frame can go round the wrapped text
    // instead of the style's empty label.
    const bool bFocus = opt.state & QStyle::State_HasFocus;
    // The style draws the indicator alone, centred vertically; the text is drawn wrapped.
    opt.text.clear();
    opt.state &= ~QStyle::State_HasFocus;
    style()->drawControl(QStyle::CE_RadioButton, &opt, &painter, this);

    int nFlags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignVCenter;
    nFlags |= style()->styleHint(QStyle::SH_UnderlineShortcut, &opt, this) ? Qt::TextShowMnemonic
                                                                           : Qt::TextHideMnemonic;
    const QRect rectText = TextRect();
    style()->drawItemText(&painter, rectText, nFlags, palette(), isEnabled(), text(),
                          QPalette::WindowText);
    if (bFocus)
    {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = fontMetrics()
                         .boundingRect(rectText, nFlags, text())
                         .adjusted(-1, 0, 1, 0)
                         .intersected(rect());
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

bool CMultiLineRadioButton::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}
