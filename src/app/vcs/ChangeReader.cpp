#include "app/vcs/ChangeReader.h"

#include "app/vcs/AllocationWatch.h"
#include "app/vcs/CheckedObjects.h"
#include "app/vcs/CompareTexts.h"
#include "app/vcs/DiffLines.h"

#include "core/io/FileIo.h"
#include "core/listing/SourceFile.h"

#include <git2.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

struct CChangeReader::CRepository
{
    git_repository* m_pRepo = nullptr;
    git_tree* m_pTree = nullptr;
    CCommitInfo m_revision;             // the commit compared with, when the revision is one
    std::vector<CCommitInfo> m_commits; // from it to HEAD, most recent first, cut as kept
    int m_nCommitsLeft = 0;
    bool m_bCommitsListed = false; // m_commits is read (only when asked: a long walk)
    std::string m_strWorkdir;      // the working tree's real path, with a slash at its end
    EObjectFault m_eFault = EObjectFault::None; // what the last read of an object found wrong

    CRepository() = default;
    CRepository(const CRepository&) = delete;
    CRepository& operator=(const CRepository&) = delete;
    ~CRepository()
    {
        git_tree_free(m_pTree);
        git_repository_free(m_pRepo);
    }
};

namespace
{
// Returns libgit2's last message, or a general one when it has none.
std::string LastGitError()
{
    const git_error* pError = git_error_last();
    if (pError == nullptr || pError->message == nullptr || pError->message[0] == '\0')
        return "erreur inconnue";
    std::string strMessage = pError->message;
    // The callers add their own full stop after this text, so one at its end would be doubled.
    while (!strMessage.empty() && (strMessage.back() == '.' || strMessage.back() == '\n'))
        strMessage.pop_back();
    return strMessage;
}

// Resolves links, "." and "..". Given a null buffer, realpath allocates the result, which is freed
// here. Returns an empty text when the path cannot be resolved.
std::string RealPath(const std::string& strPath)
{
    char* pReal = realpath(strPath.c_str(), nullptr);
    if (pReal == nullptr)
        return {};
    std::string strReal = pReal;
    std::free(pReal);
    return strReal;
}

// The longest reference name libgit2 can resolve; a longer revision names nothing.
constexpr std::size_t kRevisionMax = 1024;
// How much of a revision too long to be one the messages quote.
constexpr std::size_t kQuotedRevisionMax = 40;

std::string InRevision(const std::string& strRevision)
{
    if (strRevision.size() > kRevisionMax)
        return "« " + strRevision.substr(0, kQuotedRevisionMax) + "… »";
    return "« " + strRevision + " »";
}

// Returns whether the last libgit2 error says that memory (or address space) ran out.
bool RanOutOfMemory()
{
    const git_error* pError = git_error_last();
    if (pError == nullptr)
        return AllocationFailed();
    if (AllocationFailed() || pError->klass == GIT_ERROR_NOMEMORY)
        return true;
    // A map that failed: libgit2 ends its message with the system's text for errno.
    const std::string_view message = pError->message != nullptr ? pError->message : "";
    return pError->klass == GIT_ERROR_OS && message.ends_with(std::strerror(ENOMEM));
}

// Returns the message for a step of libgit2 that failed with its last error: too little memory,
// or the repository that cannot be read for libgit2's reason.
std::string GitFailure(const std::string& strName, const std::string& strRevision)
{
    if (RanOutOfMemory())
        return FormatNoMemoryToCompare(strName, InRevision(strRevision));
    return FormatUnreadableRepository(strName, LastGitError());
}

// Returns whether strRevision is a range (A..B, A...B) rather than one revision: a reference
// name never holds "..", and a path after ':' may.
bool IsRange(const std::string& strRevision)
{
    return strRevision.substr(0, strRevision.find(':')).find("..") != std::string::npos;
}

// Returns the unreadable .git entry of the nearest folder from strFolder up that has one, or an
// empty string when that entry can be read (or there is none).
std::string UnreadableGitEntry(std::string strFolder)
{
    while (!strFolder.empty())
    {
        const std::string strEntry = (strFolder == "/" ? "" : strFolder) + "/.git";
        struct stat info = {};
        if (::lstat(strEntry.c_str(), &info) == 0)
        {
            const int nMode = S_ISDIR(info.st_mode) ? R_OK | X_OK : R_OK;
            return ::access(strEntry.c_str(), nMode) != 0 ? strEntry : std::string();
        }
        if (strFolder == "/")
            break;
        const std::size_t nSlash = strFolder.find_last_of('/');
        strFolder = nSlash == 0 || nSlash == std::string::npos ? "/" : strFolder.substr(0, nSlash);
    }
    return {};
}

int OnHunk(const git_diff_delta*, const git_diff_hunk* pHunk, void* pPayload)
{
    // Without context lines, a hunk that adds nothing is a deletion after line new_start.
    auto* pDiff = static_cast<CDiffPayload*>(pPayload);
    try
    {
        if (pHunk->new_lines == 0)
            pDiff->m_deletedBefore.push_back(pHunk->new_start + 1);
        // The old lines stand before the hunk's first new line, or after new_start when it
        // adds none.
        if (pHunk->old_lines > 0)
            pDiff->m_deletedText.push_back(
                {pHunk->new_lines == 0 ? pHunk->new_start + 1 : pHunk->new_start,
                 pHunk->old_start,
                 {}});
    }
    catch (const std::bad_alloc&)
    {
        // No exception crosses libgit2's C frames: the diff is stopped instead.
        pDiff->m_bNoMemory = true;
        return -1;
    }
    return 0;
}

int OnLine(const git_diff_delta*, const git_diff_hunk*, const git_diff_line* pLine, void* pPayload)
{
    auto* pDiff = static_cast<CDiffPayload*>(pPayload);
    try
    {
        if (pLine->origin == GIT_DIFF_LINE_ADDITION && pLine->new_lineno > 0)
        {
            pDiff->m_changed.push_back(pLine->new_lineno);
            ++pDiff->m_nAdded;
        }
        else if (pLine->origin == GIT_DIFF_LINE_DELETION)
        {
            ++pDiff->m_nRemoved;
            if (!pDiff->m_deletedText.empty())
            {
                std::string_view text(pLine->content, pLine->content_len);
                if (text.ends_with('\n'))
                    text.remove_suffix(1);
                if (text.ends_with('\r'))
                    text.remove_suffix(1);
                pDiff->m_deletedText.back().m_lines.emplace_back(text);
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        pDiff->m_bNoMemory = true;
        return -1;
    }
    return 0;
}

// Returns, for k from 1 to one past git's last line of bytes, the listing line where git's line k
// begins (one past the listing's last line at the end); entry 0 is unused.
std::vector<int> ListingStarts(std::string_view bytes)
{
    std::vector<int> firstListing{0};
    const std::size_t n = bytes.size();
    int nListing = 1; // the listing line of the next byte
    if (n > 0)
        firstListing.push_back(1);
    for (std::size_t i = 0; i < n; ++i)
    {
        if (bytes[i] == '\n')
        {
            ++nListing;
            if (i + 1 < n)
                firstListing.push_back(nListing);
        }
        else if (bytes[i] == '\r' && (i + 1 == n || bytes[i + 1] != '\n'))
            ++nListing;
    }
    const bool bEndsLine = n > 0 && (bytes[n - 1] == '\n' || bytes[n - 1] == '\r');
    firstListing.push_back(bEndsLine ? nListing : nListing + 1);
    return firstListing;
}

// Numbers the deleted lines of runs in the listing lines of oldBytes, the revision's bytes
// they were diffed from, and cuts a line at each lone carriage return, as the listing would.
void OldToListingLines(std::string_view oldBytes, std::vector<CDeletedRows>& runs)
{
    if (runs.empty() || std::memchr(oldBytes.data(), '\r', oldBytes.size()) == nullptr)
        return;
    const std::vector<int> firstListing = ListingStarts(oldBytes);
    const int nGitLines = static_cast<int>(firstListing.size()) - 2;
    for (CDeletedRows& run : runs)
    {
        run.m_nOldFirst =
            firstListing[static_cast<std::size_t>(std::clamp(run.m_nOldFirst, 1, nGitLines + 1))];
        std::vector<std::string> lines;
        for (const std::string& strLine : run.m_lines)
        {
            std::size_t nStart = 0;
            for (std::size_t nCr; (nCr = strLine.find('\r', nStart)) != std::string::npos;
                 nStart = nCr + 1)
                lines.push_back(strLine.substr(nStart, nCr - nStart));
            lines.push_back(strLine.substr(nStart));
        }
        run.m_lines = std::move(lines);
    }
}

// Moves git's lines of bytes into the listing's file lines, into changes. Git ends a line at a
// line feed alone; the listing also ends one at a lone carriage return, so one git line may be
// several listing lines. The bytes git diffed may be the file's filtered for the repository
// (carriage returns before line feeds taken out, keywords collapsed), but those filters keep
// every line feed, so git's line k is the file's k-th run of bytes ended by a line feed: the
// byte offsets of each such run in the file give its listing lines.
void ToListingLines(std::string_view bytes, CDiffPayload git, CFileChanges& changes)
{
    if (std::memchr(bytes.data(), '\r', bytes.size()) == nullptr)
    {
        // Without a carriage return the two splittings are the same.
        changes.m_changedLines = std::move(git.m_changed);
        changes.m_deletedBefore = std::move(git.m_deletedBefore);
        changes.m_deletedText = std::move(git.m_deletedText);
        return;
    }
    // firstListing[k]: the listing line where git's line k begins, for k from 1 to one past
    // git's last line (one past the listing's last line).
    const std::vector<int> firstListing = ListingStarts(bytes);
    const int nGitLines = static_cast<int>(firstListing.size()) - 2;
    auto first = [&](int k)
    { return firstListing[static_cast<std::size_t>(std::clamp(k, 1, nGitLines + 1))]; };
    for (int k : git.m_changed)
    {
        if (k < 1 || k > nGitLines)
            continue;
        for (int nLine = first(k); nLine < first(k + 1); ++nLine)
            changes.m_changedLines.push_back(nLine);
    }
    for (int k : git.m_deletedBefore)
        changes.m_deletedBefore.push_back(first(k));
    for (CDeletedRows& run : git.m_deletedText)
    {
        run.m_nLine = first(run.m_nLine);
        changes.m_deletedText.push_back(std::move(run));
    }
}
} // namespace

int DiffBlobToBytes(git_blob* pOld, std::string_view bytes, CDiffPayload& payload)
{
    git_diff_options options;
    git_diff_options_init(&options, GIT_DIFF_OPTIONS_VERSION);
    options.context_lines = 0;
    options.interhunk_lines = 0;
    // The indent heuristic places an ambiguous run of added or deleted lines where git diff
    // does by default (between blocks rather than inside one).
    options.flags = GIT_DIFF_FORCE_TEXT | GIT_DIFF_INDENT_HEURISTIC;
    // Without a path the diff reads no attributes and no diff driver: the lines are compared
    // as text, as they are printed.
    const int nDiff = git_diff_blob_to_buffer(pOld, nullptr, bytes.data(), bytes.size(), nullptr,
                                              &options, nullptr, nullptr, OnHunk, OnLine, &payload);
    try
    {
        OldToListingLines(std::string_view(static_cast<const char*>(git_blob_rawcontent(pOld)),
                                           static_cast<std::size_t>(git_blob_rawsize(pOld))),
                          payload.m_deletedText);
    }
    catch (const std::bad_alloc&)
    {
        payload.m_bNoMemory = true;
    }
    return nDiff;
}

CCommitInfo DescribeCommit(const git_commit* pCommit, const std::string& strAsWritten)
{
    CCommitInfo info;
    char szHash[GIT_OID_HEXSZ + 1] = {};
    git_oid_tostr(szHash, sizeof(szHash), git_commit_id(pCommit));
    info.m_strHash = szHash;
    info.m_strAsWritten = strAsWritten;
    const char* pszSummary = git_commit_summary(const_cast<git_commit*>(pCommit));
    info.m_strSubject = pszSummary != nullptr ? pszSummary : "";
    if (const git_signature* pAuthor = git_commit_author(pCommit); pAuthor != nullptr)
        info.m_strAuthor = pAuthor->name != nullptr ? pAuthor->name : "";
    info.m_nTime = git_commit_time(pCommit);
    info.m_nOffsetMinutes = git_commit_time_offset(pCommit);
    return info;
}

void ListRangeCommits(git_repository* pRepo, const git_oid* pHidden, const git_oid* pTo,
                      std::vector<CCommitInfo>& commits, int& nLeft)
{
    commits.clear();
    nLeft = 0;
    git_revwalk* pWalk = nullptr;
    if (git_revwalk_new(&pWalk, pRepo) < 0)
        return;
    git_revwalk_sorting(pWalk, GIT_SORT_TIME);
    if (git_revwalk_push(pWalk, pTo) == 0 &&
        (pHidden == nullptr || git_revwalk_hide(pWalk, pHidden) == 0))
    {
        git_oid id;
        while (git_revwalk_next(&id, pWalk) == 0)
        {
            if (commits.size() >= static_cast<std::size_t>(kRangeCommitsKept))
            {
                ++nLeft;
                continue;
            }
            git_commit* pCommit = nullptr;
            if (git_commit_lookup(&pCommit, pRepo, &id) < 0)
                continue;
            commits.push_back(DescribeCommit(pCommit, std::string()));
            git_commit_free(pCommit);
        }
    }
    git_revwalk_free(pWalk);
}

void DescribeRevision(git_object* pObject, const std::string& strRevision, CCommitInfo& revision)
{
    git_object* pCommit = nullptr;
    if (git_object_peel(&pCommit, pObject, GIT_OBJECT_COMMIT) < 0)
    {
        git_error_clear();
        return;
    }
    const auto* pTyped = reinterpret_cast<const git_commit*>(pCommit);
    revision = DescribeCommit(pTyped, strRevision);
    git_object_free(pCommit);
    git_error_clear();
}

void MoveToListingLines(std::string_view bytes, CDiffPayload payload, CComparison& comparison)
{
    comparison.m_nAddedLines = payload.m_nAdded;
    comparison.m_nRemovedLines = payload.m_nRemoved;
    ToListingLines(bytes, std::move(payload), comparison.m_changes);
}

int CountGitLines(std::string_view bytes)
{
    const auto nFeeds = std::count(bytes.begin(), bytes.end(), '\n');
    return static_cast<int>(nFeeds) + (bytes.empty() || bytes.back() == '\n' ? 0 : 1);
}

// libgit2 counts its initialisations, so readers in several threads can each pair one with a
// shutdown.
CChangeReader::CChangeReader(std::string strRevision) : m_strRevision(std::move(strRevision))
{
    git_libgit2_init();
}

CChangeReader::~CChangeReader()
{
    // Members are destroyed after this body, so the maps are emptied by hand: the repositories
    // must be freed before libgit2 shuts down. Both maps share ownership, so both are cleared.
    m_byFolder.clear();
    m_byRoot.clear();
    git_libgit2_shutdown();
}

std::string CChangeReader::ReadFailure(CRepository& repository, const std::string& strName,
                                       int nError, bool bAtRevision) const
{
    const EObjectFault eFault = repository.m_eFault;
    repository.m_eFault = EObjectFault::None;
    if (eFault == EObjectFault::NoMemory || (eFault == EObjectFault::None && RanOutOfMemory()))
        return FormatNoMemoryToCompare(strName, InRevision(m_strRevision));
    std::string strCause;
    const git_error* pError = git_error_last();
    if (eFault == EObjectFault::Damaged || nError == GIT_EMISMATCH ||
        (pError != nullptr && pError->klass == GIT_ERROR_ZLIB))
        strCause = kCauseDamagedObject;
    else if (eFault == EObjectFault::Denied)
        strCause = kCauseAccessDenied;
    else
        strCause = LastGitError();
    if (bAtRevision)
        return "Le dépôt git de " + strName + " ne peut être lu à la révision " +
               InRevision(m_strRevision) + " : " + strCause + ".";
    return FormatUnreadableRepository(strName, strCause);
}

CChangeReader::CRepository* CChangeReader::RepositoryOf(const std::string& strFolder,
                                                        const std::string& strName,
                                                        std::string& strError)
{
    if (auto it = m_byFolder.find(strFolder); it != m_byFolder.end())
        return it->second.get();

    git_repository* pRepo = nullptr;
    const int nOpen = git_repository_open_ext(&pRepo, strFolder.c_str(), 0, nullptr);
    if (nOpen < 0 && RanOutOfMemory())
    {
        strError = FormatNoMemoryToCompare(strName, InRevision(m_strRevision));
        return nullptr;
    }
    if (nOpen == GIT_ENOTFOUND)
    {
        // Discovery passes over a .git it cannot read: that repository is the file's.
        if (const std::string strEntry = UnreadableGitEntry(strFolder); !strEntry.empty())
        {
            strError = FormatUnreadableRepository(strName, std::string(kCauseAccessDenied) + " à " +
                                                               strEntry);
            return nullptr;
        }
        strError = strName +
                   " n'est dans aucun dépôt git : il ne peut être comparé à la révision " +
                   InRevision(m_strRevision) + ".";
        return nullptr;
    }
    if (nOpen < 0)
    {
        strError = FormatUnreadableRepository(strName, LastGitError());
        return nullptr;
    }
    const char* pWorkdir = git_repository_workdir(pRepo);
    if (pWorkdir == nullptr)
    {
        git_repository_free(pRepo);
        strError = strName +
                   " n'est dans aucun dépôt git : il ne peut être comparé à la révision " +
                   InRevision(m_strRevision) + ".";
        return nullptr;
    }
    std::string strRoot = RealPath(pWorkdir);
    if (strRoot.empty() || strRoot.back() != '/')
        strRoot += '/';
    if (auto it = m_byRoot.find(strRoot); it != m_byRoot.end())
    {
        git_repository_free(pRepo);
        m_byFolder[strFolder] = it->second;
        return it->second.get();
    }

    auto pRepository = std::make_shared<CRepository>();
    pRepository->m_pRepo = pRepo;
    pRepository->m_strWorkdir = strRoot;
    if (const int nObjects = UseCheckedObjects(pRepo, &pRepository->m_eFault); nObjects < 0)
    {
        strError = ReadFailure(*pRepository, strName, nObjects, false);
        return nullptr;
    }
    const std::string strUnknown = "La révision " + InRevision(m_strRevision) +
                                   " est inconnue dans le dépôt de " + strName + ".";
    if (m_strRevision.size() > kRevisionMax)
    {
        strError = strUnknown;
        return nullptr;
    }
    git_object* pObject = nullptr;
    pRepository->m_eFault = EObjectFault::None;
    const int nParse = git_revparse_single(&pObject, pRepo, m_strRevision.c_str());
    if (nParse == GIT_ENOTFOUND || nParse == GIT_EAMBIGUOUS || nParse == GIT_EINVALIDSPEC)
    {
        std::string strAtFault;
        if (IsRange(m_strRevision))
            strError = FormatRangeIsNotRevision(strName, InRevision(m_strRevision));
        else if (AllocationFailed())
            strError = FormatNoMemoryToCompare(strName, InRevision(m_strRevision));
        else if (pRepository->m_eFault != EObjectFault::None)
            strError = ReadFailure(*pRepository, strName, nParse, true);
        else if (const EObjectFault eFault = DiagnoseObjects(pRepo, strAtFault);
                 eFault == EObjectFault::NoMemory)
            strError = FormatNoMemoryToCompare(strName, InRevision(m_strRevision));
        else if (eFault != EObjectFault::None)
            strError = FormatUnreadableRepository(strName, (eFault == EObjectFault::Damaged
                                                                ? std::string(kCauseDamagedObject)
                                                                : std::string(kCauseAccessDenied)) +
                                                               " (" + strAtFault + ")");
        else
            strError = strUnknown;
        return nullptr;
    }
    // A tag is looked through to what it tags: a blob there is a file (REV:path), not a
    // revision.
    git_object* pTarget = nullptr;
    const bool bTag = nParse == 0 && git_object_type(pObject) == GIT_OBJECT_TAG;
    const int nTarget = bTag ? git_object_peel(&pTarget, pObject, GIT_OBJECT_ANY) : nParse;
    const bool bFile = nTarget == 0 && git_object_type(bTag ? pTarget : pObject) == GIT_OBJECT_BLOB;
    git_object_free(pTarget);
    if (bFile)
    {
        git_object_free(pObject);
        strError = FormatPathIsNotRevision(strName, InRevision(m_strRevision));
        return nullptr;
    }
    git_object* pTree = nullptr;
    const int nPeel = nTarget < 0 ? nTarget : git_object_peel(&pTree, pObject, GIT_OBJECT_TREE);
    if (nPeel == 0)
        DescribeRevision(pObject, m_strRevision, pRepository->m_revision);
    git_object_free(pObject);
    if (nPeel < 0)
    {
        strError = ReadFailure(*pRepository, strName, nPeel, true);
        return nullptr;
    }
    pRepository->m_pTree = reinterpret_cast<git_tree*>(pTree);
    m_byRoot[strRoot] = pRepository;
    m_byFolder[strFolder] = pRepository;
    return pRepository.get();
}

EChangeResult CChangeReader::Compare(const std::string& strPath, const std::string& strName,
                                     std::string_view bytes, CFileChanges& changes,
                                     std::string& strError)
{
    CComparison comparison;
    const EChangeResult eResult = Compare(strPath, strName, bytes, comparison);
    changes = std::move(comparison.m_changes);
    strError = std::move(comparison.m_strError);
    return eResult;
}

EChangeResult CChangeReader::Compare(const std::string& strPath, const std::string& strName,
                                     std::string_view bytes, CComparison& comparison,
                                     bool bRangeCommits)
{
    CFileChanges& changes = comparison.m_changes;
    std::string& strError = comparison.m_strError;
    changes = {};
    ClearAllocationFailures();
    if (strPath == "-")
    {
        strError = "Impossible de comparer " + strName + " à la révision " +
                   InRevision(m_strRevision) + " : elle n'est dans aucun dépôt git.";
        return EChangeResult::Failed;
    }
    const std::string strReal = RealPath(strPath);
    if (strReal.empty())
    {
        strError = FormatOpenError(EOpenError::NotFound, strName);
        return EChangeResult::Failed;
    }
    CRepository* pRepository = RepositoryOf(SplitPath(strReal).m_strFolder, strName, strError);
    if (pRepository == nullptr)
        return EChangeResult::Failed;
    if (!strReal.starts_with(pRepository->m_strWorkdir))
    {
        strError = strName +
                   " n'est dans aucun dépôt git : il ne peut être comparé à la révision " +
                   InRevision(m_strRevision) + ".";
        return EChangeResult::Failed;
    }
    const std::string strRelative = strReal.substr(pRepository->m_strWorkdir.size());
    comparison.m_strRelativePath = strRelative;
    comparison.m_revision = pRepository->m_revision;
    if (bRangeCommits)
    {
        if (!pRepository->m_bCommitsListed && !pRepository->m_revision.m_strHash.empty())
        {
            git_oid revision;
            git_oid head;
            if (git_oid_fromstr(&revision, pRepository->m_revision.m_strHash.c_str()) == 0 &&
                git_reference_name_to_id(&head, pRepository->m_pRepo, "HEAD") == 0)
                ListRangeCommits(pRepository->m_pRepo, &revision, &head, pRepository->m_commits,
                                 pRepository->m_nCommitsLeft);
            git_error_clear();
        }
        pRepository->m_bCommitsListed = true;
        comparison.m_commits = pRepository->m_commits;
        comparison.m_nCommitsLeft = pRepository->m_nCommitsLeft;
    }

    git_tree_entry* pEntry = nullptr;
    pRepository->m_eFault = EObjectFault::None;
    const int nFind = git_tree_entry_bypath(&pEntry, pRepository->m_pTree, strRelative.c_str());
    if (nFind == GIT_ENOTFOUND && pRepository->m_eFault == EObjectFault::None &&
        !AllocationFailed())
    {
        comparison.m_nAddedLines = CountGitLines(bytes);
        return EChangeResult::NewFile;
    }
    if (nFind < 0)
    {
        strError = ReadFailure(*pRepository, strName, nFind, false);
        return EChangeResult::Failed;
    }
    if (git_tree_entry_type(pEntry) != GIT_OBJECT_BLOB)
    {
        git_tree_entry_free(pEntry);
        comparison.m_nAddedLines = CountGitLines(bytes);
        return EChangeResult::NewFile;
    }
    // The file is compared as git compares it: its bytes filtered for the repository as they
    // would be stored (line ends, keywords, after the configuration and the attributes of its
    // path), so that a file git calls unchanged is unchanged here.
    git_filter_list* pFilters = nullptr;
    if (git_filter_list_load(&pFilters, pRepository->m_pRepo, nullptr, strRelative.c_str(),
                             GIT_FILTER_TO_ODB, GIT_FILTER_ALLOW_UNSAFE) < 0)
    {
        git_tree_entry_free(pEntry);
        strError = GitFailure(strName, m_strRevision);
        return EChangeResult::Failed;
    }
    git_buf filteredBuf = GIT_BUF_INIT;
    std::string_view compared = bytes;
    if (pFilters != nullptr)
    {
        const int nApply =
            git_filter_list_apply_to_buffer(&filteredBuf, pFilters, bytes.data(), bytes.size());
        git_filter_list_free(pFilters);
        if (nApply < 0)
        {
            git_buf_dispose(&filteredBuf);
            git_tree_entry_free(pEntry);
            strError = GitFailure(strName, m_strRevision);
            return EChangeResult::Failed;
        }
        compared = std::string_view(filteredBuf.ptr, filteredBuf.size);
        // The lines are found in the file through its line feeds (ToListingLines): a filter that
        // changed their number is not one of git's, and its bytes are not compared.
        if (std::count(compared.begin(), compared.end(), '\n') !=
            std::count(bytes.begin(), bytes.end(), '\n'))
            compared = bytes;
    }
    // Frees the filtered bytes on every way out.
    struct CBufGuard
    {
        git_buf* m_pBuf;
        ~CBufGuard() { git_buf_dispose(m_pBuf); }
    } bufGuard{&filteredBuf};

    // A file of the blob's size whose bytes hash to the blob is unchanged, and the blob is not
    // read; the size is read from the object's header alone.
    git_odb* pOdb = nullptr;
    std::size_t nHeaderSize = 0;
    git_object_t eType = GIT_OBJECT_INVALID;
    if (git_repository_odb(&pOdb, pRepository->m_pRepo) == 0)
    {
        const bool bSameSize =
            git_odb_read_header(&nHeaderSize, &eType, pOdb, git_tree_entry_id(pEntry)) == 0 &&
            nHeaderSize == compared.size();
        git_odb_free(pOdb);
        git_oid hash;
        if (bSameSize &&
            git_odb_hash(&hash, compared.data(), compared.size(), GIT_OBJECT_BLOB) == 0 &&
            git_oid_equal(&hash, git_tree_entry_id(pEntry)))
        {
            git_tree_entry_free(pEntry);
            return EChangeResult::Unchanged;
        }
    }
    git_blob* pBlob = nullptr;
    const int nLookup = git_blob_lookup(&pBlob, pRepository->m_pRepo, git_tree_entry_id(pEntry));
    git_tree_entry_free(pEntry);
    if (nLookup < 0)
    {
        strError = ReadFailure(*pRepository, strName, nLookup, false);
        return EChangeResult::Failed;
    }

    const auto nBlobSize = static_cast<std::size_t>(git_blob_rawsize(pBlob));
    if (nBlobSize == compared.size() &&
        (nBlobSize == 0 ||
         std::memcmp(git_blob_rawcontent(pBlob), compared.data(), nBlobSize) == 0))
    {
        git_blob_free(pBlob);
        return EChangeResult::Unchanged;
    }

    CDiffPayload payload;
    const int nDiff = DiffBlobToBytes(pBlob, compared, payload);
    comparison.m_strOldText.assign(static_cast<const char*>(git_blob_rawcontent(pBlob)), nBlobSize);
    git_blob_free(pBlob);
    // libgit2's diff gives up without a word, as if nothing had changed, when its allocations
    // fail; the bytes were found to differ above, so a diff without a change ran short too.
    const bool bNoChange = payload.m_changed.empty() && payload.m_deletedBefore.empty();
    if (payload.m_bNoMemory || AllocationFailed() || (nDiff == 0 && bNoChange))
    {
        strError = FormatNoMemoryToCompare(strName, InRevision(m_strRevision));
        return EChangeResult::Failed;
    }
    if (nDiff < 0)
    {
        strError = GitFailure(strName, m_strRevision);
        return EChangeResult::Failed;
    }
    MoveToListingLines(bytes, std::move(payload), comparison);
    return EChangeResult::Changed;
}

std::vector<CComparison> CompareFiles(const std::vector<CFileToCompare>& files,
                                      const std::string& strRevision, unsigned nThreads)
{
    std::vector<CComparison> comparisons(files.size());
    if (files.empty())
        return comparisons;
    // libgit2 objects stay in the thread that opened them: each thread has its own reader, and
    // takes the next file not yet taken.
    // A failure of one thread (memory ran out) stops the others at their next file and is
    // thrown here once they are all joined.
    // Packs are mapped in windows of 32 MB, at most 256 MB at once, rather than libgit2's 1 GB
    // windows: a large pack is then read under a limit of address space that git itself reads
    // it under. The options are set once, before any thread reads.
    git_libgit2_init();
    git_libgit2_opts(GIT_OPT_SET_MWINDOW_SIZE, std::size_t{32} << 20);
    git_libgit2_opts(GIT_OPT_SET_MWINDOW_MAPPED_LIMIT, std::size_t{256} << 20);
    WatchGitAllocations();
    std::atomic<std::size_t> nNext{0};
    std::mutex errorMutex;
    std::exception_ptr error;
    auto work = [&]
    {
        try
        {
            CChangeReader reader(strRevision);
            for (std::size_t i = nNext++; i < files.size(); i = nNext++)
            {
                const CFileToCompare& file = files[i];
                CComparison& comparison = comparisons[i];
                comparison.m_eResult = reader.Compare(file.m_strPath, file.m_strName, file.m_bytes,
                                                      comparison, file.m_bRangeCommits);
            }
        }
        catch (...)
        {
            nNext = files.size();
            const std::lock_guard lock(errorMutex);
            if (!error)
                error = std::current_exception();
        }
    };
    const unsigned nWorkers =
        static_cast<unsigned>(std::min<std::size_t>(std::max(1u, nThreads), files.size()));
    std::vector<std::thread> threads;
    try
    {
        threads.reserve(nWorkers);
        for (unsigned k = 1; k < nWorkers; ++k)
            threads.emplace_back(work);
    }
    catch (const std::exception&)
    {
        // Where no more threads can be made (a process limit, too little memory for their
        // stacks), the ones made and this one compare every file.
    }
    work();
    for (std::thread& thread : threads)
        thread.join();
    git_libgit2_shutdown();
    if (error)
        std::rethrow_exception(error);
    return comparisons;
}
