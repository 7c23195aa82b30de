#include "core/paging/PageComposer.h"

#include "core/listing/BrevoliDoc.h"
#include "core/listing/ChangeSelection.h"
#include "core/paging/BrevoliLayout.h"
#include "core/paging/Emphasis.h"
#include "core/settings/ProfileStore.h"
#include "core/syntax/ListingSyntax.h"
#include "support/core/RecordingSurface.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Shows a rectangle by its edges in failure messages.
void PrintTo(const CRect& rc, std::ostream* pOut)
{
    *pOut << "(" << rc.left << ", " << rc.top << ")-(" << rc.right << ", " << rc.bottom << ")";
}

// Shows a point by its coordinates in failure messages.
void PrintTo(const CPoint& pt, std::ostream* pOut)
{
    *pOut << "(" << pt.x << ", " << pt.y << ")";
}

namespace
{
// The worked device: 72 pixels to the inch, a letter sheet with 12 unprintable pixels all round.
// In twips the margins of 720 give the text area (480, -480)-(11280, -14880).
constexpr int kLeft = 480;
// At 72 pixels to the inch a pixel is 20 twips. The 720-twip margin is 36 pixels, of which 12 are
// unprintable, which leaves 24 pixels or 480 twips. Vertical values are negative because y
// decreases down the page.
constexpr int kTop = -480;
// The sheet is 612 by 792 pixels: (612 - 36 - 12) * 20 = 11280 across, and (792 - 36 - 12) * 20 =
// 14880 down.
constexpr int kRight = 11280;
constexpr int kBottom = -14880;
constexpr int kHeaderHeight = 200; // height of any text in the recording's header font

// A layout over a document whose lines and page table the test sets directly.
class CComposerTest : public ::testing::Test
{
protected:
    CComposerTest() : m_layout(m_store)
    {
        m_layout.m_pDoc = &m_doc;
        m_layout.m_print.m_fontCode = kFontCode;
        m_layout.m_print.m_fontHeader = kFontHeader;
        m_layout.m_print.m_strDateTime = "vendredi 18 décembre 2026 09:36:28";
        m_doc.SetTitle("demo.cpp");
        // Metrics are given as character width, then height. The tests' expected positions are
        // computed from these numbers, so changing them moves the gutter, the rule and the text
        // area.
        m_surface.SetFontMetrics(kFontHeader, {90, kHeaderHeight});
        m_surface.SetFontMetrics(kFontCode, {108, 180});
    }

    // Sets the listing and the page table (entry p - 1 starts page p, the last entry ends it).
    void SetListing(const std::vector<std::string>& lines, const std::vector<int>& pageStart)
    {
        // Lines go straight into the document without Serialize or Paginate, so a test can set a
        // table that pagination might not produce, such as an empty last page. pageStart needs its
        // closing entry: n pages take n + 1 entries.
        m_doc.DeleteContents();
        for (const std::string& line : lines)
            m_doc.m_lines.Add(line);
        m_layout.m_pages.m_pageStart = pageStart;
        m_layout.m_pages.m_nPageCount = static_cast<int>(pageStart.size()) - 1;
    }

    // Composes page nPage on a fresh recording and returns the print record.
    CPrintInfo Print(int nPage)
    {
        // The recording accumulates, so it is emptied first; the font metrics stay. The page total
        // in the footer comes from the layout's page table, since no maximum page is set in the
        // record here.
        m_surface.ClearOps();
        CPrintInfo info;
        info.m_nCurPage = nPage;
        m_layout.Composer().PrintPage(m_surface, info);
        return info;
    }

    // Returns the texts drawn in the code font.
    std::vector<CDrawOp> CodeLines() const
    {
        // With line numbers on, a printed row gives two entries, the number first and its text
        // second, so tests index rows as 2 * k and 2 * k + 1.
        std::vector<CDrawOp> lines;
        for (const CDrawOp& op : m_surface.TextOps())
            if (op.m_font == kFontCode)
                lines.push_back(op);
        return lines;
    }

    // The order is the order of drawing: file name, date, identification, footer. An item that is
    // switched off leaves no entry, which shifts the indexes of those after it.
    std::vector<CDrawOp> HeaderFooterTexts() const
    {
        std::vector<CDrawOp> texts;
        for (const CDrawOp& op : m_surface.TextOps())
            if (op.m_font == kFontHeader)
                texts.push_back(op);
        return texts;
    }

    // Must stay declared before m_layout, whose constructor receives it: members are initialised
    // in the order of their declaration.
    CMemoryProfileStore m_store;
    CBrevoliDoc m_doc;
    CBrevoliLayout m_layout;
    CRecordingSurface m_surface;
};

// Builds an expected text operation to compare with a recorded one; m_kind keeps its default.
CDrawOp Text(int x, int y, std::string strText, unsigned nAlign, FontHandle font)
{
    CDrawOp op;
    op.x = x;
    op.y = y;
    op.m_strText = std::move(strText);
    op.m_nAlign = nAlign;
    op.m_font = font;
    return op;
}
} // namespace

TEST_F(CComposerTest, WorkedGeometryGivesHalfInchFromEveryPaperEdge)
{
    m_layout.m_settings.m_bHeader = 0;
    m_layout.m_settings.m_bFooter = 0;
    SetListing({"a"}, {0, 1});
    const CPrintInfo info = Print(1);
    // The fixture sets neither mode, so both come from PrintPage.
    EXPECT_TRUE(m_surface.IsTwips());
    EXPECT_TRUE(m_surface.IsTransparent());
    EXPECT_EQ(info.m_rectDraw, (CRect{kLeft, kTop, kRight, kBottom}));
}

TEST_F(CComposerTest, PrintRectDeviceCornersAndNarrowBorders)
{
    struct CCase
    {
        const char* m_pszName;
        CDeviceCaps m_caps;
        CRect m_margins;
        CRect m_expected; // in twips
    };
    // The device values are resolution, sheet size, printable size and unprintable offsets, in x,
    // y pairs. A 48-pixel border exceeds the 36-pixel margin, so left is held at 0, while right is
    // (612 - 36 - 48) * 20 = 10560. With 40-pixel borders the right edge would be 536 pixels and
    // is held at the printable 532, or 10640 twips. At 600 dots per inch 721 twips are 300.4
    // pixels, cut to 300; less the 100 of the border, 200 pixels give 480 twips.
    const CCase cases[] = {
        {"nominal: worked letter sheet", {}, {720, 720, 720, 720}, {480, -480, 11280, -14880}},
        {"left border wider than the margin gives left 0",
         {72, 72, 612, 792, 560, 768, 48, 12},
         {720, 720, 720, 720},
         {0, -480, 10560, -14880}},
        {"borders wider than every margin give the printable area",
         {72, 72, 612, 792, 532, 712, 40, 40},
         {720, 720, 720, 720},
         {0, 0, 10640, -14240}},
        {"high resolution truncates each margin",
         {600, 600, 5100, 6600, 4900, 6400, 100, 100},
         {721, 721, 721, 721},
         {480, -480, 11280, -14880}},
    };
    for (const CCase& c : cases)
    {
        CRecordingSurface surface(c.m_caps);
        // ComputePrintRect is called without PrintPage here, so the test selects the twips mapping
        // that the expected values are in.
        surface.SetMapModeTwips();
        CPrintInfo info;
        m_layout.Composer().ComputePrintRect(c.m_margins, surface, info);
        EXPECT_EQ(info.m_rectDraw, c.m_expected) << c.m_pszName;
    }
}

TEST_F(CComposerTest, BindingInsideShiftsOddPagesRightAndEvenPagesLeft)
{
    m_layout.m_settings.m_nBinding = BINDING_INSIDE;
    m_layout.m_settings.m_bIdentification = 1;
    m_layout.m_settings.m_strIdentification = "Ardo";
    SetListing({"un", "deux"}, {0, 1, 2});

    // Page 1: margin 960 twips, device left 48 - 12 = 36 pixels, that is 720 twips.
    const CPrintInfo odd = Print(1);
    EXPECT_EQ(odd.m_rectDraw.left, 720);
    EXPECT_EQ(odd.m_rectDraw.right, kRight);
    // Three header items and the footer. The date and the footer are centred between the shifted
    // left edge and the fixed right one, at 6000 twips here and 5760 on page 2, so they move by
    // half of the binding shift.
    const std::vector<CDrawOp> oddTexts = HeaderFooterTexts();
    ASSERT_EQ(oddTexts.size(), 4u);
    EXPECT_EQ(oddTexts[0].x, 720);
    EXPECT_EQ(oddTexts[1].x, (720 + kRight) / 2);
    EXPECT_EQ(oddTexts[2].x, kRight);
    EXPECT_EQ(oddTexts[3].x, (720 + kRight) / 2);
    EXPECT_EQ(CodeLines().at(0).x, 720);

    // Page 2: margin 480 twips, device left 24 - 12 = 12 pixels, that is 240 twips.
    const CPrintInfo even = Print(2);
    EXPECT_EQ(even.m_rectDraw.left, 240);
    EXPECT_EQ(even.m_rectDraw.right, kRight);
    const std::vector<CDrawOp> evenTexts = HeaderFooterTexts();
    ASSERT_EQ(evenTexts.size(), 4u);
    EXPECT_EQ(evenTexts[1].x, (240 + kRight) / 2);
    EXPECT_EQ(evenTexts[2].x, kRight);
    EXPECT_EQ(CodeLines().at(0).x, 240);
}

TEST_F(CComposerTest, BindingLeftAndOtherValues)
{
    SetListing({"un", "deux"}, {0, 1, 2});
    struct CCase
    {
        int m_nBinding;
        int m_nPage;
        int m_nLeft;
    };
    // 960 twips is 48 pixels, 36 inside the printable area; 480 twips is 12 inside it.
    for (const CCase& c :
         {CCase{BINDING_NONE, 1, 480}, CCase{BINDING_NONE, 2, 480}, CCase{BINDING_LEFT, 1, 720},
          CCase{BINDING_LEFT, 2, 720}, CCase{3, 1, 720}, CCase{3, 2, 240}})
    {
        // The page table is kept while the binding changes, since this moves the left edge and not
        // the breaks. Value 3 gives the same edges as BINDING_INSIDE.
        m_layout.m_settings.m_nBinding = c.m_nBinding;
        EXPECT_EQ(Print(c.m_nPage).m_rectDraw.left, c.m_nLeft)
            << "binding " << c.m_nBinding << " page " << c.m_nPage;
    }
}

TEST_F(CComposerTest, HeaderAndFooterAreDrawnAndShrinkTheTextArea)
{
    m_layout.m_settings.m_bIdentification = 1;
    m_layout.m_settings.m_strIdentification = "Ardo";
    SetListing({"int main()", "{", "}"}, {0, 3});
    const CPrintInfo info = Print(1);

    const int nNewTop = kTop - kHeaderHeight - 72;
    const int nNewBottom = kBottom + kHeaderHeight + 72;
    EXPECT_EQ(info.m_rectDraw, (CRect{kLeft, nNewTop, kRight, nNewBottom}));

    const std::vector<CDrawOp> expected = {
        Text(kLeft, kTop, "demo.cpp", TA_LEFT | TA_TOP, kFontHeader),
        Text((kLeft + kRight) / 2, kTop, m_layout.m_print.m_strDateTime, TA_CENTER | TA_TOP,
             kFontHeader),
        Text(kRight, kTop, "Ardo", TA_RIGHT | TA_TOP, kFontHeader),
        Text((kLeft + kRight) / 2, kBottom, "- Page 1 de 1 -", TA_BOTTOM | TA_CENTER, kFontHeader),
    };
    EXPECT_EQ(HeaderFooterTexts(), expected);

    // The rule lies 12 twips below the bottom of the header text, across the text area.
    std::vector<CDrawOp> rule;
    for (const CDrawOp& op : m_surface.Ops())
        if (op.m_kind != CDrawOp::EKind::TextOut)
            rule.push_back(op);
    ASSERT_EQ(rule.size(), 2u);
    EXPECT_EQ(rule[0].m_kind, CDrawOp::EKind::MoveTo);
    EXPECT_EQ((CPoint{rule[0].x, rule[0].y}), (CPoint{kLeft, kTop - kHeaderHeight - 12}));
    EXPECT_EQ(rule[1].m_kind, CDrawOp::EKind::LineTo);
    EXPECT_EQ((CPoint{rule[1].x, rule[1].y}), (CPoint{kRight, kTop - kHeaderHeight - 12}));
    // Half a point thick: the thinnest line a device draws is a hair on a laser printer.
    EXPECT_EQ(rule[1].m_nPenWidth, 10);

    // The first line's top is h + 72 below the top of the rectangle, lines left and top aligned.
    const std::vector<CDrawOp> lines = CodeLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], Text(kLeft, nNewTop, "int main()", TA_LEFT | TA_TOP, kFontCode));
    const int nPitch = (nNewBottom - nNewTop) / 66;
    EXPECT_EQ(lines[2].y, nNewTop + 2 * nPitch);
    // The fonts are given back: the surface ends with its own font selected.
    EXPECT_EQ(m_surface.CurrentFont(), kDeviceFont);
    EXPECT_EQ(m_surface.CurrentAlign(), TA_LEFT | TA_TOP);
}

// The printed header shows the same one line as the text form: control characters of the
// title, the date or a hand-edited identification are drawn as spaces.
TEST_F(CComposerTest, ControlCharactersOfTheHeaderAreDrawnAsSpaces)
{
    m_doc.SetTitle("a\nb\x14.cpp");
    m_layout.m_print.m_strDateTime = "18\tdécembre";
    m_layout.m_settings.m_bIdentification = 1;
    m_layout.m_settings.m_strIdentification = "Jean\n\x1b[31m\fDupont\x7f";
    SetListing({"int x;"}, {0, 1});
    Print(1);
    const std::vector<CDrawOp> texts = HeaderFooterTexts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0].m_strText, "a b .cpp");
    EXPECT_EQ(texts[1].m_strText, "18 décembre");
    // Each control character becomes one space, so the line feed and the escape give two in a row
    // and the final \x7f gives a trailing one. The printable rest of the escape sequence, [31m,
    // stays.
    EXPECT_EQ(texts[2].m_strText, "Jean  [31m Dupont ");
}

TEST_F(CComposerTest, HeaderWithAllItemsOffKeepsRuleAndGap)
{
    m_layout.m_settings.m_bFileName = 0;
    m_layout.m_settings.m_bDateTime = 0;
    m_layout.m_settings.m_bIdentification = 0;
    m_layout.m_settings.m_bFooter = 0;
    SetListing({"x"}, {0, 1});
    const CPrintInfo info = Print(1);
    EXPECT_TRUE(HeaderFooterTexts().empty());
    EXPECT_EQ(info.m_rectDraw.top, kTop - kHeaderHeight - 72);
    EXPECT_EQ(info.m_rectDraw.bottom, kBottom);
    // The two operations of the rule and the single listing line.
    ASSERT_EQ(m_surface.Ops().size(), 3u);
    EXPECT_EQ(m_surface.Ops()[0].y, kTop - kHeaderHeight - 12);
    EXPECT_EQ(m_surface.Ops()[1].y, kTop - kHeaderHeight - 12);
    EXPECT_EQ(CodeLines().at(0).y, kTop - kHeaderHeight - 72);
}

TEST_F(CComposerTest, HeaderAndFooterOffFillTheWholeRectangle)
{
    m_layout.m_settings.m_bHeader = 0;
    m_layout.m_settings.m_bFooter = 0;
    m_layout.m_settings.m_nLinesPerPage = 40;
    std::vector<std::string> lines;
    for (int i = 0; i < 40; ++i)
        lines.push_back("ligne " + std::to_string(i));
    SetListing(lines, {0, 40});
    const CPrintInfo info = Print(1);
    EXPECT_EQ(info.m_rectDraw, (CRect{kLeft, kTop, kRight, kBottom}));
    const std::vector<CDrawOp> drawn = CodeLines();
    ASSERT_EQ(drawn.size(), 40u);
    EXPECT_EQ(drawn.size(), m_surface.Ops().size()); // no rule, no header or footer text
    EXPECT_EQ(drawn.front().y, kTop);
    // 14400 twips divide evenly into 40 slots of 360, so the last line starts at -14520 and its
    // slot ends exactly at kBottom.
    EXPECT_EQ(drawn.back().y, kTop + 39 * ((kBottom - kTop) / 40));
}

TEST_F(CComposerTest, PitchIsTruncatedTowardZero)
{
    // Header and footer of 227 twips each leave 14400 - 2 * 299 = 66 * 209 + 8 twips.
    m_surface.SetFontMetrics(kFontHeader, {90, 227});
    std::vector<std::string> lines(66, "x");
    SetListing(lines, {0, 66});
    const CPrintInfo info = Print(1);
    // Rounding away from zero would give a pitch of 210, and 66 * 210 = 13860 twips would run past
    // the 13802 available.
    ASSERT_EQ(info.m_rectDraw.top - info.m_rectDraw.bottom, 66 * 209 + 8);
    const std::vector<CDrawOp> drawn = CodeLines();
    ASSERT_EQ(drawn.size(), 66u);
    for (std::size_t i = 1; i < drawn.size(); ++i)
        ASSERT_EQ(drawn[i].y - drawn[i - 1].y, -209) << "line " << i;
    // The last line's slot ends 8 twips above the footer's space.
    EXPECT_EQ(drawn.back().y - 209 - info.m_rectDraw.bottom, 8);
}

TEST_F(CComposerTest, FirstLineSkip)
{
    struct CCase
    {
        const char* m_pszName;
        std::vector<std::string> m_lines;
        std::vector<std::string> m_printed;
    };
    // The skip needs the whole first line to be empty or equal to ////, and it happens once: the
    // same lines further down are drawn and take a row.
    const CCase cases[] = {
        {"break marker opening the page is not printed", {"////", "a", "b"}, {"a", "b"}},
        {"empty first line is skipped", {"", "a", "b"}, {"a", "b"}},
        {"a line that only begins with //// is printed", {"////x", "a"}, {"////x", "a"}},
        {"only the first line is tested", {"a", "", "////"}, {"a", "", "////"}},
        {"page of a lone marker prints no line", {"////"}, {}},
    };
    for (const CCase& c : cases)
    {
        SetListing(c.m_lines, {0, static_cast<int>(c.m_lines.size())});
        const CPrintInfo info = Print(1);
        const std::vector<CDrawOp> drawn = CodeLines();
        std::vector<std::string> printed;
        for (const CDrawOp& op : drawn)
            printed.push_back(op.m_strText);
        EXPECT_EQ(printed, c.m_printed) << c.m_pszName;
        // The first printed line is at the top, and an empty line further down takes one pitch.
        const int nPitch = (info.m_rectDraw.bottom - info.m_rectDraw.top) / 66;
        for (std::size_t i = 0; i < drawn.size(); ++i)
            EXPECT_EQ(drawn[i].y, info.m_rectDraw.top + static_cast<int>(i) * nPitch)
                << c.m_pszName;
    }
}

TEST_F(CComposerTest, PageBeyondTheEndPrintsHeaderAndFooterOnly)
{
    SetListing({"a", "b"}, {0, 2, 2});
    Print(2);
    EXPECT_TRUE(CodeLines().empty());
    const std::vector<CDrawOp> texts = HeaderFooterTexts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts.back().m_strText, "- Page 2 de 2 -");

    // Pages outside the table, and a document emptied under the view, print no line either.
    for (int nPage : {0, 3, 99})
    {
        Print(nPage);
        EXPECT_TRUE(CodeLines().empty()) << "page " << nPage;
    }
    m_doc.DeleteContents();
    Print(1);
    EXPECT_TRUE(CodeLines().empty());
}

TEST_F(CComposerTest, FootersOfPagesThreeToFiveOfTwelve)
{
    std::vector<std::string> lines(24, "x");
    std::vector<int> pageStart;
    // Thirteen entries, 0 to 24 in steps of two, for twelve pages of two lines.
    for (int i = 0; i <= 12; ++i)
        pageStart.push_back(2 * i);
    SetListing(lines, pageStart);
    m_layout.m_settings.m_bHeader = 0;
    for (int nPage = 3; nPage <= 5; ++nPage)
    {
        Print(nPage);
        const std::vector<CDrawOp> texts = HeaderFooterTexts();
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0].m_strText, "- Page " + std::to_string(nPage) + " de 12 -");
    }
}

TEST_F(CComposerTest, NonPositiveLineLimitSpreadsThePageLines)
{
    m_layout.m_settings.m_bHeader = 0;
    m_layout.m_settings.m_bFooter = 0;
    SetListing({"a", "b", "c", "d"}, {0, 4});
    // A limit of zero or less can't serve as a divisor. The pitch comes from the number of lines
    // on the page instead: -14400 / 4 = -3600, which puts the fourth line at -11280, still above
    // kBottom.
    for (int nLimit : {0, -5})
    {
        m_layout.m_settings.m_nLinesPerPage = nLimit;
        Print(1);
        const std::vector<CDrawOp> drawn = CodeLines();
        ASSERT_EQ(drawn.size(), 4u);
        EXPECT_EQ(drawn[1].y - drawn[0].y, (kBottom - kTop) / 4) << "limit " << nLimit;
        EXPECT_GT(drawn.back().y, kBottom);
    }
}

TEST_F(CComposerTest, MissingFontsLeaveTheCurrentFont)
{
    m_layout.m_print.m_fontHeader = kNoFont;
    m_layout.m_print.m_fontCode = kNoFont;
    SetListing({"a"}, {0, 1});
    Print(1);
    // CodeLines and HeaderFooterTexts would find nothing here, because the texts carry the
    // surface's own font; hence the loop over all of them.
    for (const CDrawOp& op : m_surface.TextOps())
        EXPECT_EQ(op.m_font, kDeviceFont) << op.m_strText;
}

TEST(PageText, LayoutOfHeaderLinesAndFooter)
{
    CMemoryProfileStore store;
    CBrevoliDoc doc;
    doc.DeleteContents();
    doc.SetTitle("demo.cpp");
    // Each page opens with a line that is not printed, the marker on page 1 and the empty line on
    // page 2, so each shows one line. Added directly, the tab is kept in the text; Serialize would
    // have expanded it.
    for (const char* pszLine : {"////", "\tint é = 1;", "", "fin\xE9"})
        doc.m_lines.Add(pszLine);
    CBrevoliLayout layout(store);
    layout.m_pDoc = &doc;
    layout.m_pages.m_pageStart = {0, 2, 4};
    layout.m_pages.m_nPageCount = 2;
    layout.m_print.m_strDateTime = "vendredi 18 décembre 2026 09:36:28";
    layout.m_settings.m_bIdentification = 1;
    layout.m_settings.m_strIdentification = "Ardo";

    std::string strText;
    layout.Composer().AppendPageText(1, strText);
    layout.Composer().AppendPageText(2, strText);
    const std::string strRule(80, '-');
    // The header fills 80 columns. The date, 34 characters wide, is centred from column (80 - 34)
    // / 2 = 23, and the identification ends at column 80. The accented letter counts as one column
    // although it is two bytes. The footer's 15 characters follow (80 - 15) / 2 = 32 blanks, and a
    // form feed precedes page 2.
    const std::string strExpected =
        "demo.cpp               vendredi 18 décembre 2026 09:36:28                   Ardo\n" +
        strRule + "\n\tint é = 1;\n" + std::string(32, ' ') + "- Page 1 de 2 -\n" + "\f" +
        "demo.cpp               vendredi 18 décembre 2026 09:36:28                   Ardo\n" +
        strRule + "\n" + "fin\xC3\xA9\n" + std::string(32, ' ') + "- Page 2 de 2 -\n";
    EXPECT_EQ(strText, strExpected);

    layout.m_settings.m_bHeader = 0;
    layout.m_settings.m_bFooter = 0;
    // AppendPageText adds to the string, so it must be emptied before the next comparison.
    strText.clear();
    layout.Composer().AppendPageText(1, strText);
    layout.Composer().AppendPageText(2, strText);
    // The Windows-1252 line is written in UTF-8, as the printed page decodes it.
    EXPECT_EQ(strText, "\tint é = 1;\n\ffin\xC3\xA9\n");
}

TEST(PageText, ControlCharactersInTheHeaderKeepItOneLine)
{
    CMemoryProfileStore store;
    CBrevoliDoc doc;
    doc.DeleteContents();
    doc.SetTitle("a\nb.cpp");
    doc.m_lines.Add("int x;");
    CBrevoliLayout layout(store);
    layout.m_pDoc = &doc;
    layout.m_pages.m_pageStart = {0, 1};
    layout.m_pages.m_nPageCount = 1;
    layout.m_settings.m_bDateTime = 0;
    layout.m_settings.m_bFooter = 0;
    layout.m_settings.m_bIdentification = 1;
    layout.m_settings.m_strIdentification = "Jean\n\x1b[31m\fDupont";

    std::string strText;
    layout.Composer().AppendPageText(1, strText);
    // Without the date the gap is 80 - 7 - 17 = 56 blanks, the replaced control characters
    // counting as one column each.
    EXPECT_EQ(strText, "a b.cpp" + std::string(56, ' ') + "Jean  [31m Dupont\n" +
                           std::string(80, '-') + "\nint x;\n");
}

TEST(PageText, DisplayWidthCountsColumnsOfValidUtf8)
{
    EXPECT_EQ(DisplayWidth("abc"), 3);
    EXPECT_EQ(DisplayWidth("décembre"), 8);
    EXPECT_EQ(DisplayWidth("d\xE9"), 2);        // Windows-1252 byte
    EXPECT_EQ(DisplayWidth("\xC0\xAF"), 2);     // overlong form
    EXPECT_EQ(DisplayWidth("\xED\xA0\x80"), 3); // surrogate
    // Wide characters take two columns: an emoji, ideographs, kana, Hangul, fullwidth forms,
    // the ideographic space; their narrow neighbours one.
    EXPECT_EQ(DisplayWidth("\xF0\x9F\x98\x80"), 2); // U+1F600
    EXPECT_EQ(DisplayWidth("a\xE4\xB8\xAD\xE6\x96\x87"
                           "b"),
              6);                                           // a中文b
    EXPECT_EQ(DisplayWidth("\xE3\x81\x8B\xED\x95\x9C"), 4); // か한
    EXPECT_EQ(DisplayWidth("\xEF\xBC\xA1\xE3\x80\x80"), 4); // Ａ and U+3000
    EXPECT_EQ(DisplayWidth("\xF0\xA0\x80\x80"), 2);         // U+20000, plane 2
    EXPECT_EQ(DisplayWidth("\xEF\xBD\xA1\xE2\x82\xAC"), 2); // halfwidth ｡ and €: narrow
    EXPECT_EQ(DisplayWidth("\xE2\x9D\xA4\xE2\x86\xAA"), 2); // ❤ (text style) and ↪
}

TEST_F(CComposerTest, LineNumbersStandInAGutterAndShiftTheText)
{
    // 120 file lines, so a gutter of three digits; a hidden portion and a blank run.
    std::string strFile = "int a;\n//--\nhidden\n//++\n\n\n";
    for (int i = 7; i <= 120; ++i)
    {
        strFile += 'x';
        strFile += std::to_string(i);
        strFile += '\n';
    }
    m_doc.DeleteContents();
    m_doc.Serialize(CSourceText(strFile));
    m_layout.Paginate();
    // Taken while numbers are off, to be compared with a pagination made with them on.
    const std::vector<int> plainTable = m_layout.m_pages.m_pageStart;
    ASSERT_EQ(m_layout.m_pages.m_nPageCount, 2);

    for (int nPage = 1; nPage <= 2; ++nPage)
    {
        m_layout.m_settings.m_bLineNumbers = 0;
        const CPrintInfo plainInfo = Print(nPage);
        const std::vector<CDrawOp> plainOps = m_surface.Ops();
        const std::vector<CDrawOp> plain = CodeLines();
        m_layout.m_settings.m_bLineNumbers = 1;
        const CPrintInfo numberedInfo = Print(nPage);
        const std::vector<CDrawOp> numbered = CodeLines();
        EXPECT_EQ(numberedInfo.m_rectDraw, plainInfo.m_rectDraw);
        EXPECT_EQ(HeaderFooterTexts().size(), 3u);
        EXPECT_EQ(m_surface.CurrentAlign(), TA_LEFT | TA_TOP);
        // Everything but the listing lines is drawn as without numbers.
        std::vector<CDrawOp> others;
        for (const CDrawOp& op : m_surface.Ops())
            if (op.m_font != kFontCode || op.m_kind != CDrawOp::EKind::TextOut)
                others.push_back(op);
        std::vector<CDrawOp> plainOthers;
        for (const CDrawOp& op : plainOps)
            if (op.m_font != kFontCode || op.m_kind != CDrawOp::EKind::TextOut)
                plainOthers.push_back(op);
        EXPECT_EQ(others, plainOthers);

        // Each line: its file line number right-aligned at the gutter's edge (three characters
        // of the code font), then the text one character further, at the same height.
        ASSERT_EQ(numbered.size(), 2 * plain.size()) << "page " << nPage;
        const int nFirst = m_layout.Composer().PrintedLinesOfPage(nPage).m_nFirst;
        for (std::size_t k = 0; k < plain.size(); ++k)
        {
            // The listing index is not the file line: hidden and merged lines make them differ, so
            // the printed number must come from GetFileLine.
            const int nLine = nFirst + static_cast<int>(k);
            const std::string strNumber = std::to_string(m_doc.m_lines.GetFileLine(nLine));
            EXPECT_EQ(numbered[2 * k],
                      Text(kLeft + 3 * 108, plain[k].y, strNumber, TA_RIGHT | TA_TOP, kFontCode))
                << "page " << nPage << " line " << k;
            // Four characters in all: three digits and the blank that separates them from the
            // text.
            CDrawOp shifted = plain[k];
            shifted.x += 4 * 108;
            EXPECT_EQ(numbered[2 * k + 1], shifted) << "page " << nPage << " line " << k;
        }
        if (nPage == 1)
        {
            // The numbers jump from 2 to 5 over the hidden portion, and from 5 to 7 over the
            // merged blank line. An empty line still gets a number and an empty text operation.
            ASSERT_GE(numbered.size(), 8u);
            EXPECT_EQ(numbered[0].m_strText, "1");
            EXPECT_EQ(numbered[2].m_strText, "2");
            EXPECT_EQ(numbered[3].m_strText, kHiddenPortionNotice);
            EXPECT_EQ(numbered[4].m_strText, "5");
            EXPECT_EQ(numbered[5].m_strText, "");
            EXPECT_EQ(numbered[6].m_strText, "7");
        }
    }
    // Numbers change neither the page breaks nor the count.
    m_layout.Paginate();
    EXPECT_EQ(m_layout.m_pages.m_pageStart, plainTable);
}

TEST_F(CComposerTest, GutterIsAsWideAsTheFilesLargestNumber)
{
    struct CCase
    {
        int m_nTotalLines;
        int m_nDigits;
    };
    const CCase cases[] = {{0, 1}, {1, 1}, {9, 1}, {10, 2}, {99, 2}, {100, 3}, {123456, 6}};
    m_layout.m_settings.m_bLineNumbers = 1;
    for (const CCase& c : cases)
    {
        SetListing({"a"}, {0, 1});
        m_doc.m_nTotalLines = c.m_nTotalLines;
        EXPECT_EQ(LineNumberDigits(m_layout.m_pDoc), c.m_nDigits) << c.m_nTotalLines;
        Print(1);
        const std::vector<CDrawOp> drawn = CodeLines();
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0].x, kLeft + c.m_nDigits * 108) << c.m_nTotalLines;
        EXPECT_EQ(drawn[1].x, kLeft + (c.m_nDigits + 1) * 108) << c.m_nTotalLines;
    }
    m_layout.m_pDoc = nullptr;
    // No document counts as one digit, the same as an empty file.
    EXPECT_EQ(LineNumberDigits(m_layout.m_pDoc), 1);
}

TEST(PageText, LineNumbersRightAlignedBeforeEachLine)
{
    CMemoryProfileStore store;
    CBrevoliDoc doc;
    doc.DeleteContents();
    doc.Serialize(CSourceText("a\n\n\nb\n//--\nx\n//++\n\tc\n////\ne\n\nf\n"));
    CBrevoliLayout layout(store);
    layout.m_pDoc = &doc;
    layout.m_settings.m_bHeader = 0;
    layout.m_settings.m_bFooter = 0;
    layout.Paginate();
    ASSERT_EQ(layout.m_pages.m_nPageCount, 2);

    std::string strPlain;
    layout.Composer().AppendPageText(1, strPlain);
    layout.Composer().AppendPageText(2, strPlain);
    layout.m_settings.m_bLineNumbers = 1;
    std::string strText;
    layout.Composer().AppendPageText(1, strText);
    layout.Composer().AppendPageText(2, strText);
    EXPECT_EQ(strText, " 1 a\n 2\n 4 b\n 5 //-- Brevoli : Portion non imprimée...\n 8     c\n"
                       "\f10 e\n11\n12 f\n");
    EXPECT_EQ(strPlain, "a\n\nb\n//-- Brevoli : Portion non imprimée...\n    c\n\fe\n\nf\n");
}

TEST_F(CComposerTest, ChangeBarsAndDeletionMarksStandLeftOfTheNumbersAndTheText)
{
    m_doc.DeleteContents();
    m_doc.Serialize(CSourceText(std::string("a\nb\nc\nd\ne\n")));
    m_doc.m_lineMarks = {kMarkChanged, 0, kMarkDeletedAbove, 0, kMarkChanged | kMarkDeletedBelow};
    m_layout.Paginate();
    auto marks = [&]
    {
        std::vector<CDrawOp> ops;
        for (const CDrawOp& op : m_surface.Ops())
            if (op.m_kind != CDrawOp::EKind::TextOut && op.x < kLeft)
                ops.push_back(op);
        return ops;
    };
    // Bars and ticks a point and a half thick, the bar's right edge 2 mm (113 twips) left of
    // the numbers or the text.
    auto at = [](CDrawOp::EKind kind, int x, int y)
    {
        CDrawOp op;
        op.m_kind = kind;
        op.x = x;
        op.y = y;
        op.m_nPenWidth = 30;
        return op;
    };
    constexpr auto kMove = CDrawOp::EKind::MoveTo;
    constexpr auto kLine = CDrawOp::EKind::LineTo;
    const int xBar = kLeft - 113 - 15;
    const int xTick = xBar - 80;

    for (int nNumbers = 0; nNumbers <= 1; ++nNumbers)
    {
        m_layout.m_settings.m_bLineNumbers = nNumbers;
        Print(1);
        std::vector<CDrawOp> lines;
        for (const CDrawOp& op : CodeLines())
            if (op.m_nAlign == (TA_LEFT | TA_TOP))
                lines.push_back(op);
        ASSERT_EQ(lines.size(), 5u);
        const int nPitch = lines[1].y - lines[0].y;
        EXPECT_EQ(marks(),
                  (std::vector<CDrawOp>{
                      at(kMove, xBar, lines[0].y), at(kLine, xBar, lines[0].y + nPitch),
                      at(kMove, xTick, lines[2].y), at(kLine, xBar, lines[2].y),
                      at(kMove, xBar, lines[4].y), at(kLine, xBar, lines[4].y + nPitch),
                      at(kMove, xTick, lines[4].y + nPitch), at(kLine, xBar, lines[4].y + nPitch)}))
            << "line numbers " << nNumbers;
    }

    // The text form shows the marks in a column of their own, before the numbers.
    m_layout.m_settings.m_bHeader = 0;
    m_layout.m_settings.m_bFooter = 0;
    std::string strText;
    m_layout.Composer().AppendPageText(1, strText);
    EXPECT_EQ(strText, "| 1 a\n  2 b\n- 3 c\n  4 d\n| 5 e\n");

    // Without marks nothing is drawn left of the text.
    m_doc.m_lineMarks.clear();
    Print(1);
    EXPECT_TRUE(marks().empty());
}

TEST(FontFit, SizeScaledDownJustEnoughToATenthOfAPoint)
{
    struct CCase
    {
        const char* m_pszIntent;
        int m_nNominal, m_nHeight, m_nPitch, m_nExpected;
    };
    // Sizes are twips, 20 to the point, so a tenth of a point is 2 twips and results are cut to
    // even numbers. For a pitch of 151, 180 * 151 / 204 is 133, cut to 132; for 203 it is 179, cut
    // to 178. The floor is 2, and a height of 0 is not used as a divisor.
    const CCase cases[] = {
        {"A4 portrait, 66 lines: fits", 180, 204, 225, 180},
        {"height equal to the pitch: fits", 180, 204, 204, 180},
        {"A4 landscape, 66 lines", 180, 204, 151, 132},
        {"one twip short", 180, 204, 203, 178},
        {"12 points on A4 portrait", 240, 272, 225, 198},
        {"a pitch of nothing keeps a tenth of a point", 180, 204, 0, 2},
        {"no height measured: as chosen", 180, 0, 100, 180},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(FittingFontSize(c.m_nNominal, c.m_nHeight, c.m_nPitch), c.m_nExpected)
            << c.m_pszIntent;
    // 132 twips are 6.6 points, written with a comma; a whole number of points has no decimal.
    EXPECT_EQ(FormatPointSize(132), "6,6");
    EXPECT_EQ(FormatPointSize(180), "9");
    EXPECT_EQ(FormatPointSize(198), "9,9");
}

TEST_F(CComposerTest, AFontTallerThanThePitchIsDrawnSmallerAtTheSamePitch)
{
    // Without header and footer 14400 twips hold 100 lines at a pitch of 144, where the code
    // font is 180 high at its 9 points: it is drawn at 144 twips (7.2 points), 86 twips a
    // character, with its numbers; the pitch and the lines of the page stay.
    m_layout.m_settings.m_bHeader = 0;
    m_layout.m_settings.m_bFooter = 0;
    m_layout.m_settings.m_nLinesPerPage = 100;
    m_layout.m_settings.m_bLineNumbers = 1;
    m_doc.DeleteContents();
    std::string strFile;
    for (int i = 1; i <= 150; ++i)
    {
        strFile += 'x';
        strFile += std::to_string(i);
        strFile += '\n';
    }
    m_doc.Serialize(CSourceText(strFile));
    m_layout.Paginate();
    ASSERT_EQ(m_layout.m_pages.m_nPageCount, 2);
    Print(1);
    EXPECT_EQ(m_surface.CodeFontSize(), 144);
    const std::vector<CDrawOp> drawn = CodeLines();
    // One number and one text for each of the 100 rows.
    ASSERT_EQ(drawn.size(), 200u);
    for (std::size_t k = 0; k < 100; ++k)
    {
        EXPECT_EQ(drawn[2 * k].y, kTop - 144 * static_cast<int>(k)) << k;
        // The narrowed width, 108 * 144 / 180 = 86.4 cut to 86, sets the gutter as well. The 150
        // file lines need three digits.
        EXPECT_EQ(drawn[2 * k].x, kLeft + 3 * 86) << k;
        EXPECT_EQ(drawn[2 * k + 1].x, kLeft + 4 * 86) << k;
    }
    const CListingGeometry geometry = m_layout.Composer().MeasurePage(m_surface, 1);
    // The gutter of four characters takes 344 twips. The 10456 that remain hold 121 whole
    // characters of 86.
    EXPECT_EQ(geometry, (CListingGeometry{144, 180, 144, kLeft + 4 * 86, kRight,
                                          (kRight - kLeft - 4 * 86) * 100 / 8600}));

    // At 66 lines the pitch is 218: the font is drawn as chosen, and a size of 12 points
    // (240 twips, 240 high) is brought down to the pitch.
    m_layout.m_settings.m_nLinesPerPage = 66;
    // The earlier table puts 100 lines on a page and has to be rebuilt for the new limit.
    m_layout.Paginate();
    Print(1);
    EXPECT_EQ(m_surface.CodeFontSize(), 180);
    EXPECT_EQ(CodeLines()[1].x, kLeft + 4 * 108);
    m_layout.m_settings.m_nFontSize = 12;
    Print(1);
    EXPECT_EQ(m_surface.CodeFontSize(), 218);
    const CListingGeometry large = m_layout.Composer().MeasurePage(m_surface, 1);
    EXPECT_EQ(large.m_nNominalSize, 240);
    EXPECT_EQ(large.m_nFontSize, 218);
}

TEST_F(CComposerTest, MeasuringDrawsNothingAndLeavesTheFontSelected)
{
    SetListing({"int a;", "int b;"}, {0, 2});
    m_surface.ClearOps();
    // A font other than the listing's is selected, to show that measuring puts back whatever was
    // current.
    m_surface.SelectFont(kFontHeader);
    m_layout.m_settings.m_nBinding = BINDING_INSIDE;
    const CListingGeometry odd = m_layout.Composer().MeasurePage(m_surface, 1);
    // The table has one page, yet page 2 can be measured: the geometry depends on the parity of
    // the number and not on the lines there.
    const CListingGeometry even = m_layout.Composer().MeasurePage(m_surface, 2);
    EXPECT_TRUE(m_surface.Ops().empty());
    EXPECT_EQ(m_surface.CurrentFont(), kFontHeader);
    // The inside binding moves the odd pages' text right and the even pages' left.
    EXPECT_EQ(odd.m_nTextLeft, kLeft + 240);
    EXPECT_EQ(even.m_nTextLeft, kLeft - 240);
    // The binding leaves 10560 twips on odd pages and 11040 on even ones, which hold 97 and 102
    // whole characters.
    EXPECT_EQ(odd.m_nColumns, (kRight - kLeft - 240) / 108);
    EXPECT_EQ(even.m_nColumns, (kRight - kLeft + 240) / 108);
    // The measure for the whole listing equals that of the narrower odd page, so rows cut to it
    // also fit on even pages.
    EXPECT_EQ(m_layout.MeasureListing(m_surface).m_nColumns, odd.m_nColumns);
}

// Wrapped at 10 characters: each row of a long line is printed on the next line at the pitch,
// under the line's text, its continuation marked one blank left of the text; a page that
// starts inside a line longer than a page prints the rows the table gives it.
TEST_F(CComposerTest, WrappedLinesGoOnOverTheNextRowsMarkedInTheGutter)
{
    m_layout.m_settings.m_bWrap = 1;
    m_layout.m_settings.m_nLinesPerPage = 4;
    m_layout.m_settings.m_bHeader = 0;
    m_layout.m_settings.m_bFooter = 0;
    m_layout.m_print.m_nWrapColumns = 10;
    const std::string strLatin1(12, '\xE9'); // Windows-1252: its rows are drawn as UTF-8
    std::string strRow2;
    for (int i = 0; i < 2; ++i)
        strRow2 += "\xC3\xA9";
    std::string strRow1;
    for (int i = 0; i < 10; ++i)
        strRow1 += "\xC3\xA9";
    m_doc.DeleteContents();
    m_doc.Serialize(
        CSourceText("0123456789AB\n" + strLatin1 + "\nfin\n" + std::string(45, 'z') + "\n"));
    m_layout.Paginate();
    // Four rows a page: two lines of two rows; "fin", which the six rows of the 45-character
    // line do not join (ten columns, then eight under an indentation of two); four of them,
    // then the last two.
    ASSERT_EQ(m_layout.m_pages.m_pageStart, (std::vector<int>{0, 2, 3, 3, 4}));
    ASSERT_EQ(m_layout.m_pages.m_startRow, (std::vector<int>{0, 0, 0, 4, 0}));

    std::string strText;
    for (int nPage = 1; nPage <= m_layout.m_pages.m_nPageCount; ++nPage)
        m_layout.Composer().AppendPageText(nPage, strText);
    const std::string z10(10, 'z');
    const std::string z8 = "\xE2\x86\xAA " + std::string(8, 'z');
    // The text export is UTF-8: the Windows-1252 rows are decoded as their line is. Without
    // numbers the mark stands in the continuation's indentation.
    EXPECT_EQ(strText, "0123456789\n\xE2\x86\xAA AB\n" + strRow1 + "\n\xE2\x86\xAA " + strRow2 +
                           "\n\ffin\n\f" + z10 + "\n" + z8 + "\n" + z8 + "\n" + z8 + "\n\f" + z8 +
                           "\n\xE2\x86\xAA zzz\n");
    m_layout.m_settings.m_bLineNumbers = 1;
    strText.clear();
    m_layout.Composer().AppendPageText(4, strText);
    EXPECT_EQ(strText, "\f\xE2\x86\xAA   zzzzzzzz\n\xE2\x86\xAA   zzz\n");
    strText.clear();
    m_layout.Composer().AppendPageText(1, strText);
    EXPECT_EQ(strText, "1 0123456789\n\xE2\x86\xAA   AB\n2 " + strRow1 + "\n\xE2\x86\xAA   " +
                           strRow2 + "\n");

    Print(1);
    const std::vector<CDrawOp> drawn = CodeLines();
    const int xText = kLeft + 2 * 108;
    const int nPitch = 14400 / 4;
    ASSERT_EQ(drawn.size(), 8u);
    EXPECT_EQ(drawn[0], Text(kLeft + 108, kTop, "1", TA_RIGHT | TA_TOP, kFontCode));
    EXPECT_EQ(drawn[1], Text(xText, kTop, "0123456789", TA_LEFT | TA_TOP, kFontCode));
    EXPECT_EQ(drawn[2],
              Text(kLeft + 108, kTop - nPitch, "\xE2\x86\xAA", TA_RIGHT | TA_TOP, kFontCode));
    EXPECT_EQ(drawn[3], Text(xText + 2 * 108, kTop - nPitch, "AB", TA_LEFT | TA_TOP, kFontCode));
    EXPECT_EQ(drawn[5], Text(xText, kTop - 2 * nPitch, strRow1, TA_LEFT | TA_TOP, kFontCode));
    EXPECT_EQ(drawn[7],
              Text(xText + 2 * 108, kTop - 3 * nPitch, strRow2, TA_LEFT | TA_TOP, kFontCode));

    // Without numbers the mark stands in the text block, two columns left of the row's text.
    m_layout.m_settings.m_bLineNumbers = 0;
    Print(4);
    EXPECT_EQ(CodeLines(),
              (std::vector<CDrawOp>{
                  Text(kLeft, kTop, "\xE2\x86\xAA", TA_LEFT | TA_TOP, kFontCode),
                  Text(kLeft + 2 * 108, kTop, std::string(8, 'z'), TA_LEFT | TA_TOP, kFontCode),
                  Text(kLeft, kTop - nPitch, "\xE2\x86\xAA", TA_LEFT | TA_TOP, kFontCode),
                  Text(kLeft + 2 * 108, kTop - nPitch, "zzz", TA_LEFT | TA_TOP, kFontCode)}));
    Print(3);
    EXPECT_EQ(CodeLines().size(), 7u);

    // Wrapping off: the page table's rows are not read, and every line is drawn whole.
    m_layout.m_settings.m_bWrap = 0;
    m_layout.Paginate();
    EXPECT_TRUE(m_layout.m_pages.m_startRow.empty());
    Print(1);
    EXPECT_EQ(CodeLines().front().m_strText, "0123456789AB");
}

// On a narrow margin the continuation mark keeps 8 mm (454 twips) of paper to its left, with
// and without numbers; the text of the row stays where the indentation puts it. The recording's
// paper edge lies 240 twips left of its printable area.
TEST_F(CComposerTest, ContinuationMarkKeepsEightMillimetresFromThePaperEdge)
{
    m_layout.m_settings.m_bWrap = 1;
    m_layout.m_settings.m_bHeader = 0;
    m_layout.m_settings.m_bFooter = 0;
    m_layout.m_print.m_nWrapColumns = 10;
    m_layout.m_print.m_rcMargins = {200, 720, 720, 720};
    m_doc.DeleteContents();
    m_doc.Serialize(CSourceText(std::string(15, 'z') + "\n"));
    m_layout.Paginate();
    constexpr int xEdge = -240;
    for (const int nNumbers : {0, 1})
    {
        m_layout.m_settings.m_bLineNumbers = nNumbers;
        Print(1);
        const std::vector<CDrawOp> drawn = CodeLines();
        const auto mark =
            std::find_if(drawn.begin(), drawn.end(),
                         [](const CDrawOp& op) { return op.m_strText == "\xE2\x86\xAA"; });
        ASSERT_NE(mark, drawn.end()) << "numbers " << nNumbers;
        EXPECT_EQ(mark->x, xEdge + 454) << "numbers " << nNumbers;
        EXPECT_EQ(mark->m_nAlign, TA_LEFT | TA_TOP);
        ASSERT_NE(mark + 1, drawn.end());
        EXPECT_EQ((mark + 1)->m_strText, "zzzzz");
        EXPECT_EQ((mark + 1)->x, nNumbers * 2 * 108 + 2 * 108) << "numbers " << nNumbers;
    }
}

namespace
{
// A recording that also writes down the runs of styles each text is drawn with.
class CRunsSurface : public CRecordingSurface
{
public:
    // Records the text and its runs as one string, then passes the call on to TextOut so that the
    // base class records it too. Run lengths are in bytes and must add up to the size of the text.
    void TextOutRuns(int x, int y, std::string_view text, std::span<const CTextRun> runs) override
    {
        std::string strRow(text);
        std::size_t nLength = 0;
        for (const CTextRun& run : runs)
        {
            strRow += ' ' + std::to_string(run.m_nLength) +
                      (run.m_style.m_bBold ? "b" : (run.m_style.m_bItalic ? "i" : "-"));
            nLength += run.m_nLength;
        }
        EXPECT_EQ(nLength, text.size()) << strRow;
        m_rows.push_back(strRow);
        TextOut(x, y, text);
    }

    std::vector<std::string> m_rows;
};
} // namespace

// With emphasis, each wrapped row is drawn with its part of its line's runs.
TEST_F(CComposerTest, WrappedRowsKeepTheirPartOfTheLinesEmphasis)
{
    const std::string strSource = "int abcdefghij; // comment here\n";
    CListingSyntax syntax;
    syntax.Build(strSource);
    m_doc.DeleteContents();
    m_doc.Serialize(CSourceText(strSource));
    m_layout.m_print.m_pSyntax = &syntax;
    m_layout.m_settings.m_nEmphasis = EMPHASIS_BOLD;
    m_layout.m_settings.m_bWrap = 1;
    m_layout.m_print.m_nWrapColumns = 10;
    m_layout.Paginate();
    CRunsSurface surface;
    surface.SetFontMetrics(kFontHeader, {90, kHeaderHeight});
    surface.SetFontMetrics(kFontCode, {108, 180});
    CPrintInfo info;
    m_layout.Composer().PrintPage(surface, info);
    // The rows cut after blanks, and indented: the first row's blank keeps its run.
    EXPECT_EQ(surface.m_rows, (std::vector<std::string>{"int  4b", "abcdefgh 8-", "ij; //  4- 3i",
                                                        "comment  8i", "here 4i"}));
}

// On paper a deleted line wraps as the same text does as a listing line: its continuation mark
// and its continuation's text stand where the line's do, its number only on its first row, its
// minus on every row, its text in the italic face.
TEST_F(CComposerTest, DeletedLineWrapsWhereTheSameListingLineWraps)
{
    const std::string strText = "  zzzz zzzz zzzz zz";
    m_doc.DeleteContents();
    m_doc.Serialize(CSourceText(strText + "\n"));
    m_doc.m_deletedRows = {{0, 7, {strText}}};
    m_layout.m_settings.m_bHeader = 0;
    m_layout.m_settings.m_bFooter = 0;
    m_layout.m_settings.m_bLineNumbers = 1;
    m_layout.m_settings.m_bWrap = 1;
    m_layout.m_print.m_nWrapColumns = 10;
    m_layout.Paginate();
    CRunsSurface surface;
    surface.SetFontMetrics(kFontHeader, {90, kHeaderHeight});
    surface.SetFontMetrics(kFontCode, {108, 180});
    CPrintInfo info;
    m_layout.Composer().PrintPage(surface, info);

    // The texts drawn on each row, by their places; the deleted rows come first.
    std::map<int, std::vector<std::pair<int, std::string>>> rows;
    for (const CDrawOp& op : surface.TextOps())
        if (op.m_font == kFontCode)
            rows[-op.y].emplace_back(op.x, op.m_strText);
    ASSERT_EQ(rows.size(), 8u);
    std::vector<std::vector<std::pair<int, std::string>>> byRow;
    for (auto& [nY, texts] : rows)
        byRow.push_back(texts);
    const auto without = [](std::vector<std::pair<int, std::string>> texts, std::string_view what)
    {
        std::erase_if(texts, [what](const auto& text) { return text.second == what; });
        return texts;
    };
    for (std::size_t r = 0; r < 4; ++r)
    {
        // A minus on each deleted row; without it the row is drawn as the line's row is.
        EXPECT_EQ(byRow[r].size(), byRow[r + 4].size() + 1) << "row " << r;
        std::vector<std::pair<int, std::string>> deleted = without(byRow[r], kDeletedRowMark);
        std::vector<std::pair<int, std::string>> line = byRow[r + 4];
        ASSERT_FALSE(deleted.empty());
        if (r == 0)
        {
            EXPECT_EQ(deleted.front().second, "7");
            EXPECT_EQ(line.front().second, "1");
            deleted.erase(deleted.begin());
            line.erase(line.begin());
        }
        EXPECT_EQ(deleted, line) << "row " << r;
    }
    EXPECT_EQ(surface.m_rows,
              (std::vector<std::string>{"  zzzz  7i", "zzzz  5i", "zzzz  5i", "zz 2i"}));
}

namespace
{
// One case of the change marks of rows: how the page is laid out, and what each printed row
// shows, page by page, in the text export and beside it on paper.
struct CMarkRowsCase
{
    const char* m_pszIntent;
    int m_nWrapColumns; // 0: no wrapping
    int m_bLineNumbers;
    int m_nLinesPerPage;
    struct CRow
    {
        int m_nPage;
        const char* m_pszText;  // the row's line in the text export
        const char* m_pszMarks; // on paper: "|" the bar, "^" a tick above, "_" a tick below
    };
    std::vector<CRow> m_rows;
};

void PrintTo(const CMarkRowsCase& c, std::ostream* pOut)
{
    *pOut << c.m_pszIntent;
}

// A changed short line; a changed long line with lines deleted below it; a plain line; a long
// line with lines deleted both above and below it; a plain line.
const std::vector<std::uint8_t> kRowMarks = {kMarkChanged, kMarkChanged | kMarkDeletedBelow, 0,
                                             kMarkDeletedAbove | kMarkDeletedBelow, 0};
constexpr const char* kRowSource = "int a;\nabcdefghijKLMNOPQRSTuvw\nb;\n0123456789xyz\nc;\n";
#define CONT "\xE2\x86\xAA"

const CMarkRowsCase kMarkRowsCases[] = {
    {"no wrapping: one row a line carries all its line's marks",
     0,
     0,
     60,
     {{1, "| int a;", "|"},
      {1, "| abcdefghijKLMNOPQRSTuvw", "|_"},
      {1, "  b;", ""},
      {1, "- 0123456789xyz", "^_"},
      {1, "  c;", ""}}},
    {"wrapping with numbers: the bar on every row, the ticks on a line's first and last rows",
     10,
     1,
     60,
     {{1, "| 1 int a;", "|"},
      {1, "| 2 abcdefghij", "|"},
      {1, "| " CONT "   KLMNOPQR", "|"},
      {1, "| " CONT "   STuvw", "|_"},
      {1, "  3 b;", ""},
      {1, "- 4 0123456789", "^"},
      {1, "- " CONT "   xyz", "_"},
      {1, "  5 c;", ""}}},
    {"wrapping over pages: a line's rows keep their marks on the page each is printed on",
     10,
     0,
     2,
     {{1, "| int a;", "|"},
      {2, "| abcdefghij", "|"},
      {2, "| " CONT " KLMNOPQR", "|"},
      {3, "| " CONT " STuvw", "|_"},
      {3, "  b;", ""},
      {4, "- 0123456789", "^"},
      {4, "- " CONT " xyz", "_"},
      {5, "  c;", ""}}},
};
#undef CONT

class CMarkRows : public CComposerTest, public ::testing::WithParamInterface<CMarkRowsCase>
{
};
} // namespace

// Paper (through the drawing surface that print, preview and PDF share) and the text export
// mark the same rows: each row's bar and ticks stand left of it on paper, and its mark column
// in the text says the same.
TEST_P(CMarkRows, PaperAndTextMarkTheSameRows)
{
    const CMarkRowsCase& c = GetParam();
    m_doc.DeleteContents();
    m_doc.Serialize(CSourceText(kRowSource));
    m_doc.m_lineMarks = kRowMarks;
    m_layout.m_settings.m_bHeader = 0;
    m_layout.m_settings.m_bFooter = 0;
    m_layout.m_settings.m_bWrap = c.m_nWrapColumns > 0 ? 1 : 0;
    m_layout.m_settings.m_bLineNumbers = c.m_bLineNumbers;
    m_layout.m_settings.m_nLinesPerPage = c.m_nLinesPerPage;
    m_layout.m_print.m_nWrapColumns = c.m_nWrapColumns;
    m_layout.Paginate();
    ASSERT_EQ(m_layout.m_pages.m_nPageCount, c.m_rows.back().m_nPage);

    std::string strText;
    std::string strExpected;
    for (int nPage = 1; nPage <= m_layout.m_pages.m_nPageCount; ++nPage)
    {
        m_layout.Composer().AppendPageText(nPage, strText);
        if (nPage > 1)
            strExpected += '\f';
        // What the page's rows should show, and where their marks should be drawn.
        constexpr char kMove = 'M';
        constexpr char kLine = 'L';
        const int xBar = kLeft - 113 - 15;
        const int xTick = xBar - 80;
        const int nPitch = (kBottom - kTop) / c.m_nLinesPerPage;
        std::vector<std::pair<char, CPoint>> expected;
        int y = kTop;
        for (const CMarkRowsCase::CRow& row : c.m_rows)
        {
            if (row.m_nPage != nPage)
                continue;
            strExpected += row.m_pszText;
            strExpected += '\n';
            const std::string_view marks = row.m_pszMarks;
            if (marks.find('|') != std::string_view::npos)
                expected.insert(expected.end(), {{kMove, {xBar, y}}, {kLine, {xBar, y + nPitch}}});
            if (marks.find('^') != std::string_view::npos)
                expected.insert(expected.end(), {{kMove, {xTick, y}}, {kLine, {xBar, y}}});
            if (marks.find('_') != std::string_view::npos)
                expected.insert(expected.end(),
                                {{kMove, {xTick, y + nPitch}}, {kLine, {xBar, y + nPitch}}});
            y += nPitch;
        }
        Print(nPage);
        std::vector<std::pair<char, CPoint>> drawn;
        for (const CDrawOp& op : m_surface.Ops())
            if (op.m_kind == CDrawOp::EKind::MoveTo || op.m_kind == CDrawOp::EKind::LineTo)
                drawn.push_back(
                    {op.m_kind == CDrawOp::EKind::MoveTo ? kMove : kLine, {op.x, op.y}});
        EXPECT_EQ(drawn, expected) << "page " << nPage;
    }
    EXPECT_EQ(strText, strExpected);
}

INSTANTIATE_TEST_SUITE_P(Composer, CMarkRows, ::testing::ValuesIn(kMarkRowsCases));

// The runs cut ahead of a page (on another thread, for the PDF writer) are those the page draws
// when it cuts them itself: on pages that begin and end inside a wrapped line, and on a table
// whose first row of a page lies beyond its line's rows (a table made for other columns).
TEST_F(CComposerTest, RunsCutAheadAreThoseThePageDrawsItself)
{
    const std::string strSource =
        "int abcdefghij; // comment here\nchar c; /* a comment over many rows */\nint z;\n";
    CListingSyntax syntax;
    syntax.Build(strSource);
    m_doc.DeleteContents();
    m_doc.Serialize(CSourceText(strSource));
    m_layout.m_print.m_pSyntax = &syntax;
    m_layout.m_settings.m_nEmphasis = EMPHASIS_BOLD;
    m_layout.m_settings.m_bWrap = 1;
    m_layout.m_settings.m_nLinesPerPage = 4;
    m_layout.m_print.m_nWrapColumns = 10;
    m_layout.Paginate();
    // Five rows and six (cut after blanks): the first page ends inside the first line, the
    // last page begins inside the second and prints the third line after it.
    ASSERT_EQ(m_layout.m_pages.m_pageStart, (std::vector<int>{0, 0, 1, 1, 3}));
    ASSERT_EQ(m_layout.m_pages.m_startRow, (std::vector<int>{0, 4, 0, 4, 0}));

    auto drawnRows = [&](int nPage, const CPageEmphasis* pAhead)
    {
        CRunsSurface surface;
        surface.SetFontMetrics(kFontHeader, {90, kHeaderHeight});
        surface.SetFontMetrics(kFontCode, {108, 180});
        CPrintInfo info;
        info.m_nCurPage = nPage;
        m_layout.Composer().PrintPage(surface, info, pAhead);
        return surface.m_rows;
    };
    CCppLexer lexer(syntax.Lexer());
    CEmphasisRuns cutter;
    CPageEmphasis ahead;
    for (int nStale = 0; nStale <= 1; ++nStale)
    {
        if (nStale != 0)
            m_layout.m_pages.m_startRow[3] = 9; // the last page's first line shows no row
        for (int nPage = 1; nPage <= m_layout.m_pages.m_nPageCount; ++nPage)
        {
            m_layout.Composer().CutPageEmphasis(nPage, lexer, cutter, ahead);
            const std::vector<std::string> own = drawnRows(nPage, nullptr);
            EXPECT_FALSE(own.empty() && nStale == 0) << "page " << nPage;
            EXPECT_EQ(drawnRows(nPage, &ahead), own) << "page " << nPage << " stale " << nStale;
        }
    }
}

namespace
{
// A title and a note fitted into a room of characters.
struct CHeaderFit
{
    const char* m_pIntent;
    const char* m_pTitle;
    const char* m_pNote;
    int m_nRoom; // in characters (code points)
    const char* m_pExpected;
};

void PrintTo(const CHeaderFit& row, std::ostream* pOut)
{
    *pOut << row.m_pIntent;
}

// Counts the characters of UTF-8 text: its bytes that begin one.
int CountCharacters(std::string_view text)
{
    int nCount = 0;
    for (char c : text)
        nCount += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return nCount;
}

constexpr const char* kNote = "depuis 1a2b3c4 (HEAD~20)";

const CHeaderFit kHeaderFits[] = {
    {"fits whole", "src/sds.h", kNote, 100, "src/sds.h — depuis 1a2b3c4 (HEAD~20)"},
    {"the first folder gives way", "deps/lib/sds.h", kNote, 38,
     "…/lib/sds.h — depuis 1a2b3c4 (HEAD~20)"},
    {"then the next one", "deps/lib/sds.h", kNote, 37, "…/sds.h — depuis 1a2b3c4 (HEAD~20)"},
    {"then the revision as written", "deps/lib/sds.h", kNote, 33, "…/sds.h — depuis 1a2b3c4"},
    {"then the name, cut at its start", "a/very_long_name.c", kNote, 26,
     "…g_name.c — depuis 1a2b3c4"},
    {"nothing fits: the shortest form", "a/very_long_name.c", kNote, 0,
     "…g_name.c — depuis 1a2b3c4"},
    {"no note: the folders alone give way", "x86_64-linux-gnu/sys/types.h", "", 13,
     "…/sys/types.h"},
    {"a name cut between characters, not bytes", "d/ééééééééééé.c", "", 10, "…ééééééé.c"},
    {"a base name without a note stays whole", "demo_with_a_long_name.cpp", "", 5,
     "demo_with_a_long_name.cpp"},
};

class HeaderTitleFit : public ::testing::TestWithParam<CHeaderFit>
{
};
} // namespace

TEST_P(HeaderTitleFit, ShortensInOrder)
{
    const CHeaderFit& row = GetParam();
    const std::string strFitted =
        FitHeaderTitle(row.m_pTitle, row.m_pNote, row.m_nRoom, CountCharacters);
    EXPECT_EQ(strFitted, row.m_pExpected);
    if (row.m_nRoom > 0 && std::string_view(row.m_pTitle).find('/') != std::string_view::npos)
    {
        EXPECT_LE(CountCharacters(strFitted), row.m_nRoom);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, HeaderTitleFit, ::testing::ValuesIn(kHeaderFits),
                         [](const testing::TestParamInfo<CHeaderFit>& testInfo)
                         { return "row" + std::to_string(testInfo.index); });

// On paper the title and the note give way before the centred date; the text form, which widens
// to fit, keeps them whole.
TEST_F(CComposerTest, ComparedNoteStopsShortOfTheDate)
{
    m_doc.SetTitle("deps/jemalloc/include/jemalloc/internal/arena_structs.h");
    m_layout.m_print.m_strCompared = kNote;
    SetListing({"int x;"}, {0, 1});
    Print(1);
    const std::vector<CDrawOp> texts = HeaderFooterTexts();
    ASSERT_GE(texts.size(), 2u);
    // The recording measures bytes: "…" and "—" weigh three characters each.
    EXPECT_EQ(texts[0].m_strText, "…/arena_structs.h — depuis 1a2b3c4");
    m_surface.SelectFont(kFontHeader);
    const int nDateLeft = (kLeft + kRight) / 2 - m_surface.GetTextExtent(texts[1].m_strText).cx / 2;
    EXPECT_LT(kLeft + m_surface.GetTextExtent(texts[0].m_strText).cx, nDateLeft);

    std::string strText;
    m_layout.Composer().AppendPageText(1, strText);
    EXPECT_TRUE(strText.starts_with(
        "deps/jemalloc/include/jemalloc/internal/arena_structs.h — depuis 1a2b3c4 (HEAD~20) "))
        << strText;
}
