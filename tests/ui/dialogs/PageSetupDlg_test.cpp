/*
 * Drives the page setup dialog with scripted clicks, first alone and then through the view's
 * command. Alone, RunDialog() copies a CDialogStart into the dialog's members, runs it modally and
 * lets a script work the controls; the tests then read the members and the result. Through the
 * command, the view fills the dialog from its settings, and a recording store shows which entries
 * are written, in which order, and whether the summary is rebuilt. A script has to be armed before
 * the modal call and has to end its dialog, because that call blocks until then.
 */
#include "ui/dialogs/PageSetupDlg.h"
#include "ui/shell/UserServices.h"

#include "support/ui/DlgTestSupport.h"
#include "ui/dialogs/Resource.h"
#include "ui/platform/UpDownCtrl.h"
#include "ui/shell/CommandIds.h"
#include "ui/shell/MainFrame.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <ostream>
#include <vector>

namespace
{
// The store section of the line count, the binding and the packed header and footer marks. The
// identification has a section of its own.
const char* const kSettings = "Paramètres";

// The settings a dialog run starts from, as the view would copy them in.
struct CDialogStart
{
    int m_bHeader = 1;
    int m_bFileName = 1;
    int m_bIdentification = 0;
    std::string m_strIdentification;
    int m_bFooter = 1;
    // Lies within the accepted 40 to 100, so a script that leaves the line count alone can still
    // leave through OK.
    int m_nLinesPerPage = 66;
    int m_nBinding = 0;
    int m_bDateTime = 1;
};

// Has to run before DoModal(), since the controls take their first state from these members.
void Fill(CPageSetupDlg& dlg, const CDialogStart& start)
{
    dlg.m_bHeader = start.m_bHeader;
    dlg.m_bFileName = start.m_bFileName;
    dlg.m_bIdentification = start.m_bIdentification;
    dlg.m_strIdentification = start.m_strIdentification;
    dlg.m_bFooter = start.m_bFooter;
    dlg.m_nLinesPerPage = start.m_nLinesPerPage;
    dlg.m_nBinding = start.m_nBinding;
    dlg.m_bDateTime = start.m_bDateTime;
}

// Runs the dialog modally from the given start, calls fScript on it once it is shown, and
// returns the dialog's result; the script must end the dialog.
int RunDialog(CPageSetupDlg& dlg, const CDialogStart& start,
              const std::function<void(CPageSetupDlg&)>& fScript)
{
    Fill(dlg, start);
    // The script is registered first because DoModal() blocks. It runs from inside that call, on
    // the same dialog object the caller holds, so the caller can still read the members
    // afterwards.
    auto pRan = OnNextModal([&](QWidget*) { fScript(dlg); });
    const int nResult = dlg.DoModal();
    // Without this check, a dialog that never opened would skip the script's expectations and the
    // test could pass having tested nothing.
    EXPECT_TRUE(pRan->Ran()) << "the dialog never ran";
    return nResult;
}

// Takes a plain widget, so it serves other dialogs with an IDOK button too. A refused value leaves
// the dialog open after the click, and the script must then end it another way.
void ClickOk(QWidget* pDialog)
{
    Item<QPushButton>(pDialog, IDOK)->click();
}

// Ends the dialog even while a field holds a value that OK would refuse, which the scripts for
// invalid input rely on.
void ClickCancel(QWidget* pDialog)
{
    Item<QPushButton>(pDialog, IDCANCEL)->click();
}

// Returns the identifiers of the controls that Tab visits, starting at the focused one.
std::vector<int> TabOrder(QWidget* pDialog)
{
    std::vector<int> ids;
    QWidget* pFirst = pDialog->focusWidget();
    QWidget* pWidget = pFirst;
    do
    {
        // The number comes from a dynamic property; a widget without it would appear as 0 in the
        // list.
        ids.push_back(pWidget->property("controlId").toInt());
        do
            pWidget = pWidget->nextInFocusChain();
        // The focus chain is a ring through the window's widgets, including those Tab passes over,
        // so the inner loop skips widgets that do not take Tab, are disabled or lie outside the
        // dialog. Reaching the first widget again ends both loops. The limit of 40 stops the outer
        // loop if the walk settles in a circle that misses the first widget.
        while (pWidget != pFirst && (!(pWidget->focusPolicy() & Qt::TabFocus) ||
                                     !pWidget->isEnabled() || !pDialog->isAncestorOf(pWidget)));
    } while (pWidget != pFirst && ids.size() < 40);
    return ids;
}
} // namespace

// Base of the tests that run the dialog without a view. The watchdog is a member, so it exists
// before a test's body starts and until after it ends.
class PageSetupDlgTest : public ::testing::Test
{
protected:
    CModalWatchdog m_watchdog;
};

TEST_F(PageSetupDlgTest, OpensWithTheTemplateTextsOrderAndFocus)
{
    CDialogStart start;
    // Switched on so that the identification text is enabled and takes its place in the tab order
    // checked below.
    start.m_bIdentification = 1;
    start.m_strIdentification = "Jeanne";
    // One button of the group must be checked for the tab order to have a definite way in; the
    // list below expects this one and neither of the other two.
    start.m_nBinding = BINDING_LEFT;
    CDesktopUserServices boxes;
    CPageSetupDlg dlg(boxes);
    const int nResult = RunDialog(
        dlg, start,
        [](CPageSetupDlg& d)
        {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Mise en page"));
            EXPECT_EQ(d.objectName(), QStringLiteral("IDD_131"));
            const CDialogUnits units(DialogFont(8));
            // The template size is in dialog units, which depend on the font, so the expected
            // pixels are worked out from the same 8-point dialog font and not written as
            // constants.
            EXPECT_EQ(d.size(), QSize(units.X(289), units.Y(172)));
            EXPECT_EQ(Item<QCheckBox>(&d, IDC_PRINT_HEADER)->text(),
                      QStringLiteral("Imprimer l'&en-tête"));
            EXPECT_EQ(Item<QRadioButton>(&d, IDC_BINDING_INSIDE)->text(),
                      QStringLiteral("Inté&rieure"));
            EXPECT_EQ(Item<QPushButton>(&d, IDCANCEL)->text(), QStringLiteral("Annuler"));
            EXPECT_TRUE(Item<QPushButton>(&d, IDOK)->isDefault());
            // Labels lead their access keys to the field beside them.
            EXPECT_EQ(Item<QLabel>(&d, IDC_IDENTIFICATION_LABEL)->buddy(),
                      Item<QLineEdit>(&d, IDC_IDENTIFICATION));
            // This label is looked up by its object name, where the other controls go through
            // Item() and their number.
            auto* pLinesLabel = d.findChild<QLabel*>(QStringLiteral("IDC_STATIC_LINES_PER_PAGE"));
            ASSERT_NE(pLinesLabel, nullptr);
            EXPECT_EQ(pLinesLabel->buddy(), Item<QLineEdit>(&d, IDC_LINE_LIMIT));
            // The first control has the focus; Tab visits the tab stops in template order and
            // enters the binding group at its checked button.
            EXPECT_EQ(d.focusWidget(), Item<QCheckBox>(&d, IDC_PRINT_HEADER));
            EXPECT_EQ(
                TabOrder(&d),
                (std::vector<int>{IDC_PRINT_HEADER, IDC_PRINT_FILE_NAME, IDC_PRINT_DATE_TIME,
                                  IDC_PRINT_IDENTIFICATION, IDC_IDENTIFICATION, IDC_PRINT_FOOTER,
                                  IDC_LINE_LIMIT, IDC_BINDING_LEFT, IDOK, IDCANCEL}));
            // The arrows sit at the right edge of the line count, inside its template width.
            auto* pLines = Item<QLineEdit>(&d, IDC_LINE_LIMIT);
            auto* pSpin = Item<CUpDownCtrl>(&d, IDC_LINE_LIMIT_SPIN);
            EXPECT_EQ(pSpin->GetBuddy(), pLines);
            // QRect::right() is the last pixel inside the rectangle, so adding 1 gives the first
            // one beyond it: the arrows touch the field with no gap and no overlap.
            EXPECT_EQ(pSpin->geometry().left(), pLines->geometry().right() + 1);
            // The 26 units are the template's width for field and arrows together, so the field
            // itself has to be narrower than its template entry.
            EXPECT_EQ(pSpin->geometry().right(), units.Rect(136, 127, 26, 14).right());
            EXPECT_EQ(pLines->text(), QStringLiteral("66"));
            // The arrow keys move the check within the binding group.
            auto* pLeft = Item<QRadioButton>(&d, IDC_BINDING_LEFT);
            pLeft->setFocus();
            QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            QApplication::sendEvent(pLeft, &right);
            // The arrow key must move both the check and the focus; the next line covers the
            // second half.
            EXPECT_TRUE(Item<QRadioButton>(&d, IDC_BINDING_INSIDE)->isChecked());
            EXPECT_EQ(d.focusWidget(), Item<QRadioButton>(&d, IDC_BINDING_INSIDE));
            ClickCancel(&d);
        });
    EXPECT_EQ(nResult, IDCANCEL);
}

struct CEnableCase
{
    const char* m_pszName;
    int m_bHeader;
    int m_bIdentification;
    // The controls expected to be disabled. The others in the test's full list must be enabled, so
    // a control disabled by mistake fails the row as well.
    std::vector<int> m_disabled;
};

// Prints the row by its intent, so that a failing row names itself rather than its bytes.
void PrintTo(const CEnableCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszName;
}

class PageSetupEnableTest : public ::testing::TestWithParam<CEnableCase>
{
protected:
    CModalWatchdog m_watchdog;
};

TEST_P(PageSetupEnableTest, EnabledStatesFollowTheMembersOnOpen)
{
    const CEnableCase& test = GetParam();
    // Holds the header box, the footer, the line count and the binding buttons too: no row lists
    // them as disabled, which pins down that the header mark does not reach them.
    const std::vector<int> all = {
        IDC_PRINT_FILE_NAME, IDC_PRINT_DATE_TIME,      IDC_PRINT_IDENTIFICATION,
        IDC_IDENTIFICATION,  IDC_IDENTIFICATION_LABEL, IDC_PRINT_FOOTER,
        IDC_LINE_LIMIT,      IDC_LINE_LIMIT_SPIN,      IDC_BINDING_NONE,
        IDC_BINDING_LEFT,    IDC_BINDING_INSIDE,       IDC_PRINT_HEADER};
    CDialogStart start;
    start.m_bHeader = test.m_bHeader;
    start.m_bIdentification = test.m_bIdentification;
    // The same text in each row, so that only the two marks can account for a difference in the
    // enabled states.
    start.m_strIdentification = "Jeanne";
    CDesktopUserServices boxes;
    CPageSetupDlg dlg(boxes);
    RunDialog(dlg, start,
              [&](CPageSetupDlg& d)
              {
                  for (int nId : all)
                  {
                      const bool bDisabled =
                          std::find(test.m_disabled.begin(), test.m_disabled.end(), nId) !=
                          test.m_disabled.end();
                      EXPECT_EQ(Item<QWidget>(&d, nId)->isEnabled(), !bDisabled)
                          << "control " << nId;
                  }
                  ClickCancel(&d);
              });
}

// The first row keeps the identification mark set while the header is off: its text and label must
// be disabled all the same, so the header has precedence. With the header on, the identification
// mark alone decides about those two.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageSetupEnableTest,
    ::testing::Values(
        CEnableCase{"HeaderOff",
                    0,
                    1,
                    {IDC_PRINT_FILE_NAME, IDC_PRINT_DATE_TIME, IDC_PRINT_IDENTIFICATION,
                     IDC_IDENTIFICATION, IDC_IDENTIFICATION_LABEL}},
        CEnableCase{
            "HeaderOnIdentificationOff", 1, 0, {IDC_IDENTIFICATION, IDC_IDENTIFICATION_LABEL}},
        CEnableCase{"HeaderAndIdentificationOn", 1, 1, {}}),
    [](const auto& testInfo) { return std::string(testInfo.param.m_pszName); });

TEST_F(PageSetupDlgTest, ClearingTheHeaderKeepsThePartMarks)
{
    CDialogStart start;
    start.m_bFileName = 1;
    // One part is off and two are on, so code that set or cleared all the parts together would be
    // noticed whichever way it went.
    start.m_bDateTime = 0;
    start.m_bIdentification = 1;
    start.m_strIdentification = "Jeanne";
    CDesktopUserServices boxes;
    CPageSetupDlg dlg(boxes);
    RunDialog(dlg, start,
              [](CPageSetupDlg& d)
              {
                  auto* pHeader = Item<QCheckBox>(&d, IDC_PRINT_HEADER);
                  auto* pFileName = Item<QCheckBox>(&d, IDC_PRINT_FILE_NAME);
                  auto* pDateTime = Item<QCheckBox>(&d, IDC_PRINT_DATE_TIME);
                  auto* pIdentification = Item<QCheckBox>(&d, IDC_PRINT_IDENTIFICATION);
                  auto* pText = Item<QLineEdit>(&d, IDC_IDENTIFICATION);

                  pHeader->click();
                  // The member changes at the click itself, not at OK.
                  EXPECT_EQ(d.m_bHeader, 0);
                  for (QCheckBox* pPart : {pFileName, pDateTime, pIdentification})
                      EXPECT_FALSE(pPart->isEnabled());
                  EXPECT_FALSE(pText->isEnabled());
                  EXPECT_TRUE(pFileName->isChecked());
                  EXPECT_FALSE(pDateTime->isChecked());
                  EXPECT_TRUE(pIdentification->isChecked());

                  pHeader->click();
                  for (QCheckBox* pPart : {pFileName, pDateTime, pIdentification})
                      EXPECT_TRUE(pPart->isEnabled());
                  // The text comes back as well because the identification box kept its mark while
                  // it was disabled; with that mark lost, the text would have stayed disabled.
                  EXPECT_TRUE(pText->isEnabled());
                  EXPECT_TRUE(pFileName->isChecked());
                  EXPECT_FALSE(pDateTime->isChecked());
                  EXPECT_TRUE(pIdentification->isChecked());

                  // The identification box alone switches its text and label.
                  pIdentification->click();
                  EXPECT_FALSE(pText->isEnabled());
                  EXPECT_FALSE(Item<QLabel>(&d, IDC_IDENTIFICATION_LABEL)->isEnabled());
                  EXPECT_TRUE(pFileName->isEnabled());
                  ClickCancel(&d);
              });
}

// One typed line count and what OK makes of it. Zero can stand for "refused" because it lies
// outside the accepted range.
struct CLineCountCase
{
    const char* m_pszName;
    const char* m_pszText;
    int m_nAccepted; // the member after OK, or 0 when the value is refused
    bool m_bRange;   // refused with the range message rather than the whole-number one
};

// Prints the row by its intent, so that a failing row names itself rather than its bytes.
void PrintTo(const CLineCountCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszName;
}

class PageSetupLineCountTest : public ::testing::TestWithParam<CLineCountCase>
{
protected:
    CModalWatchdog m_watchdog;
};

TEST_P(PageSetupLineCountTest, OkValidatesTheLineCount)
{
    const CLineCountCase& test = GetParam();
    CDesktopUserServices boxes;
    CPageSetupDlg dlg(boxes);
    // Declared out here because the script sets it and the test reads it after the dialog is gone.
    std::shared_ptr<CShownBox> pBox;
    bool bStayedOpen = false;
    bool bFocusedAndSelected = false;
    const int nResult =
        RunDialog(dlg, {},
                  [&](CPageSetupDlg& d)
                  {
                      auto* pLines = Item<QLineEdit>(&d, IDC_LINE_LIMIT);
                      pLines->setText(QString::fromUtf8(test.m_pszText));
                      // Armed before the click, since a refusal opens its message box from within
                      // click(), which returns only after the box has been answered.
                      pBox = AnswerNextMessageBox(&d);
                      ClickOk(&d);
                      // An accepted value has already closed the dialog, so there is nothing left
                      // to cancel.
                      if (!d.isVisible())
                          return;
                      bStayedOpen = true;
                      // Read before Cancel is clicked, while the dialog is still up. The whole
                      // refused text must be selected, so that the next key typed replaces it.
                      bFocusedAndSelected =
                          d.focusWidget() == pLines && pLines->selectedText() == pLines->text();
                      ClickCancel(&d);
                  });
    if (test.m_nAccepted != 0)
    {
        EXPECT_EQ(nResult, IDOK);
        EXPECT_FALSE(pBox->m_bShown);
        EXPECT_EQ(dlg.m_nLinesPerPage, test.m_nAccepted);
        return;
    }
    EXPECT_EQ(nResult, IDCANCEL);
    ASSERT_TRUE(pBox->m_bShown);
    EXPECT_TRUE(bStayedOpen);
    EXPECT_TRUE(bFocusedAndSelected);
    // A text that reads as a whole number but lies outside 40 to 100 gets the range message; a
    // text that is not a whole number gets the other one.
    EXPECT_EQ(pBox->m_strText, test.m_bRange ? IntRangeMessage(40, 100) : ParseIntMessage());
    EXPECT_EQ(pBox->m_strTitle, QStringLiteral("Brevoli"));
    EXPECT_EQ(pBox->m_icon, QMessageBox::Warning);
}

// Both ends of the range are tried from each side: 39 and 101 are refused, 40 and 100 pass. A
// number too long for a 32-bit integer, 99999999999, still counts as out of range and not as
// unreadable. Blanks are allowed around the digits but not between them, and digits of another
// script are refused like letters.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageSetupLineCountTest,
    ::testing::Values(
        CLineCountCase{"Lowest", "40", 40, false}, CLineCountCase{"Highest", "100", 100, false},
        CLineCountCase{"BlanksAndTabsAround", " \t 72\t ", 72, false},
        CLineCountCase{"PlusSign", "+50", 50, false},
        CLineCountCase{"LeadingZeros", "0075", 75, false},
        CLineCountCase{"BelowRange", "39", 0, true}, CLineCountCase{"AboveRange", "101", 0, true},
        CLineCountCase{"Negative", "-60", 0, true},
        CLineCountCase{"TooManyDigitsForAnInteger", "99999999999", 0, true},
        CLineCountCase{"Letters", "abc", 0, false}, CLineCountCase{"Empty", "", 0, false},
        CLineCountCase{"SignAlone", "-", 0, false}, CLineCountCase{"BlankInside", "6 6", 0, false},
        CLineCountCase{"TrailingLetter", "66x", 0, false},
        CLineCountCase{"Decimal", "66.0", 0, false},
        CLineCountCase{"NonLatinDigits", "\xd9\xa6\xd9\xa6", 0, false}),
    [](const auto& testInfo) { return std::string(testInfo.param.m_pszName); });

// A click on the header box copies the controls into the members one after another and stops at
// the first invalid one; the controls are then filled again from the members. What was stored
// before the stop survives, and what comes after it goes back to its earlier value.
TEST_F(PageSetupDlgTest, AClickAfterAnInvalidCountShowsTheLastStoredValuesAgain)
{
    CDialogStart start;
    start.m_nBinding = 1;
    start.m_bDateTime = 1;
    CDesktopUserServices boxes;
    CPageSetupDlg dlg(boxes);
    std::shared_ptr<CShownBox> pBox;
    RunDialog(dlg, start,
              [&](CPageSetupDlg& d)
              {
                  auto* pLines = Item<QLineEdit>(&d, IDC_LINE_LIMIT);
                  pLines->setText(QStringLiteral("abc"));
                  // These three clicks do not store anything yet. Their new states wait in the
                  // controls until the header click, which finds "abc" when it reaches the line
                  // count.
                  Item<QRadioButton>(&d, IDC_BINDING_NONE)->click();
                  Item<QCheckBox>(&d, IDC_PRINT_DATE_TIME)->click();
                  Item<QCheckBox>(&d, IDC_PRINT_FOOTER)->click();
                  // Armed before a click on a check box, not on OK: storing the controls is enough
                  // to raise the message.
                  pBox = AnswerNextMessageBox(&d);
                  Item<QCheckBox>(&d, IDC_PRINT_HEADER)->click();
                  // The fields before the line count were stored, those after it were not.
                  EXPECT_EQ(d.m_bHeader, 0);
                  EXPECT_EQ(d.m_bFooter, 0);
                  EXPECT_EQ(d.m_nLinesPerPage, 66);
                  EXPECT_EQ(d.m_nBinding, 1);
                  EXPECT_EQ(d.m_bDateTime, 1);
                  EXPECT_TRUE(Item<QRadioButton>(&d, IDC_BINDING_LEFT)->isChecked());
                  EXPECT_FALSE(Item<QRadioButton>(&d, IDC_BINDING_NONE)->isChecked());
                  EXPECT_TRUE(Item<QCheckBox>(&d, IDC_PRINT_DATE_TIME)->isChecked());
                  // Checked again from its member, yet disabled, because the header mark had
                  // already been stored as 0 when the line count failed.
                  EXPECT_FALSE(Item<QCheckBox>(&d, IDC_PRINT_DATE_TIME)->isEnabled());
                  EXPECT_EQ(pLines->text(), QStringLiteral("66"));
                  EXPECT_EQ(d.focusWidget(), pLines);
                  ClickCancel(&d);
              });
    ASSERT_TRUE(pBox->m_bShown);
    EXPECT_EQ(pBox->m_strText, ParseIntMessage());
}

TEST_F(PageSetupDlgTest, AnOverlongIdentificationIsShownWholeAndRefusedUntilShortened)
{
    CDialogStart start;
    start.m_bIdentification = 1;
    // 55 letters and one accented one make 56 characters, six over the limit of 50.
    start.m_strIdentification = std::string(55, 'a') + "é";
    CDesktopUserServices boxes;
    CPageSetupDlg dlg(boxes);
    std::shared_ptr<CShownBox> pBox;
    bool bStayedOpen = false;
    const int nResult =
        RunDialog(dlg, start,
                  [&](CPageSetupDlg& d)
                  {
                      auto* pText = Item<QLineEdit>(&d, IDC_IDENTIFICATION);
                      // A line edit cuts the text it is given to its maximum length, so a limit of
                      // 50 in force at this point would have lost the last six characters
                      // unnoticed.
                      EXPECT_EQ(pText->text(), QString::fromStdString(start.m_strIdentification));
                      pBox = AnswerNextMessageBox(&d);
                      ClickOk(&d);
                      bStayedOpen = d.isVisible();
                      EXPECT_EQ(d.focusWidget(), pText);
                      EXPECT_EQ(pText->selectedText(), pText->text());
                      // Typing cannot lengthen it; deleting can, and then the limit closes in.
                      pText->setCursorPosition(10);
                      // Placing the cursor has dropped the selection left by the refusal;
                      // otherwise this insert would have replaced the whole text instead of
                      // testing the length.
                      pText->insert(QStringLiteral("x"));
                      EXPECT_EQ(pText->text().size(), 56);
                      // Starting at position 10, six deletions leave the cursor at 4 and the text
                      // at 56 - 6 = 50 characters, exactly the limit.
                      for (int i = 0; i < 6; ++i)
                          pText->backspace();
                      EXPECT_EQ(pText->text().size(), 50);
                      pText->insert(QStringLiteral("x"));
                      EXPECT_EQ(pText->text().size(), 50);
                      ClickOk(&d);
                  });
    ASSERT_TRUE(pBox->m_bShown);
    EXPECT_TRUE(bStayedOpen);
    EXPECT_EQ(pBox->m_strText, MaxCharsMessage(50));
    EXPECT_EQ(pBox->m_icon, QMessageBox::Warning);
    EXPECT_EQ(nResult, IDOK);
    // 4 letters remain before the cursor and 55 - 10 = 45 after it, then the accented one: 50
    // characters. Neither "x" got in.
    EXPECT_EQ(dlg.m_strIdentification, std::string(4, 'a') + std::string(45, 'a') + "é");
}

TEST_F(PageSetupDlgTest, TypingStopsAtFiftyCharacters)
{
    CDialogStart start;
    start.m_bIdentification = 1;
    CDesktopUserServices boxes;
    CPageSetupDlg dlg(boxes);
    RunDialog(dlg, start,
              [&](CPageSetupDlg& d)
              {
                  auto* pText = Item<QLineEdit>(&d, IDC_IDENTIFICATION);
                  // insert() acts like typing and respects the maximum length, so 60 characters
                  // are cut to 50. The accented letter takes two bytes in UTF-8, which shows that
                  // the limit counts characters and not bytes.
                  pText->insert(QString(60, u'é'));
                  EXPECT_EQ(pText->text(), QString(50, u'é'));
                  ClickOk(&d);
              });
    EXPECT_EQ(dlg.m_strIdentification, QString(50, u'é').toStdString());
}

TEST_F(PageSetupDlgTest, ArrowsStepTheCountAndStopAtTheEndsOfTheRange)
{
    CDesktopUserServices boxes;
    CPageSetupDlg dlg(boxes);
    RunDialog(dlg, {},
              [](CPageSetupDlg& d)
              {
                  auto* pLines = Item<QLineEdit>(&d, IDC_LINE_LIMIT);
                  auto* pSpin = Item<CUpDownCtrl>(&d, IDC_LINE_LIMIT_SPIN);
                  EXPECT_EQ(pSpin->Lower(), 40);
                  EXPECT_EQ(pSpin->Upper(), 100);
                  pLines->setText(QStringLiteral("42"));
                  // Two steps lead from 42 to 40; the other three clicks must leave it there and
                  // not wrap round to 100.
                  for (int i = 0; i < 5; ++i)
                      pSpin->DownButton()->click();
                  EXPECT_EQ(pLines->text(), QStringLiteral("40"));
                  // The blanks must not keep the arrows from reading the number: 98 goes to 99,
                  // then 100, and the last three clicks change nothing.
                  pLines->setText(QStringLiteral(" 98 "));
                  for (int i = 0; i < 5; ++i)
                      pSpin->UpButton()->click();
                  EXPECT_EQ(pLines->text(), QStringLiteral("100"));
                  // The arrow keys in the field step it too.
                  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
                  QApplication::sendEvent(pLines, &down);
                  EXPECT_EQ(pLines->text(), QStringLiteral("99"));
                  // A value outside the range comes back to its nearest end.
                  pLines->setText(QStringLiteral("250"));
                  pSpin->UpButton()->click();
                  EXPECT_EQ(pLines->text(), QStringLiteral("100"));
                  ClickOk(&d);
              });
    EXPECT_EQ(dlg.m_nLinesPerPage, 100);
}

TEST_F(PageSetupDlgTest, ABindingNoButtonStandsForLeavesAllClearAndGivesMinusOne)
{
    CDialogStart start;
    // Stands for a value outside the three the buttons cover.
    start.m_nBinding = 7;
    CDesktopUserServices boxes;
    CPageSetupDlg dlg(boxes);
    const int nResult =
        RunDialog(dlg, start,
                  [](CPageSetupDlg& d)
                  {
                      for (int nId : {IDC_BINDING_NONE, IDC_BINDING_LEFT, IDC_BINDING_INSIDE})
                          EXPECT_FALSE(Item<QRadioButton>(&d, nId)->isChecked());
                      ClickOk(&d);
                  });
    EXPECT_EQ(nResult, IDOK);
    // With no button checked OK is still accepted, and -1 tells the caller that no choice was
    // made. The view's command depends on this to leave its own binding alone.
    EXPECT_EQ(dlg.m_nBinding, -1);
}

// The page setup command of the view, over a recording store.
class PageSetupCommandTest : public CViewFixture
{
protected:
    // Runs the command with fScript acting on the dialog; the script must end it.
    void Run(const std::function<void(CPageSetupDlg&)>& fScript)
    {
        auto pRan = OnNextModal(
            [&](QWidget* pModal)
            {
                // The hook receives whichever modal widget comes up next, so the type is checked
                // before the script touches it.
                auto* pDlg = qobject_cast<CPageSetupDlg*>(pModal);
                ASSERT_NE(pDlg, nullptr);
                fScript(*pDlg);
            });
        // Blocks until the script has ended the dialog; by the time it returns the view has
        // applied and saved the settings, or has left them alone.
        m_pView->OnOptionsPageSetup();
        EXPECT_TRUE(pRan->Ran()) << "the dialog never ran";
    }

    // Returns the store's value, or -1 when it is absent.
    int StoredInt(const char* pszEntry)
    {
        // Asking Contains() first keeps an absent entry apart from a stored 0, which
        // GetProfileInt() with its default of 0 could not do.
        return m_store.Contains(kSettings, pszEntry) ? m_store.GetProfileInt(kSettings, pszEntry, 0)
                                                     : -1;
    }

    // Expects the four values of a page setup save, in their order.
    void ExpectFullSave()
    {
        // The whole list is compared, so an extra write, a missing one or another order fails. A
        // save writes the four entries together, even if a single setting changed. Entries seeded
        // before OpenView() are not expected here.
        const std::vector<CMemoryProfileStore::CWrite> expected = {
            {"string", "Identification", "IdUsager"},
            {"int", kSettings, "LignesParPage"},
            {"int", kSettings, "Reliure"},
            {"int", kSettings, "EntetePied"}};
        EXPECT_EQ(m_store.m_writes, expected);
        EXPECT_TRUE(SummaryRebuilt());
    }

    // Callers must take a copy of the settings before the dialog runs; a reference to the view's
    // own settings would compare them with themselves.
    void ExpectNothingChanged(const CLayoutSettings& before)
    {
        EXPECT_EQ(m_pView->m_layout.m_settings, before);
        EXPECT_TRUE(m_store.m_writes.empty());
        EXPECT_FALSE(SummaryRebuilt());
    }
};

TEST_F(PageSetupCommandTest, TheDialogStartsFromTheViewsSettings)
{
    m_store.WriteProfileString("Identification", "IdUsager", "Jeanne");
    m_store.WriteProfileInt(kSettings, "LignesParPage", 80);
    m_store.WriteProfileInt(kSettings, "Reliure", BINDING_INSIDE);
    // One number carries all the marks. With this value the header, the file name and the
    // identification must come up checked, and the date and the footer clear.
    m_store.WriteProfileInt(kSettings, "EntetePied", 0x011010);
    // Comes after the seeding, because the view takes its settings from the store when it is
    // opened.
    OpenView();
    Run(
        [](CPageSetupDlg& d)
        {
            EXPECT_TRUE(Item<QCheckBox>(&d, IDC_PRINT_HEADER)->isChecked());
            EXPECT_TRUE(Item<QCheckBox>(&d, IDC_PRINT_FILE_NAME)->isChecked());
            EXPECT_FALSE(Item<QCheckBox>(&d, IDC_PRINT_DATE_TIME)->isChecked());
            EXPECT_TRUE(Item<QCheckBox>(&d, IDC_PRINT_IDENTIFICATION)->isChecked());
            EXPECT_FALSE(Item<QCheckBox>(&d, IDC_PRINT_FOOTER)->isChecked());
            EXPECT_EQ(Item<QLineEdit>(&d, IDC_IDENTIFICATION)->text(), QStringLiteral("Jeanne"));
            EXPECT_EQ(Item<QLineEdit>(&d, IDC_LINE_LIMIT)->text(), QStringLiteral("80"));
            EXPECT_TRUE(Item<QRadioButton>(&d, IDC_BINDING_INSIDE)->isChecked());
            ClickCancel(&d);
        });
}

TEST_F(PageSetupCommandTest, HeaderWithoutAnyPartIsStoredOff)
{
    OpenView();
    Run(
        [](CPageSetupDlg& d)
        {
            Item<QCheckBox>(&d, IDC_PRINT_FILE_NAME)->click();
            Item<QCheckBox>(&d, IDC_PRINT_DATE_TIME)->click();
            // The dialog itself lets a header with no parts stand; the mark is dropped only after
            // OK, as the view's setting shows below.
            EXPECT_TRUE(Item<QCheckBox>(&d, IDC_PRINT_HEADER)->isChecked());
            ClickOk(&d);
        });
    EXPECT_EQ(m_pView->m_layout.m_settings.m_bHeader, 0);
    ExpectFullSave();
    EXPECT_EQ(StoredInt("EntetePied"), 0x000103);
}

struct CIdentificationCase
{
    const char* m_pszName;
    const char* m_pszTyped;
    const char* m_pszStored;
    // The identification mark expected after the save, which can differ from the box: the script
    // checks the box in each row, but a text with nothing left after trimming turns the mark off.
    int m_bStoredOn;
};

// Prints the row by its intent, so that a failing row names itself rather than its bytes.
void PrintTo(const CIdentificationCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszName;
}

// The base fixture is already a gtest Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PageSetupIdentificationTest : public PageSetupCommandTest,
                                    public ::testing::WithParamInterface<CIdentificationCase>
{
};

TEST_P(PageSetupIdentificationTest, TheIdentificationIsTrimmedAtItsStartOnly)
{
    const CIdentificationCase& test = GetParam();
    OpenView();
    Run(
        [&](CPageSetupDlg& d)
        {
            // The box is off in a freshly opened view, so this click turns the identification on
            // and enables its text before the text is set.
            Item<QCheckBox>(&d, IDC_PRINT_IDENTIFICATION)->click();
            Item<QLineEdit>(&d, IDC_IDENTIFICATION)->setText(QString::fromUtf8(test.m_pszTyped));
            ClickOk(&d);
        });
    ExpectFullSave();
    EXPECT_EQ(m_pView->m_layout.m_settings.m_strIdentification, test.m_pszStored);
    EXPECT_EQ(m_pView->m_layout.m_settings.m_bIdentification, test.m_bStoredOn);
    EXPECT_EQ(m_store.GetProfileString("Identification", "IdUsager", "absent"), test.m_pszStored);
    // The 0x10 bit of the packed number is the identification mark, so the store must agree with
    // the view's setting.
    EXPECT_EQ(StoredInt("EntetePied") & 0x10, test.m_bStoredOn ? 0x10 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PageSetupIdentificationTest,
                         ::testing::Values(CIdentificationCase{"Empty", "", "", 0},
                                           CIdentificationCase{"BlanksOnly", "  \t  ", "", 0},
                                           CIdentificationCase{"BlanksAround", "  Jeanne Dupont  ",
                                                               "Jeanne Dupont  ", 1},
                                           CIdentificationCase{"Accented", "Hélène", "Hélène", 1}),
                         [](const auto& testInfo)
                         { return std::string(testInfo.param.m_pszName); });

TEST_F(PageSetupCommandTest, AnUnchangedOkWritesNothing)
{
    // The trailing blanks are deliberate: they must pass through the view and the dialog
    // unchanged, or the OK below would count as a change.
    m_store.WriteProfileString("Identification", "IdUsager", "Jeanne  ");
    m_store.WriteProfileInt(kSettings, "EntetePied", 0x111113);
    OpenView();
    const CLayoutSettings before = m_pView->m_layout.m_settings;
    // Stored into the members by the clicks, then set back as it was.
    Run(
        [](CPageSetupDlg& d)
        {
            // Each click stores the controls, so the header member goes from 1 to 0 and back to 1.
            // What counts at OK is the values compared with the view's, not whether a control was
            // touched.
            Item<QCheckBox>(&d, IDC_PRINT_HEADER)->click();
            Item<QCheckBox>(&d, IDC_PRINT_HEADER)->click();
            ClickOk(&d);
        });
    ExpectNothingChanged(before);
}

// The typed text is compared with the view's before its leading blanks are removed. "   Jeanne"
// therefore differs and triggers a full save, although the trimmed result equals the old settings.
TEST_F(PageSetupCommandTest, AddingLeadingBlanksCountsAsAChange)
{
    m_store.WriteProfileString("Identification", "IdUsager", "Jeanne");
    m_store.WriteProfileInt(kSettings, "EntetePied", 0x111113);
    OpenView();
    const CLayoutSettings before = m_pView->m_layout.m_settings;
    Run(
        [](CPageSetupDlg& d)
        {
            Item<QLineEdit>(&d, IDC_IDENTIFICATION)->setText(QStringLiteral("   Jeanne"));
            ClickOk(&d);
        });
    ExpectFullSave();
    EXPECT_EQ(m_pView->m_layout.m_settings, before);
    EXPECT_EQ(m_store.GetProfileString("Identification", "IdUsager", ""), "Jeanne");
    EXPECT_EQ(StoredInt("EntetePied"), 0x111113);
}

TEST_F(PageSetupCommandTest, AnyWayOutButOkChangesNothing)
{
    OpenView();
    // Taken once for the three exits, so a change that slipped through on one of them would also
    // show in the rounds after it.
    const CLayoutSettings before = m_pView->m_layout.m_settings;
    const std::vector<std::function<void(CPageSetupDlg&)>> exits = {
        [](CPageSetupDlg& d) { ClickCancel(&d); },
        [](CPageSetupDlg& d)
        {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&d, &escape);
        },
        [](CPageSetupDlg& d) { d.close(); },
    };
    for (const auto& fExit : exits)
    {
        Run(
            [&](CPageSetupDlg& d)
            {
                // Clicks on the header and identification boxes store every control.
                Item<QLineEdit>(&d, IDC_LINE_LIMIT)->setText(QStringLiteral("50"));
                Item<QRadioButton>(&d, IDC_BINDING_LEFT)->click();
                Item<QCheckBox>(&d, IDC_PRINT_FOOTER)->click();
                Item<QCheckBox>(&d, IDC_PRINT_IDENTIFICATION)->click();
                Item<QLineEdit>(&d, IDC_IDENTIFICATION)->setText(QStringLiteral("Jeanne"));
                Item<QCheckBox>(&d, IDC_PRINT_HEADER)->click();
                // Proves that the dialog's members really had changed before the exit. Without it,
                // the test would also pass if the clicks had stored nothing.
                EXPECT_EQ(d.m_nLinesPerPage, 50);
                EXPECT_EQ(d.m_strIdentification, "Jeanne");
                fExit(d);
            });
        ExpectNothingChanged(before);
    }
}

TEST_F(PageSetupCommandTest, ANewLineCountRepaginates)
{
    OpenView();
    Run(
        [](CPageSetupDlg& d)
        {
            // The low end of the accepted range, and different from the default count, so that the
            // pages have to be worked out again.
            Item<QLineEdit>(&d, IDC_LINE_LIMIT)->setText(QStringLiteral("40"));
            Item<QRadioButton>(&d, IDC_BINDING_INSIDE)->click();
            ClickOk(&d);
        });
    ExpectFullSave();
    EXPECT_EQ(m_pView->m_layout.m_settings.m_nLinesPerPage, 40);
    EXPECT_EQ(StoredInt("LignesParPage"), 40);
    EXPECT_EQ(StoredInt("Reliure"), BINDING_INSIDE);
    CPageTable expected;
    // Paginates the same document separately, with 40 lines and the view's break mode, to get the
    // page table expected. Comparing the page starts as well as the count catches a table that has
    // the right number of pages but breaks in the wrong places.
    Paginate(m_doc.m_lines, m_doc.m_lines.GetSize(), 40, m_pView->m_layout.m_settings.m_nBreakMode,
             expected);
    EXPECT_EQ(m_pView->m_layout.m_pages.m_pageStart, expected.m_pageStart);
    EXPECT_EQ(m_pView->m_layout.m_pages.m_nPageCount, expected.m_nPageCount);
}

TEST_F(PageSetupCommandTest, NoBindingChosenKeepsTheViewsBinding)
{
    OpenView();
    // Only a value set outside the store can be out of range: loading brings it to none.
    m_pView->m_layout.m_settings.m_nBinding = 7;
    // The dialog answers -1 for the binding. The view must read that as "keep mine" and find no
    // difference, hence no write at all.
    Run([](CPageSetupDlg& d) { ClickOk(&d); });
    EXPECT_EQ(m_pView->m_layout.m_settings.m_nBinding, 7);
    EXPECT_TRUE(m_store.m_writes.empty());

    // Now another setting changes, so the save does take place, and the binding must still come
    // out as 7 and not as the dialog's -1.
    Run(
        [](CPageSetupDlg& d)
        {
            Item<QCheckBox>(&d, IDC_PRINT_FOOTER)->click();
            ClickOk(&d);
        });
    EXPECT_EQ(m_pView->m_layout.m_settings.m_bFooter, 0);
    EXPECT_EQ(m_pView->m_layout.m_settings.m_nBinding, 7);
    ExpectFullSave();
}

TEST(OptionsMenu, TheMenuEntriesRunBothDialogsOnTheFramesView)
{
    // A local one, as this test has no fixture. Being declared first, it is destroyed last and
    // outlives the frame.
    CModalWatchdog watchdog;
    CMemoryProfileStore store;
    CBrevoliDoc doc;
    doc.DeleteContents();
    doc.Serialize(CSourceText(SampleSource()));
    // Declared before the frame, which is built from its context, so that it is destroyed after
    // the frame.
    CTestShell shell;
    CMainFrame frame(shell.Context(store));
    frame.View()->OnInitialUpdate(&doc);
    frame.show();

    auto pPageSetup = OnNextModal(
        [](QWidget* pModal)
        {
            EXPECT_EQ(pModal->objectName(), QStringLiteral("IDD_131"));
            Item<QLineEdit>(pModal, IDC_LINE_LIMIT)->setText(QStringLiteral("50"));
            ClickOk(pModal);
        });
    // trigger() runs the command directly and returns only when the dialog has closed, which is
    // why the script is armed above it.
    frame.Action(ID_OPTIONS_PAGE_SETUP)->trigger();
    EXPECT_TRUE(pPageSetup->Ran());
    EXPECT_EQ(frame.View()->m_layout.m_settings.m_nLinesPerPage, 50);
    // The default of -1 would show through if the entry had not been written.
    EXPECT_EQ(store.GetProfileInt(kSettings, "LignesParPage", -1), 50);

    auto pAutoBreaks = OnNextModal(
        [](QWidget* pModal)
        {
            EXPECT_EQ(pModal->objectName(), QStringLiteral("IDD_132"));
            // The button is named by its bare number; the break mode checked at the end shows
            // which choice it makes.
            Item<QRadioButton>(pModal, 1010)->click();
            ClickOk(pModal);
        });
    frame.Action(ID_OPTIONS_AUTO_BREAKS)->trigger();
    EXPECT_TRUE(pAutoBreaks->Ran());
    EXPECT_EQ(frame.View()->m_layout.m_settings.m_nBreakMode, BREAK_ANYWHERE);
}
