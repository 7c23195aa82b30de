#include "app/OutputFile.h"

#include "core/io/FileIo.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <linux/magic.h>
#include <string>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

namespace
{
// The French texts of the output errors, in one place.
constexpr const char* kCannotWriteFile = "Impossible d'écrire le fichier « %s » : %s.";
constexpr const char* kCannotWriteStdout = "Impossible d'écrire sur la sortie standard : %s.";
constexpr const char* kOutputIsSource =
    "Le fichier de sortie « %s » est le fichier source : Brevoli n'écrit jamais dans le fichier "
    "source.";
constexpr const char* kChangedMeanwhile = "le fichier a été remplacé pendant l'écriture";
constexpr const char* kIncomplete = "les pages n'ont pas pu être écrites en entier";

struct CCause
{
    int m_nErr;
    const char* m_pszText;
};

constexpr CCause kCauses[] = {
    {ENOSPC, "il n'y a plus de place sur le disque"},
    {EDQUOT, "le quota d'espace disque est atteint"},
    {EACCES, "permission refusée"},
    {EPERM, "opération non permise"},
    {EROFS, "le système de fichiers est en lecture seule"},
    {ELOOP, "trop de liens symboliques (une boucle de liens ?)"},
    {ENAMETOOLONG, "le nom est trop long"},
    {ENOENT, "le dossier n'existe pas"},
    {ENOTDIR, "un élément du chemin n'est pas un dossier"},
    {EISDIR, "c'est un dossier"},
    {EFBIG, "le fichier dépasserait la taille permise"},
    {EIO, "erreur d'entrée-sortie"},
    {EPIPE, "le programme qui lisait la sortie l'a fermée"},
    {ENXIO, "ce fichier spécial n'accepte pas d'écriture (aucun lecteur)"},
    {ETXTBSY, "c'est un programme en cours d'exécution"},
    {EBADF, "la sortie n'est pas ouverte en écriture"},
    {EMFILE, "trop de fichiers ouverts"},
    {ENFILE, "trop de fichiers ouverts"},
    {ENOMEM, "mémoire insuffisante"},
    {EXDEV, "le fichier temporaire et la sortie ne sont pas sur le même disque"},
};

// The symbolic links followed while a name is resolved; the kernel stops at the same count.
constexpr int kMaxLinks = 40;

// The temporary file that a signal must remove before the program ends: its folder and name
// are stored before the name exists, and read by the handler only.
volatile std::sig_atomic_t s_nCleanupDir = -1;
char s_szCleanupName[64] = {};

extern "C" void RemoveTemporaryAndDie(int nSignal)
{
    if (s_nCleanupDir >= 0 && s_szCleanupName[0] != '\0')
        ::unlinkat(s_nCleanupDir, s_szCleanupName, 0);
    // The handler was reset to the default: raising again ends the program as the signal would.
    ::raise(nSignal);
}

void InstallSignalCleanup()
{
    static bool s_bInstalled = false;
    if (s_bInstalled)
        return;
    s_bInstalled = true;
    for (int nSignal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
    {
        struct sigaction old = {};
        if (::sigaction(nSignal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL)
            continue; // an ignored signal (nohup) or a handler of the caller's stays
        struct sigaction action = {};
        action.sa_handler = RemoveTemporaryAndDie;
        sigemptyset(&action.sa_mask);
        action.sa_flags = static_cast<int>(SA_RESETHAND | SA_NODEFER);
        ::sigaction(nSignal, &action, nullptr);
    }
    // Past a file size limit the write fails with EFBIG, reported, instead of a core dump.
    struct sigaction old = {};
    if (::sigaction(SIGXFSZ, nullptr, &old) == 0 && old.sa_handler == SIG_DFL)
        ::signal(SIGXFSZ, SIG_IGN);
}

// Blocks the cleanup signals while a temporary name is made and recorded.
class CSignalBlock
{
public:
    CSignalBlock()
    {
        sigset_t set;
        sigemptyset(&set);
        for (int nSignal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
            sigaddset(&set, nSignal);
        ::sigprocmask(SIG_BLOCK, &set, &m_old);
    }
    ~CSignalBlock() { ::sigprocmask(SIG_SETMASK, &m_old, nullptr); }

private:
    sigset_t m_old;
};

void RecordCleanup(int nDir, const std::string& strName)
{
    s_nCleanupDir = -1;
    std::snprintf(s_szCleanupName, sizeof s_szCleanupName, "%s", strName.c_str());
    s_nCleanupDir = nDir;
}

void ClearCleanup()
{
    s_nCleanupDir = -1;
    s_szCleanupName[0] = '\0';
}

// Returns a fresh name for a temporary file: hidden, with 16 random hexadecimal digits.
std::string TemporaryName()
{
    unsigned char bytes[8] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes))
    {
        // Without the random source, the clock and the process still make a name O_EXCL checks.
        struct timespec now = {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const unsigned long long n = static_cast<unsigned long long>(now.tv_nsec) ^
                                     (static_cast<unsigned long long>(::getpid()) << 32);
        std::memcpy(bytes, &n, sizeof bytes);
    }
    char szName[40];
    std::snprintf(szName, sizeof szName, ".brevoli-%02x%02x%02x%02x%02x%02x%02x%02x.tmp", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7]);
    return szName;
}

bool IsAllDigits(const std::string& strText)
{
    if (strText.empty())
        return false;
    for (char c : strText)
    {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Returns the text with each "%s" replaced, in order, by the next argument.
std::string Fill(const char* pszFormat, std::initializer_list<std::string_view> args)
{
    std::string strText;
    std::string_view rest(pszFormat);
    for (std::string_view arg : args)
    {
        const std::size_t nPos = rest.find("%s");
        if (nPos == std::string_view::npos)
            break;
        strText.append(rest.substr(0, nPos));
        strText.append(arg);
        rest.remove_prefix(nPos + 2);
    }
    strText.append(rest);
    return strText;
}

// Returns the message for a failed write of strOutPath ("-": standard output) and its cause.
std::string FileMessage(const std::string& strOutPath, std::string_view cause)
{
    return strOutPath == "-" ? Fill(kCannotWriteStdout, {cause})
                             : Fill(kCannotWriteFile, {strOutPath, cause});
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Returns true when the folder is a descriptor folder of this process in /proc.
bool IsOwnDescriptorFolder(int nDir)
{
    struct stat dir = {};
    if (::fstat(nDir, &dir) != 0)
        return false;
    for (const char* pszOwn : {"/proc/self/fd", "/proc/thread-self/fd"})
    {
        struct stat own = {};
        if (::stat(pszOwn, &own) == 0 && SameFile(dir, own))
            return true;
    }
    return false;
}

// Returns the path of the descriptor in /proc; reopening or linking through it needs /proc.
std::string ProcPath(int nFd)
{
    return "/proc/self/fd/" + std::to_string(nFd);
}

// Returns true when the descriptor can be reached by its path in /proc, which a system without
// /proc mounted (a container, a namespace of its own) does not have.
bool ReachableThroughProc(int nFd)
{
    struct stat own = {};
    struct stat proc = {};
    return ::fstat(nFd, &own) == 0 && ::stat(ProcPath(nFd).c_str(), &proc) == 0 &&
           SameFile(own, proc);
}

} // namespace

COutputFile::~COutputFile()
{
    Abandon();
}

bool COutputFile::IsSource(dev_t nDev, ino_t nIno) const
{
    for (const auto& [nSourceDev, nSourceIno] : m_sources)
    {
        if (nSourceDev == nDev && nSourceIno == nIno)
            return true;
    }
    return false;
}

std::string COutputFile::CauseText(int nErr)
{
    for (const CCause& cause : kCauses)
    {
        if (cause.m_nErr == nErr)
            return cause.m_pszText;
    }
    return "erreur du système n° " + std::to_string(nErr);
}

std::string COutputFile::OutputIsSourceText(const std::string& strOutPath)
{
    return Fill(kOutputIsSource, {strOutPath});
}

std::string COutputFile::CannotWriteText(const std::string& strOutPath, int nErr)
{
    return FileMessage(strOutPath, CauseText(nErr));
}

bool COutputFile::Fail(int nErr)
{
    return FailText(CannotWriteText(m_strPath, nErr));
}

bool COutputFile::FailText(std::string strText)
{
    m_strError = std::move(strText);
    m_bFailed = true;
    return false;
}

COutputFile::EResolve COutputFile::Resolve(const std::string& strPath,
                                           const std::string& strSourcePath)
{
    return Resolve(strPath, strSourcePath.empty() ? std::vector<std::string>()
                                                  : std::vector<std::string>{strSourcePath});
}

COutputFile::EResolve COutputFile::Resolve(const std::string& strPath,
                                           const std::vector<std::string>& sources)
{
    CloseAll();
    m_strPath = strPath;
    m_strError.clear();
    m_bFailed = false;
    m_bExists = false;

    m_sources.clear();
    for (const std::string& strSource : sources)
    {
        // "-" is standard input: the file behind descriptor 0 when it is a regular file (a
        // terminal may well be standard output too, and is not written over).
        struct stat source = {};
        const bool bFound = strSource == "-"
                                ? ::fstat(STDIN_FILENO, &source) == 0 && S_ISREG(source.st_mode)
                                : !strSource.empty() && ::stat(strSource.c_str(), &source) == 0;
        if (bFound)
            m_sources.emplace_back(source.st_dev, source.st_ino);
    }
    auto isSource = [&](const struct stat& st) { return IsSource(st.st_dev, st.st_ino); };
    auto failed = [&](int nErr)
    {
        Fail(nErr);
        CloseAll();
        return EResolve::Failed;
    };
    auto refuseSource = [&]()
    {
        m_strError = OutputIsSourceText(strPath);
        m_bFailed = true;
        CloseAll();
        return EResolve::IsSource;
    };

    if (strPath == "-")
    {
        m_eKind = EKind::Stdout;
        struct stat st = {};
        if (::fstat(STDOUT_FILENO, &st) != 0)
            return failed(errno);
        return isSource(st) ? refuseSource() : EResolve::Ok;
    }
    if (strPath.empty())
        return failed(ENOENT);
    if (strPath.back() == '/')
        return failed(EISDIR);

    CPathParts split = SplitPath(strPath);
    std::string strName = std::move(split.m_strName);
    m_nDir = ::open(split.m_strFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_nDir < 0)
        return failed(errno);
    m_strDir = split.m_strFolder;

    // The last part is followed link by link as the kernel would, so that what is compared
    // with the source is what will be written.
    for (int nLinks = 0;; ++nLinks)
    {
        if (strName == "." || strName == "..")
            return failed(EISDIR);
        struct stat st = {};
        if (::fstatat(m_nDir, strName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        {
            if (errno != ENOENT)
                return failed(errno);
            m_strName = strName;
            m_eKind = EKind::Replace;
            return EResolve::Ok;
        }
        if (S_ISLNK(st.st_mode))
        {
            struct statfs fs = {};
            if (::fstatfs(m_nDir, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC)
            {
                // A link of /proc (/dev/stdout, /dev/fd/N) names an open file, not a path.
                if (IsOwnDescriptorFolder(m_nDir) && IsAllDigits(strName) && strName.size() < 9)
                {
                    m_nOwnFd = std::stoi(strName);
                    struct stat own = {};
                    if (::fstat(m_nOwnFd, &own) != 0)
                        return failed(errno);
                    if (S_ISDIR(own.st_mode))
                        return failed(EISDIR);
                    m_eKind = EKind::OwnFd;
                    ::close(m_nDir);
                    m_nDir = -1;
                    return isSource(own) ? refuseSource() : EResolve::Ok;
                }
                m_nPathFd = ::openat(m_nDir, strName.c_str(), O_PATH | O_CLOEXEC);
                struct stat target = {};
                if (m_nPathFd < 0 || ::fstat(m_nPathFd, &target) != 0)
                    return failed(errno);
                if (S_ISDIR(target.st_mode))
                    return failed(EISDIR);
                m_nMode = target.st_mode;
                m_eKind = EKind::ThroughProc;
                return isSource(target) ? refuseSource() : EResolve::Ok;
            }
            if (nLinks >= kMaxLinks)
                return failed(ELOOP);
            char szTarget[4096];
            const ssize_t nLength =
                ::readlinkat(m_nDir, strName.c_str(), szTarget, sizeof szTarget);
            if (nLength < 0)
                return failed(errno);
            if (static_cast<std::size_t>(nLength) >= sizeof szTarget)
                return failed(ENAMETOOLONG);
            const std::string strTarget(szTarget, static_cast<std::size_t>(nLength));
            if (strTarget.empty())
                return failed(ENOENT);
            if (strTarget.back() == '/')
                return failed(EISDIR);
            split = SplitPath(strTarget);
            strName = std::move(split.m_strName);
            const int nNext = ::openat(strTarget.front() == '/' ? AT_FDCWD : m_nDir,
                                       split.m_strFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (nNext < 0)
                return failed(errno);
            ::close(m_nDir);
            m_nDir = nNext;
            m_strDir = strTarget.front() == '/' ? split.m_strFolder
                                                : JoinPath(m_strDir, split.m_strFolder);
            continue;
        }
        if (S_ISDIR(st.st_mode))
            return failed(EISDIR);
        m_strName = strName;
        m_bExists = true;
        m_nDev = st.st_dev;
        m_nIno = st.st_ino;
        m_nMode = st.st_mode;
        m_nUid = st.st_uid;
        m_nGid = st.st_gid;
        m_eKind = S_ISREG(st.st_mode) ? EKind::Replace : EKind::InPlace;
        return isSource(st) ? refuseSource() : EResolve::Ok;
    }
}

bool COutputFile::Open()
{
    if (m_bFailed || m_eKind == EKind::None)
        return false;
    InstallSignalCleanup();
    switch (m_eKind)
    {
    case EKind::None:
        return false;
    case EKind::Stdout:
        m_nFd = STDOUT_FILENO;
        return true;
    case EKind::OwnFd:
    {
        const int nFlags = ::fcntl(m_nOwnFd, F_GETFL);
        if (nFlags < 0)
            return Fail(errno);
        if ((nFlags & O_ACCMODE) == O_RDONLY)
            return Fail(EBADF);
        m_nFd = m_nOwnFd;
        return true;
    }
    case EKind::ThroughProc:
    {
        const std::string strProc = ProcPath(m_nPathFd);
        m_nFd = ::open(strProc.c_str(),
                       O_WRONLY | O_NOCTTY | O_CLOEXEC | (S_ISREG(m_nMode) ? O_TRUNC : 0));
        if (m_nFd < 0)
            return Fail(errno);
        m_bCloseFd = true;
        return true;
    }
    case EKind::InPlace:
    {
        m_nFd = ::openat(m_nDir, m_strName.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
        if (m_nFd < 0)
            return Fail(errno);
        m_bCloseFd = true;
        struct stat st = {};
        if (::fstat(m_nFd, &st) != 0 || st.st_dev != m_nDev || st.st_ino != m_nIno)
            return FailText(FileMessage(m_strPath, kChangedMeanwhile));
        return true;
    }
    case EKind::Replace:
        break;
    }

    // A new output gets the permissions that creating it directly would give (the umask and
    // the folder's default rights apply); an existing one keeps its own, set on the descriptor.
    const mode_t nCreateMode = m_bExists ? 0600 : 0666;
    m_nFd = ::openat(m_nDir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, nCreateMode);
    bool bNamed =
        m_nFd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOENT);
    if (m_nFd >= 0 && !ReachableThroughProc(m_nFd))
    {
        // Without /proc an unnamed file can be given a name by the superuser alone, and an
        // engine cannot open it by name: a named one is made in its place.
        ::close(m_nFd);
        m_nFd = -1;
        bNamed = true;
    }
    if (m_nFd >= 0)
        m_bUnnamed = true;
    else if (bNamed)
    {
        // No unnamed file here: a new name that nobody else can have made.
        for (int nTry = 0; nTry < 100 && m_nFd < 0; ++nTry)
        {
            const std::string strTemp = TemporaryName();
            CSignalBlock block;
            m_nFd = ::openat(m_nDir, strTemp.c_str(),
                             O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, nCreateMode);
            if (m_nFd >= 0)
            {
                m_strTemp = strTemp;
                RecordCleanup(m_nDir, m_strTemp);
            }
            else if (errno != EEXIST)
                break;
        }
    }
    if (m_nFd < 0)
        return Fail(errno);
    m_bCloseFd = true;
    return true;
}

bool COutputFile::Write(const void* pData, std::size_t nSize)
{
    if (m_bFailed || m_nFd < 0)
        return false;
    int nErr = 0;
    if (!WriteAll(m_nFd, static_cast<const char*>(pData), nSize, nErr))
        return Fail(nErr);
    return true;
}

bool COutputFile::MakeStage()
{
    if (m_nStage < 0)
    {
        m_nStage = ::memfd_create("brevoli-pages", MFD_CLOEXEC);
        if (m_nStage < 0)
            return Fail(errno);
    }
    return true;
}

int COutputFile::DescriptorForWriter()
{
    if (m_bFailed || m_nFd < 0)
        return -1;
    if (m_eKind == EKind::Replace)
        return m_nFd;
    // The pages are checked whole before any of them reaches an output written in place: they
    // go to an anonymous file first, which Commit copies.
    return MakeStage() ? m_nStage : -1;
}

std::string COutputFile::PathForEngine()
{
    if (m_bFailed || m_nFd < 0)
        return {};
    if (m_eKind == EKind::Replace)
    {
        if (ReachableThroughProc(m_nFd))
            return ProcPath(m_nFd);
        // Without /proc the temporary file is named by its folder's path: Commit reads the
        // pages through the descriptor, so an engine sent elsewhere leaves them incomplete.
        if (!m_strTemp.empty())
            return JoinPath(m_strDir, m_strTemp);
        Fail(ENOENT);
        return {};
    }
    // An engine reopens the name and truncates it: it writes into an anonymous file first,
    // which Commit copies to the output written through in place.
    if (!MakeStage())
        return {};
    return ProcPath(m_nStage);
}

bool COutputFile::EndsWith(std::string_view tail)
{
    const int fd = m_nStage >= 0 ? m_nStage : (m_eKind == EKind::Replace ? m_nFd : -1);
    if (fd < 0)
        return true;
    struct stat st = {};
    if (::fstat(fd, &st) != 0)
        return false;
    // Up to a line end or two may follow the mark.
    const std::size_t nRead = tail.size() + 2;
    if (static_cast<std::size_t>(st.st_size) < tail.size())
        return false;
    const off_t nFrom =
        st.st_size >= static_cast<off_t>(nRead) ? st.st_size - static_cast<off_t>(nRead) : 0;
    std::string strEnd(static_cast<std::size_t>(st.st_size - nFrom), '\0');
    if (::pread(fd, strEnd.data(), strEnd.size(), nFrom) != static_cast<ssize_t>(strEnd.size()))
        return false;
    while (!strEnd.empty() && (strEnd.back() == '\n' || strEnd.back() == '\r'))
        strEnd.pop_back();
    return std::string_view(strEnd).ends_with(tail);
}

bool COutputFile::CopyStageToTarget()
{
    char buffer[1 << 16];
    off_t nOffset = 0;
    for (;;)
    {
        const ssize_t nRead = ::pread(m_nStage, buffer, sizeof buffer, nOffset);
        if (nRead < 0)
        {
            if (errno == EINTR)
                continue;
            return Fail(errno);
        }
        if (nRead == 0)
            return true;
        int nErr = 0;
        if (!WriteAll(m_nFd, buffer, static_cast<std::size_t>(nRead), nErr))
            return Fail(nErr);
        nOffset += nRead;
    }
}

bool COutputFile::PutInPlace()
{
    // The target may have changed since it was resolved: it is looked at once more, so that
    // nothing but a regular file or nothing is ever replaced, and never the source.
    struct stat now = {};
    if (::fstatat(m_nDir, m_strName.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0)
    {
        if (IsSource(now.st_dev, now.st_ino))
            return FailText(OutputIsSourceText(m_strPath));
        if (!S_ISREG(now.st_mode))
            return FailText(FileMessage(m_strPath, kChangedMeanwhile));
    }
    else if (errno != ENOENT)
        return Fail(errno);

    if (m_bUnnamed)
    {
        const std::string strProc = ProcPath(m_nFd);
        auto link = [&](const std::string& strName)
        {
            if (::linkat(AT_FDCWD, strProc.c_str(), m_nDir, strName.c_str(), AT_SYMLINK_FOLLOW) ==
                0)
                return 0;
            if (errno == ENOENT && ::linkat(m_nFd, "", m_nDir, strName.c_str(), AT_EMPTY_PATH) == 0)
                return 0;
            return errno;
        };
        // A missing target is made in one step, which fails if a file appeared meanwhile.
        if (!m_bExists)
        {
            const int nErr = link(m_strName);
            if (nErr == 0)
            {
                m_bUnnamed = false;
                return true;
            }
            if (nErr != EEXIST)
                return Fail(nErr);
        }
        for (int nTry = 0; nTry < 100 && m_bUnnamed; ++nTry)
        {
            const std::string strTemp = TemporaryName();
            CSignalBlock block;
            const int nErr = link(strTemp);
            if (nErr == 0)
            {
                m_strTemp = strTemp;
                m_bUnnamed = false;
                RecordCleanup(m_nDir, m_strTemp);
            }
            else if (nErr != EEXIST)
                return Fail(nErr);
        }
        if (m_bUnnamed)
            return Fail(EEXIST);
    }
    if (::renameat(m_nDir, m_strTemp.c_str(), m_nDir, m_strName.c_str()) != 0)
        return Fail(errno);
    ClearCleanup();
    m_strTemp.clear();
    return true;
}

bool COutputFile::Commit(std::string_view requiredTail)
{
    if (m_bFailed || m_nFd < 0)
    {
        Abandon();
        return false;
    }
    bool bOk = true;
    if (!requiredTail.empty() && !EndsWith(requiredTail))
    {
        // A writer that hides its errors most often met a full disk: said so when it is full.
        struct statfs fs = {};
        const int fd = m_nStage >= 0 ? m_nStage : m_nFd;
        bOk = m_nStage < 0 && ::fstatfs(fd, &fs) == 0 && fs.f_bavail == 0
                  ? Fail(ENOSPC)
                  : FailText(FileMessage(m_strPath, kIncomplete));
    }
    if (bOk && m_nStage >= 0)
        bOk = CopyStageToTarget();
    if (bOk && m_eKind == EKind::Replace && m_bExists)
    {
        // The old file's owner is kept where the system allows it, and its permission bits
        // always, but never set-user or set-group bits on a file this process made. They are
        // set last, on the descriptor, so that a writer reopening it could still write.
        [[maybe_unused]] const int nOwner = ::fchown(m_nFd, m_nUid, m_nGid);
        if (::fchmod(m_nFd, m_nMode & 0777) != 0)
            bOk = Fail(errno);
    }
    if (bOk && m_eKind == EKind::Replace && ::fsync(m_nFd) != 0)
        bOk = Fail(errno);
    if (bOk && m_eKind == EKind::Replace)
        bOk = PutInPlace();
    if (bOk && m_bCloseFd)
    {
        const int fd = m_nFd;
        m_nFd = -1;
        m_bCloseFd = false;
        if (::close(fd) != 0 && errno != EINTR)
            bOk = Fail(errno);
    }
    if (!bOk)
    {
        Abandon();
        return false;
    }
    CloseAll();
    return true;
}

void COutputFile::Abandon()
{
    if (!m_strTemp.empty() && m_nDir >= 0)
    {
        ::unlinkat(m_nDir, m_strTemp.c_str(), 0);
        ClearCleanup();
        m_strTemp.clear();
    }
    CloseAll();
}

void COutputFile::CloseAll()
{
    if (m_nFd >= 0 && m_bCloseFd)
        ::close(m_nFd);
    m_nFd = -1;
    m_bCloseFd = false;
    for (int* pFd : {&m_nStage, &m_nPathFd, &m_nDir})
    {
        if (*pFd >= 0)
            ::close(*pFd);
        *pFd = -1;
    }
    m_bUnnamed = false;
}
