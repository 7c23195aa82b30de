#pragma once

#include <QRadioButton>

// A radio button whose text wraps onto as many lines as its width needs, with the indicator
// centred on the left of the text block.
class CMultiLineRadioButton : public QRadioButton
{
    Q_OBJECT

public:
    // Makes the button with its text; an ampersand marks the access key.
    explicit CMultiLineRadioButton(const QString& strText, QWidget* pParent = nullptr);

    // Returns the size the wrapped text needs at the current width.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QRect TextRect() const;
};
