#include "BenchSources.h"

#include "core/listing/FunctionFilter.h"
#include "core/listing/LineArray.h"
#include "core/listing/LineReader.h"

#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace
{
// The generated listing for a line count, made once.
const std::string& FilterListing(int nLines)
{
    static std::map<int, std::string> s_texts;
    auto it = s_texts.find(nLines);
    if (it == s_texts.end())
        it = s_texts.emplace(nLines, GenerateFilterListing(nLines)).first;
    return it->second;
}

// Fills a listing whose lines point into the text, without copying it.
void FillListing(const std::string& text, CLineArray& lines)
{
    lines.RemoveAll();
    lines.Reserve(CLineReader::CountLinesAtMost(text));
    CLineReader reader(text);
    std::string_view line;
    while (reader.ReadString(line))
        lines.AddView(line);
}
} // namespace

// The filter on 1,000,000 lines holding 20,000 functions with braces in column 1 (and as many
// with indented braces), then on twice as much: the time should double.
static void BM_OmitUnmodifiedFunctions(benchmark::State& state)
{
    const int nLines = static_cast<int>(state.range(0));
    const std::string& text = FilterListing(nLines);
    CLineArray lines;
    int nRemoved = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        FillListing(text, lines);
        state.ResumeTiming();
        nRemoved = OmitUnmodifiedFunctions(lines);
        benchmark::DoNotOptimize(nRemoved);
    }
    state.counters["removed"] = nRemoved;
    state.counters["functions_col1"] = nLines / 50;
    state.SetComplexityN(nLines);
}
BENCHMARK(BM_OmitUnmodifiedFunctions)
    ->Arg(1'000'000)
    ->Arg(2'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
