// The marks and the deleted rows of a changes job, over throw-away repositories: every change
// keeps its mark, every deletion is printed in place (or ticked with --no-deleted), and the
// pages count the deleted rows.
#include "core/listing/Markers.h"
#include "support/ui/TempHome.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{
// Drives the export as a process against small git repositories and compares everything it prints
// with text spelled out in a table. For each row, the fixture builds a repository from the row's
// script, exports the edited file against its commit, then removes the one line that varies
// between runs. A separate test checks that an option without its companion is refused. kTimeoutMs
// bounds each script and each export on its own, not a whole test.
constexpr int kTimeoutMs = 60000;

// A repository r/ made by a script, the text export of r/a.c against HEAD, and what it prints.
struct CMarksRun
{
    // Also becomes part of the test's name, so it must be unique in the table and hold only ASCII
    // letters, digits and underscores.
    const char* m_pName;
    // Commits one content of a.c, then overwrites the file without committing, so that the working
    // copy differs from HEAD. The doubled backslashes leave \n and \t for the shell's printf to
    // turn into line ends and tabs.
    const char* m_pSetup; // bash run in r/, a fresh repository with an identity
    QStringList m_args;   // the export's options besides the revision and the file
    // Compared exactly, spaces included. A row opens with two columns: "| " for an added or
    // changed line, "- " for a deleted one or a tick, blanks otherwise; \f separates pages.
    std::string m_strOut;
};

// Prints the row by its intent, so that a failing row names itself rather than its bytes.
void PrintTo(const CMarksRun& row, std::ostream* pOut)
{
    *pOut << row.m_pName;
}

// A std::string so that + can join it to the literals of the table. Like the option lists below,
// it must stay defined above kMarksRuns, because these objects are initialised in the order they
// are written.
const std::string kHidden(kHiddenPortionNotice);

// With header and footer off, the expected text holds nothing but rows and page breaks.
const QStringList kPlain = {QStringLiteral("--text"), QStringLiteral("-"),
                            QStringLiteral("--no-header"), QStringLiteral("--no-footer")};
const QStringList kNumbered = kPlain + QStringList{QStringLiteral("--line-numbers")};

// Lets a row give its extra options in braces, which the + operator would not accept directly as
// an operand. The result is a new list, so the shared constants stay as they are.
QStringList With(const QStringList& args, const QStringList& more)
{
    return args + more;
}

// GoogleTest builds a new fixture for each row, so no row sees the repository of another.
class ChangeMarks : public testing::TestWithParam<CMarksRun>
{
protected:
    // Runs strScript with bash in a new repository r/ of the home, git reading no
    // configuration but the repository's; returns whether it succeeded.
    bool Setup(const QString& strScript) const
    {
        // The commands share one shell, so strScript starts inside r/ and names its files from
        // there. The identity has to be set here: git commit needs one, and no user configuration
        // supplies it.
        return RunShellScript(QStringLiteral("git init -q r; cd r; git config user.email a@b; "
                                             "git config user.name t; ") +
                                  strScript,
                              m_home.Path(QString()), m_home.ConfigDir(), kTimeoutMs);
    }

    CTempHome m_home;
};

TEST_P(ChangeMarks, EveryChangeIsShownWhereGitPutsIt)
{
    const CMarksRun& row = GetParam();
    ASSERT_TRUE(Setup(QString::fromUtf8(row.m_pSetup)));
    const CProcessRun run =
        m_home.Brevoli(row.m_args + QStringList{QStringLiteral("--changed-since"),
                                                QStringLiteral("HEAD"), QStringLiteral("r/a.c")},
                       kTimeoutMs);
    // Stops here on a timeout, since the exit code and the output would then mean nothing.
    ASSERT_TRUE(run.m_bFinished);
    EXPECT_EQ(run.m_nExitCode, 0) << run.m_strErr;
    // The summary's line that names the revision holds its hash and date: left out here.
    std::string strOut = run.m_strOut;
    // The leading \n ties the match to the start of a line and is itself kept. With nAt at 10 and
    // the line's own end at 30, characters 11 to 30 go, 20 in all. If no line end follows, the
    // count is huge and erase stops at the end of the text. Rows without this line pass through
    // unchanged.
    if (const std::size_t nAt = strOut.find("\nComparé à "); nAt != std::string::npos)
        strOut.erase(nAt + 1, strOut.find('\n', nAt + 1) - nAt);
    EXPECT_EQ(strOut, row.m_strOut);
}

// A deleted line wider than a row of the text export, and a short one after it.
constexpr const char* kLongDeletedSetup =
    "printf 'int a;\\n    x = first_argument_of_many + second_argument_of_many + "
    "third_argument_of_many + fourth_argument_of_many + fifth_argument_of_many_and_more;\\nint "
    "c;\\nint b;\\n' >a.c; git add a.c; git commit -qm 1; printf 'int a;\\nint b;\\n' >a.c";

const CMarksRun kMarksRuns[] = {
    {"blank_added_under_a_blank_keeps_its_mark",
     "printf 'int a;\\n\\nint b;\\n' >a.c; git add a.c; git commit -qm 1; printf 'int "
     "a;\\n\\n\\nint b;\\n' >a.c",
     kNumbered, "  1 int a;\n| 2\n  4 int b;\n"},
    {"a_line_replaced_by_a_blank_merged_into_an_unchanged_one_stays_below_it",
     "printf 'a;\\n\\nx;\\nb;\\n' >a.c; git add a.c; git commit -qm 1; printf "
     "'a;\\n\\n\\nb;\\n' >a.c",
     kNumbered, "  1 a;\n| 2\n- 3 x;\n  4 b;\n"},
    {"blank_added_at_a_page_head_passes_its_mark_to_the_first_row",
     "printf 'a1;\\nb2;\\nc3;\\nd4;\\n' >a.c; git add a.c; git commit -qm 1; printf "
     "'a1;\\nb2;\\nc3;\\n\\nd4;\\n' >a.c",
     With(kNumbered, {QStringLiteral("--lines"), QStringLiteral("3")}),
     "  1 a1;\n  2 b2;\n  3 c3;\n\f| 5 d4;\n"},
    {"deletion_at_the_end_is_printed_below_the_last_line",
     "printf 'a;\\nb;\\nc;\\n' >a.c; git add a.c; git commit -qm 1; printf 'a;\\nb;\\n' >a.c",
     kNumbered, "  1 a;\n  2 b;\n- 3 c;\n"},
    {"deletion_at_the_end_without_deleted_rows_keeps_its_tick",
     "printf 'a;\\nb;\\nc;\\n' >a.c; git add a.c; git commit -qm 1; printf 'a;\\nb;\\n' >a.c",
     With(kNumbered, {QStringLiteral("--no-deleted")}), "  1 a;\n- 2 b;\n"},
    {"deletion_just_before_a_hidden_portion_stands_above_its_notice",
     "printf 'a;\\nx;\\n//--\\nh;\\n//++\\nb;\\n' >a.c; git add a.c; git commit -qm 1; printf "
     "'a;\\n//--\\nh;\\n//++\\nb;\\n' >a.c",
     kNumbered, std::string("  1 a;\n- 2 x;\n  2 " + kHidden + "\n  5 b;\n")},
    {"deletion_inside_a_hidden_portion_stays_hidden_and_marks_its_notice",
     "printf 'a;\\n//--\\nh;\\nk;\\n//++\\nb;\\n' >a.c; git add a.c; git commit -qm 1; printf "
     "'a;\\n//--\\nh;\\n//++\\nb;\\n' >a.c",
     kNumbered, std::string("  1 a;\n| 2 " + kHidden + "\n  5 b;\n")},
    {"deleted_rows_show_the_old_numbers_and_a_changed_line_its_old_text_above",
     "printf 'x;\\n\\tyy;\\na;\\nb;\\n' >a.c; git add a.c; git commit -qm 1; printf 'a;\\nB;\\n' "
     ">a.c",
     kNumbered, "- 1 x;\n- 2     yy;\n  1 a;\n- 4 b;\n| 2 B;\n"},
    {"the_summary_counts_the_deleted_rows",
     "printf 'x;\\n\\tyy;\\na;\\nb;\\n' >a.c; git add a.c; git commit -qm 1; printf "
     "'a;\\nB;\\n' >a.c",
     {QStringLiteral("--summary")},
     "Nombre de sauts de page spécifiés avec //// : 0\n"
     "Nombre de sauts de page ajoutés : 0\n"
     "Nombre maximum de lignes par page : 66\n"
     "(en-tête et pied de page non compris)\n"
     "Nombre total de pages : 1\n"
     "En-tête sans identification personnelle...\n"
     "3 lignes supprimées imprimées à leur place\n"},
    {"without_deleted_rows_only_the_ticks_stay",
     "printf 'x;\\n\\tyy;\\na;\\nb;\\n' >a.c; git add a.c; git commit -qm 1; printf 'a;\\nB;\\n' "
     ">a.c",
     With(kNumbered, {QStringLiteral("--no-deleted")}), "- 1 a;\n| 2 B;\n"},
    {"deleted_rows_count_in_the_pages",
     "printf '1;\\n2;\\n3;\\n4;\\n5;\\n6;\\n7;\\n8;\\n' >a.c; git add a.c; git commit -qm 1; "
     "printf '1;\\n2;\\n7;\\n8;\\n' >a.c",
     With(kPlain, {QStringLiteral("--lines"), QStringLiteral("4")}),
     "  1;\n  2;\n- 3;\n- 4;\n\f- 5;\n- 6;\n  7;\n  8;\n"},
    {"one_page_without_the_deleted_rows",
     "printf '1;\\n2;\\n3;\\n4;\\n5;\\n6;\\n7;\\n8;\\n' >a.c; git add a.c; git commit -qm 1; "
     "printf '1;\\n2;\\n7;\\n8;\\n' >a.c",
     With(kPlain, {QStringLiteral("--lines"), QStringLiteral("4"), QStringLiteral("--no-deleted")}),
     "  1;\n  2;\n- 7;\n  8;\n"},
    {"a_long_deleted_line_wraps_under_its_indentation_with_wrap", kLongDeletedSetup,
     With(kNumbered, {QStringLiteral("--wrap")}),
     "  1 int a;\n"
     "- 2     x = first_argument_of_many + second_argument_of_many + third_argument_of_many + \n"
     "- \u21AA       fourth_argument_of_many + fifth_argument_of_many_and_more;\n"
     "- 3 int c;\n"
     "  2 int b;\n"},
    {"each_row_of_a_wrapped_deleted_line_counts_in_the_pages", kLongDeletedSetup,
     With(kNumbered, {QStringLiteral("--wrap"), QStringLiteral("--lines"), QStringLiteral("2")}),
     "  1 int a;\n"
     "- 2     x = first_argument_of_many + second_argument_of_many + third_argument_of_many + \n"
     "\f- \u21AA       fourth_argument_of_many + fifth_argument_of_many_and_more;\n"
     "- 3 int c;\n"
     "\f  2 int b;\n"},
    {"without_wrap_a_long_deleted_line_stays_one_row", kLongDeletedSetup, kNumbered,
     "  1 int a;\n"
     "- 2     x = first_argument_of_many + second_argument_of_many + third_argument_of_many + "
     "fourth_argument_of_many + fifth_argument_of_many_and_more;\n"
     "- 3 int c;\n"
     "  2 int b;\n"},
    {"an_added_copy_of_a_line_is_marked_where_git_diff_puts_it",
     "printf '\\tx();\\nint g()\\n}\\n}\\n\\t\\tz();\\nint f()\\n' >a.c; git add a.c; git commit "
     "-qm 1; printf '\\tx();\\nint g()\\n}\\n}\\n}\\n\\t\\tz();\\nint f()\\n' >a.c",
     kNumbered, "  1     x();\n  2 int g()\n  3 }\n| 4 }\n  5 }\n  6         z();\n  7 int f()\n"},
};

// Names each test after its row instead of its index, so that a single case can be picked with a
// filter.
INSTANTIATE_TEST_SUITE_P(Rows, ChangeMarks, testing::ValuesIn(kMarksRuns),
                         [](const auto& testInfo) { return std::string(testInfo.param.m_pName); });

TEST(ChangeMarksOptions, DeletedRowsCannotBeLeftOutOfAListingThatComparesNothing)
{
    // No repository is needed: the options alone decide the outcome, and the file exists so that
    // its absence cannot be the cause of the failure.
    CTempHome home;
    const QString strFile = home.Write(QStringLiteral("a.c"), "int a;\n");
    const CProcessRun run = home.Brevoli(
        {QStringLiteral("--text"), QStringLiteral("-"), QStringLiteral("--no-deleted"), strFile},
        kTimeoutMs);
    ASSERT_TRUE(run.m_bFinished);
    EXPECT_EQ(run.m_nExitCode, 2);
    // Looks for the sentence within the error output, so text around it may change freely; the
    // wording itself may not.
    EXPECT_NE(run.m_strErr.find("--no-deleted ne vaut qu'avec --changed-since"), std::string::npos)
        << run.m_strErr;
}
} // namespace
