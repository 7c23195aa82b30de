#include "core/paging/LineTops.h"

#include <gtest/gtest.h>

// A page whose rows stand 200 twips apart from -1000 down: lines 5 to 7 one row each, line 8
// wrapped over three rows, then lines 9 and 10; one page starts again on its own.
TEST(LineTops, GivesEachLinesFirstRowAcrossWrappedLines)
{
    CLineTops tops;
    tops.Start(-200);
    int nTop = -1000;
    for (const int nLine : {5, 6, 7, 8})
    {
        tops.Add(nLine, nTop);
        nTop -= 200;
    }
    nTop -= 2 * 200; // the two continuation rows of line 8
    for (const int nLine : {9, 10})
    {
        tops.Add(nLine, nTop);
        nTop -= 200;
    }
    const struct
    {
        int m_nLine;
        bool m_bOnPage;
        int m_nTop;
    } kRows[] = {{5, true, -1000},  {7, true, -1400}, {8, true, -1600}, {9, true, -2200},
                 {10, true, -2400}, {4, false, 0},    {11, false, 0}};
    for (const auto& row : kRows)
    {
        int nFound = 0;
        EXPECT_EQ(tops.TopOf(row.m_nLine, nFound), row.m_bOnPage) << row.m_nLine;
        if (row.m_bOnPage)
        {
            EXPECT_EQ(nFound, row.m_nTop) << row.m_nLine;
        }
    }

    // Started again for the next page, it forgets the last one.
    tops.Start(-150);
    tops.Add(40, -900);
    int nFound = 0;
    EXPECT_FALSE(tops.TopOf(8, nFound));
    ASSERT_TRUE(tops.TopOf(40, nFound));
    EXPECT_EQ(nFound, -900);
}
