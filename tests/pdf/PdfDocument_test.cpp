// The document layer's compression threads under a memory limit, as in a container: no thread
// can be made, or a worker runs out of memory. Each run is a child process with its own limit.
#include "pdf/PdfDocument.h"

#include "support/core/ProcessLimits.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// Exit statuses of the children, which are forked from a process without threads.
constexpr int kFinished = 3;
constexpr int kOutOfMemory = 4;

std::string Content(int nPage)
{
    return "BT /F0 9 Tf 20 800 Td (page " + std::to_string(nPage) + ") Tj ET\n";
}

// Writes nPages small pages on nThreads threads, with the address space limited once the
// document is made when bLimit; returns true when the file was finished.
bool WriteSmallDocument(const fs::path& path, unsigned nThreads, int nPages, bool bLimit)
{
    CPdfDocument doc(nThreads);
    if (!doc.Open(path.string()))
        return false;
    // A thread's stack alone is more than this.
    if (bLimit)
        LimitAddressSpace(4);
    for (int nPage = 0; nPage < nPages; ++nPage)
        doc.AddPage(Content(nPage));
    CPdfObjectBuilder mediaBox;
    mediaBox.BeginArray().Int(0).Int(0).Int(595).Int(842).EndArray();
    CPdfObjectBuilder empty;
    empty.BeginDict().EndDict();
    return doc.Finish(mediaBox, empty, empty);
}

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class PdfDocumentLimits : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (kSanitized)
            GTEST_SKIP() << "the sanitizers reserve more address space than the limits";
        m_dir = fs::temp_directory_path() / ("brevoli-pdfdoc-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    fs::path m_dir;
};

TEST_F(PdfDocumentLimits, NoThreadCanBeMadeAndTheCallingThreadCompresses)
{
    const fs::path reference = m_dir / "reference.pdf";
    ASSERT_TRUE(WriteSmallDocument(reference, 0, 300, false));
    const fs::path limited = m_dir / "limited.pdf";
    EXPECT_EXIT(std::_Exit(WriteSmallDocument(limited, 3, 300, true) ? kFinished : 1),
                ::testing::ExitedWithCode(kFinished), "");
    // The same bytes as without threads.
    const std::string strLimited = ReadAll(limited);
    EXPECT_FALSE(strLimited.empty());
    EXPECT_TRUE(strLimited == ReadAll(reference));
}

TEST_F(PdfDocumentLimits, AWorkerOutOfMemoryThrowsOnTheCallingThread)
{
    const fs::path path = m_dir / "worker.pdf";
    auto run = [&]()
    {
        // One arena for every thread, so that the workers' memory counts against the limit
        // instead of coming from arenas reserved beforehand.
        ::mallopt(M_ARENA_MAX, 1);
        try
        {
            CPdfDocument doc(2);
            if (!doc.Open(path.string()))
                return 1;
            // Two batches of small pages: the workers are running, with their memory.
            for (int nPage = 0; nPage < 128; ++nPage)
                doc.AddPage(Content(nPage));
            // A third batch of large pages whose compressed copies do not fit in what is left.
            const std::string strLarge(1 << 20, 'q');
            for (int nPage = 0; nPage < 63; ++nPage)
                doc.AddPage(strLarge);
            LimitAddressSpace(16);
            doc.AddPage(strLarge);
            doc.FlushPages();
            return 2;
        }
        catch (const std::bad_alloc&)
        {
            return kOutOfMemory;
        }
    };
    EXPECT_EXIT(std::_Exit(run()), ::testing::ExitedWithCode(kOutOfMemory), "");
}
} // namespace
