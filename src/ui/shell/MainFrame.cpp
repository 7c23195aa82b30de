/*
 * Builds the main window around a map of actions keyed by command number and runs each triggered
 * action through one switch. That switch calls the application object, handles the bars, the help
 * box and closing here, and passes other commands to the view. The menus are made before the
 * toolbar, which takes its buttons from the actions they put in the map. After each command, and
 * whenever a menu opens, enabled states and check marks are read again from the view and the bars.
 * A preview takes the view's place in a stacked widget, and the view's commands stay disabled
 * until it ends.
 */
#include "ui/shell/MainFrame.h"

#include "ui/dialogs/HelpDlg.h"
#include "ui/dialogs/Resource.h"
#include "ui/platform/ElidingLabel.h"
#include "ui/platform/NumLockState.h"
#include "ui/shell/AppCommands.h"
#include "ui/shell/BrevoliView.h"
#include "ui/shell/CommandIds.h"
#include "ui/shell/Strings.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

namespace
{
// The identifier names of the commands, given to their actions as object names.
struct CCommandName
{
    int m_nId;
    const char* m_pszName;
    const char* m_pszImage; // toolbar image, or null
};

// A command without a row here still gets a working action, but with no object name and no image.
constexpr CCommandName kCommandNames[] = {
    {ID_FILE_OPEN, "ID_FILE_OPEN", ":/res/toolbar/open.png"},
    {ID_FILE_OMIT_UNMODIFIED, "ID_FILE_OMIT_UNMODIFIED", ":/res/toolbar/omit.png"},
    {ID_FILE_CHANGED_SINCE, "ID_FILE_CHANGED_SINCE", nullptr},
    {ID_FILE_PRINT, "ID_FILE_PRINT", ":/res/toolbar/print.png"},
    {ID_FILE_PRINT_PREVIEW, "ID_FILE_PRINT_PREVIEW", ":/res/toolbar/preview.png"},
    {ID_FILE_PRINT_SETUP, "ID_FILE_PRINT_SETUP", nullptr},
    {ID_FILE_PRINT_DIRECT, "ID_FILE_PRINT_DIRECT", nullptr},
    {ID_FILE_PROPERTIES, "ID_FILE_PROPERTIES", ":/res/toolbar/properties.png"},
    {ID_APP_EXIT, "ID_APP_EXIT", nullptr},
    {ID_OPTIONS_PAGE_SETUP, "ID_OPTIONS_PAGE_SETUP", ":/res/toolbar/pagesetup.png"},
    {ID_OPTIONS_AUTO_BREAKS, "ID_OPTIONS_AUTO_BREAKS", ":/res/toolbar/breaks.png"},
    {ID_OPTIONS_LINE_NUMBERS, "ID_OPTIONS_LINE_NUMBERS", nullptr},
    {ID_OPTIONS_EMPHASIS, "ID_OPTIONS_EMPHASIS", nullptr},
    {ID_OPTIONS_WRAP, "ID_OPTIONS_WRAP", nullptr},
    {ID_OPTIONS_FONT_SIZE, "ID_OPTIONS_FONT_SIZE", nullptr},
    {ID_VIEW_TOOLBAR, "ID_VIEW_TOOLBAR", nullptr},
    {ID_VIEW_STATUS_BAR, "ID_VIEW_STATUS_BAR", nullptr},
    {ID_HELP_FINDER, "ID_HELP_FINDER", nullptr},
    {ID_HELP_KEY, "ID_HELP_KEY", nullptr},
    {ID_APP_ABOUT, "ID_APP_ABOUT", nullptr},
};

const CCommandName* FindCommandName(int nId)
{
    for (const CCommandName& name : kCommandNames)
    {
        if (name.m_nId == nId)
            return &name;
    }
    return nullptr;
}

// The local files among the dropped URLs, in the order they were dropped.
QStringList LocalFiles(const QMimeData* pData)
{
    QStringList files;
    // An empty list is what makes both drag handlers ignore the data.
    if (pData == nullptr || !pData->hasUrls())
        return files;
    for (const QUrl& url : pData->urls())
    {
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    return files;
}
} // namespace

CMainFrame::CMainFrame(const CShellContext& context, QWidget* pParent)
    : QMainWindow(pParent), m_context(context)
{
    LoadBrevoliResources();
    setObjectName(QStringLiteral("MainFrame"));
    setWindowIcon(BrevoliIcon());
    setWindowTitle(FromTable(LoadTableString(AFX_IDS_APP_TITLE)));
    resize(520, 380);

    // The form scrolls, diagram included, when the window is made smaller than the form.
    m_pClient = new QStackedWidget(this);
    m_pViewArea = new QScrollArea(m_pClient);
    m_pViewArea->setFrameShape(QFrame::NoFrame);
    // The view grows with the window, and scroll bars appear once the area is smaller than the
    // view's minimum size.
    m_pViewArea->setWidgetResizable(true);
    m_pView = new CBrevoliView(m_context);
    m_pView->setObjectName(QStringLiteral("BrevoliView"));
    // The view is created without a parent; the scroll area takes ownership of it here.
    m_pViewArea->setWidget(m_pView);
    m_pClient->addWidget(m_pViewArea);
    setCentralWidget(m_pClient);

    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    setAcceptDrops(true);
    UpdateCommandUI();
}

CMainFrame::~CMainFrame() = default;

// Creates the action of a command, registers it in m_actions under its number and connects it to
// OnCommand. Call it once per number: a second call would replace the map entry while the first
// action stayed connected.
QAction* CMainFrame::MakeAction(int nId, const QString& strText)
{
    auto* pAction = new QAction(strText, this);
    if (const CCommandName* pName = FindCommandName(nId))
    {
        pAction->setObjectName(QString::fromLatin1(pName->m_pszName));
        if (pName->m_pszImage != nullptr)
        {
            pAction->setIcon(QIcon(QString::fromLatin1(pName->m_pszImage)));
            // The images belong to the toolbar; the menu shows texts only.
            pAction->setIconVisibleInMenu(false);
        }
    }
    pAction->setData(nId);
    pAction->setStatusTip(FromTable(CommandPrompt(nId)));
    const QString strTip = FromTable(CommandToolTip(nId));
    // When no tip is set, QAction derives one from its text, so an empty table text keeps that
    // default.
    if (!strTip.isEmpty())
        pAction->setToolTip(strTip);
    connect(pAction, &QAction::triggered, this, [this, nId] { OnCommand(nId); });
    m_actions[nId] = pAction;
    addAction(pAction); // shortcuts stay active whatever bar is hidden
    return pAction;
}

void CMainFrame::CreateMenus()
{
    // Separators and commands go to the last popup met, so kMainMenu must begin with a kMenuPopup
    // entry; otherwise this pointer is still null when used.
    QMenu* pMenu = nullptr;
    for (const CMenuEntry& entry : kMainMenu)
    {
        if (entry.m_nId == kMenuPopup)
        {
            pMenu = menuBar()->addMenu(FromTable(entry.m_strText));
            connect(pMenu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
        }
        else if (entry.m_nId == kMenuSeparator)
        {
            pMenu->addSeparator();
        }
        else
        {
            pMenu->addAction(MakeAction(entry.m_nId, FromTable(entry.m_strText)));
        }
    }

    // Action returns null for an unknown command, so each command configured from here to the end
    // of the loop below must have an entry in kMainMenu.
    Action(ID_FILE_OPEN)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    Action(ID_FILE_PRINT)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    Action(ID_FILE_OMIT_UNMODIFIED)->setCheckable(true);
    Action(ID_OPTIONS_LINE_NUMBERS)->setCheckable(true);
    Action(ID_OPTIONS_EMPHASIS)->setCheckable(true);
    Action(ID_OPTIONS_WRAP)->setCheckable(true);
    for (int nId : {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR})
    {
        QAction* pAction = Action(nId);
        pAction->setCheckable(true);
        // UpdateCommandUI sets the check mark from the bar itself after each command.
        pAction->setChecked(true);
    }

    // F1 carries its own command, which shows the same help box as the menu.
    QAction* pHelpKey = MakeAction(ID_HELP_KEY, QString());
    pHelpKey->setShortcut(QKeySequence(Qt::Key_F1));
    pHelpKey->setStatusTip(QString());
    // The command the platform's direct print sends; no menu entry carries it.
    MakeAction(ID_FILE_PRINT_DIRECT, QString());
}

void CMainFrame::CreateToolBar()
{
    m_pToolBar = new QToolBar(FromTable(kToolBarCaption), this);
    m_pToolBar->setObjectName(QStringLiteral("ToolBar"));
    m_pToolBar->setProperty("id", int(ID_VIEW_TOOLBAR));
    m_pToolBar->setIconSize(QSize(16, 15));
    m_pToolBar->setAllowedAreas(Qt::AllToolBarAreas);
    m_pToolBar->setFloatable(true);
    m_pToolBar->setMovable(true);
    // Qt lists this built-in action in the main window's context menu; hiding it leaves
    // ID_VIEW_TOOLBAR as the command that shows or hides the bar.
    m_pToolBar->toggleViewAction()->setVisible(false);
    // Buttons share the menu's actions, so one setEnabled or setChecked updates both. Each number
    // in the table other than the separator must already have its action.
    for (int nId : kToolBarButtons)
    {
        if (nId == kMenuSeparator)
            m_pToolBar->addSeparator();
        else
            m_pToolBar->addAction(Action(nId));
    }
    addToolBar(Qt::TopToolBarArea, m_pToolBar);
    // Connected last, so that the bar can also change visibility outside OnCommand and still have
    // its check mark follow.
    connect(m_pToolBar, &QToolBar::visibilityChanged, this, &CMainFrame::UpdateCommandUI);
}

void CMainFrame::CreateStatusBar()
{
    m_pStatusBar = new QStatusBar(this);
    m_pStatusBar->setObjectName(QStringLiteral("StatusBar"));
    m_pStatusBar->setProperty("id", int(ID_VIEW_STATUS_BAR));
    // A long prompt is cut at the pane's end instead of running under the indicators.
    m_pMessagePane =
        new CElidingLabel(FromTable(LoadTableString(AFX_IDS_IDLEMESSAGE)), m_pStatusBar);
    m_pMessagePane->setObjectName(QStringLiteral("MessagePane"));
    // The stretch factor of 1 gives the message pane all the width the indicator leaves.
    m_pStatusBar->addWidget(m_pMessagePane, 1);
    m_pNumIndicator = new QLabel(FromTable(LoadTableString(ID_INDICATOR_NUM)), m_pStatusBar);
    m_pNumIndicator->setObjectName(QStringLiteral("ID_INDICATOR_NUM"));
    m_pNumIndicator->setAlignment(Qt::AlignCenter);
    m_pNumIndicator->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The width is that of the text plus 12 pixels, which leaves room for the frame: a text 28
    // pixels wide gets at least 40.
    m_pNumIndicator->setMinimumWidth(
        m_pNumIndicator->fontMetrics().horizontalAdvance(m_pNumIndicator->text()) + 12);
    m_pStatusBar->addPermanentWidget(m_pNumIndicator);
    setStatusBar(m_pStatusBar);
    UpdateNumIndicator();
}

void CMainFrame::UpdateNumIndicator()
{
    // "NUM" stays in its place and is greyed while Num Lock is off or its state is unknown.
    const std::optional<bool> bNumLock = m_context.m_readNumLock();
    // Three cases: true enables the label, false greys it, and an unknown state greys it too but
    // starts no timer below.
    m_pNumIndicator->setEnabled(bNumLock.value_or(false));
    // The timer pointer also serves as the mark that polling has begun, so the timer and the event
    // filter are installed once, at the first known state.
    if (bNumLock && m_pNumLockTimer == nullptr)
    {
        // Num Lock may change while another window has the keyboard.
        m_pNumLockTimer = new QTimer(this);
        connect(m_pNumLockTimer, &QTimer::timeout, this, &CMainFrame::UpdateNumIndicator);
        m_pNumLockTimer->start(1000);
        qApp->installEventFilter(this);
    }
}

QAction* CMainFrame::Action(int nId) const
{
    // A lookup with find leaves the map unchanged for an unknown number, where the index operator
    // would add a null action that UpdateCommandUI would then use.
    auto it = m_actions.find(nId);
    return it == m_actions.end() ? nullptr : it->second;
}

QString CMainFrame::StatusMessage() const
{
    return m_pMessagePane->text();
}

void CMainFrame::OnCommand(int nId)
{
    // The context may carry no application; the commands that need one then do nothing.
    CAppCommands* pApp = m_context.m_pApp;
    switch (nId)
    {
    case ID_FILE_OPEN:
        if (pApp != nullptr)
            pApp->OpenSourceFile();
        break;
    case ID_HELP_FINDER:
    case ID_HELP_KEY:
        OnGeneralHelp();
        break;
    case ID_APP_ABOUT:
        if (pApp != nullptr)
            pApp->OnAppAbout();
        break;
    case ID_FILE_PRINT_SETUP:
        if (pApp != nullptr)
            pApp->OnFilePrintSetup();
        break;
    case ID_APP_EXIT:
        close();
        break;
    case ID_VIEW_TOOLBAR:
        // isHidden tells whether the bar itself was hidden, whereas isVisible is also false while
        // the whole window is not shown. A hidden bar gives true and is shown; a shown one gives
        // false and is hidden.
        m_pToolBar->setVisible(m_pToolBar->isHidden());
        break;
    case ID_VIEW_STATUS_BAR:
        m_pStatusBar->setVisible(m_pStatusBar->isHidden());
        break;
    default:
        m_pView->OnCommand(nId);
        break;
    }
    // Qt flips the mark of a checkable action before it emits triggered, so the mark is set again
    // from the real state, in case the command changed nothing.
    UpdateCommandUI();
}

void CMainFrame::UpdateCommandUI()
{
    for (auto& [nId, pAction] : m_actions)
    {
        // Only the view's commands are enabled or disabled here; Open, Exit, help and the bar
        // commands keep their state during a preview.
        if (CBrevoliView::IsViewCommand(nId))
            pAction->setEnabled(m_pPreview == nullptr && m_pView->HandlesCommand(nId));
    }
    // setChecked emits toggled and not triggered, so updating a mark does not run its command.
    for (int nId :
         {ID_FILE_OMIT_UNMODIFIED, ID_OPTIONS_LINE_NUMBERS, ID_OPTIONS_EMPHASIS, ID_OPTIONS_WRAP})
        Action(nId)->setChecked(m_pView->IsCommandChecked(nId));
    // The bar pointers are null until CreateToolBar and CreateStatusBar have run, so a call made
    // before then skips them.
    if (m_pToolBar != nullptr)
        Action(ID_VIEW_TOOLBAR)->setChecked(!m_pToolBar->isHidden());
    if (m_pStatusBar != nullptr)
        Action(ID_VIEW_STATUS_BAR)->setChecked(!m_pStatusBar->isHidden());
}

void CMainFrame::OnGeneralHelp()
{
    CHelpDlg dialog(this);
    dialog.exec();
}

void CMainFrame::BeginPreview(QWidget* pPreview)
{
    // A preview already on display is removed first, so there is at most one at a time.
    EndPreview();
    m_pPreview = pPreview;
    m_pClient->addWidget(pPreview);
    m_pClient->setCurrentWidget(pPreview);
    UpdateCommandUI();
}

void CMainFrame::EndPreview()
{
    if (m_pPreview == nullptr)
        return;
    // removeWidget only takes the preview out of the stack; it neither hides nor deletes it, hence
    // the next two steps.
    m_pClient->removeWidget(m_pPreview);
    m_pPreview->hide();
    // Deletion waits for the event loop, so this may be called from one of the preview's own
    // handlers.
    m_pPreview->deleteLater();
    // Cleared before UpdateCommandUI, which keeps the view's commands disabled while this pointer
    // is set.
    m_pPreview = nullptr;
    m_pClient->setCurrentWidget(m_pViewArea);
    UpdateCommandUI();
}

bool CMainFrame::event(QEvent* pEvent)
{
    // Reads the key again on activation. While the state is unknown no timer runs, so this is also
    // what tries again.
    if (pEvent->type() == QEvent::WindowActivate)
        UpdateNumIndicator();
    // Handled here and not passed on, because QMainWindow would show the tip as a temporary
    // message over the status bar's own pane.
    if (pEvent->type() == QEvent::StatusTip)
    {
        // An empty prompt (the pointer left a command) brings back the idle text.
        QString strTip = static_cast<QStatusTipEvent*>(pEvent)->tip();
        if (strTip.isEmpty())
            strTip = FromTable(LoadTableString(AFX_IDS_IDLEMESSAGE));
        m_pMessagePane->setText(strTip);
        return true;
    }
    return QMainWindow::event(pEvent);
}

bool CMainFrame::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The zero delay puts the reading off until this event has been dealt with, when the key's new
    // state can be read. The event itself is not consumed and goes on to its receiver.
    if (pEvent->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent*>(pEvent)->key() == Qt::Key_NumLock)
        QTimer::singleShot(0, this, &CMainFrame::UpdateNumIndicator);
    return QMainWindow::eventFilter(pWatched, pEvent);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* pEvent)
{
    // Unless the enter event is accepted, Qt delivers no drop, so a drag without local files is
    // refused from the start.
    if (!LocalFiles(pEvent->mimeData()).isEmpty())
        pEvent->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* pEvent)
{
    const QStringList files = LocalFiles(pEvent->mimeData());
    if (files.isEmpty())
        return;
    pEvent->acceptProposedAction();
    // The drag usually starts in another program's window, so this one asks for the focus before
    // opening anything.
    activateWindow();
    CAppCommands* pApp = m_context.m_pApp;
    if (pApp == nullptr)
        return;
    // Files are opened one after another in the order dropped; with two files, OpenDocumentFile
    // runs twice and the second call comes last.
    for (const QString& strFile : files)
        pApp->OpenDocumentFile(strFile);
}
