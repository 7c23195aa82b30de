/*
 * Checks how a source line is cut into runs of one style, and that the colours print dark enough
 * on a grey printer. CListingSyntax is built from the whole source first; Cut then takes a line's
 * text with its 1-based file line number.
 */
#include "core/paging/Emphasis.h"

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
    // In the third row the operator, name and string share the plain style, so they join into one
    // run of 12. With colour the same 12 characters split into 6, 5 and 1. An empty line gives no
    // run.
    const CCase cases[] = {
        {"int x; // c", 1, EMPHASIS_BOLD, "4:b 3:- 4:i"},
        {"#define N 1", 2, EMPHASIS_BOLD, "11:b"},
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
