#pragma once

// The five texts of the layout summary written out from their rules, for tests that check what
// the summary form or the batch summary shows against an expectation of their own.

#include "support/core/ReferencePaginate.h"

#include <string>

struct CLayoutSettings;

// The summary texts in form order.
struct CReferenceSummary
{
    std::string m_strSpecifiedBreaks;
    std::string m_strAddedBreaks;
    std::string m_strLinesPerPage;
    std::string m_strPageCount;
    std::string m_strHeaderFooter;

    // Returns the five texts each followed by a line feed, as the batch summary prints them.
    std::string Printed() const;
};

// Returns the summary of a page table computed with the given settings.
CReferenceSummary ReferenceSummary(const CReferencePages& pages, const CLayoutSettings& settings);
