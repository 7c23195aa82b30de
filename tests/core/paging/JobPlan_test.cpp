/*
 * Checks the order in which the pages of several listings are put into one job, and how the text
 * of those pages is joined. Each row of a table goes through PlanJobPages, and the planned pages
 * are flattened to short strings, so that a mismatch can be read at once. A separate test
 * paginates a small document and appends its pages out of order to one string, to pin down which
 * form feeds are added.
 */
#include "core/paging/JobPlan.h"

#include "core/listing/BrevoliDoc.h"
#include "core/paging/BrevoliLayout.h"
#include "core/settings/ProfileStore.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{
struct CPlanCase
{
    const char* m_pszName;
    // Indexed by listing from 0, while pages count from 1: "1.2" is the second listing's second
    // page.
    std::vector<int> m_pageCounts;
    const char* m_pszRanges; // empty: every page
    // When true, a listing that gives an odd number of pages is followed by a blank one, but only
    // if a later listing still gives pages.
    bool m_bOddStart;
    // The job's pages as "listing.page", "blank" for a blank page.
    std::vector<std::string> m_expected;
};

// Prints the row by its intent, so that a failing row names itself rather than its bytes.
void PrintTo(const CPlanCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszName;
}

// Parity is that of the chosen pages: of five pages, "1,3-" keeps four and needs no blank, while
// "2-4" keeps three and does.
const CPlanCase kPlanCases[] = {
    {"one_listing", {3}, "", false, {"0.1", "0.2", "0.3"}},
    {"one_listing_alternating", {3}, "", true, {"0.1", "0.2", "0.3"}},
    {"two_listings_one_after_the_other", {3, 2}, "", false, {"0.1", "0.2", "0.3", "1.1", "1.2"}},
    {"odd_listing_then_blank_page_when_alternating",
     {3, 2},
     "",
     true,
     {"0.1", "0.2", "0.3", "blank", "1.1", "1.2"}},
    {"even_listing_needs_no_blank", {2, 1, 1}, "", true, {"0.1", "0.2", "1.1", "blank", "2.1"}},
    {"single_pages_alternating", {1, 1, 1}, "", true, {"0.1", "blank", "1.1", "blank", "2.1"}},
    {"ranges_apply_to_each_listing", {5, 2}, "2-3", false, {"0.2", "0.3", "1.2"}},
    {"ranges_and_blank_page",
     {5, 4},
     "1,3-",
     true,
     {"0.1", "0.3", "0.4", "0.5", "1.1", "1.3", "1.4"}},
    {"ranges_odd_count_then_blank",
     {5, 4},
     "2-4",
     true,
     {"0.2", "0.3", "0.4", "blank", "1.2", "1.3", "1.4"}},
    {"listing_without_a_chosen_page_adds_nothing", {1, 5, 1}, "3-", true, {"1.3", "1.4", "1.5"}},
    {"no_page_chosen", {2, 2}, "7", true, {}},
    {"no_listing", {}, "", true, {}},
};

class JobPlanCases : public ::testing::TestWithParam<CPlanCase>
{
};

TEST_P(JobPlanCases, PagesInOrderWithBlankPagesWhereNeeded)
{
    const CPlanCase& c = GetParam();
    CPageRanges ranges;
    CPageRangeError error;
    // Empty text is not parsed: the ranges stay as constructed, which the planner takes as every
    // page.
    if (*c.m_pszRanges != '\0')
    {
        ASSERT_TRUE(ParsePageRanges(c.m_pszRanges, ranges, error));
    }
    std::vector<std::string> pages;
    // Page number 0 marks a blank page.
    for (const CJobPage& page : PlanJobPages(c.m_pageCounts, ranges, c.m_bOddStart))
        pages.push_back(page.m_nPage == 0
                            ? "blank"
                            : std::to_string(page.m_nListing) + "." + std::to_string(page.m_nPage));
    EXPECT_EQ(pages, c.m_expected);
}

// The row names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Plan, JobPlanCases, ::testing::ValuesIn(kPlanCases),
                         [](const auto& testInfo)
                         { return std::string(testInfo.param.m_pszName); });
} // namespace

TEST(JobPlan, TextPagesFeedBeforeEveryPageButTheJobsFirst)
{
    CMemoryProfileStore store;
    CBrevoliDoc doc;
    doc.DeleteContents();
    // The second page's first printed line begins with a form feed of its own.
    doc.Serialize(CSourceText("\fa\n////\n\fb\n////\nc\n"));
    CBrevoliLayout layout(store);
    layout.m_pDoc = &doc;
    layout.m_settings.m_bHeader = 0;
    layout.m_settings.m_bFooter = 0;
    layout.Paginate();
    ASSERT_EQ(layout.m_pages.m_nPageCount, 3);
    const CPageComposer composer = layout.Composer();

    std::string strText;
    AppendJobPageText(composer, {0, 2}, true, strText); // a range that starts on page 2
    AppendJobPageText(composer, {0, 0}, false, strText);
    AppendJobPageText(composer, {0, 1}, false, strText);
    AppendJobPageText(composer, {0, 3}, false, strText);
    // Of the three feeds before "a", the first is the blank page's, the second starts page 1 and
    // the third is the line's own.
    EXPECT_EQ(strText, "\fb\n\f\f\fa\n\fc\n");

    strText.clear();
    AppendJobPageText(composer, {0, 1}, true, strText);
    EXPECT_EQ(strText, "\fa\n");
}
