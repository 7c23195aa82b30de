#include "BenchSources.h"

#include "core/listing/BrevoliDoc.h"
#include "core/syntax/FunctionFinder.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace
{
constexpr int kFinderLines = 200'000;

// The function definitions of a listing loaded from text, as the PDF export's bookmarks ask
// for them: the loader's source (a function every 15 lines or so) or the large source of
// bench/make_large_source.sh (declarations and comments, no function).
void FindInListing(benchmark::State& state, const std::string& text)
{
    if (text.empty())
        return state.SkipWithError("no libstdc++ headers for the real code");
    CBrevoliDoc doc;
    if (doc.Serialize(CSourceText(text)) != EOpenError::None)
    {
        state.SkipWithError("the listing could not be loaded");
        return;
    }
    std::size_t nFunctions = 0;
    for (auto _ : state)
    {
        nFunctions = FindListingFunctions(doc.m_lines).size();
        benchmark::DoNotOptimize(nFunctions);
    }
    state.counters["functions"] = static_cast<double>(nFunctions);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

void BM_FindListingFunctions(benchmark::State& state)
{
    static const std::string s_text = GenerateLoaderSource(kFinderLines);
    FindInListing(state, s_text);
}
BENCHMARK(BM_FindListingFunctions)->Unit(benchmark::kMillisecond);

void BM_FindListingFunctionsLargeSource(benchmark::State& state)
{
    static const std::string s_text = GenerateLargeSource(kFinderLines);
    FindInListing(state, s_text);
}
BENCHMARK(BM_FindListingFunctionsLargeSource)->Unit(benchmark::kMillisecond);

// The same on real code.
void BM_FindListingFunctionsRealCode(benchmark::State& state)
{
    static const std::string s_text = RealCodeSource(kFinderLines);
    FindInListing(state, s_text);
}
BENCHMARK(BM_FindListingFunctionsRealCode)->Unit(benchmark::kMillisecond);

// The same search on the bytes of a source, as the selection of changed functions asks for it.
void BM_FindSourceFunctions(benchmark::State& state, EBenchSource source)
{
    static const std::string s_generated = GenerateLoaderSource(kFinderLines);
    static const std::string s_real = RealCodeSource(kFinderLines);
    const std::string& text = source == EBenchSource::RealCode ? s_real : s_generated;
    if (text.empty())
        return state.SkipWithError("no libstdc++ headers for the real code");
    std::size_t nFunctions = 0;
    for (auto _ : state)
    {
        nFunctions = FindSourceFunctions(text).size();
        benchmark::DoNotOptimize(nFunctions);
    }
    state.counters["functions"] = static_cast<double>(nFunctions);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK_CAPTURE(BM_FindSourceFunctions, real_code, EBenchSource::RealCode)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindSourceFunctions, generated, EBenchSource::Generated)
    ->Unit(benchmark::kMillisecond);
} // namespace
