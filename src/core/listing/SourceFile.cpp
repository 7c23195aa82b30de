#include "listing/SourceFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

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
    case EISDIR:
        return EOpenError::AccessDenied;
    case ETXTBSY:
    case EBUSY:
        return EOpenError::SharingViolation;
    case ENOMEM:
        return EOpenError::OutOfMemory;
    default:
        return EOpenError::Generic;
    }
}

struct CFileCloser
{
    int m_fd;
    ~CFileCloser() { ::close(m_fd); }
};

std::string ReplacePlaceholder(std::string strText, const std::string& strPath)
{
    std::size_t nPos = strText.find("%1");
    if (nPos != std::string::npos)
        strText.replace(nPos, 2, strPath);
    return strText;
}
} // namespace

EOpenError ReadSourceFile(const std::string& strPath, CSourceText& text)
{
    int fd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return ErrorFromErrno(errno);
    CFileCloser closer{fd};
    return ReadSourceDescriptor(fd, text);
}

EOpenError ReadSourceDescriptor(int fd, CSourceText& text)
{
    struct stat st = {};
    if (::fstat(fd, &st) != 0)
        return ErrorFromErrno(errno);
    if (S_ISDIR(st.st_mode))
        return EOpenError::AccessDenied;

    try
    {
        // Regular files are read in one allocation of their size; anything else (a pipe, a
        // terminal, or a file that grows while it is read) is read in doubling steps.
        std::size_t nCapacity =
            S_ISREG(st.st_mode) ? static_cast<std::size_t>(st.st_size) + 1 : 65536;
        CSourceText buffer = CSourceText::Allocate(nCapacity);
        std::size_t nRead = 0;
        for (;;)
        {
            if (nRead == nCapacity)
            {
                std::size_t nNewCapacity = nCapacity * 2;
                CSourceText bigger = CSourceText::Allocate(nNewCapacity);
                std::memcpy(bigger.Data(), buffer.Data(), nRead);
                buffer = std::move(bigger);
                nCapacity = nNewCapacity;
            }
            ssize_t n = ::read(fd, buffer.Data() + nRead, nCapacity - nRead);
            if (n < 0)
            {
                if (errno == EINTR)
                    continue;
                return errno == EISDIR ? EOpenError::AccessDenied : EOpenError::ReadFailed;
            }
            if (n == 0)
                break;
            nRead += static_cast<std::size_t>(n);
        }
        buffer.Truncate(nRead);
        text = std::move(buffer);
    }
    catch (const std::bad_alloc&)
    {
        return EOpenError::OutOfMemory;
    }
    return EOpenError::None;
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
    case EOpenError::None:
    case EOpenError::Generic:
        break;
    }
    return "L'ouverture du document a échoué.";
}

bool NamesTheSourceFile(const std::string& strOutPath, const std::string& strSourcePath)
{
    if (strOutPath.empty() || strOutPath == "-" || strSourcePath.empty())
        return false;
    std::error_code ec;
    return std::filesystem::equivalent(strOutPath, strSourcePath, ec) && !ec;
}

std::string FormatOutputIsSourceError(const std::string& strOutPath)
{
    return "Le fichier de sortie « " + strOutPath +
           " » est le fichier source : Brevoli n'écrit jamais dans le fichier source.";
}
