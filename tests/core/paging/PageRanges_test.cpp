/*
 * Checks how a text of page numbers and ranges is read into a CPageRanges, and what the ranges
 * then say about single pages and page counts. Two tables feed parameterised tests: texts that
 * must give an exact list of ranges, and texts that must be refused with a reason and the item at
 * fault. A last test queries the ranges, first with nothing added and then after successful reads
 * into one reused object.
 */
#include "core/paging/PageRanges.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{
using Range = CPageRanges::CRange;
constexpr int kEnd = CPageRanges::kOpenEnd;

struct CRangeCase
{
    const char* m_pszName;
    const char* m_pszText;
    std::vector<Range> m_expected;
};

// Prints the row by its intent and the text it reads, rather than its bytes.
void PrintTo(const CRangeCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszName << " (\"" << row.m_pszText << "\")";
}

// Ranges are expected in the order written and unmerged, so 9,1-4,3-5 stays three entries. An open
// start becomes 1 and an open end becomes kEnd. The largest page, 2147483647, equals kEnd, hence
// kEnd at both ends of its row.
const CRangeCase kGoodCases[] = {
    {"one_page", "4", {{4, 4}}},
    {"closed_range", "3-5", {{3, 5}}},
    {"pages_and_open_range", "1,4,7-", {{1, 1}, {4, 4}, {7, kEnd}}},
    {"range_from_the_first_page", "-3", {{1, 3}}},
    {"range_of_one_page", "6-6", {{6, 6}}},
    {"blanks_around_items_and_numbers", " 2 , 5 - 8 ,10- ", {{2, 2}, {5, 8}, {10, kEnd}}},
    {"overlapping_and_unordered_ranges", "9,1-4,3-5", {{9, 9}, {1, 4}, {3, 5}}},
    {"leading_zeros", "007", {{7, 7}}},
    {"largest_page", "2147483647", {{kEnd, kEnd}}},
};

class PageRangeGoodCases : public ::testing::TestWithParam<CRangeCase>
{
};

TEST_P(PageRangeGoodCases, ReadsTheRanges)
{
    const CRangeCase& c = GetParam();
    CPageRanges ranges;
    CPageRangeError error;
    ASSERT_TRUE(ParsePageRanges(c.m_pszText, ranges, error)) << error.m_strItem;
    EXPECT_EQ(ranges.Ranges(), c.m_expected);
    EXPECT_EQ(error.m_eError, EPageRangeError::None);
}

// GoogleTest needs unique names of letters, digits and underscores here, so m_pszName must keep to
// them.
INSTANTIATE_TEST_SUITE_P(Parse, PageRangeGoodCases, ::testing::ValuesIn(kGoodCases),
                         [](const auto& testInfo)
                         { return std::string(testInfo.param.m_pszName); });

struct CErrorCase
{
    const char* m_pszName;
    const char* m_pszText;
    EPageRangeError m_error;
    const char* m_pszItem;
};

// Prints the row by its intent and the text it reads, rather than its bytes.
void PrintTo(const CErrorCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszName << " (\"" << row.m_pszText << "\")";
}

// The item comes back whole but without the blanks around it: "1, 5-3" reports "5-3". The number
// of digits matters as well as the value: 007 is read as 7, but eleven digits worth 1 are refused.
const CErrorCase kErrorCases[] = {
    {"empty_text", "", EPageRangeError::Empty, ""},
    {"blank_text", "  ", EPageRangeError::Empty, ""},
    {"empty_item_between_commas", "1,,3", EPageRangeError::Empty, ""},
    {"trailing_comma", "1,", EPageRangeError::Empty, ""},
    {"word", "deux", EPageRangeError::NotANumber, "deux"},
    {"dash_alone", "-", EPageRangeError::NotANumber, "-"},
    {"two_dashes", "3-5-7", EPageRangeError::NotANumber, "3-5-7"},
    {"sign", "+3", EPageRangeError::NotANumber, "+3"},
    {"fraction", "2.5", EPageRangeError::NotANumber, "2.5"},
    {"number_then_word", "3-fin", EPageRangeError::NotANumber, "3-fin"},
    {"too_large", "2147483648", EPageRangeError::NotANumber, "2147483648"},
    {"eleven_digits", "00000000001", EPageRangeError::NotANumber, "00000000001"},
    {"page_zero", "0", EPageRangeError::Zero, "0"},
    {"range_from_zero", "2,0-3", EPageRangeError::Zero, "0-3"},
    {"reversed_range", "1, 5-3", EPageRangeError::Reversed, "5-3"},
};

class PageRangeErrorCases : public ::testing::TestWithParam<CErrorCase>
{
};

TEST_P(PageRangeErrorCases, RefusesWithTheReasonAndTheItem)
{
    const CErrorCase& c = GetParam();
    CPageRanges ranges;
    // A range is in place beforehand, so the empty list checked at the end proves that a refused
    // text clears it.
    ranges.Add({2, 2});
    CPageRangeError error;
    EXPECT_FALSE(ParsePageRanges(c.m_pszText, ranges, error));
    EXPECT_EQ(error.m_eError, c.m_error);
    EXPECT_EQ(error.m_strItem, c.m_pszItem);
    EXPECT_TRUE(ranges.Ranges().empty());
}

INSTANTIATE_TEST_SUITE_P(Parse, PageRangeErrorCases, ::testing::ValuesIn(kErrorCases),
                         [](const auto& testInfo)
                         { return std::string(testInfo.param.m_pszName); });
} // namespace

TEST(PageRanges, ContainsAndCount)
{
    // With nothing added the ranges exclude nothing: 99999 is in, and 12 pages count as 12.
    CPageRanges all;
    EXPECT_TRUE(all.Contains(1));
    EXPECT_TRUE(all.Contains(99999));
    EXPECT_EQ(all.CountIn(12), 12);

    CPageRanges ranges;
    CPageRangeError error;
    ASSERT_TRUE(ParsePageRanges("1,4,7-", ranges, error));
    std::vector<int> chosen;
    for (int nPage = 1; nPage <= 9; ++nPage)
        if (ranges.Contains(nPage))
            chosen.push_back(nPage);
    EXPECT_EQ(chosen, (std::vector<int>{1, 4, 7, 8, 9}));
    // The open range is cut at the page count: of 9 pages it gives 7, 8 and 9, which with 1 and 4
    // makes 5.
    EXPECT_EQ(ranges.CountIn(9), 5);
    EXPECT_EQ(ranges.CountIn(3), 1);
    EXPECT_EQ(ranges.CountIn(0), 0);

    // Reads into the ranges filled above; page 7, held by the old open range, must be gone.
    ASSERT_TRUE(ParsePageRanges("3-5,4-6", ranges, error));
    EXPECT_EQ(ranges.CountIn(12), 4); // pages 3 to 6, each once
    EXPECT_FALSE(ranges.Contains(2));
    EXPECT_FALSE(ranges.Contains(7));
}
