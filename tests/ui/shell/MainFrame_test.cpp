/*
 * Checks the main window against tables of expected menus, toolbar buttons and command strings,
 * and checks how its status bar, help text, Num Lock indicator and preview behave. Commands are
 * identified by numeric ids, which each action carries as its data and which the frame's Action
 * method turns back into the action. Tests drive the frame by triggering actions or by sending it
 * events directly, then read the resulting widget state. Deferred work, such as layout after a
 * resize or deletion of a preview, needs the event queue to be run before the result is checked.
 */
#include "core/settings/ProfileStore.h"
#include "support/ui/AppFixture.h"
#include "support/ui/ModalDriver.h"
#include "ui/dialogs/HelpDlg.h"
#include "ui/platform/ElidingLabel.h"
#include "ui/shell/BrevoliView.h"
#include "ui/shell/CommandIds.h"
#include "ui/shell/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <optional>

namespace
{
// One expected menu or toolbar entry: its text, command and shortcut; a command of 0 is a
// separator.
struct CEntry
{
    // The id is compared with the action's data and is also the key given to the frame's Action
    // method. In a separator row the other fields are empty and are not compared.
    int m_nId;
    // This is the raw action text, with the "&" of the access key and, where there is one, a tab
    // and the shortcut's name. The real shortcut is compared separately through m_pszShortcut.
    const char* m_pszText;
    const char* m_pszObjectName;
    const char* m_pszShortcut;
};

struct CMenu
{
    const char* m_pszTitle;
    std::vector<CEntry> m_entries;
};

// The order of menus and rows is part of what is checked, since they are compared by index. A new,
// moved or removed menu entry needs the same change here, separators included.
const std::vector<CMenu> kExpectedMenus = {
    {"&Fichier",
     {{57601, "&Ouvrir...\tCtrl+O", "ID_FILE_OPEN", "Ctrl+O"},
      {0, "", "", ""},
      {1029, "&Ne pas imprimer les fonctions non-modifiées", "ID_FILE_OMIT_UNMODIFIED", ""},
      {32783, "Imprimer les &modifications depuis…", "ID_FILE_CHANGED_SINCE", ""},
      {0, "", "", ""},
      {57607, "&Imprimer...\tCtrl+P", "ID_FILE_PRINT", "Ctrl+P"},
      {57609, "Aperçu a&vant impression", "ID_FILE_PRINT_PREVIEW", ""},
      {57606, "C&onfiguration de l'impression...", "ID_FILE_PRINT_SETUP", ""},
      {0, "", "", ""},
      {32780, "&Propriétés", "ID_FILE_PROPERTIES", ""},
      {0, "", "", ""},
      {57665, "&Quitter", "ID_APP_EXIT", ""}}},
    {"&Options",
     {{32771, "&Mise en page...", "ID_OPTIONS_PAGE_SETUP", ""},
      {32772, "&Sauts de page automatiques...", "ID_OPTIONS_AUTO_BREAKS", ""},
      {0, "", "", ""},
      {32781, "&Numéros de ligne", "ID_OPTIONS_LINE_NUMBERS", ""},
      {32782, "Mise en év&idence de la syntaxe", "ID_OPTIONS_EMPHASIS", ""},
      {32784, "&Renvoyer les lignes longues", "ID_OPTIONS_WRAP", ""},
      {32785, "&Taille de la police...", "ID_OPTIONS_FONT_SIZE", ""}}},
    {"&Affichage",
     {{59392, "&Barre d'outils", "ID_VIEW_TOOLBAR", ""},
      {59393, "Barre d'é&tat", "ID_VIEW_STATUS_BAR", ""}}},
    {"&?",
     {{57667, "&Aide générale", "ID_HELP_FINDER", ""},
      {0, "", "", ""},
      {57664, "À &propos de Brevoli...", "ID_APP_ABOUT", ""}}},
};

// The toolbar's commands with their tool tips and prompts; 0 is a separator.
struct CButton
{
    int m_nId;
    // The tool tip comes before the prompt here, while the CCase table of the other commands has
    // the prompt first. Both are plain strings, so swapped values would still compile.
    const char* m_pszToolTip;
    const char* m_pszPrompt;
};

const std::vector<CButton> kExpectedButtons = {
    {57601, "Ouvrir", "Ouvre un document existant"},
    {1029, "Omet les fonctions non-modifiées",
     "Omet les fonctions dont le bloc {} est en colonne 1"},
    {32780, "Propriétés", "Affiche des informations sur le fichier ouvert"},
    {0, "", ""},
    {32771, "Mise en page", "Modifie le nombre de lignes par page, l'en-tête et le pied de page"},
    {32772, "Options sauts de page", "Paramètres des sauts de page automatiques"},
    {0, "", ""},
    {57609, "Aperçu avant impression", "Affiche les pages avant impression"},
    {57607, "Imprimer", "Imprime le document actif"},
};

// A frame whose Num Lock reader tells what the test sets in the shell, whatever the machine's
// display and keyboard: nothing (no windowing system that tells) until a test sets a state.
class MainFrameTest : public ::testing::Test
{
protected:
    // The store and the shell must be declared before the frame, whose initializer uses them, and
    // so they also outlive it.
    CMemoryProfileStore m_store;
    CTestShell m_shell;
    CMainFrame m_frame{m_shell.Context(m_store)};
};

TEST_F(MainFrameTest, StartsAt520By380)
{
    EXPECT_EQ(m_frame.size(), QSize(520, 380));
    EXPECT_EQ(m_frame.windowTitle(), QStringLiteral("Brevoli"));
    EXPECT_FALSE(m_frame.windowIcon().isNull());
}

TEST_F(MainFrameTest, MenuHasEveryEntryInOrder)
{
    const QList<QAction*> menus = m_frame.menuBar()->actions();
    // Equal sizes are required before the loop, because the index runs over the expected table and
    // is also used on the list of actions.
    ASSERT_EQ(menus.size(), static_cast<qsizetype>(kExpectedMenus.size()));
    for (std::size_t m = 0; m < kExpectedMenus.size(); ++m)
    {
        SCOPED_TRACE(kExpectedMenus[m].m_pszTitle);
        const QAction* pMenu = menus[static_cast<qsizetype>(m)];
        EXPECT_EQ(pMenu->text(), QString::fromUtf8(kExpectedMenus[m].m_pszTitle));
        ASSERT_NE(pMenu->menu(), nullptr);
        const QList<QAction*> items = pMenu->menu()->actions();
        const std::vector<CEntry>& expected = kExpectedMenus[m].m_entries;
        ASSERT_EQ(items.size(), static_cast<qsizetype>(expected.size()));
        for (std::size_t i = 0; i < expected.size(); ++i)
        {
            SCOPED_TRACE(expected[i].m_pszText);
            QAction* pItem = items[static_cast<qsizetype>(i)];
            if (expected[i].m_nId == 0)
            {
                EXPECT_TRUE(pItem->isSeparator());
                continue;
            }
            EXPECT_EQ(pItem->text(), QString::fromUtf8(expected[i].m_pszText));
            EXPECT_EQ(pItem->data().toInt(), expected[i].m_nId);
            EXPECT_EQ(pItem->objectName(), QString::fromLatin1(expected[i].m_pszObjectName));
            EXPECT_EQ(pItem->shortcut().toString(QKeySequence::PortableText),
                      QString::fromLatin1(expected[i].m_pszShortcut));
            // This compares pointers: looking up the id must give the very action in the menu, not
            // a second one with the same text.
            EXPECT_EQ(m_frame.Action(expected[i].m_nId), pItem);
        }
    }
}

TEST_F(MainFrameTest, F1CarriesTheHelpKeyCommand)
{
    QAction* pHelpKey = m_frame.findChild<QAction*>(QStringLiteral("ID_HELP_KEY"));
    ASSERT_NE(pHelpKey, nullptr);
    EXPECT_EQ(pHelpKey->data().toInt(), 32778);
    EXPECT_EQ(pHelpKey->shortcut(), QKeySequence(Qt::Key_F1));
    // Qt fires an action's shortcut only through a widget the action has been added to, so the
    // frame itself must hold it.
    EXPECT_TRUE(m_frame.actions().contains(pHelpKey));
    // The menu's shortcuts work while the menu bar is not in use.
    EXPECT_TRUE(m_frame.actions().contains(m_frame.Action(57601)));
    EXPECT_TRUE(m_frame.actions().contains(m_frame.Action(57607)));
}

TEST_F(MainFrameTest, F1AndTheMenuEntryShowTheHelpBox)
{
    for (int nId : {32778, 57667})
    {
        SCOPED_TRACE(nId);
        QString strShown;
        // The handler is set up before the trigger, because a modal box keeps trigger from
        // returning until it is closed. The handler closes whatever box appears, so a wrong one
        // does not block the test; strShown then stays empty and the comparison fails.
        auto pAnswer = OnNextModal(
            [&](QWidget* pModal)
            {
                if (auto* pHelp = qobject_cast<CHelpDlg*>(pModal))
                    strShown = pHelp->windowTitle();
                pModal->close();
            });
        m_frame.Action(nId)->trigger();
        EXPECT_EQ(strShown, QStringLiteral("Aide sur Brevoli"));
    }
}

TEST_F(MainFrameTest, CheckMarksOfTheFilterAndTheBars)
{
    // These three options start unchecked, unlike the two bars below, which start shown and
    // checked.
    for (int nId : {1029, 32781, 32782})
    {
        EXPECT_TRUE(m_frame.Action(nId)->isCheckable()) << nId;
        EXPECT_FALSE(m_frame.Action(nId)->isChecked()) << nId;
    }
    for (int nId : {59392, 59393})
    {
        SCOPED_TRACE(nId);
        QAction* pAction = m_frame.Action(nId);
        // The cast gives both branches a common type, as QToolBar* and QStatusBar* do not convert
        // to each other.
        QWidget* pBar = nId == 59392 ? static_cast<QWidget*>(m_frame.findChild<QToolBar*>())
                                     : m_frame.statusBar();
        EXPECT_TRUE(pAction->isCheckable());
        EXPECT_TRUE(pAction->isChecked());
        pAction->trigger();
        // The frame is not shown in this test, so isVisible would be false for both bars in either
        // state. isHidden tells only whether the bar itself was hidden, which is what the command
        // changes.
        EXPECT_TRUE(pBar->isHidden());
        EXPECT_FALSE(pAction->isChecked());
        pAction->trigger();
        EXPECT_FALSE(pBar->isHidden());
        EXPECT_TRUE(pAction->isChecked());
    }
}

TEST_F(MainFrameTest, ToolBarHasSevenButtonsAndTwoSeparators)
{
    QToolBar* pToolBar = m_frame.findChild<QToolBar*>();
    ASSERT_NE(pToolBar, nullptr);
    EXPECT_EQ(pToolBar->windowTitle(), QStringLiteral("Outils"));
    EXPECT_EQ(pToolBar->allowedAreas(), Qt::AllToolBarAreas);
    EXPECT_TRUE(pToolBar->isFloatable());
    EXPECT_EQ(m_frame.toolBarArea(pToolBar), Qt::TopToolBarArea);
    EXPECT_EQ(pToolBar->iconSize(), QSize(16, 15));
    const QList<QAction*> actions = pToolBar->actions();
    // The nine rows are seven buttons and two separators, and the size is checked before the list
    // is indexed.
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(kExpectedButtons.size()));
    for (std::size_t i = 0; i < kExpectedButtons.size(); ++i)
    {
        SCOPED_TRACE(i);
        QAction* pAction = actions[static_cast<qsizetype>(i)];
        if (kExpectedButtons[i].m_nId == 0)
        {
            EXPECT_TRUE(pAction->isSeparator());
            continue;
        }
        EXPECT_EQ(pAction->data().toInt(), kExpectedButtons[i].m_nId);
        EXPECT_EQ(pAction->toolTip(), QString::fromUtf8(kExpectedButtons[i].m_pszToolTip));
        EXPECT_EQ(pAction->statusTip(), QString::fromUtf8(kExpectedButtons[i].m_pszPrompt));
        const QIcon icon = pAction->icon();
        ASSERT_FALSE(icon.isNull());
        // For an icon without sizes, value(0) gives an invalid QSize, so the check fails instead
        // of reading past the end of the list.
        EXPECT_EQ(icon.availableSizes().value(0), QSize(16, 15));
        auto* pButton = qobject_cast<QToolButton*>(pToolBar->widgetForAction(pAction));
        ASSERT_NE(pButton, nullptr);
        // The button is a widget with a status tip of its own, so it is compared with the action's
        // as well.
        EXPECT_EQ(pButton->statusTip(), pAction->statusTip());
    }
}

// Prompts and tool tips are the two halves of each command string, split at the line feed.
TEST_F(MainFrameTest, PromptsAndToolTipsOfTheOtherCommands)
{
    struct CCase
    {
        int m_nId;
        const char* m_pszPrompt;
        const char* m_pszToolTip;
    };
    // None of these ids has a row in kExpectedButtons, so their strings are checked only here.
    const CCase cases[] = {
        {57606, "Change les options d'imprimante et d'impression", "Configuration de l'impression"},
        {57664, "Affiche des informations sur le programme, le numéro de version, etc.",
         "À propos de"},
        {57665, "Ferme l'application", "Quitter"},
        {57667, "Affiche un description des possibilités de Brevoli", "Aide sur Brevoli"},
        {59392, "Affiche ou masque la barre d'outils", "Barre d'outils"},
        {59393, "Affiche ou masque la barre d'état", "Barre d'état"},
        {32781, "Imprime devant chaque ligne son numéro dans le fichier", "Numéros de ligne"},
        {32782, "Imprime les mots-clés et les directives en gras, les commentaires en italique",
         "Mise en évidence de la syntaxe"},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.m_nId);
        EXPECT_EQ(m_frame.Action(c.m_nId)->statusTip(), QString::fromUtf8(c.m_pszPrompt));
        EXPECT_EQ(m_frame.Action(c.m_nId)->toolTip(), QString::fromUtf8(c.m_pszToolTip));
    }
}

TEST_F(MainFrameTest, StatusBarShowsPromptsThenTheIdleText)
{
    const QString strIdle = QStringLiteral("Pour l'aide, appuyez sur F1");
    EXPECT_EQ(m_frame.StatusMessage(), strIdle);
    QStatusTipEvent hover(m_frame.Action(57607)->statusTip());
    // sendEvent delivers the event before it returns, so the message can be read at once. An event
    // with an empty tip, as sent below, is what brings the idle text back.
    QApplication::sendEvent(&m_frame, &hover);
    EXPECT_EQ(m_frame.StatusMessage(), QStringLiteral("Imprime le document actif"));
    QStatusTipEvent leave{QString()};
    QApplication::sendEvent(&m_frame, &leave);
    EXPECT_EQ(m_frame.StatusMessage(), strIdle);

    ASSERT_NE(m_frame.NumIndicator(), nullptr);
    EXPECT_EQ(m_frame.NumIndicator()->text(), QStringLiteral("NUM"));
    EXPECT_EQ(m_frame.NumIndicator()->parentWidget(), m_frame.statusBar());
    // Where the windowing system does not tell the Num Lock state, the indicator stays, greyed.
    EXPECT_FALSE(m_frame.NumIndicator()->isEnabled());
}

TEST_F(MainFrameTest, HelpDescribesEveryMenuItem)
{
    // Each command of the menu bar has its entry in the help, under its menu's heading and
    // before the next one, named as the menu names it (without its access key, its shortcut
    // and the dots of a command that asks more), then a description indented by two tabs.
    auto plain = [](QString strText)
    {
        // For example, "&Ouvrir...\tCtrl+O" loses its shortcut, then its "&", then its dots, and
        // becomes "Ouvrir". The shortcut has to go first, as the dots are removed only at the end
        // of the text.
        strText = strText.section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
        for (const QString& strDots : {QStringLiteral("..."), QStringLiteral("…")})
            if (strText.endsWith(strDots))
                strText.chop(strDots.size());
        // The help writes "non modifiées" where the menu has a hyphen.
        return strText.replace(QLatin1Char('-'), QLatin1Char(' '));
    };
    QStringList lines = HelpText().split(QLatin1Char('\n'));
    // The help lines get the same replacement as the menu names, otherwise a name with a hyphen in
    // both places would no longer match.
    for (QString& strLine : lines)
        strLine.replace(QLatin1Char('-'), QLatin1Char(' '));
    int nMenus = 0;
    for (QAction* pMenuAction : m_frame.menuBar()->actions())
    {
        QMenu* pMenu = pMenuAction->menu();
        ASSERT_NE(pMenu, nullptr);
        ++nMenus;
        const QString strHeading = QStringLiteral("Menu ") + plain(pMenuAction->text());
        const qsizetype nHeading = lines.indexOf(strHeading);
        ASSERT_GE(nHeading, 0) << strHeading.toStdString();
        // The section of this menu runs from its heading up to nNext, the next line that starts
        // with "Menu ", or the end of the text for the last menu.
        qsizetype nNext = nHeading + 1;
        while (nNext < lines.size() && !lines[nNext].startsWith(QStringLiteral("Menu ")))
            ++nNext;
        for (QAction* pAction : pMenu->actions())
        {
            if (pAction->isSeparator())
                continue;
            const QString strEntry =
                QLatin1Char('\t') + plain(pAction->text()) + QStringLiteral(" :");
            // The whole line must match, such as a tab followed by "Ouvrir :". indexOf gives -1
            // when there is none, and an entry found at nNext or later belongs to another menu, so
            // both cases fail the range check.
            const qsizetype n = lines.indexOf(strEntry, nHeading);
            EXPECT_TRUE(n > nHeading && n < nNext) << strEntry.toStdString();
            // The description is looked at only if the entry was found and has a line after it,
            // which keeps the index in range.
            if (n > nHeading && n + 1 < lines.size())
            {
                EXPECT_TRUE(lines[n + 1].startsWith(QStringLiteral("\t\t")))
                    << strEntry.toStdString();
            }
        }
    }
    // The count shows that the loop really went through the four menus, as an empty menu bar would
    // pass every check inside it.
    EXPECT_EQ(nMenus, 4);
    // The print dialog's own tab is described with the command that opens it.
    EXPECT_TRUE(HelpText().contains(QStringLiteral("L'onglet Disposition")));
}

TEST_F(MainFrameTest, ALongPromptIsCutBeforeTheIndicators)
{
    // The longest prompt of the menu, at the window's first width and at a narrow one: the pane
    // ends before "NUM" begins and shows the prompt cut with "…"; the whole text stays.
    QString strLongest;
    for (QAction* pAction : m_frame.findChildren<QAction*>())
        if (pAction->statusTip().size() > strLongest.size())
            strLongest = pAction->statusTip();
    // The frame is shown so that the status bar gets a real layout, on which the positions below
    // depend.
    m_frame.show();
    // The prompt is doubled so that it is too long for the pane even at the first width of 520.
    QStatusTipEvent hover(strLongest + QStringLiteral(" ") + strLongest);
    QApplication::sendEvent(&m_frame, &hover);
    auto* pPane = m_frame.statusBar()->findChild<CElidingLabel*>(QStringLiteral("MessagePane"));
    ASSERT_NE(pPane, nullptr);
    for (const int nWidth : {520, 260})
    {
        SCOPED_TRACE(nWidth);
        m_frame.resize(nWidth, 380);
        // Resizing may leave layout work in the event queue, so it is run before the positions are
        // read.
        QApplication::processEvents();
        // Both rectangles are mapped to the frame's coordinates, since positions relative to
        // different parents could not be compared.
        const QRect pane(pPane->mapTo(&m_frame, QPoint(0, 0)), pPane->size());
        const QRect num(m_frame.NumIndicator()->mapTo(&m_frame, QPoint(0, 0)),
                        m_frame.NumIndicator()->size());
        EXPECT_LE(pane.right(), num.left());
        EXPECT_LE(num.right(), m_frame.width());
        EXPECT_TRUE(pPane->ShownText().endsWith(QChar(0x2026))) << pPane->ShownText().toStdString();
        // Ending with the ellipsis is not enough: the shortened text, measured in the pane's own
        // font, must also fit inside its contents.
        EXPECT_LE(pPane->fontMetrics().horizontalAdvance(pPane->ShownText()),
                  pPane->contentsRect().width());
        EXPECT_EQ(m_frame.StatusMessage(), strLongest + QStringLiteral(" ") + strLongest);
    }
    // A short prompt is shown whole.
    m_frame.resize(520, 380);
    QApplication::processEvents();
    QStatusTipEvent leave{QString()};
    QApplication::sendEvent(&m_frame, &leave);
    EXPECT_EQ(pPane->ShownText(), m_frame.StatusMessage());
}

TEST_F(MainFrameTest, NumIndicatorFollowsTheNumLockKey)
{
    m_shell.m_bNumLock = true;
    // A second frame is built after the state is set, because the fixture's frame was constructed
    // while the shell still told nothing.
    CMainFrame frame(m_shell.Context(m_store));
    EXPECT_TRUE(frame.NumIndicator()->isEnabled());
    EXPECT_EQ(frame.NumIndicator()->text(), QStringLiteral("NUM"));

    // Releasing the key anywhere in the program reads the state again.
    m_shell.m_bNumLock = false;
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_NumLock, Qt::NoModifier);
    QApplication::sendEvent(&frame, &release);
    QApplication::processEvents();
    // With Num Lock off the indicator is only greyed; its text stays "NUM", so the enabled state
    // alone tells on from off.
    EXPECT_FALSE(frame.NumIndicator()->isEnabled());
    EXPECT_EQ(frame.NumIndicator()->text(), QStringLiteral("NUM"));

    m_shell.m_bNumLock = true;
    QApplication::sendEvent(&frame, &release);
    QApplication::processEvents();
    EXPECT_TRUE(frame.NumIndicator()->isEnabled());
}

TEST_F(MainFrameTest, PreviewTakesThePlaceOfTheViewWhichStaysAlive)
{
    QWidget* pView = m_frame.View();
    auto* pPreview = new QWidget;
    // The QPointer becomes null when the widget is destroyed, which lets the end of the test
    // detect the deletion without touching a dangling pointer.
    QPointer<QWidget> guard(pPreview);
    m_frame.BeginPreview(pPreview);
    EXPECT_EQ(m_frame.Preview(), pPreview);
    EXPECT_TRUE(m_frame.findChildren<QWidget*>().contains(pView));
    // Printing, command 57607, is disabled while the preview is in place.
    EXPECT_FALSE(m_frame.Action(57607)->isEnabled());

    m_frame.EndPreview();
    EXPECT_EQ(m_frame.Preview(), nullptr);
    // Deferred deletions are not carried out by a plain processEvents call outside an event loop,
    // so they are sent explicitly. Without this the guard would still point to the preview.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    // Only the pointer value is searched for among the frame's children, so the check would fail
    // cleanly even if the view had been destroyed.
    EXPECT_TRUE(m_frame.findChildren<QWidget*>().contains(pView));
}
} // namespace
