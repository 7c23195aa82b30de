#include "core/listing/ChangeSelection.h"

#include "core/listing/BrevoliDoc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

// A listing of nLines lines "x1", "x2" …, selected with the changes and functions given;
// returns each line as its mark letter ('|' changed, '^' deleted above, 'v' below, ' '), its
// file line and its text.
Lines Select(int nLines, const CFileChanges& changes, const std::vector<CSourceFunction>& functions)
{
    std::string strText;
    for (int i = 1; i <= nLines; ++i)
    {
        strText += 'x';
        strText += std::to_string(i);
        strText += '\n';
    }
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
        Select(20, {{}, {10, 21}}, {{14, 15, 17, "F"}}),
        (Lines{" 1 //-- Brevoli : lignes 1 à 6 inchangées", " 7 x7", " 8 x8", " 9 x9", "^10 x10",
               " 11 x11", " 12 x12", " 13 //-- Brevoli : 1 fonction inchangée, lignes 13 à 17",
               " 18 x18", " 19 x19", "v20 x20"}));
}

TEST(ChangeSelection, NoticesNameTheFunctionsAndTheLines)
{
    EXPECT_EQ(ChangeNotice(3, 120, 310), "//-- Brevoli : 3 fonctions inchangées, lignes 120 à 310");
    EXPECT_EQ(ChangeNotice(1, 4, 9), "//-- Brevoli : 1 fonction inchangée, lignes 4 à 9");
    EXPECT_EQ(ChangeNotice(0, 40, 52), "//-- Brevoli : lignes 40 à 52 inchangées");
    EXPECT_EQ(ChangeNotice(0, 7, 7), "//-- Brevoli : ligne 7 inchangée");
}
} // namespace
