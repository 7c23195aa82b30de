/*
 * Walks the printed lines of one page and hands them out row by row, cutting long lines where they
 * wrap. NextWrapped moves from line to line, calls StartLine to find the span of rows the page
 * holds of each, and fills the caller's row with its text, indentation, change marks and gutter.
 * Deleted lines take a separate path with a position and wrap of their own, so they leave the
 * place in the current line untouched; StartDeletedLine has to come before NextDeletedRow for each
 * of them.
 */
#include "core/paging/PageRows.h"

#include "core/listing/BrevoliDoc.h"
#include "core/listing/ChangeSelection.h"
#include "core/listing/LineDecoding.h"
#include "core/paging/Paginate.h"
#include "core/paging/RowWidth.h"

#include <algorithm>

// A negative column count becomes 0. The marks are held as a raw pointer and a count, so the
// document's marks must not be resized while the rows are read.
CPageRows::CPageRows(const CBrevoliDoc& doc, const CPrintedLines& lines, int nWrapColumns,
                     bool bLineNumbers)
    : m_doc(doc), m_lines(lines), m_nColumns(static_cast<std::size_t>(std::max(0, nWrapColumns))),
      m_bLineNumbers(bLineNumbers), m_pMarks(doc.m_lineMarks.data()),
      m_nMarkCount(doc.m_lineMarks.size()), m_nLine(lines.m_nFirst)
{
}

void CPageRows::StartLine()
{
    m_text = m_doc.m_lines.Read(m_nLine, m_strExpanded);
    m_nRow = m_nLine == m_lines.m_nFirst ? m_lines.m_nFirstRow : 0;
    // An end row above 0 means the line goes on after this page: with a first row of 4 and an end
    // row of 8, rows 4 to 7 are given. Otherwise the line runs to its last wrapped row.
    const int nEndRow = m_nLine + 1 == m_lines.m_nEnd ? m_lines.m_nEndRow : 0;
    m_bEndsLine = nEndRow <= 0;
    m_nEndRow = m_bEndsLine ? WrappedRows(m_text, static_cast<int>(m_nColumns)) : nEndRow;
    // A page that starts deep in a long line finds its first row where pagination found it:
    // counted from the line's start, each page of the line would read all the pages before.
    const CRowStart& start = m_lines.m_firstRowStart;
    // The stored start is used only if it is for this row and a line of this size, and does not
    // fall inside a UTF-8 character (a byte of the form 10xxxxxx). Otherwise the rows are counted
    // from the line's start.
    if (m_nRow > 0 && m_nLine == m_lines.m_nFirst && start.m_nRow == m_nRow &&
        start.m_nLineSize == m_text.size() && start.m_nByte <= m_text.size() &&
        (!start.m_bUtf8 || start.m_nByte == m_text.size() ||
         (static_cast<unsigned char>(m_text[start.m_nByte]) & 0xC0) != 0x80))
    {
        m_wrap = LineWrap(m_text, m_nColumns, start.m_bUtf8);
        m_nPos = start.m_nByte;
    }
    else
    {
        m_wrap = LineWrap(m_text, m_nColumns, IsValidUtf8(m_text));
        m_nPos = 0;
        for (int nRow = 0; nRow < m_nRow && m_nPos < m_text.size(); ++nRow)
            m_nPos = WrapRowEnd(m_text, m_nPos, m_wrap);
    }
    m_nStartRow = m_nRow;
    m_bInLine = true;
}

bool CPageRows::NextWrapped(CPageRow& row)
{
    // The first call enters here too, since no line is begun yet.
    while (!m_bInLine || m_nRow >= m_nEndRow)
    {
        if (m_bInLine)
        {
            ++m_nLine;
            m_bInLine = false;
        }
        if (m_nLine >= m_lines.m_nEnd)
            return false;
        StartLine();
    }
    const std::size_t nEnd = WrapRowEnd(m_text, m_nPos, m_wrap);
    row.m_nLine = m_nLine;
    row.m_line = m_text;
    row.m_text = m_text.substr(m_nPos, nEnd - m_nPos);
    row.m_bContinuation = m_nRow > 0;
    row.m_nIndent = row.m_bContinuation ? static_cast<int>(m_wrap.m_nIndent) : 0;
    // Differs from m_bContinuation: on a page that begins at row 4 of a line, that row is both a
    // continuation and the line's first here.
    row.m_bLineStart = m_nRow == m_nStartRow;
    row.m_bUtf8 = m_wrap.m_bUtf8;
    // A changed line is barred on every row; a deletion is marked where it was, above the
    // line's first row or below its last.
    const std::uint8_t nLineMark = LineMark(m_nLine);
    std::uint8_t nMark = nLineMark & kMarkChanged;
    if (m_nRow == 0)
        nMark |= nLineMark & kMarkDeletedAbove;
    m_nPos = nEnd;
    ++m_nRow;
    // m_nRow is already advanced, so equality means the row just cut was the last: in a line of 3
    // rows, the third makes it 3.
    if (m_bEndsLine && m_nRow == m_nEndRow)
        nMark |= nLineMark & kMarkDeletedBelow;
    row.m_nMark = nMark;
    SetGutter(row);
    return true;
}

std::size_t CPageRows::FirstRunFrom(int nLine) const
{
    const std::vector<CDeletedRows>& runs = m_doc.m_deletedRows;
    return static_cast<std::size_t>(std::lower_bound(runs.begin(), runs.end(), nLine,
                                                     [](const CDeletedRows& run, int n)
                                                     { return run.m_nLine < n; }) -
                                    runs.begin());
}

int CPageRows::DeletedLineRows(std::string_view text) const
{
    return m_nColumns == 0 ? 1 : WrappedRows(text, static_cast<int>(m_nColumns));
}

void CPageRows::StartDeletedLine(const CDeletedRows& run, std::size_t k, int nLine, CPageRow& row)
{
    row.m_nLine = nLine;
    row.m_line = run.m_lines[k];
    row.m_bUtf8 = IsValidUtf8(row.m_line);
    row.m_bLineStart = false;
    row.m_bDeleted = true;
    row.m_nMark = kMarkDeletedRow;
    m_deletedWrap = LineWrap(row.m_line, m_nColumns, row.m_bUtf8);
    m_nDeletedPos = 0;
}

void CPageRows::NextDeletedRow(const CDeletedRows& run, std::size_t k, int nOfLine, CPageRow& row)
{
    // Without wrapping a deleted line is one row, cut at the edge where it is drawn.
    const std::size_t nEnd =
        m_nColumns == 0 ? row.m_line.size() : WrapRowEnd(row.m_line, m_nDeletedPos, m_deletedWrap);
    row.m_text = row.m_line.substr(m_nDeletedPos, nEnd - m_nDeletedPos);
    m_nDeletedPos = nEnd;
    row.m_bContinuation = nOfLine > 0;
    row.m_nIndent = row.m_bContinuation ? static_cast<int>(m_deletedWrap.m_nIndent) : 0;
    if (row.m_bContinuation)
    {
        row.m_gutter = kContinuationMark;
        row.m_nGutterWidth = 1;
    }
    else if (m_bLineNumbers)
    {
        // Deleted lines are numbered on from the run's first old number: with 40, the line at k =
        // 2 shows 42.
        row.m_gutter = m_number.Of(static_cast<std::uint32_t>(run.m_nOldFirst) +
                                   static_cast<std::uint32_t>(k));
        row.m_nGutterWidth = static_cast<int>(row.m_gutter.size());
    }
}

void CPageRows::SetGutter(CPageRow& row)
{
    if (row.m_bContinuation)
    {
        row.m_gutter = kContinuationMark;
        row.m_nGutterWidth = 1;
    }
    else if (m_bLineNumbers)
    {
        row.m_gutter = m_number.Of(m_doc.m_lines.GetFileLine(row.m_nLine));
        row.m_nGutterWidth = static_cast<int>(row.m_gutter.size());
    }
    else
    {
        row.m_gutter = {};
        row.m_nGutterWidth = 0;
    }
}
