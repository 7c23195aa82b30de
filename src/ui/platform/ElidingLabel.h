#pragma once

#include <QLabel>
#include <QString>

// A one-line label that never asks for more room than it is given: a text longer than its
// width is drawn cut at its end with "…", so that what stands beside it (a status bar's
// indicators) keeps its place. text() stays the whole text.
class CElidingLabel : public QLabel
{
public:
    // Makes the label showing strText.
    explicit CElidingLabel(const QString& strText, QWidget* pParent = nullptr);

    // Returns the text as drawn at the label's width.
    QString ShownText() const;
    // Returns a width of nothing: the label takes what its layout leaves it.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
};
