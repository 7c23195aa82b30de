#pragma once

#include "core/listing/DeletedRows.h"
#include "core/listing/SourceFunctions.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CBrevoliDoc;

// The marks of a listing line printed in the left margin, beside the line.
inline constexpr std::uint8_t kMarkChanged = 1;      // the line was added or changed: a change bar
inline constexpr std::uint8_t kMarkDeletedAbove = 2; // lines were deleted just above it
inline constexpr std::uint8_t kMarkDeletedBelow =
    4; // lines were deleted just below it (at the end)
// The mark of a row that shows a deleted line (CDeletedRows), never of a listing line.
inline constexpr std::uint8_t kMarkDeletedRow = 8;

// The lines of a file that differ from a revision of it, in the file's lines counted from 1.
struct CFileChanges
{
    std::vector<int> m_changedLines;  // added or changed lines, ascending
    std::vector<int> m_deletedBefore; // a deletion lies just before each of these lines, ascending;
                                      // one past the last line for a deletion at the end
    // The lines the revision had in place of the file's, one run a place, ascending: m_nLine
    // is the file line they stood before (a changed line's first new line, or the line after
    // a deletion, one past the last for the end), their bytes without the line end.
    std::vector<CDeletedRows> m_deletedText = {};
};

// What the comparison of a file with a revision found.
enum class EChangeResult
{
    Changed,   // some lines differ: the changes say which
    Unchanged, // the file is as it was at the revision
    NewFile,   // the revision has no file at this path: every line is new
    Failed,    // the file could not be compared; the error says why
};

// A commit as the pages name it: the revision compared with, or one commit of the range.
struct CCommitInfo
{
    std::string m_strHash;      // the full object name, in hexadecimal
    std::string m_strAsWritten; // the revision as the user wrote it; empty for a commit of a range
    std::string m_strSubject;   // the first line of the message
    std::string m_strAuthor;
    std::int64_t m_nTime = 0; // the commit's time, in seconds since 1970 (UTC)
    int m_nOffsetMinutes = 0; // its time zone, in minutes east of UTC
};

// The comparison of one file with a revision.
struct CComparison
{
    EChangeResult m_eResult = EChangeResult::Failed;
    CFileChanges m_changes;
    std::string m_strError; // on Failed, the French message that names the file and the cause
    CCommitInfo m_revision; // the commit compared with (its hash empty when none was read)
    // The commits from the revision (excluded) to what is printed, most recent first, at most
    // kRangeCommitsKept; m_nCommitsLeft more were not kept.
    std::vector<CCommitInfo> m_commits;
    int m_nCommitsLeft = 0;
    std::string m_strRelativePath; // the file's path from its repository's root
    int m_nAddedLines = 0;         // the lines git counts added, and removed
    int m_nRemovedLines = 0;
    std::string m_strOldText; // on Changed, the file's bytes at the revision
};

// The most commits of a range that a comparison keeps to name them.
inline constexpr int kRangeCommitsKept = 40;

// One file of a range A..B read from the repository: its path there, its bytes at B as a
// checkout would write them, and its comparison with A.
struct CRangeFile
{
    std::string m_strPath;
    std::string m_strBytes;
    CComparison m_comparison;
};

// What reading a range from a repository gave: its files in the order of their paths, the
// French messages of the names that could not be read (the others are read), and the message
// that says why nothing could be (no repository, an unknown revision), empty otherwise.
struct CRangeRead
{
    std::vector<CRangeFile> m_files;
    std::vector<std::string> m_messages;
    std::string m_strError;
};

// Returns true when the path names a C or C++ file by its extension (.c .cc .cpp .cxx .c++ .h
// .hh .hpp .hxx .h++ .ipp .tcc .inl, in any case).
bool IsSourcePath(std::string_view path);

// One file to compare: its path, its name in messages and its bytes as they were read.
struct CFileToCompare
{
    std::string m_strPath;
    std::string m_strName;
    std::string_view m_bytes;
    bool m_bRangeCommits = false; // the comparison lists the commits since (for the contents)
};

// The lines of context printed around a change outside functions.
inline constexpr int kChangeContextLines = 3;

// Keeps in the document's listing what a reader of the changes needs, and marks it: every
// function that holds a changed line or a deletion (from its comment block to its closing
// brace) whole, and every other change with kChangeContextLines lines of context on each side.
// With bDeletedRows the runs of changes.m_deletedText are placed in doc.m_deletedRows before the
// listing lines they stood above (tabs expanded to the listing's stops, blanks at the end
// trimmed), none inside a hidden portion, and the ticks of the deletions they show are left
// out; without, every deletion keeps its tick.
// Each run of listing lines left out becomes one notice line, numbered as the first line it
// stands for (« //-- Brevoli : 2 fonctions inchangées, lignes 40 à 95 »), but a run of one
// line or of empty lines only stays as it is. No notice covers a changed line or a deletion, not
// even among the lines the loader left out; a hidden portion's notice holding one is kept and
// marked changed. doc.m_lineMarks is filled with the marks of the lines kept. Returns the number
// of notice lines.
int SelectChangedLines(CBrevoliDoc& doc, const CFileChanges& changes,
                       std::span<const CSourceFunction> functions, bool bDeletedRows = false);

// Marks every listing line of the document as changed, for a file that the revision lacks.
void MarkAllChanged(CBrevoliDoc& doc);

// Returns the notice that stands for file lines nFirst to nLast, nFunctions whole functions
// among them.
std::string ChangeNotice(int nFunctions, int nFirst, int nLast);
