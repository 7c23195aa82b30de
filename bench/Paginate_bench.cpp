// Pagination of a large listing in every break mode.
#include "BenchSources.h"

#include "core/listing/BrevoliDoc.h"
#include "core/listing/LineArray.h"
#include "core/paging/Paginate.h"
#include "core/settings/LayoutSettings.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace
{
// A listing that looks like C++: functions with bodies, comments, blank lines, banners, the odd
// separator and explicit break. The same listing for every run.
const CLineArray& Listing()
{
    // Built once, on the first call, by the lambda; later calls return the same object, so the
    // reference stays valid for the whole run.
    static const CLineArray s_lines = []
    {
        const char* const pattern[] = {
            "/**** Fonction ****************************************/",
            "// Calcule la somme des elements.",
            "int Somme(const int* pValues, int nCount)",
            "{",
            "    int nTotal = 0;",
            "    for (int i = 0; i < nCount; ++i)",
            "        nTotal += pValues[i];",
            "",
            "    return nTotal;",
            "}",
            "",
            "static int s_nCompteur = 0;",
            "",
            "//////////////////////////////////////////////////////////",
            "void Suivant()",
            "{",
            "    ++s_nCompteur;",
            "}",
            "",
        };
        CLineArray lines;
        std::uint32_t nSeed = 1;
        for (int i = 0; i < 1000000; ++i)
        {
            nSeed = nSeed * 1664525u + 1013904223u;
            // About one line in 997 becomes a separator. It replaces the pattern line at that
            // index instead of shifting the rest: i = 19 still maps to pattern[0].
            if (nSeed % 997 == 0)
                lines.Add("////");
            else
                lines.Add(pattern[static_cast<std::size_t>(i) % std::size(pattern)]);
        }
        return lines;
    }();
    return s_lines;
}

// A million lines of real code, as the loader leaves them.
const CBrevoliDoc& RealCodeListing()
{
    static const CBrevoliDoc s_doc = []
    {
        CBrevoliDoc doc;
        doc.DeleteContents();
        doc.Serialize(CSourceText(RealCodeSource(1'000'000)));
        return doc;
    }();
    return s_doc;
}

void BM_Paginate(benchmark::State& state, EBenchSource source)
{
    // Only the chosen listing is built, and its construction stays out of the timing because it
    // happens before the loop over state.
    const CLineArray& lines =
        source == EBenchSource::RealCode ? RealCodeListing().m_lines : Listing();
    if (lines.IsEmpty())
        return state.SkipWithError("no libstdc++ headers for the real code");
    const int nMode = static_cast<int>(state.range(0));
    // Declared outside the loop so that one table serves every iteration and its construction is
    // not timed.
    CPageTable table;
    for (auto _ : state)
    {
        Paginate(lines, lines.GetSize(), 66, nMode, table);
        // Makes the result observable, so the optimiser cannot discard the work that produced it.
        benchmark::DoNotOptimize(table.m_pageStart.data());
    }
    // Items are lines: 10 iterations over 1,000,000 lines count as 10,000,000 items.
    state.SetItemsProcessed(state.iterations() * lines.GetSize());
    state.counters["pages"] = table.m_nPageCount;
}
} // namespace

// Each Arg registers a separate run, whose value reaches BM_Paginate as state.range(0).
BENCHMARK_CAPTURE(BM_Paginate, real_code, EBenchSource::RealCode)
    ->ArgName("mode")
    ->Arg(BREAK_ANYWHERE)
    ->Arg(BREAK_BLANK_OR_STAR)
    ->Arg(BREAK_BLANK_OR_STAR_OR_SLASH)
    ->Arg(BREAK_STAR_ONLY)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Paginate, generated, EBenchSource::Generated)
    ->ArgName("mode")
    ->Arg(BREAK_ANYWHERE)
    ->Arg(BREAK_BLANK_OR_STAR)
    ->Arg(BREAK_BLANK_OR_STAR_OR_SLASH)
    ->Arg(BREAK_STAR_ONLY)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime(); // a large listing is classed on several threads
