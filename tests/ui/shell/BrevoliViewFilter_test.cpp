#include "core/listing/BrevoliDoc.h"
#include "core/settings/ProfileStore.h"
#include "support/ui/AppFixture.h"
#include "ui/shell/BrevoliApp.h"
#include "ui/shell/BrevoliView.h"
#include "ui/shell/CommandIds.h"
#include "ui/shell/MainFrame.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

QByteArray ReadFixture(const char* pszName)
{
    QFile file(QString::fromUtf8(BREVOLI_TEST_DATA_DIR) + QLatin1Char('/') +
               QLatin1String(pszName));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

class BrevoliViewFilterTest : public CAppFixture<>
{
protected:
    // Opens the file as the command line does and returns the filter's toolbar and menu action.
    QAction* Open(const QString& strPath)
    {
        EXPECT_TRUE(m_app.InitInstance({strPath}));
        if (m_app.MainFrame() == nullptr)
            return nullptr;
        return m_app.MainFrame()->findChild<QAction*>(QStringLiteral("ID_FILE_OMIT_UNMODIFIED"));
    }

    Lines Listing() const { return m_app.Document()->m_lines.ToVector(); }
    CBrevoliView& View() const { return *m_app.View(); }
    QString PageCountText() const
    {
        return View().findChild<QLabel*>(QStringLiteral("IDC_PAGE_COUNT"))->text();
    }
};

TEST_F(BrevoliViewFilterTest, FilterThenRestoreThroughTheCommand)
{
    const QString strPath = Write(QStringLiteral("demo.cpp"), ReadFixture("filter_example.cpp"));
    QAction* pAction = Open(strPath);
    ASSERT_NE(pAction, nullptr);
    const Lines complete = Listing();
    ASSERT_EQ(complete.size(), 17u);
    EXPECT_FALSE(pAction->isChecked());

    pAction->trigger();
    EXPECT_EQ(View().m_layout.LineCount(), 11);
    EXPECT_EQ(Listing().size(), 11u);
    EXPECT_EQ(Listing()[7], "int CDemo::Count() const");
    EXPECT_EQ(m_app.Document()->m_nTotalLines, 17);
    EXPECT_FALSE(View().m_layout.m_bUnfiltered);
    EXPECT_TRUE(pAction->isChecked());

    pAction->trigger();
    EXPECT_EQ(Listing(), complete);
    EXPECT_EQ(View().m_layout.LineCount(), 17);
    EXPECT_TRUE(View().m_layout.m_bUnfiltered);
    EXPECT_FALSE(pAction->isChecked());
    EXPECT_TRUE(m_services.m_messages.isEmpty());
}

TEST_F(BrevoliViewFilterTest, RemovalRepaginates)
{
    // 30 functions of 10 lines: three pages of 66 lines before, one page after.
    QByteArray bytes = "// kept\n";
    for (int i = 0; i < 30; ++i)
        bytes += "void C::F" + QByteArray::number(i) +
                 "()\n{\n    a();\n    b();\n    c();\n"
                 "    d();\n    e();\n    f();\n}\n\n";
    QAction* pAction = Open(Write(QStringLiteral("many.cpp"), bytes));
    ASSERT_NE(pAction, nullptr);
    const QString strBefore = PageCountText();
    pAction->trigger();
    EXPECT_EQ(Listing(), Lines{"// kept"});
    EXPECT_NE(PageCountText(), strBefore);
    EXPECT_EQ(View().m_layout.m_pages.m_nPageCount, 1);
}

TEST_F(BrevoliViewFilterTest, RestoreReadsTheFileAsItIsNow)
{
    const QString strPath = Write(QStringLiteral("demo.cpp"), ReadFixture("filter_example.cpp"));
    QAction* pAction = Open(strPath);
    ASSERT_NE(pAction, nullptr);
    pAction->trigger();
    ASSERT_EQ(View().m_layout.LineCount(), 11);

    Write(QStringLiteral("demo.cpp"), "int a;\nint A::f()\n{\n}\n");
    pAction->trigger();
    EXPECT_EQ(Listing(), (Lines{"int a;", "int A::f()", "{", "}"}));
    EXPECT_EQ(View().m_layout.LineCount(), 4);
    EXPECT_EQ(m_app.Document()->m_nTotalLines, 4);
    EXPECT_FALSE(pAction->isChecked());
}

TEST_F(BrevoliViewFilterTest, FailedRestoreKeepsTheFilteredListingAndRetries)
{
    const QString strPath = Write(QStringLiteral("demo.cpp"), ReadFixture("filter_example.cpp"));
    QAction* pAction = Open(strPath);
    ASSERT_NE(pAction, nullptr);
    pAction->trigger();
    const Lines filtered = Listing();
    ASSERT_EQ(filtered.size(), 11u);

    ASSERT_TRUE(QFile::remove(strPath));
    pAction->trigger();
    EXPECT_EQ(m_services.m_messages, QStringList{QStringLiteral("Impossible de trouver ") +
                                                 strPath + QStringLiteral(".")});
    EXPECT_EQ(Listing(), filtered);
    EXPECT_EQ(View().m_layout.LineCount(), 11);
    EXPECT_FALSE(View().m_layout.m_bUnfiltered);
    EXPECT_TRUE(pAction->isChecked());

    Write(QStringLiteral("demo.cpp"), ReadFixture("filter_example.cpp"));
    pAction->trigger();
    EXPECT_EQ(View().m_layout.LineCount(), 17);
    EXPECT_FALSE(pAction->isChecked());
}

TEST_F(BrevoliViewFilterTest, NothingToRemoveStillShowsTheCheckMark)
{
    for (const char* pszBytes : {"{\n", "int a;\nint b;\n", ""})
    {
        QAction* pAction = Open(Write(QStringLiteral("plain.cpp"), pszBytes));
        ASSERT_NE(pAction, nullptr);
        const Lines before = Listing();
        pAction->trigger();
        EXPECT_EQ(Listing(), before) << pszBytes;
        EXPECT_TRUE(pAction->isChecked()) << pszBytes;
        pAction->trigger();
        EXPECT_FALSE(pAction->isChecked()) << pszBytes;
        EXPECT_EQ(Listing(), before) << pszBytes;
    }
}
} // namespace
