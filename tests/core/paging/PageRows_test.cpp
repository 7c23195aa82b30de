#include "core/paging/PageRows.h"

#include "core/listing/BrevoliDoc.h"
#include "core/listing/ChangeSelection.h"
#include "core/listing/LineDecoding.h"
#include "core/paging/Paginate.h"
#include "core/paging/RowWidth.h"
#include "core/settings/LayoutSettings.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// The digits of a walk's line numbers are counted up in place; each must read as the number.
struct CNumberCase
{
    const char* m_pszName;
    std::vector<std::uint32_t> m_numbers;
};

void PrintTo(const CNumberCase& numbers, std::ostream* pOut)
{
    *pOut << numbers.m_pszName;
}

class LineNumberText : public ::testing::TestWithParam<CNumberCase>
{
};

TEST_P(LineNumberText, ReadsAsEachNumberInTurn)
{
    CLineNumberText text;
    for (const std::uint32_t nNumber : GetParam().m_numbers)
        EXPECT_EQ(text.Of(nNumber), std::to_string(nNumber)) << "after the numbers before it";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LineNumberText,
    ::testing::Values(CNumberCase{"NominalCountFromOne", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
                      CNumberCase{"CarryGrowsTheDigits", {98, 99, 100, 101, 9998, 9999, 10000}},
                      CNumberCase{"CarryInsideTheDigits", {1099, 1100, 1199, 1200, 190, 191}},
                      // Hidden portions and stale tables: a number that does not follow is written
                      // afresh, and counting goes on from it.
                      CNumberCase{"JumpsForwardAndBack", {7, 8, 40, 41, 12, 13, 9, 10, 1000, 5}},
                      CNumberCase{"ShorterAfterLonger", {123456, 7, 8, 9, 10}},
                      CNumberCase{"SameNumberTwice", {5, 5, 6}},
                      CNumberCase{"ZeroAndTheLargest",
                                  {0, 1, std::numeric_limits<std::uint32_t>::max() - 1,
                                   std::numeric_limits<std::uint32_t>::max(), 0, 1}}),
    [](const ::testing::TestParamInfo<CNumberCase>& testInfo) { return testInfo.param.m_pszName; });

// A row as the walker gives it, with the gutter copied out of the walk.
struct CRowSeen
{
    int m_nLine;
    std::string m_text;
    bool m_bContinuation;
    bool m_bLineStart;
    std::string m_gutter;
    int m_nGutterWidth;
    std::uint8_t m_nMark;
    bool m_bUtf8 = true;

    bool operator==(const CRowSeen&) const = default;
};

void PrintTo(const CRowSeen& row, std::ostream* pOut)
{
    *pOut << "line " << row.m_nLine << " \"" << row.m_text << "\" gutter \"" << row.m_gutter
          << "\" (" << row.m_nGutterWidth << ") mark " << int{row.m_nMark}
          << (row.m_bContinuation ? " continuation" : "") << (row.m_bLineStart ? " start" : "")
          << (row.m_bUtf8 ? "" : " Windows-1252");
}

// Returns strStart followed by strPiece nCount times over.
std::string Repeated(const std::string& strPiece, int nCount, const std::string& strStart = {})
{
    std::string str = strStart;
    for (int i = 0; i < nCount; ++i)
        str += strPiece;
    return str;
}

std::vector<CRowSeen> Walk(const CBrevoliDoc& doc, const CPrintedLines& lines, int nColumns,
                           bool bLineNumbers)
{
    std::vector<CRowSeen> rows;
    CPageRows(doc, lines, nColumns, bLineNumbers)
        .ForEach(
            [&](const CPageRow& row)
            {
                rows.push_back({row.m_nLine, std::string(row.m_text), row.m_bContinuation,
                                row.m_bLineStart, std::string(row.m_gutter), row.m_nGutterWidth,
                                row.m_nMark, row.m_bUtf8});
            });
    return rows;
}

// A listing with a gap in its file lines (a hidden portion), a carry in the numbers, marks on
// some lines and fewer marks than lines.
class PageRowsWalk : public ::testing::Test
{
protected:
    PageRowsWalk()
    {
        const std::uint32_t fileLines[] = {8, 9, 10, 11, 40, 99, 100, 101};
        for (const std::uint32_t nFileLine : fileLines)
            m_doc.m_lines.Add("line " + std::to_string(nFileLine), nFileLine);
        m_doc.m_lines.Add("", 102);
        m_doc.m_lines.Add("an é in UTF-8", 103);
        m_doc.m_lineMarks = {
            0, kMarkChanged,      kMarkDeletedAbove,
            0, kMarkDeletedBelow, kMarkChanged | kMarkDeletedAbove | kMarkDeletedBelow};
        m_doc.m_nTotalLines = 103;
    }
    CBrevoliDoc m_doc;
};

// The whole-line walk is a path of its own: it must give the rows the wrapping walk gives when
// no line is long enough to wrap, numbers, marks and all.
TEST_F(PageRowsWalk, WholeLinesAreTheRowsOfAWrapThatCutsNothing)
{
    for (const CPrintedLines lines :
         {CPrintedLines{0, 10}, CPrintedLines{3, 7}, CPrintedLines{9, 10}})
        for (const bool bLineNumbers : {false, true})
        {
            const std::vector<CRowSeen> whole = Walk(m_doc, lines, 0, bLineNumbers);
            EXPECT_EQ(whole.size(), static_cast<std::size_t>(lines.m_nEnd - lines.m_nFirst));
            EXPECT_EQ(whole, Walk(m_doc, lines, 200, bLineNumbers))
                << "lines " << lines.m_nFirst << " to " << lines.m_nEnd
                << (bLineNumbers ? " with numbers" : "");
        }
}

TEST_F(PageRowsWalk, WholeLinesCarryTheirNumbersAndMarks)
{
    const std::vector<CRowSeen> rows = Walk(m_doc, {3, 7}, 0, true);
    const std::vector<CRowSeen> expected = {
        {3, "line 11", false, true, "11", 2, 0},
        {4, "line 40", false, true, "40", 2, kMarkDeletedBelow},
        {5, "line 99", false, true, "99", 2, kMarkChanged | kMarkDeletedAbove | kMarkDeletedBelow},
        {6, "line 100", false, true, "100", 3, 0},
    };
    EXPECT_EQ(rows, expected);
}

// A listing whose lines keep their tabs walks as the same listing copied expanded: whole lines
// and wrapped rows at several widths, a row's text inside its line's (the emphasis runs are
// placed by that offset), with lines of tabs that wrap, and lines without, between them.
TEST(PageRowsTabs, LinesKeptWithTheirTabsWalkAsTheirExpandedCopies)
{
    const std::string strFile = "\tint x;\nplain line\n\t\tif (a)\t\t/* " + std::string(60, 'c') +
                                " */\n\xe9t\xe9\tx\n\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\tend\n";
    CBrevoliDoc tabbed;
    tabbed.DeleteContents();
    ASSERT_EQ(tabbed.Serialize(CSourceText(strFile)), EOpenError::None);
    CBrevoliDoc copied;
    copied.DeleteContents();
    for (int i = 0; i < tabbed.m_lines.GetSize(); ++i)
        copied.m_lines.Add(tabbed.m_lines[i], tabbed.m_lines.GetFileLine(i));
    ASSERT_TRUE(tabbed.m_lines.HasTabs(0));
    ASSERT_FALSE(copied.m_lines.HasTabs(0));
    const CPrintedLines lines{0, tabbed.m_lines.GetSize()};
    for (const int nColumns : {0, 7, 16, 80})
    {
        EXPECT_EQ(Walk(tabbed, lines, nColumns, true), Walk(copied, lines, nColumns, true))
            << nColumns << " columns";
        CPageRows(tabbed, lines, nColumns, false)
            .ForEach(
                [&](const CPageRow& row)
                {
                    EXPECT_GE(row.m_text.data(), row.m_line.data());
                    EXPECT_LE(row.m_text.data() + row.m_text.size(),
                              row.m_line.data() + row.m_line.size());
                    EXPECT_EQ(row.m_line, tabbed.m_lines[row.m_nLine]);
                });
    }
}

TEST_F(PageRowsWalk, EmptyPageGivesNoRow)
{
    EXPECT_TRUE(Walk(m_doc, {4, 4}, 0, true).empty());
    EXPECT_TRUE(Walk(m_doc, {4, 4}, 5, true).empty());
}

// Rows of lines of wide characters, cut at an odd and an even width: every row must fit the
// width drawn (a wide character takes two columns), the rows must give back the whole line, a
// row may end short only where the next character would not fit, and the walker must give as
// many rows as pagination counted.
struct CWideLineCase
{
    const char* m_pszIntent;
    std::string m_strLine;
};

void PrintTo(const CWideLineCase& c, std::ostream* pOut)
{
    *pOut << c.m_pszIntent;
}

class PageRowsWideCharacters : public ::testing::TestWithParam<CWideLineCase>
{
};

TEST_P(PageRowsWideCharacters, FitTheRowsWidth)
{
    const std::string& strLine = GetParam().m_strLine;
    CBrevoliDoc doc;
    doc.m_lines.Add(strLine, 1);
    doc.m_nTotalLines = 1;
    for (const int nColumns : {9, 10, 1})
    {
        const std::vector<CRowSeen> rows = Walk(doc, {0, 1}, nColumns, false);
        EXPECT_EQ(static_cast<int>(rows.size()), WrappedRows(strLine, nColumns))
            << nColumns << " columns";
        const auto nIndent = static_cast<int>(
            LineWrap(strLine, static_cast<std::size_t>(nColumns), IsValidUtf8(strLine)).m_nIndent);
        std::string strJoined;
        for (std::size_t i = 0; i < rows.size(); ++i)
        {
            const std::string& strRow = rows[i].m_text;
            const int nRoom = i == 0 ? nColumns : nColumns - nIndent;
            const int nWidth = DisplayWidth(strRow);
            EXPECT_TRUE(nWidth <= nRoom || (nRoom == 1 && nWidth == 2))
                << "row " << i << " \"" << strRow << "\" takes " << nWidth << " of " << nRoom
                << " columns";
            if (i + 1 < rows.size())
            {
                // Short only where the next character would not fit, or cut after a blank or
                // a mark, or before a blank.
                const std::string& strNext = rows[i + 1].m_text;
                std::size_t nNext = 1;
                while (nNext < strNext.size() &&
                       (static_cast<unsigned char>(strNext[nNext]) & 0xC0) == 0x80)
                    ++nNext;
                const char cLast = strRow.back();
                const bool bWordCut = cLast == ' ' || strNext.front() == ' ' ||
                                      std::ispunct(static_cast<unsigned char>(cLast)) != 0;
                EXPECT_TRUE(bWordCut || nWidth + DisplayWidth(strNext.substr(0, nNext)) > nRoom)
                    << "row " << i << " \"" << strRow << "\" ends short at " << nRoom << " columns";
            }
            strJoined += strRow;
        }
        EXPECT_EQ(strJoined, strLine) << nColumns << " columns";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PageRowsWideCharacters,
    ::testing::Values(
        CWideLineCase{"EmojiAfterAComment", Repeated("\xF0\x9F\x98\x80", 40, "//")},
        CWideLineCase{"IdeographsAtAnOddColumn", Repeated("\xE4\xB8\xAD\xE6\x96\x87", 15, "x")},
        CWideLineCase{"FullwidthBetweenNarrow", Repeated("a\xEF\xBC\xA1\xC3\xA9\xE3\x80\x80", 12)},
        CWideLineCase{"KanaAndHangul", Repeated("\xE3\x81\x8B\xED\x95\x9C"
                                                "b",
                                                14)},
        // Read as Windows-1252, one column a byte, though it holds the bytes of an emoji.
        CWideLineCase{"Windows1252Bytes", Repeated("\xF0\x9F\x98\x80\xFF", 9)}),
    [](const ::testing::TestParamInfo<CWideLineCase>& testInfo)
    { return testInfo.param.m_pszIntent; });

// Lines longer than several pages, in UTF-8 of one to three bytes a character and in
// Windows-1252, paginated with wrapping: their pages start deep inside them.
class PageRowsDeepInALine : public ::testing::Test
{
protected:
    static constexpr int kColumns = 13;
    static constexpr int kRowsPerPage = 7;

    PageRowsDeepInALine()
    {
        std::string strUtf8 = "// ";
        std::string strLatin = "/* ";
        for (int i = 0; i < 400; ++i)
        {
            strUtf8 += i % 3 == 0 ? "\xC3\xA9" : i % 3 == 1 ? "\xE2\x82\xAC" : "a";
            strLatin += i % 2 == 0 ? '\xE9' : 'b';
        }
        m_doc.m_lines.Add("int a;", 1);
        m_doc.m_lines.Add(strUtf8, 2);
        m_doc.m_lines.Add("", 3);
        m_doc.m_lines.Add(strLatin + " */", 4);
        m_doc.m_lines.Add("int b;", 5);
        m_doc.m_nTotalLines = 5;
        Paginate(m_doc.m_lines, m_doc.m_lines.GetSize(), kRowsPerPage, BREAK_ANYWHERE, m_table,
                 kColumns);
    }

    // Returns the lines of page nPage (from 1) as composition gives them, with the table's
    // start of its first row.
    CPrintedLines Page(int nPage) const
    {
        const auto p = static_cast<std::size_t>(nPage);
        CPrintedLines lines{m_table.m_pageStart[p - 1], m_table.m_pageStart[p],
                            m_table.m_startRow[p - 1], m_table.m_startRow[p],
                            m_table.m_rowStart[p - 1]};
        if (lines.m_nEndRow > 0)
            ++lines.m_nEnd;
        return lines;
    }

    CBrevoliDoc m_doc;
    CPageTable m_table;
};

// The page's first row, found where pagination found it, must be the row that counting the
// line's characters from its start finds, on every page of both encodings.
TEST_F(PageRowsDeepInALine, RowsAreThoseCountedFromTheLineStart)
{
    ASSERT_EQ(m_table.m_rowStart.size(), m_table.m_startRow.size());
    int nDeepPages = 0;
    for (int nPage = 1; nPage <= m_table.m_nPageCount; ++nPage)
    {
        CPrintedLines lines = Page(nPage);
        nDeepPages += lines.m_nFirstRow > 0 ? 1 : 0;
        const std::vector<CRowSeen> rows = Walk(m_doc, lines, kColumns, true);
        lines.m_firstRowStart = {};
        EXPECT_EQ(rows, Walk(m_doc, lines, kColumns, true)) << "page " << nPage;
    }
    EXPECT_EQ(nDeepPages, 10) << "five pages deep in each long line";
}

// A table set by hand or made for other lines may give a start that does not fit the page:
// the walker then counts from the line's start, as if it had none.
struct CStaleStartCase
{
    const char* m_pszIntent;
    int m_nPage;
    int m_nRowShift;
    long m_nByteShift;
    long m_nSizeShift;
};

void PrintTo(const CStaleStartCase& c, std::ostream* pOut)
{
    *pOut << c.m_pszIntent;
}

class PageRowsStaleStart : public PageRowsDeepInALine,
                           public ::testing::WithParamInterface<CStaleStartCase>
{
};

TEST_P(PageRowsStaleStart, IsCountedAfresh)
{
    const CStaleStartCase& c = GetParam();
    CPrintedLines lines = Page(c.m_nPage);
    ASSERT_GT(lines.m_nFirstRow, 0);
    CPrintedLines fresh = lines;
    fresh.m_firstRowStart = {};
    lines.m_nFirstRow += c.m_nRowShift;
    fresh.m_nFirstRow += c.m_nRowShift;
    CRowStart& start = lines.m_firstRowStart;
    start.m_nByte = static_cast<std::size_t>(static_cast<long>(start.m_nByte) + c.m_nByteShift);
    start.m_nLineSize =
        static_cast<std::size_t>(static_cast<long>(start.m_nLineSize) + c.m_nSizeShift);
    EXPECT_EQ(Walk(m_doc, lines, kColumns, false), Walk(m_doc, fresh, kColumns, false));
}

INSTANTIATE_TEST_SUITE_P(Rows, PageRowsStaleStart,
                         ::testing::Values(CStaleStartCase{"RowSetByHandAfterPagination", 3, 2, 0,
                                                           0},
                                           CStaleStartCase{"RowBeyondTheLine", 3, 500, 0, 0},
                                           CStaleStartCase{"LineOfAnotherSize", 9, 0, 5, 7},
                                           CStaleStartCase{"ByteInsideACharacter", 3, 0, 1, 0},
                                           CStaleStartCase{"ByteBeyondTheLine", 3, 0, 100000, 0}),
                         [](const ::testing::TestParamInfo<CStaleStartCase>& testInfo)
                         { return testInfo.param.m_pszIntent; });
} // namespace
