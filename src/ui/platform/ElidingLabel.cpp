/*
 * Draws a single line of text cut afresh at each paint to the label's current width, so a resize
 * needs no stored state.
 */
#include "ui/platform/ElidingLabel.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

CElidingLabel::CElidingLabel(const QString& strText, QWidget* pParent) : QLabel(strText, pParent)
{
    // Rich text is ruled out because elidedText would count and cut markup as ordinary characters.
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

QString CElidingLabel::ShownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize CElidingLabel::minimumSizeHint() const
{
    return {0, QLabel::minimumSizeHint().height()};
}

void CElidingLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), option.palette,
                          isEnabled(), ShownText(), foregroundRole());
}
