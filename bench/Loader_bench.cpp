#include "BenchSources.h"

#include "core/listing/BrevoliDoc.h"
#include "core/listing/SourceFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace
{
constexpr int kLoaderLines = 1'000'000;

// The loader's source: generated, or as many lines of real code.
const std::string& LoaderSource(EBenchSource source)
{
    static const std::string s_generated = GenerateLoaderSource(kLoaderLines);
    static const std::string s_real = RealCodeSource(kLoaderLines);
    return source == EBenchSource::RealCode ? s_real : s_generated;
}

// Writes the source to a temporary file and returns its path; the file is removed at exit.
std::string LoaderFileOf(EBenchSource source)
{
    const char* const pszKind = source == EBenchSource::RealCode ? "real" : "generated";
    std::string strPath = (std::filesystem::temp_directory_path() /
                           ("brevoli-bench-" + std::to_string(::getpid()) + "-" + pszKind + ".cpp"))
                              .string();
    std::ofstream(strPath, std::ios::binary) << LoaderSource(source);
    // Dated back as a user's sources are: a file changed a moment ago is read, not mapped.
    std::filesystem::last_write_time(strPath, std::filesystem::file_time_type::clock::now() -
                                                  std::chrono::hours(1));
    return strPath;
}

// Writes the source to a temporary file once and returns its path.
const std::string& LoaderFile(EBenchSource source)
{
    static const std::string s_paths[2] = {LoaderFileOf(EBenchSource::Generated),
                                           LoaderFileOf(EBenchSource::RealCode)};
    static const bool s_bRemoved = []
    {
        std::atexit(
            []
            {
                std::remove(s_paths[0].c_str());
                std::remove(s_paths[1].c_str());
            });
        return true;
    }();
    (void)s_bRemoved;
    return s_paths[source == EBenchSource::RealCode ? 1 : 0];
}

// Returns a figure in kB from /proc/self/status ("VmRSS:" or "VmHWM:"), or -1.
long ReadStatusKb(const char* pszField)
{
    std::ifstream status("/proc/self/status");
    std::string strName;
    long nKb = -1;
    while (status >> strName)
    {
        if (strName == pszField)
        {
            status >> nKb;
            return nKb;
        }
        status.ignore(1 << 16, '\n');
    }
    return -1;
}

// Resets the process's peak resident size to its current one; returns false where unsupported.
bool ResetPeakRss()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}
} // namespace

// Times the loads of text cut as split says; making the document and emptying it are not
// counted. The loader splits a large file among threads, so the loader benchmarks are timed by
// the wall clock.
static void TimeLoads(benchmark::State& state, const std::string& text, const CLoadSplit& split)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        CSourceText source(text);
        CBrevoliDoc doc;
        doc.DeleteContents();
        state.ResumeTiming();
        doc.Serialize(std::move(source), kDefaultTabWidth, kMaxSourceLines, split);
        benchmark::DoNotOptimize(doc.m_lines.GetSize());
        state.PauseTiming();
        doc.DeleteContents();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}

// The loader alone, from bytes already in memory (the file read is not counted), cut as a
// batch command cuts it.
static void BM_LoaderSerialize(benchmark::State& state, EBenchSource source)
{
    const std::string& text = LoaderSource(source);
    if (text.empty())
        return state.SkipWithError("no libstdc++ headers for the real code");
    TimeLoads(state, text, CBrevoliDoc::DefaultSplit(text.size()));
    state.counters["lines"] = kLoaderLines;
}
BENCHMARK_CAPTURE(BM_LoaderSerialize, real_code, EBenchSource::RealCode)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LoaderSerialize, generated, EBenchSource::Generated)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same with the work on a given number of threads: 1 reads the file in one piece, as on a
// single core; 2 is a machine of two cores.
static void BM_LoaderSerializeThreads(benchmark::State& state, EBenchSource source)
{
    const std::string& text = LoaderSource(source);
    if (text.empty())
        return state.SkipWithError("no libstdc++ headers for the real code");
    const auto nThreads = static_cast<unsigned>(state.range(0));
    CLoadSplit split = CBrevoliDoc::DefaultSplit(text.size());
    split.m_nThreads = nThreads;
    if (nThreads <= 1)
        split = {};
    TimeLoads(state, text, split);
}
BENCHMARK_CAPTURE(BM_LoaderSerializeThreads, real_code, EBenchSource::RealCode)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LoaderSerializeThreads, generated, EBenchSource::Generated)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Reading the file (from the page cache) and loading it, as an open does; reports the peak
// memory of one open relative to the file's size. Argument 0: the file mapped, as the batch
// commands open it; 1: the file copied, as the window opens it.
static void BM_LoaderOpenFile(benchmark::State& state, EBenchSource source)
{
    if (LoaderSource(source).empty())
        return state.SkipWithError("no libstdc++ headers for the real code");
    const ESourceRead read = state.range(0) == 0 ? ESourceRead::MapWhereSafe : ESourceRead::Copy;
    const std::string& strPath = LoaderFile(source);
    const double fFileBytes = static_cast<double>(LoaderSource(source).size());
    double fPeakRatio = -1;
    for (auto _ : state)
    {
        state.PauseTiming();
#if defined(__GLIBC__)
        // Free heap memory left by earlier benchmarks would otherwise absorb the load's
        // allocations without raising the resident size.
        ::malloc_trim(0);
#endif
        const long nBaseKb = ReadStatusKb("VmRSS:");
        const bool bReset = ResetPeakRss();
        state.ResumeTiming();
        {
            CBrevoliDoc doc;
            doc.DeleteContents();
            CSourceText text;
            if (ReadSourceFile(strPath, text, ESourceOpen::AnyInput, read) != EOpenError::None)
            {
                state.SkipWithError("cannot read the benchmark's file");
                break;
            }
            doc.Serialize(std::move(text));
            benchmark::DoNotOptimize(doc.m_lines.GetSize());
            state.PauseTiming();
            if (bReset && nBaseKb >= 0)
                fPeakRatio =
                    static_cast<double>(ReadStatusKb("VmHWM:") - nBaseKb) * 1024.0 / fFileBytes;
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(fFileBytes));
    state.counters["file_MB"] = fFileBytes / 1e6;
    state.counters["peak_x_file"] = fPeakRatio;
}
BENCHMARK_CAPTURE(BM_LoaderOpenFile, real_code, EBenchSource::RealCode)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LoaderOpenFile, generated, EBenchSource::Generated)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
