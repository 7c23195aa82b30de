#include "app/PrintedFunctions.h"

#include "core/listing/BrevoliDoc.h"
#include "core/listing/ChangeSelection.h"
#include "core/syntax/FunctionFinder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{
// A printed function as the tests write it: its label, the file line of the listing line it is
// found at, and its change.
struct CEntry
{
    std::string m_strLabel;
    int m_nFileLine = 0;
    EFunctionChange m_eChange = EFunctionChange::None;

    bool operator==(const CEntry&) const = default;
};

void PrintTo(const CEntry& entry, std::ostream* pOut)
{
    *pOut << entry.m_strLabel << " @" << entry.m_nFileLine << " "
          << static_cast<int>(entry.m_eChange);
}

std::vector<CEntry> Entries(const CBrevoliDoc& doc)
{
    std::vector<CEntry> entries;
    for (const CPrintedFunction& function : FindPrintedFunctions(doc))
        entries.push_back({function.m_strLabel,
                           static_cast<int>(doc.m_lines.GetFileLine(function.m_nListingLine)),
                           function.m_eChange});
    return entries;
}

void Load(CBrevoliDoc& doc, std::string_view text)
{
    ASSERT_EQ(doc.Serialize(CSourceText(text)), EOpenError::None);
}

// A hidden portion leaves out a function whole, and the head of another whose end it prints:
// that one stands at its first printed line. The printed words of a hidden head ("if", a
// comment's) are never entries.
TEST(PrintedFunctions, WholeFileFunctionsListedWhereTheyArePrinted)
{
    CBrevoliDoc doc;
    Load(doc, "int A(void)\n"   // 1
              "{\n"             // 2
              "//--\n"          // 3
              "}\n"             // 4
              "int B(void)\n"   // 5
              "{\n"             // 6
              "    return 0;\n" // 7
              "}\n"             // 8
              "int C(int x)\n"  // 9
              "{\n"             // 10
              "//++\n"          // 11
              "    if (x) {\n"  // 12
              "        x++;\n"  // 13
              "    }\n"         // 14
              "    return x;\n" // 15
              "}\n");           // 16
    EXPECT_EQ(Entries(doc), (std::vector<CEntry>{{"A", 1}, {"C", 12}}));
}

// In a changes job a function with a changed line or a deletion inside is « modifiée », one
// whose every line is added « nouvelle »; a function printed only as another change's context
// is listed unchanged, and an unchanged one left out is not listed.
TEST(PrintedFunctions, ChangedFunctionsAreMarked)
{
    CBrevoliDoc doc;
    const std::string_view kSource = "int Old(void)\n"     // 1
                                     "{\n"                 // 2
                                     "    return 1;\n"     // 3
                                     "}\n"                 // 4
                                     "\n"                  // 5
                                     "int Changed(void)\n" // 6
                                     "{\n"                 // 7
                                     "    return 2;\n"     // 8
                                     "}\n"                 // 9
                                     "int Added(void)\n"   // 10
                                     "{\n"                 // 11
                                     "}\n"                 // 12
                                     "int Shrunk(void)\n"  // 13
                                     "{\n"                 // 14
                                     "}\n"                 // 15
                                     "int Context(void)\n" // 16
                                     "{\n"                 // 17
                                     "}\n"                 // 18
                                     "int x;\n"            // 19
                                     "int y;\n";           // 20
    Load(doc, kSource);
    CFileChanges changes;
    changes.m_changedLines = {8, 10, 11, 12, 20};
    changes.m_deletedBefore = {15};
    SelectChangedLines(doc, changes, FindSourceFunctions(doc.GetSourceBytes()));
    EXPECT_EQ(Entries(doc), (std::vector<CEntry>{{"Changed", 6, EFunctionChange::Modified},
                                                 {"Added", 10, EFunctionChange::Added},
                                                 {"Shrunk", 13, EFunctionChange::Modified},
                                                 {"Context", 16, EFunctionChange::None}}));
}

// Overloads are told apart by their parameters' types, names and default values left out, a
// long list cut; overloads alike in their first types show their last ones.
TEST(PrintedFunctions, OverloadsAreToldApartByTheirParameters)
{
    CBrevoliDoc doc;
    Load(doc, "bool CDoc::Load(const char *pPath, int nFlags = 0) { return true; }\n"
              "bool CDoc::Load(std::vector<int>&& v) { return true; }\n"
              "bool CDoc::Load(unsigned int, const std::map<std::string, int>& names,\n"
              "                std::string_view text) { return false; }\n"
              "void Unique(int n) {}\n"
              "void Walk(std::vector<int>::const_iterator a, std::vector<int>::const_iterator b,\n"
              "          int n) {}\n"
              "void Walk(std::vector<int>::const_iterator a, std::vector<int>::const_iterator b,\n"
              "          bool bBack) {}\n");
    EXPECT_EQ(Entries(doc), (std::vector<CEntry>{{"CDoc::Load(const char*, int)", 1},
                                                 {"CDoc::Load(std::vector<int>&&)", 2},
                                                 {"CDoc::Load(unsigned int, const std::map…)", 3},
                                                 {"Unique", 5},
                                                 {"Walk(…, int)", 6},
                                                 {"Walk(…, bool)", 8}}));
}
} // namespace
