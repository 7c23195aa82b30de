#pragma once

#include "core/listing/ChangeSelection.h"

#include <git2.h>

#include <string>
#include <string_view>
#include <vector>

// The pieces of a comparison that the reader of a revision and the reader of a range share.

// What the diff callbacks collect, in git's lines of the bytes diffed (ended by line feeds
// alone), counted from 1.
struct CDiffPayload
{
    std::vector<int> m_changed;              // added or changed lines, ascending
    std::vector<int> m_deletedBefore;        // a deletion lies just before each of these, ascending
    std::vector<CDeletedRows> m_deletedText; // the old lines of each hunk, before git's line
    int m_nAdded = 0;                        // the lines added and removed
    int m_nRemoved = 0;
    bool m_bNoMemory = false; // a line could not be kept: the diff was stopped
};

// Diffs the blob pOld with bytes as text, without context, into payload; returns libgit2's
// status.
int DiffBlobToBytes(git_blob* pOld, std::string_view bytes, CDiffPayload& payload);

// Moves the payload of a diff of bytes (as git read them) into the comparison's listing lines
// and counts.
void MoveToListingLines(std::string_view bytes, CDiffPayload payload, CComparison& comparison);

// Returns the lines of bytes as git counts them: its line feeds, and one more for a last line
// without one.
int CountGitLines(std::string_view bytes);

// Returns the commit as the pages name it, with the revision as the user wrote it.
CCommitInfo DescribeCommit(const git_commit* pCommit, const std::string& strAsWritten);

// Describes the commit that pObject (the revision strRevision) names into revision; leaves it
// empty when pObject names no commit.
void DescribeRevision(git_object* pObject, const std::string& strRevision, CCommitInfo& revision);

// Lists the commits reachable from pTo and not from pHidden (null: none hidden) into commits,
// most recent first, at most kRangeCommitsKept with nLeft counting the others.
void ListRangeCommits(git_repository* pRepo, const git_oid* pHidden, const git_oid* pTo,
                      std::vector<CCommitInfo>& commits, int& nLeft);
