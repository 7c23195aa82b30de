/*
 * Turns a typed list of pages such as "1-3,7-" into closed ranges and answers which pages they
 * choose. The parser cuts the text at commas, reads each item down to its one or two numbers, and
 * stops at the first fault. Ranges are stored as written, neither sorted nor merged, so membership
 * is tested against them one by one.
 */
#include "core/paging/PageRanges.h"

#include <algorithm>
#include <charconv>
#include <system_error>

namespace
{
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Reads a page number; returns the reason it is not one, or None.
EPageRangeError ParsePage(std::string_view text, int& nPage)
{
    // The first character must be a digit because from_chars would accept a minus sign: in "3--5"
    // the second number arrives here as "-5". Ten digits can still exceed an int, which from_chars
    // reports through ec.
    text = Trim(text);
    if (text.empty() || text.size() > 10 || text.front() < '0' || text.front() > '9')
        return EPageRangeError::NotANumber;
    const char* pEnd = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), pEnd, nPage);
    if (ec != std::errc() || ptr != pEnd)
        return EPageRangeError::NotANumber;
    return nPage == 0 ? EPageRangeError::Zero : EPageRangeError::None;
}

// Reads one item of the list into range; returns the reason it is refused, or None.
EPageRangeError ParseItem(std::string_view item, CPageRanges::CRange& range)
{
    if (item.empty())
        return EPageRangeError::Empty;
    const std::size_t nDash = item.find('-');
    if (nDash == std::string_view::npos)
    {
        const EPageRangeError error = ParsePage(item, range.m_nFirst);
        range.m_nLast = range.m_nFirst;
        return error;
    }
    const std::string_view first = Trim(item.substr(0, nDash));
    const std::string_view last = Trim(item.substr(nDash + 1));
    if (first.empty() && last.empty())
        return EPageRangeError::NotANumber;
    // The defaults fill in a missing side: "7-" becomes 7 to kOpenEnd and "-3" becomes 1 to 3.
    range = {};
    if (!first.empty())
    {
        if (const EPageRangeError error = ParsePage(first, range.m_nFirst);
            error != EPageRangeError::None)
            return error;
    }
    if (!last.empty())
    {
        if (const EPageRangeError error = ParsePage(last, range.m_nLast);
            error != EPageRangeError::None)
            return error;
    }
    return range.m_nLast < range.m_nFirst ? EPageRangeError::Reversed : EPageRangeError::None;
}
} // namespace

bool CPageRanges::Contains(int nPage) const
{
    if (m_ranges.empty())
        return true;
    return std::any_of(m_ranges.begin(), m_ranges.end(),
                       [nPage](const CRange& range)
                       { return nPage >= range.m_nFirst && nPage <= range.m_nLast; });
}

int CPageRanges::CountIn(int nPageCount) const
{
    // Pages are tested one by one rather than adding up range lengths, so overlaps count once:
    // "1-3,2-5" gives 5 of 10 pages.
    int nCount = 0;
    for (int nPage = 1; nPage <= nPageCount; ++nPage)
    {
        if (Contains(nPage))
            ++nCount;
    }
    return nCount;
}

bool ParsePageRanges(std::string_view text, CPageRanges& ranges, CPageRangeError& error)
{
    ranges = CPageRanges();
    error = CPageRangeError();
    std::size_t nStart = 0;
    for (;;)
    {
        const std::size_t nComma = text.find(',', nStart);
        const std::string_view item = Trim(
            text.substr(nStart, nComma == std::string_view::npos ? text.npos : nComma - nStart));
        CPageRanges::CRange range;
        const EPageRangeError reason = ParseItem(item, range);
        if (reason != EPageRangeError::None)
        {
            error = {reason, std::string(item)};
            // Ranges read before the fault are dropped too. An empty set chooses every page, so
            // callers must check the result before using it.
            ranges = CPageRanges();
            return false;
        }
        ranges.Add(range);
        if (nComma == std::string_view::npos)
            return true;
        // After a trailing comma this equals the text's length, where substr yields an empty item,
        // so "4," is refused as Empty.
        nStart = nComma + 1;
    }
}
