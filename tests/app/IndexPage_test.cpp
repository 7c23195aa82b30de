// The index's lines of calling pages, read back from a job whose callers' titles are wide
// characters and bytes that are not UTF-8: each line holds as many pages as fit in the index's
// columns, counted as the listing counts them.
#include "app/ListingJob.h"
#include "core/paging/BrevoliLayout.h"
#include "core/paging/RowWidth.h"
#include "core/settings/ProfileStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr int kIndexColumns = 76;

// A file of functions that each call shared() once, one to a page of five lines.
std::string CallerSource(int nCalls)
{
    std::string strText;
    for (int f = 0; f < nCalls; ++f)
        strText += "int f" + std::to_string(f) + "(int n)\n{\n    return shared(n);\n}\n\n";
    return strText;
}

// Splits a line of calling pages into its items ("title 3," or "3,"), the lead left out.
std::vector<std::string> Items(std::string_view line, std::string_view lead)
{
    line.remove_prefix(lead.size());
    std::vector<std::string> items;
    bool bTitle = false;
    while (!line.empty())
    {
        const std::size_t nEnd = std::min(line.find(' '), line.size());
        const std::string_view word = line.substr(0, nEnd);
        line.remove_prefix(std::min(nEnd + 1, line.size()));
        if (bTitle)
        {
            items.back() += ' ';
            items.back() += word;
        }
        else
            items.emplace_back(word);
        bTitle = !word.empty() && (word.front() < '0' || word.front() > '9');
    }
    return items;
}

struct CTitleCase
{
    const char* m_szIntent;
    std::vector<std::pair<std::string, int>> m_callers; // the callers' file names and calls
};

void PrintTo(const CTitleCase& test, std::ostream* pOut)
{
    *pOut << test.m_szIntent;
}

class IndexCalls : public ::testing::TestWithParam<CTitleCase>
{
};
} // namespace

// Every line of calling pages but the last would overflow with the next line's first item, and
// none overflows unless it holds one item alone.
TEST_P(IndexCalls, LinesHoldThePagesThatFit)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string strFolder = dir.path().toStdString();
    CListingRequest request;
    std::ofstream(strFolder + "/def.c") << "int shared(int n)\n{\n    return n;\n}\n";
    request.m_files.push_back(strFolder + "/def.c");
    for (const auto& [strName, nCalls] : GetParam().m_callers)
    {
        std::ofstream(strFolder + "/" + strName) << CallerSource(nCalls);
        request.m_files.push_back(strFolder + "/" + strName);
    }
    CMemoryProfileStore store;
    request.m_pStore = &store;
    request.m_adjust = [](CBrevoliLayout& layout) { layout.m_settings.m_nLinesPerPage = 5; };
    request.m_bIndex = true;
    CListingJob job = LayOutListings(request);
    ASSERT_TRUE(PlanListingJob(request, job));
    ASSERT_NE(job.m_pIndexDoc, nullptr);

    const CLineArray& lines = job.m_pIndexDoc->m_lines;
    const std::string strFirstLead = "    appelée : ";
    const std::string strLead(strFirstLead.size(), ' ');
    std::vector<std::string> calling;
    for (int n = 0; n < lines.GetSize(); ++n)
    {
        const std::string_view line = lines[n];
        if (line.starts_with(strFirstLead) || (!calling.empty() && line.starts_with(strLead)))
            calling.emplace_back(line);
    }
    // The callers' pages fill several lines.
    ASSERT_GT(calling.size(), 3U);
    for (std::size_t k = 0; k < calling.size(); ++k)
    {
        const std::string& strLine = calling[k];
        const std::vector<std::string> items =
            Items(strLine, k == 0 ? std::string_view(strFirstLead) : std::string_view(strLead));
        ASSERT_FALSE(items.empty()) << strLine;
        EXPECT_TRUE(items.size() == 1 || DisplayWidth(strLine) <= kIndexColumns) << strLine;
        if (k + 1 < calling.size())
        {
            const std::vector<std::string> next = Items(calling[k + 1], strLead);
            ASSERT_FALSE(next.empty());
            EXPECT_GT(DisplayWidth(strLine) + 1 + DisplayWidth(next.front()), kIndexColumns)
                << strLine << " | " << next.front();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Titles, IndexCalls,
    ::testing::Values(
        CTitleCase{"Ascii", {{"appelant.c", 120}}},
        // Two columns a character, three bytes.
        CTitleCase{"Wide", {{"\xe6\xbc\xa2\xe5\xad\x97\xe6\xbc\xa2.c", 120}, {"b.c", 120}}},
        // Windows-1252 bytes: a line that holds them counts bytes, those of "appelée" and of
        // the wide title before them included.
        CTitleCase{
            "NotUtf8",
            {{"\xe6\xbc\xa2\xe5\xad\x97\xe6\xbc\xa2\xe5\xad\x97\xe6\xbc\xa2\xe5\xad\x97.c", 3},
             {"caf\xe9_\xe9t\xe9.c", 120}}}),
    [](const ::testing::TestParamInfo<CTitleCase>& testInfo)
    { return std::string(testInfo.param.m_szIntent); });
