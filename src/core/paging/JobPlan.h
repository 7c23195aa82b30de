#pragma once

#include "core/paging/PageRanges.h"

#include <string>
#include <vector>

class CPageComposer;

// One page of a job that writes several listings one after the other.
struct CJobPage
{
    int m_nListing = 0; // the listing's place in the job, from 0
    int m_nPage = 0;    // the listing's page, counted from 1; 0 for a blank page

    bool operator==(const CJobPage&) const = default;
};

// Returns the pages of a job over listings of the given page counts, in order: of each listing,
// the pages that ranges choose, numbered as in the whole listing. Each listing starts on a new
// page; when bOddStart (the alternating binding), a blank page goes before a listing that would
// otherwise start on an even page of the job, so that no sheet printed on both sides holds two
// listings. A listing of which no page is chosen adds nothing.
std::vector<CJobPage> PlanJobPages(const std::vector<int>& pageCounts, const CPageRanges& ranges,
                                   bool bOddStart);

// Appends one page of a job as text: page jobPage.m_nPage as the listing's composer writes it,
// or nothing for a blank page; every page but the job's first (bFirst) begins with "\f".
void AppendJobPageText(const CPageComposer& composer, const CJobPage& jobPage, bool bFirst,
                       std::string& strOut);
