#include "app/vcs/RangeReader.h"

#include "app/vcs/CompareTexts.h"
#include "app/vcs/DiffLines.h"

#include <git2.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <utility>

namespace
{
// Frees a libgit2 object of any kind when it goes out of scope.
template <typename T, void (*Free)(T*)> struct CGitFree
{
    void operator()(T* p) const { Free(p); }
};
using CRepoPtr = std::unique_ptr<git_repository, CGitFree<git_repository, git_repository_free>>;
using CCommitPtr = std::unique_ptr<git_commit, CGitFree<git_commit, git_commit_free>>;
using CTreePtr = std::unique_ptr<git_tree, CGitFree<git_tree, git_tree_free>>;
using CBlobPtr = std::unique_ptr<git_blob, CGitFree<git_blob, git_blob_free>>;
using CEntryPtr = std::unique_ptr<git_tree_entry, CGitFree<git_tree_entry, git_tree_entry_free>>;
using CDiffPtr = std::unique_ptr<git_diff, CGitFree<git_diff, git_diff_free>>;

// Keeps libgit2 started while the range is read.
struct CGitSession
{
    CGitSession() { git_libgit2_init(); }
    ~CGitSession() { git_libgit2_shutdown(); }
    CGitSession(const CGitSession&) = delete;
    CGitSession& operator=(const CGitSession&) = delete;
};

std::string Quoted(const std::string& strText)
{
    return "« " + strText + " »";
}

// Returns the commit that strRevision names (HEAD when empty), or null.
CCommitPtr ResolveCommit(git_repository* pRepo, const std::string& strRevision)
{
    git_object* pObject = nullptr;
    if (git_revparse_single(&pObject, pRepo, strRevision.empty() ? "HEAD" : strRevision.c_str()) <
        0)
        return nullptr;
    git_object* pCommit = nullptr;
    const int nPeel = git_object_peel(&pCommit, pObject, GIT_OBJECT_COMMIT);
    git_object_free(pObject);
    if (nPeel < 0)
        return nullptr;
    return CCommitPtr(reinterpret_cast<git_commit*>(pCommit));
}

// Returns the blob at path in tree, or null when the tree has no file there.
CBlobPtr BlobAt(git_repository* pRepo, git_tree* pTree, const std::string& strPath)
{
    git_tree_entry* pEntry = nullptr;
    if (git_tree_entry_bypath(&pEntry, pTree, strPath.c_str()) < 0)
        return nullptr;
    const CEntryPtr entry(pEntry);
    if (git_tree_entry_type(pEntry) != GIT_OBJECT_BLOB)
        return nullptr;
    git_blob* pBlob = nullptr;
    if (git_blob_lookup(&pBlob, pRepo, git_tree_entry_id(pEntry)) < 0)
        return nullptr;
    return CBlobPtr(pBlob);
}

// Returns the blob's bytes as a checkout of path writes them (line ends, keywords, after the
// repository's configuration and attributes); its stored bytes when the filters would change
// the number of its line feeds, through which its lines are found.
std::string WorkingBytes(git_blob* pBlob, const std::string& strPath)
{
    const std::string_view raw(static_cast<const char*>(git_blob_rawcontent(pBlob)),
                               static_cast<std::size_t>(git_blob_rawsize(pBlob)));
    git_buf buf = GIT_BUF_INIT;
    git_blob_filter_options options;
    git_blob_filter_options_init(&options, GIT_BLOB_FILTER_OPTIONS_VERSION);
    std::string strBytes(raw);
    if (git_blob_filter(&buf, pBlob, strPath.c_str(), &options) == 0)
    {
        const std::string_view filtered(buf.ptr, buf.size);
        if (std::count(filtered.begin(), filtered.end(), '\n') ==
            std::count(raw.begin(), raw.end(), '\n'))
            strBytes.assign(filtered);
    }
    git_buf_dispose(&buf);
    git_error_clear();
    return strBytes;
}

// Returns the name as a path from the repository's root: strPrefix is the folder the names are
// given from, relative to the root ("" at the root, "src/" below it).
std::string InRepository(const std::string& strName, const std::string& strPrefix,
                         const std::string& strRoot)
{
    std::filesystem::path path(strName);
    if (path.is_absolute() && !strRoot.empty())
        path = path.lexically_normal().lexically_relative(strRoot);
    else
        path = (std::filesystem::path(strPrefix) / path).lexically_normal();
    std::string strPath = path.generic_string();
    if (strPath.starts_with("./"))
        strPath.erase(0, 2);
    return strPath;
}

// Returns the paths, in order, of the C and C++ files that the tree pNew adds or changes from
// pOld.
std::vector<std::string> ChangedSources(git_repository* pRepo, git_tree* pOld, git_tree* pNew)
{
    std::vector<std::string> paths;
    git_diff* pDiff = nullptr;
    git_diff_options options;
    git_diff_options_init(&options, GIT_DIFF_OPTIONS_VERSION);
    if (git_diff_tree_to_tree(&pDiff, pRepo, pOld, pNew, &options) < 0)
        return paths;
    const CDiffPtr diff(pDiff);
    const std::size_t nDeltas = git_diff_num_deltas(pDiff);
    for (std::size_t i = 0; i < nDeltas; ++i)
    {
        const git_diff_delta* pDelta = git_diff_get_delta(pDiff, i);
        if (pDelta->status == GIT_DELTA_DELETED || pDelta->new_file.path == nullptr)
            continue;
        if ((pDelta->new_file.mode & 0170000) != 0100000)
            continue; // a link or a submodule is not a source to print
        if (IsSourcePath(pDelta->new_file.path))
            paths.emplace_back(pDelta->new_file.path);
    }
    return paths;
}

// Compares the file at B (its stored bytes, and strBytes as printed) with its blob at A (null:
// none) into comparison.
void CompareBlobs(git_blob* pOld, git_blob* pNew, const std::string& strBytes,
                  const std::string& strName, const std::string& strRange, CComparison& comparison)
{
    const std::string_view stored(static_cast<const char*>(git_blob_rawcontent(pNew)),
                                  static_cast<std::size_t>(git_blob_rawsize(pNew)));
    if (pOld == nullptr)
    {
        comparison.m_eResult = EChangeResult::NewFile;
        comparison.m_nAddedLines = CountGitLines(stored);
        return;
    }
    if (git_oid_equal(git_blob_id(pOld), git_blob_id(pNew)))
    {
        comparison.m_eResult = EChangeResult::Unchanged;
        return;
    }
    CDiffPayload payload;
    const int nDiff = DiffBlobToBytes(pOld, stored, payload);
    if (nDiff < 0 || payload.m_bNoMemory)
    {
        comparison.m_eResult = EChangeResult::Failed;
        comparison.m_strError = FormatNoMemoryToCompare(strName, Quoted(strRange));
        return;
    }
    comparison.m_strOldText.assign(static_cast<const char*>(git_blob_rawcontent(pOld)),
                                   static_cast<std::size_t>(git_blob_rawsize(pOld)));
    if (payload.m_changed.empty() && payload.m_deletedBefore.empty())
    {
        comparison.m_eResult = EChangeResult::Unchanged;
        return;
    }
    comparison.m_eResult = EChangeResult::Changed;
    MoveToListingLines(strBytes, std::move(payload), comparison);
}
} // namespace

CRangeRead ReadRange(const std::string& strRange, const std::vector<std::string>& names,
                     const std::string& strFolder)
{
    const CGitSession session;
    CRangeRead read;
    const std::string strQuotedRange = Quoted(strRange);

    // A...B compares with the merge base, A..B with A; a side left empty is HEAD.
    const std::size_t nThree = strRange.find("...");
    const std::size_t nTwo = strRange.find("..");
    const bool bMergeBase = nThree != std::string::npos;
    const std::size_t nCut = bMergeBase ? nThree : nTwo;
    const std::string strFrom = nCut == std::string::npos ? strRange : strRange.substr(0, nCut);
    const std::string strTo =
        nCut == std::string::npos ? std::string() : strRange.substr(nCut + (bMergeBase ? 3 : 2));

    git_repository* pRawRepo = nullptr;
    if (git_repository_open_ext(&pRawRepo, strFolder.c_str(), 0, nullptr) < 0)
    {
        read.m_strError = FormatRangeOutsideRepository(strFolder, strQuotedRange);
        return read;
    }
    const CRepoPtr repo(pRawRepo);
    git_repository* pRepo = repo.get();

    const CCommitPtr from = ResolveCommit(pRepo, strFrom);
    const CCommitPtr to = ResolveCommit(pRepo, strTo);
    if (from == nullptr || to == nullptr)
    {
        const std::string& strUnknown = from == nullptr ? strFrom : strTo;
        read.m_strError = FormatUnknownRangeRevision(
            Quoted(strUnknown.empty() ? "HEAD" : strUnknown), strQuotedRange);
        return read;
    }
    CCommitPtr base;
    if (bMergeBase)
    {
        git_oid baseId;
        git_commit* pBase = nullptr;
        if (git_merge_base(&baseId, pRepo, git_commit_id(from.get()), git_commit_id(to.get())) <
                0 ||
            git_commit_lookup(&pBase, pRepo, &baseId) < 0)
        {
            read.m_strError = FormatNoMergeBase(strQuotedRange);
            return read;
        }
        base.reset(pBase);
    }
    const git_commit* pBase = bMergeBase ? base.get() : from.get();

    git_tree* pRawOld = nullptr;
    git_tree* pRawNew = nullptr;
    if (git_commit_tree(&pRawOld, pBase) < 0 || git_commit_tree(&pRawNew, to.get()) < 0)
    {
        git_tree_free(pRawOld);
        read.m_strError = FormatUnreadableRepository(strFolder, "arbre illisible");
        return read;
    }
    const CTreePtr oldTree(pRawOld);
    const CTreePtr newTree(pRawNew);

    // A..B is compared with A, as written; A...B with a commit that only the range names.
    CCommitInfo revision =
        DescribeCommit(pBase, bMergeBase ? strRange : (strFrom.empty() ? "HEAD" : strFrom));
    std::vector<CCommitInfo> commits;
    int nLeft = 0;
    ListRangeCommits(pRepo, git_commit_id(pBase), git_commit_id(to.get()), commits, nLeft);

    // Names are paths from the folder they were given in, within the working tree; a bare
    // repository, or a folder outside its tree, takes them from the root.
    std::string strRoot;
    std::string strPrefix;
    if (const char* pszWorkdir = git_repository_workdir(pRepo); pszWorkdir != nullptr)
    {
        std::error_code ec;
        const std::filesystem::path root = std::filesystem::weakly_canonical(pszWorkdir, ec);
        const std::filesystem::path folder = std::filesystem::weakly_canonical(strFolder, ec);
        strRoot = root.generic_string();
        const std::string strRelative = folder.lexically_relative(root).generic_string();
        if (!strRelative.empty() && strRelative != "." && !strRelative.starts_with(".."))
            strPrefix = strRelative + "/";
    }

    std::vector<std::pair<std::string, std::string>> wanted; // path in the repository, name
    if (names.empty())
    {
        for (std::string& strPath : ChangedSources(pRepo, oldTree.get(), newTree.get()))
            wanted.emplace_back(strPath, strPath);
        if (wanted.empty())
            read.m_strError = FormatNoSourceChanged(strQuotedRange);
    }
    else
    {
        std::set<std::string> seen;
        for (const std::string& strName : names)
        {
            std::string strPath = InRepository(strName, strPrefix, strRoot);
            // A name that is no file below the folder may be a path from the root.
            git_tree_entry* pEntry = nullptr;
            if (!strPrefix.empty() &&
                git_tree_entry_bypath(&pEntry, newTree.get(), strPath.c_str()) < 0)
            {
                const std::string strFromRoot = InRepository(strName, "", strRoot);
                git_tree_entry* pRootEntry = nullptr;
                if (git_tree_entry_bypath(&pRootEntry, newTree.get(), strFromRoot.c_str()) == 0)
                    strPath = strFromRoot;
                git_tree_entry_free(pRootEntry);
            }
            git_tree_entry_free(pEntry);
            if (seen.insert(strPath).second)
                wanted.emplace_back(strPath, strName);
        }
    }

    const std::string strQuotedTo = Quoted(strTo.empty() ? "HEAD" : strTo);
    // The files are read and compared on a few threads, each with its own repository (libgit2
    // objects stay in the thread that opened them), taking the next file not yet taken; the
    // results keep the order of the names.
    std::vector<std::optional<CRangeFile>> files(wanted.size());
    std::vector<std::string> missing(wanted.size());
    const std::string strGitDir = git_repository_path(pRepo);
    const git_oid oldTreeId = *git_tree_id(oldTree.get());
    const git_oid newTreeId = *git_tree_id(newTree.get());
    std::atomic<std::size_t> nNext{0};
    std::atomic<bool> bNoMemory{false};
    auto work = [&](git_repository* pOwn)
    {
        try
        {
            CRepoPtr own;
            if (pOwn == nullptr)
            {
                git_repository* pOpened = nullptr;
                if (git_repository_open(&pOpened, strGitDir.c_str()) < 0)
                    return; // the files left are taken by the others
                own.reset(pOpened);
                pOwn = pOpened;
            }
            git_tree* pOld = nullptr;
            git_tree* pNew = nullptr;
            if (git_tree_lookup(&pOld, pOwn, &oldTreeId) < 0 ||
                git_tree_lookup(&pNew, pOwn, &newTreeId) < 0)
            {
                git_tree_free(pOld);
                return;
            }
            const CTreePtr ownOld(pOld);
            const CTreePtr ownNew(pNew);
            for (std::size_t i = nNext++; i < wanted.size(); i = nNext++)
            {
                const auto& [strPath, strName] = wanted[i];
                const CBlobPtr blob = BlobAt(pOwn, pNew, strPath);
                if (blob == nullptr)
                {
                    missing[i] = FormatNotInRevision(strName, strQuotedTo);
                    continue;
                }
                const CBlobPtr oldBlob = BlobAt(pOwn, pOld, strPath);
                CRangeFile file;
                file.m_strPath = strPath;
                file.m_strBytes = WorkingBytes(blob.get(), strPath);
                CComparison& comparison = file.m_comparison;
                comparison.m_revision = revision;
                comparison.m_commits = commits;
                comparison.m_nCommitsLeft = nLeft;
                comparison.m_strRelativePath = strPath;
                CompareBlobs(oldBlob.get(), blob.get(), file.m_strBytes, strName, strRange,
                             comparison);
                files[i] = std::move(file);
            }
        }
        catch (const std::bad_alloc&)
        {
            nNext = wanted.size();
            bNoMemory = true;
        }
    };
    const std::size_t nWorkers =
        std::min<std::size_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u),
                              std::max<std::size_t>(wanted.size() / 8, 1));
    std::vector<std::thread> threads;
    try
    {
        for (std::size_t k = 1; k < nWorkers; ++k)
            threads.emplace_back(work, nullptr);
    }
    catch (const std::exception&)
    {
        // Where no more threads can be made, the ones made and this one read every file.
    }
    work(pRepo);
    for (std::thread& thread : threads)
        thread.join();
    if (bNoMemory)
        throw std::bad_alloc();
    for (std::size_t i = 0; i < wanted.size(); ++i)
    {
        if (!missing[i].empty())
            read.m_messages.push_back(std::move(missing[i]));
        else if (files[i])
            read.m_files.push_back(std::move(*files[i]));
    }
    git_error_clear();
    return read;
}
