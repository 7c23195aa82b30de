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
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <ostream>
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

// Returns success when the window's page is the PDF's, otherwise the first text or line where
// they part, both shown as text.
::testing::AssertionResult SamePage(const CComposedPage& window, const CComposedPage& pdf)
{
    if (window == pdf)
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    if (!(window.m_lines == pdf.m_lines))
        failure << "the window prints lines " << window.m_lines.m_nFirst << " to "
                << window.m_lines.m_nEnd << ", --pdf lines " << pdf.m_lines.m_nFirst << " to "
                << pdf.m_lines.m_nEnd << "\n";
    const std::size_t nCount = std::min(window.m_texts.size(), pdf.m_texts.size());
    std::size_t i = 0;
    while (i < nCount && window.m_texts[i] == pdf.m_texts[i])
        ++i;
    if (i < nCount)
        failure << "text " << i + 1 << " differs:\n  window: \"" << window.m_texts[i]
                << "\"\n  --pdf:  \"" << pdf.m_texts[i] << '"';
    else if (window.m_texts.size() != pdf.m_texts.size())
        failure << "the window draws " << window.m_texts.size() << " texts, --pdf "
                << pdf.m_texts.size() << "; the first " << nCount << " are the same";
    return failure;
}

// The settings a listing is printed with in the window and with --pdf alike.
struct CPrintCase
{
    const char* m_pszName;
    int m_nFontSize;
    bool m_bLandscape;
    bool m_bLineNumbers;
    bool m_bChanges; // every line marked as new since a revision
    int m_nLinesPerPage;
    int m_nSheets = 1; // 2: the window's pages are those of its preview sheets
};

// Shows a case as the settings it prints with.
void PrintTo(const CPrintCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszName << ": wrapped at " << row.m_nFontSize << " points, "
          << (row.m_bLandscape ? "landscape" : "portrait") << ", " << row.m_nLinesPerPage
          << " lines a page, " << row.m_nSheets << (row.m_nSheets == 2 ? " pages" : " page")
          << " a sheet" << (row.m_bLineNumbers ? ", numbered" : "")
          << (row.m_bChanges ? ", every line marked as changed" : "");
}

// A device of the printer's resolution, as large as its paper turned a quarter (a sheet of two
// pages), that draws nothing and keeps each text drawn with where it lands on the sheet.
class CSheetRecorder : public QPaintDevice
{
public:
    // A text drawn, and whether it lies on the second half of the sheet.
    struct CText
    {
        std::string m_strText;
        bool m_bSecond;
    };

    explicit CSheetRecorder(const QPrinter& printer)
        : m_nDpi(printer.resolution()),
          m_sheet(printer.paperRect(QPrinter::DevicePixel).size().transposed().toSize()),
          m_engine(*this)
    {
    }

    QPaintEngine* paintEngine() const override { return &m_engine; }

    std::vector<CText> m_texts;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric)
        {
        case PdmWidth:
            return m_sheet.width();
        case PdmHeight:
            return m_sheet.height();
        case PdmWidthMM:
            return static_cast<int>(m_sheet.width() * 25.4 / m_nDpi);
        case PdmHeightMM:
            return static_cast<int>(m_sheet.height() * 25.4 / m_nDpi);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return m_nDpi;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 1 << 24;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class CEngine : public QPaintEngine
    {
    public:
        explicit CEngine(CSheetRecorder& device) : m_device(device) {}

        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override
        {
            // The halves are side by side on a wide sheet, one above the other on a tall one.
            const QPointF onSheet = state->transform().map(at);
            const QSize& sheet = m_device.m_sheet;
            const bool bSecond = sheet.width() >= sheet.height()
                                     ? onSheet.x() >= sheet.width() / 2.0
                                     : onSheet.y() >= sheet.height() / 2.0;
            m_device.m_texts.push_back({item.text().toStdString(), bSecond});
        }
        Type type() const override { return QPaintEngine::User; }

    private:
        CSheetRecorder& m_device;
    };

    int m_nDpi;
    QSize m_sheet;
    mutable CEngine m_engine;
};

// Lines of every length up to three rows and more, closed like a comment box, whose last
// characters fall on every column near a row's end.
std::string LongLines()
{
    std::string strBytes;
    for (int i = 0; i < 240; ++i)
    {
        const auto nStars = static_cast<std::size_t>(i % 7 == 0 ? 40 + 2 * i : 20 + (i * 37) % 150);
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
// at the same columns, and start every page on the same line; with two pages a sheet, each half
// of the window's preview sheets draws the page --pdf places there.
TEST_P(PrintJobRows, WindowAndPdfComposeTheSameRows)
{
    const CPrintCase& row = GetParam();

    // --pdf: the job road, as the batch command asks it.
    CListingRequest request;
    request.m_files = {m_strPath};
    request.m_pStore = &m_store;
    request.m_adjust = [this](CBrevoliLayout& layout) { Adjust(layout); };
    request.m_paper.m_bLandscape = row.m_bLandscape;
    request.m_paper.m_nSheets = row.m_nSheets;
    if (row.m_bChanges)
    {
        request.m_strChangedSince = "HEAD";
        request.m_compare = [](const std::vector<CFileToCompare>& files, const std::string&,
                               std::vector<CComparison>& comparisons)
        {
            CComparison newFile;
            newFile.m_eResult = EChangeResult::NewFile;
            comparisons.assign(files.size(), newFile);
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
    std::vector<CComposedPage> windowPages =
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
    if (row.m_nSheets == 2)
    {
        // The preview's sheets: what each half of a sheet draws is the page placed there.
        ASSERT_GE(layout.m_pages.m_nPageCount, 3) << "a sheet with one page is left to try";
        for (CComposedPage& page : windowPages)
            page.m_texts.clear();
        const int nSheets = (layout.m_pages.m_nPageCount + 1) / 2;
        for (int nSheet = 1; nSheet <= nSheets; ++nSheet)
        {
            CSheetRecorder sheet(printer);
            QPainter sheetPainter(&sheet);
            PrintJobSheet(SingleLayoutJob(layout), sheetPainter, printer, nSheet, fonts.Lookup());
            sheetPainter.end();
            for (const CSheetRecorder::CText& text : sheet.m_texts)
            {
                const auto nPage =
                    static_cast<std::size_t>(2 * (nSheet - 1) + (text.m_bSecond ? 1 : 0));
                ASSERT_LT(nPage, windowPages.size())
                    << "sheet " << nSheet << ": " << text.m_strText;
                windowPages[nPage].m_texts.push_back(text.m_strText);
            }
        }
    }

    EXPECT_GT(layout.m_print.m_nWrapColumns, 0);
    EXPECT_EQ(layout.m_print.m_nWrapColumns, pdfLayout.m_print.m_nWrapColumns);
    EXPECT_EQ(layout.m_pages.m_pageStart, pdfLayout.m_pages.m_pageStart);
    ASSERT_EQ(windowPages.size(), pdfPages.size());
    for (std::size_t i = 0; i < pdfPages.size(); ++i)
        EXPECT_TRUE(SamePage(windowPages[i], pdfPages[i])) << "page " << i + 1;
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
                      CPrintCase{"WrappedSmallFontManyLines", 6, false, false, false, 120},
                      // The preview of two pages a sheet: seven pages at 12 points, so the
                      // last sheet holds one; at 8 points the printer's fonts would cut the rows
                      // a column later; landscape pages lie one above the other.
                      CPrintCase{"TwoASheetWrapped12Points", 12, false, false, false, 66, 2},
                      CPrintCase{"TwoASheetWrapped8Points", 8, false, false, false, 60, 2},
                      CPrintCase{"TwoASheetLandscapeNumbered", 10, true, true, false, 80, 2}),
    [](const ::testing::TestParamInfo<CPrintCase>& testInfo) { return testInfo.param.m_pszName; });
