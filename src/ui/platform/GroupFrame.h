#pragma once

#include <QWidget>

// A group box drawn as dialog templates place it: the frame's top line runs through the middle
// of the title, so controls placed just below the title stay clear of the frame. It only draws;
// the controls it surrounds are its siblings.
class CGroupFrame : public QWidget
{
    Q_OBJECT

public:
    // Makes the frame with its title.
    explicit CGroupFrame(const QString& strTitle, QWidget* pParent = nullptr);

    // Returns the title.
    QString Title() const { return m_strTitle; }

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    QString m_strTitle;
};
