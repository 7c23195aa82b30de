/*
 * Planning works from page counts alone and yields one entry for each page of the job, blank ones
 * included. The text writer then takes one entry at a time, and page number 0 is the sign for a
 * blank page that both functions share.
 */
#include "core/paging/JobPlan.h"

#include "core/paging/PageComposer.h"

std::vector<CJobPage> PlanJobPages(const std::vector<int>& pageCounts, const CPageRanges& ranges,
                                   bool bOddStart)
{
    std::vector<CJobPage> pages;
    for (std::size_t nListing = 0; nListing < pageCounts.size(); ++nListing)
    {
        const int nCount = pageCounts[nListing];
        bool bStarted = false;
        for (int nPage = 1; nPage <= nCount; ++nPage)
        {
            if (!ranges.Contains(nPage))
                continue;
            // With counts 3 and 2 and all pages chosen, three entries stand here when the second
            // listing begins, so a blank becomes the fourth and the listing starts on the fifth.
            if (!bStarted && bOddStart && pages.size() % 2 != 0)
                pages.push_back({static_cast<int>(nListing), 0});
            bStarted = true;
            pages.push_back({static_cast<int>(nListing), nPage});
        }
    }
    return pages;
}

void AppendJobPageText(const CPageComposer& composer, const CJobPage& jobPage, bool bFirst,
                       std::string& strOut)
{
    if (jobPage.m_nPage < 1)
    {
        if (!bFirst)
            strOut += '\f';
        return;
    }
    const std::size_t nStart = strOut.size();
    composer.AppendPageText(jobPage.m_nPage, strOut);
    // The page writes its own form feed from its second page on; the job decides instead.
    const bool bHasFeed = jobPage.m_nPage > 1;
    // A job whose first chosen page is 3 gets a form feed from the composer, which is removed at
    // nStart because strOut may already hold text.
    if (bFirst && bHasFeed)
        strOut.erase(nStart, 1);
    else if (!bFirst && !bHasFeed)
        strOut.insert(nStart, 1, '\f');
}
