#pragma once

#include "ui/dialogs/Resource.h"
#include "ui/shell/ShellContext.h"

#include <QMainWindow>

#include <map>

class CBrevoliView;
class QAction;
class QIcon;
class QLabel;
class QMenu;
class QScrollArea;
class QStackedWidget;
class QTimer;
class QToolBar;

// The main window: menu, toolbar, accelerators and status bar around the summary view, which
// is its only client. It handles Open and the help commands and routes the view's commands.
class CMainFrame : public QMainWindow
{
    Q_OBJECT

public:
    // Builds the frame, 520 x 380 pixels, with its bars and a view made with the same context;
    // Open, About and Printer setup go to the context's application.
    explicit CMainFrame(const CShellContext& context, QWidget* pParent = nullptr);
    ~CMainFrame() override;

    // Returns the summary view.
    CBrevoliView* View() const { return m_pView; }
    // Returns the action of a command, or null when the frame has none.
    QAction* Action(int nId) const;
    // Runs a command as the menu, toolbar or keyboard would.
    void OnCommand(int nId);
    // Brings the enabled state and the check marks of every command up to date.
    void UpdateCommandUI();
    // Shows the help box modally (57667 and the F1 key).
    void OnGeneralHelp();

    // Shows pPreview in place of the view, which stays alive; the frame takes ownership.
    void BeginPreview(QWidget* pPreview);
    // Removes the preview shown by BeginPreview, deletes it and shows the view again.
    void EndPreview();
    // Returns the preview on display, or null.
    QWidget* Preview() const { return m_pPreview; }

    // Returns the text shown by the status bar's message pane.
    QString StatusMessage() const;
    // Returns the NUM indicator of the status bar.
    QLabel* NumIndicator() const { return m_pNumIndicator; }

protected:
    bool event(QEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    QAction* MakeAction(int nId, const QString& strText);
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void UpdateNumIndicator();

    CShellContext m_context;
    QStatusBar* m_pStatusBar = nullptr;
    QToolBar* m_pToolBar = nullptr;
    QStackedWidget* m_pClient = nullptr;
    QScrollArea* m_pViewArea = nullptr;
    CBrevoliView* m_pView = nullptr;
    QWidget* m_pPreview = nullptr;
    QLabel* m_pMessagePane = nullptr;
    QLabel* m_pNumIndicator = nullptr;
    QTimer* m_pNumLockTimer = nullptr;
    std::map<int, QAction*> m_actions;
};
