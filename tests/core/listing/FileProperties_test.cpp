/*
 * Checks the text of the file properties report, the shortening of long path names and the
 * description taken from a listing's first line. The report tests fill a CPropertiesInfo through
 * Info, pass it with a small line array to BuildPropertiesReport and compare the whole text, line
 * order included. Path shortening and DescribeListing are also called directly, so that their
 * limits of 80 bytes can be tested at the exact boundary.
 */
#include "core/listing/FileProperties.h"
#include "core/listing/LineArray.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{
CLineArray MakeArray(const std::vector<std::string>& text)
{
    CLineArray lines;
    for (const std::string& line : text)
        lines.Add(line);
    return lines;
}

// Without bStatus the optional m_status stays empty, which is how a file whose date and size are
// unknown is presented to the report.
CPropertiesInfo Info(std::string strPath, bool bStatus)
{
    CPropertiesInfo info;
    info.m_strPathName = std::move(strPath);
    info.m_strTitle = "demo.cpp";
    if (bStatus)
        info.m_status = CFileStatus{"vendredi 18 décembre 2026 10:15:00", 12345};
    // These counts are independent of the line array given to the report: 11/17 is expected even
    // beside an array of one or two lines.
    info.m_nLineCount = 11;
    info.m_nTotalLines = 17;
    return info;
}

TEST(PropertiesReport, WithStatusAndDescription)
{
    const CLineArray lines = MakeArray({"// Démonstration des marqueurs", "int x;"});
    const CPropertiesReport report = BuildPropertiesReport(Info("/home/ana/demo.cpp", true), lines);
    EXPECT_EQ(report.Text(), "Propriétés du fichier à imprimer :\n"
                             "\n"
                             "Nom complet : /home/ana/demo.cpp\n"
                             "Nom pour en-tête : demo.cpp\n"
                             "Modifié : vendredi 18 décembre 2026 10:15:00\n"
                             "Taille (fichier complet) : 12345 octets\n"
                             "Nombre de lignes à imprimer/total : 11/17\n"
                             "Description : // Démonstration des marqueurs");
    // The description carries its own leading line break. A report without one therefore ends
    // right after its last line, with no empty line left over.
    EXPECT_EQ(report.m_strDescription, "\nDescription : // Démonstration des marqueurs");
    EXPECT_FALSE(report.m_bDescriptionCut);
    // Three bytes of opener and 78 letters make 81, one more than the description holds, so the
    // cut flag must be set.
    const CLineArray longLines = MakeArray({"// " + std::string(78, 'x')});
    EXPECT_TRUE(BuildPropertiesReport(Info("/a", true), longLines).m_bDescriptionCut);
}

// The path holds printf conversions on purpose: they must come out unchanged, which fails if the
// path is ever used as a format string.
TEST(PropertiesReport, WithoutStatusTheNoticeComesBeforeTheDescription)
{
    const CLineArray lines = MakeArray({"/* Outils */"});
    const CPropertiesReport report = BuildPropertiesReport(Info("/tmp/%s%d.cpp", false), lines);
    EXPECT_EQ(report.Text(), "Propriétés du fichier à imprimer :\n"
                             "\n"
                             "Nom complet : /tmp/%s%d.cpp\n"
                             "Nom pour en-tête : demo.cpp\n"
                             "Nombre de lignes à imprimer/total : 11/17\n"
                             "(informations supplémentaires non disponibles)\n"
                             "Description : /* Outils */");
}

TEST(PropertiesReport, SizeBeyond32BitsShownWhole)
{
    CPropertiesInfo info = Info("/data/big.cpp", true);
    // The size is above 2^32 - 1; kept in 32 bits it would print as 705032827. Info must have been
    // called with true, since m_status is dereferenced here.
    info.m_status->m_nSize = 5'000'000'123ull;
    const std::string strText = BuildPropertiesReport(info, CLineArray()).Text();
    EXPECT_NE(strText.find("Taille (fichier complet) : 5000000123 octets\n"), std::string::npos);
}

TEST(PropertiesReport, EmptyListingHasNoDescription)
{
    CPropertiesInfo info = Info("/a.cpp", true);
    info.m_nLineCount = 0;
    info.m_nTotalLines = 3;
    const CPropertiesReport report = BuildPropertiesReport(info, CLineArray());
    EXPECT_EQ(report.m_strDescription, "");
    EXPECT_TRUE(report.Text().ends_with("Nombre de lignes à imprimer/total : 0/3"));
}

TEST(ElidePathName, EightyBytesWholeEightyOneElided)
{
    const std::string strPath80 = "/" + std::string(75, 'd') + "/a.c";
    ASSERT_EQ(strPath80.size(), 80u);
    EXPECT_EQ(ElidePathName(strPath80), strPath80);

    std::string strPath81;
    // The repeating alphabet makes neighbouring bytes differ, so a cut shifted by one position
    // changes the result; a run of one letter would hide it.
    for (int i = 0; i < 81; ++i)
        strPath81 += static_cast<char>('A' + i % 26);
    const std::string strShort = ElidePathName(strPath81);
    EXPECT_EQ(strShort.size(), 80u);
    // 20 bytes from the start, 3 dots and 57 from the end make 80. The tail starts at index 24, so
    // the four bytes "UVWX" give way to the dots.
    EXPECT_EQ(strShort, strPath81.substr(0, 20) + "..." + strPath81.substr(81 - 57));
    // Counted in bytes: 41 characters of which 20 take two bytes make 61 bytes, shown whole;
    // 20 more of them make 101 bytes, which are shortened.
    std::string strAccents = "/" + std::string(20, 'x');
    for (int i = 0; i < 20; ++i)
        strAccents += "é";
    EXPECT_EQ(ElidePathName(strAccents), strAccents);
    // The path now has 61 characters, still below 80, so only a count in bytes shortens it.
    for (int i = 0; i < 20; ++i)
        strAccents += "é";
    EXPECT_EQ(ElidePathName(strAccents).size(), 80u);
}

// One listing and the description expected from it. m_nLineCount is given apart from the listing
// because the count decides whether there is a first line to describe.
struct CDescriptionCase
{
    const char* m_pszName;
    std::vector<std::string> m_listing;
    int m_nLineCount;
    std::string m_expected;
};

// Prints the row by its intent, so that a failing row names itself rather than its bytes.
void PrintTo(const CDescriptionCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszName;
}

// Must stay above the table: objects in one source file are initialized in the order of their
// definitions, and a row calls substr on this string.
const std::string k120(120, 'z');

// A description needs the opener in column 1, a blank and at least one more character: "// a"
// gives one, while "// " and "//Calcul" give none. In the cut row, 3 bytes of opener and 77 of
// text make the 80 kept. The last row has a suitable line but a count of 0, so nothing is
// described.
const CDescriptionCase kDescriptionCases[] = {
    {"line_comment_and_words",
     {"// Calcul des totaux", "x"},
     2,
     "\nDescription : // Calcul des totaux"},
    {"block_comment_and_text", {"/* Calcul */"}, 1, "\nDescription : /* Calcul */"},
    {"opener_and_one_character", {"// a"}, 1, "\nDescription : // a"},
    {"two_slashes_alone", {"//"}, 1, ""},
    {"slash_star_alone", {"/*"}, 1, ""},
    {"opener_with_its_blank_only", {"// "}, 1, ""},
    {"slashes_then_a_letter", {"//Calcul"}, 1, ""},
    {"opener_after_a_blank", {" // Calcul"}, 1, ""},
    {"code_line", {"int main()"}, 1, ""},
    {"first_line_empty", {"", "// Calcul"}, 2, ""},
    {"line_of_120_gives_80", {"// " + k120}, 1, "\nDescription : // " + k120.substr(0, 77)},
    {"no_lines_to_print", {"// Calcul"}, 0, ""},
};

class DescriptionCases : public ::testing::TestWithParam<CDescriptionCase>
{
};

TEST_P(DescriptionCases, TakesTheFirstLineWhenItOpensAComment)
{
    const CDescriptionCase& c = GetParam();
    EXPECT_EQ(DescribeListing(MakeArray(c.m_listing), c.m_nLineCount), c.m_expected);
}

// The row names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Properties, DescriptionCases, ::testing::ValuesIn(kDescriptionCases),
                         [](const auto& testInfo)
                         { return std::string(testInfo.param.m_pszName); });
} // namespace
