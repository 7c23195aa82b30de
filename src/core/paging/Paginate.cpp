#include "core/paging/Paginate.h"

#include "core/listing/BrevoliDoc.h"
#include "core/listing/LineArray.h"
#include "core/listing/LineDecoding.h"
#include "core/paging/PageComposer.h"
#include "core/paging/RowWidth.h"
#include "core/settings/LayoutSettings.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// What the break tests read of a line, kept by the listing beside its index.
enum : std::uint8_t
{
    kIsBlank = kStartBlank,
    kIsComment = kStartComment,
    kIsBanner = kStartBanner,
    kIsSeparator = kStartSeparator,
    kIsBreak = kStartBreak,
    kIsIndented = kStartIndented,
};

// With wrapping the pass reads every line's text: the file's pages it has passed are let go
// now and then, so that a large mapped file is not held resident whole. Without, it reads only
// the flags kept beside the index, and no page of the file.
constexpr int kReleaseLines = 1 << 16;

// The rows of a page table being built: m_startRow and m_rowStart side by side.
class CStartRows
{
public:
    // Adds a page that starts at the start of a line.
    void AddLineStart()
    {
        m_startRow.push_back(0);
        m_rowStart.push_back({});
    }

    // Adds the pages that line, longer than a page, goes on over: one at each nLimit rows of
    // nWrapColumns characters while nCounted, its rows not yet on a page, exceed a page; takes
    // their rows off nCounted and returns how many pages it added. The line is read once,
    // whatever its pages.
    int AddContinuations(std::string_view line, int& nCounted, int nLimit, int nWrapColumns)
    {
        if (nCounted <= nLimit)
            return 0;
        const bool bUtf8 = IsValidUtf8(line);
        const CLineWrap wrap = LineWrap(line, static_cast<std::size_t>(nWrapColumns), bUtf8);
        std::size_t nByte = 0;
        int nPages = 0;
        for (int nRow = nLimit; nCounted > nLimit; nRow += nLimit)
        {
            for (int k = 0; k < nLimit; ++k)
                nByte = WrapRowEnd(line, nByte, wrap);
            m_startRow.push_back(nRow);
            m_rowStart.push_back({nRow, nByte, line.size(), bUtf8});
            nCounted -= nLimit;
            ++nPages;
        }
        return nPages;
    }

    std::vector<int> m_startRow;
    std::vector<CRowStart> m_rowStart;
};

// Returns the rows of listing line i with wrapping; a line of no more bytes than a row's
// columns is one row without being read, and a line with tabs is read expanded in strBuffer.
int RowsOfLine(const CLineArray& lines, int i, int nWrapColumns, std::string& strBuffer)
{
    if (lines.GetLineSize(i) <= static_cast<std::size_t>(nWrapColumns))
        return 1;
    return WrappedRows(lines.Read(i, strBuffer), nWrapColumns);
}
} // namespace

// The look-back over the end of a full page is done without looking back: while walking the
// listing, the nearest line so far that passes each break test is remembered. When line i
// overflows, the nearest passing look-back line is that remembered line if it lies among the
// look-back lines i - P + 1 .. i. This keeps the pass strictly linear whatever the line limit.
int WrappedRows(std::string_view line, int nWrapColumns)
{
    if (nWrapColumns <= 0 || line.size() <= static_cast<std::size_t>(nWrapColumns))
        return 1;
    const CLineWidth width = MeasureLine(line);
    if (width.m_nColumns <= nWrapColumns)
        return 1;
    // The rows are counted as the walker cuts them: indented continuations, cuts after a blank
    // or a mark, a wide character that does not fit at a row's end moved to the next row.
    const CLineWrap wrap = LineWrap(line, static_cast<std::size_t>(nWrapColumns), width.m_bUtf8);
    int nRows = 0;
    for (std::size_t nPos = 0; nPos < line.size(); ++nRows)
        nPos = WrapRowEnd(line, nPos, wrap);
    return nRows;
}

int DeletedRunRows(const CDeletedRows& run, int nWrapColumns)
{
    if (nWrapColumns <= 0)
        return static_cast<int>(run.m_lines.size());
    int nRows = 0;
    for (const std::string& strLine : run.m_lines)
        nRows += WrappedRows(strLine, nWrapColumns);
    return nRows;
}

int DeletedRowsBefore(std::span<const CDeletedRows> deleted, int nLine, int nWrapColumns)
{
    auto it = std::lower_bound(deleted.begin(), deleted.end(), nLine,
                               [](const CDeletedRows& run, int n) { return run.m_nLine < n; });
    int nRows = 0;
    for (; it != deleted.end() && it->m_nLine == nLine; ++it)
        nRows += DeletedRunRows(*it, nWrapColumns);
    return nRows;
}

void Paginate(const CLineArray& lines, int nLineCount, int nLinesPerPage, int nBreakMode,
              CPageTable& table, int nWrapColumns, std::span<const CDeletedRows> deleted)
{
    const int nLines = std::clamp(nLineCount, 0, lines.GetSize());
    // A limit below 1 can only come from a damaged setting; one line per page is the nearest
    // sound reading, and it keeps every page non-empty.
    const int nLimit = std::max(nLinesPerPage, 1);
    const int nMode = nBreakMode >= BREAK_ANYWHERE && nBreakMode <= BREAK_STAR_ONLY
                          ? nBreakMode
                          : BREAK_BLANK_OR_STAR;

    // The table is built apart and taken at the end: when memory runs out on the way, the
    // table stays the one it was.
    std::vector<int> pageStart;
    pageStart.push_back(0);
    // Only with wrapping: the rows of its first line that each page leaves to the pages before.
    int nSpecified = 0;
    int nAdded = 0;
    int nCounted = 0;
    CStartRows startRows;
    bool bContinued = false;
    const bool bWrap = nWrapColumns > 0;
    if (bWrap)
        startRows.AddLineStart();
    // The rows of deleted lines, read in the listing's order by a cursor, and the page table's
    // skips beside its starts.
    const bool bDeleted = !deleted.empty();
    std::vector<int> deletedSkip;
    if (bDeleted)
        deletedSkip.push_back(0);
    std::size_t nNextRun = 0;
    const auto deletedAt = [&](int i)
    {
        while (nNextRun < deleted.size() && deleted[nNextRun].m_nLine < i)
            ++nNextRun;
        int nRows = 0;
        for (std::size_t r = nNextRun; r < deleted.size() && deleted[r].m_nLine == i; ++r)
            nRows += DeletedRunRows(deleted[r], nWrapColumns);
        return nRows;
    };
    // Starts a page at line i, nSkip of the deleted rows before it left to the pages before.
    const auto startPage = [&](int i, int nSkip)
    {
        pageStart.push_back(i);
        if (bWrap)
            startRows.AddLineStart();
        if (bDeleted)
            deletedSkip.push_back(nSkip);
    };
    // Counts the nDel deleted rows before line i (or after the last line): a run that
    // overflows the page starts the next one before it when it fits a page with nAfter rows
    // of its line, else it fills the page and as many pages of its own as it needs.
    const auto countDeleted = [&](int i, int nDel, int nAfter)
    {
        if (nCounted + nDel <= nLimit)
        {
            nCounted += nDel;
            return;
        }
        if (nCounted > 0 && nDel + nAfter <= nLimit)
        {
            ++nAdded;
            startPage(i, 0);
            nCounted = nDel;
            return;
        }
        int nSkip = std::max(0, nLimit - nCounted);
        for (;;)
        {
            ++nAdded;
            startPage(i, nSkip);
            if (nDel - nSkip <= nLimit)
                break;
            nSkip += nLimit;
        }
        nCounted = nDel - nSkip;
    };
    // Adds the pages of their own rows that line i, longer than a page, goes on over.
    std::string strLine;
    const auto addContinuations = [&](int i)
    {
        const int nPages =
            startRows.AddContinuations(lines.Read(i, strLine), nCounted, nLimit, nWrapColumns);
        if (nPages > 0)
        {
            nAdded += nPages;
            pageStart.insert(pageStart.end(), static_cast<std::size_t>(nPages), i);
            if (bDeleted)
                deletedSkip.insert(deletedSkip.end(), static_cast<std::size_t>(nPages),
                                   deletedAt(i));
            bContinued = true;
        }
    };

    int nLastSimple = -1;          // nearest line so far that passes the simple test
    int nLastStrong = -1;          // nearest line so far that passes the strong test
    bool bPrevBlank = false;       // line i - 1 is blank (false for line 0)
    bool bPrevComment = false;     // line i - 1 begins with "//"
    bool bPrevPrevComment = false; // line i - 2 begins with "//" (false for lines 0 and 1)

    for (int i = 0; i < nLines; ++i)
    {
        if (bWrap && i % kReleaseLines == 0 && i > 0) [[unlikely]]
            lines.ReleaseResident(i - kReleaseLines, i);
        const std::uint8_t nClass = lines.GetStart(i);
        const bool bBlank = (nClass & kIsBlank) != 0;
        const bool bComment = (nClass & kIsComment) != 0;
        const int nDel = bDeleted ? deletedAt(i) : 0;
        if (nDel > 0) [[unlikely]]
            countDeleted(i, nDel,
                         (nClass & kIsBreak) != 0 ? 0
                         : bWrap                  ? RowsOfLine(lines, i, nWrapColumns, strLine)
                                                  : 1);

        if ((nClass & kIsBreak) != 0)
        {
            ++nSpecified;
            // The deleted rows above a page break stay on the page before it.
            startPage(i, nDel);
            nCounted = 0;
        }
        else
        {
            if (nMode != BREAK_ANYWHERE)
            {
                const bool bBanner = (nClass & kIsBanner) != 0;
                if (bBanner || (bBlank && nMode != BREAK_STAR_ONLY))
                    nLastSimple = i;
                if (nMode == BREAK_BLANK_OR_STAR_OR_SLASH)
                {
                    // A paragraph in column 1 after a blank line, unless a comment ends just
                    // above that blank line.
                    const bool bParagraph =
                        !bBlank && (nClass & kIsIndented) == 0 && bPrevBlank && !bPrevPrevComment;
                    if (bBanner || bParagraph || (nClass & kIsSeparator) != 0)
                        nLastStrong = i;
                }
            }

            const int nRows = bWrap ? RowsOfLine(lines, i, nWrapColumns, strLine) : 1;
            if ((nCounted += nRows) > nLimit && nCounted == nRows)
            {
                // A line longer than a page, alone on its page so far, goes on over pages of
                // its own rows.
                addContinuations(i);
            }
            else if (nCounted > nLimit)
            {
                // The page's first line is no candidate; without wrapping the look-back never
                // reaches it.
                const int nFirstLookBack = std::max(i - nLimit + 1, pageStart.back() + 1);
                int nBreak = i;
                if (nMode == BREAK_BLANK_OR_STAR_OR_SLASH && nLastStrong >= nFirstLookBack &&
                    nLastStrong < i)
                    nBreak = nLastStrong;
                else if (nMode != BREAK_ANYWHERE && nLastSimple >= nFirstLookBack)
                    nBreak = nLastSimple;
                ++nAdded;
                if (bDeleted) [[unlikely]]
                {
                    // The new page takes the deleted rows between its first line and this one,
                    // and those above its first line unless they fill pages of their own; the
                    // first line is not printed when blank with none above it.
                    const int nSkip = nBreak == i && nDel + nRows > nLimit ? nDel : 0;
                    const int nFirstDel = DeletedRowsBefore(deleted, nBreak, nWrapColumns) - nSkip;
                    startPage(nBreak, nSkip);
                    nCounted = nFirstDel + (lines.GetRaw(nBreak).empty() && nFirstDel == 0
                                                ? 0
                                                : RowsOfLine(lines, nBreak, nWrapColumns, strLine));
                    for (int k = nBreak + 1; k <= i; ++k)
                        nCounted += RowsOfLine(lines, k, nWrapColumns, strLine) +
                                    DeletedRowsBefore(deleted, k, nWrapColumns);
                    if (nCounted > nLimit && nBreak < i)
                    {
                        pageStart.back() = i;
                        deletedSkip.back() = nDel + nRows > nLimit ? nDel : 0;
                        nCounted = nRows + (deletedSkip.back() == 0 ? nDel : 0);
                    }
                    if (bWrap)
                        addContinuations(i);
                }
                else if (!bWrap)
                {
                    pageStart.push_back(nBreak);
                    // The lines after the new first line count, and the first one too unless
                    // blank.
                    nCounted = (i - nBreak) + (lines.GetRaw(nBreak).empty() ? 0 : 1);
                }
                else
                {
                    pageStart.push_back(nBreak);
                    startRows.AddLineStart();
                    nCounted = lines.GetRaw(nBreak).empty()
                                   ? 0
                                   : RowsOfLine(lines, nBreak, nWrapColumns, strLine);
                    for (int k = nBreak + 1; k <= i; ++k)
                        nCounted += RowsOfLine(lines, k, nWrapColumns, strLine);
                    if (nCounted > nLimit && nBreak < i)
                    {
                        // What the look-back keeps together does not fit with this line: the
                        // page starts at the line instead.
                        pageStart.back() = i;
                        nCounted = nRows;
                    }
                    // A line longer than a page goes on over pages of its own rows.
                    addContinuations(i);
                }
            }
        }

        bPrevPrevComment = bPrevComment;
        bPrevComment = bComment;
        bPrevBlank = bBlank;
    }

    // The deleted rows after the last line close the last page, or fill pages of their own.
    if (bDeleted)
    {
        const int nDel = deletedAt(nLines);
        if (nDel > 0)
            countDeleted(nLines, nDel, 0);
        deletedSkip.push_back(nDel);
    }
    pageStart.push_back(nLines);
    if (bContinued)
        startRows.AddLineStart();
    else
        startRows = {};
    table.m_pageStart.swap(pageStart);
    table.m_startRow.swap(startRows.m_startRow);
    table.m_rowStart.swap(startRows.m_rowStart);
    table.m_deletedSkip.swap(deletedSkip);
    table.m_nSpecifiedBreaks = nSpecified;
    table.m_nAddedBreaks = nAdded;
    table.m_nPageCount = nSpecified + nAdded + 1;
}
