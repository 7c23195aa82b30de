#include "core/listing/SourceFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace
{
EOpenError ErrorFromErrno(int nErr)
{
    switch (nErr)
    {
    case ENOENT:
    case ENOTDIR:
        return EOpenError::NotFound;
    case EACCES:
    case EPERM:
        return EOpenError::AccessDenied;
    case EISDIR:
        return EOpenError::Directory;
#ifdef ELOOP
    case ELOOP:
        return EOpenError::LinkLoop;
#endif
    case ENAMETOOLONG:
        return EOpenError::NameTooLong;
    case ETXTBSY:
    case EBUSY:
        return EOpenError::SharingViolation;
    case ENOMEM:
        return EOpenError::OutOfMemory;
    default:
        return EOpenError::Generic;
    }
}

#ifdef _WIN32
// Windows: the UTF-8 path is opened through its wide form, in binary mode (text mode would turn
// CRLF into LF and stop at the first Ctrl-Z), and the handle is not inherited by children.
// Opening does not wait for a writer there, so there is no waiting to turn off.
using CFileStatus = struct _stat64;
#ifndef ETXTBSY
#define ETXTBSY EBUSY
#endif

int OpenForReading(const std::string& strPath, bool)
{
    const int nWide = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, strPath.data(),
                                            static_cast<int>(strPath.size()), nullptr, 0);
    if (nWide <= 0 && !strPath.empty())
    {
        errno = ENOENT;
        return -1;
    }
    std::wstring wstrPath(static_cast<std::size_t>(nWide), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, strPath.data(),
                          static_cast<int>(strPath.size()), wstrPath.data(), nWide);
    return ::_wopen(wstrPath.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}
void WaitWhenReading(int) {}
// Windows refuses to open a folder as it refuses an unreadable file: the path tells them apart.
EOpenError OpenFailure(const std::string& strPath, int nErr)
{
    const int nWide = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, strPath.data(),
                                            static_cast<int>(strPath.size()), nullptr, 0);
    if (nErr == EACCES && nWide > 0)
    {
        std::wstring wstrPath(static_cast<std::size_t>(nWide), L'\0');
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, strPath.data(),
                              static_cast<int>(strPath.size()), wstrPath.data(), nWide);
        const DWORD nAttributes = ::GetFileAttributesW(wstrPath.c_str());
        if (nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return EOpenError::Directory;
    }
    return ErrorFromErrno(nErr);
}
// A descriptor handed over (standard input) may be in text mode: it is read in binary mode too.
void ReadInBinaryMode(int fd)
{
    ::_setmode(fd, _O_BINARY);
}
int StatusOf(int fd, CFileStatus& st)
{
    return ::_fstat64(fd, &st);
}
long long ReadSome(int fd, char* pBuffer, std::size_t nSize)
{
    return ::_read(fd, pBuffer, static_cast<unsigned>(std::min<std::size_t>(nSize, INT_MAX)));
}
void CloseFile(int fd)
{
    ::_close(fd);
}
#else
using CFileStatus = struct stat;

// bNoWait: opening a FIFO does not wait for its writer.
int OpenForReading(const std::string& strPath, bool bNoWait)
{
    return ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | (bNoWait ? O_NONBLOCK : 0));
}
// Reads block again, once the file is known to be one that ends.
void WaitWhenReading(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}
// Returns why opening strPath failed with nErr: a name that is not there may be a link whose
// target is not.
EOpenError OpenFailure(const std::string& strPath, int nErr)
{
    struct stat st = {};
    if (nErr == ENOENT && ::lstat(strPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        return EOpenError::DanglingLink;
    return ErrorFromErrno(nErr);
}
void ReadInBinaryMode(int) {}
int StatusOf(int fd, CFileStatus& st)
{
    return ::fstat(fd, &st);
}
long long ReadSome(int fd, char* pBuffer, std::size_t nSize)
{
    return ::read(fd, pBuffer, nSize);
}
void CloseFile(int fd)
{
    ::close(fd);
}
#endif

struct CFileCloser
{
    int m_nFd;
    ~CFileCloser() { CloseFile(m_nFd); }
};

std::string ReplacePlaceholder(std::string strText, const std::string& strPath)
{
    std::size_t nPos = strText.find("%1");
    if (nPos != std::string::npos)
        strText.replace(nPos, 2, strPath);
    return strText;
}
} // namespace

EOpenError ReadSourceStream(int fd, CSourceText& text, std::size_t nSizeHint, std::size_t nLimit)
{
    try
    {
        // A regular file is read in one allocation of its size and one byte more, which tells
        // its end; anything else (or a file that grows while it is read) in doubling steps.
        std::size_t nCapacity = std::min(nLimit, nSizeHint) + 1;
        if (nCapacity < 65536 && nSizeHint == 0)
            nCapacity = std::min<std::size_t>(65536, nLimit + 1);
        CSourceText buffer = CSourceText::Allocate(nCapacity);
        std::size_t nRead = 0;
        for (;;)
        {
            if (nRead == nCapacity)
            {
                if (nCapacity > nLimit)
                    return EOpenError::NoEnd;
                // Up to one byte past the limit, which tells an input that goes on.
                nCapacity = nCapacity > nLimit / 2 ? nLimit + 1 : nCapacity * 2;
                buffer.Resize(nCapacity);
            }
            const long long n = ReadSome(fd, buffer.Data() + nRead, nCapacity - nRead);
            if (n < 0)
            {
                if (errno == EINTR)
                    continue;
                return errno == EISDIR ? EOpenError::Directory : EOpenError::ReadFailed;
            }
            if (n == 0)
                break;
            nRead += static_cast<std::size_t>(n);
        }
        if (nRead > nLimit)
            return EOpenError::NoEnd;
        buffer.Resize(nRead);
        text = std::move(buffer);
    }
    catch (const std::bad_alloc&)
    {
        return EOpenError::OutOfMemory;
    }
    return EOpenError::None;
}

EOpenError ReadSourceFile(const std::string& strPath, CSourceText& text, ESourceOpen open,
                          ESourceRead read)
{
    // Where only regular files may be read, opening does not wait for the writer of a FIFO.
    int fd = OpenForReading(strPath, open == ESourceOpen::RegularOnly);
    if (fd < 0)
        return OpenFailure(strPath, errno);
    CFileCloser closer{fd};
    if (open == ESourceOpen::RegularOnly)
    {
        CFileStatus st = {};
        if (StatusOf(fd, st) != 0)
            return ErrorFromErrno(errno);
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
            return EOpenError::NotAFile;
        WaitWhenReading(fd);
    }
    else if (read == ESourceRead::MapWhereSafe)
    {
        // A file that says it is empty may still give bytes when read (/proc), and one that
        // cannot be mapped (a FIFO, a file system without mappings) is read.
        CFileStatus st = {};
        if (StatusOf(fd, st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        {
            CSourceText mapped = CSourceText::Map(fd, static_cast<std::size_t>(st.st_size));
            if (mapped.IsMapped())
            {
                text = std::move(mapped);
                return EOpenError::None;
            }
        }
    }
    return ReadSourceDescriptor(fd, text);
}

EOpenError ReadSourceDescriptor(int fd, CSourceText& text)
{
    ReadInBinaryMode(fd);
    CFileStatus st = {};
    if (StatusOf(fd, st) != 0)
        return errno == EBADF ? EOpenError::Closed : ErrorFromErrno(errno);
    if (S_ISDIR(st.st_mode))
        return EOpenError::Directory;
    const std::size_t nSize =
        S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
    const std::size_t nLimit =
        nSize > SIZE_MAX - kMaxStreamBytes ? SIZE_MAX - 1 : nSize + kMaxStreamBytes;
    return ReadSourceStream(fd, text, nSize, nLimit);
}

std::string FormatOpenError(EOpenError error, const std::string& strPath)
{
    switch (error)
    {
    case EOpenError::NotFound:
        return ReplacePlaceholder("Impossible de trouver %1.", strPath);
    case EOpenError::AccessDenied:
        return ReplacePlaceholder("L'accès à %1 a été refusé.", strPath);
    case EOpenError::SharingViolation:
        return ReplacePlaceholder("Une violation de partage s'est produite lors de l'accès à %1.",
                                  strPath);
    case EOpenError::ReadFailed:
        return ReplacePlaceholder("Une erreur s'est produite lors de la lecture de %1.", strPath);
    case EOpenError::OutOfMemory:
        return ReplacePlaceholder("Mémoire insuffisante pour ouvrir %1.", strPath);
    case EOpenError::Directory:
        return ReplacePlaceholder("Impossible de lire %1 : c'est un dossier, non un fichier.",
                                  strPath);
    case EOpenError::DanglingLink:
        return ReplacePlaceholder("Impossible d'ouvrir %1 : c'est un lien symbolique vers un "
                                  "fichier qui n'existe pas.",
                                  strPath);
    case EOpenError::LinkLoop:
        return ReplacePlaceholder("Impossible d'ouvrir %1 : trop de liens symboliques à suivre "
                                  "(une boucle de liens ?).",
                                  strPath);
    case EOpenError::NameTooLong:
        return ReplacePlaceholder("Impossible d'ouvrir %1 : le nom est trop long pour le "
                                  "système de fichiers.",
                                  strPath);
    case EOpenError::NotAFile:
        return ReplacePlaceholder(
            "%1 n'est pas un fichier ordinaire : la fenêtre n'ouvre que des fichiers. Pour lire "
            "un tube ou un périphérique, utilisez brevoli --summary, --pdf ou --text.",
            strPath);
    case EOpenError::NoEnd:
        return ReplacePlaceholder("La lecture de %1 a été arrêtée : l'entrée dépasse 1 Gio sans "
                                  "finir (une entrée sans fin, comme /dev/zero ?).",
                                  strPath);
    case EOpenError::TooManyLines:
        return ReplacePlaceholder("%1 a trop de lignes : Brevoli en compte au plus 2 147 483 646.",
                                  strPath);
    case EOpenError::Closed:
        return ReplacePlaceholder("Impossible de lire %1 : elle est fermée (aucun fichier ni tube "
                                  "ne lui est relié).",
                                  strPath);
    case EOpenError::None:
    case EOpenError::Generic:
        break;
    }
    return "L'ouverture du document a échoué.";
}
