/*
 * Loads source bytes into a CBrevoliDoc and compares the listing, the file line numbers and the
 * count of lines read with what the loading rules give. Loads go through the same steps:
 * DeleteContents, then Serialize, then a look at m_lines and m_nTotalLines. Tables written by hand
 * settle the single rules, and ReferenceLoad gives the expected listing for random files. The
 * later tests load the same bytes in pieces and under a lowered line limit, where the result must
 * not depend on the cuts or the threads.
 */
#include "core/listing/BrevoliDoc.h"
#include "core/listing/SourceFile.h"
#include "support/core/ReferenceLoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

// Uses the default tab width and line limit. The result of Serialize is not looked at; a refused
// file would show up as an empty listing with a total of 0.
CBrevoliDoc Load(std::string_view bytes)
{
    CBrevoliDoc doc;
    doc.DeleteContents();
    doc.Serialize(CSourceText(bytes));
    return doc;
}

// This and kRule must stay above the tables: objects of one source file are initialised in the
// order they are defined, and the rows below copy both strings.
const std::string kNotice(kHiddenPortionNotice);
const std::string kRule(40, '/');

// One row of the loading rules. The text is a std::string because some rows hold a zero byte,
// which needs a given length: std::string("a\0b\nc", 5) keeps all five characters.
struct CLoadCase
{
    const char* m_pszName;
    std::string m_strFile;
    // A blank line is expected as "" except after a banner, where it is " ". The banner rows need
    // a rule of slashes starting its line, at index 3 or later counted from 0, then a comment with
    // white space after its "//", then a blank line. With the rule at index 2, or with 19 slashes,
    // the blank stays "".
    Lines m_expected;
    // Counts the lines of the file, not of the listing. "a\n//--\nb\n////\n\n" has 5 lines but
    // lists 2, "a" and the notice, as the hidden portion runs to the end.
    int m_nTotal;
};

// Prints the row by its intent, so that a failing row names itself rather than its bytes.
void PrintTo(const CLoadCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszName;
}

// Each row: the file's bytes, the listing they give and the number of lines read.
const CLoadCase kLoadCases[] = {
    {"empty_file", "", {}, 0},
    {"one_line_without_terminator", "int x;", {"int x;"}, 1},
    {"final_line_feed_adds_no_line", "a\nb\n", {"a", "b"}, 2},
    {"crlf_gives_lines_without_cr", "a\r\nb\r\n", {"a", "b"}, 2},
    {"lone_cr_is_a_plain_line_end", "a\rb\r\nc", {"a", "b", "c"}, 3},
    {"cr_cr_is_two_line_ends", "a\r\rb\r", {"a", "", "b"}, 3},
    {"lf_then_cr_is_two_line_ends", "a\n\rb", {"a", "", "b"}, 3},
    {"nul_byte_kept_inside_the_line", std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}, 2},
    {"break_marker_with_blanks", "    ////   \nx", {"////", "x"}, 2},
    {"break_marker_after_a_tab", "\t////\nx", {"////", "x"}, 2},
    {"break_marker_followed_by_a_word", "//// x\n", {"//// x"}, 1},
    {"show_marker_without_hidden_portion", "//++\nx", {"//++", "x"}, 2},
    {"hide_marker_with_a_comment_is_ordinary", "//-- old\nx", {"//-- old", "x"}, 2},
    {"hide_marker_with_blanks", "  //--  \nx\n//++\ny", {kNotice, "y"}, 4},
    {"hide_to_the_end_of_the_file", "a\n//--\nb\n////\n\n", {"a", kNotice}, 5},
    {"hidden_break_and_hide_markers_are_skipped", "//--\n////\n//--\n//++\nz", {kNotice, "z"}, 5},
    {"blank_after_show_marker_is_stored",
     "a\n\n//--\nx\n//++\n\nb",
     {"a", "", kNotice, "", "b"},
     7},
    {"first_blank_line_kept", "\na", {"", "a"}, 2},
    {"blank_lines_only", "\n  \n\t\n", {}, 3},
    {"white_space_only_line_is_blank", "a\n \t\v\f\n\nb", {"a", "", "b"}, 4},
    {"blank_runs_shrink_to_one", "a\n\n\n\nb\n\n\n", {"a", "", "b"}, 7},
    {"two_breaks_blank_between_dropped", "////\n\n////\n", {"////", "////"}, 3},
    {"trailing_blanks_and_tabs_removed", "a \t \t\n", {"a"}, 1},
    {"bytes_above_0x7f_are_not_blank", "\xa0\n\xe9 \n", {"\xa0", "\xe9"}, 2},
    {"tab_at_position_4", "abcd\tx", {"abcd    x"}, 1},
    {"tab_at_position_7", "abcdefg\tx", {"abcdefg x"}, 1},
    {"two_leading_tabs", "\t\tx", {"        x"}, 1},
    {"tabs_after_expanded_tabs", "a\tbc\td\te", {"a   bc  d   e"}, 1},
    {"banner_at_line_3",
     "a\nb\nc\n" + kRule + "\n// Compute the total\n\nint total()",
     {"a", "b", "c", kRule, "// Compute the total", " ", "int total()"},
     7},
    {"banner_at_line_2_left_alone",
     "a\nb\n" + kRule + "\n// Compute the total\n\nint total()",
     {"a", "b", kRule, "// Compute the total", "", "int total()"},
     6},
    {"banner_at_line_1_left_alone",
     "a\n" + kRule + "\n// Compute the total\n\nint total()",
     {"a", kRule, "// Compute the total", "", "int total()"},
     5},
    {"banner_comment_without_blank_left_alone",
     "a\nb\nc\n" + kRule + "\n//Compute the total\n\nint total()",
     {"a", "b", "c", kRule, "//Compute the total", "", "int total()"},
     7},
    {"banner_of_19_slashes_left_alone",
     "a\nb\nc\n" + std::string(19, '/') + "\n// Compute\n\nint total()",
     {"a", "b", "c", std::string(19, '/'), "// Compute", "", "int total()"},
     7},
    {"banner_rule_indented_left_alone",
     "a\nb\nc\n " + kRule + "\n// Compute\n\nint total()",
     {"a", "b", "c", " " + kRule, "// Compute", "", "int total()"},
     7},
    {"banner_blank_at_the_end_is_dropped",
     "a\nb\nc\n" + kRule + "\n// C\n\n",
     {"a", "b", "c", kRule, "// C"},
     6},
    {"banner_comment_written_with_a_tab",
     "a\nb\nc\n" + kRule + "\n//\tC\n\nx",
     {"a", "b", "c", kRule, "//  C", " ", "x"},
     7},
    {"two_banners_in_a_row",
     "a\nb\nc\n" + kRule + "\n// A\n\n" + kRule + "\n// B\n\nx",
     {"a", "b", "c", kRule, "// A", " ", kRule, "// B", " ", "x"},
     10},
    {"banner_blank_after_dropped_blanks",
     "a\nb\nc\n" + kRule + "\n// A\n\n\n  \nx",
     {"a", "b", "c", kRule, "// A", " ", "x"},
     9},
    {"banner_with_tab_indented_code_after",
     "a\nb\nc\n" + kRule + "\n// Compute\n\n\tint total()",
     {"a", "b", "c", kRule, "// Compute", " ", "    int total()"},
     7},
};

class LoaderCases : public ::testing::TestWithParam<CLoadCase>
{
};

// Both results are checked because a line can be dropped and still has to be counted:
// "a\n\n\n\nb\n\n\n" lists three lines, since a run of blanks shrinks to one and the trailing ones
// go, while the total stays 7.
TEST_P(LoaderCases, GivesListingAndTotal)
{
    const CLoadCase& c = GetParam();
    CBrevoliDoc doc = Load(c.m_strFile);
    EXPECT_EQ(doc.m_lines.ToVector(), c.m_expected);
    EXPECT_EQ(doc.m_nTotalLines, c.m_nTotal);
}

// The row names become part of the test names, so they must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Load, LoaderCases, ::testing::ValuesIn(kLoadCases),
                         [](const auto& testInfo)
                         { return std::string(testInfo.param.m_pszName); });

// A listing line with the number of the file line (from 1) it came from.
using NumberedLines = std::vector<std::pair<std::uint32_t, std::string>>;

// Pairs each line with its number so that one comparison covers both. Listing indexes start at 0
// and file lines at 1; the text is copied into a string that the result owns.
NumberedLines Numbered(const CLineArray& lines)
{
    NumberedLines numbered;
    for (int i = 0; i < lines.GetSize(); ++i)
        numbered.emplace_back(lines.GetFileLine(i), std::string(lines[i]));
    return numbered;
}

// One row on where listing lines come from. The numbers have gaps wherever the loader left file
// lines out.
struct CNumberCase
{
    const char* m_pszName;
    std::string m_strFile;
    NumberedLines m_expected;
};

// Prints the row by its intent, so that a failing row names itself rather than its bytes.
void PrintTo(const CNumberCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszName;
}

// Each row: the file's bytes and the listing they give, each line with its file line number.
const CNumberCase kNumberCases[] = {
    {"hidden_portion_notice_carries_its_marker_line",
     "a\n//--\nx\n////\n//++\nb",
     {{1, "a"}, {2, kNotice}, {6, "b"}}},
    {"hidden_to_the_end", "a\n\n  //--\nb\n", {{1, "a"}, {2, ""}, {3, kNotice}}},
    {"two_hidden_portions", "//--\nx\n//++\n//--\n//++\nz", {{1, kNotice}, {4, kNotice}, {6, "z"}}},
    {"blank_run_keeps_its_first_line", "a\n\n  \n\nb", {{1, "a"}, {2, ""}, {5, "b"}}},
    {"blank_after_break_dropped",
     "////\n\n\nx\n  ////  \ny",
     {{1, "////"}, {4, "x"}, {5, "////"}, {6, "y"}}},
    {"leading_blank_kept", "\n\n x", {{1, ""}, {3, " x"}}},
    {"trailing_blanks_dropped", "a\n\n\n", {{1, "a"}}},
    {"banner_blank_keeps_its_number",
     "a\nb\nc\n" + kRule + "\n// C\n\n\nx",
     {{1, "a"}, {2, "b"}, {3, "c"}, {4, kRule}, {5, "// C"}, {6, " "}, {8, "x"}}},
    {"tabs_change_no_number", "\tx\n\n\t\ty", {{1, "    x"}, {2, ""}, {3, "        y"}}},
    {"cr_only_file", "a\r\rb\r\r\rc\r", {{1, "a"}, {2, ""}, {3, "b"}, {4, ""}, {6, "c"}}},
    {"crlf_file", "a\r\n\r\n\r\nb\r\n", {{1, "a"}, {2, ""}, {4, "b"}}},
    {"mixed_line_ends", "a\r\nb\rc\nd", {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}}},
};

class LoaderNumberCases : public ::testing::TestWithParam<CNumberCase>
{
};

TEST_P(LoaderNumberCases, EachLineKeepsItsFileLine)
{
    const CNumberCase& c = GetParam();
    CBrevoliDoc doc = Load(c.m_strFile);
    EXPECT_EQ(Numbered(doc.m_lines), c.m_expected);
}

INSTANTIATE_TEST_SUITE_P(Numbers, LoaderNumberCases, ::testing::ValuesIn(kNumberCases),
                         [](const auto& testInfo)
                         { return std::string(testInfo.param.m_pszName); });

struct CTabCase
{
    const char* m_pszName;
    // Widths from 1 to 16 are used as given; the rows with 0, 17 and -3 expect the default of 4.
    int m_nTabWidth;
    std::string m_strLine;
    std::string m_strExpected;
};

// Prints the row by its intent, so that a failing row names itself rather than its bytes.
void PrintTo(const CTabCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszName;
}

// A tab fills up to the next multiple of the width, and at least one position. With width 3,
// "\tab\tc" gives three blanks, "ab" at positions 3 and 4, then a single blank from 5 to 6. A tab
// that already stands on a stop adds a full width, as after the eight letters with width 8.
const CTabCase kTabCases[] = {
    {"width_1_each_tab_one_space", 1, "a\tb\t\tc", "a b  c"},
    {"width_2_tab_at_odd_position", 2, "abc\td", "abc d"},
    {"width_2_tab_at_even_position", 2, "ab\td", "ab  d"},
    {"width_3", 3, "\tab\tc", "   ab c"},
    {"width_4_as_without_width", 4, "a\tbc\td\te", "a   bc  d   e"},
    {"width_8_leading_tabs", 8, "\t\tx", std::string(16, ' ') + "x"},
    {"width_8_tab_after_eight", 8, "abcdefgh\tx", "abcdefgh        x"},
    {"width_16", 16, "a\tb", "a" + std::string(15, ' ') + "b"},
    {"width_0_taken_as_4", 0, "a\tb", "a   b"},
    {"width_17_taken_as_4", 17, "a\tb", "a   b"},
    {"width_negative_taken_as_4", -3, "\tb", "    b"},
};

class LoaderTabCases : public ::testing::TestWithParam<CTabCase>
{
};

TEST_P(LoaderTabCases, ExpandsToTheStops)
{
    const CTabCase& c = GetParam();
    CBrevoliDoc doc;
    doc.DeleteContents();
    // The added second line holds just a tab. It is blank whatever the width, so it is dropped
    // from the end of the listing but still counted, which makes the total 2.
    doc.Serialize(CSourceText(c.m_strLine + "\n\t\n"), c.m_nTabWidth);
    EXPECT_EQ(doc.m_lines.ToVector(), Lines{c.m_strExpected});
    EXPECT_EQ(doc.m_nTotalLines, 2);
}

INSTANTIATE_TEST_SUITE_P(TabWidth, LoaderTabCases, ::testing::ValuesIn(kTabCases),
                         [](const auto& testInfo)
                         { return std::string(testInfo.param.m_pszName); });

std::string DataPath(const char* pszName)
{
    return std::string(BREVOLI_TEST_DATA_DIR) + "/" + pszName;
}
} // namespace

TEST(BrevoliDocLoad, WorkedExampleFromFixture)
{
    CSourceText text;
    ASSERT_EQ(ReadSourceFile(DataPath("loader_example.cpp"), text), EOpenError::None);
    CBrevoliDoc doc;
    doc.DeleteContents();
    // The text is handed over to the document here and is not read again in this test.
    doc.Serialize(std::move(text));
    const Lines expected = {"// demo", "", "    int x;", "////", kNotice, "", "a   b", "ab  c"};
    EXPECT_EQ(doc.m_lines.ToVector(), expected);
    EXPECT_EQ(doc.m_nTotalLines, 16);
    EXPECT_EQ(doc.m_lines.FileLinesToVector(),
              (std::vector<std::uint32_t>{1, 2, 4, 5, 7, 11, 13, 14}));
}

TEST(BrevoliDocLoad, LongLineKeptWhole)
{
    // Ten mebibytes in a single line, with one tab near the start so that the line also has to be
    // expanded.
    std::string line(10 * 1024 * 1024, 'x');
    line[5] = '\t';
    CBrevoliDoc doc = Load(line + "\n");
    ASSERT_EQ(doc.m_lines.GetSize(), 1);
    // The tab at position 5 becomes three blanks, up to position 8. One byte is replaced by three,
    // hence two more than the file's line.
    EXPECT_EQ(doc.m_lines[0].size(), line.size() + 2);
    EXPECT_EQ(doc.m_lines[0].substr(0, 9), "xxxxx   x");
}

TEST(BrevoliDocLoad, DeleteContentsEmptiesForTheNextLoad)
{
    // Loads twice into one document: the second listing must hold nothing of the first, neither
    // its lines nor its total.
    CBrevoliDoc doc = Load("a\nb\n\tc\n");
    doc.DeleteContents();
    EXPECT_TRUE(doc.m_lines.IsEmpty());
    EXPECT_EQ(doc.m_nTotalLines, 0);
    doc.Serialize(CSourceText("z\n"));
    EXPECT_EQ(doc.m_lines.ToVector(), Lines{"z"});
    EXPECT_EQ(doc.m_nTotalLines, 1);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.OnNewDocument());
}

TEST(BrevoliDocLoad, DemoShowsEveryMarkerOnSeveralPages)
{
    CSourceText text;
    ASSERT_EQ(ReadSourceFile(std::string(BREVOLI_EXAMPLES_DIR) + "/demo.cpp", text),
              EOpenError::None);
    // This view looks into the text, so it has to be used before the text is moved into the
    // document below.
    const std::string_view bytes = text.View();
    EXPECT_NE(bytes.find('\t'), std::string_view::npos);
    // Four line feeds in a row make three empty lines. This check and the one for a tab make sure
    // that the example really has something to shrink and to expand.
    EXPECT_NE(bytes.find("\n\n\n\n"), std::string_view::npos);
    CBrevoliDoc doc;
    doc.DeleteContents();
    doc.Serialize(std::move(text));
    const Lines lines = doc.m_lines.ToVector();
    auto count = [&](auto&& pred) { return std::count_if(lines.begin(), lines.end(), pred); };
    EXPECT_GE(count([](const std::string& s) { return s == "////"; }), 2);
    EXPECT_EQ(count([](const std::string& s) { return s == kNotice; }), 1);
    // A line of one blank is what the loader leaves after a banner, so finding one shows that the
    // example has a banner that was recognised.
    EXPECT_GE(count([](const std::string& s) { return s == " "; }), 1);
    EXPECT_GE(count([](const std::string& s) { return s.starts_with("/****"); }), 1);
    EXPECT_GE(count([](const std::string& s) { return s.starts_with("/////"); }), 1);
    // Tabs are expanded on loading, so none may be left in the text of the listing, although the
    // file was shown above to hold some.
    EXPECT_EQ(count([](const std::string& s) { return s.find('\t') != std::string::npos; }), 0);
    EXPECT_GT(doc.m_nTotalLines, 4 * 66);
}

// Every accessor of a line agrees with the line as the rules give it: the expanded text,
// its size and start flags, whether the line is kept with its tabs or not.
void ExpectEveryAccessorAgrees(const CLineArray& lines, const Lines& expected, int nRound)
{
    // The sizes are compared first because the loop indexes the expected lines with the listing's
    // count. The function must return void for ASSERT to be allowed in it.
    ASSERT_EQ(static_cast<std::size_t>(lines.GetSize()), expected.size()) << "round " << nRound;
    std::string strBuffer;
    for (int i = 0; i < lines.GetSize(); ++i)
    {
        const std::string& strLine = expected[static_cast<std::size_t>(i)];
        ASSERT_EQ(lines[i], strLine) << "round " << nRound << ", line " << i;
        // The same buffer serves for all lines, so text left from a longer line would show up when
        // a shorter one follows.
        ASSERT_EQ(lines.Read(i, strBuffer), strLine) << "round " << nRound << ", line " << i;
        ASSERT_EQ(lines.GetLineSize(i), strLine.size()) << "round " << nRound << ", line " << i;
        ASSERT_EQ(lines.GetStart(i), LineStartOf(strLine)) << "round " << nRound << ", line " << i;
        // The raw text may still hold its tabs and so differ from the expanded line; being empty
        // is what the two must share.
        ASSERT_EQ(lines.GetRaw(i).empty(), strLine.empty()) << "round " << nRound;
    }
}

TEST(BrevoliDocLoad, AgreesWithTheStepByStepRulesOnRandomFiles)
{
    // Pieces are chosen to meet the rules often: markers with and without blanks around them, near
    // misses such as "//// x", a rule and a comment that can follow each other as a banner, and
    // bytes outside plain text. The string with a zero byte is given its length, or it would end
    // after "n".
    const std::string pieces[] = {"",          " ",      "\t",
                                  "  \t ",     "////",   "  ////  ",
                                  "//--",      " //-- ", "//++",
                                  "\t//++",    "//// x", "// Titre",
                                  "//\tTitre", kRule,    kRule + "/",
                                  "a\tb",      "ab\tc",  "\t\tx = 1;",
                                  "x\v",       "\xe9\t", std::string("n\0ul", 4),
                                  "int f();"};
    const char* const terminators[] = {"\n", "\r\n", "\r"};
    // The fixed seed repeats the same files on each run with the same library, so the round number
    // in a message is enough to find a failing file again.
    std::mt19937 rng(1218);
    // Both ends of this distribution can be drawn, hence the size less one.
    std::uniform_int_distribution<int> piece(0, static_cast<int>(std::size(pieces)) - 1);
    std::uniform_int_distribution<int> terminator(0, 2);
    std::uniform_int_distribution<int> length(0, 40);
    for (int nRound = 0; nRound < 5000; ++nRound)
    {
        std::string file;
        const int nLines = length(rng);
        for (int i = 0; i < nLines; ++i)
        {
            file += pieces[piece(rng)];
            // Even rounds end the last line and odd ones leave it open. Terminators are mixed in
            // every third round and are line feeds in the others: round 4 has line feeds
            // throughout, round 9 a mixture with its last line open.
            if (i + 1 < nLines || nRound % 2 == 0)
                file += terminators[nRound % 3 == 0 ? terminator(rng) : 0];
        }
        // Every fifth round with another tab width, from 1 to 16.
        const int nTabWidth = nRound % 5 == 0 ? 1 + nRound / 5 % 16 : kDefaultTabWidth;
        // The reference gets the same width as the document. Round 75 gives 1 + 15 % 16 = 16, and
        // round 80 starts again at 1.
        const CReferenceListing expected = ReferenceLoad(file, nTabWidth);
        CBrevoliDoc doc;
        doc.DeleteContents();
        doc.Serialize(CSourceText(file), nTabWidth);
        ASSERT_EQ(doc.m_lines.ToVector(), expected.m_lines) << "round " << nRound;
        ASSERT_EQ(doc.m_lines.FileLinesToVector(), expected.m_fileLines) << "round " << nRound;
        ASSERT_EQ(doc.m_nTotalLines, expected.m_nTotalLines) << "round " << nRound;
        ExpectEveryAccessorAgrees(doc.m_lines, expected.m_lines, nRound);
    }
}

// Every count of lines and pages is a 32-bit integer: a file with more lines than the limit is
// refused whole rather than counted wrong. The limit is lowered here; the real one is
// 2,147,483,646, so that the page count, at most one more, still fits.
TEST(BrevoliDocLoad, MoreLinesThanTheLimitAreRefused)
{
    static_assert(kMaxSourceLines == 2147483646);
    struct CRow
    {
        const char* m_szName;
        std::string m_strBytes;
        // For an accepted file this is also the expected total, so such a row has to hold exactly
        // as many lines as its limit.
        int m_nLimit;
        EOpenError m_expected;
    };
    // An open last line counts, so "a\nb\nc" has 3 lines. The hidden row has the marker and ten
    // empty lines, 11 in all against a limit of 10, although its listing would be the notice
    // alone.
    const CRow rows[] = {
        {"exactly the limit, with a final line feed", std::string(10, '\n'), 10, EOpenError::None},
        {"exactly the limit, last line open", "a\nb\nc", 3, EOpenError::None},
        {"one line more", std::string(11, '\n'), 10, EOpenError::TooManyLines},
        {"hidden lines count too", "//--\n" + std::string(10, '\n'), 10, EOpenError::TooManyLines},
        {"CR LF is one line", std::string("a\r\n").append("b\r\n"), 2, EOpenError::None},
    };
    for (const CRow& row : rows)
    {
        CBrevoliDoc doc;
        doc.DeleteContents();
        // A line put in beforehand shows that a refusal empties the listing and does not merely
        // stop adding to it.
        doc.m_lines.Add("left from before");
        EXPECT_EQ(doc.Serialize(CSourceText(row.m_strBytes), kDefaultTabWidth, row.m_nLimit),
                  row.m_expected)
            << row.m_szName;
        if (row.m_expected != EOpenError::None)
        {
            EXPECT_TRUE(doc.m_lines.IsEmpty()) << row.m_szName << ": a refused file leaves nothing";
            EXPECT_EQ(doc.m_nTotalLines, 0) << row.m_szName;
        }
        else
        {
            EXPECT_EQ(doc.m_nTotalLines, row.m_nLimit) << row.m_szName;
        }
    }
}

// A large file is read in pieces, on several threads, cut at line ends; each piece is read from
// the state at a file's start and corrected for the state the pieces before it left. Every cut
// of each file below (pieces of 1 byte upwards) must give the listing of the whole reading:
// cuts inside a hidden portion and just before its "//++", between blank lines and after a page
// break, between a carriage return and its line feed, inside a banner, before the trailing
// blank lines, and at the last line.
TEST(BrevoliDocLoad, EveryCutGivesTheListingOfTheWholeReading)
{
    const std::string files[] = {
        "a\n//--\nhidden\n\n//--\nstill\n  //++\nb\n\nc\n",
        "//--\nx\n//++\n//++\n\n\n\nd\n",
        "a\n\n\n\nb\n////\n\n\nc\n \t \n\n",
        "a\r\n\r\n\r\nb\r\rc\r\n\r\n//--\r\n//++\r\n\r\n",
        "1\n2\n3\n" + kRule + "\n// Titre\n\ncode\n" + kRule + "\n//\tTitre\n\n\n",
        "x\n" + kRule + "\n// a\n\n" + kRule + "\n// b\n\n//--\n" + kRule + "\n//++\n// c\n\n",
        "\tx\n\t\ty\n\n\n//--",
        "//++\n//--\n\n//++\nend",
        "\n\n\n\n",
    };
    for (const std::string& file : files)
    {
        for (int nTabWidth : {kDefaultTabWidth, 3})
        {
            CBrevoliDoc whole;
            whole.DeleteContents();
            ASSERT_EQ(whole.Serialize(CSourceText(file), nTabWidth), EOpenError::None);
            const CReferenceListing expected = ReferenceLoad(file, nTabWidth);
            // The whole reading is compared with the reference first, so that a failure in the
            // loops below points to the cutting and not to the rules.
            ASSERT_EQ(whole.m_lines.ToVector(), expected.m_lines) << file;
            // Piece sizes run from one byte to the full length of the file, where a single piece
            // takes it all.
            for (std::size_t nPiece = 1; nPiece <= file.size(); ++nPiece)
            {
                // With one thread and with three the listing must be the same, so it may not
                // depend on the order in which pieces are finished.
                for (unsigned nThreads : {1u, 3u})
                {
                    CBrevoliDoc doc;
                    doc.DeleteContents();
                    // The line limit is passed at its real value because it stands before the
                    // split in the argument list; the split gives the piece size first, then the
                    // threads.
                    ASSERT_EQ(doc.Serialize(CSourceText(file), nTabWidth, kMaxSourceLines,
                                            {nPiece, nThreads}),
                              EOpenError::None);
                    ASSERT_EQ(doc.m_lines.ToVector(), expected.m_lines)
                        << file << " in pieces of " << nPiece;
                    ASSERT_EQ(doc.m_lines.FileLinesToVector(), expected.m_fileLines)
                        << file << " in pieces of " << nPiece;
                    ASSERT_EQ(doc.m_nTotalLines, expected.m_nTotalLines);
                }
            }
        }
    }
}

// The same on random files, and the line limit over the sum of the pieces.
TEST(BrevoliDocLoad, PiecesAgreeWithTheWholeReadingOnRandomFiles)
{
    const std::string pieces[] = {"",     " ",    "\t",     "////",     "  ////  ",
                                  "//--", "//++", "\t//++", "// Titre", "//\tT",
                                  kRule,  "a\tb", "x\v",    "int f();"};
    const char* const terminators[] = {"\n", "\r\n", "\r"};
    std::mt19937 rng(2511);
    std::uniform_int_distribution<int> piece(0, static_cast<int>(std::size(pieces)) - 1);
    std::uniform_int_distribution<int> terminator(0, 2);
    std::uniform_int_distribution<int> length(1, 60);
    std::uniform_int_distribution<std::size_t> cut(1, 40);
    for (int nRound = 0; nRound < 3000; ++nRound)
    {
        std::string file;
        const int nLines = length(rng);
        for (int i = 0; i < nLines; ++i)
        {
            file += pieces[piece(rng)];
            // Terminators are drawn for each line here, so a file can mix the three kinds, and a
            // cut can meet a carriage return followed by its line feed.
            if (i + 1 < nLines || nRound % 2 == 0)
                file += terminators[terminator(rng)];
        }
        const CReferenceListing expected = ReferenceLoad(file);
        // Pieces of 1 to 40 bytes are no longer than kRule alone, so a banner or a hidden portion
        // is often spread over several. Every fourth round uses four threads, the others one.
        const CLoadSplit split{cut(rng), nRound % 4 == 0 ? 4u : 1u};
        CBrevoliDoc doc;
        doc.DeleteContents();
        ASSERT_EQ(doc.Serialize(CSourceText(file), kDefaultTabWidth, kMaxSourceLines, split),
                  EOpenError::None);
        ASSERT_EQ(doc.m_lines.ToVector(), expected.m_lines) << "round " << nRound;
        ASSERT_EQ(doc.m_lines.FileLinesToVector(), expected.m_fileLines) << "round " << nRound;
        ASSERT_EQ(doc.m_nTotalLines, expected.m_nTotalLines) << "round " << nRound;
        ExpectEveryAccessorAgrees(doc.m_lines, expected.m_lines, nRound);

        // Tries the exact total, one less and half of it. The count that is held against the limit
        // is that of the whole file, so a refusal is due even where no single piece goes over.
        const int nTotal = expected.m_nTotalLines;
        for (int nLimit : {nTotal, nTotal - 1, nTotal / 2})
        {
            CBrevoliDoc limited;
            limited.DeleteContents();
            // An empty file has a total of 0 and gives a limit of -1 in this loop, yet must be
            // accepted; the first condition keeps it from being taken as over. That happens in an
            // odd round with one empty piece.
            const bool bOver = nTotal > 0 && nLimit < nTotal;
            EXPECT_EQ(limited.Serialize(CSourceText(file), kDefaultTabWidth, nLimit, split),
                      bOver ? EOpenError::TooManyLines : EOpenError::None)
                << "round " << nRound << ", limit " << nLimit;
            // An accepted file may have an empty listing as well, for instance when it holds
            // nothing but blank lines.
            EXPECT_EQ(limited.m_lines.IsEmpty(), bOver || expected.m_lines.empty());
        }
    }
}

// Only a large file is split, and only where there are several cores.
TEST(BrevoliDocLoad, SmallFilesAreReadInOnePiece)
{
    // A piece size of 0 stands for reading the file whole, which is expected both for an empty
    // file and for one of a mebibyte.
    EXPECT_EQ(CBrevoliDoc::DefaultSplit(0).m_nPieceBytes, 0u);
    EXPECT_EQ(CBrevoliDoc::DefaultSplit(1 << 20).m_nPieceBytes, 0u);
    // 64 mebibytes, 67,108,864 bytes. The shift is done in std::size_t, the type used for sizes
    // here.
    const CLoadSplit large = CBrevoliDoc::DefaultSplit(std::size_t{64} << 20);
    // The number of threads depends on the machine that runs the test, so no more is asked than
    // that there is at least one.
    EXPECT_GE(large.m_nThreads, 1u);
}
