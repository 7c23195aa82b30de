#include "app/vcs/AllocationWatch.h"

#include <git2.h>
#include <git2/sys/alloc.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
thread_local bool s_bFailed = false;

// Returns pMemory, noting that an allocation failed when it is null.
template <typename T> T* Noted(T* pMemory)
{
    if (pMemory == nullptr)
        s_bFailed = true;
    return pMemory;
}

// The functions below allocate as libgit2's own default allocator does, with the C library's
// malloc, realloc and free, so that memory allocated before the watch is freed by it alike.
void* Malloc(std::size_t n, const char*, int)
{
    return Noted(std::malloc(n));
}

void* Calloc(std::size_t nElements, std::size_t nSize, const char*, int)
{
    return Noted(std::calloc(nElements, nSize));
}

char* Substrdup(const char* psz, std::size_t n, const char*, int)
{
    if (n == SIZE_MAX)
        return Noted<char>(nullptr);
    auto* pCopy = Noted(static_cast<char*>(std::malloc(n + 1)));
    if (pCopy != nullptr)
    {
        std::memcpy(pCopy, psz, n);
        pCopy[n] = '\0';
    }
    return pCopy;
}

char* Strdup(const char* psz, const char* pszFile, int nLine)
{
    return Substrdup(psz, std::strlen(psz), pszFile, nLine);
}

char* Strndup(const char* psz, std::size_t n, const char* pszFile, int nLine)
{
    return Substrdup(psz, strnlen(psz, n), pszFile, nLine);
}

void* Realloc(void* p, std::size_t n, const char*, int)
{
    // realloc(p, 0) may give null without failing.
    void* pMemory = std::realloc(p, n);
    return n == 0 ? pMemory : Noted(pMemory);
}

void* ReallocArray(void* p, std::size_t nElements, std::size_t nSize, const char* pszFile,
                   int nLine)
{
    if (nSize != 0 && nElements > SIZE_MAX / nSize)
        return Noted<void>(nullptr);
    return Realloc(p, nElements * nSize, pszFile, nLine);
}

void* MallocArray(std::size_t nElements, std::size_t nSize, const char* pszFile, int nLine)
{
    return ReallocArray(nullptr, nElements, nSize, pszFile, nLine);
}

void Free(void* p)
{
    std::free(p);
}
} // namespace

int WatchGitAllocations()
{
    static git_allocator s_watched = {Malloc,  Calloc,       Strdup,      Strndup, Substrdup,
                                      Realloc, ReallocArray, MallocArray, Free};
    return git_libgit2_opts(GIT_OPT_SET_ALLOCATOR, &s_watched);
}

void ClearAllocationFailures()
{
    s_bFailed = false;
}

bool AllocationFailed()
{
    return s_bFailed;
}
