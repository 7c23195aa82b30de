#pragma once

#include "core/listing/DeletedRows.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

class CLineArray;

// Where a page that starts inside a line starts in that line's bytes, as pagination found it,
// so that the page's rows are cut without reading the line from its start.
struct CRowStart
{
    int m_nRow = 0;              // the page's first row in its line (m_startRow)
    std::size_t m_nByte = 0;     // the byte that row starts at
    std::size_t m_nLineSize = 0; // the size of the line it was found in
    bool m_bUtf8 = true;         // whether the line reads as UTF-8 (IsValidUtf8)

    bool operator==(const CRowStart&) const = default;
};

// The result of cutting a listing into pages.
struct CPageTable
{
    // Entry p - 1 is the first line of page p; entry m_nPageCount is the line count. The table
    // grows as needed, so there is no ceiling on pages or lines.
    std::vector<int> m_pageStart;
    int m_nSpecifiedBreaks = 0; // "////" lines met
    int m_nAddedBreaks = 0;     // automatic breaks added
    int m_nPageCount = 0;       // m_nSpecifiedBreaks + m_nAddedBreaks + 1 once computed
    // Empty unless wrapping made a page start inside a line longer than a page; then entry
    // p - 1 is the number of that line's printed rows that the pages before page p hold.
    std::vector<int> m_startRow;
    // Beside m_startRow, entry for entry: where each of those rows starts in its line.
    std::vector<CRowStart> m_rowStart;
    // Empty unless the listing has rows of deleted lines; then, beside m_pageStart, entry p - 1
    // is the number of the deleted rows printed before page p's first line (CDeletedRows) that
    // the pages before it hold, and the last entry the deleted rows after the last line; with
    // wrapping a deleted line counts each of its rows (DeletedRunRows).
    std::vector<int> m_deletedSkip;
};

// Cuts the first nLineCount lines of the listing into pages of at most nLinesPerPage counted
// lines, with the explicit "////" breaks and the automatic breaks of nBreakMode. One pass. When
// memory runs out (std::bad_alloc), the table is left as it was.
//
// With nWrapColumns > 0 a line wider than nWrapColumns columns (DisplayWidth) continues on
// the next printed rows, and the limit counts printed rows: a page starts with a continuation
// only when its line alone is longer than a page.
//
// The rows of deleted lines (ascending by the line they stand before) count before their line,
// one a line, or with wrapping the rows it wraps to as a listing line does (WrappedRows): a run
// that does not fit the page starts the next one, with its line when they fit a page together, else
// it fills pages of its own; those before a "////" stay above it.
void Paginate(const CLineArray& lines, int nLineCount, int nLinesPerPage, int nBreakMode,
              CPageTable& table, int nWrapColumns = 0, std::span<const CDeletedRows> deleted = {});

// Returns the rows that run prints: one a line, or with nWrapColumns > 0 each line's wrapped rows.
int DeletedRunRows(const CDeletedRows& run, int nWrapColumns);

// Returns the rows of the deleted runs that stand before listing line nLine, wrapped in rows of
// nWrapColumns columns when it is above 0.
int DeletedRowsBefore(std::span<const CDeletedRows> deleted, int nLine, int nWrapColumns = 0);

// Returns the printed rows of a line of the listing when lines wrap at nWrapColumns
// columns: one for a line that fits (or when nWrapColumns is not positive), otherwise as many
// as cutting it with WrapRowEnd gives, which is what the row walker prints.
int WrappedRows(std::string_view line, int nWrapColumns);
