#include "app/IndexPage.h"

#include "app/ContentsPage.h"
#include "app/PrintedFunctions.h"

#include "core/io/ShareWork.h"
#include "core/listing/BrevoliDoc.h"
#include "core/paging/BrevoliLayout.h"
#include "core/paging/PageComposer.h"
#include "core/paging/RowWidth.h"
#include "core/syntax/CallFinder.h"
#include "core/syntax/FunctionFinder.h"

#include <algorithm>
#include <exception>
#include <thread>
#include <unordered_map>

namespace
{
constexpr int kIndexWidth = kEntryColumns;   // the columns over which an entry and its page are set
constexpr const char* kCallsIndent = "    "; // before the pages that call a function
constexpr const char* kCalledFrom = "appelée : ";

// The listing's page (from 1) that prints listing line nLine.
int PageOfLine(const CBrevoliLayout& layout, int nLine)
{
    const std::vector<int>& starts = layout.m_pages.m_pageStart;
    const auto it = std::upper_bound(starts.begin(), starts.end(), nLine);
    return std::min(static_cast<int>(it - starts.begin()), layout.m_pages.m_nPageCount);
}

// Returns the parameter list of the function whose head starts at listing line nHead: the
// parentheses after its name, over the lines that hold them, each run of blanks made one.
std::string ParameterList(const CLineArray& lines, int nHead, std::string_view name)
{
    constexpr int kHeadLines = 20;
    std::string strOut;
    int nDepth = 0;
    bool bFound = false;
    for (int nLine = nHead; nLine < std::min(lines.GetSize(), nHead + kHeadLines); ++nLine)
    {
        std::string_view line = lines[nLine];
        if (!bFound)
        {
            std::size_t nPos = line.find(name);
            for (; nPos != std::string_view::npos; nPos = line.find(name, nPos + 1))
            {
                std::size_t nAfter = nPos + name.size();
                while (nAfter < line.size() && (line[nAfter] == ' ' || line[nAfter] == '\t'))
                    ++nAfter;
                if (nAfter < line.size() && line[nAfter] == '(')
                {
                    line.remove_prefix(nAfter);
                    bFound = true;
                    break;
                }
            }
            if (!bFound)
                continue;
        }
        else if (!strOut.empty() && strOut.back() != ' ' && strOut.back() != '(')
            strOut += ' ';
        for (const char c : line)
        {
            if (c == ' ' || c == '\t')
            {
                if (!strOut.empty() && strOut.back() != ' ' && strOut.back() != '(')
                    strOut += ' ';
                continue;
            }
            strOut += c;
            if (c == '(')
                ++nDepth;
            else if (c == ')' && --nDepth == 0)
                return strOut;
        }
    }
    return bFound ? strOut + ")" : std::string("()");
}

// Returns the name with its ASCII capitals made small letters: names compare in the index's
// order as these compare char by char (signed, so bytes above 127 come before ASCII).
std::string FoldedName(std::string_view name)
{
    std::string strFolded(name);
    for (char& c : strFolded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return strFolded;
}

const std::string& TitleOf(const CExportJob& job, int nListing)
{
    static const std::string s_none;
    const CBrevoliLayout& layout = *job.m_layouts[static_cast<std::size_t>(nListing)];
    return layout.m_pDoc != nullptr ? layout.m_pDoc->GetTitle() : s_none;
}

} // namespace

CJobIndex BuildJobIndex(const CExportJob& job)
{
    CJobIndex index;
    // The definitions of every listing, and each unqualified name's definitions.
    std::vector<std::vector<CPrintedFunction>> definitions(job.m_layouts.size());
    std::unordered_map<std::string_view, int> names;
    std::vector<std::vector<std::size_t>> byName; // indexes into index.m_functions
    const auto isFile = [&job](std::size_t i)
    {
        return job.m_layouts[i]->m_pDoc != nullptr &&
               static_cast<int>(i) != job.m_nContentsListing &&
               static_cast<int>(i) != job.m_nIndexListing;
    };
    // The functions the job keeps, else those of the files read on threads of their own, each
    // listing by one; what a thread throws (memory) is thrown again here.
    const auto kept = [&job](std::size_t i) -> const std::vector<CPrintedFunction>*
    {
        if (!job.m_pFunctions)
            return nullptr;
        const auto it = job.m_pFunctions->find(job.m_layouts[i]->m_pDoc);
        return it != job.m_pFunctions->end() ? &it->second : nullptr;
    };
    const unsigned nThreads = std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::exception_ptr> errors(job.m_layouts.size());
    const auto rethrow = [&errors]
    {
        for (const std::exception_ptr& error : errors)
            if (error)
                std::rethrow_exception(error);
    };
    // The longest files first, so that the threads end together rather than one reading the
    // longest last.
    std::vector<std::size_t> longestFirst;
    for (std::size_t i = 0; i < job.m_layouts.size(); ++i)
        if (isFile(i))
            longestFirst.push_back(i);
    std::stable_sort(longestFirst.begin(), longestFirst.end(),
                     [&job](std::size_t a, std::size_t b)
                     {
                         return job.m_layouts[a]->m_pDoc->m_lines.GetSize() >
                                job.m_layouts[b]->m_pDoc->m_lines.GetSize();
                     });
    std::vector<std::size_t> toFind;
    for (const std::size_t i : longestFirst)
        if (kept(i) == nullptr)
            toFind.push_back(i);
    ShareWork(
        nThreads, toFind.size(), [] {},
        [&](std::size_t k)
        {
            const std::size_t i = toFind[k];
            try
            {
                definitions[i] = FindPrintedFunctions(*job.m_layouts[i]->m_pDoc);
            }
            catch (...)
            {
                errors[i] = std::current_exception();
            }
        });
    rethrow();
    std::size_t nFunctions = 0;
    for (std::size_t i = 0; i < job.m_layouts.size(); ++i)
    {
        const std::vector<CPrintedFunction>* pKept = isFile(i) ? kept(i) : nullptr;
        nFunctions += pKept != nullptr ? pKept->size() : definitions[i].size();
    }
    index.m_functions.reserve(nFunctions);
    names.reserve(nFunctions);
    for (std::size_t i = 0; i < job.m_layouts.size(); ++i)
    {
        const CBrevoliLayout& layout = *job.m_layouts[i];
        const std::vector<CPrintedFunction>* pKept = isFile(i) ? kept(i) : nullptr;
        for (const CPrintedFunction& function : pKept != nullptr ? *pKept : definitions[i])
        {
            const int nLine = function.m_nListingLine;
            index.m_functions.push_back({function.m_function.m_strName,
                                         static_cast<int>(i),
                                         nLine,
                                         PageOfLine(layout, nLine),
                                         {}});
        }
    }
    // The names are views of the functions' own, which no longer move.
    for (std::size_t f = 0; f < index.m_functions.size(); ++f)
    {
        const auto [it, bNew] = names.emplace(UnqualifiedName(index.m_functions[f].m_strName),
                                              static_cast<int>(byName.size()));
        if (bNew)
            byName.emplace_back();
        byName[static_cast<std::size_t>(it->second)].push_back(f);
    }
    std::vector<std::vector<CCallSite>> found(job.m_layouts.size());
    ShareWork(
        nThreads, longestFirst.size(), [] {},
        [&](std::size_t k)
        {
            const std::size_t i = longestFirst[k];
            try
            {
                found[i] = FindCalls(job.m_layouts[i]->m_pDoc->m_lines, names);
            }
            catch (...)
            {
                errors[i] = std::current_exception();
            }
        });
    rethrow();
    std::size_t nCalls = 0;
    for (const std::vector<CCallSite>& calls : found)
        nCalls += calls.size();
    index.m_calls.reserve(nCalls);
    for (std::size_t i = 0; i < job.m_layouts.size(); ++i)
    {
        const CBrevoliLayout& layout = *job.m_layouts[i];
        const auto nListing = static_cast<int>(i);
        for (const CCallSite& call : found[i])
        {
            const std::vector<std::size_t>& defined =
                byName[static_cast<std::size_t>(call.m_nName)];
            // A function's own head is no call of it.
            const bool bHead = std::any_of(defined.begin(), defined.end(),
                                           [&](std::size_t f)
                                           {
                                               const CIndexFunction& function =
                                                   index.m_functions[f];
                                               return function.m_nListing == nListing &&
                                                      (call.m_nLine == function.m_nLine ||
                                                       call.m_nLine == function.m_nLine + 1);
                                           });
            if (bHead)
                continue;
            const CIndexFunction::CPage page{nListing, PageOfLine(layout, call.m_nLine)};
            std::size_t nTarget = defined.front();
            for (const std::size_t f : defined)
            {
                std::vector<CIndexFunction::CPage>& calls = index.m_functions[f].m_calls;
                if (calls.empty() || !(calls.back() == page))
                    calls.push_back(page);
                if (index.m_functions[f].m_nListing == nListing &&
                    index.m_functions[nTarget].m_nListing != nListing)
                    nTarget = f;
            }
            const CIndexFunction& target = index.m_functions[nTarget];
            index.m_calls.push_back({nListing, call.m_nLine, call.m_nByte, call.m_nLength,
                                     target.m_nListing, target.m_nLine});
        }
    }
    // A name defined more than once is told apart by its parameters.
    std::unordered_map<std::string, int> counts;
    for (const CIndexFunction& function : index.m_functions)
        ++counts[function.m_strName];
    for (CIndexFunction& function : index.m_functions)
        if (counts[function.m_strName] > 1)
            function.m_strName += ParameterList(
                job.m_layouts[static_cast<std::size_t>(function.m_nListing)]->m_pDoc->m_lines,
                function.m_nLine, UnqualifiedName(function.m_strName));
    // Sorted by their folded names, made once, and moved into place once: comparing the names
    // byte by byte folded and moving the entries (a name and its pages) at each step of the sort
    // cost more than finding the calls.
    std::vector<std::string> keys(index.m_functions.size());
    std::vector<std::size_t> order(index.m_functions.size());
    for (std::size_t f = 0; f < keys.size(); ++f)
    {
        keys[f] = FoldedName(index.m_functions[f].m_strName);
        order[f] = f;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&keys](std::size_t a, std::size_t b)
                     {
                         return std::lexicographical_compare(keys[a].begin(), keys[a].end(),
                                                             keys[b].begin(), keys[b].end());
                     });
    std::vector<CIndexFunction> sorted;
    sorted.reserve(order.size());
    for (const std::size_t f : order)
        sorted.push_back(std::move(index.m_functions[f]));
    index.m_functions = std::move(sorted);
    return index;
}

std::string IndexText(const CJobIndex& index, const CExportJob& job, std::vector<int>* pEntryLines)
{
    std::string strText = std::string(kIndexTitle) + "\n\n";
    int nLine = 2;
    for (const CIndexFunction& function : index.m_functions)
    {
        if (pEntryLines != nullptr)
            pEntryLines->push_back(nLine);
        AppendDottedEntry(strText, function.m_strName,
                          TitleOf(job, function.m_nListing) + " " +
                              std::to_string(function.m_nNumber));
        ++nLine;
        if (function.m_calls.empty())
            continue;
        // The calling pages, by file: "deflate.c 3, 5, trees.c 2", over as many lines as needed.
        std::string strLine = std::string(kCallsIndent) + kCalledFrom;
        const std::size_t nIndent = strLine.size();
        // The line's columns are counted as it grows: pieces of UTF-8 joined by blanks are as
        // wide as they are apart, and a line with a piece that is not UTF-8 counts its bytes.
        const CLineWidth indent = MeasureLine(strLine);
        int nPiecesColumns = indent.m_nColumns;
        bool bUtf8 = indent.m_bUtf8;
        int nLastListing = -1;
        for (std::size_t c = 0; c < function.m_calls.size(); ++c)
        {
            const CIndexFunction::CPage& page = function.m_calls[c];
            std::string strItem =
                page.m_nListing != nLastListing
                    ? TitleOf(job, page.m_nListing) + " " + std::to_string(page.m_nNumber)
                    : std::to_string(page.m_nNumber);
            nLastListing = page.m_nListing;
            if (c + 1 < function.m_calls.size())
                strItem += ',';
            const CLineWidth item = MeasureLine(strItem);
            const int nLineColumns = bUtf8 ? nPiecesColumns : static_cast<int>(strLine.size());
            if (strLine.size() > nIndent && nLineColumns + 1 + item.m_nColumns > kIndexWidth)
            {
                strText += strLine + '\n';
                ++nLine;
                strLine = std::string(nIndent, ' ');
                nPiecesColumns = static_cast<int>(nIndent);
                bUtf8 = true;
            }
            if (strLine.size() > nIndent)
            {
                strLine += ' ';
                ++nPiecesColumns;
            }
            strLine += strItem;
            nPiecesColumns += item.m_nColumns;
            bUtf8 = bUtf8 && item.m_bUtf8;
        }
        strText += strLine + '\n';
        ++nLine;
    }
    return strText;
}
