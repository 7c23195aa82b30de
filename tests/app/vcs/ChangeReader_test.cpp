/*
 * Compares files with a git revision in real repositories, built for each test by the git command,
 * and checks the lines marked as changed and the listing printed from them. The fixture makes the
 * repository, and its Print method takes a file through loading, comparison and line selection to
 * lines of text. Tables of edits and of errors go through Print; the table of git's conversions
 * calls the reader directly and checks its line numbers against the row and its verdict against
 * git's own diff. A last case compares several files at once under a limit on address space.
 */
#include "app/vcs/ChangeReader.h"

#include "core/listing/BrevoliDoc.h"
#include "core/listing/ChangeSelection.h"
#include "core/listing/SourceFile.h"
#include "core/paging/PageComposer.h"
#include "core/syntax/FunctionFinder.h"

#include "support/core/ProcessLimits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Has 22 lines: Next takes 5 to 9 with its comment, Previous 11 to 15 and Twice 17 to 20. The
// expected listings quote these numbers, so a line added or removed here shifts them.
const char* const kBase = "#include <cstdio>\n"
                          "\n"
                          "int g_nCount = 0;\n"
                          "\n"
                          "// Returns one more.\n"
                          "int Next(int n)\n"
                          "{\n"
                          "    return n + 1;\n"
                          "}\n"
                          "\n"
                          "// Returns one less.\n"
                          "int Previous(int n)\n"
                          "{\n"
                          "    return n - 1;\n"
                          "}\n"
                          "\n"
                          "int Twice(int n)\n"
                          "{\n"
                          "    return 2 * n;\n"
                          "}\n"
                          "\n"
                          "int g_nLast = 9;\n";

// Binary mode writes carriage returns and line feeds as given. The temporary stream is closed at
// the end of the statement, so the bytes are on disk before a git command or the reader opens the
// file.
void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Changes the first occurrence, in a copy. A text that is not found is recorded as a failure, so
// that a row whose edit no longer matches kBase does not quietly use unedited text.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t nPos = text.find(from);
    EXPECT_NE(nPos, std::string::npos) << from;
    if (nPos != std::string::npos)
        text.replace(nPos, from.size(), to);
    return text;
}

// A throw-away repository holding a.cpp (kBase) in one commit, made with git under a home of
// its own, so that neither git nor libgit2 reads the user's configuration.
class ChangeRepository : public testing::Test
{
protected:
    void SetUp() override
    {
        // The name of a parameterised test holds a slash before the row's name; left in, it would
        // split the folder's name into two levels.
        std::string strName = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(strName.begin(), strName.end(), '/', '-');
        m_dir = fs::temp_directory_path() /
                ("brevoli-vcs-" + std::to_string(::getpid()) + "-" + strName);
        // Clears what an interrupted run with the same process number and test name may have left,
        // as its old commits would change what HEAD~1 means.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "repo");
        ::setenv("HOME", m_dir.c_str(), 1);
        ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
        ::setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
        WriteFile(Repo() / "a.cpp", kBase);
        Git("init -q");
        Git("add a.cpp");
        Git("commit -q -m base");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // The repository is a level below m_dir, which leaves room for a file that lies outside it.
    fs::path Repo() const { return m_dir / "repo"; }

    // The identity is given on the command line because the test's own home has no configuration
    // to supply one, and git refuses to commit without it. The arguments go to the shell as they
    // are, so a caller must quote what the shell would interpret.
    void Git(const std::string& strArgs) const
    {
        const std::string strCommand = "git -C '" + Repo().string() +
                                       "' -c user.name=Brevoli -c user.email=tests@example.org "
                                       "-c init.defaultBranch=main " +
                                       strArgs + " >/dev/null 2>&1";
        // A failed assertion leaves this method alone and the caller goes on. When it happens in
        // SetUp, though, googletest does not run the test's body.
        ASSERT_EQ(std::system(strCommand.c_str()), 0) << strCommand;
    }

    // Compares the file with the revision and returns the printed listing, a line each: the mark
    // column, the file line number and the text ("|14     return n - 2;").
    EChangeResult Print(const fs::path& path, const std::string& strRevision, Lines& printed,
                        std::string& strError) const
    {
        // The file is loaded as the program loads it, and its bytes compared.
        CSourceText text;
        EXPECT_EQ(ReadSourceFile(path.string(), text), EOpenError::None);
        CBrevoliDoc doc;
        doc.DeleteContents();
        EXPECT_EQ(doc.Serialize(std::move(text)), EOpenError::None);
        CChangeReader reader(strRevision);
        CFileChanges changes;
        const EChangeResult result = reader.Compare(path.string(), path.filename().string(),
                                                    doc.GetSourceBytes(), changes, strError);
        if (result == EChangeResult::Failed || result == EChangeResult::Unchanged)
            return result;
        // A new file has no older version to select against, so its lines are marked as a whole.
        // Otherwise the functions are found in the same bytes that were compared, which keeps
        // their line numbers in step with the changes.
        if (result == EChangeResult::NewFile)
            MarkAllChanged(doc);
        else
            SelectChangedLines(doc, changes, FindSourceFunctions(doc.GetSourceBytes()));
        EXPECT_EQ(doc.m_lineMarks.size(), static_cast<std::size_t>(doc.m_lines.GetSize()));
        for (int i = 0; i < doc.m_lines.GetSize(); ++i)
        {
            // One character stands for the mark, the later test winning: a bar or a space from
            // ChangeMarkColumn, then ^ for lines deleted above, then v for lines deleted below.
            std::string strLine(1, ChangeMarkColumn(doc.m_lineMarks[static_cast<std::size_t>(i)]));
            if ((doc.m_lineMarks[static_cast<std::size_t>(i)] & kMarkDeletedAbove) != 0)
                strLine = "^";
            if ((doc.m_lineMarks[static_cast<std::size_t>(i)] & kMarkDeletedBelow) != 0)
                strLine = "v";
            strLine += std::to_string(doc.m_lines.GetFileLine(i)) + " ";
            strLine += doc.m_lines[i];
            printed.push_back(strLine);
        }
        return result;
    }

    fs::path m_dir;
};

// An edit of the working tree, the revision compared with, and what is printed.
struct CEditCase
{
    const char* m_pName;
    std::string m_strEdited; // a.cpp as it is on disk
    bool m_bCommit;          // the edit is committed and compared with HEAD~1
    EChangeResult m_eResult;
    Lines m_printed;
};

// Prints the row by its intent, so that a failing row names itself rather than its bytes.
void PrintTo(const CEditCase& row, std::ostream* pOut)
{
    *pOut << row.m_pName;
}

// Takes the parameter through WithParamInterface because ChangeRepository already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class ChangeEdits : public ChangeRepository, public testing::WithParamInterface<CEditCase>
{
};

TEST_P(ChangeEdits, PrintsTheChangedFunctionsAndTheContextOfOtherChanges)
{
    const CEditCase& row = GetParam();
    WriteFile(Repo() / "a.cpp", row.m_strEdited);
    // Once the edit is committed HEAD holds it, so the comparison has to reach back to HEAD~1 to
    // find kBase.
    if (row.m_bCommit)
        Git("commit -q -a -m edit");
    Lines printed;
    std::string strError;
    EXPECT_EQ(Print(Repo() / "a.cpp", row.m_bCommit ? "HEAD~1" : "HEAD", printed, strError),
              row.m_eResult)
        << strError;
    EXPECT_EQ(printed, row.m_printed);
}

const CEditCase kEditCases[] = {
    {"line_changed_inside_a_function",
     Replace(kBase, "n - 1", "n - 2"),
     false,
     EChangeResult::Changed,
     {" 1 //-- Brevoli : 1 fonction inchangée, lignes 1 à 10", " 11 // Returns one less.",
      " 12 int Previous(int n)", " 13 {", "|14     return n - 2;", " 15 }",
      " 16 //-- Brevoli : 1 fonction inchangée, lignes 16 à 22"}},
    {"line_changed_inside_a_function_committed",
     Replace(kBase, "n - 1", "n - 2"),
     true,
     EChangeResult::Changed,
     {" 1 //-- Brevoli : 1 fonction inchangée, lignes 1 à 10", " 11 // Returns one less.",
      " 12 int Previous(int n)", " 13 {", "|14     return n - 2;", " 15 }",
      " 16 //-- Brevoli : 1 fonction inchangée, lignes 16 à 22"}},
    {"function_added",
     Replace(kBase, "    return 2 * n;\n}\n",
             "    return 2 * n;\n}\n\n// Returns the square.\nint Square(int n)\n{\n"
             "    return n * n;\n}\n"),
     false,
     EChangeResult::Changed,
     {" 1 //-- Brevoli : 3 fonctions inchangées, lignes 1 à 21", "|22 // Returns the square.",
      "|23 int Square(int n)", "|24 {", "|25     return n * n;", "|26 }", "|27 ",
      " 28 int g_nLast = 9;"}},
    {"function_deleted",
     Replace(kBase, "// Returns one less.\nint Previous(int n)\n{\n    return n - 1;\n}\n\n", ""),
     false,
     EChangeResult::Changed,
     {" 1 //-- Brevoli : lignes 1 à 7 inchangées", " 8     return n + 1;", " 9 }", " 10 ",
      "^11 int Twice(int n)", " 12 {", " 13     return 2 * n;",
      " 14 //-- Brevoli : lignes 14 à 16 inchangées"}},
    {"comment_above_a_function_changed",
     Replace(kBase, "// Returns one less.", "// Returns n minus one."),
     false,
     EChangeResult::Changed,
     {" 1 //-- Brevoli : 1 fonction inchangée, lignes 1 à 10", "|11 // Returns n minus one.",
      " 12 int Previous(int n)", " 13 {", " 14     return n - 1;", " 15 }",
      " 16 //-- Brevoli : 1 fonction inchangée, lignes 16 à 22"}},
    {"change_outside_functions",
     Replace(kBase, "g_nLast = 9", "g_nLast = 10"),
     false,
     EChangeResult::Changed,
     {" 1 //-- Brevoli : 2 fonctions inchangées, lignes 1 à 18", " 19     return 2 * n;", " 20 }",
      " 21 ", "|22 int g_nLast = 10;"}},
    {"whitespace_only_change",
     Replace(kBase, "    return n + 1;", "\treturn n + 1;"),
     false,
     EChangeResult::Changed,
     {" 1 //-- Brevoli : lignes 1 à 4 inchangées", " 5 // Returns one more.", " 6 int Next(int n)",
      " 7 {", "|8     return n + 1;", " 9 }",
      " 10 //-- Brevoli : 2 fonctions inchangées, lignes 10 à 22"}},
    {"deletion_at_the_end",
     Replace(kBase, "\nint g_nLast = 9;\n", ""),
     false,
     EChangeResult::Changed,
     {" 1 //-- Brevoli : 2 fonctions inchangées, lignes 1 à 17", " 18 {", " 19     return 2 * n;",
      "v20 }"}},
    {"unchanged_file", kBase, false, EChangeResult::Unchanged, {}},
};

INSTANTIATE_TEST_SUITE_P(Rows, ChangeEdits, testing::ValuesIn(kEditCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.m_pName); });
} // namespace

namespace
{
// The rename is not followed: HEAD has no b.cpp, so the 22 lines of kBase count as added although
// their text is unchanged.
TEST_F(ChangeRepository, AFileRenamedInTheWorkingTreeIsNewAndPrintedWholeWithBars)
{
    Git("mv a.cpp b.cpp");
    Lines printed;
    std::string strError;
    ASSERT_EQ(Print(Repo() / "b.cpp", "HEAD", printed, strError), EChangeResult::NewFile);
    ASSERT_EQ(printed.size(), 22U);
    for (const std::string& strLine : printed)
        EXPECT_EQ(strLine.front(), '|') << strLine;
    EXPECT_EQ(printed[5], "|6 int Next(int n)");
}

TEST_F(ChangeRepository, AMarkerKeepsItsMeaningInWhatIsPrinted)
{
    WriteFile(Repo() / "a.cpp", Replace(Replace(kBase, "    return 2 * n;", "    return 3 * n;"),
                                        "int Twice", "//--\nint Hidden;\n//++\nint Twice"));
    Lines printed;
    std::string strError;
    ASSERT_EQ(Print(Repo() / "a.cpp", "HEAD", printed, strError), EChangeResult::Changed);
    // The hidden lines are added but stay hidden: their notice stands for them, with a bar.
    EXPECT_EQ(printed, (Lines{" 1 //-- Brevoli : 1 fonction inchangée, lignes 1 à 13",
                              " 14     return n - 1;", " 15 }", " 16 ",
                              "|17 //-- Brevoli : Portion non imprimée...", " 20 int Twice(int n)",
                              " 21 {", "|22     return 3 * n;", " 23 }",
                              " 24 //-- Brevoli : lignes 24 à 25 inchangées"}));
}

// A comparison that cannot be made, and the message that says why.
struct CErrorCase
{
    const char* m_pName;
    const char* m_pRevision;
    bool m_bOutside;        // the file lies in no repository
    const char* m_pConfig;  // the repository's configuration, or null to keep it
    const char* m_pMessage; // the message, up to its cause
};

// Prints the row by its intent, so that a failing row names itself rather than its bytes.
void PrintTo(const CErrorCase& row, std::ostream* pOut)
{
    *pOut << row.m_pName;
}

class ChangeErrors : public ChangeRepository, public testing::WithParamInterface<CErrorCase>
{
};

TEST_P(ChangeErrors, SayWhichFileAndWhy)
{
    const CErrorCase& row = GetParam();
    fs::path path = Repo() / "a.cpp";
    if (row.m_bOutside)
    {
        // Written beside the repository, not in it. The system's temporary folder must not itself
        // lie in a repository for this row to hold.
        path = m_dir / "outside.cpp";
        WriteFile(path, "int x;\n");
    }
    // Comes after SetUp has made its commit, since git commands would fail on the broken
    // configuration too: "[core" never closes its section header.
    if (row.m_pConfig != nullptr)
        WriteFile(Repo() / ".git" / "config", row.m_pConfig);
    Lines printed;
    std::string strError;
    EXPECT_EQ(Print(path, row.m_pRevision, printed, strError), EChangeResult::Failed);
    // The start alone is compared, because in the last row the message goes on with a cause that
    // the row does not spell out.
    EXPECT_TRUE(strError.starts_with(row.m_pMessage)) << strError;
}

const CErrorCase kErrorCases[] = {
    {"outside_any_repository", "HEAD", true, nullptr,
     "outside.cpp n'est dans aucun dépôt git : il ne peut être comparé à la révision « HEAD »."},
    {"unknown_revision", "no-such-branch", false, nullptr,
     "La révision « no-such-branch » est inconnue dans le dépôt de a.cpp."},
    {"revision_past_the_first_commit", "HEAD~5", false, nullptr,
     "La révision « HEAD~5 » est inconnue dans le dépôt de a.cpp."},
    {"unreadable_repository", "HEAD", false, "[core\n", "Le dépôt git de a.cpp ne peut être lu : "},
};

INSTANTIATE_TEST_SUITE_P(Rows, ChangeErrors, testing::ValuesIn(kErrorCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.m_pName); });

// The comparison must still give its results when threads cannot be started. What it finds under
// the limit is checked against a run made beforehand without one.
TEST_F(ChangeRepository, FilesAreComparedWhenNoThreadCanBeMade)
{
    if (kSanitized)
        GTEST_SKIP() << "the sanitizers reserve more address space than the limits";
    // Eight files, one of them changed: a thread's stack alone is more than the room left.
    std::vector<std::string> texts(8, kBase);
    texts[5] = Replace(kBase, "n - 1", "n - 2");
    std::vector<CFileToCompare> files;
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        const fs::path path = Repo() / ("f" + std::to_string(i) + ".cpp");
        // On disk the eight files are the same. The sixth differs only in the bytes handed over in
        // texts, so a change is found there only if those bytes are compared rather than the file.
        WriteFile(path, kBase);
        files.push_back({path.string(), path.filename().string(), texts[i], false});
    }
    Git("add .");
    Git("commit -q -m files");
    const std::vector<CComparison> expected = CompareFiles(files, "HEAD", 1);
    // Makes sure that the reference holds both a changed and an unchanged file; agreement with
    // eight failed comparisons would prove nothing.
    ASSERT_EQ(expected[5].m_eResult, EChangeResult::Changed);
    ASSERT_EQ(expected[0].m_eResult, EChangeResult::Unchanged);

    // Differs from 0 and 1, so that neither an ordinary exit nor the mismatch below passes for
    // success.
    constexpr int kSame = 3;
    auto run = [&]
    {
        LimitAddressSpace(4);
        const std::vector<CComparison> comparisons = CompareFiles(files, "HEAD", 4);
        for (std::size_t i = 0; i < files.size(); ++i)
        {
            if (comparisons[i].m_eResult != expected[i].m_eResult ||
                comparisons[i].m_changes.m_changedLines != expected[i].m_changes.m_changedLines)
                return 1;
        }
        return kSame;
    };
    // The death test runs this in a child process, so the limit on address space does not reach
    // the tests that follow. The exit code carries the verdict back, and _Exit skips the
    // destructors and exit handlers that would otherwise run under the limit.
    EXPECT_EXIT(std::_Exit(run()), testing::ExitedWithCode(kSame), "");
}
} // namespace

namespace
{
// A file a.c committed under git's conversions (a configuration, attributes), its working copy,
// and what the comparison finds, in the listing's lines.
struct CConversionCase
{
    const char* m_pName;
    const char* m_pConfig;     // "name value" given to git config, or null
    const char* m_pAttributes; // .gitattributes, or null for none
    std::string m_strCommitted;
    bool m_bCheckout;        // the working copy is written by git from the commit
    const char* m_pWorking;  // then the working copy written over it, or null to keep it
    EChangeResult m_eResult; // also whether git status calls the file clean
    // Counted from 1 in the listing, where a lone carriage return also ends a line, unlike in git.
    std::vector<int> m_changedLines;
    // The listing line that follows the deleted ones. For a deletion at the end it is one past the
    // last line: 4 for the three listing lines of "x\ry\nint a;\n".
    std::vector<int> m_deletedBefore;
};

// Prints the row by its intent, so that a failing row names itself rather than its bytes.
void PrintTo(const CConversionCase& row, std::ostream* pOut)
{
    *pOut << row.m_pName;
}

class ChangeConversions : public ChangeRepository,
                          public testing::WithParamInterface<CConversionCase>
{
};

TEST_P(ChangeConversions, CompareAsGitDoesAndMarkTheListingLines)
{
    const CConversionCase& row = GetParam();
    // The configuration and the attributes must be in place before git add, which already converts
    // the content it stores.
    if (row.m_pConfig != nullptr)
        Git(std::string("config ") + row.m_pConfig);
    if (row.m_pAttributes != nullptr)
        WriteFile(Repo() / ".gitattributes", row.m_pAttributes);
    WriteFile(Repo() / "a.c", row.m_strCommitted);
    Git("add .");
    Git("commit -q -m conversions");
    if (row.m_bCheckout)
    {
        // With the file still there and matching the index, checkout would leave it alone;
        // removing it makes git write it anew, with its conversions applied.
        fs::remove(Repo() / "a.c");
        Git("checkout -q -- a.c");
    }
    if (row.m_pWorking != nullptr)
        WriteFile(Repo() / "a.c", row.m_pWorking);
    // The row's expectation is git's own: a file whose diff is empty is unchanged (git status
    // may still list a file whose size alone changed).
    const std::string strGitDiff =
        "git -C '" + Repo().string() + "' diff --quiet -- a.c >/dev/null 2>&1";
    // Run directly and not through Git(), because a non-zero status is here an expected answer: it
    // means that git sees a difference.
    EXPECT_EQ(std::system(strGitDiff.c_str()) == 0, row.m_eResult == EChangeResult::Unchanged);

    std::ifstream in(Repo() / "a.c", std::ios::binary);
    // Read back from disk, since git may have written the file with other line ends than the row
    // committed.
    const std::string strBytes{std::istreambuf_iterator<char>(in), {}};
    CChangeReader reader("HEAD");
    CFileChanges changes;
    std::string strError;
    EXPECT_EQ(reader.Compare((Repo() / "a.c").string(), "a.c", strBytes, changes, strError),
              row.m_eResult)
        << strError;
    EXPECT_EQ(changes.m_changedLines, row.m_changedLines);
    EXPECT_EQ(changes.m_deletedBefore, row.m_deletedBefore);
}

const CConversionCase kConversionCases[] = {
    {"autocrlf_checkout_is_unchanged",
     "core.autocrlf true",
     nullptr,
     "int a;\nint b;\n",
     true,
     nullptr,
     EChangeResult::Unchanged,
     {},
     {}},
    {"autocrlf_edit_marks_its_line_alone",
     "core.autocrlf true",
     nullptr,
     "int a;\nint b;\n",
     true,
     "int a;\r\nint B;\r\n",
     EChangeResult::Changed,
     {2},
     {}},
    {"autocrlf_with_line_feeds_kept_is_unchanged",
     "core.autocrlf true",
     nullptr,
     "int a;\nint b;\n",
     false,
     nullptr,
     EChangeResult::Unchanged,
     {},
     {}},
    {"ident_expanded_by_checkout_is_unchanged",
     nullptr,
     "*.c ident\n",
     "/* $Id$ */\nint a;\n",
     true,
     nullptr,
     EChangeResult::Unchanged,
     {},
     {}},
    {"ident_expanded_with_an_edit_below",
     nullptr,
     "*.c ident\n",
     "/* $Id$ */\nint a;\n",
     false,
     "/* $Id: 0123456789012345678901234567890123456789 $ */\nint A;\n",
     EChangeResult::Changed,
     {2},
     {}},
    {"eol_crlf_attribute_checkout_is_unchanged",
     nullptr,
     "*.c text eol=crlf\n",
     "int a;\nint b;\nint c;\n",
     true,
     nullptr,
     EChangeResult::Unchanged,
     {},
     {}},
    {"text_attribute_takes_crlf_written_by_hand",
     nullptr,
     "*.c text\n",
     "int a;\nint b;\n",
     false,
     "int a;\r\nint b;\r\n",
     EChangeResult::Unchanged,
     {},
     {}},
    {"no_conversion_crlf_written_by_hand_changes_every_line",
     nullptr,
     nullptr,
     "int a;\nint b;\n",
     false,
     "int a;\r\nint b;\r\n",
     EChangeResult::Changed,
     {1, 2},
     {}},
    {"lone_cr_above_moves_no_mark",
     nullptr,
     nullptr,
     "/* a \r b */\nint a;\nint b;\nint c;\n",
     false,
     "/* a \r b */\nint a;\nint b;\nint C;\n",
     EChangeResult::Changed,
     {5},
     {}},
    {"line_with_a_lone_cr_changed_marks_both_listing_lines",
     nullptr,
     nullptr,
     "/* a \r b */\nint a;\n",
     false,
     "/* a \r B */\nint a;\n",
     EChangeResult::Changed,
     {1, 2},
     {}},
    {"deletion_after_a_lone_cr",
     nullptr,
     nullptr,
     "x\ry\nint a;\nint b;\n",
     false,
     "x\ry\nint b;\n",
     EChangeResult::Changed,
     {},
     {3}},
    {"deletion_at_the_end_after_a_lone_cr",
     nullptr,
     nullptr,
     "x\ry\nint a;\nint b;\n",
     false,
     "x\ry\nint a;\n",
     EChangeResult::Changed,
     {},
     {4}},
    {"autocrlf_leaves_a_file_with_a_lone_cr_as_it_is",
     "core.autocrlf true",
     nullptr,
     "x\ry\nint a;\nint b;\n",
     true,
     "x\ry\nint a;\nint B;\n",
     EChangeResult::Changed,
     {4},
     {}},
    {"eol_crlf_attribute_and_a_lone_cr",
     nullptr,
     "*.c text eol=crlf\n",
     "x\ry\nint a;\nint b;\n",
     true,
     "x\ry\r\nint a;\r\nint B;\r\n",
     EChangeResult::Changed,
     {4},
     {}},
    {"last_line_unended_after_a_lone_cr",
     nullptr,
     nullptr,
     "int a;\nb\r",
     false,
     "int a;\nb\rc",
     EChangeResult::Changed,
     {2, 3},
     {}},
};

// The row's name becomes part of the test's name, so it must be unique in its table and keep to
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, ChangeConversions, testing::ValuesIn(kConversionCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.m_pName); });
} // namespace
