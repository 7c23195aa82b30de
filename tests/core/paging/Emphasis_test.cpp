#include "core/paging/Emphasis.h"

#include "core/listing/ChangeSelection.h"
#include "core/listing/Markers.h"
#include "core/settings/LayoutSettings.h"
#include "core/syntax/ListingSyntax.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Writes the runs as "length:look" items, the look being "b" bold, "i" italic, "bi", or "-".
std::string Describe(std::span<const CTextRun> runs)
{
    std::string out;
    for (const CTextRun& run : runs)
    {
        if (!out.empty())
            out += ' ';
        out += std::to_string(run.m_nLength) + ':';
        if (run.m_style.m_bBold)
            out += 'b';
        if (run.m_style.m_bItalic)
            out += 'i';
        if (!run.m_style.m_bBold && !run.m_style.m_bItalic)
            out += '-';
    }
    return out;
}

TEST(Emphasis, RunsFollowTheClassesAndBlanksStayInTheirRun)
{
    const std::string source = "int x; // c\n#define N 1\nchar* s = \"a b\";\n";
    CListingSyntax syntax;
    syntax.Build(source);
    CEmphasisRuns runs;
    struct CCase
    {
        const char* m_pszLine;
        std::uint32_t m_nFileLine;
        int m_nEmphasis;
        const char* m_pszExpected;
    };
    const CCase cases[] = {
        {"int x; // c", 1, EMPHASIS_BOLD, "4:b 3:- 4:i"},
        {"#define N 1", 2, EMPHASIS_BOLD, "8:b 3:-"},
        {"char* s = \"a b\";", 3, EMPHASIS_BOLD, "4:b 12:-"},
        {"char* s = \"a b\";", 3, EMPHASIS_COLOR, "4:b 6:- 5:- 1:-"},
        {"int x; // c", 1, EMPHASIS_NONE, "11:-"},
        {"", 1, EMPHASIS_BOLD, ""},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(Describe(runs.Cut(syntax, c.m_pszLine, c.m_nFileLine, c.m_nEmphasis)),
                  c.m_pszExpected)
            << c.m_pszLine << " " << c.m_nEmphasis;
}

// A directive is bold in its introducer and name only; the rest reads as code: keywords bold,
// names and numbers plain, header names and comments as elsewhere, on its continuation lines
// too, where a '#' (a stringizing one) is no introducer.
TEST(Emphasis, DirectiveIsBoldInItsNameOnly)
{
    const std::string source = "#define F(x) do { x; } while (0)\n"
                               "#  include <a.h> // h\n"
                               "#define G(a) \\\n"
                               "  { return a; }\n"
                               "#define S(x) \\\n"
                               "  #x\n"
                               "/* a */ %:if X\n"
                               "x = y; # z\n";
    CListingSyntax syntax;
    syntax.Build(source);
    CEmphasisRuns runs;
    struct CCase
    {
        const char* m_pszLine;
        std::uint32_t m_nFileLine;
        const char* m_pszExpected;
    };
    const CCase cases[] = {
        {"#define F(x) do { x; } while (0)", 1, "8:b 5:- 3:b 7:- 6:b 3:-"},
        {"#  include <a.h> // h", 2, "11:b 6:- 4:i"},
        {"#define G(a) \\", 3, "8:b 6:-"},
        {"  { return a; }", 4, "4:- 7:b 4:-"},
        {"  #x", 6, "4:-"},
        {"/* a */ %:if X", 7, "8:i 5:b 1:-"},
        {"x = y; # z", 8, "10:-"},
    };
    for (const CCase& c : cases)
    {
        EXPECT_EQ(Describe(runs.Cut(syntax, c.m_pszLine, c.m_nFileLine, EMPHASIS_BOLD)),
                  c.m_pszExpected)
            << c.m_pszLine;
        // Colour emphasis cuts the same runs.
        EXPECT_EQ(Describe(runs.Cut(syntax, c.m_pszLine, c.m_nFileLine, EMPHASIS_COLOR)),
                  c.m_pszExpected)
            << c.m_pszLine;
    }
}

// The program's notices read in the regular face, a hidden portion's and a change selection's
// alike; a comment of the source that does not begin as they do stays italic.
TEST(Emphasis, NoticesAreRegular)
{
    const std::string source = "//--\nint a;\n//++\nint b;\n// Brevoli : c\n";
    CListingSyntax syntax;
    syntax.Build(source);
    CEmphasisRuns runs;
    const std::string strUnchanged = ChangeNotice(2, 4, 9);
    const std::string strHidden(kHiddenPortionNotice);
    EXPECT_EQ(Describe(runs.Cut(syntax, strUnchanged, 4, EMPHASIS_BOLD)),
              std::to_string(strUnchanged.size()) + ":-");
    EXPECT_EQ(Describe(runs.Cut(syntax, strHidden, 1, EMPHASIS_COLOR)),
              std::to_string(strHidden.size()) + ":-");
    EXPECT_EQ(Describe(runs.Cut(syntax, "// Brevoli : c", 5, EMPHASIS_BOLD)), "14:i");
}

TEST(Emphasis, ColoursAreDarkEnoughForGreyPrinting)
{
    for (int i = 0; i < kSyntaxClassCount; ++i)
    {
        const std::uint32_t n =
            EmphasisStyle(static_cast<ESyntaxClass>(i), EMPHASIS_COLOR).m_nColor;
        // Weighted sum of red, green and blue, divided by 255 to lie between 0 (black) and 1
        // (white).
        const double dLuminance =
            (0.299 * ((n >> 16) & 0xFF) + 0.587 * ((n >> 8) & 0xFF) + 0.114 * (n & 0xFF)) / 255;
        EXPECT_LT(dLuminance, 0.4) << i;
        EXPECT_EQ(EmphasisStyle(static_cast<ESyntaxClass>(i), EMPHASIS_BOLD).m_nColor, 0u);
    }
}
} // namespace

// A long line cut again for the next page gives the runs cut for the page before; a
// line at another place, of another file line or emphasis, is cut afresh.
TEST(Emphasis, ALongLineCutAgainGivesTheSameRuns)
{
    std::string strComment = "int x; /* " + std::string(std::size_t{1} << 17, 'c') + " */";
    std::string strCode = "int y; " + std::string(strComment.size() - 7, 'v');
    const std::string source = strComment + "\n" + strCode + "\n";
    CListingSyntax syntax;
    syntax.Build(source);
    CCppLexer lexer(syntax.Lexer());
    CEmphasisRuns runs;
    const std::string strFirst = Describe(runs.Cut(syntax, lexer, strComment, 1, EMPHASIS_BOLD));
    EXPECT_EQ(strFirst, "4:b 3:- " + std::to_string(strComment.size() - 7) + ":i");
    EXPECT_EQ(Describe(runs.Cut(syntax, lexer, strComment, 1, EMPHASIS_BOLD)), strFirst);
    EXPECT_EQ(Describe(runs.Cut(syntax, lexer, strCode, 2, EMPHASIS_BOLD)),
              "4:b " + std::to_string(strCode.size() - 4) + ":-");
    EXPECT_EQ(Describe(runs.Cut(syntax, lexer, strComment, 1, EMPHASIS_NONE)),
              std::to_string(strComment.size()) + ":-");
    EXPECT_EQ(Describe(runs.Cut(syntax, lexer, strComment, 1, EMPHASIS_BOLD)), strFirst);
}
