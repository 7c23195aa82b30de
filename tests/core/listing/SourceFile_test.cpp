#include "listing/SourceFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// A fresh directory under the system's temporary folder, removed with everything in it.
class CTempDir
{
public:
    CTempDir()
    {
        std::string strTemplate = (fs::temp_directory_path() / "brevoli-src-XXXXXX").string();
        m_path = ::mkdtemp(strTemplate.data());
    }
    ~CTempDir()
    {
        std::error_code ec;
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(m_path, ec);
    }
    std::string Write(const char* pszName, const std::string& strBytes) const
    {
        std::string strPath = (m_path / pszName).string();
        std::ofstream(strPath, std::ios::binary) << strBytes;
        return strPath;
    }
    fs::path m_path;
};

TEST(ReadSourceFile, ReadsEveryByteUnchanged)
{
    CTempDir dir;
    const std::string bytes("a\r\nb\rc\0d\xff\n", 11);
    CSourceText text;
    ASSERT_EQ(ReadSourceFile(dir.Write("bytes.cpp", bytes), text), EOpenError::None);
    EXPECT_EQ(text.View(), bytes);
}

TEST(ReadSourceFile, EmptyFileGivesNoBytes)
{
    CTempDir dir;
    CSourceText text("old");
    ASSERT_EQ(ReadSourceFile(dir.Write("empty.cpp", ""), text), EOpenError::None);
    EXPECT_EQ(text.Size(), 0u);
}

TEST(ReadSourceFile, FailuresLeaveTheTextAlone)
{
    CTempDir dir;
    CSourceText text("old");
    EXPECT_EQ(ReadSourceFile((dir.m_path / "missing.cpp").string(), text), EOpenError::NotFound);
    EXPECT_EQ(ReadSourceFile((dir.m_path / "missing" / "a.cpp").string(), text),
              EOpenError::NotFound);
    EXPECT_EQ(ReadSourceFile(dir.m_path.string(), text), EOpenError::AccessDenied);
    const std::string strFile = dir.Write("plain.cpp", "x");
    EXPECT_EQ(ReadSourceFile(strFile + "/below", text), EOpenError::NotFound);
    EXPECT_EQ(text.View(), "old");
}

TEST(ReadSourceFile, UnreadableFileIsAccessDenied)
{
    // The superuser reads a file whatever its mode bits say, so the case cannot be made there.
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root: a mode of 000 does not stop reading";
    CTempDir dir;
    const std::string strPath = dir.Write("locked.cpp", "x");
    ::chmod(strPath.c_str(), 0);
    CSourceText text;
    EXPECT_EQ(ReadSourceFile(strPath, text), EOpenError::AccessDenied);
}

TEST(FormatOpenError, NamesTheCauseAndThePath)
{
    const std::string strPath = "/tmp/dossier 100%1/essai.cpp";
    EXPECT_EQ(FormatOpenError(EOpenError::NotFound, strPath),
              "Impossible de trouver /tmp/dossier 100%1/essai.cpp.");
    EXPECT_EQ(FormatOpenError(EOpenError::AccessDenied, strPath),
              "L'accès à /tmp/dossier 100%1/essai.cpp a été refusé.");
    EXPECT_EQ(FormatOpenError(EOpenError::SharingViolation, strPath),
              "Une violation de partage s'est produite lors de l'accès à "
              "/tmp/dossier 100%1/essai.cpp.");
    EXPECT_EQ(FormatOpenError(EOpenError::ReadFailed, strPath),
              "Une erreur s'est produite lors de la lecture de /tmp/dossier 100%1/essai.cpp.");
    EXPECT_EQ(FormatOpenError(EOpenError::OutOfMemory, strPath),
              "Mémoire insuffisante pour ouvrir /tmp/dossier 100%1/essai.cpp.");
    EXPECT_EQ(FormatOpenError(EOpenError::Generic, strPath), "L'ouverture du document a échoué.");
}
} // namespace

namespace
{
// Writes the bytes into a stream from another thread and gives its reading end; a stream
// socket, so that the writer sees the reader leave without a SIGPIPE.
class CPipeSource
{
public:
    explicit CPipeSource(std::string strBytes, bool bEndless = false)
    {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        m_nRead = fds[0];
        const int nWrite = fds[1];
        m_writer = std::thread(
            [nWrite, strBytes = std::move(strBytes), bEndless]
            {
                do
                {
                    std::size_t nDone = 0;
                    while (nDone < strBytes.size())
                    {
                        const ssize_t n = ::send(nWrite, strBytes.data() + nDone,
                                                 strBytes.size() - nDone, MSG_NOSIGNAL);
                        if (n <= 0)
                        {
                            ::close(nWrite);
                            return;
                        }
                        nDone += static_cast<std::size_t>(n);
                    }
                } while (bEndless);
                ::close(nWrite);
            });
    }
    ~CPipeSource()
    {
        ::close(m_nRead);
        m_writer.join();
    }
    int Fd() const { return m_nRead; }

private:
    int m_nRead = -1;
    std::thread m_writer;
};
} // namespace

TEST(ReadSourceStream, PipeIsReadToItsEndWithinTheLimit)
{
    std::string strBytes;
    for (int i = 0; i < 50000; ++i)
        strBytes += "ligne " + std::to_string(i) + "\n";
    struct CRow
    {
        const char* m_szName;
        std::size_t m_nLimit;
        EOpenError m_expected;
    };
    for (const CRow& row : {CRow{"far under the limit", strBytes.size() * 4, EOpenError::None},
                            CRow{"exactly the limit", strBytes.size(), EOpenError::None},
                            CRow{"one byte over", strBytes.size() - 1, EOpenError::NoEnd}})
    {
        CPipeSource pipe(strBytes);
        CSourceText text("old");
        EXPECT_EQ(ReadSourceStream(pipe.Fd(), text, 0, row.m_nLimit), row.m_expected)
            << row.m_szName;
        EXPECT_EQ(text.View(), row.m_expected == EOpenError::None ? std::string_view(strBytes)
                                                                  : std::string_view("old"))
            << row.m_szName;
    }
}

TEST(ReadSourceStream, EndlessInputStopsAtTheLimit)
{
    CPipeSource pipe(std::string(4096, 'x'), true);
    CSourceText text;
    EXPECT_EQ(ReadSourceStream(pipe.Fd(), text, 0, 1 << 20), EOpenError::NoEnd);
    EXPECT_EQ(FormatOpenError(EOpenError::NoEnd, "/dev/zero"),
              "La lecture de /dev/zero a été arrêtée : l'entrée dépasse 1 Gio sans finir (une "
              "entrée sans fin, comme /dev/zero ?).");
}

TEST(ReadSourceFile, OnlyRegularFilesWhereAsked)
{
    CTempDir dir;
    const std::string strFifo = (dir.m_path / "pipe.cpp").string();
    ASSERT_EQ(::mkfifo(strFifo.c_str(), 0600), 0);
    CSourceText text("old");
    // No writer: opening must not wait.
    EXPECT_EQ(ReadSourceFile(strFifo, text, ESourceOpen::RegularOnly), EOpenError::NotAFile);
    EXPECT_EQ(ReadSourceFile("/dev/null", text, ESourceOpen::RegularOnly), EOpenError::NotAFile);
    EXPECT_EQ(text.View(), "old");
    EXPECT_EQ(ReadSourceFile(dir.Write("a.cpp", "int a;\n"), text, ESourceOpen::RegularOnly),
              EOpenError::None);
    EXPECT_EQ(text.View(), "int a;\n");
    EXPECT_EQ(ReadSourceFile("/dev/null", text), EOpenError::None);
    EXPECT_EQ(text.Size(), 0u);
}

TEST(ReadSourceDescriptor, ReadsAPipeToItsEndInDoublingSteps)
{
    // More than the first step of 64 KiB, written by a thread while the reader reads.
    std::string strBytes;
    for (int i = 0; strBytes.size() < 200000; ++i)
    {
        strBytes += "ligne ";
        strBytes += std::to_string(i);
        strBytes.append("\r\n\t\0x\n", 6);
    }
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::thread writer(
        [&]
        {
            std::size_t nDone = 0;
            while (nDone < strBytes.size())
            {
                const ssize_t n = ::write(fds[1], strBytes.data() + nDone,
                                          std::min<std::size_t>(4096, strBytes.size() - nDone));
                if (n <= 0)
                    break;
                nDone += static_cast<std::size_t>(n);
            }
            ::close(fds[1]);
        });
    CSourceText text;
    const EOpenError error = ReadSourceDescriptor(fds[0], text);
    writer.join();
    ::close(fds[0]);
    ASSERT_EQ(error, EOpenError::None);
    EXPECT_EQ(text.View(), strBytes);

    // An empty pipe gives an empty text.
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[1]);
    CSourceText empty("old");
    EXPECT_EQ(ReadSourceDescriptor(fds[0], empty), EOpenError::None);
    EXPECT_EQ(empty.Size(), 0u);
    ::close(fds[0]);
}
