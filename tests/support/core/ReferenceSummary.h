#pragma once

// The five texts of the layout summary written out from their rules, for tests that check what
// the summary form or the batch summary shows against an expectation of their own.

#include "support/core/ReferenceLoad.h"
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
    // The lines wider than the text, when there are any (ReferenceLongLines).
    std::string m_strLongLines;

    // Returns the five texts each followed by a line feed, as the batch summary prints them,
    // and the long lines' text when there is one.
    std::string Printed() const;
};

// Returns the summary of a page table computed with the given settings.
CReferenceSummary ReferenceSummary(const CReferencePages& pages, const CLayoutSettings& settings);

// Returns the characters of the listing's font, 9-point Liberation Mono (5.4009 points a
// character), that fit across the text of a page nPaperWidth points wide (A4 in portrait by
// default): the paper less two half-inch margins, the binding's 12 points and the line-number
// gutter.
int ReferenceColumns(const CLayoutSettings& settings, int nLargestFileLine, int nPaperWidth = 595);

// Returns what the summary says of the listing lines that show more than nColumns characters
// (code points of valid UTF-8, bytes otherwise): their count and the first five file lines;
// empty when there are none.
std::string ReferenceLongLines(const CReferenceListing& listing, int nColumns);
