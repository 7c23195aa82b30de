// Paginates arbitrary listings with arbitrary line limits and break modes, checks the shape of
// the page table, and compares it with the plain model of the break rules that looks back over
// the end of each full page line by line.
#include "FuzzCheck.h"

#include "core/listing/LineArray.h"
#include "core/paging/Paginate.h"
#include "core/settings/LayoutSettings.h"
#include "support/core/ReferencePaginate.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace
{
constexpr std::string_view kBreak = "////";

int PickLimit(unsigned char c)
{
    static constexpr int kOdd[] = {0, -1, -5, INT_MIN, INT_MAX, 100000, 32768, 1,
                                   2, 3,  4,  40,      66,      99,     100,   5};
    if (c >= 240)
        return kOdd[c - 240];
    return 1 + c % 120;
}

int PickMode(unsigned char c)
{
    static constexpr int kOdd[] = {-1, 16, INT_MIN, INT_MAX, 255, 0x7FFF};
    if (c >= 250)
        return kOdd[c - 250];
    return c % 16;
}

void CheckTable(const std::vector<std::string>& lines, int nLines, int nLimit,
                const CPageTable& table)
{
    const int nPages = table.m_nPageCount;
    FUZZ_CHECK(nPages == table.m_nSpecifiedBreaks + table.m_nAddedBreaks + 1,
               "the page count is explicit plus added breaks plus one");
    FUZZ_CHECK(table.m_nSpecifiedBreaks >= 0 && table.m_nAddedBreaks >= 0,
               "break counts are not negative");
    FUZZ_CHECK(table.m_pageStart.size() >= static_cast<std::size_t>(nPages) + 1,
               "the table holds an entry for every page and the end");
    const std::vector<int>& starts = table.m_pageStart;
    FUZZ_CHECK(starts[0] == 0, "the table starts at 0");
    FUZZ_CHECK(starts[static_cast<std::size_t>(nPages)] == nLines,
               "the table ends at the line count");

    int nMarkers = 0;
    for (int i = 0; i < nLines; ++i)
        nMarkers += lines[static_cast<std::size_t>(i)] == kBreak ? 1 : 0;
    FUZZ_CHECK(table.m_nSpecifiedBreaks == nMarkers, "every \"////\" is one explicit break");

    for (int p = 1; p <= nPages; ++p)
    {
        const int nFirst = starts[static_cast<std::size_t>(p) - 1];
        const int nEnd = starts[static_cast<std::size_t>(p)];
        FUZZ_CHECK(nFirst <= nEnd, "the table never decreases");
        const bool bMayBeEmpty = p == 1 && (nLines == 0 || lines[0] == kBreak);
        FUZZ_CHECK(nFirst < nEnd || bMayBeEmpty, "only a first page before a break is empty");
        for (int i = nFirst + 1; i < nEnd; ++i)
            FUZZ_CHECK(lines[static_cast<std::size_t>(i)] != kBreak,
                       "a \"////\" line always starts a page");
        if (nLimit < 1)
            continue;
        // Printing skips the first line of a page when it is "////" or blank.
        int nPrinted = nEnd - nFirst;
        if (nFirst < nEnd)
        {
            const std::string& first = lines[static_cast<std::size_t>(nFirst)];
            if (first == kBreak || first.empty())
                --nPrinted;
        }
        FUZZ_CHECK(nPrinted <= nLimit, "no page prints more than the line limit");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    fuzz::CInput input(pData, nSize);
    const int nLimit = PickLimit(input.TakeByte());
    const int nMode = PickMode(input.TakeByte());
    const unsigned char cCount = input.TakeByte();
    const std::vector<std::string> lines = fuzz::SplitAtLineFeeds(input.Rest());
    CLineArray listing;
    fuzz::FillListing(listing, lines);
    // Mostly the whole listing, as the view passes it; sometimes only its first lines.
    const int nSize32 = static_cast<int>(lines.size());
    const int nLines = cCount < 200 || nSize32 == 0 ? nSize32 : cCount % (nSize32 + 1);

    CPageTable table;
    // A table left from an earlier, longer computation must not leak into this one.
    table.m_pageStart.assign(300, 7);
    table.m_nPageCount = 99;
    Paginate(listing, nLines, nLimit, nMode, table);
    CheckTable(lines, nLines, nLimit, table);

    // The rules read a limit below 1 as 1, as the program does with a damaged setting.
    const CReferencePages model = ReferencePaginate(lines, nLines, nLimit, nMode);
    FUZZ_CHECK(table.m_nSpecifiedBreaks == model.m_nSpecifiedBreaks,
               "explicit breaks as the rules say");
    FUZZ_CHECK(table.m_nAddedBreaks == model.m_nAddedBreaks, "added breaks as the rules say");
    FUZZ_CHECK(table.m_nPageCount == model.m_nPageCount, "page count as the rules say");
    const std::vector<int> starts(table.m_pageStart.begin(),
                                  table.m_pageStart.begin() + table.m_nPageCount + 1);
    FUZZ_CHECK(starts == model.m_pageStart, "page starts as the rules say");
    return 0;
}
