#include "ui/platform/GroupFrame.h"

#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

CGroupFrame::CGroupFrame(const QString& strTitle, QWidget* pParent)
    : QWidget(pParent), m_strTitle(strTitle)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(strTitle);
}

void CGroupFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics = fontMetrics();
    const int nTop = metrics.height() / 2;

    // An etched line: a dark line with a light one just inside it.
    qDrawShadeRect(&painter, rect().adjusted(0, nTop, 0, 0), palette(), true, 1, 0);

    // The title interrupts the top line, on the dialog's own background.
    const int nIndent = nTop + 2;
    const int nGap = 2;
    QRect rectTitle(nIndent, 0, metrics.horizontalAdvance(m_strTitle) + 2 * nGap, metrics.height());
    rectTitle = rectTitle.intersected(rect().adjusted(0, 0, -nIndent, 0));
    painter.fillRect(rectTitle, palette().brush(backgroundRole()));
    style()->drawItemText(&painter, rectTitle.adjusted(nGap, 0, 0, 0),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, palette(),
                          isEnabled(), m_strTitle, QPalette::WindowText);
}
