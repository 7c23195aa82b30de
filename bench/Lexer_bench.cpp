#include "BenchSources.h"

#include "core/listing/BrevoliDoc.h"
#include "core/syntax/ListingSyntax.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
constexpr int kLexerLines = 200'000;

// The lexer's source: the loader's generated one, or as many lines of real code.
const std::string& LexerSource(EBenchSource source)
{
    static const std::string s_generated = GenerateLoaderSource(kLexerLines);
    static const std::string s_real = RealCodeSource(kLexerLines);
    return source == EBenchSource::RealCode ? s_real : s_generated;
}

// The lexer's pass over the whole file, in one reading, that records the state at the start of
// every line.
void BM_LexerStatesOfFile(benchmark::State& state, EBenchSource source)
{
    const std::string& text = LexerSource(source);
    if (text.empty())
        return state.SkipWithError("no libstdc++ headers for the real code");
    CListingSyntax syntax;
    for (auto _ : state)
    {
        syntax.Build(text, 1);
        benchmark::DoNotOptimize(syntax.FileLineCount());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK_CAPTURE(BM_LexerStatesOfFile, real_code, EBenchSource::RealCode)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LexerStatesOfFile, generated, EBenchSource::Generated)
    ->Unit(benchmark::kMillisecond);

// The same states read as the export reads them: in pieces on several threads, then joined
// (wall clock).
void BM_LexerStatesOfFileInPieces(benchmark::State& state, EBenchSource source)
{
    const std::string& text = LexerSource(source);
    if (text.empty())
        return state.SkipWithError("no libstdc++ headers for the real code");
    CListingSyntax syntax;
    for (auto _ : state)
    {
        syntax.Build(text);
        benchmark::DoNotOptimize(syntax.FileLineCount());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK_CAPTURE(BM_LexerStatesOfFileInPieces, real_code, EBenchSource::RealCode)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LexerStatesOfFileInPieces, generated, EBenchSource::Generated)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The classes of every byte of every listing line, each line read from its file line's state:
// what page composition asks for a whole listing with emphasis on.
void BM_LexerClassesOfListing(benchmark::State& state, EBenchSource source)
{
    const std::string& text = LexerSource(source);
    if (text.empty())
        return state.SkipWithError("no libstdc++ headers for the real code");
    CBrevoliDoc doc;
    if (doc.Serialize(CSourceText(text)) != EOpenError::None)
    {
        state.SkipWithError("the listing could not be loaded");
        return;
    }
    CListingSyntax syntax;
    syntax.Build(text);
    std::vector<ESyntaxClass> classes;
    std::int64_t nBytes = 0;
    for (int i = 0; i < doc.m_lines.GetSize(); ++i)
        nBytes += static_cast<std::int64_t>(doc.m_lines.GetLineSize(i));
    // Each line read as the walker reads it: a line with tabs expanded into a buffer.
    std::string strLine;
    for (auto _ : state)
    {
        for (int i = 0; i < doc.m_lines.GetSize(); ++i)
        {
            const std::string_view line = doc.m_lines.Read(i, strLine);
            if (classes.size() < line.size())
                classes.resize(line.size());
            syntax.ClassifyLine(line, doc.m_lines.GetFileLine(i), classes.data());
        }
        benchmark::DoNotOptimize(classes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * nBytes);
}
BENCHMARK_CAPTURE(BM_LexerClassesOfListing, real_code, EBenchSource::RealCode)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LexerClassesOfListing, generated, EBenchSource::Generated)
    ->Unit(benchmark::kMillisecond);
} // namespace
