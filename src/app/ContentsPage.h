#pragma once

#include "app/ExportCommands.h"

#include <string>
#include <vector>

// The title of the contents pages, in their header and on their first line.
inline constexpr const char* kContentsTitle = "Table des matières";

// The columns over which a contents or index entry and its pages are set.
inline constexpr int kEntryColumns = 76;

// Appends an entry of the contents or the index: the name, dots, and the pages at the right
// of kEntryColumns, then a line feed.
void AppendDottedEntry(std::string& strOut, const std::string& strName,
                       const std::string& strPages);

// One file of a job as its contents pages list it.
struct CContentsFile
{
    std::string m_strTitle;
    int m_nLineCount = 0;     // the lines of the file
    CListingPlace m_place;    // its pages and those of its functions, in the job (from 0)
    std::string m_strChanges; // in a changes job, what changed in it; printed under its entry
};

// A line of the contents that names a place: the line (from 0), the file (its index among the
// files) and the function (its index among the file's, -1 for the file's own line).
struct CContentsEntry
{
    int m_nLine = 0;
    std::size_t m_nFile = 0;
    int m_nFunction = -1;
};

// Returns the text of the contents pages: the title, then each file with its pages and its line
// count, and under it each function with its page; a page is named by its label, the file's
// title and the number its footer prints ("deflate.c 3"), set at the right of a line of dots.
// The text has as many lines whatever the numbers, so that its pages can be counted before the
// numbers are known. strPreamble (a changes job's revision and commits) is set between the
// title and the files. When pEntries is given, it receives the lines that name a place.
std::string ContentsText(const std::vector<CContentsFile>& files,
                         const std::string& strPreamble = std::string(),
                         std::vector<CContentsEntry>* pEntries = nullptr);
