#pragma once

#include "app/ExportCommands.h"

#include <string>
#include <vector>

// The title of the index pages, in their header, on their first line and in their labels.
inline constexpr const char* kIndexTitle = "Index";

// A function of the job as its index lists it: its name (with its parameter list when the name
// is defined more than once), where it is defined (its listing in the job, the listing line of
// its head, the number of that page's footer) and the pages where it is called, each as its
// listing and footer number, in the job's order, each page once.
struct CIndexFunction
{
    std::string m_strName;
    int m_nListing = 0;
    int m_nLine = 0;
    int m_nNumber = 0;
    struct CPage
    {
        int m_nListing = 0;
        int m_nNumber = 0;
        bool operator==(const CPage&) const = default;
    };
    std::vector<CPage> m_calls;
};

// The index of a job: its functions in alphabetical order (case-insensitive, then in the job's
// order), and a link over each call of one of them to its definition (the one in the calling
// file when there is one, else the first).
struct CJobIndex
{
    std::vector<CIndexFunction> m_functions;
    std::vector<CExportJob::CLink> m_calls;
};

// Returns the index of the job's listings but its contents and index: the functions the
// function finder finds on their printed lines, and their calls as the call finder finds them
// (a call on the line of the head of a function of that name, or the line after it, is the
// definition itself and is left out).
CJobIndex BuildJobIndex(const CExportJob& job);

// Returns the text of the index pages: the title, then each function with the label of its
// definition ("deflate.c 12") at the right of a line of dots and, on the lines under it, the
// labels of the pages that call it; pEntryLines (when given) receives the line (from 0) of each
// function's entry, in the order of the functions.
std::string IndexText(const CJobIndex& index, const CExportJob& job,
                      std::vector<int>* pEntryLines = nullptr);
