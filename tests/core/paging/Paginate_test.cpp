/*
 * Checks how Paginate splits a list of lines into pages under a limit of counted lines, or of
 * printed rows when a column width is given. Hand-worked tables fix the page starts for the break
 * modes and edge cases, with Paged building the input and ExpectTable comparing the resulting
 * CPageTable. Random listings are compared with ReferencePaginate, a separate model, and wrapped
 * ones are checked by recounting their rows page by page. The last test paginates lines loaded
 * with tabs and their expanded copies, and expects equal tables.
 */
#include "core/paging/Paginate.h"

#include "core/listing/BrevoliDoc.h"
#include "core/listing/LineArray.h"
#include "core/settings/LayoutSettings.h"
#include "support/core/ReferencePaginate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace
{
CLineArray MakeLines(const std::vector<std::string>& text)
{
    CLineArray lines;
    for (const std::string& line : text)
        lines.Add(line);
    return lines;
}

// Paginates the whole text without a column width, so a line counts as one row however long it is.
// The lines are gone on return; callers read the starts and counts kept in the table.
CPageTable Paged(const std::vector<std::string>& text, int nLimit, int nMode)
{
    CLineArray lines = MakeLines(text);
    CPageTable table;
    Paginate(lines, lines.GetSize(), nLimit, nMode, table);
    return table;
}

// The page starts that a table row expects, held in place: the rows are constant data with no
// allocation, which also keeps GCC's -O3 flow analysis from misreading the arrays of rows.
class CStarts
{
public:
    CStarts(std::initializer_list<int> starts) : m_nCount(starts.size())
    {
        // The array has room for eight starts, that is seven pages, since the end of the listing
        // takes an entry too. A longer row throws rather than writing past the array.
        if (starts.size() > m_values.size())
            throw std::length_error("CStarts: too many page starts for a table row");
        std::copy(starts.begin(), starts.end(), m_values.begin());
    }
    // Returns the starts as the page table holds them.
    std::vector<int> ToVector() const
    {
        // Leaves out the unused zeros behind the first m_nCount values, which would otherwise read
        // as extra page starts.
        return std::vector<int>(m_values.begin(), m_values.begin() + static_cast<long>(m_nCount));
    }

private:
    std::array<int, 8> m_values{};
    std::size_t m_nCount;
};

// One row of expected results. m_pageStart has one entry more than there are pages: {0, 4, 8, 12,
// 14} is four pages, and the last entry is the line count.
struct CExpected
{
    const char* m_pszIntent;
    int m_nMode;
    CStarts m_pageStart;
    int m_nSpecified;
    int m_nAdded;
};

void ExpectTable(const CPageTable& table, const CExpected& e)
{
    EXPECT_EQ(table.m_pageStart, e.m_pageStart.ToVector()) << e.m_pszIntent;
    EXPECT_EQ(table.m_nSpecifiedBreaks, e.m_nSpecified) << e.m_pszIntent;
    EXPECT_EQ(table.m_nAddedBreaks, e.m_nAdded) << e.m_pszIntent;
    // A break opens one page after the first, so 1 specified and 2 added breaks make 4 pages, and
    // a listing without breaks still has one.
    EXPECT_EQ(table.m_nPageCount, e.m_nSpecified + e.m_nAdded + 1) << e.m_pszIntent;
}

// Counts the lines of page p (from 1) that count toward the limit.
int CountedLines(const std::vector<std::string>& text, const CPageTable& table, int p)
{
    const int nFirst = table.m_pageStart[static_cast<size_t>(p - 1)];
    const int nEnd = table.m_pageStart[static_cast<size_t>(p)];
    int n = 0;
    for (int i = nFirst; i < nEnd; ++i)
    {
        const std::string& line = text[static_cast<size_t>(i)];
        // A marker or a blank line that begins a page takes nothing from the limit. On page 1 a
        // blank first line does count, hence the test on p.
        if (i == nFirst && (line == "////" || (p > 1 && line.empty())))
            continue;
        ++n;
    }
    return n;
}

const std::vector<std::string> kExample1 = {
    "int a;",           // 0 code
    "",                 // 1 blank
    "// commentaire",   // 2 comment
    "",                 // 3 blank
    "int b;",           // 4 code
    "/**** bandeau",    // 5 banner
    "f();",             // 6
    "g();",             // 7
    "    h();",         // 8 indented
    "",                 // 9 blank
    "    i();",         // 10 indented
    "j();",             // 11
    "///// separateur", // 12 separator
    "k();",             // 13
};

const std::vector<std::string> kExample2 = {
    "a();",          "b();", "",     "c();", "d();", "////", "e();",
    "/**** bandeau", "f();", "g();", "h();", "i();", "j();", "k();",
};

const std::vector<std::string> kExample3 = {
    "a();", "b();", "", "c();", "d();", "e();", "f();", "g();",
};
} // namespace

TEST(Paginate, WorkedExampleOneInEveryMode)
{
    const CExpected cases[] = {
        {"anywhere", BREAK_ANYWHERE, {0, 4, 8, 12, 14}, 0, 3},
        {"blank or star", BREAK_BLANK_OR_STAR, {0, 3, 5, 9, 14}, 0, 3},
        {"blank, star or slash", BREAK_BLANK_OR_STAR_OR_SLASH, {0, 2, 5, 9, 14}, 0, 3},
        {"star only", BREAK_STAR_ONLY, {0, 4, 5, 9, 14}, 0, 3},
        {"mode 4 as blank or star", 4, {0, 3, 5, 9, 14}, 0, 3},
        {"mode 15 as blank or star", 15, {0, 3, 5, 9, 14}, 0, 3},
    };
    for (const CExpected& e : cases)
        ExpectTable(Paged(kExample1, 4, e.m_nMode), e);
}

TEST(Paginate, WorkedExampleTwoWithAMarker)
{
    const CExpected cases[] = {
        {"anywhere", BREAK_ANYWHERE, {0, 4, 5, 10, 14}, 1, 2},
        {"blank or star", BREAK_BLANK_OR_STAR, {0, 2, 5, 7, 11, 14}, 1, 3},
        {"mode 9 as blank or star", 9, {0, 2, 5, 7, 11, 14}, 1, 3},
    };
    for (const CExpected& e : cases)
        ExpectTable(Paged(kExample2, 4, e.m_nMode), e);
}

TEST(Paginate, WorkedExampleThreeOverflowingLineStartsAParagraph)
{
    const CPageTable table = Paged(kExample3, 3, BREAK_BLANK_OR_STAR_OR_SLASH);
    ExpectTable(table, {"paragraph on the overflowing line", 0, {0, 2, 6, 8}, 0, 2});
    // Page 2 prints lines 3, 4 and 5 after its blank first line.
    EXPECT_EQ(CountedLines(kExample3, table, 2), 3);
}

TEST(Paginate, EdgeCases)
{
    struct CCase
    {
        CExpected m_expected;
        std::vector<std::string> m_text;
        int m_nLimit;
    };
    const std::vector<std::string> full = {"a", "b", "c"};
    const CCase cases[] = {
        {{"empty listing", BREAK_STAR_ONLY, {0, 0}, 0, 0}, {}, 66},
        {{"exactly P lines", BREAK_ANYWHERE, {0, 3}, 0, 0}, full, 3},
        {{"P + 1 lines", BREAK_ANYWHERE, {0, 3, 4}, 0, 1}, {"a", "b", "c", "d"}, 3},
        {{"marker on line 0", BREAK_STAR_ONLY, {0, 0, 2}, 1, 0}, {"////", "a"}, 3},
        {{"two markers in a row", BREAK_STAR_ONLY, {0, 1, 2, 4}, 2, 0},
         {"a", "////", "////", "b"},
         3},
        {{"full page then marker", BREAK_ANYWHERE, {0, 3, 5}, 1, 0},
         {"a", "b", "c", "////", "d"},
         3},
        {{"marker page holds P more lines", BREAK_ANYWHERE, {0, 0, 4, 5}, 1, 1},
         {"////", "a", "b", "c", "d"},
         3},
        {{"blank overflowing line starts uncounted", BREAK_ANYWHERE, {0, 3, 7}, 0, 1},
         {"a", "b", "c", "", "d", "e", "f"},
         3},
        {{"blank line 0 counts on page 1", BREAK_ANYWHERE, {0, 3, 4}, 0, 1},
         {"", "a", "b", "c"},
         3},
        {{"five slashes are no explicit break", BREAK_ANYWHERE, {0, 3}, 0, 0},
         {"a", "/////", "b"},
         3},
        {{"five slashes: strong in mode 2", BREAK_BLANK_OR_STAR_OR_SLASH, {0, 2, 5}, 0, 1},
         {"a", "b", "////////", "c", "d"},
         3},
        {{"five slashes: nothing in mode 1", BREAK_BLANK_OR_STAR, {0, 3, 5}, 0, 1},
         {"a", "b", "////////", "c", "d"},
         3},
        {{"indented banner is no candidate", BREAK_STAR_ONLY, {0, 3, 5}, 0, 1},
         {"a", "  /**** x", "b", "c", "d"},
         3},
        {{"banner is a candidate", BREAK_STAR_ONLY, {0, 1, 4}, 0, 1},
         {"a", "/**** x", "b", "c"},
         3},
        {{"four stars are no banner", BREAK_STAR_ONLY, {0, 3, 5}, 0, 1},
         {"a", "/*** x", "b", "c", "d"},
         3},
        {{"line of one space is not blank", BREAK_BLANK_OR_STAR, {0, 3, 5}, 0, 1},
         {"a", " ", "b", "c", "d"},
         3},
        {{"indented paragraph is no candidate", BREAK_BLANK_OR_STAR_OR_SLASH, {0, 1, 5}, 0, 1},
         {"a", "", "  b", "c", "d"},
         3},
        {{"column-1 paragraph wins over a nearer blank",
          BREAK_BLANK_OR_STAR_OR_SLASH,
          {0, 2, 6},
          0,
          1},
         {"a", "", "b", "c", "", "d"},
         4},
        {{"paragraph after a comment stays with it", BREAK_BLANK_OR_STAR_OR_SLASH, {0, 2, 6}, 0, 1},
         {"a", "// c", "", "b", "c", "d"},
         4},
        {{"paragraph on line 1", BREAK_BLANK_OR_STAR_OR_SLASH, {0, 1, 3, 4}, 0, 2},
         {"", "a", "b", "c"},
         2},
        {{"star only ignores blanks", BREAK_STAR_ONLY, {0, 3, 5}, 0, 1},
         {"a", "", "b", "c", "d"},
         3},
        {{"star only takes a banner on the overflowing line", BREAK_STAR_ONLY, {0, 3, 4}, 0, 1},
         {"a", "", "b", "/**** x"},
         3},
    };
    for (const CCase& c : cases)
        ExpectTable(Paged(c.m_text, c.m_nLimit, c.m_expected.m_nMode), c.m_expected);
}

TEST(Paginate, CountOnlyTheGivenLines)
{
    CLineArray lines = MakeLines({"a", "b", "c", "d", "e"});
    CPageTable table;
    Paginate(lines, 3, 2, BREAK_ANYWHERE, table);
    EXPECT_EQ(table.m_pageStart, (std::vector<int>{0, 2, 3}));
    // A count beyond the listing is held to the listing.
    Paginate(lines, 9, 2, BREAK_ANYWHERE, table);
    EXPECT_EQ(table.m_pageStart, (std::vector<int>{0, 2, 4, 5}));
    // A negative count acts as zero lines, which still makes one page whose start and end are
    // equal.
    Paginate(lines, -1, 2, BREAK_ANYWHERE, table);
    EXPECT_EQ(table.m_pageStart, (std::vector<int>{0, 0}));
    EXPECT_EQ(table.m_nPageCount, 1);
}

TEST(Paginate, RecomputesFromScratch)
{
    CLineArray lines = MakeLines(kExample1);
    CPageTable table;
    // This run leaves seven pages of two lines in the table, so starts or break counts not reset
    // by the second run would show up in its four pages.
    Paginate(lines, lines.GetSize(), 2, BREAK_ANYWHERE, table);
    Paginate(lines, lines.GetSize(), 4, BREAK_STAR_ONLY, table);
    ExpectTable(table, {"second run", 0, {0, 4, 5, 9, 14}, 0, 3});
}

TEST(Paginate, LimitBelowOneActsAsOne)
{
    // With one counted line a page, the marker's page still takes b, and the page that begins with
    // the blank still takes d. Pages therefore start at 0, 1, 2, 4 and 5, and modes 0 to 3 must
    // agree.
    const std::vector<std::string> text = {"a", "/**** x", "////", "b", "c", "", "d"};
    for (int nLimit : {0, -1, -100000})
    {
        for (int nMode = 0; nMode <= 3; ++nMode)
        {
            const CPageTable table = Paged(text, nLimit, nMode);
            EXPECT_EQ(table.m_pageStart, (std::vector<int>{0, 1, 2, 4, 5, 7}))
                << nLimit << " mode " << nMode;
            EXPECT_EQ(table.m_nSpecifiedBreaks, 1);
            EXPECT_EQ(table.m_nAddedBreaks, 3);
        }
    }
}

TEST(Paginate, NoCeilingOnPagesOrLines)
{
    std::vector<std::string> text(200000, "x = 1;");
    text[100000] = "////";
    const CPageTable table = Paged(text, 66, BREAK_STAR_ONLY);
    // 100000 lines before the marker make 1516 pages (the last one of 10 lines); the marker
    // page holds the marker and 66 lines, and so on.
    EXPECT_EQ(table.m_nSpecifiedBreaks, 1);
    // The marker's page takes 67 lines and leaves 99933. At 66 a page these need 1515 pages, the
    // last of 9 lines, so the marker's page and those after it make 1516.
    EXPECT_EQ(table.m_nPageCount, 1516 + 1516);
    EXPECT_EQ(table.m_pageStart.size(), static_cast<size_t>(table.m_nPageCount) + 1);
    EXPECT_EQ(table.m_pageStart.back(), 200000);
    EXPECT_EQ(table.m_pageStart[1516], 100000);
    EXPECT_EQ(table.m_pageStart[1517], 100000 + 67);
}

// Every page of random listings obeys the counted-lines rule, and the one pass gives exactly
// what looking back over each full page gives.
TEST(Paginate, MatchesLookBackOnRandomListings)
{
    const char* const kinds[] = {
        "",          "",     "code();", "  indented();", "// note", "/**** bandeau",
        "///// sep", "////", " ",       "/****"};
    // The fixed seed and plain remainders give the same listings with any standard library: the
    // standard fixes this engine's sequence, but not the results of the distribution classes.
    std::mt19937 random(12345);
    for (int nRun = 0; nRun < 400; ++nRun)
    {
        std::vector<std::string> text(random() % 120);
        for (std::string& line : text)
            line = kinds[random() % std::size(kinds)];
        const int nLimit = 1 + static_cast<int>(random() % 9);
        // Modes 4 and 5 lie beyond the named ones used above, so the fallback for other values is
        // compared with the model too.
        for (int nMode = 0; nMode <= 5; ++nMode)
        {
            const CPageTable table = Paged(text, nLimit, nMode);
            const CReferencePages expected = ReferencePaginate(text, nLimit, nMode);
            ASSERT_EQ(table.m_pageStart, expected.m_pageStart)
                << "run " << nRun << " mode " << nMode;
            ASSERT_EQ(table.m_nSpecifiedBreaks, expected.m_nSpecifiedBreaks);
            ASSERT_EQ(table.m_nAddedBreaks, expected.m_nAddedBreaks);
            ASSERT_EQ(table.m_nPageCount, expected.m_nPageCount);
            for (int p = 1; p <= table.m_nPageCount; ++p)
            {
                ASSERT_LE(CountedLines(text, table, p), nLimit) << "run " << nRun << " page " << p;
                if (p >= 2)
                {
                    ASSERT_GT(table.m_pageStart[static_cast<size_t>(p)],
                              table.m_pageStart[static_cast<size_t>(p - 1)]);
                }
            }
        }
    }
}

// A listing of several hundred thousand lines is classed on several threads before the pass:
// the pages are those of the model in every mode, for the whole listing and for a count of
// lines that ends inside a run of classed lines.
TEST(Paginate, LargeListingsMatchTheModel)
{
    const char* const kinds[] = {
        "",          "",     "code();", "  indented();", "// note", "/**** bandeau",
        "///// sep", "////", " ",       "/****",         "//",      "/////"};
    std::mt19937 random(2512);
    std::vector<std::string> text(300'000);
    for (std::string& line : text)
        line = kinds[random() % std::size(kinds)];
    const CLineArray lines = MakeLines(text);
    // The second count leaves the last 29999 lines out. The model gets the same count, so a pass
    // that read on beyond it would give different pages.
    for (int nCount : {static_cast<int>(text.size()), 270'001})
    {
        for (int nMode = 0; nMode <= 5; ++nMode)
        {
            CPageTable table;
            Paginate(lines, nCount, 7, nMode, table);
            const CReferencePages expected = ReferencePaginate(text, nCount, 7, nMode);
            ASSERT_EQ(table.m_pageStart, expected.m_pageStart) << "mode " << nMode;
            ASSERT_EQ(table.m_nSpecifiedBreaks, expected.m_nSpecifiedBreaks);
            ASSERT_EQ(table.m_nAddedBreaks, expected.m_nAddedBreaks);
            ASSERT_EQ(table.m_nPageCount, expected.m_nPageCount);
        }
    }
}

namespace
{
// Returns strStart followed by strPiece nCount times over.
std::string Repeated(const std::string& strPiece, int nCount, const std::string& strStart = {})
{
    std::string str = strStart;
    for (int i = 0; i < nCount; ++i)
        str += strPiece;
    return str;
}
} // namespace

// Wrapping at 10 columns: the limit counts printed rows.
TEST(PaginateWrapped, RowsOfLinesAtAndPastTheWidth)
{
    struct CCase
    {
        const char* m_pszIntent;
        std::string m_strLine;
        int m_nRows;
    };
    // The first row takes 10 columns and the rows after it 8. Of 95 characters, 85 remain after
    // the first row and need 11 more, so 12 rows. In the emoji case, x and four emoji reach column
    // 9 and a fifth would reach 11, so it moves on; the six left take rows of four and two, 3 rows
    // in all.
    const CCase cases[] = {
        {"empty", "", 1},
        {"at the width", std::string(10, 'x'), 1},
        {"one past", std::string(11, 'x'), 2},
        {"many times past: ten columns, then eight under the indentation", std::string(95, 'x'),
         12},
        {"UTF-8 counts characters, not bytes", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9xxxxx", 1},
        {"a Windows-1252 line counts bytes", std::string(11, '\xE9'), 2},
        {"wide characters count two columns", Repeated("\xE4\xB8\xAD", 5), 1},
        {"one wide character past", Repeated("\xE4\xB8\xAD", 6), 2},
        {"emoji count two columns", Repeated("\xF0\x9F\x98\x80", 10, "x"), 3},
    };
    for (const CCase& c : cases)
    {
        EXPECT_EQ(WrappedRows(c.m_strLine, 10), c.m_nRows) << c.m_pszIntent;
        // Zero columns turns wrapping off, so a line of any length is one row.
        EXPECT_EQ(WrappedRows(c.m_strLine, 0), 1) << c.m_pszIntent;
    }
    // A wide character that does not fit at a row's end starts the next row, and one wider
    // than a row still takes a row of its own.
    EXPECT_EQ(WrappedRows(Repeated("\xE4\xB8\xAD", 4), 3), 4);
    EXPECT_EQ(WrappedRows(Repeated("\xE4\xB8\xAD", 3), 1), 3);
}

TEST(PaginateWrapped, PageBreaksCountPrintedRows)
{
    const std::string s3 = "abc";
    const std::string w25(25, 'w'); // three rows
    const std::string w66(66, 'z'); // eight rows: ten columns, then seven of eight
    struct CCase
    {
        const char* m_pszIntent;
        std::vector<std::string> m_lines;
        int m_nLimit;
        int m_nMode;
        std::vector<int> m_starts;
        std::vector<int> m_startRows; // empty: no page starts inside a line
    };
    const std::vector<CCase> cases = {
        {"narrow lines paginate as without wrapping",
         {s3, s3, s3, s3, s3},
         2,
         BREAK_ANYWHERE,
         {0, 2, 4, 5},
         {}},
        {"a wrapped line that does not fit goes to the next page whole",
         {s3, s3, w25, s3},
         4,
         BREAK_ANYWHERE,
         {0, 2, 4},
         {}},
        {"a wrapped line that fits ends the page", {s3, w25, s3}, 4, BREAK_ANYWHERE, {0, 2, 3}, {}},
        {"the look-back blank line is taken when the wrapped lines fit after it",
         {s3, s3, "", s3, w25},
         5,
         BREAK_BLANK_OR_STAR,
         {0, 2, 5},
         {}},
        {"a look-back that cannot hold the line falls back to the line",
         {s3, "", s3, s3, w25},
         4,
         BREAK_BLANK_OR_STAR,
         {0, 4, 5},
         {}},
        {"the next look-back never reaches the page's first line",
         {s3, "", w25, w25},
         4,
         BREAK_BLANK_OR_STAR,
         {0, 1, 3, 4},
         {}},
        {"a line longer than a page goes on over pages of its own",
         {s3, w66, s3},
         3,
         BREAK_ANYWHERE,
         {0, 1, 1, 1, 3},
         {0, 0, 3, 6, 0}},
        {"a line longer than a page after a marker starts on the marker's page",
         {s3, "////", w66},
         5,
         BREAK_ANYWHERE,
         {0, 1, 2, 3},
         {0, 0, 5, 0}},
    };
    for (const CCase& c : cases)
    {
        CLineArray lines = MakeLines(c.m_lines);
        CPageTable table;
        Paginate(lines, lines.GetSize(), c.m_nLimit, c.m_nMode, table, 10);
        EXPECT_EQ(table.m_pageStart, c.m_starts) << c.m_pszIntent;
        // m_startRow runs parallel to m_pageStart: entry p is the row, within line m_pageStart[p],
        // at which that page begins.
        EXPECT_EQ(table.m_startRow, c.m_startRows) << c.m_pszIntent;
        EXPECT_EQ(table.m_nPageCount, static_cast<int>(c.m_starts.size()) - 1) << c.m_pszIntent;
    }
}

// Over random listings of short and long lines, blank lines, banners and markers: no page holds
// more printed rows than the limit, a page starts inside a line only when that line alone is
// longer than a page, every row is on exactly one page, and a listing whose lines all fit is
// paginated exactly as without wrapping.
TEST(PaginateWrapped, RandomListingsKeepEveryRowOnOnePage)
{
    std::mt19937 random(2026);
    // The first four kinds fit in 10 columns. At that width 23 characters take 3 rows and 140 take
    // 18, more than the highest limit of 12, so the longest kind has to be split in every run that
    // draws it.
    const std::array<std::string, 6> kinds = {
        "", "/**** b", "////", "x", std::string(23, 'y'), std::string(140, 'z')};
    for (int nRun = 0; nRun < 300; ++nRun)
    {
        std::vector<std::string> text;
        const int nLines = static_cast<int>(random() % 60);
        // Every third run draws from the four short kinds alone, so its pages can be compared with
        // pagination without wrapping.
        const bool bNarrow = nRun % 3 == 0;
        for (int i = 0; i < nLines; ++i)
            text.push_back(kinds[random() % (bNarrow ? 4 : kinds.size())]);
        const int nLimit = 1 + static_cast<int>(random() % 12);
        const int nMode = static_cast<int>(random() % 4);
        const int nColumns = 10;
        CLineArray lines = MakeLines(text);
        CPageTable table;
        Paginate(lines, lines.GetSize(), nLimit, nMode, table, nColumns);
        if (bNarrow)
        {
            const CPageTable plain = Paged(text, nLimit, nMode);
            EXPECT_EQ(table.m_pageStart, plain.m_pageStart) << nRun;
            EXPECT_TRUE(table.m_startRow.empty()) << nRun;
            continue;
        }
        const auto rowOf = [&](std::size_t p)
        { return table.m_startRow.empty() ? 0 : table.m_startRow[p]; };
        std::size_t nRows = 0;
        for (std::size_t p = 0; p + 1 < table.m_pageStart.size(); ++p)
        {
            int nFirst = table.m_pageStart[p];
            int nEnd = table.m_pageStart[p + 1];
            // The rows of the page: from its first row to the next page's first row.
            long long nPageRows = 0;
            for (int i = nFirst; i < nEnd || (i == nEnd && rowOf(p + 1) > 0 && i < nLines); ++i)
            {
                const int nAll = WrappedRows(text[static_cast<std::size_t>(i)], nColumns);
                const int nFrom = i == nFirst ? rowOf(p) : 0;
                const int nTo = i == nEnd ? rowOf(p + 1) : nAll;
                const std::string& line = text[static_cast<std::size_t>(i)];
                const bool bSkipped = i == nFirst && nFrom == 0 && (line.empty() || line == "////");
                if (!bSkipped && line != "////")
                    nPageRows += nTo - nFrom;
            }
            nRows += static_cast<std::size_t>(nPageRows);
            EXPECT_LE(nPageRows, nLimit) << nRun << " page " << p + 1;
            if (rowOf(p) > 0)
            {
                EXPECT_GT(WrappedRows(text[static_cast<std::size_t>(nFirst)], nColumns), nLimit)
                    << nRun << " page " << p + 1;
            }
        }
        // Every row of every line is counted once, less the blank lines that begin a page.
        std::size_t nAllRows = 0;
        for (const std::string& line : text)
            if (line != "////")
                nAllRows += static_cast<std::size_t>(WrappedRows(line, nColumns));
        EXPECT_LE(nRows, nAllRows) << nRun;
        // At most one blank row is left out per page, and m_pageStart has one entry more than
        // there are pages, so adding its size must cover the shortfall. The upper bound above
        // fails if rows are counted on two pages.
        EXPECT_GE(nRows + table.m_pageStart.size(), nAllRows) << nRun;
    }
}

namespace
{
// Random listings of lines with tabs, loaded as a file (the lines kept with their tabs) and
// copied expanded: pagination gives the same table in every mode, wrapped or not, the rows of a
// long line counted from its expanded text.
TEST(PaginateWrapped, LinesKeptWithTheirTabsPaginateAsTheirExpandedCopies)
{
    std::mt19937 random(3512);
    // Seventy tabs push the last word far past both wrapping widths, so pages can start inside a
    // long run of expanded blanks.
    const std::array<std::string, 7> kinds = {"",
                                              "\tx = 1;",
                                              "////",
                                              "/****",
                                              "\t\t" + std::string(30, 'w'),
                                              std::string(70, '\t') + "deep",
                                              "a\tb\tc\td\te\tf\tg\th"};
    for (int nRun = 0; nRun < 200; ++nRun)
    {
        std::string strFile;
        const int nLines = 1 + static_cast<int>(random() % 80);
        for (int i = 0; i < nLines; ++i)
            strFile += kinds[random() % kinds.size()] + "\n";
        CBrevoliDoc doc;
        doc.DeleteContents();
        ASSERT_EQ(doc.Serialize(CSourceText(strFile), nRun % 2 == 0 ? 4 : 8), EOpenError::None);
        CLineArray copied;
        // Reading a line by index gives its expanded text, so the copy holds the same lines
        // without their tabs.
        for (int i = 0; i < doc.m_lines.GetSize(); ++i)
            copied.Add(doc.m_lines[i]);
        const int nLimit = 1 + static_cast<int>(random() % 12);
        const int nMode = static_cast<int>(random() % 4);
        // Zero leaves wrapping off; 9 and 40 wrap, the narrow width cutting far more lines.
        for (const int nColumns : {0, 9, 40})
        {
            CPageTable fromFile;
            CPageTable fromCopy;
            Paginate(doc.m_lines, doc.m_lines.GetSize(), nLimit, nMode, fromFile, nColumns);
            Paginate(copied, copied.GetSize(), nLimit, nMode, fromCopy, nColumns);
            EXPECT_EQ(fromFile.m_pageStart, fromCopy.m_pageStart) << nRun << ", " << nColumns;
            EXPECT_EQ(fromFile.m_startRow, fromCopy.m_startRow) << nRun << ", " << nColumns;
            // Compares where the first rows begin in their lines, so an offset measured in the
            // text with its tabs would not match the copy's.
            EXPECT_EQ(fromFile.m_rowStart, fromCopy.m_rowStart) << nRun << ", " << nColumns;
        }
    }
}
} // namespace
