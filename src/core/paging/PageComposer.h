#pragma once

#include "core/paging/DrawSurface.h"
#include "core/paging/Geometry.h"
#include "core/paging/PageRows.h"
#include "core/paging/PrintInfo.h"
#include "core/paging/RowWidth.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CBrevoliDoc;
class CCppLexer;
class CEmphasisRuns;
class CListingSyntax;
class CPageEmphasis;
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
    // The characters a printed row holds, measured on the paper (CBrevoliLayout::MeasureListing);
    // with the settings' wrapping on, longer lines go on over the next rows. 0: not measured.
    int m_nWrapColumns = 0;
    // In a changes job, what the file is compared with (« depuis 1a2b3c4 (HEAD~20) »), said in
    // the header after the title; empty otherwise.
    std::string m_strCompared;
};

// The listing's geometry on one page as composition lays it out: the line pitch, the size the
// listing's font is drawn at, and the room of the text between its left edge (after the
// line-number gutter) and the right edge of the text area. Lengths in twips.
struct CListingGeometry
{
    int m_nPitch = 0;       // the distance between two lines
    int m_nNominalSize = 0; // the size chosen in the settings
    int m_nFontSize = 0;    // the size drawn: smaller when the chosen one does not fit the pitch
    int m_nTextLeft = 0;
    int m_nTextRight = 0;
    int m_nColumns = 0; // characters of the listing's font that fit in the text's width

    bool operator==(const CListingGeometry&) const = default;
};

// Where one printed row stands on its page as PrintPage draws it (CPrintInfo::m_pRows): the listing
// line it belongs to, the top of the row and the left edge of its text (twips of the surface), and
// the row's bytes, a part of the line's from byte m_nStart with wrapping.
struct CRowPlace
{
    int m_nLine = 0;
    int m_nTop = 0;
    int m_xText = 0;
    std::size_t m_nStart = 0;
    std::string_view m_text;
    bool m_bLineStart = true; // the row is the first of its line on this page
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
    // the listing. With wrapping, the rows of a line that the page table shares between pages.
    CPrintedLines PrintedLinesOfPage(int nPage) const;

    // Writes the printable rectangle for the given margins (twips) into info.m_rectDraw.
    void ComputePrintRect(CRect margins, CDrawSurface& dc, CPrintInfo& info) const;
    // Draws the header and the footer and shrinks info.m_rectDraw to the space between them.
    void DrawHeaderFooter(CDrawSurface& dc, CPrintInfo& info) const;
    // Composes page info.m_nCurPage: margins, binding shift, header, footer and listing lines,
    // the lines in the listing's font at the size that fits the pitch (FittingFontSize).
    // With pAhead (CutPageEmphasis's for this page), the lines' runs of styles are taken from
    // it instead of being cut here.
    void PrintPage(CDrawSurface& dc, CPrintInfo& info, const CPageEmphasis* pAhead = nullptr) const;
    // Returns true when the lines are drawn with emphasis: a syntax and an emphasis are set.
    bool HasEmphasis() const;
    // Cuts into out the runs of styles of the lines that page nPage prints, as PrintPage would
    // cut them, classifying with lexer (a copy of the syntax's lexer, see
    // CListingSyntax::ClassifyLine) and cutter's buffers; it only reads the composer's parts,
    // so pages may be cut on other threads while pages are composed.
    void CutPageEmphasis(int nPage, CCppLexer& lexer, CEmphasisRuns& cutter,
                         CPageEmphasis& out) const;
    // Returns the geometry of the listing on page nPage as PrintPage would lay it out on the
    // surface, drawing nothing; the surface's selected font is as it was.
    CListingGeometry MeasurePage(CDrawSurface& dc, int nPage) const;

    // Returns how many lines of the listing's font at its chosen size the text area of the
    // first page holds on the surface's paper, at least kMinAutoLinesPerPage; draws nothing.
    int FittingLineCount(CDrawSurface& dc) const;

    // Appends page nPage as text in UTF-8: the header when on (title, date and time,
    // identification laid out left, centre and right, then a rule of "-"), the printed rows,
    // and the footer when on, each item and row decoded as the printed page decodes it (valid
    // UTF-8 as UTF-8, anything else as Windows-1252); every row ends with "\n" and a page after
    // the first begins with "\f". A listing with change marks begins each row with its mark
    // column (ChangeMarkColumn of the row's marks, CPageRow) and a blank. With line numbers on,
    // the row's gutter follows, right-aligned in LineNumberDigits columns, and a blank (none
    // after the number of an empty line): the file line number, or on a continuation row of a
    // wrapped line the continuation mark; with the numbers off a continuation row shows the mark
    // in its indentation (ContinuationMarkColumn). A continuation row's text is indented by its
    // m_nIndent columns, as on paper.
    void AppendPageText(int nPage, std::string& strOut) const;

    // Returns the characters a printed row holds when the lines wrap, or 0 when they do not.
    int WrapColumns() const;

private:
    // The change marks of a row, drawn once the page's text is.
    struct CRowMark
    {
        int m_y = 0;
        std::uint8_t m_nMark = 0;
    };
    // Draws the change bars and deletion marks of the rows in the column at x, each row's
    // top at its m_y and its bottom nPitch below.
    void DrawChangeMarks(CDrawSurface& dc, const std::vector<CRowMark>& marks, int x,
                         int nPitch) const;
    // Draws a row of a deleted line at y: its number right-aligned at xGutter (a continuation
    // row's mark is the caller's), a minus sign centred on the change bars' column xBar, its
    // text in the italic face at xText.
    void DrawDeletedRow(CDrawSurface& dc, const CPageRow& row, int xGutter, int xText, int xBar,
                        int y) const;
    int LineCount() const;
    // Sets the mapping, the margins with the binding shift, and the header and footer; leaves
    // the room of the lines in info.m_rectDraw.
    void LayOutPage(CDrawSurface& dc, CPrintInfo& info) const;
    // Gives the surface the size of the listing's font that fits nPitch and returns it.
    int FitCodeFont(CDrawSurface& dc, int nPitch) const;
    std::string_view Title() const;

    const CLayoutSettings& m_settings;
    const CPageTable& m_pages;
    const CPrintSetup& m_print;
    const CBrevoliDoc* m_pDoc;
};

// Returns the header's title item: the title, then " — " and the note when there is one. When
// that is wider than nRoom (as width measures it), the title's leading folders give way to "…/"
// one by one, then the note's revision as written, then the file's name is cut at its start;
// the shortest form is returned when none fits. A title without a folder and without a note is
// returned as it is.
std::string FitHeaderTitle(std::string_view title, std::string_view note, int nRoom,
                           const std::function<int(std::string_view)>& width);

// Returns the footer text of page nPage of nPageCount: "- Page 3 de 12 -".
std::string FormatPageFooter(int nPage, int nPageCount);

// Returns the divisor of the line pitch: the line limit, or, when the stored limit is not
// positive, the number of lines the page prints (at least 1), so that every line stays on paper.
int PitchDivisor(int nLinesPerPage, const CPrintedLines& lines);

// Returns the size to draw a font of nominal size nNominal and line height nHeight at, so that
// its lines fit a pitch of nPitch: nNominal when they fit, otherwise the size scaled down just
// enough, rounded down to a tenth of a point (2 twips) and at least one such tenth. All in twips.
int FittingFontSize(int nNominal, int nHeight, int nPitch);

// Returns a font size of nTwips in points as French writes it: "9", "6,6".
std::string FormatPointSize(int nTwips);

// Returns the width of the line-number gutter in characters: the digits of the file's largest
// line number (at least one; one without a document), without the blank that separates the
// numbers from the text.
int LineNumberDigits(const CBrevoliDoc* pDoc);

// Returns the column of the text block where the continuation mark of a row indented by nIndent
// columns stands when there are no line numbers: two left of the row's text (one when the
// indentation is a single column), or -1 when the row is not indented and shows no mark.
int ContinuationMarkColumn(int nIndent);
// The mark in the change bars' column of a row that shows a deleted line: "−" (U+2212).
inline constexpr std::string_view kDeletedRowMark = "\xE2\x88\x92";

// Returns the character that shows a line's change marks in the text form: "|" for an added or
// changed line, "-" beside deleted lines and on a deleted line's row, a blank otherwise.
char ChangeMarkColumn(std::uint8_t mark);

// Returns the text with each control character (a line feed, an escape) shown as a space.
std::string ControlsAsSpaces(std::string_view text);
