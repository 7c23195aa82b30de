#pragma once

#include <string>

struct CLayoutSettings;
struct CPageTable;

// The texts of the layout summary: the description of header, footer and binding, and the four
// counters, as the summary form and the batch summary show them.
struct CLayoutSummary
{
    std::string m_strHeaderFooter;
    std::string m_strSpecifiedBreaks;
    std::string m_strAddedBreaks;
    std::string m_strLinesPerPage;
    std::string m_strPageCount;

    // Rewrites every text from the settings and the page table (already paginated).
    void Build(const CLayoutSettings& settings, const CPageTable& pages);
};

// Returns the description of the header, footer and binding, one to three lines.
std::string DescribeHeaderFooter(const CLayoutSettings& settings);
