#include "ui/shell/PrintJob.h"

#include "app/ListingJob.h"
#include "core/listing/BrevoliDoc.h"
#include "core/paging/BrevoliLayout.h"
#include "core/settings/ProfileStore.h"
#include "pdf/PdfFonts.h"
#include "pdf/PdfSurface.h"
#include "ui/shell/LayoutFonts.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{
// Passes every operation to the surface beneath and keeps the texts drawn, in order: the rows
// a page prints, each cut where the composition cut it, its gutter and marks.
class CTextRecorder : public CDrawSurface
{
public:
    explicit CTextRecorder(CDrawSurface& dc) : m_dc(dc) {}

    void SetMapModeTwips() override { m_dc.SetMapModeTwips(); }
    void SetBkModeTransparent() override { m_dc.SetBkModeTransparent(); }
    int GetDeviceCaps(EDeviceCap cap) const override { return m_dc.GetDeviceCaps(cap); }
    void DPtoLP(CPoint* pPoints, int nCount) const override { m_dc.DPtoLP(pPoints, nCount); }
    FontHandle SelectFont(FontHandle font) override { return m_dc.SelectFont(font); }
    void SetTextAlign(unsigned nFlags) override { m_dc.SetTextAlign(nFlags); }
    void TextOut(int x, int y, std::string_view text) override
    {
        m_texts.emplace_back(text);
        m_dc.TextOut(x, y, text);
    }
    void TextOutRuns(int x, int y, std::string_view text, std::span<const CTextRun> runs) override
    {
        m_texts.emplace_back(text);
        m_dc.TextOutRuns(x, y, text, runs);
    }
    CSize GetTextExtent(std::string_view text) const override { return m_dc.GetTextExtent(text); }
    void MoveTo(int x, int y) override { m_dc.MoveTo(x, y); }
    void LineTo(int x, int y) override { m_dc.LineTo(x, y); }
    void SelectStockBrush(EStockBrush brush) override { m_dc.SelectStockBrush(brush); }
    void Rectangle(const CRect& rc) override { m_dc.Rectangle(rc); }
    void SetCodeFontSize(int nTwips) override { m_dc.SetCodeFontSize(nTwips); }

    std::vector<std::string> m_texts;

private:
    CDrawSurface& m_dc;
};

// A page as a surface composed it: the lines it prints and the texts it drew.
struct CComposedPage
{
    CPrintedLines m_lines;
    std::vector<std::string> m_texts;

    bool operator==(const CComposedPage&) const = default;
};

// The settings a listing is printed with in the window and with --pdf alike.
struct CPrintCase
{
    const char* m_pszName;
    int m_nFontSize;
    bool m_bLandscape;
    bool m_bLineNumbers;
    bool m_bChanges; // every line marked as new since a revision
    int m_nLinesPerPage;
};

// Lines of every length up to three rows and more, closed like a comment box, whose last
// characters fall on every column near a row's end.
std::string LongLines()
{
    std::string strBytes;
    for (int i = 0; i < 240; ++i)
    {
        const int nStars = i % 7 == 0 ? 40 + 2 * i : 20 + (i * 37) % 150;
        strBytes += "/* " + std::to_string(i) + " " + std::string(nStars, '*') + "*/\n";
    }
    return strBytes;
}

// Returns every page of the layout composed on the surface that makeSurface gives per page.
template <class FPage>
std::vector<CComposedPage> ComposeAll(const CBrevoliLayout& layout, FPage composeOn)
{
    std::vector<CComposedPage> pages;
    const CPageComposer composer = layout.Composer();
    for (int nPage = 1; nPage <= layout.m_pages.m_nPageCount; ++nPage)
        pages.push_back({composer.PrintedLinesOfPage(nPage), composeOn(composer, nPage)});
    return pages;
}

class PrintJobRows : public ::testing::TestWithParam<CPrintCase>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_strPath = m_dir.filePath(QStringLiteral("boite.cpp")).toStdString();
        std::ofstream(m_strPath, std::ios::binary) << LongLines();
    }

    // Applies the row's settings over the stored ones.
    void Adjust(CBrevoliLayout& layout) const
    {
        const CPrintCase& row = GetParam();
        layout.m_settings.m_bWrap = 1;
        layout.m_settings.m_nFontSize = row.m_nFontSize;
        layout.m_settings.m_bLineNumbers = row.m_bLineNumbers ? 1 : 0;
        layout.m_settings.m_nLinesPerPage = row.m_nLinesPerPage;
        layout.m_print.m_strDateTime = "lundi 1 janvier 2024 12:00";
    }

    QTemporaryDir m_dir;
    std::string m_strPath;
    CMemoryProfileStore m_store;
};
} // namespace

// The window measures on its printer's paper and composes through the painter surface; --pdf
// lays out through the job road and composes on the PDF surface. Both find the same rows, cut
// at the same columns, and start every page on the same line.
TEST_P(PrintJobRows, WindowAndPdfComposeTheSameRows)
{
    const CPrintCase& row = GetParam();

    // --pdf: the job road, as the batch command asks it.
    CListingRequest request;
    request.m_files = {m_strPath};
    request.m_pStore = &m_store;
    request.m_adjust = [this](CBrevoliLayout& layout) { Adjust(layout); };
    request.m_paper.m_bLandscape = row.m_bLandscape;
    if (row.m_bChanges)
    {
        request.m_strChangedSince = "HEAD";
        request.m_compare = [](const std::vector<CFileToSelect>& files, const std::string&,
                               std::vector<CFileComparison>& comparisons)
        {
            comparisons.assign(files.size(), {EFileChange::NewFile, {}, {}});
            return true;
        };
    }
    CListingJob job = LayOutListings(request);
    ASSERT_EQ(job.m_layouts.size(), 1u);
    CBrevoliLayout& pdfLayout = *job.m_layouts.front();
    CPdfFonts pdfFonts;
    ASSERT_TRUE(pdfFonts.Open());
    pdfLayout.m_print.m_fontCode = kFontCode;
    pdfLayout.m_print.m_fontHeader = kFontHeader;
    const int nPaperWidth = row.m_bLandscape ? 842 : 595;
    const int nPaperHeight = row.m_bLandscape ? 595 : 842;
    CPdfSurface pdfSurface(pdfFonts, nPaperWidth * 20, nPaperHeight * 20);
    const std::vector<CComposedPage> pdfPages =
        ComposeAll(pdfLayout,
                   [&](const CPageComposer& composer, int nPage)
                   {
                       pdfSurface.BeginPage();
                       CTextRecorder recorder(pdfSurface);
                       CPrintInfo info;
                       info.m_nCurPage = nPage;
                       info.m_nMaxPage = pdfLayout.m_pages.m_nPageCount;
                       composer.PrintPage(recorder, info);
                       pdfSurface.EndPage();
                       return recorder.m_texts;
                   });

    // The window: the listing opened and marked as the window does, measured on the printer.
    CBrevoliDoc doc;
    ASSERT_EQ(OpenListing(m_strPath, COpenOptions(), doc), "");
    if (row.m_bChanges)
        MarkAllChanged(doc);
    CBrevoliLayout layout(m_store);
    Adjust(layout);
    layout.m_pDoc = &doc;
    layout.m_bUnfiltered = !row.m_bChanges;
    CLayoutFonts fonts;
    ASSERT_TRUE(fonts.Create(layout.m_print));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_dir.filePath(QStringLiteral("fenetre.pdf")));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(row.m_bLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    layout.BuildSummary();
    MeasureLayoutOnPrinter(layout, printer, fonts.Lookup());
    QImage image(1, 1, QImage::Format_RGB32);
    QPainter painter(&image);
    const std::vector<CComposedPage> windowPages =
        ComposeAll(layout,
                   [&](const CPageComposer& composer, int nPage)
                   {
                       CPainterSurface dc(painter, printer, fonts.Lookup());
                       CTextRecorder recorder(dc);
                       CPrintInfo info;
                       info.m_nCurPage = nPage;
                       info.m_nMaxPage = layout.m_pages.m_nPageCount;
                       composer.PrintPage(recorder, info);
                       return recorder.m_texts;
                   });

    EXPECT_GT(layout.m_print.m_nWrapColumns, 0);
    EXPECT_EQ(layout.m_print.m_nWrapColumns, pdfLayout.m_print.m_nWrapColumns);
    EXPECT_EQ(layout.m_pages.m_pageStart, pdfLayout.m_pages.m_pageStart);
    ASSERT_EQ(windowPages.size(), pdfPages.size());
    for (std::size_t i = 0; i < pdfPages.size(); ++i)
        EXPECT_EQ(windowPages[i], pdfPages[i]) << "page " << i + 1;
    // The summary says what --summary says of the same listing.
    EXPECT_EQ(layout.m_summary.m_strFontSize, pdfLayout.m_summary.m_strFontSize);
    EXPECT_EQ(layout.m_summary.m_strPageCount, pdfLayout.m_summary.m_strPageCount);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PrintJobRows,
    ::testing::Values(CPrintCase{"Wrapped12Points", 12, false, false, false, 66},
                      CPrintCase{"Wrapped9PointsNumbered", 9, false, true, false, 80},
                      // At 8 points the printer's fonts measured a column more than the PDF's.
                      CPrintCase{"Wrapped8Points", 8, false, false, false, 60},
                      CPrintCase{"Wrapped8PointsNumberedChanges", 8, false, true, true, 60},
                      CPrintCase{"WrappedLandscapeNumbered", 10, true, true, false, 50},
                      CPrintCase{"WrappedChangesNumbered", 12, false, true, true, 60},
                      CPrintCase{"WrappedSmallFontManyLines", 6, false, false, false, 120}),
    [](const ::testing::TestParamInfo<CPrintCase>& info) { return info.param.m_pszName; });
