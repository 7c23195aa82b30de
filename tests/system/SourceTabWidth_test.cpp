// The tab width a source's .editorconfig files give it, as the program run by a user prints and
// summarises it: each row a tree of .editorconfig files and one source, the width its tabs
// print with in the text export and what the summary says of it.
#include "support/ui/TempHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{
// One tree: the files written into the home (a name ending in "/" is a folder), the source
// printed, the extra arguments, the columns a tab prints with and the summary's tab line
// (empty: the summary says nothing of tabs).
struct CTabRow
{
    const char* m_pszIntent;
    std::vector<std::pair<const char*, const char*>> m_files;
    const char* m_pszSource;
    QStringList m_extraArgs;
    int m_nColumns;
    std::string m_strSummaryLine;
};

void PrintTo(const CTabRow& row, std::ostream* pOut)
{
    *pOut << row.m_pszIntent;
}

// A tab before Q on one line, Q at the start of the next: the columns between the two Qs are
// the tab's, whatever the gutter.
constexpr const char* kSource = "\tQ1;\nQ2;\n";
const std::string kEight = "Tabulations de 8 colonnes (.editorconfig)";

const CTabRow kRows[] = {
    {"nominal: tab_width of a root file",
     {{".editorconfig", "root = true\n[*]\ntab_width = 8\n"}},
     "a.c",
     {},
     8,
     kEight},
    {"indent_size counts when the indentation is made of tabs",
     {{".editorconfig", "root = true\n[*.c]\nindent_style = tab\nindent_size = 8\n"}},
     "a.c",
     {},
     8,
     kEight},
    {"indent_size of a space indentation says nothing of tabs",
     {{".editorconfig", "root = true\n[*.c]\nindent_style = space\nindent_size = 2\n"}},
     "a.c",
     {},
     4,
     ""},
    {"indent_size with no indent_style says nothing of tabs",
     {{".editorconfig", "root = true\n[*.c]\nindent_size = 2\n"}},
     "a.c",
     {},
     4,
     ""},
    {"tab_width beside a space indentation's indent_size",
     {{".editorconfig", "root = true\n[*.c]\nindent_style = space\nindent_size = 2\ntab_width = "
                        "8\n"}},
     "a.c",
     {},
     8,
     kEight},
    {"tab_width wins over a tab indentation's indent_size",
     {{".editorconfig",
       "root = true\n[*.c]\nindent_style = tab\nindent_size = 2\ntab_width = 6\n"}},
     "a.c",
     {},
     6,
     "Tabulations de 6 colonnes (.editorconfig)"},
    {"one column, said in the singular",
     {{".editorconfig", "root = true\n[*.c]\ntab_width = 1\n"}},
     "a.c",
     {},
     1,
     "Tabulations de 1 colonne (.editorconfig)"},
    {"glob: a section for other files leaves four",
     {{".editorconfig", "root = true\n[*.py]\ntab_width = 8\n"}},
     "a.c",
     {},
     4,
     ""},
    {"glob: a brace list names the extension",
     {{".editorconfig", "root = true\n[*.{h,c}]\ntab_width = 8\n"}},
     "a.c",
     {},
     8,
     kEight},
    {"glob: a later path section wins over a name section",
     {{"src/", ""},
      {".editorconfig", "root = true\n[*.c]\ntab_width = 2\n[src/**.c]\ntab_width = 8\n"}},
     "src/a.c",
     {},
     8,
     kEight},
    {"nearest wins: a folder's file over the root's",
     {{"sub/", ""},
      {".editorconfig", "root = true\n[*]\ntab_width = 8\n"},
      {"sub/.editorconfig", "[*.c]\ntab_width = 3\n"}},
     "sub/a.c",
     {},
     3,
     "Tabulations de 3 colonnes (.editorconfig)"},
    {"a file without root lets the one above it apply",
     {{"sub/", ""},
      {".editorconfig", "root = true\n[*]\ntab_width = 8\n"},
      {"sub/.editorconfig", "[*.py]\ntab_width = 3\n"}},
     "sub/a.c",
     {},
     8,
     kEight},
    {"root = true ends the search",
     {{"sub/", ""},
      {".editorconfig", "root = true\n[*]\ntab_width = 8\n"},
      {"sub/.editorconfig", "root = true\n[*.py]\ntab_width = 3\n"}},
     "sub/a.c",
     {},
     4,
     ""},
    {"--tab-width wins over the file",
     {{".editorconfig", "root = true\n[*]\ntab_width = 8\n"}},
     "a.c",
     {"--tab-width", "3"},
     3,
     ""},
    {"standard input has no .editorconfig",
     {{".editorconfig", "root = true\n[*]\ntab_width = 8\n"}},
     "-",
     {},
     4,
     ""},
    {"robustness: tab_width = 0 is ignored",
     {{".editorconfig", "root = true\n[*]\ntab_width = 0\n"}},
     "a.c",
     {},
     4,
     ""},
    {"robustness: tab_width past the widest is ignored",
     {{".editorconfig", "root = true\n[*]\ntab_width = 1000\n"}},
     "a.c",
     {},
     4,
     ""},
    {"robustness: a nonsense tab_width gives the tab indentation's indent_size",
     {{".editorconfig", "root = true\n[*]\nindent_style = tab\nindent_size = 8\ntab_width = "
                        "huit\n"}},
     "a.c",
     {},
     8,
     kEight},
    {"robustness: signs and blanks are not numbers",
     {{".editorconfig", "root = true\n[*]\ntab_width = +8\n"}},
     "a.c",
     {},
     4,
     ""},
    {"robustness: a file that does not parse is ignored",
     {{".editorconfig", "root = true\n[*.c\n\x01\xff garbage\ntab_width = 8\n"}},
     "a.c",
     {},
     4,
     ""},
    {"robustness: a folder named .editorconfig is passed over",
     {{"sub/.editorconfig/", ""}, {".editorconfig", "root = true\n[*]\ntab_width = 8\n"}},
     "sub/a.c",
     {},
     8,
     kEight},
};

class SourceTabWidth : public ::testing::TestWithParam<CTabRow>
{
protected:
    void SetUp() override
    {
        // The home is a temporary folder: a root file of its own above everything keeps the
        // machine's folders out of the search, unless a row writes its own.
        bool bRowHasRoot = false;
        for (const auto& [pszName, pszBytes] : GetParam().m_files)
            bRowHasRoot = bRowHasRoot || std::string(pszName) == ".editorconfig";
        if (!bRowHasRoot)
            m_home.Write(QStringLiteral(".editorconfig"), "root = true\n");
        for (const auto& [pszName, pszBytes] : GetParam().m_files)
        {
            const QString strName = QString::fromUtf8(pszName);
            if (strName.endsWith(QLatin1Char('/')))
                ASSERT_TRUE(QDir(m_home.Path({})).mkpath(strName));
            else
                m_home.Write(strName, pszBytes);
        }
        if (std::string(GetParam().m_pszSource) != "-")
            m_home.Write(QString::fromUtf8(GetParam().m_pszSource), kSource);
    }

    CProcessRun Run(QStringList args)
    {
        args += GetParam().m_extraArgs;
        args += QString::fromUtf8(GetParam().m_pszSource);
        return m_home.Brevoli(args, 30000, {}, kSource);
    }

    CTempHome m_home;
};

// Returns the column where Q stands on the first line that holds strMark.
std::size_t ColumnOf(const std::string& strText, const std::string& strMark)
{
    const std::size_t nAt = strText.find(strMark);
    if (nAt == std::string::npos)
        return std::string::npos;
    const std::size_t nLineStart = strText.rfind('\n', nAt);
    return nAt - (nLineStart == std::string::npos ? 0 : nLineStart + 1);
}

TEST_P(SourceTabWidth, PrintsAndSaysTheSourcesWidth)
{
    const CTabRow& row = GetParam();
    const CProcessRun text = Run({"--text", "-"});
    ASSERT_TRUE(text.m_bFinished);
    ASSERT_EQ(text.m_nExitCode, 0) << text.m_strErr;
    // A file that does not parse or holds nonsense is passed over in silence.
    EXPECT_EQ(text.m_strErr, "");
    const std::size_t nTabbed = ColumnOf(text.m_strOut, "Q1;");
    const std::size_t nPlain = ColumnOf(text.m_strOut, "Q2;");
    ASSERT_NE(nTabbed, std::string::npos) << text.m_strOut;
    ASSERT_NE(nPlain, std::string::npos) << text.m_strOut;
    EXPECT_EQ(nTabbed - nPlain, static_cast<std::size_t>(row.m_nColumns)) << text.m_strOut;

    const CProcessRun summary = Run({"--summary"});
    ASSERT_EQ(summary.m_nExitCode, 0) << summary.m_strErr;
    if (row.m_strSummaryLine.empty())
        EXPECT_EQ(summary.m_strOut.find("Tabulations"), std::string::npos) << summary.m_strOut;
    else
        EXPECT_NE(summary.m_strOut.find("\n" + row.m_strSummaryLine + "\n"), std::string::npos)
            << summary.m_strOut;
}

INSTANTIATE_TEST_SUITE_P(Trees, SourceTabWidth, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<CTabRow>& testInfo)
                         {
                             std::string strName;
                             for (const char* p = testInfo.param.m_pszIntent; *p != '\0'; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)) != 0)
                                     strName += *p;
                             return std::to_string(testInfo.index) + "_" + strName;
                         });
} // namespace
