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

const std::string& LexerSource()
{
    static const std::string s_text = GenerateLoaderSource(kLexerLines);
    return s_text;
}

// The lexer's pass over the whole file, in one reading, that records the state at the start of
// every line.
void BM_LexerStatesOfFile(benchmark::State& state)
{
    const std::string& text = LexerSource();
    CListingSyntax syntax;
    for (auto _ : state)
    {
        syntax.Build(text, 1);
        benchmark::DoNotOptimize(syntax.FileLineCount());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_LexerStatesOfFile)->Unit(benchmark::kMillisecond);

// The same states read as the export reads them: in pieces on several threads, then joined
// (wall clock).
void BM_LexerStatesOfFileInPieces(benchmark::State& state)
{
    const std::string& text = LexerSource();
    CListingSyntax syntax;
    for (auto _ : state)
    {
        syntax.Build(text);
        benchmark::DoNotOptimize(syntax.FileLineCount());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_LexerStatesOfFileInPieces)->Unit(benchmark::kMillisecond)->UseRealTime();

// The classes of every byte of every listing line, each line read from its file line's state:
// what page composition asks for a whole listing with emphasis on.
void BM_LexerClassesOfListing(benchmark::State& state)
{
    const std::string& text = LexerSource();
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
        nBytes += static_cast<std::int64_t>(doc.m_lines[i].size());
    for (auto _ : state)
    {
        for (int i = 0; i < doc.m_lines.GetSize(); ++i)
        {
            const std::string_view line = doc.m_lines[i];
            if (classes.size() < line.size())
                classes.resize(line.size());
            syntax.ClassifyLine(line, doc.m_lines.GetFileLine(i), classes.data());
        }
        benchmark::DoNotOptimize(classes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * nBytes);
}
BENCHMARK(BM_LexerClassesOfListing)->Unit(benchmark::kMillisecond);
} // namespace
