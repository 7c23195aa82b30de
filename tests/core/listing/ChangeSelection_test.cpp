#include "core/listing/ChangeSelection.h"

#include "core/listing/BrevoliDoc.h"
#include "core/listing/Markers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

// A listing of nLines lines "x1", "x2" …, selected with the changes and functions given;
// returns each line as its mark letter ('|' changed, '^' deleted above, 'v' below, ' '), its
// file line and its text.
Lines SelectText(const std::string& strText, const CFileChanges& changes,
                 const std::vector<CSourceFunction>& functions)
{
    CBrevoliDoc doc;
    doc.DeleteContents();
    EXPECT_EQ(doc.Serialize(CSourceText(strText)), EOpenError::None);
    SelectChangedLines(doc, changes, functions);
    Lines printed;
    for (int i = 0; i < doc.m_lines.GetSize(); ++i)
    {
        const std::uint8_t mark = doc.m_lineMarks[static_cast<std::size_t>(i)];
        char c = (mark & kMarkChanged) != 0 ? '|' : ' ';
        if ((mark & kMarkDeletedAbove) != 0)
            c = '^';
        if ((mark & kMarkDeletedBelow) != 0)
            c = 'v';
        std::string strLine(1, c);
        strLine += std::to_string(doc.m_lines.GetFileLine(i));
        strLine += ' ';
        strLine += doc.m_lines[i];
        printed.push_back(std::move(strLine));
    }
    return printed;
}

Lines Select(int nLines, const CFileChanges& changes, const std::vector<CSourceFunction>& functions)
{
    std::string strText;
    for (int i = 1; i <= nLines; ++i)
    {
        strText += 'x';
        strText += std::to_string(i);
        strText += '\n';
    }
    return SelectText(strText, changes, functions);
}

TEST(ChangeSelection, ContextRunsMergeAndAOneLineGapStaysWithoutANotice)
{
    // Lines 3 and 11 changed: contexts 1-6 and 8-14 leave line 7 alone between them.
    EXPECT_EQ(Select(20, {{3, 11}, {}}, {}),
              (Lines{" 1 x1", " 2 x2", "|3 x3", " 4 x4", " 5 x5", " 6 x6", " 7 x7", " 8 x8",
                     " 9 x9", " 10 x10", "|11 x11", " 12 x12", " 13 x13", " 14 x14",
                     " 15 //-- Brevoli : lignes 15 à 20 inchangées"}));
}

TEST(ChangeSelection, DeletionsAreMarkedWhereTheyLieAndAtTheEnd)
{
    // Deleted before line 10 and after the last line; a function around line 15 is unchanged.
    EXPECT_EQ(
        Select(20, {{}, {10, 21}}, {{14, 15, 17, "F", ""}}),
        (Lines{" 1 //-- Brevoli : lignes 1 à 6 inchangées", " 7 x7", " 8 x8", " 9 x9", "^10 x10",
               " 11 x11", " 12 x12", " 13 //-- Brevoli : 1 fonction inchangée, lignes 13 à 17",
               " 18 x18", " 19 x19", "v20 x20"}));
}

// A deletion among blank lines merged into one, whose context ends before the next line: that
// line stays alone, without a notice, and the deletion's tick stands above it, not below the
// listing's last line.
TEST(ChangeSelection, ADeletionAboveALineThatStaysAloneIsTickedAboveIt)
{
    EXPECT_EQ(SelectText("l1;\n\n\n\n\n\nl7;\n", {{}, {4}}, {}),
              (Lines{" 1 l1;", " 2 ", "^7 l7;"}));
    // Followed by lines left out under a notice, the tick stands above the notice.
    EXPECT_EQ(SelectText("l1;\n\n\n\n\n\nl7;\nl8;\nl9;\n", {{}, {4}}, {}),
              (Lines{" 1 l1;", " 2 ", "^7 //-- Brevoli : lignes 7 à 9 inchangées"}));
}

TEST(ChangeSelection, NoticesNameTheFunctionsAndTheLines)
{
    EXPECT_EQ(ChangeNotice(3, 120, 310), "//-- Brevoli : 3 fonctions inchangées, lignes 120 à 310");
    EXPECT_EQ(ChangeNotice(1, 4, 9), "//-- Brevoli : 1 fonction inchangée, lignes 4 à 9");
    EXPECT_EQ(ChangeNotice(0, 40, 52), "//-- Brevoli : lignes 40 à 52 inchangées");
    EXPECT_EQ(ChangeNotice(0, 7, 7), "//-- Brevoli : ligne 7 inchangée");
}

// Returns the lines, from 1 on, of a file made of the pieces: "x" gives numbered code lines
// "xN", "b" blank lines, "h" the hidden marker and "s" the shown one, each repeated n times.
std::string Numbered(const std::vector<std::pair<char, int>>& pieces)
{
    std::string strText;
    int nLine = 0;
    for (const auto& [c, n] : pieces)
    {
        for (int k = 0; k < n; ++k)
        {
            ++nLine;
            if (c == 'x')
            {
                strText += 'x';
                strText += std::to_string(nLine);
            }
            else if (c == 'h')
                strText += kHideMarker;
            else if (c == 's')
                strText += kShowMarker;
            strText += '\n';
        }
    }
    return strText;
}

const std::string kHidden(kHiddenPortionNotice);

struct CLeftOutCase
{
    const char* m_pszName;
    std::string m_strFile;
    CFileChanges m_changes;
    Lines m_expected;
};

// Prints the row by its intent, so that a failing row names itself rather than its bytes.
void PrintTo(const CLeftOutCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszName;
}

// Each row: lines the loader leaves out of the listing (a hidden portion, blank lines under a
// blank line, blank lines at the end), a change among them, and the selection printed.
const CLeftOutCase kLeftOutCases[] = {
    {"change_inside_a_hidden_portion_marks_its_notice",
     Numbered({{'x', 1}, {'h', 1}, {'x', 10}, {'s', 1}, {'x', 12}}),
     {{8}, {}},
     {" 1 x1", "|2 " + kHidden, " 14 //-- Brevoli : lignes 14 à 25 inchangées"}},
    {"deletion_inside_a_hidden_portion_marks_its_notice",
     Numbered({{'x', 1}, {'h', 1}, {'x', 10}, {'s', 1}, {'x', 12}}),
     {{}, {8}},
     {" 1 x1", "|2 " + kHidden, " 14 //-- Brevoli : lignes 14 à 25 inchangées"}},
    {"change_in_a_hidden_portion_running_to_the_end",
     Numbered({{'x', 10}, {'h', 1}, {'x', 9}}),
     {{18}, {}},
     {" 1 //-- Brevoli : lignes 1 à 10 inchangées", "|11 " + kHidden}},
    {"unchanged_hidden_portion_stays_in_its_notice",
     Numbered({{'x', 3}, {'h', 1}, {'x', 4}, {'s', 1}, {'x', 11}}),
     {{11}, {}},
     {" 1 //-- Brevoli : lignes 1 à 9 inchangées", " 10 x10", "|11 x11", " 12 x12", " 13 x13",
      " 14 x14", " 15 //-- Brevoli : lignes 15 à 20 inchangées"}},
    {"changed_blank_under_a_blank_marks_the_blank_printed",
     Numbered({{'x', 5}, {'b', 10}, {'x', 10}}),
     {{14}, {}},
     {" 1 //-- Brevoli : lignes 1 à 5 inchangées", "|6 ", " 16 x16", " 17 x17",
      " 18 //-- Brevoli : lignes 18 à 25 inchangées"}},
    {"changed_blank_at_the_end_marks_the_last_line",
     Numbered({{'x', 10}, {'b', 10}}),
     {{19}, {}},
     {" 1 //-- Brevoli : lignes 1 à 9 inchangées", "|10 x10"}},
};

class ChangeSelectionLeftOut : public testing::TestWithParam<CLeftOutCase>
{
};

TEST_P(ChangeSelectionLeftOut, NoNoticeCallsAChangeAmongThemUnchanged)
{
    const CLeftOutCase& row = GetParam();
    EXPECT_EQ(SelectText(row.m_strFile, row.m_changes, {}), row.m_expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, ChangeSelectionLeftOut, testing::ValuesIn(kLeftOutCases),
                         [](const testing::TestParamInfo<CLeftOutCase>& testInfo)
                         { return std::string(testInfo.param.m_pszName); });

// Returns the file lines nFirst to nLast that a change notice names.
std::pair<int, int> NoticeRange(const std::string& strNotice)
{
    const std::size_t nAt = strNotice.rfind("ligne");
    std::size_t nPos = nAt + 5;
    if (strNotice[nPos] == 's')
        ++nPos;
    std::size_t nUsed = 0;
    const int nFirst = std::stoi(strNotice.substr(nPos), &nUsed);
    const std::string strTo = " à ";
    nPos += nUsed;
    if (strNotice.compare(nPos, strTo.size(), strTo) != 0)
        return {nFirst, nFirst};
    return {nFirst, std::stoi(strNotice.substr(nPos + strTo.size()))};
}

TEST(ChangeSelection, OverRandomFilesNoNoticeHoldsAChangeAndHiddenChangesAreMarked)
{
    std::mt19937 random(36);
    for (int nRound = 0; nRound < 3000; ++nRound)
    {
        // A file of code, blank lines, page breaks and hidden portions; some lines changed,
        // some deletions, and a few functions over it.
        const int nLines = std::uniform_int_distribution(1, 40)(random);
        std::string strText;
        CFileChanges changes;
        for (int nLine = 1; nLine <= nLines; ++nLine)
        {
            const int nKind = std::uniform_int_distribution(0, 19)(random);
            if (nKind < 6)
                strText += "";
            else if (nKind < 8)
                strText += kHideMarker;
            else if (nKind < 10)
                strText += kShowMarker;
            else if (nKind < 11)
                strText += kBreakMarker;
            else
            {
                strText += 'x';
                strText += std::to_string(nLine);
            }
            strText += '\n';
            if (std::uniform_int_distribution(0, 14)(random) == 0)
                changes.m_changedLines.push_back(nLine);
            if (std::uniform_int_distribution(0, 19)(random) == 0)
                changes.m_deletedBefore.push_back(nLine);
        }
        if (std::uniform_int_distribution(0, 9)(random) == 0)
            changes.m_deletedBefore.push_back(nLines + 1);
        std::vector<CSourceFunction> functions;
        for (int nLine = 1; nLine + 2 <= nLines; nLine += 6)
            if (std::uniform_int_distribution(0, 2)(random) == 0)
                functions.push_back({nLine, nLine + 1, nLine + 2, "F", ""});

        // The last file line each line of the whole listing stands for, by its file line.
        CBrevoliDoc whole;
        whole.DeleteContents();
        ASSERT_EQ(whole.Serialize(CSourceText(strText)), EOpenError::None);
        std::vector<int> spanEnd(static_cast<std::size_t>(nLines) + 2, 0);
        for (int k = 0; k < whole.m_lines.GetSize(); ++k)
            spanEnd[whole.m_lines.GetFileLine(k)] =
                k + 1 < whole.m_lines.GetSize()
                    ? static_cast<int>(whole.m_lines.GetFileLine(k + 1)) - 1
                    : nLines;

        CBrevoliDoc doc;
        doc.DeleteContents();
        ASSERT_EQ(doc.Serialize(CSourceText(strText)), EOpenError::None);
        SelectChangedLines(doc, changes, functions);

        const auto& changed = changes.m_changedLines;
        const auto& deleted = changes.m_deletedBefore;
        auto changedIn = [&](int nFirst, int nLast)
        {
            const auto it = std::lower_bound(changed.begin(), changed.end(), nFirst);
            return it != changed.end() && *it <= nLast;
        };
        auto deletedIn = [&](int nAfter, int nLast)
        {
            const auto it = std::upper_bound(deleted.begin(), deleted.end(), nAfter);
            return it != deleted.end() && *it <= nLast;
        };
        for (int i = 0; i < doc.m_lines.GetSize(); ++i)
        {
            const std::string strLine(doc.m_lines[i]);
            const auto nFile = static_cast<int>(doc.m_lines.GetFileLine(i));
            if (strLine.starts_with(kNoticePrefix) && strLine != kHidden)
            {
                const auto [nFirst, nLast] = NoticeRange(strLine);
                EXPECT_FALSE(changedIn(nFirst, nLast) || deletedIn(nFirst, nLast))
                    << strLine << " in\n"
                    << strText;
                continue;
            }
            // A line is marked for a change of its own or of the blank lines merged under it
            // (those at the end under the last line); a hidden portion's notice for a change or
            // a deletion inside the portion (at the end of the file too, when it runs there).
            const int nEnd = spanEnd[static_cast<std::size_t>(nFile)];
            bool bChange = changedIn(nFile, nEnd);
            if (strLine == kHidden && nEnd > nFile)
                bChange = bChange || deletedIn(nFile, nEnd == nLines ? nEnd + 1 : nEnd);
            EXPECT_EQ((doc.m_lineMarks[static_cast<std::size_t>(i)] & kMarkChanged) != 0, bChange)
                << "line " << nFile << " in\n"
                << strText;
        }
    }
}
} // namespace

TEST(IsSourcePath, KnowsTheCAndCppExtensionsInAnyCase)
{
    for (const char* pPath : {"a.c", "src/b.cc", "c.CPP", "d.cxx", "e.c++", "f.h", "g.hh", "h.hpp",
                              "i.hxx", "j.h++", "k.ipp", "l.tcc", "m.inl", "deps/x.y/z.H"})
        EXPECT_TRUE(IsSourcePath(pPath)) << pPath;
    for (const char* pPath :
         {"README", "a.cs", "b.hs", ".c", "src.c/Makefile", "x.cpp~", "y.c.orig"})
        EXPECT_FALSE(IsSourcePath(pPath)) << pPath;
}
