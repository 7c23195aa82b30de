/*
 * Runs the application object against small source files written to disk and checks that its
 * listing can be reduced and brought back whole through menu actions. Every test opens a file with
 * the fixture's Open, which starts the application and hands back the filter action, then triggers
 * actions and compares three views of the result: the document's lines, the layout's counts and
 * flags, and the action's check mark. The first trigger filters and the next one reads the file
 * again, so the order of triggers matters. The last test builds a git repository around the file
 * to compare it with a revision.
 */
#include "core/listing/BrevoliDoc.h"
#include "core/listing/ChangeSelection.h"
#include "core/settings/ProfileStore.h"
#include "support/ui/AppFixture.h"
#include "ui/shell/BrevoliApp.h"
#include "ui/shell/BrevoliView.h"
#include "ui/shell/CommandIds.h"
#include "ui/shell/MainFrame.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

// The open is checked with EXPECT because gtest's ASSERT macros need a function returning void. If
// it fails, the test is marked failed and goes on with an empty array.
QByteArray ReadFixture(const char* pszName)
{
    QFile file(QString::fromUtf8(BREVOLI_TEST_DATA_DIR) + QLatin1Char('/') +
               QLatin1String(pszName));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Listing, View and PageCountText dereference the document and the view directly, so call them
// only after Open has returned a non-null action.
class BrevoliViewFilterTest : public CAppFixture<>
{
protected:
    // Opens the file as the command line does and returns the filter's toolbar and menu action.
    QAction* Open(const QString& strPath)
    {
        EXPECT_TRUE(m_app.InitInstance({strPath}));
        if (m_app.MainFrame() == nullptr)
            return nullptr;
        // findChild matches the Qt object name and gives null when there is no such action, which
        // is why callers assert on the result before triggering it.
        return m_app.MainFrame()->findChild<QAction*>(QStringLiteral("ID_FILE_OMIT_UNMODIFIED"));
    }

    // Returns a copy, so a listing saved before a trigger stays as it was and can be compared with
    // the one after.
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
    // Index 7 is the eighth line left: the count alone would not show that the right lines were
    // removed.
    EXPECT_EQ(Listing()[7], "int CDemo::Count() const");
    // The document's total still counts the lines of the file, 17, while the listing holds 11.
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
    // Each pass adds a signature, two braces, six calls and a blank line, so the file has 1 + 30 *
    // 10 = 301 lines.
    for (int i = 0; i < 30; ++i)
        bytes += "void C::F" + QByteArray::number(i) +
                 "()\n{\n    a();\n    b();\n    c();\n"
                 "    d();\n    e();\n    f();\n}\n\n";
    QAction* pAction = Open(Write(QStringLiteral("many.cpp"), bytes));
    ASSERT_NE(pAction, nullptr);
    const QString strBefore = PageCountText();
    pAction->trigger();
    // The blank line after each function has to go with it, otherwise 30 empty lines would remain
    // after the comment.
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

    // The file is replaced while its filtered listing is shown. Getting these four lines back, and
    // not the earlier 17, proves that the restore reads the disk instead of a saved copy.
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

    // With the file gone the restore cannot read anything. It must report the path once and leave
    // lines, layout flag and check mark in the filtered state together.
    ASSERT_TRUE(QFile::remove(strPath));
    pAction->trigger();
    EXPECT_EQ(m_services.m_messages, QStringList{QStringLiteral("Impossible de trouver ") +
                                                 strPath + QStringLiteral(".")});
    EXPECT_EQ(Listing(), filtered);
    EXPECT_EQ(View().m_layout.LineCount(), 11);
    EXPECT_FALSE(View().m_layout.m_bUnfiltered);
    // Triggering a checkable QAction flips its mark by itself, so a mark still set here means it
    // was put back after the failure.
    EXPECT_TRUE(pAction->isChecked());

    // Since the action stayed checked, the next trigger is again a restore and succeeds once the
    // file exists.
    Write(QStringLiteral("demo.cpp"), ReadFixture("filter_example.cpp"));
    pAction->trigger();
    EXPECT_EQ(View().m_layout.LineCount(), 17);
    EXPECT_FALSE(pAction->isChecked());
}

TEST_F(BrevoliViewFilterTest, NothingToRemoveStillShowsTheCheckMark)
{
    // An unclosed brace, plain declarations and an empty file all give the filter nothing to
    // remove. The mark must follow the command even when the lines stay equal, and each pass opens
    // the file anew in the same application object.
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

TEST_F(BrevoliViewFilterTest, ChangesSinceARevisionThroughTheCommandAndBackToTheWholeFile)
{
    const QByteArray base = "int g = 1;\n\nint F()\n{\n    return 1;\n}\n\nint G()\n{\n"
                            "    return 2;\n}\n";
    const QString strPath = Write(QStringLiteral("demo.cpp"), base);
    // HOME and GIT_CONFIG_NOSYSTEM keep the machine's own git settings out of the test, and the
    // identity lets the commit work without them. They apply to one git command only, so the
    // prefix is repeated for each; the absolute path makes the repeated cd harmless.
    const std::string strGit = "cd '" + QFileInfo(strPath).absolutePath().toStdString() +
                               "' && HOME=\"$PWD\" GIT_CONFIG_NOSYSTEM=1 git -c user.name=Brevoli "
                               "-c user.email=tests@example.org ";
    ASSERT_EQ(std::system((strGit + "init -q && " + strGit + "add demo.cpp && " + strGit +
                           "commit -q -m base")
                              .c_str()),
              0);
    // The edit is left uncommitted, so the comparison with HEAD finds one changed line, inside G.
    QByteArray edited = base;
    edited.replace("return 2", "return 3");
    Write(QStringLiteral("demo.cpp"), edited);

    QAction* pOmit = Open(strPath);
    ASSERT_NE(pOmit, nullptr);
    QAction* pChanges =
        m_app.MainFrame()->findChild<QAction*>(QStringLiteral("ID_FILE_CHANGED_SINCE"));
    ASSERT_NE(pChanges, nullptr);
    EXPECT_EQ(pChanges->text(), QStringLiteral(u"Imprimer les &modifications depuis…"));

    // Cancelled: nothing changes.
    pChanges->trigger();
    EXPECT_EQ(m_services.m_prompts.size(), 1);
    EXPECT_TRUE(m_services.m_prompts.front().endsWith(QStringLiteral("[HEAD]")));
    EXPECT_EQ(Listing().size(), 11u);

    m_services.m_textAnswer = QStringLiteral("HEAD");
    pChanges->trigger();
    EXPECT_EQ(Listing(), (Lines{"//-- Brevoli : 1 fonction inchangée, lignes 1 à 7", "int G()", "{",
                                "    return 3;", "}"}));
    // Marks run parallel to the listing, marker line included, so the changed return sits at index
    // 3.
    EXPECT_EQ(m_app.Document()->m_lineMarks, (std::vector<std::uint8_t>{0, 0, 0, kMarkChanged, 0}));
    EXPECT_EQ(View().ChangedSince(), QStringLiteral("HEAD"));
    // A listing reduced to its changes does not count as filtered, so the other action stays
    // unchecked.
    EXPECT_FALSE(pOmit->isChecked());
    EXPECT_EQ(View().m_layout.LineCount(), 5);
    // The headers and the summary name the commit as the command line does.
    EXPECT_TRUE(View().m_layout.m_print.m_strCompared.starts_with("depuis "))
        << View().m_layout.m_print.m_strCompared;
    EXPECT_TRUE(View().m_layout.m_print.m_strCompared.ends_with(" (HEAD)"));
    EXPECT_TRUE(View().m_layout.m_summary.m_strRevision.ends_with(" : « base »"))
        << View().m_layout.m_summary.m_strRevision;
    // The summary view names the revision and counts the old line printed above its new one.
    const QLabel* pMeasures = View().findChild<QLabel*>(QStringLiteral("summaryMeasures"));
    ASSERT_NE(pMeasures, nullptr);
    EXPECT_TRUE(pMeasures->text().startsWith(QStringLiteral(u"Comparé à ")))
        << pMeasures->text().toStdString();
    // The old "return 2" is counted here although it is neither in the document's lines nor in the
    // layout's count of 5.
    EXPECT_TRUE(
        pMeasures->text().endsWith(QStringLiteral(u"\n1 ligne supprimée imprimée à sa place")))
        << pMeasures->text().toStdString();

    // An unknown revision is said, and the listing is read again whole first.
    m_services.m_textAnswer = QStringLiteral("no-such-revision");
    pChanges->trigger();
    // A count of one also shows that the cancelled prompt and the successful comparison raised no
    // message.
    ASSERT_EQ(m_services.m_messages.size(), 1);
    EXPECT_TRUE(m_services.m_messages.front().startsWith(
        QStringLiteral(u"La révision « no-such-revision » est inconnue")));
    EXPECT_EQ(Listing().size(), 11u);
    // Marks, revision and header text from the HEAD comparison must all be cleared, or the whole
    // listing would still be presented as a comparison.
    EXPECT_TRUE(m_app.Document()->m_lineMarks.empty());
    EXPECT_TRUE(View().ChangedSince().isEmpty());
    EXPECT_TRUE(View().m_layout.m_print.m_strCompared.empty());
}
