// Runs the unmodified-function filter over arbitrary listings and checks that it only takes
// out whole runs of lines, each holding a brace line, keeps the rest in order and unchanged,
// and counts what it removed; where the listing leaves no choice open, the result must be the
// one a plain model of the removal rules gives.
#include "FuzzCheck.h"

#include "listing/BrevoliDoc.h"
#include "listing/FunctionFilter.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace
{
bool IsClosing(const std::string& line)
{
    return !line.empty() && line[0] == '}';
}

bool BeginsWithBlank(const std::string& line)
{
    return !line.empty() && line[0] == ' ';
}

// The removal rules as they read, with line-by-line walks and erasures. Gives nothing when a
// brace line has no line holding "::" above it, a case each implementation may settle its way.
std::optional<std::vector<std::string>> ModelFilter(std::vector<std::string> lines)
{
    if (lines.size() <= 1)
        return lines;
    std::size_t b = 1;
    while (b < lines.size())
    {
        if (lines[b] != "{" || lines[b - 1].starts_with("class ") ||
            lines[b - 1].starts_with("namespace"))
        {
            ++b;
            continue;
        }
        std::size_t d = b - 1;
        bool bFound = false;
        std::size_t nHead = 0;
        for (;;)
        {
            if (lines[d].find("::") != std::string::npos)
                bFound = true;
            if (bFound && !BeginsWithBlank(lines[d]))
            {
                nHead = d;
                break;
            }
            if (d == 0)
            {
                if (!bFound)
                    return std::nullopt;
                nHead = 0;
                break;
            }
            --d;
        }
        std::size_t e = b + 1;
        while (e < lines.size() && !IsClosing(lines[e]))
            ++e;
        std::size_t nEnd;
        if (e == lines.size())
            nEnd = lines.size() - 1;
        else if (e + 1 < lines.size() && lines[e + 1].empty())
            nEnd = e + 1;
        else
            nEnd = e;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(nHead),
                    lines.begin() + static_cast<std::ptrdiff_t>(nEnd) + 1);
        b = nHead == 0 ? 1 : nHead;
    }
    return lines;
}

bool IsSubsequence(const std::vector<std::string>& part, const std::vector<std::string>& whole)
{
    std::size_t j = 0;
    for (const std::string& line : part)
    {
        while (j < whole.size() && whole[j] != line)
            ++j;
        if (j == whole.size())
            return false;
        ++j;
    }
    return true;
}

void CheckRemoval(const std::vector<std::string>& before, const CLineArray& after, int nRemoved,
                  const std::vector<std::string_view>& views)
{
    const std::vector<std::string> result = after.ToVector();
    FUZZ_CHECK(nRemoved >= 0, "the count removed is not negative");
    FUZZ_CHECK(static_cast<std::size_t>(nRemoved) + result.size() == before.size(),
               "the count removed is the number of lines that went");
    FUZZ_CHECK(IsSubsequence(result, before), "the kept lines are input lines, in order");

    // When every line is a view of its own, the kept lines tell exactly which ones went.
    if (views.empty())
        return;
    std::map<const char*, std::size_t> indexOf;
    for (std::size_t i = 0; i < views.size(); ++i)
        indexOf[views[i].data()] = i;
    std::vector<bool> bKept(before.size(), false);
    std::size_t nPrevious = 0;
    for (int k = 0; k < after.GetSize(); ++k)
    {
        const auto it = indexOf.find(after[k].data());
        FUZZ_CHECK(it != indexOf.end(), "a kept line is the input line itself");
        FUZZ_CHECK(k == 0 || it->second > nPrevious, "kept lines stay in order");
        FUZZ_CHECK(after[k].size() == views[it->second].size(), "a kept line is not cut");
        bKept[it->second] = true;
        nPrevious = it->second;
    }
    for (std::size_t i = 0; i < before.size();)
    {
        if (bKept[i])
        {
            ++i;
            continue;
        }
        bool bBrace = false;
        std::size_t j = i;
        for (; j < before.size() && !bKept[j]; ++j)
            bBrace = bBrace || (j > i && before[j] == "{");
        FUZZ_CHECK(bBrace, "every run removed holds a brace line below its first line");
        i = j;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    fuzz::CInput input(pData, nSize);
    const bool bLoaded = (input.TakeByte() & 1) != 0;
    std::vector<std::string> before;
    std::vector<std::string_view> views;
    CBrevoliDoc doc;
    doc.DeleteContents();
    if (bLoaded)
    {
        // A listing as the loader leaves it.
        doc.Serialize(CSourceText(input.Rest()));
        before = doc.m_lines.ToVector();
    }
    else
    {
        // Any lines at all, each one a view of its own text.
        before = fuzz::SplitAtLineFeeds(input.Rest());
        for (const std::string& line : before)
        {
            views.emplace_back(line);
            doc.m_lines.AddView(views.back());
        }
    }

    const int nRemoved = OmitUnmodifiedFunctions(doc.m_lines);
    CheckRemoval(before, doc.m_lines, nRemoved, views);

    if (const auto model = ModelFilter(before))
        FUZZ_CHECK(doc.m_lines.ToVector() == *model, "the lines removed are those the rules say");
    return 0;
}
