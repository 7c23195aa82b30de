#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A pair of arrows that steps the whole number written in a buddy edit. The edit stays free
// text (its value is validated elsewhere); the arrows and the Up and Down keys read the number
// in the edit, step it by one and stop at the ends of the range.
class CUpDownCtrl : public QWidget
{
    Q_OBJECT

public:
    // Makes the arrows, with the range 0 to 100.
    explicit CUpDownCtrl(QWidget* pParent = nullptr);

    // Takes the edit as buddy: the arrows move to its right edge, the edit narrows by their
    // width, and the Up and Down keys in the edit step its value.
    void SetBuddy(QLineEdit* pBuddy);
    // Returns the buddy edit, or nullptr.
    QLineEdit* GetBuddy() const { return m_pBuddy; }
    // Sets the lowest and highest values the arrows reach.
    void SetRange(int nLower, int nUpper);
    // Returns the lowest value the arrows reach.
    int Lower() const { return m_nLower; }
    // Returns the highest value the arrows reach.
    int Upper() const { return m_nUpper; }
    // Returns the position: the number of the last step, or the buddy's number when it holds one.
    int GetPos() const;
    // Steps the value by nDelta, as the arrows do, and writes it into the buddy.
    void StepBy(int nDelta);

    // Returns the upper arrow.
    QToolButton* UpButton() const { return m_pUp; }
    // Returns the lower arrow.
    QToolButton* DownButton() const { return m_pDown; }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    QLineEdit* m_pBuddy = nullptr;
    QToolButton* m_pUp;
    QToolButton* m_pDown;
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nPos = 0;
};
