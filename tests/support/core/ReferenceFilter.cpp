/*
 * Removes whole functions from its own copy of a listing. ReferenceFilter walks down to a line
 * that is exactly "{", FindHead walks up from there to the first line to remove, and the span
 * through the closing line is erased before the walk goes on.
 */
#include "support/core/ReferenceFilter.h"

namespace
{
bool BeginsWithBlank(const std::string& line)
{
    return !line.empty() && line[0] == ' ';
}

bool IsClosing(const std::string& line)
{
    return !line.empty() && line[0] == '}';
}

// Returns the head of the function whose brace line is b, or -1 when the function stays.
int FindHead(const std::vector<std::string>& v, int b)
{
    bool bFound = false;
    for (int d = b - 1; d >= 0; --d)
    {
        if (v[static_cast<std::size_t>(d)].find("::") != std::string::npos)
            bFound = true;
        if (bFound && (!BeginsWithBlank(v[static_cast<std::size_t>(d)]) || d == 0))
            return d;
    }
    // No line above holds "::": the nearest line above with text in column 1.
    for (int d = b - 1; d >= 0; --d)
    {
        const std::string& line = v[static_cast<std::size_t>(d)];
        if (!line.empty() && !BeginsWithBlank(line))
            return d;
    }
    return -1;
}
} // namespace

std::vector<std::string> ReferenceFilter(std::vector<std::string> v)
{
    int b = 1;
    while (b < static_cast<int>(v.size()))
    {
        const std::string& above = v[static_cast<std::size_t>(b - 1)];
        if (v[static_cast<std::size_t>(b)] != "{" || above.starts_with("class ") ||
            above.starts_with("namespace"))
        {
            ++b;
            continue;
        }
        const int nHead = FindHead(v, b);
        if (nHead < 0)
        {
            ++b;
            continue;
        }
        const int n = static_cast<int>(v.size());
        int e = b + 1;
        // Any line starting with '}' closes the body, "};" included. Without one, everything to
        // the end of the listing goes.
        while (e < n && !IsClosing(v[static_cast<std::size_t>(e)]))
            ++e;
        int nEnd = e;
        if (e == n)
            nEnd = n - 1;
        else if (e + 1 < n && v[static_cast<std::size_t>(e + 1)].empty())
            nEnd = e + 1;
        v.erase(v.begin() + nHead, v.begin() + nEnd + 1);
        // After the erasure nHead is the index of the first line that followed the function. b
        // stays at least 1 because the loop reads v[b - 1].
        b = nHead == 0 ? 1 : nHead;
    }
    return v;
}
