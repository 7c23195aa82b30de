/*
 * Steps the number in a buddy edit from two arrow buttons or from the Up and Down keys caught by
 * an event filter. Both roads end in StepBy, which takes its start from GetPos, clamps the result
 * and writes it back to the edit. The edit's text therefore outranks m_nPos, which counts only
 * when the text does not parse.
 */
#include "ui/platform/UpDownCtrl.h"

#include "ui/platform/DataExchange.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>

CUpDownCtrl::CUpDownCtrl(QWidget* pParent)
    : QWidget(pParent), m_pUp(new QToolButton(this)), m_pDown(new QToolButton(this))
{
    setFocusPolicy(Qt::NoFocus);
    for (QToolButton* pButton : {m_pUp, m_pDown})
    {
        pButton->setFocusPolicy(Qt::NoFocus);
        pButton->setAutoRepeat(true);
        pButton->setAutoRaise(false);
    }
    m_pUp->setObjectName(QStringLiteral("up"));
    m_pDown->setObjectName(QStringLiteral("down"));
    m_pUp->setArrowType(Qt::UpArrow);
    m_pDown->setArrowType(Qt::DownArrow);
    connect(m_pUp, &QToolButton::clicked, this, [this] { StepBy(1); });
    connect(m_pDown, &QToolButton::clicked, this, [this] { StepBy(-1); });
}

void CUpDownCtrl::SetBuddy(QLineEdit* pBuddy)
{
    if (m_pBuddy != nullptr)
        m_pBuddy->removeEventFilter(this);
    m_pBuddy = pBuddy;
    if (pBuddy == nullptr)
        return;
    pBuddy->installEventFilter(this);
    // The old rectangle is kept because both new ones derive from it. With x 10, width 60 and
    // arrows 16 wide, the edit keeps 10 to 53 and the arrows start at 69 + 1 - 16 = 54. Both
    // widgets need the same parent for these coordinates to meet.
    const QRect rectBuddy = pBuddy->geometry();
    const int nWidth = width();
    pBuddy->setGeometry(rectBuddy.x(), rectBuddy.y(), rectBuddy.width() - nWidth,
                        rectBuddy.height());
    setGeometry(rectBuddy.right() + 1 - nWidth, rectBuddy.y(), nWidth, rectBuddy.height());
}

void CUpDownCtrl::SetRange(int nLower, int nUpper)
{
    m_nLower = nLower;
    m_nUpper = nUpper;
}

int CUpDownCtrl::GetPos() const
{
    int nValue = 0;
    if (m_pBuddy != nullptr && ParseDialogInt(m_pBuddy->text(), nValue))
        return nValue;
    return m_nPos;
}

void CUpDownCtrl::StepBy(int nDelta)
{
    const int nLow = std::min(m_nLower, m_nUpper);
    const int nHigh = std::max(m_nLower, m_nUpper);
    // A range given backwards turns the direction round: with lower 10 and upper 0, an up step
    // from 5 gives 4. The sum is made in long long so that a step from the largest int is clamped
    // instead of overflowing.
    const long long nNext =
        static_cast<long long>(GetPos()) + (m_nLower <= m_nUpper ? nDelta : -nDelta);
    m_nPos = static_cast<int>(std::clamp<long long>(nNext, nLow, nHigh));
    if (m_pBuddy != nullptr)
        m_pBuddy->setText(QString::number(m_nPos));
}

bool CUpDownCtrl::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pBuddy && pEvent->type() == QEvent::KeyPress)
    {
        const int nKey = static_cast<QKeyEvent*>(pEvent)->key();
        if (nKey == Qt::Key_Up || nKey == Qt::Key_Down)
        {
            StepBy(nKey == Qt::Key_Up ? 1 : -1);
            // The key is consumed here, so the edit does not handle it as well.
            return true;
        }
    }
    return QWidget::eventFilter(pWatched, pEvent);
}

void CUpDownCtrl::resizeEvent(QResizeEvent*)
{
    const int nHalf = height() / 2;
    m_pUp->setGeometry(0, 0, width(), nHalf);
    // The lower button takes the odd pixel: a height of 21 splits into 10 and 11.
    m_pDown->setGeometry(0, nHalf, width(), height() - nHalf);
}
