/*
 * Checks where the view places its labels, what they say about a small listing and how the page
 * diagram beside them is painted. The fixture loads a four-line document and gives the view a
 * fixed size; OnInitialUpdate then ties the document to the view's layout and fills the labels.
 * Once that is done, a test can change the layout's settings directly and call UpdateSummary to
 * bring the view up to date.
 */
#include "core/listing/BrevoliDoc.h"
#include "core/settings/ProfileStore.h"
#include "support/ui/AppFixture.h"
#include "ui/platform/DialogUnits.h"
#include "ui/shell/BrevoliView.h"

#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

namespace
{
class BrevoliViewTest : public ::testing::Test
{
protected:
    BrevoliViewTest()
    {
        m_doc.DeleteContents();
        m_doc.Serialize(CSourceText("int a;\n////\nint b;\nint c;\n"));
        // PaintsThePageDiagram reads single pixels at fixed coordinates, which are right for this
        // size only.
        m_view.resize(520, 300);
    }

    QLabel* Label(const char* pszName) const
    {
        return m_view.findChild<QLabel*>(QString::fromLatin1(pszName));
    }

    // RGB32 pixels read back with full alpha, so they compare equal to qRgb() values whatever
    // format the grab had.
    QImage Picture() { return m_view.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // The order matters: the view is built from the shell and the store, and its layout points to
    // the document, so it comes last and is destroyed first.
    CMemoryProfileStore m_store;
    CTestShell m_shell;
    CBrevoliDoc m_doc;
    CBrevoliView m_view{m_shell.Context(m_store)};
};

TEST_F(BrevoliViewTest, StaticTextsStandAtTheirDialogUnitPlaces)
{
    const CDialogUnits units(DialogFont(10));
    struct CCase
    {
        const char* m_pszName;
        // The box is in dialog units: left, top, width and height, in the order in which Rect
        // takes them.
        int m_nId, x, y, cx, cy;
    };
    const CCase cases[] = {
        {"IDC_HEADER_FOOTER", 1004, 7, 89, 234, 37}, {"IDC_SPECIFIED_BREAKS", 1022, 7, 7, 162, 8},
        {"IDC_ADDED_BREAKS", 1023, 7, 25, 162, 10},  {"IDC_LINES_PER_PAGE", 1024, 7, 43, 162, 18},
        {"IDC_PAGE_COUNT", 1025, 7, 71, 162, 8},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszName);
        QLabel* pLabel = Label(c.m_pszName);
        ASSERT_NE(pLabel, nullptr);
        EXPECT_EQ(pLabel->property("id").toInt(), c.m_nId);
        EXPECT_EQ(pLabel->geometry(), units.Rect(c.x, c.y, c.cx, c.cy));
        EXPECT_EQ(pLabel->alignment(), Qt::AlignLeft | Qt::AlignTop);
        // The counters stay left of the diagram.
        if (c.m_nId != 1004)
        {
            // The label left out, 1004, is 234 units wide against 162 for the counters.
            EXPECT_LT(pLabel->geometry().right(), 365);
        }
    }
}

TEST_F(BrevoliViewTest, InitialUpdateShowsTheSummaryOfTheListing)
{
    // Starts at the opposite of the value expected below, which shows that the initial update sets
    // it. The footer and binding settings are kept and show up in the text.
    m_view.m_layout.m_bUnfiltered = false;
    m_view.m_layout.m_settings.m_bFooter = 0;
    m_view.m_layout.m_settings.m_nBinding = 2;
    m_view.OnInitialUpdate(&m_doc);

    EXPECT_EQ(m_view.m_layout.m_pDoc, &m_doc);
    EXPECT_EQ(m_view.m_layout.LineCount(), 4);
    EXPECT_TRUE(m_view.m_layout.m_bUnfiltered);
    EXPECT_EQ(Label("IDC_SPECIFIED_BREAKS")->text(),
              QStringLiteral("Nombre de sauts de page spécifiés avec //// : 1"));
    EXPECT_EQ(Label("IDC_ADDED_BREAKS")->text(),
              QStringLiteral("Nombre de sauts de page ajoutés : 0"));
    EXPECT_EQ(Label("IDC_LINES_PER_PAGE")->text(),
              QStringLiteral("Nombre maximum de lignes par page : 66\n(en-tête et pied de page "
                             "non compris)"));
    // The one //// line splits the listing into 2 pages; four lines are far below the limit of 66,
    // so no break is added.
    EXPECT_EQ(Label("IDC_PAGE_COUNT")->text(), QStringLiteral("Nombre total de pages : 2"));
    EXPECT_EQ(Label("IDC_HEADER_FOOTER")->text(),
              QStringLiteral("En-tête sans identification personnelle...\nPied de page "
                             "désactivé.\nMarge de reliure intérieure."));
}

// The painted diagram: a white page, a header rule, and the black strip only with a binding.
TEST_F(BrevoliViewTest, PaintsThePageDiagram)
{
    m_view.OnInitialUpdate(&m_doc);
    QImage picture = Picture();
    EXPECT_EQ(picture.pixel(400, 120), qRgb(255, 255, 255));
    EXPECT_EQ(picture.pixel(470, 22), qRgb(0, 0, 0)) << "header rule";
    EXPECT_EQ(picture.pixel(435, 50), qRgb(0, 0, 0)) << "dimension line";
    EXPECT_NE(picture.pixel(367, 100), qRgb(0, 0, 0));

    m_view.m_layout.m_settings.m_bHeader = 0;
    m_view.m_layout.m_settings.m_nBinding = 1;
    // The settings were written past the view, so it has to be told before the next picture; the
    // earlier picture is a copy and does not change.
    m_view.UpdateSummary();
    picture = Picture();
    EXPECT_EQ(picture.pixel(470, 22), qRgb(255, 255, 255)) << "no header rule";
    EXPECT_EQ(picture.pixel(367, 100), qRgb(0, 0, 0)) << "binding strip";
}
} // namespace
