#pragma once

// What the tests that run under limits of memory share: whether the address sanitizer is built
// in (it reserves far more address space than any limit these tests set), and the limit itself.

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

// Limits this process's address space to what it uses now and nMegabytes more.
inline void LimitAddressSpace(long nMegabytes)
{
    long nPages = 0;
    if (std::FILE* pStatm = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(pStatm, "%ld", &nPages) != 1)
            nPages = 0;
        std::fclose(pStatm);
    }
    const rlim_t nBytes =
        static_cast<rlim_t>(nPages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) +
        static_cast<rlim_t>(nMegabytes) * 1024 * 1024;
    const struct rlimit limit = {nBytes, nBytes};
    ::setrlimit(RLIMIT_AS, &limit);
}
