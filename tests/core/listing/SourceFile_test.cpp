#include "core/listing/SourceFile.h"

#include "core/listing/BrevoliDoc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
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
                // At most 4096 bytes a write: a count that every system's write takes.
                const auto nChunk =
                    static_cast<unsigned>(std::min<std::size_t>(4096, strBytes.size() - nDone));
                const ssize_t n = ::write(fds[1], strBytes.data() + nDone, nChunk);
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

#ifndef _WIN32
namespace
{
// A file that says it has bytes and cannot be mapped: an attribute of the kernel's sysfs.
std::string UnmappableFile()
{
    for (const char* psz : {"/sys/kernel/mm/transparent_hugepage/enabled",
                            "/sys/devices/system/cpu/online", "/sys/kernel/mm/ksm/run"})
    {
        struct stat st = {};
        if (::stat(psz, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
            ::access(psz, R_OK) == 0)
            return psz;
    }
    return {};
}

// Dates the file an hour back: a file changed in the last seconds is read, not mapped.
void Settle(const std::string& strPath)
{
    fs::last_write_time(strPath, fs::file_time_type::clock::now() - std::chrono::hours(1));
}

// Returns the bytes that read() gives for the file.
std::string ReadWhole(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

// Which inputs are mapped and which are read: every one gives the bytes that reading gives.
TEST(ReadSourceFile, RegularFilesAreMappedAndTheRestRead)
{
    CTempDir dir;
    const std::string strBytes = "int a;\r\n\tint b;\n" + std::string(10000, 'x');
    const std::string strFile = dir.Write("a.cpp", strBytes);
    const std::string strFresh = dir.Write("neuf.cpp", strBytes);
    Settle(strFile);
    const std::string strEmpty = dir.Write("vide.cpp", "");
    struct CRow
    {
        const char* m_szName;
        std::string m_strPath;
        ESourceOpen m_eOpen;
        ESourceRead m_eRead;
        bool m_bMapped;
    };
    const CRow rows[] = {
        {"nominal: a regular file is mapped", strFile, ESourceOpen::AnyInput,
         ESourceRead::MapWhereSafe, true},
        {"a file changed a moment ago is read", strFresh, ESourceOpen::AnyInput,
         ESourceRead::MapWhereSafe, false},
        {"a copy where asked", strFile, ESourceOpen::AnyInput, ESourceRead::Copy, false},
        {"the window's own copy", strFile, ESourceOpen::RegularOnly, ESourceRead::MapWhereSafe,
         false},
        {"a 0-byte file is read", strEmpty, ESourceOpen::AnyInput, ESourceRead::MapWhereSafe,
         false},
        {"a file that says it is empty and has bytes (/proc)", "/proc/self/status",
         ESourceOpen::AnyInput, ESourceRead::MapWhereSafe, false},
        {"a file system that cannot map the file (sysfs)", UnmappableFile(), ESourceOpen::AnyInput,
         ESourceRead::MapWhereSafe, false},
    };
    for (const CRow& row : rows)
    {
        if (row.m_strPath.empty())
        {
            std::cout << "no unmappable file here: row skipped: " << row.m_szName << "\n";
            continue;
        }
        CSourceText text("old");
        ASSERT_EQ(ReadSourceFile(row.m_strPath, text, row.m_eOpen, row.m_eRead), EOpenError::None)
            << row.m_szName;
        EXPECT_EQ(text.IsMapped(), row.m_bMapped) << row.m_szName;
        EXPECT_TRUE(text.IsIntact()) << row.m_szName;
        if (row.m_strPath != "/proc/self/status") // which changes from one read to the next
            EXPECT_EQ(text.View(), ReadWhole(row.m_strPath)) << row.m_szName;
        else
            EXPECT_NE(text.View().find("VmRSS"), std::string_view::npos) << row.m_szName;
    }
}

TEST(ReadSourceFile, AFifoIsReadAsAStream)
{
    CTempDir dir;
    const std::string strFifo = (dir.m_path / "tube.cpp").string();
    ASSERT_EQ(::mkfifo(strFifo.c_str(), 0600), 0);
    std::thread writer([&] { std::ofstream(strFifo, std::ios::binary) << "int a;\n\tint b;\n"; });
    CSourceText text;
    EXPECT_EQ(ReadSourceFile(strFifo, text), EOpenError::None);
    writer.join();
    EXPECT_FALSE(text.IsMapped());
    EXPECT_EQ(text.View(), "int a;\n\tint b;\n");
}

// A mapped file cut shorter, or rewritten, before its bytes are read: loading it ends without a
// fault and says that the source is no longer intact, so that the caller reads it again.
TEST(ReadSourceFile, AFileCutOrRewrittenUnderItsMappingIsNoLongerIntact)
{
    CTempDir dir;
    std::string strBytes;
    for (int i = 0; strBytes.size() < 200000; ++i)
        strBytes += "int ligne" + std::to_string(i) + " = 0;\n";
    struct CRow
    {
        const char* m_szName;
        std::size_t m_nCutTo; // the size the file is cut to
        bool m_bRewrite;      // then written again, in place, as long as before
    };
    for (const CRow& row : {CRow{"cut to nothing", 0, false}, CRow{"cut in half", 100000, false},
                            CRow{"rewritten in place", 0, true}})
    {
        const std::string strPath = dir.Write("a.cpp", strBytes);
        Settle(strPath);
        CSourceText text;
        ASSERT_EQ(ReadSourceFile(strPath, text), EOpenError::None) << row.m_szName;
        ASSERT_TRUE(text.IsMapped()) << row.m_szName;
        ASSERT_EQ(::truncate(strPath.c_str(), static_cast<off_t>(row.m_nCutTo)), 0);
        if (row.m_bRewrite)
            std::ofstream(strPath, std::ios::binary) << std::string(strBytes.size(), 'z');
        CBrevoliDoc doc;
        doc.DeleteContents();
        ASSERT_EQ(doc.Serialize(std::move(text)), EOpenError::None) << row.m_szName;
        EXPECT_FALSE(doc.m_lines.SourcesIntact()) << row.m_szName;
        // Every line is still readable: the bytes of the file, or zeros where it was cut.
        std::size_t nBytes = 0;
        for (int i = 0; i < doc.m_lines.GetSize(); ++i)
            nBytes += doc.m_lines[i].size();
        EXPECT_LE(nBytes, strBytes.size()) << row.m_szName;
    }
}
#endif
