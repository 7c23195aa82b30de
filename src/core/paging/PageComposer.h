#pragma once

#include "core/paging/DrawSurface.h"
#include "core/paging/Geometry.h"
#include "core/paging/PrintInfo.h"

#include <cstdint>
#include <string>
#include <string_view>

class CBrevoliDoc;
class CListingSyntax;
struct CLayoutSettings;
struct CPageTable;

// What printing needs besides the settings and the page table: the margins, the fonts of the
// code and of the header, and the date and time the headers show.
struct CPrintSetup
{
    CRect m_rcMargins{720, 720, 720, 720}; // twips
    FontHandle m_fontCode = kNoFont;
    FontHandle m_fontHeader = kNoFont;
    FontHandle m_fontDiagram = kNoFont; // the summary's page diagram
    std::string m_strDateTime;
    // The syntax of the document's file, which the emphasis of the settings draws with; null
    // draws every line plain.
    CListingSyntax* m_pSyntax = nullptr;
};

// The listing lines that a page prints: from m_nFirst up to but not including m_nEnd.
struct CPrintedLines
{
    int m_nFirst = 0;
    int m_nEnd = 0;

    bool operator==(const CPrintedLines&) const = default;
};

// Composes the pages of a listing, on a drawing surface or as text, from what it reads: the
// settings, the page table, the print setup and the document (null for none). It refers to
// them and copies nothing, so it is made for the composition at hand.
class CPageComposer
{
public:
    // Makes a composer over the parts; they must outlive it.
    CPageComposer(const CLayoutSettings& settings, const CPageTable& pages,
                  const CPrintSetup& print, const CBrevoliDoc* pDoc);

    // Returns the lines that page nPage (counted from 1) prints: its range in the page table,
    // less a first line that is exactly "////" or empty, bounded by the listing; empty beyond
    // the listing.
    CPrintedLines PrintedLinesOfPage(int nPage) const;

    // Writes the printable rectangle for the given margins (twips) into info.m_rectDraw.
    void ComputePrintRect(CRect margins, CDrawSurface& dc, CPrintInfo& info) const;
    // Draws the header and the footer and shrinks info.m_rectDraw to the space between them.
    void DrawHeaderFooter(CDrawSurface& dc, CPrintInfo& info) const;
    // Composes page info.m_nCurPage: margins, binding shift, header, footer and listing lines.
    void PrintPage(CDrawSurface& dc, CPrintInfo& info) const;

    // Appends page nPage as text in UTF-8: the header when on (title, date and time,
    // identification laid out left, centre and right, then a rule of "-"), the printed lines,
    // and the footer when on, each item and line decoded as the printed page decodes it (valid
    // UTF-8 as UTF-8, anything else as Windows-1252); every line ends with "\n" and a page after
    // the first begins with "\f". With line numbers on, each printed line begins with its file line
    // number right-aligned in LineNumberDigits columns and a blank (none after the number of an
    // empty line). A listing with change marks begins each line with its mark column
    // (ChangeMarkColumn) and a blank, before the number.
    void AppendPageText(int nPage, std::string& strOut) const;

private:
    // Draws the change bars and deletion marks of the page's lines in the column at x, the
    // first line's top at yTop and each line nPitch below the one before.
    void DrawChangeMarks(CDrawSurface& dc, const CPrintedLines& lines, int x, int yTop,
                         int nPitch) const;
    int LineCount() const;
    std::string_view Title() const;

    const CLayoutSettings& m_settings;
    const CPageTable& m_pages;
    const CPrintSetup& m_print;
    const CBrevoliDoc* m_pDoc;
};

// Returns the footer text of page nPage of nPageCount: "- Page 3 de 12 -".
std::string FormatPageFooter(int nPage, int nPageCount);

// Returns the divisor of the line pitch: the line limit, or, when the stored limit is not
// positive, the number of lines the page prints (at least 1), so that every line stays on paper.
int PitchDivisor(int nLinesPerPage, const CPrintedLines& lines);

// Returns the width of the line-number gutter in characters: the digits of the file's largest
// line number (at least one; one without a document), without the blank that separates the
// numbers from the text.
int LineNumberDigits(const CBrevoliDoc* pDoc);

// Returns the character that shows a line's change marks in the text form: "|" for an added or
// changed line, "-" beside deleted lines, a blank otherwise.
char ChangeMarkColumn(std::uint8_t mark);

// Returns the text with each control character (a line feed, an escape) shown as a space.
std::string ControlsAsSpaces(std::string_view text);

// Returns the number of characters that text shows: code points when it is valid UTF-8,
// bytes otherwise.
int DisplayWidth(std::string_view text);
