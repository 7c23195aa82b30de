#include "core/io/MappedFile.h"

#include <utility>

#ifndef _WIN32
#include <atomic>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace
{
// The mappings watched for cuts. A slot is taken by one mapping at a time; the handler reads
// only lock-free atomics, as a signal handler must.
struct CGuardSlot
{
    std::atomic<int> m_nState{0}; // 0 free, 1 being filled or emptied, 2 watched
    std::atomic<std::uintptr_t> m_nBegin{0};
    std::atomic<std::uintptr_t> m_nEnd{0};
    std::atomic<bool> m_bCut{false};
};

constexpr int kGuardSlots = 64;
constexpr std::int64_t kSettledNanoseconds = 2'000'000'000;
CGuardSlot s_guards[kGuardSlots];
struct sigaction s_previous = {};
std::uintptr_t s_nPageSize = 4096;
std::once_flag s_installed;
bool s_bInstalled = false;

void OnBusError(int nSignal, siginfo_t* pInfo, void* pContext)
{
    const auto nAddress = reinterpret_cast<std::uintptr_t>(pInfo->si_addr);
    for (CGuardSlot& slot : s_guards)
    {
        if (slot.m_nState.load(std::memory_order_acquire) != 2 ||
            nAddress < slot.m_nBegin.load(std::memory_order_relaxed) ||
            nAddress >= slot.m_nEnd.load(std::memory_order_relaxed))
            continue;
        // The page lies past the file's new end: zeros in its place, and the reader resumes.
        void* pPage = reinterpret_cast<void*>(nAddress & ~(s_nPageSize - 1));
        if (::mmap(pPage, s_nPageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
            MAP_FAILED)
        {
            slot.m_bCut.store(true, std::memory_order_relaxed);
            return;
        }
        break;
    }
    // Not one of ours: what was there before handles it; the default action ends the process
    // once the faulting access is made again.
    if ((s_previous.sa_flags & SA_SIGINFO) != 0 && s_previous.sa_sigaction != nullptr)
    {
        s_previous.sa_sigaction(nSignal, pInfo, pContext);
        return;
    }
    if (s_previous.sa_handler != SIG_DFL && s_previous.sa_handler != SIG_IGN)
    {
        s_previous.sa_handler(nSignal);
        return;
    }
    ::signal(SIGBUS, SIG_DFL);
}

bool InstallHandler()
{
    std::call_once(s_installed,
                   []
                   {
                       const long nPage = ::sysconf(_SC_PAGESIZE);
                       if (nPage > 0)
                           s_nPageSize = static_cast<std::uintptr_t>(nPage);
                       struct sigaction action = {};
                       action.sa_sigaction = OnBusError;
                       action.sa_flags = SA_SIGINFO | SA_NODEFER;
                       sigemptyset(&action.sa_mask);
                       s_bInstalled = ::sigaction(SIGBUS, &action, &s_previous) == 0;
                   });
    return s_bInstalled;
}

int TakeSlot(std::uintptr_t nBegin, std::uintptr_t nEnd)
{
    for (int i = 0; i < kGuardSlots; ++i)
    {
        int nFree = 0;
        if (!s_guards[i].m_nState.compare_exchange_strong(nFree, 1, std::memory_order_acquire))
            continue;
        s_guards[i].m_nBegin.store(nBegin, std::memory_order_relaxed);
        s_guards[i].m_nEnd.store(nEnd, std::memory_order_relaxed);
        s_guards[i].m_bCut.store(false, std::memory_order_relaxed);
        s_guards[i].m_nState.store(2, std::memory_order_release);
        return i;
    }
    return -1;
}

void FreeSlot(int nSlot)
{
    s_guards[nSlot].m_nState.store(1, std::memory_order_release);
    s_guards[nSlot].m_nBegin.store(0, std::memory_order_relaxed);
    s_guards[nSlot].m_nEnd.store(0, std::memory_order_relaxed);
    s_guards[nSlot].m_nState.store(0, std::memory_order_release);
}

std::int64_t Nanoseconds(const struct timespec& time)
{
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}
} // namespace

bool CMappedFile::StampOf(int nFd, CStamp& stamp)
{
    struct stat st = {};
    if (::fstat(nFd, &st) != 0)
        return false;
    stamp.m_nDevice = static_cast<std::uint64_t>(st.st_dev);
    stamp.m_nInode = static_cast<std::uint64_t>(st.st_ino);
    stamp.m_nSize = static_cast<std::uint64_t>(st.st_size);
    stamp.m_nModified = Nanoseconds(st.st_mtim);
    stamp.m_nChanged = Nanoseconds(st.st_ctim);
    return true;
}

bool CMappedFile::Map(int nFd, std::size_t nSize)
{
    Reset();
    if (nSize == 0 || !InstallHandler())
        return false;
    const int nOwnFd = ::fcntl(nFd, F_DUPFD_CLOEXEC, 0);
    if (nOwnFd < 0)
        return false;
    // A file changed in the last seconds may still be being written: the times of a change
    // made now could then equal those seen now, which would hide it from IsIntact, so such a
    // file is read instead. One left alone longer gets new times from any later change.
    struct timespec now = {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    CStamp stamp;
    if (!StampOf(nOwnFd, stamp) || stamp.m_nSize < nSize ||
        stamp.m_nModified > Nanoseconds(now) - kSettledNanoseconds)
    {
        ::close(nOwnFd);
        return false;
    }
    void* p = ::mmap(nullptr, nSize, PROT_READ, MAP_PRIVATE, nOwnFd, 0);
    if (p == MAP_FAILED)
    {
        ::close(nOwnFd);
        return false;
    }
    const std::size_t nMapped = (nSize + s_nPageSize - 1) & ~(s_nPageSize - 1);
    const auto nBegin = reinterpret_cast<std::uintptr_t>(p);
    const int nGuard = TakeSlot(nBegin, nBegin + nMapped);
    if (nGuard < 0)
    {
        ::munmap(p, nSize);
        ::close(nOwnFd);
        return false;
    }
    // Read front to back, once: the system may read ahead and drop what is behind.
    ::madvise(p, nSize, MADV_SEQUENTIAL);
    m_pData = static_cast<const char*>(p);
    m_nSize = nSize;
    m_nMapped = nMapped;
    m_nGuard = nGuard;
    m_nFd = nOwnFd;
    m_stamp = stamp;
    return true;
}

bool CMappedFile::IsIntact() const
{
    if (m_pData == nullptr)
        return true;
    if (s_guards[m_nGuard].m_bCut.load(std::memory_order_relaxed))
        return false;
    CStamp now;
    return StampOf(m_nFd, now) && now == m_stamp;
}

void CMappedFile::Release(std::size_t nBegin, std::size_t nEnd) const
{
    if (m_pData == nullptr || nEnd > m_nSize)
        return;
    const std::size_t nFirst = (nBegin + s_nPageSize - 1) & ~(s_nPageSize - 1);
    const std::size_t nLast = nEnd & ~(s_nPageSize - 1);
    if (nFirst < nLast)
        ::madvise(const_cast<char*>(m_pData) + nFirst, nLast - nFirst, MADV_DONTNEED);
}

void CMappedFile::Reset()
{
    if (m_pData == nullptr)
        return;
    // The slot is freed first, so that the handler never watches pages unmapped or reused.
    FreeSlot(m_nGuard);
    ::munmap(const_cast<char*>(m_pData), m_nSize);
    ::close(m_nFd);
    m_pData = nullptr;
    m_nSize = 0;
    m_nMapped = 0;
    m_nGuard = -1;
    m_nFd = -1;
}
void AdviseLargePages(void* p, std::size_t nSize)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    const auto nBegin = (reinterpret_cast<std::uintptr_t>(p) + kLargePage - 1) & ~(kLargePage - 1);
    const auto nEnd = (reinterpret_cast<std::uintptr_t>(p) + nSize) & ~(kLargePage - 1);
    if (nEnd > nBegin)
        ::madvise(reinterpret_cast<void*>(nBegin), nEnd - nBegin, MADV_HUGEPAGE);
#else
    (void)p;
    (void)nSize;
#endif
}
#else
// Windows: no mapping; the file is read instead.
void AdviseLargePages(void*, std::size_t) {}

bool CMappedFile::StampOf(int, CStamp&)
{
    return false;
}
bool CMappedFile::Map(int, std::size_t)
{
    return false;
}
bool CMappedFile::IsIntact() const
{
    return true;
}
void CMappedFile::Release(std::size_t, std::size_t) const {}
void CMappedFile::Reset() {}
#endif

CMappedFile::~CMappedFile()
{
    Reset();
}

CMappedFile::CMappedFile(CMappedFile&& other) noexcept
    : m_pData(std::exchange(other.m_pData, nullptr)), m_nSize(std::exchange(other.m_nSize, 0)),
      m_nMapped(std::exchange(other.m_nMapped, 0)), m_nGuard(std::exchange(other.m_nGuard, -1)),
      m_nFd(std::exchange(other.m_nFd, -1)), m_stamp(other.m_stamp)
{
}

CMappedFile& CMappedFile::operator=(CMappedFile&& other) noexcept
{
    if (this != &other)
    {
        Reset();
        m_pData = std::exchange(other.m_pData, nullptr);
        m_nSize = std::exchange(other.m_nSize, 0);
        m_nMapped = std::exchange(other.m_nMapped, 0);
        m_nGuard = std::exchange(other.m_nGuard, -1);
        m_nFd = std::exchange(other.m_nFd, -1);
        m_stamp = other.m_stamp;
    }
    return *this;
}
