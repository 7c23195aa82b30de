#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// Returns the help text: the listing markers, then the commands menu by menu.
QString HelpText();

// The help box: the help text, read-only, black on white, never with a caret or a selection.
// The Up and Down keys scroll it one line while the focus stays on "Fermer".
class CHelpDlg : public QDialog
{
    Q_OBJECT

public:
    // Builds the box with its text and the focus on "Fermer".
    explicit CHelpDlg(QWidget* pParent = nullptr);

    // Returns the help text control.
    QPlainTextEdit* HelpEdit() const { return m_pEditHelp; }
    // Returns the "Fermer" button.
    QPushButton* CloseButton() const { return m_pClose; }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    bool ScrollForKey(int nKey);

    QPlainTextEdit* m_pEditHelp = nullptr;
    QPushButton* m_pClose = nullptr;
    QString m_strHelp;
};
