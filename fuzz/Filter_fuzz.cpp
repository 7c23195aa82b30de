// Runs the unmodified-function filter over arbitrary listings and checks that it only takes
// out whole runs of lines, each holding a brace line, keeps the rest in order and unchanged,
// and counts what it removed; the result must be the one the plain model of the removal rules
// gives.
#include "FuzzCheck.h"

#include "core/listing/BrevoliDoc.h"
#include "core/listing/FunctionFilter.h"
#include "support/core/ReferenceFilter.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace
{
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

    FUZZ_CHECK(doc.m_lines.ToVector() == ReferenceFilter(before),
               "the lines removed are those the rules say");
    return 0;
}
