/*
 * Checks the page preview diagram by drawing it onto a recording surface and comparing the
 * recorded operations with exact expected ones. Each operation becomes a short string, so a failed
 * comparison shows coordinates and text directly. The fixture starts with header, footer and
 * header texts on and no binding; a test changes the settings it cares about, draws, then reads
 * the operations back. Order counts as much as content, since some checks pick operations by
 * position.
 */
#include "core/paging/BrevoliLayout.h"
#include "core/paging/PageDiagram.h"
#include "core/settings/ProfileStore.h"
#include "support/core/RecordingSurface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using EKind = CDrawOp::EKind;

// A short form of one drawing operation, readable in failure messages.
std::string Describe(const CDrawOp& op)
{
    switch (op.m_kind)
    {
    case EKind::TextOut:
        return "text '" + op.m_strText + "' " + std::to_string(op.x) + "," + std::to_string(op.y) +
               " align " + std::to_string(op.m_nAlign);
    case EKind::MoveTo:
        return "move " + std::to_string(op.x) + "," + std::to_string(op.y);
    case EKind::LineTo:
        return "line " + std::to_string(op.x) + "," + std::to_string(op.y);
    case EKind::Rectangle:
        return "rect " + std::to_string(op.m_rect.left) + "," + std::to_string(op.m_rect.top) +
               "," + std::to_string(op.m_rect.right) + "," + std::to_string(op.m_rect.bottom) +
               (op.m_brush == EStockBrush::White ? " white" : " black");
    }
    // Reached only when m_kind matches none of the cases, as each case returns; the result is then
    // an empty string.
    return {};
}

std::vector<std::string> Describe(const std::vector<CDrawOp>& ops)
{
    std::vector<std::string> lines;
    for (const CDrawOp& op : ops)
        lines.push_back(Describe(op));
    return lines;
}

// Shared starting state for the tests. BINDING_NONE keeps the black strip out of the full expected
// lists.
class PageDiagramTest : public ::testing::Test
{
protected:
    PageDiagramTest() : m_layout(m_store)
    {
        m_layout.m_print.m_fontDiagram = kFontDiagram;
        m_layout.m_settings.m_nLinesPerPage = 66;
        m_layout.m_settings.m_bHeader = 1;
        m_layout.m_settings.m_bFileName = 1;
        m_layout.m_settings.m_bDateTime = 1;
        m_layout.m_settings.m_bIdentification = 1;
        m_layout.m_settings.m_strIdentification = "J. Dupont";
        m_layout.m_settings.m_bFooter = 1;
        m_layout.m_settings.m_nBinding = BINDING_NONE;
    }

    // Draws onto the shared surface. Tests that draw repeatedly use a new local surface per pass
    // instead, so each pass reads only its own operations.
    std::vector<std::string> Draw()
    {
        DrawPageDiagram(m_layout.m_settings, m_layout.m_print.m_fontDiagram, m_surface);
        return Describe(m_surface.Ops());
    }

    // Must stay declared before m_layout: members are built in declaration order, and m_layout's
    // constructor takes this store.
    CMemoryProfileStore m_store;
    CBrevoliLayout m_layout;
    CRecordingSurface m_surface;
};

// Describe prints the alignment as a decimal number, so the expected strings need the combined
// flags converted the same way.
const std::string kCentreTop = std::to_string(TA_CENTER | TA_TOP);

TEST_F(PageDiagramTest, HeaderAndFooterOnDrawsEveryPart)
{
    // The page spans x 370 to 500, so its centre is (370 + 500) / 2 = 435, where the dimension
    // line and centred texts sit. That line breaks between y 85 and 100 to leave room for the line
    // count. The label is the fixed word 'id', not the identification text from the settings.
    const std::vector<std::string> expected = {
        "rect 370,7,500,177 white",
        "move 377,22",
        "line 493,22",
        "text 'nomFic' 377,22 align " + std::to_string(TA_LEFT | TA_BOTTOM),
        "text 'date' 435,22 align " + std::to_string(TA_CENTER | TA_BOTTOM),
        "text 'id' 493,22 align " + std::to_string(TA_RIGHT | TA_BOTTOM),
        "move 432,24",
        "line 439,24",
        "move 435,24",
        "line 435,85",
        "text '66 lignes' 435,84 align " + kCentreTop,
        "move 435,100",
        "line 435,160",
        "move 432,160",
        "line 439,160",
        "text '-Page n de N-' 435,161 align " + kCentreTop,
    };
    EXPECT_EQ(Draw(), expected);
    EXPECT_TRUE(m_surface.IsTransparent());
    // Lines and rectangles are checked too, so the font must be selected before the first
    // operation.
    for (const CDrawOp& op : m_surface.Ops())
        EXPECT_EQ(op.m_font, kFontDiagram) << Describe(op);
}

// The three header text switches stay on here, yet neither the rule nor any text appears:
// m_bHeader overrides them. The dimension line starts at y 14 instead of 24.
TEST_F(PageDiagramTest, HeaderOffStartsTheDimensionLineNearTheTop)
{
    m_layout.m_settings.m_bHeader = 0;
    m_layout.m_settings.m_nLinesPerPage = 40;
    const std::vector<std::string> expected = {
        "rect 370,7,500,177 white",
        "move 432,14",
        "line 439,14",
        "move 435,14",
        "line 435,85",
        "text '40 lignes' 435,84 align " + kCentreTop,
        "move 435,100",
        "line 435,160",
        "move 432,160",
        "line 439,160",
        "text '-Page n de N-' 435,161 align " + kCentreTop,
    };
    EXPECT_EQ(Draw(), expected);
}

TEST_F(PageDiagramTest, FooterOffEndsTheDimensionLineNearTheBottom)
{
    m_layout.m_settings.m_bFooter = 0;
    const std::vector<std::string> ops = Draw();
    // Without the footer text the closing tick comes last, so five operations cover everything
    // from the line count on. The line now ends at 170 instead of 160.
    const std::vector<std::string> tail(ops.end() - 5, ops.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"text '66 lignes' 435,84 align " + kCentreTop,
                                              "move 435,100", "line 435,170", "move 432,170",
                                              "line 439,170"}));
}

// Header texts each follow their own switch; "id" also needs a text to show.
TEST_F(PageDiagramTest, HeaderTextsFollowTheirSwitches)
{
    struct CCase
    {
        const char* m_pszIntent;
        int m_bFileName, m_bDateTime, m_bIdentification;
        const char* m_pszIdentification;
        std::vector<std::string> m_texts;
    };
    const CCase cases[] = {
        {"identification switch on, text empty", 1, 1, 1, "", {"nomFic", "date"}},
        {"identification switch off", 1, 1, 0, "JD", {"nomFic", "date"}},
        {"only the identification", 0, 0, 1, "JD", {"id"}},
        {"no header text, the rule stays", 0, 0, 0, "", {}},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszIntent);
        m_layout.m_settings.m_bFileName = c.m_bFileName;
        m_layout.m_settings.m_bDateTime = c.m_bDateTime;
        m_layout.m_settings.m_bIdentification = c.m_bIdentification;
        m_layout.m_settings.m_strIdentification = c.m_pszIdentification;
        CRecordingSurface surface;
        DrawPageDiagram(m_layout.m_settings, m_layout.m_print.m_fontDiagram, surface);
        std::vector<std::string> headerTexts;
        for (const CDrawOp& op : surface.TextOps())
        {
            // Header texts share y 22, while the line count sits at 84 and the footer text at 161,
            // so this test leaves those two out.
            if (op.y == 22)
                headerTexts.push_back(op.m_strText);
        }
        EXPECT_EQ(headerTexts, c.m_texts);
        // Index 2 follows the page rectangle and the move, so it is the end of the header rule,
        // expected even when no text is shown.
        EXPECT_EQ(Describe(surface.Ops()[2]), "line 493,22");
    }
}

TEST_F(PageDiagramTest, AnyBindingDrawsTheBlackStripLast)
{
    for (int nBinding : {int(BINDING_LEFT), int(BINDING_INSIDE), 7, -1})
    {
        SCOPED_TRACE(nBinding);
        m_layout.m_settings.m_nBinding = nBinding;
        CRecordingSurface surface;
        DrawPageDiagram(m_layout.m_settings, m_layout.m_print.m_fontDiagram, surface);
        // Stops the test on an empty list, because back() and front() below need at least one
        // element.
        ASSERT_FALSE(surface.Ops().empty());
        // The strip is 5 wide and touches the page's left edge at 370, with the same top and
        // bottom.
        EXPECT_EQ(Describe(surface.Ops().back()), "rect 365,7,370,177 black");
        EXPECT_EQ(Describe(surface.Ops().front()), "rect 370,7,500,177 white");
    }
}

TEST_F(PageDiagramTest, MissingDiagramFontKeepsTheSurfaceFont)
{
    m_layout.m_print.m_fontDiagram = kNoFont;
    Draw();
    for (const CDrawOp& op : m_surface.TextOps())
        EXPECT_EQ(op.m_font, kDeviceFont);
}
} // namespace
