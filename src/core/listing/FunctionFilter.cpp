#include "core/listing/FunctionFilter.h"

#include "core/listing/LineArray.h"

#include <string>
#include <string_view>
#include <vector>

namespace
{
bool IsBraceLine(std::string_view line)
{
    return line == "{";
}

bool IsClosingLine(std::string_view line)
{
    return !line.empty() && line.front() == '}';
}

bool BeginsWithBlank(std::string_view line)
{
    return !line.empty() && line.front() == ' ';
}

bool OpensClassOrNamespace(std::string_view line)
{
    return line.starts_with("class ") || line.starts_with("namespace");
}

// One kept line, with the facts the head search needs about the kept lines up to it, so that
// finding a head never walks back over the listing.
struct CKeptLine
{
    int m_nLine;        // index of the line in the listing as it was before the pass
    int m_nLastColons;  // position of the nearest kept line at or above that holds "::", or -1
    int m_nLastUnblank; // position of the nearest kept line at or above not beginning with a blank
    int m_nLastText;    // position of the nearest kept line at or above with text in column 1
};
} // namespace

int OmitUnmodifiedFunctions(CLineArray& lines)
{
    const int n = lines.GetSize();
    if (n <= 1)
        return 0;

    // The lines kept so far, in order: the listing above the line being examined. A removal pops
    // the head and whatever followed it; the lines after the brace have not been pushed yet.
    std::vector<CKeptLine> kept;
    kept.reserve(static_cast<std::size_t>(n));
    // Lines are read through buffers of their own, one for each line held at a time, so that
    // lines with tabs are expanded without being kept expanded.
    std::string strLine;
    std::string strAbove;
    auto keep = [&](int i)
    {
        const std::string_view line = lines.Read(i, strLine);
        const int nPos = static_cast<int>(kept.size());
        const CKeptLine* pAbove = kept.empty() ? nullptr : &kept.back();
        CKeptLine k{i, pAbove ? pAbove->m_nLastColons : -1, pAbove ? pAbove->m_nLastUnblank : -1,
                    pAbove ? pAbove->m_nLastText : -1};
        if (line.find("::") != std::string_view::npos)
            k.m_nLastColons = nPos;
        if (!BeginsWithBlank(line))
            k.m_nLastUnblank = nPos;
        if (!line.empty() && !BeginsWithBlank(line))
            k.m_nLastText = nPos;
        kept.push_back(k);
    };

    int i = 0;
    while (i < n)
    {
        // A line at the top of the listing has no line above it to be a head.
        if (kept.empty() || !IsBraceLine(lines.Read(i, strLine)) ||
            OpensClassOrNamespace(lines.Read(kept.back().m_nLine, strAbove)))
        {
            keep(i++);
            continue;
        }

        const CKeptLine& above = kept.back();
        int nHead;
        if (above.m_nLastColons >= 0)
        {
            // Going up from the line with "::", continuation lines that begin with a blank belong
            // to the head; the first line that does not is the head, or line 0 if none is.
            const int nUnblank = kept[static_cast<std::size_t>(above.m_nLastColons)].m_nLastUnblank;
            nHead = nUnblank >= 0 ? nUnblank : 0;
        }
        else
        {
            // No class name above: a plain function, whose head is the nearest line with text in
            // column 1. Without one, nothing above can be told to belong to the function.
            nHead = above.m_nLastText;
            if (nHead < 0)
            {
                keep(i++);
                continue;
            }
        }

        int e = i + 1;
        while (e < n && !IsClosingLine(lines.Read(e, strLine)))
            ++e;
        int nEnd;
        if (e == n)
            nEnd = n - 1;
        else if (e + 1 < n && lines.GetRaw(e + 1).empty())
            nEnd = e + 1;
        else
            nEnd = e;

        kept.resize(static_cast<std::size_t>(nHead));
        i = nEnd + 1;
    }

    if (static_cast<int>(kept.size()) == n)
        return 0;
    std::vector<bool> bRemove(static_cast<std::size_t>(n), true);
    for (const CKeptLine& k : kept)
        bRemove[static_cast<std::size_t>(k.m_nLine)] = false;
    lines.RemoveFlagged(bRemove);
    return n - static_cast<int>(kept.size());
}
