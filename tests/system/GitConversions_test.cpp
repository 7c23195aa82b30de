// The program compares with a revision files that git itself converts (line ends, keywords)
// and files whose lines end in lone carriage returns, as a user's repositories hold them: a
// file git calls unchanged is unchanged, and the marks stand beside the lines git changed.
#include "support/ui/TempHome.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{
constexpr int kTimeoutMs = 60000;

// A repository r/ made by a script, a command of the program run in the home, and its result.
struct CConversionRun
{
    const char* m_pName;
    const char* m_pSetup; // bash run in r/, a fresh repository, after mk (init and identity)
    QStringList m_args;   // the program's arguments, r/a.c last
    int m_nExit;
    std::string m_strOut;
};

// Prints the row by its intent, so that a failing row names itself rather than its bytes.
void PrintTo(const CConversionRun& row, std::ostream* pOut)
{
    *pOut << row.m_pName;
}

class GitConversions : public testing::TestWithParam<CConversionRun>
{
protected:
    // Runs strScript with bash in a new repository r/ of the home, git reading no
    // configuration but the repository's; returns whether it succeeded.
    bool Setup(const QString& strScript) const
    {
        return RunShellScript(QStringLiteral("git init -q r; cd r; git config user.email a@b; "
                                             "git config user.name t; ") +
                                  strScript,
                              m_home.Path(QString()), m_home.ConfigDir(), kTimeoutMs);
    }

    CTempHome m_home;
};

TEST_P(GitConversions, CompareAsGitDoes)
{
    const CConversionRun& row = GetParam();
    ASSERT_TRUE(Setup(QString::fromUtf8(row.m_pSetup)));
    const CProcessRun run = m_home.Brevoli(row.m_args, kTimeoutMs);
    ASSERT_TRUE(run.m_bFinished);
    EXPECT_EQ(run.m_nExitCode, row.m_nExit) << run.m_strErr;
    EXPECT_EQ(run.m_strOut, row.m_strOut);
}

const QStringList kSummary = {QStringLiteral("--summary"), QStringLiteral("--changed-since"),
                              QStringLiteral("HEAD"), QStringLiteral("r/a.c")};
const QStringList kText = {QStringLiteral("--text"),         QStringLiteral("-"),
                           QStringLiteral("--no-header"),    QStringLiteral("--no-footer"),
                           QStringLiteral("--line-numbers"), QStringLiteral("--changed-since"),
                           QStringLiteral("HEAD"),           QStringLiteral("r/a.c")};

const CConversionRun kConversionRuns[] = {
    {"autocrlf_checkout_is_unchanged",
     "git config core.autocrlf true; printf 'int a;\\nint b;\\n' >a.c; git add a.c; "
     "git commit -qm 1; rm a.c; git checkout -q a.c",
     kSummary, 0, "« a.c » : aucune modification\n"},
    {"ident_expanded_by_checkout_is_unchanged",
     "echo 'a.c ident' >.gitattributes; printf 'int a; /* $Id$ */\\nint b;\\n' >a.c; "
     "git add .; git commit -qm 1; rm a.c; git checkout -q a.c; grep -q 'Id: ' a.c",
     kSummary, 0, "« a.c » : aucune modification\n"},
    {"eol_attribute_edit_marks_its_line_alone",
     "echo '*.c text eol=crlf' >.gitattributes; printf 'int a;\\nint b;\\nint c;\\n' >a.c; "
     "git add .; git commit -qm 1; rm a.c; git checkout -q a.c; sed -i 's/int b/int B/' a.c",
     kText, 0, "  1 int a;\n- 2 int b;\n| 2 int B;\n  3 int c;\n"},
    {"lone_cr_above_moves_no_mark",
     "printf '/* a \\r b */\\nint a;\\nint b;\\nint c;\\n' >a.c; git add a.c; git commit -qm 1; "
     "sed -i 's/int c;/int C;/' a.c",
     kText, 0, "  1 /* a\n  2  b */\n  3 int a;\n  4 int b;\n- 5 int c;\n| 5 int C;\n"},
};

INSTANTIATE_TEST_SUITE_P(Rows, GitConversions, testing::ValuesIn(kConversionRuns),
                         [](const auto& testInfo) { return std::string(testInfo.param.m_pName); });
} // namespace
