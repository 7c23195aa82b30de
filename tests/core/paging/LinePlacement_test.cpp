// Where the lines land on what the window prints and previews: the same property as the PDF
// export's (tests/pdf/PdfLinePlacement_test.cpp) over the same generated sources, on the
// recording surface that stands for the printer and the preview. Every listing line of the text
// export is drawn in order in the listing font, on its own row at the page's pitch from the top
// of the text block, at the block's left edge (past the gutter, whose numbers end at its edge),
// and nothing is drawn outside the printable area.
#include "core/listing/BrevoliDoc.h"
#include "core/paging/BrevoliLayout.h"
#include "core/paging/PageComposer.h"
#include "core/settings/ProfileStore.h"
#include "support/core/GeneratedSources.h"
#include "support/core/RecordingSurface.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr unsigned kSeed = 20261219;
constexpr int kCases = 1200;
constexpr int kCodeWidth = 108;
constexpr int kHeaderWidth = 90;

// A printer of the case's paper at one of a few resolutions, with unprintable borders.
CDeviceCaps PrinterOf(int nCase, bool bLetter)
{
    static constexpr int kDpi[] = {600, 300, 1200, 72};
    const int nDpi = kDpi[(nCase / 48) % 4];
    CDeviceCaps caps;
    caps.m_nLogPixelsX = caps.m_nLogPixelsY = nDpi;
    caps.m_nPhysicalWidth = (bLetter ? 850 : 827) * nDpi / 100;
    caps.m_nPhysicalHeight = (bLetter ? 1100 : 1169) * nDpi / 100;
    caps.m_nPhysicalOffsetX = caps.m_nPhysicalOffsetY = nDpi / 6;
    caps.m_nHorzRes = caps.m_nPhysicalWidth - 2 * caps.m_nPhysicalOffsetX;
    caps.m_nVertRes = caps.m_nPhysicalHeight - 2 * caps.m_nPhysicalOffsetY;
    return caps;
}

std::string CheckPage(const CBrevoliLayout& layout, const CDeviceCaps& caps, int nPage)
{
    std::ostringstream problems;
    CRecordingSurface dc(caps);
    dc.SetFontMetrics(kFontCode, {kCodeWidth, 204});
    dc.SetFontMetrics(kFontHeader, {kHeaderWidth, 185});
    CPrintInfo info;
    info.m_nCurPage = nPage;
    info.m_nMaxPage = layout.m_pages.m_nPageCount;
    layout.Composer().PrintPage(dc, info);

    // The printable area in logical units: from the origin, y downward negative.
    const int nRight = static_cast<int>(caps.m_nHorzRes * 1440LL / caps.m_nLogPixelsX);
    const int nBottom = -static_cast<int>(caps.m_nVertRes * 1440LL / caps.m_nLogPixelsY);
    const CRect block = info.m_rectDraw;
    if (block.top > 0 || block.bottom < nBottom || block.left < 0 || block.right > nRight ||
        block.bottom >= block.top)
        problems << "the text block lies outside the printable area\n";
    const int nPitch = (block.bottom - block.top) / layout.m_settings.m_nLinesPerPage;
    const bool bNumbers = layout.m_settings.m_bLineNumbers != 0;
    const int nDigits = LineNumberDigits(layout.m_pDoc);
    // A listing face higher than the pitch (204 twips at 9 points) is drawn smaller, just
    // enough to fit, in whole tenths of a point; its characters narrow with it.
    const int nSize = 204 > -nPitch ? 180 * -nPitch / 204 / 2 * 2 : 180;
    const std::vector<CTextRow> rows = TextExportRows(layout, nPage);
    if (!rows.empty() && dc.CodeFontSize() != nSize)
        problems << "the listing is drawn at " << dc.CodeFontSize() << " twips instead of " << nSize
                 << "\n";
    const int nCodeWidth = kCodeWidth * nSize / 180;
    const int xNumberEnd = block.left + (bNumbers ? nDigits * nCodeWidth : 0);
    const int xText = block.left + (bNumbers ? (nDigits + 1) * nCodeWidth : 0);

    std::size_t nRow = 0;
    bool bNumberDrawn = false;
    for (const CDrawOp& op : dc.Ops())
    {
        if (op.x < 0 || op.x > nRight || op.y > 0 || op.y < nBottom)
            problems << "an operation at (" << op.x << ", " << op.y << ") is off the paper\n";
        if (op.m_kind != CDrawOp::EKind::TextOut || op.m_font != kFontCode)
            continue;
        if (nRow >= rows.size())
        {
            problems << "'" << op.m_strText << "' is drawn beyond the page's lines\n";
            continue;
        }
        const int y = block.top + static_cast<int>(nRow) * nPitch;
        if (op.y != y)
            problems << "row " << nRow << " is drawn at y " << op.y << " instead of " << y << "\n";
        if (bNumbers && !bNumberDrawn)
        {
            bNumberDrawn = true;
            if (op.m_nAlign != (TA_RIGHT | TA_TOP) || op.x != xNumberEnd ||
                op.m_strText != rows[nRow].m_strNumber)
                problems << "row " << nRow << " is numbered '" << op.m_strText << "' at " << op.x
                         << " instead of '" << rows[nRow].m_strNumber << "' ending at "
                         << xNumberEnd << "\n";
            continue;
        }
        bNumberDrawn = false;
        if (op.m_nAlign != (TA_LEFT | TA_TOP) || op.x != xText)
            problems << "row " << nRow << " starts at " << op.x << " instead of " << xText << "\n";
        if (DecodedLine(op.m_strText) != rows[nRow].m_strText)
            problems << "row " << nRow << " reads '" << DecodedLine(op.m_strText)
                     << "' instead of '" << rows[nRow].m_strText << "'\n";
        ++nRow;
    }
    if (nRow != rows.size())
        problems << nRow << " rows drawn of " << rows.size() << "\n";
    return problems.str();
}
} // namespace

TEST(LinePlacement, EveryLineOnItsRowOnThePrinterAndThePreview)
{
    int nFailures = 0;
    int nPages = 0;
    for (int nCase = 0; nCase < kCases; ++nCase)
    {
        std::mt19937 random(kSeed + static_cast<unsigned>(nCase));
        const std::string strSource = GenerateSource(random);
        const CGeneratedLayout generated = GeneratedLayout(nCase, random);
        CMemoryProfileStore store;
        CBrevoliDoc doc;
        doc.DeleteContents();
        doc.Serialize(CSourceText(strSource));
        doc.SetTitle("case.c");
        CBrevoliLayout layout(store);
        layout.m_pDoc = &doc;
        layout.m_settings = generated.m_settings;
        layout.m_print.m_fontCode = kFontCode;
        layout.m_print.m_fontHeader = kFontHeader;
        layout.m_print.m_strDateTime = "samedi 19 d\xC3\xA9"
                                       "cembre 2026 00:10:00";
        layout.BuildSummary();
        const CDeviceCaps caps = PrinterOf(nCase, generated.m_bLetter);
        for (int nPage = 1; nPage <= std::max(1, layout.m_pages.m_nPageCount); ++nPage, ++nPages)
        {
            const std::string strProblems = CheckPage(layout, caps, nPage);
            if (!strProblems.empty() && ++nFailures <= 5)
                ADD_FAILURE() << "case " << nCase << " (seed "
                              << kSeed + static_cast<unsigned>(nCase) << "), page " << nPage
                              << ":\n"
                              << strProblems.substr(0, 3000);
        }
    }
    EXPECT_EQ(nFailures, 0) << "wrong pages of " << nPages;
}
