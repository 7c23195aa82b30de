#include "BenchSources.h"

#include "core/listing/BrevoliDoc.h"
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

// The real code of a line count, loaded once as a listing.
const CBrevoliDoc& RealCodeListing(int nLines)
{
    static std::map<int, CBrevoliDoc> s_docs;
    auto it = s_docs.find(nLines);
    if (it == s_docs.end())
    {
        it = s_docs.try_emplace(nLines).first;
        it->second.DeleteContents();
        it->second.Serialize(CSourceText(RealCodeSource(nLines)));
    }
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

// The same on real code as the loader leaves it (the lines with tabs kept in the file), 1M and
// 2M lines of the libstdc++ headers; the listing is copied back before each pass.
static void BM_OmitUnmodifiedFunctionsRealCode(benchmark::State& state)
{
    const int nLines = static_cast<int>(state.range(0));
    const CBrevoliDoc& doc = RealCodeListing(nLines);
    if (doc.m_lines.IsEmpty())
        return state.SkipWithError("no libstdc++ headers for the real code");
    int nRemoved = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        CBrevoliDoc copy;
        copy.DeleteContents();
        CSourceText text(std::string(doc.GetSourceBytes()));
        copy.Serialize(std::move(text));
        state.ResumeTiming();
        nRemoved = OmitUnmodifiedFunctions(copy.m_lines);
        benchmark::DoNotOptimize(nRemoved);
        state.PauseTiming();
        copy.DeleteContents();
        state.ResumeTiming();
    }
    state.counters["removed"] = nRemoved;
    state.SetComplexityN(nLines);
}
BENCHMARK(BM_OmitUnmodifiedFunctionsRealCode)
    ->Arg(1'000'000)
    ->Arg(2'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
