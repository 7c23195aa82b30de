/*
 * Replaces a repository's object database with one whose loose objects are read by the backend
 * defined here, while packs stay with libgit2's own backend. UseCheckedObjects builds the database
 * folder by folder, alternates included, and libgit2 then calls the On… functions, which lead to
 * ReadLoose or FindPrefix. A read loads the file whole, inflates it from memory and accepts the
 * object only if its header and stream agree. The cause of a failed read goes into one
 * EObjectFault that all the loose backends share. DiagnoseObjects works apart from that database:
 * it examines the folders and packs on disk to find a cause.
 */
#include "app/vcs/CheckedObjects.h"

#include <git2.h>
#include <git2/sys/odb_backend.h>
#include <git2/sys/repository.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace
{
// libgit2's priorities: packs are asked before loose objects.
constexpr int kLoosePriority = 1;
constexpr int kPackPriority = 2;
// git reads alternates of alternates to this depth.
constexpr int kAlternateDepth = 5;
// The longest header "<type> <size>\0" of a loose object.
constexpr std::size_t kHeaderMax = 64;
// The window in which packs are mapped (see CompareFiles), which DiagnoseObjects tries to map.
constexpr std::size_t kPackWindow = std::size_t{32} << 20;

// A loose-object backend: libgit2 sees m_base, the first member.
struct CLooseBackend
{
    git_odb_backend m_base;
    // Allocated with new[] in NewLooseBackend and released in OnFree.
    char* m_pszObjects; // the object folder, with a slash at its end
    // Not owned: it is the pointer given to UseCheckedObjects, so its target must live as long as
    // the object database. Nothing here sets it back to None, so it keeps the last fault recorded
    // until the owner clears it.
    EObjectFault* m_pFault;
};

// The cast holds only while m_base is the first member, since libgit2 hands back the address of
// m_base and not that of the whole structure.
CLooseBackend* Self(git_odb_backend* pBackend)
{
    return reinterpret_cast<CLooseBackend*>(pBackend);
}

// Records eFault and sets libgit2's message; returns libgit2's general error code.
int Fail(CLooseBackend* pSelf, EObjectFault eFault, const char* pszMessage)
{
    *pSelf->m_pFault = eFault;
    git_error_set_str(eFault == EObjectFault::NoMemory ? GIT_ERROR_NOMEMORY : GIT_ERROR_ODB,
                      pszMessage);
    return GIT_ERROR;
}

// Records a fault only for refused access and lack of memory. Any other errno, such as EIO, leaves
// *m_pFault as it was and reaches the caller only as libgit2's message.
int FailErrno(CLooseBackend* pSelf, int nErrno)
{
    if (nErrno == EACCES || nErrno == EPERM)
        return Fail(pSelf, EObjectFault::Denied, std::strerror(nErrno));
    if (nErrno == ENOMEM)
        return Fail(pSelf, EObjectFault::NoMemory, std::strerror(nErrno));
    git_error_set_str(GIT_ERROR_OS, std::strerror(nErrno));
    return GIT_ERROR;
}

// The first two hex digits name a subfolder and the other 38 the file, so an id starting with ab12
// gives "<objects>/ab/12…". No slash is added after m_pszObjects, which must therefore end with
// one.
std::string ObjectPath(const CLooseBackend* pSelf, const git_oid* pId)
{
    char szHex[GIT_OID_HEXSZ + 1];
    git_oid_tostr(szHex, sizeof szHex, pId);
    std::string strPath = pSelf->m_pszObjects;
    strPath.append(szHex, 2).append("/").append(szHex + 2);
    return strPath;
}

// Reads the file at strPath whole into bytes. Returns 0, GIT_ENOTFOUND when there is no such
// object, or an error with the fault recorded.
int ReadObjectFile(CLooseBackend* pSelf, const std::string& strPath,
                   std::vector<unsigned char>& bytes)
{
    const int nFd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (nFd < 0)
    {
        // An absent object is no fault: GIT_ENOTFOUND lets libgit2 go on to its other backends,
        // whereas a general error would end the lookup.
        if (errno == ENOENT || errno == ENOTDIR)
        {
            git_error_set_str(GIT_ERROR_ODB, "object not found");
            return GIT_ENOTFOUND;
        }
        return FailErrno(pSelf, errno);
    }
    struct stat info = {};
    int nResult = 0;
    if (::fstat(nFd, &info) != 0)
        nResult = FailErrno(pSelf, errno);
    else
    {
        // Catching the exception here lets the descriptor be closed below and turns the shortage
        // into an error code that libgit2's C code can pass on.
        try
        {
            bytes.resize(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)));
            std::size_t nDone = 0;
            while (nDone < bytes.size())
            {
                const ssize_t nRead = ::read(nFd, bytes.data() + nDone, bytes.size() - nDone);
                if (nRead < 0 && errno == EINTR)
                    continue;
                if (nRead < 0)
                {
                    nResult = FailErrno(pSelf, errno);
                    break;
                }
                // The file turned out shorter than fstat said. The bytes read are kept, and the
                // inflater reports the stream as cut short if its end is missing.
                if (nRead == 0)
                {
                    bytes.resize(nDone);
                    break;
                }
                nDone += static_cast<std::size_t>(nRead);
            }
        }
        catch (const std::bad_alloc&)
        {
            nResult = Fail(pSelf, EObjectFault::NoMemory, "out of memory");
        }
    }
    ::close(nFd);
    return nResult;
}

// A zlib inflation over bytes held in memory, which never waits for input that cannot come.
class CInflater
{
public:
    // Only a reference is kept and next_in points into the vector, so the bytes must outlive the
    // inflater and must not be resized meanwhile.
    CInflater(const std::vector<unsigned char>& bytes) : m_bytes(bytes) {}
    ~CInflater()
    {
        // inflateEnd is due only once inflateInit has succeeded.
        if (m_bStarted)
            inflateEnd(&m_stream);
    }
    CInflater(const CInflater&) = delete;
    CInflater& operator=(const CInflater&) = delete;

    // Inflates into pOut up to nOut bytes, stopping early only at the stream's end; nWritten is
    // set to what was written. Returns Z_OK, Z_STREAM_END, Z_MEM_ERROR, or Z_DATA_ERROR for a
    // stream damaged or cut short.
    int Inflate(unsigned char* pOut, std::size_t nOut, std::size_t& nWritten)
    {
        nWritten = 0;
        if (!m_bStarted)
        {
            const int nInit = inflateInit(&m_stream);
            if (nInit != Z_OK)
                return nInit == Z_MEM_ERROR ? Z_MEM_ERROR : Z_DATA_ERROR;
            m_bStarted = true;
        }
        // A finished stream gives no more bytes: later calls return Z_STREAM_END with nWritten at
        // 0, without calling inflate again.
        if (m_bEnded)
            return Z_STREAM_END;
        while (nWritten < nOut)
        {
            // zlib counts input in a uInt, so a file larger than UINT_MAX is handed over in
            // pieces, each one after the last is used up. m_nFed counts the bytes handed over, not
            // those consumed.
            if (m_stream.avail_in == 0 && m_nFed < m_bytes.size())
            {
                const std::size_t nChunk = std::min<std::size_t>(m_bytes.size() - m_nFed, UINT_MAX);
                m_stream.next_in = const_cast<unsigned char*>(m_bytes.data() + m_nFed);
                m_stream.avail_in = static_cast<uInt>(nChunk);
                m_nFed += nChunk;
            }
            const std::size_t nSpace = std::min<std::size_t>(nOut - nWritten, UINT_MAX);
            m_stream.next_out = pOut + nWritten;
            m_stream.avail_out = static_cast<uInt>(nSpace);
            const uInt nInBefore = m_stream.avail_in;
            const int nResult = inflate(&m_stream, Z_NO_FLUSH);
            const std::size_t nMade = nSpace - m_stream.avail_out;
            nWritten += nMade;
            if (nResult == Z_STREAM_END)
            {
                m_bEnded = true;
                return Z_STREAM_END;
            }
            if (nResult == Z_MEM_ERROR)
                return Z_MEM_ERROR;
            // No progress with all the input given: the stream was cut short.
            const bool bStuck = nMade == 0 && m_stream.avail_in == nInBefore;
            // Z_BUF_ERROR only means that this call could not advance, which is fatal only when no
            // input is left to give. For a truncated file, one call uses up the last input, and
            // the next makes nothing with avail_in still 0, so the loop ends with Z_DATA_ERROR
            // instead of turning forever.
            if ((nResult != Z_OK && nResult != Z_BUF_ERROR) || (bStuck && m_nFed == m_bytes.size()))
                return Z_DATA_ERROR;
        }
        // The output is full, which does not tell whether the stream ends here. With nOut at 0 the
        // loop is skipped and this is the result too.
        return Z_OK;
    }

private:
    const std::vector<unsigned char>& m_bytes;
    z_stream m_stream = {};
    std::size_t m_nFed = 0;
    bool m_bStarted = false;
    bool m_bEnded = false;
};

// Parses the header "<type> <size>\0" at the start of the nHead bytes of pHead. Returns the
// header's length with its NUL, 0 when it is not one.
std::size_t ParseHeader(const unsigned char* pHead, std::size_t nHead, git_object_t& eType,
                        std::size_t& nSize)
{
    // The searches are bounded by nHead because the buffer need not hold a NUL. The space is
    // looked for in the whole buffer, so one found after the NUL belongs to the content and is
    // refused below, as is an empty size.
    const auto* pEnd = static_cast<const unsigned char*>(std::memchr(pHead, '\0', nHead));
    const auto* pSpace = static_cast<const unsigned char*>(std::memchr(pHead, ' ', nHead));
    if (pEnd == nullptr || pSpace == nullptr || pSpace > pEnd || pSpace + 1 == pEnd)
        return 0;
    const std::string strType(reinterpret_cast<const char*>(pHead),
                              static_cast<std::size_t>(pSpace - pHead));
    eType = git_object_string2type(strType.c_str());
    // Only the four kinds of whole object pass; an unknown word has become GIT_OBJECT_INVALID and
    // is refused with the rest.
    if (eType != GIT_OBJECT_BLOB && eType != GIT_OBJECT_TREE && eType != GIT_OBJECT_COMMIT &&
        eType != GIT_OBJECT_TAG)
        return 0;
    nSize = 0;
    for (const unsigned char* p = pSpace + 1; p < pEnd; ++p)
    {
        // The limit is tested before multiplying, so that nSize * 10 + 9 still fits in a size_t. A
        // sign, a blank or any other non-digit makes the header invalid.
        if (*p < '0' || *p > '9' || nSize > (SIZE_MAX - 9) / 10)
            return 0;
        nSize = nSize * 10 + static_cast<std::size_t>(*p - '0');
    }
    // For "blob 12" and its NUL, eType is GIT_OBJECT_BLOB, nSize is 12 and the result is 8, the
    // offset of the first content byte.
    return static_cast<std::size_t>(pEnd - pHead) + 1;
}

int Damaged(CLooseBackend* pSelf)
{
    return Fail(pSelf, EObjectFault::Damaged, "corrupt loose object");
}

// Keeps a shortage of memory apart from damage, so that an intact object is not reported as
// corrupt.
int FailInflate(CLooseBackend* pSelf, int nZlib)
{
    return nZlib == Z_MEM_ERROR ? Fail(pSelf, EObjectFault::NoMemory, "out of memory")
                                : Damaged(pSelf);
}

// Reads the object pId: its type and size, and, when ppData is not null, its bytes checked to
// the end of the stream, in a buffer libgit2 frees.
int ReadLoose(CLooseBackend* pSelf, const git_oid* pId, void** ppData, std::size_t* pnSize,
              git_object_t* peType)
{
    std::vector<unsigned char> bytes;
    if (const int nRead = ReadObjectFile(pSelf, ObjectPath(pSelf, pId), bytes); nRead != 0)
        return nRead;
    CInflater inflater(bytes);
    unsigned char head[kHeaderMax];
    std::size_t nHead = 0;
    // The first block holds the header and usually the start of the content. A small object may
    // end within it, which makes Z_STREAM_END as good as Z_OK here.
    const int nFirst = inflater.Inflate(head, sizeof head, nHead);
    if (nFirst != Z_OK && nFirst != Z_STREAM_END)
        return FailInflate(pSelf, nFirst);
    std::size_t nSize = 0;
    git_object_t eType = GIT_OBJECT_INVALID;
    const std::size_t nHeader = ParseHeader(head, nHead, eType, nSize);
    // Content already inflated beyond the announced size is damage: with "blob 3" (a header of 7
    // bytes) and nHead at 12, 5 bytes exceed 3. The test also keeps the memcpy below within the
    // buffer.
    if (nHeader == 0 || nHead - nHeader > nSize)
        return Damaged(pSelf);
    *pnSize = nSize;
    *peType = eType;
    // A header request ends here with the type and size; the rest of the stream is not inflated,
    // so damage further on shows only in a full read.
    if (ppData == nullptr)
        return 0;
    if (nSize == SIZE_MAX)
        return Fail(pSelf, EObjectFault::NoMemory, "out of memory");
    // libgit2 will free the buffer, so its own allocator must provide it. The extra byte holds the
    // closing NUL.
    auto* pData =
        static_cast<unsigned char*>(git_odb_backend_data_alloc(&pSelf->m_base, nSize + 1));
    if (pData == nullptr)
        return Fail(pSelf, EObjectFault::NoMemory, "out of memory");
    // Content that came along with the header is moved over before the rest is inflated. With
    // "blob 100" the header takes 9 bytes, so 55 of the first 64 are content and 45 remain to be
    // read.
    const std::size_t nHave = nHead - nHeader;
    std::memcpy(pData, head + nHeader, nHave);
    std::size_t nRest = 0;
    int nBody = nFirst == Z_STREAM_END ? Z_STREAM_END
                                       : inflater.Inflate(pData + nHave, nSize - nHave, nRest);
    // The stream must end right after the size the header gives.
    if (nBody == Z_OK)
    {
        // A full buffer does not prove that the stream is over. Asking for one more byte makes
        // zlib read on to the end, where it verifies its checksum; if a byte does come out, the
        // content is longer than announced.
        unsigned char extra = 0;
        std::size_t nExtra = 0;
        nBody = inflater.Inflate(&extra, 1, nExtra);
        if (nExtra != 0)
            nBody = Z_DATA_ERROR;
    }
    // A stream that ends properly but too early is caught by the sum, and counts as damage
    // although zlib reported no error.
    if (nBody != Z_STREAM_END || nHave + nRest != nSize)
    {
        git_odb_backend_data_free(&pSelf->m_base, pData);
        return FailInflate(pSelf, nBody == Z_STREAM_END ? Z_DATA_ERROR : nBody);
    }
    // The NUL lies beyond *pnSize and is not part of the object; it lets the content be read as a
    // C string.
    pData[nSize] = '\0';
    *ppData = pData;
    return 0;
}

int OnRead(void** ppData, std::size_t* pnSize, git_object_t* peType, git_odb_backend* pBackend,
           const git_oid* pId)
{
    return ReadLoose(Self(pBackend), pId, ppData, pnSize, peType);
}

int OnReadHeader(std::size_t* pnSize, git_object_t* peType, git_odb_backend* pBackend,
                 const git_oid* pId)
{
    return ReadLoose(Self(pBackend), pId, nullptr, pnSize, peType);
}

// Answers 1 or 0, not an error code. A file that cannot be examined, for instance in a folder
// without access, counts as absent and records no fault.
int OnExists(git_odb_backend* pBackend, const git_oid* pId)
{
    struct stat info = {};
    return ::stat(ObjectPath(Self(pBackend), pId).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Finds the one loose object whose name starts with the nHex first digits of pShort.
int FindPrefix(CLooseBackend* pSelf, const git_oid* pShort, std::size_t nHex, git_oid* pFound)
{
    char szHex[GIT_OID_HEXSZ + 1];
    git_oid_tostr(szHex, sizeof szHex, pShort);
    // A complete id needs no search of the folder, only a test that the file exists.
    if (nHex >= GIT_OID_HEXSZ)
    {
        git_oid_cpy(pFound, pShort);
        return OnExists(&pSelf->m_base, pShort) ? 0 : GIT_ENOTFOUND;
    }
    // Only one subfolder is searched, so the prefix must have at least two digits; libgit2 itself
    // refuses prefixes shorter than GIT_OID_MINPREFIXLEN.
    const std::string strFolder = std::string(pSelf->m_pszObjects).append(szHex, 2);
    DIR* pDir = ::opendir(strFolder.c_str());
    if (pDir == nullptr)
    {
        if (errno == ENOENT || errno == ENOTDIR)
        {
            git_error_set_str(GIT_ERROR_ODB, "object not found");
            return GIT_ENOTFOUND;
        }
        return FailErrno(pSelf, errno);
    }
    // The folder already accounts for two digits: for ab12c, nHex is 5, the folder is "ab" and
    // names must start with "12c".
    const std::string_view prefix(szHex + 2, nHex < 2 ? 0 : nHex - 2);
    int nFound = 0;
    while (const dirent* pEntry = ::readdir(pDir))
    {
        const std::string_view name(pEntry->d_name);
        // Skips whatever is not named like an object, such as "." and "..", or a temporary file
        // left by a write.
        if (name.size() != GIT_OID_HEXSZ - 2 || !name.starts_with(prefix) ||
            name.find_first_not_of("0123456789abcdef") != std::string_view::npos)
            continue;
        // A second match settles the matter, so the scan stops. pFound still holds the first match
        // then, but the result is GIT_EAMBIGUOUS.
        if (++nFound > 1)
            break;
        const std::string strFull = std::string(szHex, 2).append(name);
        git_oid_fromstr(pFound, strFull.c_str());
    }
    ::closedir(pDir);
    if (nFound == 0)
    {
        git_error_set_str(GIT_ERROR_ODB, "object not found");
        return GIT_ENOTFOUND;
    }
    if (nFound > 1)
    {
        git_error_set_str(GIT_ERROR_ODB, "ambiguous object name");
        return GIT_EAMBIGUOUS;
    }
    return 0;
}

int OnReadPrefix(git_oid* pFound, void** ppData, std::size_t* pnSize, git_object_t* peType,
                 git_odb_backend* pBackend, const git_oid* pShort, std::size_t nHex)
{
    // The full id must be found first: it is returned in pFound and also names the file to read.
    if (const int nFind = FindPrefix(Self(pBackend), pShort, nHex, pFound); nFind != 0)
        return nFind;
    return ReadLoose(Self(pBackend), pFound, ppData, pnSize, peType);
}

int OnExistsPrefix(git_oid* pFound, git_odb_backend* pBackend, const git_oid* pShort,
                   std::size_t nHex)
{
    return FindPrefix(Self(pBackend), pShort, nHex, pFound);
}

// Called by libgit2 when it drops the database, or by AddObjectFolder for a backend that could not
// be added. The fault's target belongs to the caller and stays.
void OnFree(git_odb_backend* pBackend)
{
    CLooseBackend* pSelf = Self(pBackend);
    delete[] pSelf->m_pszObjects;
    delete pSelf;
}

// Returns a new loose backend over the folder strObjects (slash at its end), or null.
git_odb_backend* NewLooseBackend(const std::string& strObjects, EObjectFault* pFault)
{
    auto* pSelf = new (std::nothrow) CLooseBackend{};
    if (pSelf == nullptr)
        return nullptr;
    pSelf->m_pszObjects = new (std::nothrow) char[strObjects.size() + 1];
    if (pSelf->m_pszObjects == nullptr ||
        git_odb_init_backend(&pSelf->m_base, GIT_ODB_BACKEND_VERSION) != 0)
    {
        // The free callback is not set yet, so both allocations are undone by hand; delete[]
        // accepts the null of a failed allocation.
        delete[] pSelf->m_pszObjects;
        delete pSelf;
        return nullptr;
    }
    // The path is copied because the string passed for an alternate lives only during
    // AddObjectFolder's loop.
    std::memcpy(pSelf->m_pszObjects, strObjects.c_str(), strObjects.size() + 1);
    pSelf->m_pFault = pFault;
    // The callbacks are set after git_odb_init_backend, which resets the structure. Only reading
    // ones are given; those left null, writing among them, are operations this backend does not
    // offer.
    pSelf->m_base.read = OnRead;
    pSelf->m_base.read_header = OnReadHeader;
    pSelf->m_base.read_prefix = OnReadPrefix;
    pSelf->m_base.exists = OnExists;
    pSelf->m_base.exists_prefix = OnExistsPrefix;
    pSelf->m_base.free = OnFree;
    return &pSelf->m_base;
}

std::string WithSlash(std::string strFolder)
{
    if (strFolder.empty() || strFolder.back() != '/')
        strFolder += '/';
    return strFolder;
}

std::string ObjectFolder(git_repository* pRepo)
{
    // A linked worktree has a git folder of its own but shares the objects of the common folder,
    // which is therefore preferred.
    const char* pszCommon = git_repository_commondir(pRepo);
    return WithSlash(pszCommon != nullptr ? pszCommon : git_repository_path(pRepo)) + "objects/";
}

// Adds the packs and loose objects of strObjects to pOdb, then the folders its alternates name.
int AddObjectFolder(git_odb* pOdb, const std::string& strObjects, int nDepth, EObjectFault* pFault)
{
    // A successful add hands the backend over to pOdb, which frees it from then on; after a failed
    // add it is still ours and must be freed here. Depth 0 is the repository's own folder, and
    // deeper ones are registered as alternates.
    git_odb_backend* pPacks = nullptr;
    if (const int nPack = git_odb_backend_pack(&pPacks, strObjects.c_str()); nPack < 0)
        return nPack;
    const int nAddPacks = nDepth == 0 ? git_odb_add_backend(pOdb, pPacks, kPackPriority)
                                      : git_odb_add_alternate(pOdb, pPacks, kPackPriority);
    if (nAddPacks < 0)
    {
        pPacks->free(pPacks);
        return nAddPacks;
    }
    git_odb_backend* pLoose = NewLooseBackend(strObjects, pFault);
    if (pLoose == nullptr)
    {
        git_error_set_str(GIT_ERROR_NOMEMORY, "out of memory");
        return GIT_ERROR;
    }
    const int nAddLoose = nDepth == 0 ? git_odb_add_backend(pOdb, pLoose, kLoosePriority)
                                      : git_odb_add_alternate(pOdb, pLoose, kLoosePriority);
    if (nAddLoose < 0)
    {
        pLoose->free(pLoose);
        return nAddLoose;
    }
    // Folders at depth 5 are still added, but their own alternates are not followed. The limit
    // also ends the recursion when alternates refer to each other.
    if (nDepth >= kAlternateDepth)
        return 0;
    // Most repositories have no such file: the stream then fails to open and the loop does not
    // run.
    std::ifstream alternates(strObjects + "info/alternates");
    std::string strLine;
    while (std::getline(alternates, strLine))
    {
        if (strLine.empty() || strLine[0] == '#')
            continue;
        // A relative line is resolved from the object folder that holds the file, not from the
        // current directory.
        const std::string strFolder = WithSlash(strLine[0] == '/' ? strLine : strObjects + strLine);
        if (const int nAdd = AddObjectFolder(pOdb, strFolder, nDepth + 1, pFault); nAdd < 0)
            return nAdd;
    }
    return 0;
}

// Returns the fault of a failed open or map, by its errno.
EObjectFault FaultOf(int nErrno)
{
    if (nErrno == EACCES || nErrno == EPERM)
        return EObjectFault::Denied;
    if (nErrno == ENOMEM)
        return EObjectFault::NoMemory;
    // Unlike FailErrno, this gives every other errno a fault, since the caller needs a cause to
    // report.
    return EObjectFault::Damaged;
}

// Checks that the pack of the index strIndex is whole (its checksum is the one its index
// records) and that both can be mapped as libgit2 maps them.
EObjectFault CheckPack(const std::string& strIndex, std::string& strPath)
{
    // The 4 characters removed are ".idx", so the caller must pass a name with that ending.
    const std::string strPack = strIndex.substr(0, strIndex.size() - 4) + ".pack";
    EObjectFault eFault = EObjectFault::None;
    const int nIndex = ::open(strIndex.c_str(), O_RDONLY | O_CLOEXEC);
    // Saved at once, because the second open may overwrite errno. Each copy means something only
    // if its own open failed.
    const int nIndexErrno = errno;
    const int nPack = ::open(strPack.c_str(), O_RDONLY | O_CLOEXEC);
    const int nPackErrno = errno;
    struct stat index = {};
    struct stat pack = {};
    // An index ends with the checksum of its pack followed by its own, 20 bytes each. The first of
    // these is compared with the last 20 bytes of the pack, without reading the pack's content.
    unsigned char indexTail[2 * GIT_OID_RAWSZ];
    unsigned char packTail[GIT_OID_RAWSZ];
    if (nIndex < 0 || nPack < 0)
    {
        // A pack without its index, or an index without its pack, is not read at all.
        const int nErrno = nIndex < 0 ? nIndexErrno : nPackErrno;
        eFault = nErrno == ENOENT ? EObjectFault::None : FaultOf(nErrno);
        strPath = nIndex < 0 ? strIndex : strPack;
    }
    else if (::fstat(nIndex, &index) != 0 || ::fstat(nPack, &pack) != 0 ||
             index.st_size < off_t{sizeof indexTail} || pack.st_size < off_t{12 + GIT_OID_RAWSZ} ||
             ::pread(nIndex, indexTail, sizeof indexTail,
                     index.st_size - off_t{sizeof indexTail}) != ssize_t{sizeof indexTail} ||
             ::pread(nPack, packTail, sizeof packTail, pack.st_size - off_t{sizeof packTail}) !=
                 ssize_t{sizeof packTail} ||
             std::memcmp(indexTail, packTail, sizeof packTail) != 0)
    {
        // A failed fstat or pread also ends here, as does a file too short to hold its fixed
        // parts. The pack is the one named, even when the index is at fault.
        eFault = EObjectFault::Damaged;
        strPath = strPack;
    }
    else
    {
        const auto nIndexSize = static_cast<std::size_t>(index.st_size);
        // The index is mapped whole, the pack only up to one window: 10 MiB for a pack of 10 MiB,
        // 32 MiB for one of 1 GiB. The size test above ensures that neither length is zero, which
        // mmap would refuse.
        const std::size_t nWindow = std::min(static_cast<std::size_t>(pack.st_size), kPackWindow);
        void* pIndexMap = ::mmap(nullptr, nIndexSize, PROT_READ, MAP_PRIVATE, nIndex, 0);
        if (pIndexMap == MAP_FAILED)
            eFault = FaultOf(errno);
        // Both maps are held at the same time, so a limit on address space that allows only one of
        // them shows up. The first fault found is kept.
        void* pPackMap = ::mmap(nullptr, nWindow, PROT_READ, MAP_PRIVATE, nPack, 0);
        if (pPackMap == MAP_FAILED && eFault == EObjectFault::None)
            eFault = FaultOf(errno);
        if (pIndexMap != MAP_FAILED)
            ::munmap(pIndexMap, nIndexSize);
        if (pPackMap != MAP_FAILED)
            ::munmap(pPackMap, nWindow);
        strPath = strPack;
    }
    if (nIndex >= 0)
        ::close(nIndex);
    if (nPack >= 0)
        ::close(nPack);
    return eFault;
}
} // namespace

int UseCheckedObjects(git_repository* pRepo, EObjectFault* pFault)
{
    git_odb* pOdb = nullptr;
    if (const int nNew = git_odb_new(&pOdb); nNew < 0)
        return nNew;
    int nResult = AddObjectFolder(pOdb, ObjectFolder(pRepo), 0, pFault);
    if (nResult == 0)
        nResult = git_repository_set_odb(pRepo, pOdb);
    // git_repository_set_odb takes a reference of its own, so this drops only ours. If a step
    // failed, it was the last one, and the database goes with the backends added so far.
    git_odb_free(pOdb);
    return nResult;
}

// Examines the repository's own object folder and not its alternates, and stops at the first
// fault. strPath has a meaning only when the result is not None, because CheckPack may set it for
// a sound pack too.
EObjectFault DiagnoseObjects(git_repository* pRepo, std::string& strPath)
{
    const std::string strObjects = ObjectFolder(pRepo);
    for (const std::string& strFolder : {strObjects, strObjects + "pack/"})
    {
        // Listing a folder needs the read right and reaching its files the search right. A missing
        // folder is accepted, as a repository may have no packs.
        if (::access(strFolder.c_str(), R_OK | X_OK) != 0 && errno != ENOENT)
        {
            strPath = strFolder.substr(0, strFolder.size() - 1);
            return FaultOf(errno);
        }
    }
    DIR* pDir = ::opendir((strObjects + "pack").c_str());
    if (pDir == nullptr)
        return EObjectFault::None;
    std::vector<std::string> indexes;
    while (const dirent* pEntry = ::readdir(pDir))
    {
        const std::string_view name(pEntry->d_name);
        // The name is copied because the entry it points into may be overwritten by the next
        // readdir.
        if (name.starts_with("pack-") && name.ends_with(".idx"))
            indexes.emplace_back(strObjects + "pack/" + std::string(name));
    }
    ::closedir(pDir);
    for (const std::string& strIndex : indexes)
        if (const EObjectFault eFault = CheckPack(strIndex, strPath); eFault != EObjectFault::None)
            return eFault;
    return EObjectFault::None;
}
