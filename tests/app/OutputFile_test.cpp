/*
 * Checks that an output path naming the source is refused however it is spelled, and that an
 * output file takes its new contents at a successful commit or else keeps its old ones. Each test
 * follows the same order of calls: Resolve with the output and source paths, Open, writing, then
 * Commit with the closing mark the bytes must end with. Writing goes through Write, through the
 * path from PathForEngine or through the descriptor from DescriptorForWriter. The last suite
 * repeats the two latter ways in a forked child with /proc unmounted, which hands its result back
 * as an exit code.
 */
#include "app/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <ostream>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// alike to the callers.
std::string ReadAll(const std::string& strPath)
{
    QFile file(QString::fromStdString(strPath));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// Each test gets a fresh directory that already holds demo.cpp, so counts of the files in it
// include the source.
class OutputFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_strSource = Path("demo.cpp");
        Write(m_strSource, "int x;\n");
    }

    std::string Path(const char* pszName) const
    {
        return m_dir.filePath(QString::fromUtf8(pszName)).toStdString();
    }

    // ASSERT_TRUE returns from this function alone, which must therefore be void: after a failed
    // open the calling test is marked failed but runs on.
    static void Write(const std::string& strPath, const std::string& strBytes)
    {
        QFile file(QString::fromStdString(strPath));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(strBytes.data(), static_cast<qint64>(strBytes.size()));
    }

    QTemporaryDir m_dir;
    std::string m_strSource;
};
} // namespace

TEST_F(OutputFileTest, TheSourceIsFoundWhateverTheSpelling)
{
    // The symbolic link leads to the source by another path, while the hard link is a second name
    // of the same inode, which no comparison of path texts could tell.
    ASSERT_EQ(::symlink(m_strSource.c_str(), Path("link.cpp").c_str()), 0);
    ASSERT_EQ(::link(m_strSource.c_str(), Path("hard.cpp").c_str()), 0);
    // The folder must exist for the system to follow "sub/../demo.cpp"; it also serves as the row
    // whose output is a directory.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("sub")));
    Write(Path("other.pdf"), "%PDF");
    struct CRow
    {
        std::string m_strOut;
        COutputFile::EResolve m_expected;
    };
    const CRow rows[] = {
        {m_strSource, COutputFile::EResolve::IsSource},
        {Path("link.cpp"), COutputFile::EResolve::IsSource},
        {Path("hard.cpp"), COutputFile::EResolve::IsSource},
        {Path("sub/../demo.cpp"), COutputFile::EResolve::IsSource},
        {Path("./demo.cpp"), COutputFile::EResolve::IsSource},
        {Path("other.pdf"), COutputFile::EResolve::Ok},
        {Path("new.pdf"), COutputFile::EResolve::Ok},
        {Path("sub/"), COutputFile::EResolve::Failed},
        {"", COutputFile::EResolve::Failed},
    };
    for (const CRow& row : rows)
    {
        COutputFile output;
        EXPECT_EQ(output.Resolve(row.m_strOut, m_strSource), row.m_expected) << row.m_strOut;
    }
    COutputFile output;
    EXPECT_EQ(output.Resolve(Path("link.cpp"), m_strSource), COutputFile::EResolve::IsSource);
    EXPECT_EQ(output.ErrorText(), COutputFile::OutputIsSourceText(Path("link.cpp")));
    EXPECT_EQ(COutputFile::OutputIsSourceText("/a/demo.cpp"),
              "Le fichier de sortie « /a/demo.cpp » est le fichier source : Brevoli n'écrit "
              "jamais dans le fichier source.");
}

TEST_F(OutputFileTest, AnAbandonedOutputLeavesTheOldFile)
{
    const std::string strOut = Path("pages.txt");
    Write(strOut, "ancien");
    {
        COutputFile output;
        ASSERT_EQ(output.Resolve(strOut, m_strSource), COutputFile::EResolve::Ok);
        ASSERT_TRUE(output.Open());
        ASSERT_TRUE(output.Write("nouveau", 7));
        EXPECT_TRUE(output.ReplacesTarget());
        // Dropped without Commit, as when an export fails half-way.
    }
    EXPECT_EQ(ReadAll(strOut), "ancien");
    // The two files are demo.cpp and pages.txt; hidden ones are counted so that a leftover
    // temporary with a dot name would show too.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    COutputFile output;
    ASSERT_EQ(output.Resolve(strOut, m_strSource), COutputFile::EResolve::Ok);
    ASSERT_TRUE(output.Open());
    ASSERT_TRUE(output.Write("nouveau", 7));
    // A writer's closing mark that is missing fails the commit.
    EXPECT_FALSE(output.Commit("%%EOF"));
    EXPECT_EQ(ReadAll(strOut), "ancien");
    EXPECT_NE(output.ErrorText().find("pas pu être écrites en entier"), std::string::npos)
        << output.ErrorText();
}

TEST_F(OutputFileTest, AnEngineWritesThroughThePathItIsGiven)
{
    const std::string strOut = Path("pages.pdf");
    COutputFile output;
    ASSERT_EQ(output.Resolve(strOut, m_strSource), COutputFile::EResolve::Ok);
    ASSERT_TRUE(output.Open());
    const std::string strEngine = output.PathForEngine();
    ASSERT_FALSE(strEngine.empty());
    // The helper opens the path by name, truncates it and closes it on return, so all the bytes
    // are written before Commit looks for the closing mark.
    Write(strEngine, "%PDF-1.4\n...\n%%EOF\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(strOut))) << "nothing before the commit";
    ASSERT_TRUE(output.Commit("%%EOF")) << output.ErrorText();
    EXPECT_EQ(ReadAll(strOut), "%PDF-1.4\n...\n%%EOF\n");
}

namespace
{
// How a writer reaches the output in a row without /proc.
enum class EWriter
{
    Engine,     // opens the path it is given, truncating it
    Descriptor, // writes into the descriptor it is given
};

struct CNoProcCase
{
    const char* m_szIntent;
    EWriter m_eWriter;
    bool m_bOldFile;       // an old output exists and must be replaced whole, or kept
    const char* m_szPages; // what the writer writes
    bool m_bCommitted;     // Commit("%%EOF") succeeds
};

// GoogleTest finds this overload by its name and prints the row's intent in its messages instead
// of the raw bytes of the struct.
void PrintTo(const CNoProcCase& row, std::ostream* pOut)
{
    *pOut << row.m_szIntent;
}

// What the child without /proc ends with.
constexpr int kCommitted = 0;
constexpr int kNotCommitted = 1;
// The child could not resolve, open or fully write the output, so Commit was not reached.
constexpr int kNoWriter = 2;
// Kept apart from the other codes so that the parent skips the test instead of failing it.
constexpr int kNoNamespace = 77;

// Runs the row in a child that has a mount namespace of its own with /proc unmounted, and
// returns how it ended: one of the codes above.
int RunWithoutProc(const CNoProcCase& row, const std::string& strOut, const std::string& strSource)
{
    // The unmount has to happen in a child, or the test process would lose its own /proc. The
    // child leaves through _exit, which runs no destructors and none of the exit handlers copied
    // from the parent; what a failed Commit leaves on disk is therefore seen without the help of
    // the destructor of COutputFile.
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        // Private first, so that the unmount stays in the child's namespace.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::umount2("/proc", MNT_DETACH) != 0)
            ::_exit(kNoNamespace);
        // Created after the unmount, so that every step of the output, from Resolve on, runs
        // without /proc.
        COutputFile output;
        if (output.Resolve(strOut, strSource) != COutputFile::EResolve::Ok || !output.Open())
            ::_exit(kNoWriter);
        const std::string strPages = row.m_szPages;
        int nFd = -1;
        if (row.m_eWriter == EWriter::Engine)
        {
            const std::string strPath = output.PathForEngine();
            nFd = strPath.empty() ? -1 : ::open(strPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        }
        else
            nFd = ::fcntl(output.DescriptorForWriter(), F_DUPFD_CLOEXEC, 0);
        // A short write counts as a failure too, so a refused commit cannot come from pages cut by
        // the test itself.
        if (nFd < 0 ||
            ::write(nFd, strPages.data(), strPages.size()) !=
                static_cast<ssize_t>(strPages.size()) ||
            ::close(nFd) != 0)
            ::_exit(kNoWriter);
        ::_exit(output.Commit("%%EOF") ? kCommitted : kNotCommitted);
    }
    int nStatus = 0;
    // A failed fork or wait, or a child killed by a signal, gives -1, which equals none of the
    // codes and so fails the test's comparison.
    if (pid < 0 || ::waitpid(pid, &nStatus, 0) != pid || !WIFEXITED(nStatus))
        return -1;
    return WEXITSTATUS(nStatus);
}

class OutputFileWithoutProc : public ::testing::TestWithParam<CNoProcCase>
{
};
} // namespace

// The window's print engine opens a path and the PDF writer takes a descriptor: without /proc
// neither can be handed /proc/self/fd/N, and the old output is still replaced whole or kept.
TEST_P(OutputFileWithoutProc, TheOutputIsReplacedWholeOrKept)
{
    const CNoProcCase& row = GetParam();
    // Being the superuser may not be enough, as in a container without the right to mount; that
    // case is skipped further down by the child's exit code.
    if (::geteuid() != 0)
        GTEST_SKIP() << "a mount namespace of its own needs the superuser";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string strSource = dir.filePath(QStringLiteral("demo.cpp")).toStdString();
    const std::string strOut = dir.filePath(QStringLiteral("pages.pdf")).toStdString();
    for (const auto& [strPath, strBytes] :
         {std::pair{strSource, std::string("int x;\n")}, std::pair{strOut, std::string("ancien")}})
    {
        if (strPath == strOut && !row.m_bOldFile)
            continue;
        QFile file(QString::fromStdString(strPath));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(strBytes.data(), static_cast<qint64>(strBytes.size()));
    }

    const int nEnd = RunWithoutProc(row, strOut, strSource);
    if (nEnd == kNoNamespace)
        GTEST_SKIP() << "/proc cannot be unmounted in a namespace here";
    ASSERT_NE(nEnd, kNoWriter) << "the writer could not reach the output";
    EXPECT_EQ(nEnd, row.m_bCommitted ? kCommitted : kNotCommitted);
    // A refused commit with no old file expects an empty string, which is what ReadAll gives for a
    // missing file.
    EXPECT_EQ(ReadAll(strOut), row.m_bCommitted ? std::string(row.m_szPages)
                               : row.m_bOldFile ? std::string("ancien")
                                                : std::string());
    // The source is one file and the output, new or old, the second; a refused commit with no old
    // file would leave the source alone.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(),
              row.m_bCommitted || row.m_bOldFile ? 2 : 1)
        << "a temporary file was left";
}

// The third row's pages stop at "..." without %%EOF, so Commit must refuse them and "ancien" must
// remain.
const CNoProcCase kNoProcCases[] = {
    {"EngineReplacesTheOldFile", EWriter::Engine, true, "%PDF-1.4\n...\n%%EOF\n", true},
    {"EngineMakesANewFile", EWriter::Engine, false, "%PDF-1.4\n...\n%%EOF\n", true},
    {"EnginePagesWithoutTheirEndKeepTheOldFile", EWriter::Engine, true, "%PDF-1.4\n...", false},
    {"DescriptorReplacesTheOldFile", EWriter::Descriptor, true, "%PDF-1.4\n...\n%%EOF\n", true},
};

// The intents become parts of the test names, so they must be unique and hold just letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, OutputFileWithoutProc, ::testing::ValuesIn(kNoProcCases),
                         [](const auto& testInfo)
                         { return std::string(testInfo.param.m_szIntent); });
