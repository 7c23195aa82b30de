#pragma once

#include "core/listing/ChangeSelection.h"

#include <string>
#include <vector>

// Reads the range strRange (A..B: B compared with A; A...B: B compared with the merge base of
// A and B; an empty side is HEAD) from the git repository that holds strFolder: each file named
// (a path from strFolder, or from the repository's root) as it is at B, filtered as a checkout
// would write it, compared with A; with no name, every C or C++ file that the range adds or
// changes. Nothing on disk but the repository is read.
CRangeRead ReadRange(const std::string& strRange, const std::vector<std::string>& names,
                     const std::string& strFolder);

// The entry of the comparison module that reads a range: ReadRange into *pRead. Returns false,
// with *pRead left empty, when memory ran out.
using TReadRangeEntry = bool (*)(const std::string* pRange, const std::vector<std::string>* pNames,
                                 const char* pszFolder, CRangeRead* pRead);

// The name under which the comparison module exports the reading of a range.
inline constexpr char kRangeEntryName[] = "BrevoliReadRange";
