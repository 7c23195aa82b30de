#include "app/ChangeTexts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace
{
// A commit time and zone, and the date its own zone writes.
struct CDateCase
{
    const char* m_pIntent;
    std::int64_t m_nTime;
    int m_nOffsetMinutes;
    const char* m_pDate;
};

void PrintTo(const CDateCase& row, std::ostream* pOut)
{
    *pOut << row.m_pIntent;
}

const CDateCase kDates[] = {
    {"the epoch", 0, 0, "1970-01-01"},
    {"a zone east moves past midnight", 1700000000, 120, "2023-11-15"},
    {"the same instant in UTC", 1700000000, 0, "2023-11-14"},
    {"a leap day", 1709164800, 0, "2024-02-29"},
    {"a zone west moves back before it", 1709164800, -60, "2024-02-28"},
    {"before the epoch", -1, 0, "1969-12-31"},
};

class CommitDate : public ::testing::TestWithParam<CDateCase>
{
};

CCommitInfo Commit(const char* pHash, const char* pWritten, const char* pSubject)
{
    CCommitInfo commit;
    commit.m_strHash = pHash;
    commit.m_strAsWritten = pWritten;
    commit.m_strSubject = pSubject;
    commit.m_strAuthor = "Relecteur";
    commit.m_nTime = 1709164800;
    return commit;
}

constexpr const char* kHash = "1a2b3c4d5e6f708192a3b4c5d6e7f8091a2b3c4d";
} // namespace

TEST_P(CommitDate, IsWrittenInTheCommitsZone)
{
    EXPECT_EQ(FormatCommitDate(GetParam().m_nTime, GetParam().m_nOffsetMinutes),
              GetParam().m_pDate);
}

INSTANTIATE_TEST_SUITE_P(Rows, CommitDate, ::testing::ValuesIn(kDates),
                         [](const testing::TestParamInfo<CDateCase>& testInfo)
                         { return "row" + std::to_string(testInfo.index); });

TEST(ComparedNote, NamesTheRevisionAsWrittenUnlessItIsTheHash)
{
    EXPECT_EQ(ComparedNote(Commit(kHash, "HEAD~20", "s")), "depuis 1a2b3c4 (HEAD~20)");
    EXPECT_EQ(ComparedNote(Commit(kHash, "1a2b3c4d", "s")), "depuis 1a2b3c4");
    EXPECT_EQ(ComparedNote(Commit(kHash, "", "s")), "depuis 1a2b3c4");
    // A tree or a revision that names no commit: nothing is said.
    EXPECT_EQ(ComparedNote(CCommitInfo()), "");
    EXPECT_EQ(RevisionDescription(Commit(kHash, "main", "Corrige la fuite")),
              "Comparé à 1a2b3c4 (main) du 2024-02-29 : « Corrige la fuite »");
}

TEST(RangeText, ListsTheCommitsAndSaysHowManyWereLeftOut)
{
    CComparison comparison;
    comparison.m_revision = Commit(kHash, "v1.0", "Version 1.0");
    EXPECT_EQ(RangeText(comparison),
              "Comparé à 1a2b3c4 (v1.0) du 2024-02-29 : « Version 1.0 »\n\nAucun commit depuis.\n");
    comparison.m_commits = {Commit("aaaaaaaaaa", "", "Deuxième"),
                            Commit("bbbbbbbbbb", "", "Premier")};
    comparison.m_nCommitsLeft = 3;
    comparison.m_commits.front().m_strSubject += std::string(80, 'x');
    const std::string strText = RangeText(comparison);
    EXPECT_NE(strText.find("\n5 commits depuis :\n  aaaaaaa  2024-02-29  Relecteur  Deuxièmexxx"),
              std::string::npos)
        << strText;
    // A long subject is cut to the contents' width.
    EXPECT_NE(strText.find("xxx…\n  bbbbbbb  2024-02-29  Relecteur  Premier\n  … et 3 autres\n"),
              std::string::npos)
        << strText;
    // Cut to the room of a page: the others are counted.
    EXPECT_NE(RangeText(comparison, 1).find("Deuxièmexxx"), std::string::npos);
    EXPECT_NE(RangeText(comparison, 1).find("xxx…\n  … et 4 autres\n"), std::string::npos)
        << RangeText(comparison, 1);
    EXPECT_EQ(RangeText(CComparison()), "");
}

TEST(CountFunctionChanges, TellsChangedAddedAndRemovedByName)
{
    const std::string strOld = "int f(void)\n{\n    return 1;\n}\n"  // 1-4
                               "int g(void)\n{\n    return 1;\n}\n"  // 5-8
                               "int k(void)\n{\n    return 1;\n}\n"  // 9-12
                               "int o(int)\n{\n    return 1;\n}\n"   // 13-16
                               "int o(long)\n{\n    return 1;\n}\n"; // 17-20
    const std::string strNew = "int f(void)\n{\n    return 2;\n}\n"  // 1-4: changed
                               "int h(void)\n{\n    return 1;\n}\n"  // 5-8: g became h
                               "int k(void)\n{\n    return 1;\n}\n"  // 9-12: a deletion above
                               "int o(int)\n{\n    return 1;\n}\n";  // 13-16: one overload left
    CFileChanges changes;
    changes.m_changedLines = {3, 5};
    // A deletion just before k's head lies between two functions; one before the last line of
    // the file's last function lies in it.
    changes.m_deletedBefore = {9, 16};
    const CFunctionCounts counts = CountFunctionChanges(strOld, strNew, changes);
    EXPECT_EQ(counts.m_nChanged, 2); // f, and o(int) with the deletion before its brace
    EXPECT_EQ(counts.m_nAdded, 1);   // h
    EXPECT_EQ(counts.m_nRemoved, 2); // g and one o
    EXPECT_EQ(FileChangeText(5, 1, counts),
              "+5 −1 lignes ; fonctions : 2 modifiées, 1 nouvelle, 2 supprimées");
    EXPECT_EQ(FileChangeText(1, 0, {}),
              "+1 −0 ligne ; fonctions : 0 modifiée, 0 nouvelle, 0 supprimée");
}
