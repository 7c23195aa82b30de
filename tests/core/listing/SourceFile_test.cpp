#include "core/listing/SourceFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace
{
namespace fs = std::filesystem;

#ifdef _WIN32
// Both ends in text mode, then the writing end in binary mode: the reader must switch its end
// to binary mode itself to get CRLF and Ctrl-Z back unchanged.
int MakePipe(int fds[2])
{
    const int nResult = ::_pipe(fds, 65536, _O_TEXT);
    if (nResult == 0)
        ::_setmode(fds[1], _O_BINARY);
    return nResult;
}
// A pipe: a write fails, without a signal, once the reader has closed its end.
int MakeStream(int fds[2])
{
    return ::_pipe(fds, 65536, _O_BINARY);
}
long long SendSome(int fd, const char* pBytes, std::size_t nSize)
{
    return ::_write(fd, pBytes, static_cast<unsigned>(std::min<std::size_t>(nSize, 65536)));
}
#else
int MakePipe(int fds[2])
{
    return ::pipe(fds);
}
// A stream socket, so that the writer sees the reader leave without a SIGPIPE.
int MakeStream(int fds[2])
{
    return ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
}
long long SendSome(int fd, const char* pBytes, std::size_t nSize)
{
    return ::send(fd, pBytes, nSize, MSG_NOSIGNAL);
}
#endif

// A fresh directory under the system's temporary folder, removed with everything in it.
class CTempDir
{
public:
    CTempDir()
    {
        std::random_device random;
        do
            m_path = fs::temp_directory_path() / ("brevoli-src-" + std::to_string(random()));
        while (!fs::create_directory(m_path));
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
    // CRLF stays two bytes and a Ctrl-Z does not end the file (as a text-mode read would do).
    CTempDir dir;
    const std::string bytes("a\r\nb\rc\0d\xff\n\x1a\r\nafter", 18);
    CSourceText text;
    ASSERT_EQ(ReadSourceFile(dir.Write("bytes.cpp", bytes), text), EOpenError::None);
    EXPECT_EQ(text.View(), bytes);
}

TEST(ReadSourceFile, PathIsUtf8WhateverTheSystemCodePage)
{
    CTempDir dir;
    const fs::path path = dir.m_path / fs::path(u8"éléments ①.cpp");
    std::ofstream(path, std::ios::binary) << "int x;\n";
    const std::u8string u8Path = path.u8string();
    CSourceText text;
    ASSERT_EQ(ReadSourceFile(std::string(u8Path.begin(), u8Path.end()), text), EOpenError::None);
    EXPECT_EQ(text.View(), "int x;\n");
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
    EXPECT_EQ(ReadSourceFile(dir.m_path.string(), text), EOpenError::Directory);
    const std::string strFile = dir.Write("plain.cpp", "x");
    EXPECT_EQ(ReadSourceFile(strFile + "/below", text), EOpenError::NotFound);
    EXPECT_EQ(text.View(), "old");
}

TEST(ReadSourceFile, UnreadableFileIsAccessDenied)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows: mode bits do not stop reading";
#else
    // The superuser reads a file whatever its mode bits say, so the case cannot be made there.
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root: a mode of 000 does not stop reading";
#endif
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
    EXPECT_EQ(FormatOpenError(EOpenError::Directory, strPath),
              "Impossible de lire /tmp/dossier 100%1/essai.cpp : c'est un dossier, non un "
              "fichier.");
    EXPECT_EQ(FormatOpenError(EOpenError::DanglingLink, strPath),
              "Impossible d'ouvrir /tmp/dossier 100%1/essai.cpp : c'est un lien symbolique vers "
              "un fichier qui n'existe pas.");
    EXPECT_EQ(FormatOpenError(EOpenError::LinkLoop, strPath),
              "Impossible d'ouvrir /tmp/dossier 100%1/essai.cpp : trop de liens symboliques à "
              "suivre (une boucle de liens ?).");
    EXPECT_EQ(FormatOpenError(EOpenError::NameTooLong, strPath),
              "Impossible d'ouvrir /tmp/dossier 100%1/essai.cpp : le nom est trop long pour le "
              "système de fichiers.");
    EXPECT_EQ(FormatOpenError(EOpenError::Generic, strPath), "L'ouverture du document a échoué.");
}

#ifndef _WIN32
// A link to nothing, a loop of links and a name too long each get their own cause, as a folder
// does (above), and whoever runs the test (root too).
TEST(ReadSourceFile, LinksAndNamesGiveTheirOwnCause)
{
    CTempDir dir;
    CSourceText text("old");
    const std::string strDangling = (dir.m_path / "dangling.cpp").string();
    ASSERT_EQ(::symlink("nowhere.cpp", strDangling.c_str()), 0);
    EXPECT_EQ(ReadSourceFile(strDangling, text), EOpenError::DanglingLink);
    const std::string strLoop = (dir.m_path / "loop.cpp").string();
    ASSERT_EQ(::symlink("loop.cpp", strLoop.c_str()), 0);
    EXPECT_EQ(ReadSourceFile(strLoop, text), EOpenError::LinkLoop);
    EXPECT_EQ(ReadSourceFile((dir.m_path / std::string(300, 'n')).string(), text),
              EOpenError::NameTooLong);
    EXPECT_EQ(text.View(), "old");
}
#endif
} // namespace

namespace
{
// Writes the bytes into a stream from another thread and gives its reading end; the writer sees
// the reader leave without a signal.
class CPipeSource
{
public:
    explicit CPipeSource(std::string strBytes, bool bEndless = false)
    {
        int fds[2];
        EXPECT_EQ(MakeStream(fds), 0);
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
                        const long long n =
                            SendSome(nWrite, strBytes.data() + nDone, strBytes.size() - nDone);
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

#ifndef _WIN32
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
#else
TEST(ReadSourceFile, OnlyRegularFilesWhereAsked)
{
    CTempDir dir;
    CSourceText text("old");
    EXPECT_EQ(ReadSourceFile("NUL", text, ESourceOpen::RegularOnly), EOpenError::NotAFile);
    EXPECT_EQ(text.View(), "old");
    EXPECT_EQ(ReadSourceFile(dir.Write("a.cpp", "int a;\n"), text, ESourceOpen::RegularOnly),
              EOpenError::None);
    EXPECT_EQ(text.View(), "int a;\n");
    EXPECT_EQ(ReadSourceFile("NUL", text), EOpenError::None);
    EXPECT_EQ(text.Size(), 0u);
}
#endif

TEST(ReadSourceDescriptor, ReadsAPipeToItsEndInDoublingSteps)
{
    // More than the first step of 64 KiB, written by a thread while the reader reads.
    std::string strBytes;
    for (int i = 0; strBytes.size() < 200000; ++i)
    {
        strBytes += "ligne ";
        strBytes += std::to_string(i);
        strBytes.append("\r\n\t\0x\n\x1a", 7);
    }
    int fds[2];
    ASSERT_EQ(MakePipe(fds), 0);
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
    // Closed before the join: a reader that stopped early makes the writer fail, not wait.
    ::close(fds[0]);
    writer.join();
    ASSERT_EQ(error, EOpenError::None);
    EXPECT_EQ(text.View(), strBytes);

    // An empty pipe gives an empty text.
    ASSERT_EQ(MakePipe(fds), 0);
    ::close(fds[1]);
    CSourceText empty("old");
    EXPECT_EQ(ReadSourceDescriptor(fds[0], empty), EOpenError::None);
    EXPECT_EQ(empty.Size(), 0u);
    ::close(fds[0]);
}
