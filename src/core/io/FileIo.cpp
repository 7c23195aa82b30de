/*
 * Splits and joins paths as plain text, without consulting the file system, and writes a buffer in
 * as many pieces as the descriptor takes.
 */
#include "core/io/FileIo.h"

#include <algorithm>
#include <cerrno>
#include <climits>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

CPathParts SplitPath(std::string_view path)
{
    const std::size_t nSlash = path.rfind('/');
    if (nSlash == std::string_view::npos)
        return {".", std::string(path)};
    // The root keeps its slash: "/a" gives "/" and "a", while "x/y/" gives "x/y" and an empty
    // name.
    return {std::string(nSlash == 0 ? path.substr(0, 1) : path.substr(0, nSlash)),
            std::string(path.substr(nSlash + 1))};
}

std::string JoinPath(std::string_view strFolder, std::string_view strName)
{
    std::string strPath(strFolder);
    if (strPath.empty() || strPath.back() != '/')
        strPath += '/';
    return strPath.append(strName);
}

bool WriteAll(int nFd, const void* pData, std::size_t nSize, int& nErr)
{
    const char* p = static_cast<const char*>(pData);
    while (nSize > 0)
    {
#ifdef _WIN32
        // The count returned is an int, so one piece is held to INT_MAX bytes.
        const int nDone =
            ::_write(nFd, p, static_cast<unsigned>(std::min<std::size_t>(nSize, INT_MAX)));
#else
        const ssize_t nDone = ::write(nFd, p, nSize);
#endif
        if (nDone < 0)
        {
            if (errno == EINTR)
                continue;
            nErr = errno;
            return false;
        }
        // Without this exit, a write that makes no progress would loop forever.
        if (nDone == 0)
        {
            nErr = EIO;
            return false;
        }
        p += nDone;
        nSize -= static_cast<std::size_t>(nDone);
    }
    return true;
}
