// The rows of deleted lines, interleaved with the listing's lines by pagination and the row
// walker: every row printed once and in place, no page over its limit, and no mark lost at a
// page's head.
#include "core/listing/BrevoliDoc.h"
#include "core/listing/ChangeSelection.h"
#include "core/paging/BrevoliLayout.h"
#include "core/paging/PageComposer.h"
#include "core/paging/RowWidth.h"
#include "core/settings/ProfileStore.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// A listing with deleted runs, laid out with the given limit, breaks and wrapping.
struct CDeletedListing
{
    std::vector<std::string> m_lines;
    std::vector<std::uint8_t> m_marks;
    std::vector<CDeletedRows> m_deleted;
    int m_nLimit = 4;
    int m_nBreakMode = BREAK_BLANK_OR_STAR;
    int m_nWrapColumns = 0;
};

// Returns the pieces written one after the other (appended: GCC 12 warns wrongly of overlapping
// copies in some chains of operator+).
std::string Cat(std::initializer_list<std::string_view> pieces)
{
    std::string strOut;
    for (const std::string_view piece : pieces)
        strOut.append(piece);
    return strOut;
}

// The rows of a page of text: its lines, without their line feeds.
std::vector<std::string> PageRows(const std::string& strPage)
{
    std::vector<std::string> rows;
    std::istringstream in(strPage);
    for (std::string strRow; std::getline(in, strRow);)
        rows.push_back(strRow);
    return rows;
}

class CLaidOut
{
public:
    explicit CLaidOut(const CDeletedListing& listing) : m_layout(m_store)
    {
        m_doc.DeleteContents();
        for (const std::string& strLine : listing.m_lines)
            m_doc.m_lines.Add(strLine);
        m_doc.m_lineMarks = listing.m_marks;
        m_doc.m_deletedRows = listing.m_deleted;
        m_layout.m_pDoc = &m_doc;
        m_layout.m_settings.m_bHeader = 0;
        m_layout.m_settings.m_bFooter = 0;
        m_layout.m_settings.m_bLineNumbers = 0;
        m_layout.m_settings.m_nLinesPerPage = listing.m_nLimit;
        m_layout.m_settings.m_nBreakMode = listing.m_nBreakMode;
        m_layout.m_settings.m_bWrap = listing.m_nWrapColumns > 0 ? 1 : 0;
        m_layout.m_print.m_nWrapColumns = listing.m_nWrapColumns;
        m_layout.Paginate();
    }

    // Returns the rows of each page as the text export writes them.
    std::vector<std::vector<std::string>> Pages() const
    {
        std::vector<std::vector<std::string>> pages;
        for (int nPage = 1; nPage <= m_layout.m_pages.m_nPageCount; ++nPage)
        {
            std::string strPage;
            m_layout.Composer().AppendPageText(nPage, strPage);
            if (!strPage.empty() && strPage.front() == '\f')
                strPage.erase(0, 1);
            pages.push_back(PageRows(strPage));
        }
        return pages;
    }

private:
    CMemoryProfileStore m_store;
    CBrevoliDoc m_doc;
    CBrevoliLayout m_layout;
};

// The rows of a line as the text export writes them without numbers: its mark column, then
// each row as the wrap cuts it (LineWrap, WrapRowEnd), a continuation row under its indentation
// with its mark (ContinuationMarkColumn), a changed line's bar and a deleted line's minus on
// every row (all of it without wrapping).
std::vector<std::string> RowsOf(const std::string& strLine, char cMark, int nColumns, bool bDeleted)
{
    const std::string strMark{cMark, ' '};
    if (nColumns <= 0 || strLine.size() <= static_cast<std::size_t>(nColumns))
        return {Cat({strMark, strLine})};
    const CLineWrap wrap = LineWrap(strLine, static_cast<std::size_t>(nColumns), true);
    std::vector<std::string> rows;
    for (std::size_t nPos = 0; nPos < strLine.size();)
    {
        const std::size_t nEnd = WrapRowEnd(strLine, nPos, wrap);
        std::string strIndent;
        if (nPos > 0)
        {
            strIndent.assign(wrap.m_nIndent, ' ');
            if (const int nMark = ContinuationMarkColumn(static_cast<int>(wrap.m_nIndent));
                nMark >= 0)
                strIndent.replace(static_cast<std::size_t>(nMark), 1, "\u21AA");
        }
        // A change bar or a deleted row's minus stands beside every row of its line, a tick
        // only beside the first.
        const bool bEveryRow = cMark == '|' || bDeleted;
        rows.push_back(Cat({nPos == 0 || bEveryRow ? strMark : std::string(2, ' '), strIndent,
                            std::string_view(strLine).substr(nPos, nEnd - nPos)}));
        nPos = nEnd;
    }
    return rows;
}

// Checks that the pages print every deleted row once, before its line, and every line but a
// blank line or a page break at a page's head, whose mark the page's first row then shows;
// and that no page holds more rows than the limit.
void ExpectEveryRowInPlace(const CDeletedListing& listing, const std::string& strWhat)
{
    struct CExpected
    {
        std::string m_strRow;
        bool m_bSkippable; // a blank line or a page break, not printed at a page's head
        char m_cMark;
        bool m_bDeleted = false;
    };
    std::vector<CExpected> expected;
    std::size_t nRun = 0;
    const int nCount = static_cast<int>(listing.m_lines.size());
    for (int i = 0; i <= nCount; ++i)
    {
        for (; nRun < listing.m_deleted.size() && listing.m_deleted[nRun].m_nLine == i; ++nRun)
            for (const std::string& strLine : listing.m_deleted[nRun].m_lines)
                for (const std::string& strRow : RowsOf(strLine, '-', listing.m_nWrapColumns, true))
                    expected.push_back({strRow, false, '-', true});
        if (i == nCount)
            break;
        const std::string& strLine = listing.m_lines[static_cast<std::size_t>(i)];
        const char cMark = ChangeMarkColumn(listing.m_marks[static_cast<std::size_t>(i)]);
        for (const std::string& strRow : RowsOf(strLine, cMark, listing.m_nWrapColumns, false))
            expected.push_back({strRow, strLine.empty() || strLine == "////", cMark});
    }

    const std::vector<std::vector<std::string>> pages = CLaidOut(listing).Pages();
    std::string strPrinted = "\nprinted:";
    for (const std::vector<std::string>& page : pages)
    {
        strPrinted += "\n[page]";
        for (const std::string& strRow : page)
            strPrinted.append("\n").append(strRow);
    }
    // A row's text without its mark column.
    const auto body = [](const std::string& strRow) { return std::string_view(strRow).substr(1); };
    std::size_t nNext = 0;
    for (std::size_t p = 0; p < pages.size(); ++p)
    {
        const std::vector<std::string>& rows = pages[p];
        EXPECT_LE(static_cast<int>(rows.size()), listing.m_nLimit)
            << "page " << p + 1 << " of " << strWhat << strPrinted;
        // One blank line or page break at the page's head may be left out; its mark goes to
        // the page's first row of a line (its first row when it has deleted rows alone).
        // A page without rows is one that starts before a page break (the first), or that
        // held an unmarked blank line or page break alone; a marked one is printed.
        if (rows.empty())
        {
            if (nNext < expected.size() && expected[nNext].m_bSkippable &&
                expected[nNext].m_cMark == ' ')
                ++nNext;
            continue;
        }
        char cCarried = ' ';
        if (nNext < expected.size() && expected[nNext].m_bSkippable &&
            body(rows[0]) != body(expected[nNext].m_strRow))
        {
            cCarried = expected[nNext].m_cMark;
            ++nNext;
        }
        std::size_t nTarget = 0;
        while (nTarget < rows.size() && nNext + nTarget < expected.size() &&
               expected[nNext + nTarget].m_bDeleted)
            ++nTarget;
        if (nTarget == rows.size())
            nTarget = 0;
        for (std::size_t r = 0; r < rows.size(); ++r)
        {
            ASSERT_LT(nNext, expected.size()) << "row « " << rows[r] << " » of " << strWhat;
            std::string strWanted = expected[nNext].m_strRow;
            if (r == nTarget && cCarried != ' ' && strWanted[0] != '|')
                strWanted[0] = cCarried;
            ASSERT_EQ(rows[r], strWanted)
                << "page " << p + 1 << " row " << r + 1 << " of " << strWhat << strPrinted;
            ++nNext;
        }
    }
    // What is left unprinted can only be blank lines at a page's head with nothing after them.
    for (; nNext < expected.size(); ++nNext)
        EXPECT_TRUE(expected[nNext].m_bSkippable)
            << "« " << expected[nNext].m_strRow << " » not printed in " << strWhat;
}

// Returns a description of the listing for a failure's message.
std::string Describe(const CDeletedListing& listing)
{
    std::string strOut = Cat({"limit ", std::to_string(listing.m_nLimit), ", breaks ",
                              std::to_string(listing.m_nBreakMode), ", wrap ",
                              std::to_string(listing.m_nWrapColumns), ":\n"});
    std::size_t nRun = 0;
    for (std::size_t i = 0; i <= listing.m_lines.size(); ++i)
    {
        for (; nRun < listing.m_deleted.size() &&
               listing.m_deleted[nRun].m_nLine == static_cast<int>(i);
             ++nRun)
            strOut +=
                Cat({"  (", std::to_string(listing.m_deleted[nRun].m_lines.size()), " deleted)\n"});
        if (i < listing.m_lines.size())
            strOut += Cat(
                {std::string{ChangeMarkColumn(listing.m_marks[i]), ' '}, listing.m_lines[i], "\n"});
    }
    return strOut;
}

TEST(DeletedRows, OverRandomListingsEveryRowIsPrintedOnceInPlaceWithinTheLimit)
{
    std::mt19937 random(20270104);
    for (int nCase = 0; nCase < 3000; ++nCase)
    {
        CDeletedListing listing;
        listing.m_nLimit = std::uniform_int_distribution(1, 7)(random);
        listing.m_nBreakMode = std::uniform_int_distribution(0, 3)(random);
        listing.m_nWrapColumns = std::uniform_int_distribution(0, 2)(random) == 0
                                     ? std::uniform_int_distribution(4, 7)(random)
                                     : 0;
        const int nLines = std::uniform_int_distribution(0, 24)(random);
        int nDeleted = 0;
        for (int i = 0; i <= nLines; ++i)
        {
            if (std::uniform_int_distribution(0, 3)(random) == 0)
            {
                CDeletedRows run{i, 100 + i, {}};
                const int nRows =
                    std::uniform_int_distribution(1, 2 * listing.m_nLimit + 1)(random);
                // Short lines, long ones cut at a row's edge, and indented ones with blanks
                // and marks to cut after.
                for (int k = 0; k < nRows; ++k)
                {
                    const std::string strNumber = std::to_string(nDeleted++);
                    run.m_lines.push_back(k % 3 == 2   ? Cat({"d", strNumber, "-long-deleted"})
                                          : k % 5 == 4 ? Cat({"  d", strNumber, " = f(a, b);"})
                                                       : Cat({"d", strNumber}));
                }
                listing.m_deleted.push_back(run);
            }
            if (i == nLines)
                break;
            // Never two blank lines in a row: the loader keeps one of them.
            const bool bAfterBlank = !listing.m_lines.empty() && listing.m_lines.back().empty();
            const int nKind = std::uniform_int_distribution(bAfterBlank ? 3 : 0, 9)(random);
            listing.m_lines.push_back(nKind < 3    ? std::string()
                                      : nKind == 3 ? std::string("////")
                                      : nKind == 4 ? Cat({"x", std::to_string(i), "-a-long-line"})
                                                   : Cat({"x", std::to_string(i)}));
            const int nMark = std::uniform_int_distribution(0, 5)(random);
            listing.m_marks.push_back(nMark == 0   ? kMarkChanged
                                      : nMark == 1 ? kMarkDeletedAbove
                                                   : std::uint8_t{0});
        }
        if (listing.m_marks.empty())
            listing.m_marks.push_back(0);
        ExpectEveryRowInPlace(listing, Describe(listing));
        if (testing::Test::HasFailure())
            return;
    }
}

TEST(DeletedRows, ChangedLineShowsItsOldTextAboveAndCountsInThePages)
{
    // Three deleted lines before the changed one: with a limit of four the five lines of the
    // file and the three rows take two pages, the old text on the page of its new line.
    CDeletedListing listing;
    listing.m_lines = {"a", "b", "new", "c", "d"};
    listing.m_marks = {0, 0, kMarkChanged, 0, 0};
    listing.m_deleted = {{2, 3, {"old1", "old2", "old3"}}};
    listing.m_nLimit = 4;
    listing.m_nBreakMode = BREAK_ANYWHERE;
    const std::vector<std::vector<std::string>> pages = CLaidOut(listing).Pages();
    const std::vector<std::vector<std::string>> wanted = {
        {"  a", "  b"}, {"- old1", "- old2", "- old3", "| new"}, {"  c", "  d"}};
    EXPECT_EQ(pages, wanted);

    // Without deleted rows the same listing is two pages.
    listing.m_deleted.clear();
    EXPECT_EQ(CLaidOut(listing).Pages().size(), 2u);
}

TEST(DeletedRows, BlankAtAPageHeadPassesItsMarkToTheFirstRow)
{
    CDeletedListing listing;
    listing.m_lines = {"a", "b", "", "c"};
    listing.m_marks = {0, 0, kMarkChanged, 0};
    listing.m_nLimit = 2;
    const std::vector<std::vector<std::string>> pages = CLaidOut(listing).Pages();
    const std::vector<std::vector<std::string>> wanted = {{"  a", "  b"}, {"| c"}};
    EXPECT_EQ(pages, wanted);
}
} // namespace
