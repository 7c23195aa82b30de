#pragma once

#include "core/listing/ChangeSelection.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Compares files on disk with one revision of the git repository each lies in, through libgit2.
// The repository is discovered from the file's folder, and each repository is opened once for
// all the files that lie in it. The files are only read.
class CChangeReader
{
public:
    // Makes a reader that compares with strRevision ("HEAD", "main~3", an object name …).
    explicit CChangeReader(std::string strRevision);
    ~CChangeReader();
    CChangeReader(const CChangeReader&) = delete;
    CChangeReader& operator=(const CChangeReader&) = delete;

    // Compares bytes, the file at strPath as it was read from disk (uncommitted changes
    // included) and filtered as git would store it (line ends, keywords), with the file's blob at
    // the revision: changes receives the listing lines added or changed and the places of
    // deletions (a change of blanks alone counts). Returns the result;
    // on Failed, strError holds the French message that names the file (as strName) and the
    // cause.
    EChangeResult Compare(const std::string& strPath, const std::string& strName,
                          std::string_view bytes, CFileChanges& changes, std::string& strError);

    // Compares as above into comparison, which also receives the revision's commit, the file's
    // path in its repository, the lines added and removed, on Changed the file's bytes at the
    // revision, and with bRangeCommits the commits from the revision to HEAD (walked once per
    // repository). Returns the result.
    EChangeResult Compare(const std::string& strPath, const std::string& strName,
                          std::string_view bytes, CComparison& comparison,
                          bool bRangeCommits = false);

    // Returns the revision compared with.
    const std::string& Revision() const { return m_strRevision; }

private:
    struct CRepository;
    // Returns the repository that holds the folder strFolder, opened once; null with strError
    // set when there is none or it cannot be read.
    CRepository* RepositoryOf(const std::string& strFolder, const std::string& strName,
                              std::string& strError);

    // Returns the message for a read of repository that failed with nError, naming its cause
    // (a damaged object, access refused, too little memory), at the revision if bAtRevision.
    std::string ReadFailure(CRepository& repository, const std::string& strName, int nError,
                            bool bAtRevision) const;

    std::string m_strRevision;
    std::map<std::string, std::shared_ptr<CRepository>> m_byFolder;
    std::map<std::string, std::shared_ptr<CRepository>> m_byRoot;
};

// Compares each file with strRevision, on up to nThreads threads, each with its own reader;
// returns the comparisons in the order of the files, the same whatever the number of threads.
std::vector<CComparison> CompareFiles(const std::vector<CFileToCompare>& files,
                                      const std::string& strRevision, unsigned nThreads);

// The entry of the comparison module, for a program that loads libgit2 only when it compares:
// CompareFiles into *pComparisons. Returns false, with *pComparisons left empty, when memory ran
// out.
using TCompareFiles = bool (*)(const std::vector<CFileToCompare>* pFiles, const char* pszRevision,
                               unsigned nThreads, std::vector<CComparison>* pComparisons);

// The name under which the comparison module exports its entry.
inline constexpr char kCompareEntryName[] = "BrevoliCompareFiles";
