// Composition of every page of a large listing on a surface that only counts what is drawn:
// the cost of page composition itself, apart from any printer engine.
#include "BenchSources.h"

#include "core/listing/BrevoliDoc.h"
#include "core/paging/BrevoliLayout.h"
#include "core/paging/DrawSurface.h"
#include "core/paging/Emphasis.h"
#include "core/paging/PageComposer.h"
#include "core/settings/ProfileStore.h"
#include "core/syntax/ListingSyntax.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>

namespace
{
// Counts the drawing operations and the bytes of text, on the worked 72-pixel letter sheet.
class CCountingSurface : public CDrawSurface
{
public:
    void SetMapModeTwips() override {}
    void SetBkModeTransparent() override {}
    // Describes a letter sheet at 72 pixels per inch: 612 / 72 = 8.5 inches wide and 792 / 72 = 11
    // high. The printable size is 24 pixels less each way, 612 - 588 and 792 - 768, which matches
    // a border of 12 on each side; 12 is also the answer to every other capability.
    int GetDeviceCaps(EDeviceCap cap) const override
    {
        switch (cap)
        {
        case EDeviceCap::LogPixelsX:
        case EDeviceCap::LogPixelsY:
            return 72;
        case EDeviceCap::PhysicalWidth:
            return 612;
        case EDeviceCap::PhysicalHeight:
            return 792;
        case EDeviceCap::HorzRes:
            return 588;
        case EDeviceCap::VertRes:
            return 768;
        default:
            return 12;
        }
    }
    void DPtoLP(CPoint* pPoints, int nCount) const override
    {
        // At 72 pixels per inch a pixel is 1440 / 72 = 20 twips. The sign of y flips because y
        // decreases down the page: (612, 792) becomes (12240, -15840).
        for (int i = 0; i < nCount; ++i)
            pPoints[i] = {pPoints[i].x * 20, -pPoints[i].y * 20};
    }
    FontHandle SelectFont(FontHandle font) override
    {
        // Returns the font selected before, so a caller can put it back; kNoFont leaves the
        // selection as it is.
        const FontHandle previous = m_font;
        if (font != kNoFont)
            m_font = font;
        return previous;
    }
    void SetTextAlign(unsigned) override {}
    void TextOut(int, int y, std::string_view text) override
    {
        // Adding the low bit of y makes the total depend on the computed position as well: 10
        // bytes at an odd y add 11.
        m_nBytes += text.size() + static_cast<std::size_t>(y & 1);
        ++m_nOps;
    }
    CSize GetTextExtent(std::string_view text) const override
    {
        // Each byte measures 100 wide whatever the font, so extents cost next to nothing and 34
        // bytes give 3400 by 200.
        return {static_cast<int>(text.size()) * 100, 200};
    }
    void MoveTo(int, int) override { ++m_nOps; }
    void LineTo(int, int) override { ++m_nOps; }
    void SelectStockBrush(EStockBrush) override {}
    void Rectangle(const CRect&) override { ++m_nOps; }

    std::size_t m_nBytes = 0;
    std::size_t m_nOps = 0;

private:
    FontHandle m_font = kDeviceFont;
};

struct CLargeListing
{
    explicit CLargeListing(EBenchSource source) : m_layout(m_store)
    {
        m_doc.DeleteContents();
        m_doc.Serialize(CSourceText(BenchSourceText(source, 200000, GenerateLoaderSource)));
        m_doc.SetTitle("grand.cpp");
        m_layout.m_pDoc = &m_doc;
        m_layout.m_print.m_strDateTime = "vendredi 18 décembre 2026 09:36:28";
        m_layout.m_print.m_fontCode = kFontCode;
        m_layout.m_print.m_fontHeader = kFontHeader;
        m_layout.Paginate();
    }
    CMemoryProfileStore m_store;
    CBrevoliDoc m_doc;
    CBrevoliLayout m_layout;
};

// The large listing: 200,000 lines of the loader's generated source, or of real code.
const CLargeListing& Listing(EBenchSource source)
{
    static const CLargeListing s_generated(EBenchSource::Generated);
    static const CLargeListing s_real(EBenchSource::RealCode);
    return source == EBenchSource::RealCode ? s_real : s_generated;
}

// Returns a composer of the large listing, with its line numbers on when bLineNumbers.
CPageComposer ComposerOf(const CBrevoliLayout& layout, CLayoutSettings& settings, bool bLineNumbers)
{
    // Works on the caller's copy, so the shared layout keeps its own settings and the caller's
    // object can outlive the composer. The page table stays the same with or without line numbers.
    settings = layout.m_settings;
    settings.m_bLineNumbers = bLineNumbers ? 1 : 0;
    return CPageComposer(settings, layout.m_pages, layout.m_print, layout.m_pDoc);
}

// Argument: 1 with line numbers.
void BM_ComposeAllPages(benchmark::State& state, EBenchSource source)
{
    const CBrevoliLayout& layout = Listing(source).m_layout;
    if (layout.m_pDoc->m_lines.IsEmpty())
        return state.SkipWithError("no libstdc++ headers for the real code");
    CLayoutSettings settings;
    const CPageComposer composer = ComposerOf(layout, settings, state.range(0) != 0);
    for (auto _ : state)
    {
        CCountingSurface surface;
        for (int nPage = 1; nPage <= layout.m_pages.m_nPageCount; ++nPage)
        {
            CPrintInfo info;
            info.m_nCurPage = nPage;
            composer.PrintPage(surface, info);
        }
        benchmark::DoNotOptimize(surface.m_nBytes);
    }
    state.counters["pages/s"] = benchmark::Counter(
        static_cast<double>(layout.m_pages.m_nPageCount) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_ComposeAllPages, real_code, EBenchSource::RealCode)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ComposeAllPages, generated, EBenchSource::Generated)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// Appends every page of the composer's listing as text, one page at a time into strPage; returns
// the bytes written.
std::size_t AppendAllPages(const CPageComposer& composer, int nPageCount, std::string& strPage)
{
    std::size_t nBytes = 0;
    for (int nPage = 1; nPage <= nPageCount; ++nPage)
    {
        strPage.clear();
        composer.AppendPageText(nPage, strPage);
        nBytes += strPage.size();
    }
    return nBytes;
}

// Argument: 1 with line numbers.
void BM_TextExportAllPages(benchmark::State& state, EBenchSource source)
{
    const CBrevoliLayout& layout = Listing(source).m_layout;
    if (layout.m_pDoc->m_lines.IsEmpty())
        return state.SkipWithError("no libstdc++ headers for the real code");
    CLayoutSettings settings;
    const CPageComposer composer = ComposerOf(layout, settings, state.range(0) != 0);
    std::string strPage;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(AppendAllPages(composer, layout.m_pages.m_nPageCount, strPage));
    }
    state.counters["pages/s"] = benchmark::Counter(
        static_cast<double>(layout.m_pages.m_nPageCount) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_TextExportAllPages, real_code, EBenchSource::RealCode)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TextExportAllPages, generated, EBenchSource::Generated)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// A listing of one line of several megabytes (a generated table, a minified file) between two
// short ones, in UTF-8 with characters of one to three bytes.
struct CLongLineListing
{
    explicit CLongLineListing(std::size_t nMegabytes) : m_layout(m_store)
    {
        std::string strText = "int a;\n// ";
        const std::size_t nBytes = nMegabytes << 20;
        while (strText.size() < nBytes)
            strText += "tableau[] = { 1, 2, 3 }; // \xC3\xA9t\xC3\xA9 \xE2\x82\xAC ";
        strText += "\nint b;\n";
        m_doc.DeleteContents();
        m_doc.Serialize(CSourceText(std::move(strText)));
        m_doc.SetTitle("ligne.c");
        m_layout.m_pDoc = &m_doc;
        m_layout.m_settings.m_bWrap = 1;
        m_layout.m_print.m_nWrapColumns = 96;
        m_layout.m_print.m_strDateTime = "vendredi 18 décembre 2026 09:36:28";
    }
    CMemoryProfileStore m_store;
    CBrevoliDoc m_doc;
    CBrevoliLayout m_layout;
};

// Pagination and text export of a wrapped line of range(0) megabytes: each must stay linear in
// the line's length, however many pages the line goes on over.
void BM_WrappedLongLineText(benchmark::State& state)
{
    CLongLineListing listing(static_cast<std::size_t>(state.range(0)));
    CBrevoliLayout& layout = listing.m_layout;
    std::string strPage;
    for (auto _ : state)
    {
        layout.Paginate();
        const CPageComposer composer(layout.m_settings, layout.m_pages, layout.m_print,
                                     layout.m_pDoc);
        benchmark::DoNotOptimize(AppendAllPages(composer, layout.m_pages.m_nPageCount, strPage));
    }
    state.SetBytesProcessed(state.iterations() * (state.range(0) << 20));
    state.counters["pages"] = layout.m_pages.m_nPageCount;
}
BENCHMARK(BM_WrappedLongLineText)
    ->ArgName("MB")
    ->Arg(1)
    ->Arg(8)
    ->Arg(32)
    ->Unit(benchmark::kMillisecond);

// The runs of styles of every page of a wrapped line of range(0) megabytes, cut as the PDF
// writer cuts them ahead: linear in the line's length too, the line read once and each page
// keeping only the runs of its rows.
void BM_WrappedLongLineEmphasis(benchmark::State& state)
{
    CLongLineListing listing(static_cast<std::size_t>(state.range(0)));
    CBrevoliLayout& layout = listing.m_layout;
    CListingSyntax syntax;
    syntax.Build(listing.m_doc.GetSourceBytes());
    layout.m_print.m_pSyntax = &syntax;
    layout.m_settings.m_nEmphasis = EMPHASIS_BOLD;
    layout.Paginate();
    const CPageComposer composer = layout.Composer();
    CCppLexer lexer(syntax.Lexer());
    CEmphasisRuns cutter;
    CPageEmphasis page;
    for (auto _ : state)
    {
        for (int nPage = 1; nPage <= layout.m_pages.m_nPageCount; ++nPage)
            composer.CutPageEmphasis(nPage, lexer, cutter, page);
        benchmark::DoNotOptimize(page.Runs(1).size());
    }
    state.SetBytesProcessed(state.iterations() * (state.range(0) << 20));
    state.counters["pages"] = layout.m_pages.m_nPageCount;
}
BENCHMARK(BM_WrappedLongLineEmphasis)
    ->ArgName("MB")
    ->Arg(1)
    ->Arg(8)
    ->Arg(32)
    ->Unit(benchmark::kMillisecond);
} // namespace
