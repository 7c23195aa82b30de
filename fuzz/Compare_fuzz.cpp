// Compares a file with a revision of a generated repository along the job road, and checks its
// marks against git's own diff. From the input: a history of one to three commits of one file
// (its blobs stored as they are or through the repository's filters), the working file edited
// from one of them, core.autocrlf and the attributes (text, eol, ident) chosen, and the revision
// compared with. The lines mix code, blank runs, hidden portions, page breaks, "$Id$" keywords
// and LF, CRLF and lone CR ends. The repository is made with libgit2 on a tmpfs folder and
// removed after each input.
//
// The reference: libgit2's diff of the tree with the working folder (its filters applied to the
// working file, no index) gives git's added lines and deletions; a walk over the working bytes
// written here maps git's lines (ended by line feeds) to the listing's (ended by LF, CRLF or a
// lone CR). The listing is loaded by the open road, compared by CompareFiles and selected by
// SelectChanges, as the job road does. Then every changed line carries the change mark, on its
// own line, on the blank line it is merged under or on the notice of the hidden portion that
// holds it; no line carries it that git did not change (nor a blank merged under it); no notice
// of unchanged lines covers a changed line; and no deletion goes unseen: its rows stand before
// the line after it, or, selected without rows, that line has its tick (the last line, for one
// at the end), unless the hidden portion holding it is marked.
#include "FuzzCheck.h"

#include "app/ListingJob.h"
#include "app/OpenListing.h"
#include "app/vcs/ChangeReader.h"
#include "core/listing/BrevoliDoc.h"
#include "core/listing/ChangeSelection.h"
#include "core/listing/Markers.h"

#include <git2.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// One line of a generated file: its text and how it ends.
struct CGenLine
{
    std::string m_strText;
    unsigned m_nEnd = 0; // 0 LF, 1 CRLF, 2 lone CR, 3 nothing (it runs into the next one)
};
using TGenFile = std::vector<CGenLine>;

constexpr std::size_t kMaxLines = 40;

const char* const kVocabulary[] = {
    "int a;",
    "int b;",
    "x = 1;",
    "",
    "",
    "",
    "  ",
    "\t",
    "//--",
    "  //--  ",
    "//++",
    "//++\t",
    "////",
    "int f(int n)",
    "{",
    "}",
    "    return n;",
    "// Returns n.",
    "/* a ",
    " b */",
    "$Id$",
    "$Id: 0123 $",
    "///////////////",
    "\f",
    "void g() { }",
    "//-- Brevoli : lignes 1 à 3 inchangées",
};
constexpr unsigned kVocabularySize = sizeof(kVocabulary) / sizeof(kVocabulary[0]);

std::string LineText(fuzz::CInput& input)
{
    const unsigned n = input.TakeByte() % (kVocabularySize + 1);
    if (n < kVocabularySize)
        return kVocabulary[n];
    // A line of printable bytes from the input: no byte that would make the file another
    // encoding or binary for git.
    std::string strText;
    for (unsigned k = input.TakeByte() % 12; k > 0; --k)
        strText += static_cast<char>(' ' + input.TakeByte() % 95);
    return strText;
}

CGenLine GenLine(fuzz::CInput& input)
{
    CGenLine line;
    line.m_strText = LineText(input);
    const unsigned nEnd = input.TakeByte() % 10;
    line.m_nEnd = nEnd < 6 ? 0 : nEnd - 6;
    return line;
}

TGenFile GenFile(fuzz::CInput& input)
{
    TGenFile file;
    for (unsigned k = input.TakeByte() % 24; k > 0; --k)
        file.push_back(GenLine(input));
    return file;
}

// Returns file with a few lines replaced, inserted, deleted or ended otherwise.
TGenFile Edit(TGenFile file, fuzz::CInput& input)
{
    for (unsigned k = input.TakeByte() % 8; k > 0; --k)
    {
        const unsigned nOp = input.TakeByte() % 4;
        const std::size_t nAt = input.TakeByte() % (file.size() + 1);
        if (nOp == 1 || nAt == file.size())
        {
            if (file.size() < kMaxLines)
                file.insert(file.begin() + static_cast<std::ptrdiff_t>(nAt), GenLine(input));
        }
        else if (nOp == 0)
            file[nAt].m_strText = LineText(input);
        else if (nOp == 2)
            file.erase(file.begin() + static_cast<std::ptrdiff_t>(nAt));
        else
            file[nAt].m_nEnd = input.TakeByte() % 4;
    }
    return file;
}

std::string Bytes(const TGenFile& file)
{
    static const char* const kEnds[] = {"\n", "\r\n", "\r", ""};
    std::string strBytes;
    for (const CGenLine& line : file)
        strBytes += line.m_strText + kEnds[line.m_nEnd];
    return strBytes;
}

void WriteFile(const fs::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void GitCheck(int nResult, const char* pWhat)
{
    if (nResult < 0)
    {
        const git_error* pError = git_error_last();
        std::fprintf(stderr, "%s: %s\n", pWhat, pError != nullptr ? pError->message : "?");
        std::abort();
    }
}

fs::path& Folder()
{
    static fs::path s_folder;
    return s_folder;
}

void RemoveFolder()
{
    std::error_code error;
    fs::remove_all(Folder(), error);
}

// The working file's lines as the listing counts them, found byte by byte.
struct CByteWalk
{
    std::vector<int> m_lineOfByte;            // the listing line (from 1) of each byte
    std::vector<std::string_view> m_lines;    // the listing lines' texts, from index 1
    std::vector<std::size_t> m_gitLineStarts; // the first byte of each of git's lines, from 1
    int m_nLines = 0;
};

CByteWalk Walk(std::string_view bytes)
{
    CByteWalk walk;
    walk.m_lines.emplace_back();
    walk.m_gitLineStarts.push_back(0);
    int nLine = 1;
    std::size_t nLineStart = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        if (i == 0 || bytes[i - 1] == '\n')
            walk.m_gitLineStarts.push_back(i);
        walk.m_lineOfByte.push_back(nLine);
        const bool bCrlf = bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
        if (bytes[i] == '\n' || (bytes[i] == '\r' && !bCrlf))
        {
            std::size_t nEnd = i;
            if (bytes[i] == '\n' && i > nLineStart && bytes[i - 1] == '\r')
                --nEnd;
            walk.m_lines.push_back(bytes.substr(nLineStart, nEnd - nLineStart));
            nLineStart = i + 1;
            ++nLine;
        }
    }
    if (nLineStart < bytes.size())
    {
        walk.m_lines.push_back(bytes.substr(nLineStart));
        ++nLine;
    }
    walk.m_nLines = nLine - 1;
    return walk;
}

// What git's diff of the tree with the working folder found, in git's lines.
struct CGitDiff
{
    std::vector<int> m_added;
    std::vector<int> m_deletedAfter; // a deletion lies after each of these git lines (0: at start)
};

int OnGitHunk(const git_diff_delta*, const git_diff_hunk* pHunk, void* pPayload)
{
    if (pHunk->new_lines == 0)
        static_cast<CGitDiff*>(pPayload)->m_deletedAfter.push_back(pHunk->new_start);
    return 0;
}

int OnGitLine(const git_diff_delta*, const git_diff_hunk*, const git_diff_line* pLine,
              void* pPayload)
{
    if (pLine->origin == GIT_DIFF_LINE_ADDITION)
        static_cast<CGitDiff*>(pPayload)->m_added.push_back(pLine->new_lineno);
    return 0;
}

CGitDiff DiffWithWorkdir(git_repository* pRepo, const std::string& strRevision, bool bEmpty)
{
    if (bEmpty)
    {
        // libgit2 frees a buffer it does not own when it filters an empty working file for its
        // diff: an empty file has every line of the blob deleted, and nothing added.
        git_object* pBlob = nullptr;
        GitCheck(git_revparse_single(&pBlob, pRepo, (strRevision + ":a.c").c_str()), "blob");
        CGitDiff diff;
        if (git_blob_rawsize(reinterpret_cast<git_blob*>(pBlob)) > 0)
            diff.m_deletedAfter.push_back(0);
        git_object_free(pBlob);
        return diff;
    }
    git_object* pTree = nullptr;
    GitCheck(git_revparse_single(&pTree, pRepo, (strRevision + "^{tree}").c_str()), "revparse");
    git_diff_options options;
    git_diff_options_init(&options, GIT_DIFF_OPTIONS_VERSION);
    options.context_lines = 0;
    options.interhunk_lines = 0;
    // git diff's default placement of ambiguous runs, as the program asks for.
    options.flags = GIT_DIFF_FORCE_TEXT | GIT_DIFF_INDENT_HEURISTIC;
    git_diff* pDiff = nullptr;
    GitCheck(git_diff_tree_to_workdir(&pDiff, pRepo, reinterpret_cast<git_tree*>(pTree), &options),
             "diff");
    CGitDiff diff;
    GitCheck(git_diff_foreach(pDiff, nullptr, nullptr, OnGitHunk, OnGitLine, &diff), "foreach");
    git_diff_free(pDiff);
    git_object_free(pTree);
    return diff;
}

// Returns the first and last line of a notice of unchanged lines (« … lignes 3 à 9 … »).
std::pair<int, int> NoticeRange(std::string_view notice)
{
    const std::size_t nAt = notice.rfind("ligne");
    FUZZ_CHECK(nAt != std::string_view::npos, "a notice names its lines");
    const std::string strTail(notice.substr(nAt));
    const char* p = strTail.c_str() + strTail.find(' ') + 1;
    char* pEnd = nullptr;
    const long nFirst = std::strtol(p, &pEnd, 10);
    long nLast = nFirst;
    if (std::string_view(pEnd).starts_with(" à "))
        nLast = std::strtol(pEnd + std::string_view(" à ").size(), nullptr, 10);
    return {static_cast<int>(nFirst), static_cast<int>(nLast)};
}

// Writes the file, git's diff and the listing selected to standard error, when
// BREVOLI_FUZZ_SHOW is set (to read a finding).
void Show(std::string_view bytes, const CGitDiff& git, const CBrevoliDoc& doc)
{
    if (std::getenv("BREVOLI_FUZZ_SHOW") == nullptr)
        return;
    std::string strShown;
    for (char c : bytes)
        strShown += c == '\r'   ? std::string("\\r")
                    : c == '\n' ? std::string("\\n\n")
                                : std::string(1, c);
    std::fprintf(stderr, "-- working file:\n%s\n-- git added:", strShown.c_str());
    for (int k : git.m_added)
        std::fprintf(stderr, " %d", k);
    std::fprintf(stderr, "\n-- git deleted after:");
    for (int k : git.m_deletedAfter)
        std::fprintf(stderr, " %d", k);
    std::fprintf(stderr, "\n-- listing:\n");
    for (int j = 0; j < doc.m_lines.GetSize(); ++j)
        std::fprintf(stderr, "%d %u %.*s\n",
                     j < static_cast<int>(doc.m_lineMarks.size())
                         ? doc.m_lineMarks[static_cast<std::size_t>(j)]
                         : -1,
                     doc.m_lines.GetFileLine(j), static_cast<int>(doc.m_lines[j].size()),
                     doc.m_lines[j].data());
}

void CheckSelection(std::string_view bytes, const CGitDiff& git, EChangeResult eResult,
                    const CBrevoliDoc& loaded, const CBrevoliDoc& doc)
{
    const CByteWalk walk = Walk(bytes);
    FUZZ_CHECK(loaded.m_nTotalLines == walk.m_nLines, "the listing counts the lines of the walk");
    const int nTotal = walk.m_nLines;
    const int nGitLines = static_cast<int>(walk.m_gitLineStarts.size()) - 1;
    auto firstOfGitLine = [&](int k)
    {
        return k > nGitLines ? nTotal + 1
                             : walk.m_lineOfByte[walk.m_gitLineStarts[static_cast<std::size_t>(k)]];
    };
    std::vector<bool> bChanged(static_cast<std::size_t>(nTotal) + 2, false);
    bool bAnyChange = !git.m_deletedAfter.empty();
    for (int k : git.m_added)
    {
        FUZZ_CHECK(k >= 1 && k <= nGitLines, "git's added line lies in the file");
        for (int n = firstOfGitLine(k); n < firstOfGitLine(k + 1); ++n)
            bChanged[static_cast<std::size_t>(n)] = true;
        bAnyChange = true;
    }
    std::vector<int> deletedBefore;
    for (int k : git.m_deletedAfter)
        deletedBefore.push_back(firstOfGitLine(k + 1));

    FUZZ_CHECK(eResult == EChangeResult::Changed || eResult == EChangeResult::Unchanged,
               "the file in the revision's tree is compared");
    if (eResult == EChangeResult::Unchanged)
    {
        FUZZ_CHECK(!bAnyChange, "a file git calls unchanged is unchanged");
        return;
    }

    // The listing as loaded: each line stands for its file line up to the next one's.
    const CLineArray& before = loaded.m_lines;
    const int nBefore = before.GetSize();
    std::vector<int> indexOfFileLine(static_cast<std::size_t>(nTotal) + 2, -1);
    std::vector<int> spanEnd(static_cast<std::size_t>(nBefore), nTotal);
    std::vector<bool> bHidden(static_cast<std::size_t>(nBefore), false);
    for (int i = 0; i < nBefore; ++i)
    {
        const auto nFile = static_cast<int>(before.GetFileLine(i));
        FUZZ_CHECK(nFile >= 1 && nFile <= nTotal, "a listing line comes from a file line");
        FUZZ_CHECK(i == 0 || nFile > static_cast<int>(before.GetFileLine(i - 1)),
                   "the listing's file lines ascend");
        indexOfFileLine[static_cast<std::size_t>(nFile)] = i;
        if (i > 0)
            spanEnd[static_cast<std::size_t>(i - 1)] = nFile - 1;
        bHidden[static_cast<std::size_t>(i)] =
            before[i] == kHiddenPortionNotice &&
            MarkerOf(walk.m_lines[static_cast<std::size_t>(nFile)]) == EMarker::Hide;
    }

    // The listing as selected: each line is a line of the loaded listing, or the notice that
    // stands for a run of two or more of them from its own on.
    const CLineArray& after = doc.m_lines;
    const int nAfter = after.GetSize();
    FUZZ_CHECK(doc.m_lineMarks.size() == static_cast<std::size_t>(nAfter), "a mark a line");
    std::vector<int> beforeIndex(static_cast<std::size_t>(nAfter));
    for (int j = 0; j < nAfter; ++j)
    {
        const auto nFile = static_cast<int>(after.GetFileLine(j));
        FUZZ_CHECK(nFile >= 1 && nFile <= nTotal, "a selected line comes from a file line");
        beforeIndex[static_cast<std::size_t>(j)] = indexOfFileLine[static_cast<std::size_t>(nFile)];
        FUZZ_CHECK(beforeIndex[static_cast<std::size_t>(j)] >= 0,
                   "a selected line is a line of the listing");
    }
    auto isNotice = [&](int j)
    {
        const int nNext = j + 1 < nAfter ? beforeIndex[static_cast<std::size_t>(j + 1)] : nBefore;
        return nNext != beforeIndex[static_cast<std::size_t>(j)] + 1;
    };
    // selectedAt[i]: the selected line that loaded line i is or that its notice starts at.
    std::vector<int> selectedAt(static_cast<std::size_t>(nBefore), -1);
    for (int j = 0; j < nAfter; ++j)
        selectedAt[static_cast<std::size_t>(beforeIndex[static_cast<std::size_t>(j)])] = j;
    auto changedIn = [&](int nFirst, int nLast)
    {
        for (int n = std::max(1, nFirst); n <= std::min(nTotal, nLast); ++n)
            if (bChanged[static_cast<std::size_t>(n)])
                return true;
        return false;
    };

    for (int j = 0; j < nAfter; ++j)
    {
        const int i = beforeIndex[static_cast<std::size_t>(j)];
        const bool bMarked = (doc.m_lineMarks[static_cast<std::size_t>(j)] & kMarkChanged) != 0;
        const auto nFile = static_cast<int>(after.GetFileLine(j));
        if (isNotice(j))
        {
            FUZZ_CHECK(after[j].starts_with(kNoticePrefix), "a run left out becomes a notice");
            FUZZ_CHECK(!bMarked, "a notice of unchanged lines carries no change mark");
            const int nNext =
                j + 1 < nAfter ? beforeIndex[static_cast<std::size_t>(j + 1)] : nBefore;
            FUZZ_CHECK(!changedIn(nFile, spanEnd[static_cast<std::size_t>(nNext - 1)]),
                       "no notice stands for a changed line");
            const auto [nFirst, nLast] = NoticeRange(after[j]);
            FUZZ_CHECK(!changedIn(nFirst, nLast), "no notice names a changed line unchanged");
            continue;
        }
        FUZZ_CHECK(after[j] == before[i], "a line kept keeps its text");
        if (!bMarked)
            continue;
        if (bHidden[static_cast<std::size_t>(i)])
        {
            const int nEnd = spanEnd[static_cast<std::size_t>(i)];
            const bool bDeletion = std::any_of(deletedBefore.begin(), deletedBefore.end(),
                                               [&](int d) { return d > nFile && d <= nEnd + 1; });
            FUZZ_CHECK(changedIn(nFile, nEnd) || bDeletion,
                       "a hidden portion marked changed holds a change");
        }
        else
            FUZZ_CHECK(changedIn(nFile, spanEnd[static_cast<std::size_t>(i)]),
                       "a line marked changed was changed, or a blank line merged under it");
    }

    for (int n = 1; n <= nTotal; ++n)
    {
        if (!bChanged[static_cast<std::size_t>(n)])
            continue;
        int i = -1; // the loaded line that stands for file line n
        for (int m = n; m >= 1 && i < 0; --m)
            i = indexOfFileLine[static_cast<std::size_t>(m)];
        const bool bBlank = TrimBlanksAtEnd(walk.m_lines[static_cast<std::size_t>(n)]).empty();
        if (i < 0)
        {
            // Blank lines alone: the listing is empty.
            FUZZ_CHECK(bBlank, "a listing line stands for every line but blank ones");
            continue;
        }
        const int j = selectedAt[static_cast<std::size_t>(i)];
        FUZZ_CHECK(j >= 0 && !isNotice(j), "a changed line is not left out");
        const bool bMarked = (doc.m_lineMarks[static_cast<std::size_t>(j)] & kMarkChanged) != 0;
        FUZZ_CHECK(bMarked, "a changed line, the blank it is merged under or the hidden portion "
                            "holding it, is marked");
        if (static_cast<int>(before.GetFileLine(i)) != n && !bHidden[static_cast<std::size_t>(i)])
            FUZZ_CHECK(TrimBlanksAtEnd(walk.m_lines[static_cast<std::size_t>(n)]).empty(),
                       "only blank lines are dropped from the listing");
    }
}

// Checks that every deletion git found is shown: by rows of its lines before the first listing
// line at or after it (after the last line for one at the end) in doc, or with bTicks (the
// selection without rows, ticked) by the tick of that line, or by the mark of the hidden
// portion that holds it.
void CheckDeletions(std::string_view bytes, const CGitDiff& git, const CBrevoliDoc& doc,
                    bool bTicks)
{
    const CByteWalk walk = Walk(bytes);
    const int nTotal = walk.m_nLines;
    const int nGitLines = static_cast<int>(walk.m_gitLineStarts.size()) - 1;
    auto firstOfGitLine = [&](int k)
    {
        return k > nGitLines ? nTotal + 1
                             : walk.m_lineOfByte[walk.m_gitLineStarts[static_cast<std::size_t>(k)]];
    };
    const CLineArray& lines = doc.m_lines;
    const int nCount = lines.GetSize();
    int nRows = 0;
    for (const CDeletedRows& run : doc.m_deletedRows)
    {
        FUZZ_CHECK(!bTicks, "no deleted rows without their showing");
        FUZZ_CHECK(run.m_nLine >= 0 && run.m_nLine <= nCount, "deleted rows stand by a line");
        FUZZ_CHECK(!run.m_lines.empty(), "a run of deleted rows holds a line");
        nRows += static_cast<int>(run.m_lines.size());
    }
    for (int k : git.m_deletedAfter)
    {
        const int d = firstOfGitLine(k + 1);
        int i = 0; // the first listing line at d or after it
        while (i < nCount && static_cast<int>(lines.GetFileLine(i)) < d)
            ++i;
        const int h = i < nCount && static_cast<int>(lines.GetFileLine(i)) == d ? i : i - 1;
        if (h >= 0 && static_cast<int>(lines.GetFileLine(h)) < d &&
            lines[h] == kHiddenPortionNotice &&
            (doc.m_lineMarks[static_cast<std::size_t>(h)] & kMarkChanged) != 0)
            continue; // told by the portion's mark
        if (nCount == 0)
        {
            FUZZ_CHECK(bTicks || nRows > 0, "a deletion from an empty listing shows its rows");
            continue;
        }
        if (bTicks)
        {
            const std::uint8_t mark =
                i < nCount ? doc.m_lineMarks[static_cast<std::size_t>(i)] : std::uint8_t{0};
            bool bTicked = (mark & kMarkDeletedAbove) != 0;
            for (int j = 0; j < nCount && i == nCount; ++j)
                bTicked = bTicked ||
                          (doc.m_lineMarks[static_cast<std::size_t>(j)] & kMarkDeletedBelow) != 0;
            FUZZ_CHECK(bTicked, "a deletion has its tick");
        }
        else
        {
            const bool bShown =
                std::any_of(doc.m_deletedRows.begin(), doc.m_deletedRows.end(),
                            [&](const CDeletedRows& run) { return run.m_nLine == i; });
            FUZZ_CHECK(bShown, "a deletion has its rows before the line after it");
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // libgit2 stays initialised for the whole run, and reads no configuration but the
    // repository's own.
    git_libgit2_init();
    const char* pShm = "/dev/shm";
    const char* pTmp = std::getenv("TMPDIR");
    const fs::path base = fs::is_directory(pShm) ? fs::path(pShm)
                          : pTmp != nullptr      ? fs::path(pTmp)
                                                 : fs::temp_directory_path();
    // A run that found something ended without removing its folder: the folders of runs that
    // no longer live are removed.
    constexpr std::string_view kStem = "brevoli-fuzz-compare-";
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(base, error))
    {
        const std::string strName = entry.path().filename().string();
        if (!strName.starts_with(kStem))
            continue;
        const long nPid = std::strtol(strName.c_str() + kStem.size(), nullptr, 10);
        if (nPid > 0 && ::kill(static_cast<pid_t>(nPid), 0) != 0 && errno == ESRCH)
            fs::remove_all(entry.path(), error);
    }
    Folder() = base / (std::string(kStem) + std::to_string(::getpid()));
    RemoveFolder();
    fs::create_directories(Folder() / "config");
    for (git_config_level_t eLevel : {GIT_CONFIG_LEVEL_SYSTEM, GIT_CONFIG_LEVEL_XDG,
                                      GIT_CONFIG_LEVEL_GLOBAL, GIT_CONFIG_LEVEL_PROGRAMDATA})
        git_libgit2_opts(GIT_OPT_SET_SEARCH_PATH, eLevel, (Folder() / "config").c_str());
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    fuzz::CInput input(pData, nSize);
    const unsigned nCommits = 1 + input.TakeByte() % 3;
    const unsigned nBack = input.TakeByte() % nCommits;
    const unsigned nAutoCrlf = input.TakeByte() % 4;
    const unsigned nAttributes = input.TakeByte() % 7;
    const unsigned nStorage = input.TakeByte(); // a bit a commit: stored through the filters
    const unsigned nWorkFrom = input.TakeByte() % 3;

    const fs::path repoDir = Folder() / "repo";
    const fs::path file = repoDir / "a.c";
    std::error_code error;
    fs::remove_all(repoDir, error);
    git_repository* pRepo = nullptr;
    GitCheck(git_repository_init(&pRepo, repoDir.c_str(), 0), "init");
    git_config* pConfig = nullptr;
    GitCheck(git_repository_config(&pConfig, pRepo), "config");
    static const char* const kAutoCrlf[] = {nullptr, "true", "input", "false"};
    if (kAutoCrlf[nAutoCrlf] != nullptr)
        GitCheck(git_config_set_string(pConfig, "core.autocrlf", kAutoCrlf[nAutoCrlf]), "autocrlf");
    git_config_free(pConfig);
    static const char* const kAttributes[] = {
        nullptr,           "* text\n",    "* -text\n",          "* text eol=crlf\n",
        "* text eol=lf\n", "a.c ident\n", "* text=auto ident\n"};
    if (kAttributes[nAttributes] != nullptr)
        WriteFile(repoDir / ".gitattributes", kAttributes[nAttributes]);

    git_signature* pSignature = nullptr;
    GitCheck(git_signature_new(&pSignature, "Brevoli", "fuzz@example.org", 1700000000, 0), "sig");
    std::vector<TGenFile> versions;
    git_commit* pParent = nullptr;
    for (unsigned k = 0; k < nCommits; ++k)
    {
        versions.push_back(k > 0 && input.TakeByte() % 2 == 0 ? Edit(versions.back(), input)
                                                              : GenFile(input));
        const std::string strBytes = Bytes(versions.back());
        git_oid blob;
        if ((nStorage >> k) & 1)
        {
            WriteFile(file, strBytes);
            GitCheck(git_blob_create_from_workdir(&blob, pRepo, "a.c"), "blob from workdir");
        }
        else
            GitCheck(git_blob_create_from_buffer(&blob, pRepo, strBytes.data(), strBytes.size()),
                     "blob");
        git_treebuilder* pBuilder = nullptr;
        GitCheck(git_treebuilder_new(&pBuilder, pRepo, nullptr), "treebuilder");
        GitCheck(git_treebuilder_insert(nullptr, pBuilder, "a.c", &blob, GIT_FILEMODE_BLOB),
                 "insert");
        git_oid tree;
        GitCheck(git_treebuilder_write(&tree, pBuilder), "tree");
        git_treebuilder_free(pBuilder);
        git_tree* pTree = nullptr;
        GitCheck(git_tree_lookup(&pTree, pRepo, &tree), "tree lookup");
        git_oid commit;
        const git_commit* parents[] = {pParent};
        GitCheck(git_commit_create(&commit, pRepo, "HEAD", pSignature, pSignature, nullptr, "m",
                                   pTree, pParent != nullptr ? 1 : 0, parents),
                 "commit");
        git_tree_free(pTree);
        git_commit_free(pParent);
        GitCheck(git_commit_lookup(&pParent, pRepo, &commit), "commit lookup");
    }
    git_commit_free(pParent);
    git_signature_free(pSignature);

    const std::size_t nCompared = nCommits - 1 - nBack;
    const TGenFile& from = nWorkFrom == 0   ? versions.back()
                           : nWorkFrom == 1 ? versions[nCompared]
                                            : TGenFile();
    WriteFile(file, Bytes(nWorkFrom == 2 ? GenFile(input) : Edit(from, input)));
    const std::string strRevision = nBack == 0 ? "HEAD" : "HEAD~" + std::to_string(nBack);

    // The program's road: open, compare, select.
    CBrevoliDoc loaded;
    FUZZ_CHECK(OpenListing(file.string(), COpenOptions(), loaded).empty(), "the file opens");
    const std::string_view bytes = loaded.GetSourceBytes();
    const std::vector<CComparison> comparisons =
        CompareFiles({{file.string(), "a.c", bytes, false}}, strRevision, 1);
    FUZZ_CHECK(comparisons.size() == 1, "one comparison a file");
    if (comparisons[0].m_eResult == EChangeResult::Failed)
        std::fprintf(stderr, "%s\n", comparisons[0].m_strError.c_str());
    CBrevoliDoc doc;
    FUZZ_CHECK(OpenListing(file.string(), COpenOptions(), doc).empty(), "the file opens again");
    SelectChanges(comparisons[0], doc, doc.GetSourceBytes());

    const CGitDiff git = DiffWithWorkdir(pRepo, strRevision, bytes.empty());
    Show(bytes, git, doc);
    CheckSelection(bytes, git, comparisons[0].m_eResult, loaded, doc);
    if (comparisons[0].m_eResult == EChangeResult::Changed)
    {
        CheckDeletions(bytes, git, doc, false);
        CBrevoliDoc ticked;
        FUZZ_CHECK(OpenListing(file.string(), COpenOptions(), ticked).empty(),
                   "the file opens a third time");
        SelectChanges(comparisons[0], ticked, ticked.GetSourceBytes(), false);
        CheckDeletions(bytes, git, ticked, true);
    }
    git_repository_free(pRepo);
    fs::remove_all(repoDir, error);
    return 0;
}
