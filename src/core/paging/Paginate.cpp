#include "core/paging/Paginate.h"

#include "core/listing/BrevoliDoc.h"
#include "core/listing/LineArray.h"
#include "core/paging/PageComposer.h"
#include "core/settings/LayoutSettings.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace
{
constexpr std::string_view kBanner = "/****";
constexpr std::string_view kSeparator = "/////";
constexpr std::string_view kComment = "//";

// What the break tests read of a line, which is its first five bytes at most.
enum : std::uint8_t
{
    kIsBlank = 1,
    kIsComment = 2,   // begins with "//"
    kIsBanner = 4,    // begins with "/****"
    kIsSeparator = 8, // begins with "/////"
    kIsBreak = 16,    // is "////"
    kIsIndented = 32, // begins with a space
};

std::uint8_t LineClass(std::string_view line)
{
    if (line.empty())
        return kIsBlank;
    std::uint8_t n = line.front() == ' ' ? kIsIndented : 0;
    if (line.starts_with(kComment))
    {
        n |= kIsComment;
        if (line.starts_with(kSeparator))
            n |= kIsSeparator;
        else if (line == kBreakMarker)
            n |= kIsBreak;
    }
    if (line.starts_with(kBanner))
        n |= kIsBanner;
    return n;
}

// The pass reads the first bytes of every line: the file's pages it has passed are let go
// now and then, so that a large mapped file is not held resident whole.
constexpr int kReleaseLines = 1 << 16;
// From this many lines on (and without wrapping, which measures whole lines), the lines are
// classed first on several threads, which bring the file's pages in side by side, and the
// pass reads the classes.
constexpr int kMinClassedLines = 1 << 18;
constexpr unsigned kMaxClassThreads = 8;

// Returns the class of each of the first nLines lines, or an empty vector where one thread
// would do it all; lets the file's pages go behind each run of lines.
std::vector<std::uint8_t> ClassLines(const CLineArray& lines, int nLines)
{
    const unsigned nCores = std::thread::hardware_concurrency();
    if (nLines < kMinClassedLines || nCores < 2)
        return {};
    std::vector<std::uint8_t> classes(static_cast<std::size_t>(nLines));
    // Runs shorter than the pass's, so that the threads together hold few of the file's pages.
    constexpr int kRunLines = 1 << 14;
    const int nRuns = (nLines + kRunLines - 1) / kRunLines;
    std::atomic<int> nNext{0};
    auto take = [&]
    {
        for (int nRun = nNext++; nRun < nRuns; nRun = nNext++)
        {
            const int nFirst = nRun * kRunLines;
            const int nEnd = std::min(nFirst + kRunLines, nLines);
            for (int i = nFirst; i < nEnd; ++i)
                classes[static_cast<std::size_t>(i)] = LineClass(lines[i]);
            lines.ReleaseResident(nFirst, nEnd);
        }
    };
    {
        // Where no more threads can be made, the ones made and this one do the work.
        std::vector<std::jthread> threads;
        try
        {
            for (unsigned i = 1; i < std::min(nCores, kMaxClassThreads); ++i)
                threads.emplace_back(take);
        }
        catch (const std::system_error&)
        {
        }
        take();
    }
    return classes;
}
} // namespace

// The look-back over the end of a full page is done without looking back: while walking the
// listing, the nearest line so far that passes each break test is remembered. When line i
// overflows, the nearest passing look-back line is that remembered line if it lies among the
// look-back lines i - P + 1 .. i. This keeps the pass strictly linear whatever the line limit.
int WrappedRows(std::string_view line, int nWrapColumns)
{
    if (nWrapColumns <= 0 || line.size() <= static_cast<std::size_t>(nWrapColumns))
        return 1;
    const int nWidth = DisplayWidth(line);
    return nWidth <= nWrapColumns ? 1 : (nWidth - 1) / nWrapColumns + 1;
}

void Paginate(const CLineArray& lines, int nLineCount, int nLinesPerPage, int nBreakMode,
              CPageTable& table, int nWrapColumns)
{
    const int nLines = std::clamp(nLineCount, 0, lines.GetSize());
    // A limit below 1 can only come from a damaged setting; one line per page is the nearest
    // sound reading, and it keeps every page non-empty.
    const int nLimit = std::max(nLinesPerPage, 1);
    const int nMode = nBreakMode >= BREAK_ANYWHERE && nBreakMode <= BREAK_STAR_ONLY
                          ? nBreakMode
                          : BREAK_BLANK_OR_STAR;

    // The table is built apart and taken at the end: when memory runs out on the way, the
    // table stays the one it was.
    std::vector<int> pageStart;
    pageStart.push_back(0);
    // Only with wrapping: the rows of its first line that each page leaves to the pages before.
    std::vector<int> startRow;
    bool bContinued = false;
    const bool bWrap = nWrapColumns > 0;
    if (bWrap)
        startRow.push_back(0);
    int nSpecified = 0;
    int nAdded = 0;
    int nCounted = 0;

    int nLastSimple = -1;          // nearest line so far that passes the simple test
    int nLastStrong = -1;          // nearest line so far that passes the strong test
    bool bPrevBlank = false;       // line i - 1 is blank (false for line 0)
    bool bPrevComment = false;     // line i - 1 begins with "//"
    bool bPrevPrevComment = false; // line i - 2 begins with "//" (false for lines 0 and 1)

    const std::vector<std::uint8_t> classes =
        bWrap ? std::vector<std::uint8_t>() : ClassLines(lines, nLines);
    const bool bClassed = !classes.empty();
    for (int i = 0; i < nLines; ++i)
    {
        if (i % kReleaseLines == 0 && i > 0 && !bClassed) [[unlikely]]
            lines.ReleaseResident(i - kReleaseLines, i);
        // Read when wrapping only, or where the lines were not classed first.
        std::string_view line;
        std::uint8_t nClass = 0;
        if (bClassed)
            nClass = classes[static_cast<std::size_t>(i)];
        else
        {
            line = lines[i];
            nClass = LineClass(line);
        }
        const bool bBlank = (nClass & kIsBlank) != 0;
        const bool bComment = (nClass & kIsComment) != 0;

        if ((nClass & kIsBreak) != 0)
        {
            ++nSpecified;
            pageStart.push_back(i);
            if (bWrap)
                startRow.push_back(0);
            nCounted = 0;
        }
        else
        {
            if (nMode != BREAK_ANYWHERE)
            {
                const bool bBanner = (nClass & kIsBanner) != 0;
                if (bBanner || (bBlank && nMode != BREAK_STAR_ONLY))
                    nLastSimple = i;
                if (nMode == BREAK_BLANK_OR_STAR_OR_SLASH)
                {
                    // A paragraph in column 1 after a blank line, unless a comment ends just
                    // above that blank line.
                    const bool bParagraph =
                        !bBlank && (nClass & kIsIndented) == 0 && bPrevBlank && !bPrevPrevComment;
                    if (bBanner || bParagraph || (nClass & kIsSeparator) != 0)
                        nLastStrong = i;
                }
            }

            const int nRows = bWrap ? WrappedRows(line, nWrapColumns) : 1;
            if ((nCounted += nRows) > nLimit && nCounted == nRows)
            {
                // A line longer than a page, alone on its page so far, goes on over pages of
                // its own rows.
                for (int nRow = nLimit; nCounted > nLimit; nRow += nLimit)
                {
                    ++nAdded;
                    pageStart.push_back(i);
                    startRow.push_back(nRow);
                    bContinued = true;
                    nCounted -= nLimit;
                }
            }
            else if (nCounted > nLimit)
            {
                // The page's first line is no candidate; without wrapping the look-back never
                // reaches it.
                const int nFirstLookBack = std::max(i - nLimit + 1, pageStart.back() + 1);
                int nBreak = i;
                if (nMode == BREAK_BLANK_OR_STAR_OR_SLASH && nLastStrong >= nFirstLookBack &&
                    nLastStrong < i)
                    nBreak = nLastStrong;
                else if (nMode != BREAK_ANYWHERE && nLastSimple >= nFirstLookBack)
                    nBreak = nLastSimple;
                ++nAdded;
                pageStart.push_back(nBreak);
                if (!bWrap)
                {
                    // The lines after the new first line count, and the first one too unless
                    // blank.
                    nCounted = (i - nBreak) + (lines[nBreak].empty() ? 0 : 1);
                }
                else
                {
                    startRow.push_back(0);
                    nCounted = lines[nBreak].empty() ? 0 : WrappedRows(lines[nBreak], nWrapColumns);
                    for (int k = nBreak + 1; k <= i; ++k)
                        nCounted += WrappedRows(lines[k], nWrapColumns);
                    if (nCounted > nLimit && nBreak < i)
                    {
                        // What the look-back keeps together does not fit with this line: the
                        // page starts at the line instead.
                        pageStart.back() = i;
                        nCounted = nRows;
                    }
                    // A line longer than a page goes on over pages of its own rows.
                    for (int nRow = nLimit; nCounted > nLimit; nRow += nLimit)
                    {
                        ++nAdded;
                        pageStart.push_back(i);
                        startRow.push_back(nRow);
                        bContinued = true;
                        nCounted -= nLimit;
                    }
                }
            }
        }

        bPrevPrevComment = bPrevComment;
        bPrevComment = bComment;
        bPrevBlank = bBlank;
    }

    pageStart.push_back(nLines);
    if (bContinued)
        startRow.push_back(0);
    else
        startRow.clear();
    table.m_pageStart.swap(pageStart);
    table.m_startRow.swap(startRow);
    table.m_nSpecifiedBreaks = nSpecified;
    table.m_nAddedBreaks = nAdded;
    table.m_nPageCount = nSpecified + nAdded + 1;
}
