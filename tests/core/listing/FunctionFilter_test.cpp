/*
 * Checks the removal of whole functions from a listing, where a "{" alone in column 1 marks a
 * body. A table of small listings fixes each rule, two tests load source through CBrevoliDoc to
 * check that file line numbers survive the removal, and a last test compares the filter with
 * ReferenceFilter on random listings. OmitUnmodifiedFunctions changes the array in place and
 * returns how many lines it took out, so the tests check both the lines left and the count.
 */
#include "core/listing/BrevoliDoc.h"
#include "core/listing/FunctionFilter.h"
#include "core/listing/SourceFile.h"
#include "support/core/ReferenceFilter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

CLineArray MakeArray(const Lines& text)
{
    CLineArray lines;
    for (const std::string& line : text)
        lines.Add(line);
    return lines;
}

// Works on a fresh array, so the caller's listing stays intact for comparing sizes or for running
// the reference on the same input.
Lines Filter(const Lines& text, int* pnRemoved = nullptr)
{
    CLineArray lines = MakeArray(text);
    const int nRemoved = OmitUnmodifiedFunctions(lines);
    if (pnRemoved != nullptr)
        *pnRemoved = nRemoved;
    return lines.ToVector();
}

// Defined before the table because its rows copy this string while they are being initialized.
const std::string kRule(40, '/');

// m_expected holds the lines left, in order; the number of lines removed is derived from the two
// sizes and needs no field.
struct CFilterCase
{
    const char* m_pszName;
    Lines m_listing;
    Lines m_expected;
};

// Prints the row by its intent, so that a failing row names itself rather than its bytes.
void PrintTo(const CFilterCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszName;
}

// A body ends at the next line with "}" in column 1, whatever follows it, or at the end of the
// listing, and one empty line after it goes too. The start is searched upwards: a line with "::"
// wins even past a kept function, and from an indented one the walk goes on to a line not starting
// with a blank. Without "::" the nearest line with text in column 1 is the head. After a removal
// the search sees the shortened listing: in "brace_right_after_a_removed_function" the second
// brace takes "x" as its head, so nothing is left.
const CFilterCase kFilterCases[] = {
    {"empty_listing", {}, {}},
    {"one_line", {"{"}, {"{"}},
    {"brace_on_line_0_not_examined", {"{", "A::f();", "}"}, {"{", "A::f();", "}"}},
    {"brace_with_comment_is_not_a_brace_line",
     {"void A::f()", "{ // start", "}"},
     {"void A::f()", "{ // start", "}"}},
    {"indented_braces_stay", {"void A::f()", "    {", "    }"}, {"void A::f()", "    {", "    }"}},
    {"closing_line_with_semicolon", {"x", "void A::f()", "{", "a;", "};", "y"}, {"x", "y"}},
    {"closing_line_with_comment", {"x", "void A::f()", "{", "} // end f", "y"}, {"x", "y"}},
    {"indented_closing_brace_does_not_end", {"void A::f()", "{", "    }", "x", "}", "y"}, {"y"}},
    {"no_closing_line_removes_to_the_end", {"x", "void A::f()", "{", "a", "b"}, {"x"}},
    {"closing_line_last", {"x", "", "void A::f()", "{", "}"}, {"x", ""}},
    {"one_empty_line_after_closing_goes",
     {"x", "void A::f()", "{", "}", "", "", "y"},
     {"x", "", "y"}},
    {"banner_space_line_after_closing_stays",
     {"x", "void A::f()", "{", "}", " ", "y"},
     {"x", " ", "y"}},
    {"two_functions_in_a_row",
     {"#include <a>", "", "void A::f()", "{", "}", "", "void A::g()", "{", "}", "", "int z;"},
     {"#include <a>", "", "int z;"}},
    {"brace_right_after_a_removed_function", {"x", "void A::f()", "{", "}", "{", "}"}, {}},
    {"comment_block_above_function_kept",
     {"x", kRule, "// Draw the thing", " ", "void A::f()", "{", "}", "", "y"},
     {"x", kRule, "// Draw the thing", " ", "y"}},
    {"class_body_exempt",
     {"x", "class C", "{", "int a;", "};"},
     {"x", "class C", "{", "int a;", "};"}},
    {"class_without_blank_not_exempt", {"x", "class", "{", "};"}, {"x"}},
    {"namespace_body_exempt_function_inside_removed",
     {"namespace demo", "{", "void A::f()", "{", "}", "}"},
     {"namespace demo", "{", "}"}},
    {"struct_after_kept_function_taken_from_the_colons_line",
     {"void A::f()", "    {", "    }", "struct S", "{", "int a;", "};", "", "z"},
     {"z"}},
    {"head_without_colons_reaches_back_to_earlier_colons_line",
     {"int A::f()", "    {", "    }", "", "int g()", "{", "}", "z"},
     {"z"}},
    {"head_walk_through_continuation_with_colons",
     {"x", "void f(int a,", "       std::string s)", "{", "}"},
     {"x"}},
    {"head_walk_reaches_line_0_all_blank", {"  A::f()", "{", "}", "y"}, {"y"}},
    {"empty_line_is_a_head", {"x", "", "  A::f(int a)", "{", "}", "y"}, {"x", "y"}},
    {"plain_c_function_keeps_what_is_above",
     {"#include <stdio.h>", "", "/* main */", "int main(void)", "{", "return 0;", "}", "",
      "int x;"},
     {"#include <stdio.h>", "", "/* main */", "int x;"}},
    {"plain_c_parameters_continued",
     {"int y;", "int add(int a,", "        int b)", "{", "}"},
     {"int y;"}},
    {"plain_c_struct", {"int g;", "struct S", "{", "int a;", "};", "", "z"}, {"int g;", "z"}},
    {"nothing_in_column_1_above_leaves_it_alone",
     {"", "   int f()", "{", "}"},
     {"", "   int f()", "{", "}"}},
};

class FilterCases : public ::testing::TestWithParam<CFilterCase>
{
};

// "class " and "namespace " heads keep their braces, but "struct" does not, so a plain struct is
// expected to disappear like a function.
TEST_P(FilterCases, KeepsTheExpectedLines)
{
    const CFilterCase& c = GetParam();
    // Starts at -1, a value no size difference can equal, so a count that was never written cannot
    // pass for a removal of 0 lines.
    int nRemoved = -1;
    EXPECT_EQ(Filter(c.m_listing, &nRemoved), c.m_expected);
    EXPECT_EQ(nRemoved, static_cast<int>(c.m_listing.size() - c.m_expected.size()));
}

INSTANTIATE_TEST_SUITE_P(Omit, FilterCases, ::testing::ValuesIn(kFilterCases),
                         [](const auto& testInfo)
                         { return std::string(testInfo.param.m_pszName); });

TEST(OmitUnmodifiedFunctions, WorkedExampleFromFixture)
{
    CSourceText text;
    // Stops the test when the fixture can't be read, as the comparisons below would then say
    // nothing about the filter.
    ASSERT_EQ(ReadSourceFile(std::string(BREVOLI_TEST_DATA_DIR) + "/filter_example.cpp", text),
              EOpenError::None);
    CBrevoliDoc doc;
    doc.DeleteContents();
    doc.Serialize(std::move(text));
    ASSERT_EQ(doc.m_lines.GetSize(), 17);
    EXPECT_EQ(OmitUnmodifiedFunctions(doc.m_lines), 6);
    const Lines expected = {
        "#include <stdio.h>",       "",      "class CDemo",     "{",    "    int m_n;", "};", "",
        "int CDemo::Count() const", "    {", "    return m_n;", "    }"};
    EXPECT_EQ(doc.m_lines.ToVector(), expected);
    // The total still describes the file as loaded; removing lines from the array must not lower
    // it.
    EXPECT_EQ(doc.m_nTotalLines, 17);
    // The lines left keep the numbers they have in the file.
    EXPECT_EQ(doc.m_lines.FileLinesToVector(),
              (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 14, 15, 16, 17}));
}

TEST(OmitUnmodifiedFunctions, LinesLeftKeepTheirFileLinesAcrossHiddenPortions)
{
    CBrevoliDoc doc;
    doc.DeleteContents();
    doc.Serialize(CSourceText("int a;\n//--\nold\n//++\n\nvoid A::f()\n{\n\tx;\n}\n\n\n"
                              "int b;\n//--\n//++\nvoid A::g()\n{\n}\nint c;\n"));
    EXPECT_EQ(OmitUnmodifiedFunctions(doc.m_lines), 8);
    EXPECT_EQ(doc.m_lines.ToVector(),
              (Lines{"int a;", std::string(kHiddenPortionNotice), "", "int b;",
                     std::string(kHiddenPortionNotice), "int c;"}));
    EXPECT_EQ(doc.m_lines.FileLinesToVector(), (std::vector<std::uint32_t>{1, 2, 5, 12, 13, 18}));
}

TEST(OmitUnmodifiedFunctions, AgreesWithTheLineByLineScanOnRandomListings)
{
    // The pieces are chosen to meet the filter's distinctions often: braces in column 1 or
    // indented, empty lines against a single space, heads with and without "::", continuations and
    // exempt keywords.
    const char* const pszPieces[] = {
        "{",       "}",           "};",          "} // end",      "",          " ",
        "    {",   "    }",       "void A::f()", "  B::g(int a,", "   int b)", "int g()",
        "class C", "namespace n", "struct S",    "x = 1;",        "  y;"};
    // A fixed seed repeats the same listings on each run, so a reported round can be reproduced.
    // All draws share this generator: adding a piece or a draw changes the listings that follow.
    std::mt19937 rng(20261218);
    std::uniform_int_distribution<int> piece(0, static_cast<int>(std::size(pszPieces)) - 1);
    // Length 0 is included, so the empty listing is compared too.
    std::uniform_int_distribution<int> length(0, 24);
    for (int nRound = 0; nRound < 20000; ++nRound)
    {
        Lines listing(static_cast<std::size_t>(length(rng)));
        for (std::string& line : listing)
            line = pszPieces[piece(rng)];
        // ASSERT rather than EXPECT ends the test at the first difference instead of printing up
        // to 20000 of them.
        ASSERT_EQ(Filter(listing), ReferenceFilter(listing)) << "round " << nRound;
    }
}
} // namespace
