// The program names on paper what a changes job compares with, tells files apart by their path
// in the repository, and prints a range of a throw-away repository read from git, from a
// checkout of another branch, as a reviewer would run it.
#include "support/ui/ProcessRun.h"
#include "support/ui/TempHome.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>

namespace
{
constexpr int kTimeoutMs = 60000;

class ChangesOnPaper : public testing::Test
{
protected:
    // Runs strScript with bash in the home, git reading no configuration but the repository's;
    // returns whether it succeeded.
    bool Shell(const QString& strScript) const
    {
        return RunShellScript(strScript, m_home.Path(QString()), m_home.ConfigDir(), kTimeoutMs);
    }

    // Runs the program with the working folder strFolder (from the home).
    CProcessRun Run(const QStringList& args, const QString& strFolder = QString()) const
    {
        return RunBrevoliProcess(args, m_home.Path(QString()), m_home.ConfigDir(), kTimeoutMs, {},
                                 m_home.Path(strFolder));
    }

    // Makes r/: on main a.c, c.c, src/x.c and a README in a first commit « un »; the branch
    // feature changes a.c, src/x.c and the README and adds b.c (« deux »); main then changes
    // c.c (« trois »), is checked out, and a.c is changed in the work tree but not committed.
    bool MakeBranches() const
    {
        return Shell(QStringLiteral(
            "git init -q -b main r; cd r; git config user.email a@b; git config user.name "
            "Relecteur;"
            "mkdir src;"
            "printf 'int a(void)\\n{\\n    return 1;\\n}\\n' >a.c;"
            "printf 'int c(void)\\n{\\n    return 1;\\n}\\n' >c.c;"
            "printf 'int x(void)\\n{\\n    return 1;\\n}\\n' >src/x.c;"
            "echo x >README; git add .; git commit -qm un;"
            "git checkout -qb feature;"
            "printf 'int a(void)\\n{\\n    return 2;\\n}\\n' >a.c;"
            "printf 'int b(void)\\n{\\n    return 0;\\n}\\n' >b.c;"
            "printf 'int x(void)\\n{\\n    return 2;\\n}\\n' >src/x.c;"
            "echo y >README; git add .; git commit -qm deux;"
            "git checkout -q main;"
            "printf 'int c(void)\\n{\\n    return 5;\\n}\\n' >c.c; git commit -qam trois;"
            "echo 'int dirty;' >>a.c"));
    }

    CTempHome m_home;
};

// The lines of the text that begin with strPrefix.
std::vector<std::string> LinesStarting(const std::string& strText, const std::string& strPrefix)
{
    std::vector<std::string> lines;
    std::size_t nStart = 0;
    while (nStart < strText.size())
    {
        std::size_t nEnd = strText.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = strText.size();
        std::string strLine = strText.substr(nStart, nEnd - nStart);
        if (!strLine.empty() && strLine.front() == '\f')
            strLine.erase(0, 1);
        if (strLine.starts_with(strPrefix))
            lines.push_back(strLine);
        nStart = nEnd + 1;
    }
    return lines;
}

const QString kDash = QStringLiteral("-");
const QString kText = QStringLiteral("--text");
const QString kNoFooter = QStringLiteral("--no-footer");
} // namespace

TEST_F(ChangesOnPaper, HeaderSummaryAndContentsNameTheRevision)
{
    ASSERT_TRUE(Shell(QStringLiteral(
        "git init -q r; cd r; git config user.email a@b; git config user.name Relecteur;"
        "printf 'int f(void)\\n{\\n    return 1;\\n}\\n\\nint g(void)\\n{\\n    return 1;\\n}\\n'"
        " >a.c; git add a.c; git commit -qm 'premier jet';"
        "printf 'int f(void)\\n{\\n    return 2;\\n}\\n\\nint h(void)\\n{\\n    return 1;\\n}\\n'"
        " >a.c; git commit -qam 'f rend 2, g devient h';"
        "echo 'int tail;' >>a.c")));
    const CProcessRun text =
        Run({kText, kDash, kNoFooter, QStringLiteral("--toc"), QStringLiteral("--changed-since"),
             QStringLiteral("HEAD~1"), QStringLiteral("r/a.c")});
    ASSERT_TRUE(text.m_bFinished);
    ASSERT_EQ(text.m_nExitCode, 0) << text.m_strErr;
    // Every page of the file: its path in the repository, the short hash, the revision as
    // written.
    const std::vector<std::string> headers = LinesStarting(text.m_strOut, "a.c — depuis ");
    ASSERT_EQ(headers.size(), 1u) << text.m_strOut;
    EXPECT_TRUE(
        std::regex_search(headers.front(), std::regex("^a\\.c — depuis [0-9a-f]{7} \\(HEAD~1\\) ")))
        << headers.front();
    // The contents: the revision with its subject, the one commit since, the file's counts.
    EXPECT_TRUE(std::regex_search(
        text.m_strOut,
        std::regex("\nComparé à [0-9a-f]{7} \\(HEAD~1\\) du [0-9]{4}-[0-9]{2}-[0-9]{2} : « premier "
                   "jet »\n\n1 commit depuis :\n  [0-9a-f]{7}  [0-9-]{10}  Relecteur  f rend 2, g "
                   "devient h\n")))
        << text.m_strOut;
    EXPECT_NE(text.m_strOut.find(
                  "\n    +3 −2 lignes ; fonctions : 1 modifiée, 1 nouvelle, 1 supprimée\n"),
              std::string::npos)
        << text.m_strOut;

    const CProcessRun summary = Run({QStringLiteral("--summary"), QStringLiteral("--changed-since"),
                                     QStringLiteral("HEAD~1"), QStringLiteral("r/a.c")});
    ASSERT_EQ(summary.m_nExitCode, 0) << summary.m_strErr;
    EXPECT_TRUE(
        std::regex_search(summary.m_strOut, std::regex("\nComparé à [0-9a-f]{7} \\(HEAD~1\\) du "
                                                       "[0-9-]{10} : « premier jet »\n$")))
        << summary.m_strOut;
}

TEST_F(ChangesOnPaper, TwoFilesOfOneNameAreToldApartByTheirPaths)
{
    ASSERT_TRUE(Shell(QStringLiteral(
        "git init -q r; cd r; git config user.email a@b; git config user.name t;"
        "mkdir -p src deps/lib; echo 'int s;' >src/sds.h; echo 'int d;' >deps/lib/sds.h;"
        "git add .; git commit -qm un; echo 'int s2;' >>src/sds.h; echo 'int d2;' >>deps/lib/sds.h;"
        "mkdir -p ../loose/a ../loose/b; echo 'int a;' >../loose/a/sds.h;"
        "echo 'int b;' >../loose/b/sds.h")));
    struct CCase
    {
        const char* m_pIntent;
        QStringList m_args;
        std::vector<std::string> m_titles; // the header's left item, page by page
    };
    const QStringList kPlain = {kText, kDash, kNoFooter, QStringLiteral("--toc")};
    const CCase cases[] = {
        {"changes job in a repository: paths from its root",
         kPlain + QStringList{QStringLiteral("--changed-since"), QStringLiteral("HEAD"),
                              QStringLiteral("r/src/sds.h"), QStringLiteral("r/deps/lib/sds.h")},
         {"src/sds.h", "deps/lib/sds.h"}},
        {"several files of a repository: paths from its root",
         kPlain + QStringList{QStringLiteral("r/src/sds.h"), QStringLiteral("r/deps/lib/sds.h")},
         {"src/sds.h", "deps/lib/sds.h"}},
        {"several files outside repositories: paths from their common folder",
         kPlain + QStringList{QStringLiteral("loose/a/sds.h"), QStringLiteral("loose/b/sds.h")},
         {"a/sds.h", "b/sds.h"}},
    };
    for (const CCase& row : cases)
    {
        const CProcessRun run = Run(row.m_args);
        ASSERT_EQ(run.m_nExitCode, 0) << row.m_pIntent << ": " << run.m_strErr;
        for (const std::string& strTitle : row.m_titles)
        {
            // In the contents, and in the header of its page (with the note in a changes job).
            EXPECT_EQ(LinesStarting(run.m_strOut, strTitle + " ...").size(), 1u)
                << row.m_pIntent << "\n"
                << run.m_strOut;
            EXPECT_EQ(LinesStarting(run.m_strOut, strTitle + " ").size(), 2u)
                << row.m_pIntent << "\n"
                << run.m_strOut;
        }
        EXPECT_TRUE(LinesStarting(run.m_strOut, "sds.h").empty()) << row.m_pIntent;
    }
}

TEST_F(ChangesOnPaper, RangeIsReadFromTheRepositoryNotTheCheckout)
{
    ASSERT_TRUE(MakeBranches());
    struct CCase
    {
        const char* m_pIntent;
        QString m_strRange;
        std::vector<std::string> m_files; // the files printed, by their headers' titles
        const char* m_pBody;              // the listing, headers left out
    };
    const CCase cases[] = {
        {"three dots: from the merge base, what the branch changes alone",
         QStringLiteral("main...feature"),
         {"a.c", "b.c", "src/x.c"},
         "  int a(void)\n  {\n-     return 1;\n|     return 2;\n  }\n"
         "| int b(void)\n| {\n|     return 0;\n| }\n"
         "  int x(void)\n  {\n-     return 1;\n|     return 2;\n  }\n"},
        {"two dots: from main itself, its own later change shown undone",
         QStringLiteral("main..feature"),
         {"a.c", "b.c", "c.c", "src/x.c"},
         "  int a(void)\n  {\n-     return 1;\n|     return 2;\n  }\n"
         "| int b(void)\n| {\n|     return 0;\n| }\n"
         "  int c(void)\n  {\n-     return 5;\n|     return 1;\n  }\n"
         "  int x(void)\n  {\n-     return 1;\n|     return 2;\n  }\n"},
    };
    for (const CCase& row : cases)
    {
        const CProcessRun run =
            Run({kText, kDash, kNoFooter, QStringLiteral("--changes"), row.m_strRange},
                QStringLiteral("r"));
        ASSERT_EQ(run.m_nExitCode, 0) << row.m_pIntent << ": " << run.m_strErr;
        std::string strBody;
        std::vector<std::string> titles;
        for (const std::string& strHeader : LinesStarting(run.m_strOut, ""))
        {
            if (const std::size_t nNote = strHeader.find(" — depuis "); nNote != std::string::npos)
                titles.push_back(strHeader.substr(0, nNote));
            else if (!strHeader.starts_with("---"))
                strBody += strHeader + "\n";
        }
        EXPECT_EQ(titles, row.m_files) << row.m_pIntent;
        EXPECT_EQ(strBody, row.m_pBody) << row.m_pIntent;
    }
}

// The PDF of a range of several files is titled by the repository it was read from, and its
// subject names the range.
TEST_F(ChangesOnPaper, RangePdfNamesTheRepositoryAndTheRange)
{
    ASSERT_TRUE(MakeBranches());
    const QString strPdf = m_home.Path(QStringLiteral("range.pdf"));
    const CProcessRun run = Run({QStringLiteral("--pdf"), strPdf, QStringLiteral("--changes"),
                                 QStringLiteral("main...feature")},
                                QStringLiteral("r/src"));
    ASSERT_TRUE(run.m_bFinished);
    ASSERT_EQ(run.m_nExitCode, 0) << run.m_strErr;
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {strPdf});
    ASSERT_TRUE(info.waitForFinished(kTimeoutMs));
    const std::string strInfo = info.readAllStandardOutput().toStdString();
    EXPECT_TRUE(std::regex_search(strInfo, std::regex("Title: +r\n"))) << strInfo;
    EXPECT_TRUE(std::regex_search(
        strInfo, std::regex("Subject: +Modifications depuis « main...feature »\n")))
        << strInfo;
}

TEST_F(ChangesOnPaper, FilesNamedFromASubfolderAndOneMissingAtTheEnd)
{
    ASSERT_TRUE(MakeBranches());
    // From r/src: x.c is src/x.c, a.c is found from the root, b.c is not at main.
    const CProcessRun run =
        Run({kText, kDash, QStringLiteral("--no-header"), kNoFooter, QStringLiteral("--changes"),
             QStringLiteral("feature..main"), QStringLiteral("x.c"), QStringLiteral("b.c"),
             QStringLiteral("a.c")},
            QStringLiteral("r/src"));
    ASSERT_TRUE(run.m_bFinished);
    EXPECT_EQ(run.m_nExitCode, 1);
    EXPECT_EQ(run.m_strErr, "b.c n'existe pas à la révision « main » : il n'est pas imprimé, les "
                            "autres fichiers le sont.\n");
    EXPECT_EQ(run.m_strOut, "  int x(void)\n  {\n-     return 2;\n|     return 1;\n  }\n"
                            "\f  int a(void)\n  {\n-     return 2;\n|     return 1;\n  }\n");

    // Outside any repository the range cannot be read: said once, nothing printed.
    ASSERT_TRUE(QDir(m_home.Path(QString())).mkpath(QStringLiteral("nowhere")));
    const CProcessRun outside = Run({QStringLiteral("--summary"), QStringLiteral("--changes"),
                                     QStringLiteral("main...feature")},
                                    QStringLiteral("nowhere"));
    EXPECT_EQ(outside.m_nExitCode, 1);
    EXPECT_NE(outside.m_strErr.find("n'est dans aucun dépôt git : l'intervalle « main...feature »"),
              std::string::npos)
        << outside.m_strErr;
    EXPECT_EQ(outside.m_strOut, "");
}
