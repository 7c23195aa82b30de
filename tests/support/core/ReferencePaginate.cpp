#include "support/core/ReferencePaginate.h"

#include "core/settings/LayoutSettings.h"

#include <algorithm>
#include <string_view>

namespace
{
bool Begins(const std::string& line, std::string_view prefix)
{
    return line.size() >= prefix.size() &&
           std::string_view(line).substr(0, prefix.size()) == prefix;
}

// A banner, or in every mode but star only a blank line.
bool SimpleTest(const std::vector<std::string>& lines, int j, int nMode)
{
    const std::string& line = lines[static_cast<std::size_t>(j)];
    return Begins(line, "/****") || (nMode != BREAK_STAR_ONLY && line.empty());
}

// A separator, a banner, or a paragraph in column 1 after a blank line that does not follow a
// line beginning with "//".
bool StrongTest(const std::vector<std::string>& lines, int j)
{
    const std::string& line = lines[static_cast<std::size_t>(j)];
    if (Begins(line, "/////") || Begins(line, "/****"))
        return true;
    return !line.empty() && line[0] != ' ' && j >= 1 &&
           lines[static_cast<std::size_t>(j - 1)].empty() &&
           (j == 1 || !Begins(lines[static_cast<std::size_t>(j - 2)], "//"));
}
} // namespace

CReferencePages ReferencePaginate(const std::vector<std::string>& lines, int nLineCount,
                                  int nLinesPerPage, int nBreakMode)
{
    const int n = std::clamp(nLineCount, 0, static_cast<int>(lines.size()));
    const int nLimit = std::max(nLinesPerPage, 1);
    const int nMode = nBreakMode >= BREAK_ANYWHERE && nBreakMode <= BREAK_STAR_ONLY
                          ? nBreakMode
                          : BREAK_BLANK_OR_STAR;
    CReferencePages pages;
    pages.m_pageStart = {0};
    int c = 0; // counted lines of the current page
    for (int i = 0; i < n; ++i)
    {
        if (lines[static_cast<std::size_t>(i)] == "////")
        {
            ++pages.m_nSpecifiedBreaks;
            pages.m_pageStart.push_back(i);
            c = 0;
            continue;
        }
        if (++c <= nLimit)
            continue;
        // Line i overflows: the look-back lines are i, i - 1, ..., i - P + 1, nearest first.
        int k = 0;
        bool bDone = false;
        if (nMode == BREAK_BLANK_OR_STAR_OR_SLASH)
        {
            for (int d = 0; d < nLimit; ++d)
            {
                if (StrongTest(lines, i - d))
                {
                    // The overflowing line itself does not count as a strong break.
                    if (d >= 1)
                    {
                        k = d;
                        bDone = true;
                    }
                    break;
                }
            }
        }
        if (!bDone && nMode != BREAK_ANYWHERE)
        {
            for (int d = 0; d < nLimit; ++d)
            {
                if (SimpleTest(lines, i - d, nMode))
                {
                    k = d;
                    break;
                }
            }
        }
        ++pages.m_nAddedBreaks;
        pages.m_pageStart.push_back(i - k);
        c = k + (lines[static_cast<std::size_t>(i - k)].empty() ? 0 : 1);
    }
    pages.m_nPageCount = pages.m_nSpecifiedBreaks + pages.m_nAddedBreaks + 1;
    pages.m_pageStart.push_back(n);
    return pages;
}
