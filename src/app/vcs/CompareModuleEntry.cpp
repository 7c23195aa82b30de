// The comparison module: the comparison of files with a revision through libgit2, loaded by the
// program only when --changed-since is asked for, so that no other run loads libgit2 and the
// libraries it brings (its start alone costs about as much as the rest of a short export).
#include "app/vcs/ChangeReader.h"
#include "app/vcs/RangeReader.h"

#include <new>
#include <type_traits>

extern "C" [[gnu::visibility("default")]] bool
BrevoliCompareFiles(const std::vector<CFileToCompare>* pFiles, const char* pszRevision,
                    unsigned nThreads, std::vector<CComparison>* pComparisons)
{
    try
    {
        *pComparisons = CompareFiles(*pFiles, pszRevision != nullptr ? pszRevision : "", nThreads);
        return true;
    }
    catch (const std::bad_alloc&)
    {
        pComparisons->clear();
        return false;
    }
}

static_assert(std::is_same_v<decltype(&BrevoliCompareFiles), TCompareFiles>,
              "the entry has the type the program expects");

extern "C" [[gnu::visibility("default")]] bool
BrevoliReadRange(const std::string* pRange, const std::vector<std::string>* pNames,
                 const char* pszFolder, CRangeRead* pRead)
{
    try
    {
        *pRead = ReadRange(*pRange, *pNames, pszFolder != nullptr ? pszFolder : ".");
        return true;
    }
    catch (const std::bad_alloc&)
    {
        *pRead = CRangeRead();
        return false;
    }
}

static_assert(std::is_same_v<decltype(&BrevoliReadRange), TReadRangeEntry>,
              "the entry has the type the program expects");
