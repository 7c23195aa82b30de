// What the batch commands say on standard error of the pages they make, beside failures: the
// lines cut at the paper's edge when they are not wrapped, and the characters that no installed
// face can draw. Each is one French line; the exit status stays that of the export.
#include "support/ui/TempHome.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{
const std::string kLong(200, 'x');
// Lines 2 and 4 run past an A4 page in the listing's nine points; line 3 does not.
const std::string kTwoLong = "int a;\n// " + kLong + "\nint b;\n// " + kLong + "\n";

// One run: its arguments (before the sources), its sources and the whole of standard error.
struct CNoticeRow
{
    const char* m_pszIntent;
    QStringList m_args;
    std::vector<std::pair<const char*, std::string>> m_sources;
    std::string m_strError;
};

void PrintTo(const CNoticeRow& row, std::ostream* pOut)
{
    *pOut << row.m_pszIntent;
}

std::string ManyLong(int nCount)
{
    std::string strText;
    for (int i = 0; i < nCount; ++i)
        strText += "// " + kLong + "\n";
    return strText;
}

const CNoticeRow kLongRows[] = {
    {"pdf: the long lines are said with the option that wraps them",
     {"--pdf", "out.pdf"},
     {{"a.c", kTwoLong}},
     "2 lignes dépassent la largeur de la page (lignes 2, 4) : --wrap les renvoie à la ligne.\n"},
    {"text: the same, for the paper the text export stands for",
     {"--text", "out.txt"},
     {{"a.c", kTwoLong}},
     "2 lignes dépassent la largeur de la page (lignes 2, 4) : --wrap les renvoie à la ligne.\n"},
    {"one line, in the singular",
     {"--pdf", "out.pdf"},
     {{"a.c", "int a;\n// " + kLong + "\n"}},
     "1 ligne dépasse la largeur de la page (ligne 2) : --wrap la renvoie à la ligne.\n"},
    {"many lines: the first five named",
     {"--text", "out.txt"},
     {{"a.c", ManyLong(7)}},
     "7 lignes dépassent la largeur de la page (lignes 1, 2, 3, 4, 5…) : --wrap les renvoie à la "
     "ligne.\n"},
    {"several files: each file with long lines named",
     {"--pdf", "out.pdf"},
     {{"a.c", kTwoLong}, {"b.c", "int b;\n"}, {"c.c", "// " + kLong + "\n"}},
     "Dans « a.c », 2 lignes dépassent la largeur de la page (lignes 2, 4) : --wrap les renvoie à "
     "la ligne.\nDans « c.c », 1 ligne dépasse la largeur de la page (ligne 1) : --wrap la "
     "renvoie à la ligne.\n"},
    {"wrapped: nothing is cut, nothing said",
     {"--pdf", "out.pdf", "--wrap"},
     {{"a.c", kTwoLong}},
     ""},
    {"wrapped text: nothing said", {"--text", "out.txt", "--wrap"}, {{"a.c", kTwoLong}}, ""},
    {"no long line: nothing said",
     {"--pdf", "out.pdf"},
     {{"a.c", "int a;\n// " + std::string(60, 'x') + "\n"}},
     ""},
    {"landscape holds the line: nothing said",
     {"--pdf", "out.pdf", "--landscape"},
     {{"a.c", "// " + std::string(100, 'x') + "\n"}},
     ""},
    {"a smaller type size holds fewer columns in points, more in characters",
     {"--text", "out.txt", "--font-size", "6"},
     {{"a.c", "// " + std::string(100, 'x') + "\n"}},
     ""},
    {"the summary keeps its own line and says nothing on standard error",
     {"--summary"},
     {{"a.c", kTwoLong}},
     ""},
};

class BatchLongLines : public ::testing::TestWithParam<CNoticeRow>
{
};

TEST_P(BatchLongLines, SaidOnceOnStandardError)
{
    const CNoticeRow& row = GetParam();
    CTempHome home;
    QStringList args = row.m_args;
    for (const auto& [pszName, strBytes] : row.m_sources)
    {
        home.Write(QString::fromUtf8(pszName), QByteArray::fromStdString(strBytes));
        args << QString::fromUtf8(pszName);
    }
    const CProcessRun run = home.Brevoli(args, 30000);
    ASSERT_TRUE(run.m_bFinished);
    EXPECT_EQ(run.m_nExitCode, 0);
    EXPECT_EQ(run.m_strErr, row.m_strError);
}

INSTANTIATE_TEST_SUITE_P(Rows, BatchLongLines, ::testing::ValuesIn(kLongRows),
                         [](const ::testing::TestParamInfo<CNoticeRow>& testInfo)
                         { return "Row" + std::to_string(testInfo.index); });

// Returns whether some installed face has the character, as fontconfig lists them.
bool SomeFaceHas(const char* pszCodePoint)
{
    QProcess process;
    process.start(QStringLiteral("fc-list"),
                  {QStringLiteral(":charset=") + QString::fromLatin1(pszCodePoint),
                   QStringLiteral("family")});
    if (!process.waitForFinished(30000))
        return true;
    return !process.readAllStandardOutput().trimmed().isEmpty();
}

// U+E000 (private use) and U+10FFFD (the last private use one) are in no face Debian installs
// by default; a machine that has one skips the test.
class BatchMissingChars : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (SomeFaceHas("e000") || SomeFaceHas("10fffd"))
            GTEST_SKIP() << "a face of this machine draws the private-use characters";
    }

    CTempHome m_home;
};

TEST_F(BatchMissingChars, EachNamedOnceWithItsFirstLine)
{
    // U+E000 on lines 3 and 5, U+10FFFD on line 4, a line ahead of them on page 2 of the
    // listing: each is named once, at the first line where it stands.
    std::string strText = "int a;\n////\nchar s[] = \"\xee\x80\x80\";\n";
    strText += "// \xf4\x8f\xbf\xbd \xee\x80\x80\n// \xee\x80\x80 again\n";
    m_home.Write(QStringLiteral("a.c"), QByteArray::fromStdString(strText));
    for (const char* pszCommand : {"--pdf", "--text"})
    {
        const CProcessRun run = m_home.Brevoli(
            {QString::fromLatin1(pszCommand), QStringLiteral("out"), QStringLiteral("a.c")}, 30000);
        ASSERT_TRUE(run.m_bFinished);
        EXPECT_EQ(run.m_nExitCode, 0);
        // The text export draws nothing: nothing is lost there.
        EXPECT_EQ(run.m_strErr,
                  std::string(pszCommand) == "--pdf"
                      ? "2 caractères sans police : U+E000 ligne 3, U+10FFFD ligne 4\n"
                      : "")
            << pszCommand;
    }
}

TEST_F(BatchMissingChars, NamesTheFileWhenTheJobHasSeveral)
{
    m_home.Write(QStringLiteral("a.c"), "int a;\n");
    m_home.Write(QStringLiteral("b.c"), "int b;\n// \xee\x80\x80\n");
    const CProcessRun run = m_home.Brevoli({"--pdf", "out.pdf", "a.c", "b.c"}, 30000);
    ASSERT_TRUE(run.m_bFinished);
    EXPECT_EQ(run.m_nExitCode, 0);
    EXPECT_EQ(run.m_strErr, "1 caractère sans police : U+E000 ligne 2 de « b.c »\n");
}

TEST_F(BatchMissingChars, ATitleOnlyInTheHeaderHasNoLine)
{
    m_home.Write(QStringLiteral("a.c"), "int a;\n");
    const CProcessRun run = m_home.Brevoli(
        {"--pdf", "out.pdf", "--title", QString::fromUtf8("titre \xee\x80\x80"), "a.c"}, 30000);
    ASSERT_TRUE(run.m_bFinished);
    EXPECT_EQ(run.m_nExitCode, 0);
    EXPECT_EQ(run.m_strErr, "1 caractère sans police : U+E000\n");
}

TEST_F(BatchMissingChars, BothNoticesTogetherKeepTheExportsStatus)
{
    // A source that cannot be read fails the job (status 1) while the others are printed and
    // their notices said.
    m_home.Write(QStringLiteral("a.c"), QByteArray::fromStdString("// \xee\x80\x80 " + kLong));
    const CProcessRun run = m_home.Brevoli({"--pdf", "out.pdf", "a.c", "absent.c"}, 30000);
    ASSERT_TRUE(run.m_bFinished);
    EXPECT_EQ(run.m_nExitCode, 1);
    EXPECT_EQ(run.m_strErr,
              "Impossible de trouver absent.c.\n"
              "1 caractère sans police : U+E000 ligne 1\n"
              "1 ligne dépasse la largeur de la page (ligne 1) : --wrap la renvoie à la ligne.\n");
}
} // namespace
