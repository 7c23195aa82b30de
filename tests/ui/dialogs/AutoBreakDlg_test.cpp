/*
 * Drives the automatic page-break command of a view through its real modal dialog and checks what
 * the command leaves behind. A script is armed first, the command then opens the dialog, and the
 * script clicks a button and ends it. Afterwards the tests compare the view's settings, the writes
 * recorded by the store and the page table. A changed mode must be written once and repaginate; an
 * unchanged or cancelled one must leave no trace.
 */
#include "ui/dialogs/AutoBreakDlg.h"

#include "support/ui/DlgTestSupport.h"

#include <QPushButton>
#include <QRadioButton>

#include <vector>

namespace
{
const char* const kSettings = "Paramètres";
// Listed in the order of the modes, so a button's index is its mode: IDC_BREAK_ANYWHERE is 0 and
// IDC_BREAK_BLANK_OR_STAR_OR_SLASH is 2.
const std::vector<int> kButtons = {IDC_BREAK_ANYWHERE, IDC_BREAK_BLANK_OR_STAR,
                                   IDC_BREAK_BLANK_OR_STAR_OR_SLASH, IDC_BREAK_STAR_ONLY};

// Returns the identifiers of the checked buttons.
std::vector<int> Checked(QWidget* pDialog)
{
    std::vector<int> checked;
    for (int nId : kButtons)
        if (Item<QRadioButton>(pDialog, nId)->isChecked())
            checked.push_back(nId);
    return checked;
}
} // namespace

// The automatic page-break command of the view, over a recording store.
class AutoBreakCommandTest : public CViewFixture
{
protected:
    // Runs the command with fScript acting on the dialog; the script must end it.
    void Run(const std::function<void(CAutoBreakDlg&)>& fScript)
    {
        // Armed before the command, because the command does not return until the dialog has
        // ended. For the same reason the script can be captured by reference.
        auto pRan = OnNextModal(
            [&](QWidget* pModal)
            {
                auto* pDlg = qobject_cast<CAutoBreakDlg*>(pModal);
                ASSERT_NE(pDlg, nullptr);
                fScript(*pDlg);
            });
        m_pView->OnOptionsAutoBreaks();
        EXPECT_TRUE(pRan->Ran()) << "the dialog never ran";
    }

    // Chooses the button with the given identifier and confirms.
    void Choose(int nId)
    {
        Run(
            [nId](CAutoBreakDlg& d)
            {
                Item<QRadioButton>(&d, nId)->click();
                Item<QPushButton>(&d, IDOK)->click();
            });
    }

    // The settings in before must be copied after OpenView, since opening the view loads them from
    // the store.
    void ExpectNothingChanged(const CLayoutSettings& before)
    {
        EXPECT_EQ(m_pView->m_layout.m_settings, before);
        EXPECT_TRUE(m_store.m_writes.empty());
        EXPECT_FALSE(SummaryRebuilt());
    }
};

TEST_F(AutoBreakCommandTest, OpensOnTheCurrentModeWithItsTemplate)
{
    OpenView();
    Run(
        [](CAutoBreakDlg& d)
        {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Sauts de page automatiques"));
            EXPECT_EQ(d.objectName(), QStringLiteral("IDD_132"));
            // The expected size is worked out from dialog units and the dialog font, so the check
            // does not depend on the font's size in pixels.
            const CDialogUnits units(DialogFont(8));
            EXPECT_EQ(d.size(), QSize(units.X(256), units.Y(117)));
            EXPECT_EQ(Checked(&d), std::vector<int>{IDC_BREAK_STAR_ONLY});
            EXPECT_EQ(Item<QRadioButton>(&d, IDC_BREAK_STAR_ONLY)->text(),
                      QStringLiteral("au &début d'une fonction commentée avec /*****"));
            EXPECT_EQ(
                Item<QRadioButton>(&d, IDC_BREAK_BLANK_OR_STAR_OR_SLASH)->text(),
                QStringLiteral("après une ligne blanche ou au début d'une &fonction commentée "
                               "par /**** ou /////..."));
            EXPECT_TRUE(Item<QPushButton>(&d, IDOK)->isDefault());
            EXPECT_EQ(Item<QPushButton>(&d, IDCANCEL)->text(), QStringLiteral("Annuler"));
            // Tab enters the group at the checked button.
            EXPECT_EQ(d.focusWidget(), Item<QRadioButton>(&d, IDC_BREAK_STAR_ONLY));
            Item<QPushButton>(&d, IDCANCEL)->click();
        });
}

// The mode is the lowest hexadecimal digit of the flags word. Going from the default mode to mode
// 0 gives 0x111100, with the other digits keeping their default values.
TEST_F(AutoBreakCommandTest, FirstStrategyFromAnEmptyStoreStoresOnlyTheFlagsWord)
{
    OpenView();
    Choose(IDC_BREAK_ANYWHERE);
    EXPECT_EQ(m_pView->m_layout.m_settings.m_nBreakMode, BREAK_ANYWHERE);
    const std::vector<CMemoryProfileStore::CWrite> expected = {{"int", kSettings, "EntetePied"}};
    EXPECT_EQ(m_store.m_writes, expected);
    EXPECT_EQ(m_store.GetProfileInt(kSettings, "EntetePied", -1), 0x111100);
    EXPECT_TRUE(SummaryRebuilt());
}

TEST_F(AutoBreakCommandTest, TheModeIsTheButtonsPositionAndRepaginates)
{
    struct CCase
    {
        int m_nId;
        int m_nMode;
    };
    OpenView();
    // The view opens on BREAK_STAR_ONLY and each case differs from the one before it. A mode
    // repeated in a row would write nothing and break the count of one write.
    for (CCase test : {CCase{IDC_BREAK_BLANK_OR_STAR, BREAK_BLANK_OR_STAR},
                       CCase{IDC_BREAK_ANYWHERE, BREAK_ANYWHERE},
                       CCase{IDC_BREAK_BLANK_OR_STAR_OR_SLASH, BREAK_BLANK_OR_STAR_OR_SLASH},
                       CCase{IDC_BREAK_STAR_ONLY, BREAK_STAR_ONLY}})
    {
        m_store.m_writes.clear();
        Choose(test.m_nId);
        EXPECT_EQ(m_pView->m_layout.m_settings.m_nBreakMode, test.m_nMode)
            << "button " << test.m_nId;
        EXPECT_EQ(m_store.GetProfileInt(kSettings, "EntetePied", -1), 0x111100 + test.m_nMode);
        EXPECT_EQ(m_store.m_writes.size(), 1u);
        // The expected pages come from a separate run of Paginate over the same lines, so a view
        // that stored the mode but kept its old pages would fail.
        CPageTable expected;
        Paginate(m_doc.m_lines, m_doc.m_lines.GetSize(),
                 m_pView->m_layout.m_settings.m_nLinesPerPage, test.m_nMode, expected);
        EXPECT_EQ(m_pView->m_layout.m_pages.m_pageStart, expected.m_pageStart)
            << "button " << test.m_nId;
        EXPECT_EQ(m_pView->m_layout.m_pages.m_nAddedBreaks, expected.m_nAddedBreaks);
    }
}

// Three ways to change nothing: confirming the current mode, cancelling after a click on another
// button, and closing the window after such a click.
TEST_F(AutoBreakCommandTest, TheSameModeOrCancelChangesNothing)
{
    OpenView();
    const CLayoutSettings before = m_pView->m_layout.m_settings;
    Choose(IDC_BREAK_STAR_ONLY);
    ExpectNothingChanged(before);
    Run(
        [](CAutoBreakDlg& d)
        {
            Item<QRadioButton>(&d, IDC_BREAK_ANYWHERE)->click();
            Item<QPushButton>(&d, IDCANCEL)->click();
        });
    ExpectNothingChanged(before);
    Run(
        [](CAutoBreakDlg& d)
        {
            Item<QRadioButton>(&d, IDC_BREAK_ANYWHERE)->click();
            d.close();
        });
    ExpectNothingChanged(before);
}

TEST_F(AutoBreakCommandTest, AModeNoButtonStandsForIsKeptUntilTheUserChooses)
{
    OpenView();
    // Loading brings a stored 4 to 15 into range; a mode set otherwise may still be outside it.
    m_pView->m_layout.m_settings.m_nBreakMode = 9;
    Run(
        [](CAutoBreakDlg& d)
        {
            EXPECT_TRUE(Checked(&d).empty());
            Item<QPushButton>(&d, IDOK)->click();
        });
    // With no button checked, OK must not replace 9 by a mode the user did not pick.
    EXPECT_EQ(m_pView->m_layout.m_settings.m_nBreakMode, 9);
    EXPECT_TRUE(m_store.m_writes.empty());
    Choose(IDC_BREAK_BLANK_OR_STAR_OR_SLASH);
    EXPECT_EQ(m_store.GetProfileInt(kSettings, "EntetePied", -1), 0x111102);
}

TEST_F(AutoBreakCommandTest, AHandEditedModeOpensOnTheModeItPaginatesAs)
{
    // The lowest digit, C, is 12 and matches no button. The view opens on BREAK_BLANK_OR_STAR
    // instead, and OK on that mode counts as unchanged, so the stored word is not rewritten.
    m_store.WriteProfileInt(kSettings, "EntetePied", 0x11110C);
    OpenView();
    Run(
        [](CAutoBreakDlg& d)
        {
            EXPECT_EQ(Checked(&d), std::vector<int>{IDC_BREAK_BLANK_OR_STAR});
            Item<QPushButton>(&d, IDOK)->click();
        });
    EXPECT_TRUE(m_store.m_writes.empty());
}
