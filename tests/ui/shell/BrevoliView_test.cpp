/*
 * Checks a listing summary view through its labels, its layout settings and its painted pixels.
 * The fixture loads a four-line document and builds the view on a test shell and an in-memory
 * store. Tests hand a document to OnInitialUpdate, then read label texts by object name or grab
 * the widget as an image. Settings written straight into the layout are followed by
 * OnInitialUpdate or UpdateSummary before the results are checked.
 */
#include "core/listing/BrevoliDoc.h"
#include "core/settings/ProfileStore.h"
#include "support/ui/AppFixture.h"
#include "ui/platform/DialogUnits.h"
#include "ui/shell/BrevoliView.h"
#include "ui/shell/ListingLoad.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
class BrevoliViewTest : public ::testing::Test
{
protected:
    BrevoliViewTest()
    {
        m_doc.DeleteContents();
        // The "////" line counts as a line of the listing and also as a page break, so these four
        // lines give one specified break and two pages in the summary.
        m_doc.Serialize(CSourceText("int a;\n////\nint b;\nint c;\n"));
        m_view.resize(520, 300);
    }

    QLabel* Label(const char* pszName) const
    {
        return m_view.findChild<QLabel*>(QString::fromLatin1(pszName));
    }

    // RGB32 pixels are opaque, so they compare equal to qRgb values, whose alpha is 255.
    QImage Picture() { return m_view.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // The order matters: the view's initializer uses the store and the shell, and the view's
    // layout keeps a pointer to the document. Members are destroyed in reverse, so the view goes
    // first.
    CMemoryProfileStore m_store;
    CTestShell m_shell;
    CBrevoliDoc m_doc;
    CBrevoliView m_view{m_shell.Context(m_store)};
};

TEST_F(BrevoliViewTest, StaticTextsStandAtTheirDialogUnitPlaces)
{
    // The table holds dialog units; the expected rectangles are converted to pixels with this
    // font, so a label built with another font size would not match.
    const CDialogUnits units(DialogFont(10));
    struct CCase
    {
        const char* m_pszName;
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
            EXPECT_LT(pLabel->geometry().right(), 365);
        }
    }
}

TEST_F(BrevoliViewTest, InitialUpdateShowsTheSummaryOfTheListing)
{
    // Starting from false makes the later check prove that OnInitialUpdate sets the flag. The
    // footer and binding values are kept and choose the last two lines of the header and footer
    // label.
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
    EXPECT_EQ(Label("IDC_PAGE_COUNT")->text(), QStringLiteral("Nombre total de pages : 2"));
    EXPECT_EQ(Label("IDC_HEADER_FOOTER")->text(),
              QStringLiteral("En-tête sans identification personnelle...\nPied de page "
                             "désactivé.\nMarge de reliure intérieure."));
}

TEST_F(BrevoliViewTest, TheSourcesEditorConfigTabWidthIsSaidBelowTheSummary)
{
    // Read as the window reads a file: its .editorconfig applies (the window stores no tab
    // width of its own), and the summary says so, whether the view takes the reading's pages or
    // paginates again; a file without one says nothing of tabs.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The local QFile closes when the lambda returns, so the bytes are on disk before the listing
    // is read. ASSERT_TRUE would not compile here, because it returns no value from a lambda that
    // must return a string.
    const auto write = [&dir](const char* pszName, const QByteArray& bytes)
    {
        QFile file(dir.filePath(QString::fromUtf8(pszName)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName().toStdString();
    };
    // The root line stops the search for settings in parent folders. The section matches a.c but
    // not a.h, so the same leading tab becomes 8 spaces in the first and 4 in the second.
    write(".editorconfig", "root = true\n[*.c]\nindent_style = tab\nindent_size = 8\n");
    const std::string strTabbed = write("a.c", "\tint a;\n");
    const std::string strPlain = write("a.h", "\tint a;\n");
    for (const bool bTakePages : {true, false})
    {
        SCOPED_TRACE(bTakePages);
        CBrevoliDoc doc;
        CReadPages pages;
        ASSERT_EQ(ReadListingForWindow(OpenListing, strTabbed,
                                       m_view.m_layout.m_settings.m_nLinesPerPage,
                                       m_view.m_layout.m_settings.m_nBreakMode, doc, pages),
                  "");
        EXPECT_EQ(doc.m_lines[0], std::string(8, ' ') + "int a;");
        m_view.OnInitialUpdate(&doc, bTakePages ? &pages : nullptr);
        EXPECT_EQ(Label("summaryMeasures")->text(),
                  QStringLiteral("Tabulations de 8 colonnes (.editorconfig)"));

        CBrevoliDoc plain;
        ASSERT_EQ(ReadListingForWindow(OpenListing, strPlain,
                                       m_view.m_layout.m_settings.m_nLinesPerPage,
                                       m_view.m_layout.m_settings.m_nBreakMode, plain, pages),
                  "");
        EXPECT_EQ(plain.m_lines[0], std::string(4, ' ') + "int a;");
        m_view.OnInitialUpdate(&plain, bTakePages ? &pages : nullptr);
        EXPECT_EQ(Label("summaryMeasures")->text(), QString());
        m_view.OnInitialUpdate(&m_doc); // the documents of this pass end here
    }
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
    // The settings were changed directly in the layout, so the view is told to update before the
    // second picture is taken.
    m_view.UpdateSummary();
    picture = Picture();
    EXPECT_EQ(picture.pixel(470, 22), qRgb(255, 255, 255)) << "no header rule";
    EXPECT_EQ(picture.pixel(367, 100), qRgb(0, 0, 0)) << "binding strip";
}
} // namespace
