#pragma once

#include "core/listing/ChangeSelection.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The texts that name the revision a changes job compares with, the commits of its range and
// what changed in each file, for the page headers, the summary and the contents.

// The functions of a file that a comparison changed, added and removed.
struct CFunctionCounts
{
    int m_nChanged = 0;
    int m_nAdded = 0;
    int m_nRemoved = 0;
};

// Returns the abbreviated object name of a full one: its first 7 characters.
std::string ShortHash(const std::string& strHash);

// Returns the date of a commit's time in its own time zone, as "2026-12-01".
std::string FormatCommitDate(std::int64_t nTime, int nOffsetMinutes);

// Returns what a page header says the file is compared with: « depuis 1a2b3c4 (HEAD~20) »,
// without the revision as written when it is the object name itself (or a prefix of it); empty
// when no commit was read.
std::string ComparedNote(const CCommitInfo& revision);

// Returns the summary's line that names the revision: its short hash, as written, its date and
// its subject; empty when no commit was read.
std::string RevisionDescription(const CCommitInfo& revision);

// Returns the line of the contents that names one commit of the range: short hash, date, author,
// subject.
std::string CommitLine(const CCommitInfo& commit);

// Returns the block of the contents that names the revision and lists the commits since, most
// recent first, at most nMaxCommits of them, with « … et N autres » when some were left out;
// empty when no commit was read.
std::string RangeText(const CComparison& comparison, int nMaxCommits = kRangeCommitsKept);

// Counts the functions of newText (the file as printed) that changes touch and that oldText (the
// file at the revision) also defines, and those that only one of them defines, matched by name.
CFunctionCounts CountFunctionChanges(std::string_view oldText, std::string_view newText,
                                     const CFileChanges& changes);

// Returns the line of the contents that says what changed in a file: the lines added and removed,
// and its functions changed, added and removed.
std::string FileChangeText(int nAdded, int nRemoved, const CFunctionCounts& functions);
