#pragma once

#include "core/listing/BrevoliDoc.h"
#include "core/paging/Paginate.h"
#include "core/paging/RowWidth.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The listing lines that a page prints: from m_nFirst up to but not including m_nEnd. With
// wrapping, a line longer than a page is printed over several pages: the page begins at row
// m_nFirstRow of its first line and, when m_nEndRow > 0, ends before row m_nEndRow of its last.
struct CPrintedLines
{
    int m_nFirst = 0;
    int m_nEnd = 0;
    int m_nFirstRow = 0;
    int m_nEndRow = 0;
    // Where row m_nFirstRow starts in the first line, as the page table gives it; the walker
    // checks it against the line and the row, and counts from the line's start when it does
    // not match.
    CRowStart m_firstRowStart{};
    // The rows of deleted lines before the first line that earlier pages hold, and those
    // before line m_nEnd (after the last line when it is the line count) that this page holds.
    int m_nFirstDeleted = 0;
    int m_nEndDeleted = 0;
    // The marks of a line the page does not print at its head (a blank, a page break), which
    // its first row carries: a change bar, a deletion's tick above it.
    std::uint8_t m_nCarriedMark = 0;

    // Returns true when the page prints a row: a line, or deleted rows alone.
    bool HasRows() const
    {
        return m_nFirst < m_nEnd || (m_nFirst == m_nEnd && m_nEndDeleted > m_nFirstDeleted);
    }

    bool operator==(const CPrintedLines&) const = default;
};

// The mark of a row that continues the line above it, in the gutter: "↪".
inline constexpr std::string_view kContinuationMark = "\xE2\x86\xAA";

// One printed row of a page, as every output draws or writes it. Its views stay valid while
// the document is unchanged, except m_gutter, which is valid until the next row is read, and the
// line of a line with tabs (expanded by the walker), valid until the walker reads another line.
struct CPageRow
{
    int m_nLine = 0;              // the listing line the row belongs to
    std::string_view m_line;      // that line's bytes
    std::string_view m_text;      // the row's bytes: all of the line, or a part with wrapping
    bool m_bContinuation = false; // the row goes on with the line of the row above it
    // The columns a continuation row's text stands right of the line's (LineWrap); 0 on a
    // line's first row.
    int m_nIndent = 0;
    bool m_bLineStart = true; // the row is the first of its line on this page
    // Whether the line is read as UTF-8 (else as Windows-1252); worked out only with wrapping,
    // where a row is cut by characters, and true otherwise.
    bool m_bUtf8 = true;
    // The gutter: the continuation mark on a continuation row, else the file line number when
    // the numbers are on, else empty; m_nGutterWidth is the characters it shows.
    std::string_view m_gutter;
    int m_nGutterWidth = 0;
    // The row's change marks (kMarkChanged …): a changed line's bar on each of its rows, the
    // mark of lines deleted above it on its first row and of lines deleted below on its last.
    std::uint8_t m_nMark = 0;
    // The row shows a line the revision had and the file no longer has (m_nMark is then
    // kMarkDeletedRow, m_gutter its number in the revision): it stands before listing line
    // m_nLine, the line count for after the last line, and is no line of the listing.
    bool m_bDeleted = false;

    // Returns true when the row holds less than its whole line.
    bool IsCut() const { return m_bContinuation || m_text.size() < m_line.size(); }
};

// The decimal digits of the line numbers of a walk. Consecutive numbers are counted up in the
// digits already written, without dividing, which is what walking a page's lines asks for.
class CLineNumberText
{
public:
    // Returns the digits of nNumber; the view is valid until the next call.
    std::string_view Of(std::uint32_t nNumber)
    {
        char* const pEnd = m_szDigits + sizeof m_szDigits;
        if (m_pStart != pEnd && nNumber != 0 && nNumber - 1 == m_nNumber) [[likely]]
        {
            char* p = pEnd - 1;
            for (; p >= m_pStart && *p == '9'; --p)
                *p = '0';
            if (p < m_pStart)
                *--m_pStart = '1';
            else
                ++*p;
        }
        else
        {
            m_pStart = pEnd;
            std::uint32_t n = nNumber;
            do
            {
                *--m_pStart = static_cast<char>('0' + n % 10);
                n /= 10;
            } while (n != 0);
        }
        m_nNumber = nNumber;
        return {m_pStart, static_cast<std::size_t>(pEnd - m_pStart)};
    }

private:
    char m_szDigits[16] = {};
    char* m_pStart = m_szDigits + sizeof m_szDigits; // the first digit; the end before any number
    std::uint32_t m_nNumber = 0;
};

// Walks the rows that a page prints, in order: one row a line without wrapping, and with it
// each line's rows of at most the wrapping's columns (WrapRowEnd: continuations indented, cut
// after a blank or a mark, a wide character taking two), from the page's first row of a line
// to its last. Paper, preview, PDF and the text
// export all read their rows from it.
class CPageRows
{
public:
    // Makes a walker over the lines of doc that a page prints; nWrapColumns is the columns a
    // row holds (0: no wrapping), bLineNumbers whether the gutter shows the line numbers.
    CPageRows(const CBrevoliDoc& doc, const CPrintedLines& lines, int nWrapColumns,
              bool bLineNumbers);

    // Calls onRow(const CPageRow&) with each row of the page, in order, once; a row's gutter
    // is valid during its call only.
    template <class F> void ForEach(F&& onRow) { ForEach(onRow, onRow); }
    // The same with the rows of deleted lines (CPageRow::m_bDeleted) given to onDeletedRow, so
    // that onRow's loops over the lines need no test for them.
    template <class F, class G> void ForEach(F&& onRow, G&& onDeletedRow)
    {
        if (!m_doc.m_deletedRows.empty() || m_lines.m_nCarriedMark != 0) [[unlikely]]
            ForEachWithDeleted(onRow, onDeletedRow);
        else
            ForEachOfLines(onRow);
    }

private:
    // Calls onRow with each row of the page's lines alone.
    template <class F> void ForEachOfLines(F& onRow)
    {
        if (m_nColumns != 0)
        {
            CPageRow row;
            while (NextWrapped(row))
                onRow(static_cast<const CPageRow&>(row));
            return;
        }
        // Without wrapping a row is its whole line. The walk runs on copies of the members in
        // locals, its digits in a local of their own and a row made afresh each line: onRow's
        // drawing calls see the digits, and would make the compiler reload every member and
        // field of the row after each call if the digits lay in the walker or the row lived
        // across rows. So the row's flags stay constants and the tests on them fold away.
        const CLineArray& docLines = m_doc.m_lines;
        const std::uint8_t* const pMarks = m_pMarks;
        const std::size_t nMarkCount = m_nMarkCount;
        const bool bLineNumbers = m_bLineNumbers;
        const int nEnd = m_lines.m_nEnd;
        CLineNumberText number;
        std::string strExpanded;
        for (int nLine = m_lines.m_nFirst; nLine < nEnd; ++nLine)
        {
            CPageRow row;
            row.m_nLine = nLine;
            row.m_line = docLines.Read(nLine, strExpanded);
            row.m_text = row.m_line;
            const auto nIndex = static_cast<std::size_t>(nLine);
            row.m_nMark = nIndex < nMarkCount ? pMarks[nIndex] : std::uint8_t{0};
            if (bLineNumbers)
            {
                row.m_gutter = number.Of(docLines.GetFileLine(nLine));
                row.m_nGutterWidth = static_cast<int>(row.m_gutter.size());
            }
            onRow(static_cast<const CPageRow&>(row));
        }
        m_lines.m_nFirst = nEnd;
    }

    // The walk of a page that shows deleted rows or carries a mark: each line walked by a
    // walker of its own lines, the deleted rows before it first. Kept out of line, so that the
    // plain walks' loops are compiled as they were.
    template <class F, class G>
    __attribute__((noinline)) void ForEachWithDeleted(F& onRow, G& onDeletedRow)
    {
        const std::vector<CDeletedRows>& runs = m_doc.m_deletedRows;
        const int nFirst = m_lines.m_nFirst;
        const int nEnd = m_lines.m_nEnd;
        std::size_t nRun = FirstRunFrom(nFirst);
        // A mark carried from a line not printed goes to the first row of a line, or to the
        // first row when the page has deleted rows alone.
        std::uint8_t nCarried = m_lines.m_nCarriedMark;
        const bool bLineRows = nFirst < nEnd;
        const auto forward = [&](const CPageRow& row)
        {
            if (nCarried == 0 || (row.m_bDeleted && bLineRows))
            {
                if (row.m_bDeleted)
                    onDeletedRow(row);
                else
                    onRow(row);
                return;
            }
            CPageRow carried = row;
            carried.m_nMark |= nCarried;
            nCarried = 0;
            if (carried.m_bDeleted)
                onDeletedRow(static_cast<const CPageRow&>(carried));
            else
                onRow(static_cast<const CPageRow&>(carried));
        };
        for (int nLine = nFirst; nLine <= nEnd; ++nLine)
        {
            // The deleted rows before the line that this page shows.
            const int nFrom =
                nLine != nFirst ? 0 : (m_lines.m_nFirstRow > 0 ? INT_MAX : m_lines.m_nFirstDeleted);
            const int nTo = nLine == nEnd ? m_lines.m_nEndDeleted : INT_MAX;
            int nRow = 0;
            for (; nRun < runs.size() && runs[nRun].m_nLine == nLine; ++nRun)
            {
                const CDeletedRows& run = runs[nRun];
                for (std::size_t k = 0; k < run.m_lines.size() && nRow < nTo; ++k)
                {
                    // A deleted line wraps as a listing line does; the lines that earlier
                    // pages hold whole are counted, not cut.
                    const int nRows = DeletedLineRows(run.m_lines[k]);
                    if (nRow + nRows <= nFrom)
                    {
                        nRow += nRows;
                        continue;
                    }
                    CPageRow row;
                    StartDeletedLine(run, k, nLine, row);
                    for (int nOfLine = 0; nOfLine < nRows && nRow < nTo; ++nOfLine, ++nRow)
                    {
                        NextDeletedRow(run, k, nOfLine, row);
                        if (nRow >= nFrom)
                            forward(static_cast<const CPageRow&>(row));
                    }
                }
            }
            if (nLine == nEnd)
                break;
            CPrintedLines one{nLine, nLine + 1, nLine == nFirst ? m_lines.m_nFirstRow : 0,
                              nLine + 1 == nEnd ? m_lines.m_nEndRow : 0,
                              nLine == nFirst ? m_lines.m_firstRowStart : CRowStart{}};
            CPageRows lineRows(m_doc, one, static_cast<int>(m_nColumns), m_bLineNumbers);
            lineRows.ForEachOfLines(forward);
        }
        m_lines.m_nFirst = nEnd;
    }
    // Returns the index of the first deleted run that stands before line nLine or after it.
    std::size_t FirstRunFrom(int nLine) const;
    // Returns the rows that deleted line text prints: one without wrapping, else as many as a
    // listing line of its text (WrappedRows).
    int DeletedLineRows(std::string_view text) const;
    // Starts the rows of line k of the deleted run, which stands before listing line nLine:
    // sets what its rows share in row and how the line is cut.
    void StartDeletedLine(const CDeletedRows& run, std::size_t k, int nLine, CPageRow& row);
    // Fills row, started by StartDeletedLine, with row nOfLine of that line, which follows the
    // row filled before: its text, whether it continues the line and its gutter.
    void NextDeletedRow(const CDeletedRows& run, std::size_t k, int nOfLine, CPageRow& row);

    // Fills row with the next row of the wrapped lines; returns false after the last.
    bool NextWrapped(CPageRow& row);
    // Starts the rows of line m_nLine.
    void StartLine();
    // Returns the marks of listing line nLine: 0 beyond the marks.
    std::uint8_t LineMark(int nLine) const
    {
        const auto nIndex = static_cast<std::size_t>(nLine);
        return nIndex < m_nMarkCount ? m_pMarks[nIndex] : std::uint8_t{0};
    }
    // Sets the gutter of row, whose other members are set.
    void SetGutter(CPageRow& row);

    const CBrevoliDoc& m_doc;
    CPrintedLines m_lines;
    std::size_t m_nColumns;
    bool m_bLineNumbers;
    const std::uint8_t* m_pMarks;
    std::size_t m_nMarkCount;

    int m_nLine; // the line being walked, or the next one
    bool m_bInLine = false;
    std::string_view m_text;       // the line being walked
    std::size_t m_nPos = 0;        // where its next row starts
    int m_nRow = 0;                // the index of its next row
    int m_nStartRow = 0;           // its first row on this page
    int m_nEndRow = 0;             // the row its walk ends before
    bool m_bEndsLine = true;       // whether that row ends the line, or only the page
    CLineWrap m_wrap;              // how the line being walked is cut into rows
    CLineWrap m_deletedWrap;       // how the deleted line being walked is cut into rows
    std::size_t m_nDeletedPos = 0; // where its next row starts
    CLineNumberText m_number;

    // The line being walked with its tabs expanded, when it has tabs.
    std::string m_strExpanded;
};
