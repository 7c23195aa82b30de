// The object builder: the exact bytes of each kind of token and of the blanks between them, since
// every object of an exported PDF is written through it and the files must not change.
#include "pdf/PdfObjects.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace
{
struct CBuildCase
{
    const char* m_pszName;
    std::function<void(CPdfObjectBuilder&)> m_build;
    std::string m_strExpected;
};

void PrintTo(const CBuildCase& c, std::ostream* pOut)
{
    *pOut << c.m_pszName << " -> " << ::testing::PrintToString(c.m_strExpected);
}

using EDict = CPdfObjectBuilder::EDict;

const CBuildCase kBuildCases[] = {
    {"nominal: padded dictionary with nested dictionary and arrays",
     [](CPdfObjectBuilder& b)
     {
         b.BeginDict()
             .SetName("Type", "Font")
             .Key("W")
             .BeginArray()
             .Int(0)
             .BeginArray()
             .Int(600)
             .Int(500)
             .EndArray()
             .EndArray()
             .Key("Info")
             .BeginDict()
             .SetInt("Supplement", 0)
             .EndDict()
             .EndDict();
     },
     "<< /Type /Font /W [0 [600 500]] /Info << /Supplement 0 >> >>"},
    {"nominal: tight dictionary, glued where the layout asks",
     [](CPdfObjectBuilder& b)
     {
         b.BeginDict(EDict::Tight)
             .SetName("Type", "Page")
             .SetRef("Parent", 1)
             .Glue()
             .SetRef("Contents", 5)
             .EndDict();
     },
     "<</Type /Page /Parent 1 0 R/Contents 5 0 R>>"},
    {"nominal: entries of another builder spliced into a tight dictionary",
     [](CPdfObjectBuilder& b)
     {
         CPdfObjectBuilder extra;
         extra.SetInt("Length1", 9).Key("W").BeginArray().Int(1).Int(3).Int(1).EndArray();
         b.BeginDict(EDict::Tight)
             .SetInt("Length", 3)
             .Glue()
             .Key("Filter")
             .Glue()
             .Name("FlateDecode")
             .Append(extra)
             .EndDict();
     },
     "<</Length 3/Filter/FlateDecode /Length1 9 /W [1 3 1]>>"},
    {"edge: an empty builder appended adds no blank",
     [](CPdfObjectBuilder& b)
     { b.BeginDict(EDict::Tight).SetInt("Length", 0).Append(CPdfObjectBuilder()).EndDict(); },
     "<</Length 0>>"},
    {"edge: empty padded dictionary and empty array",
     [](CPdfObjectBuilder& b) {
         b.BeginDict().Key("Font").BeginDict().EndDict().Key("K").BeginArray().EndArray().EndDict();
     },
     "<< /Font << >> /K [] >>"},
    {"layout: line ends before the first element, between, and before the bracket",
     [](CPdfObjectBuilder& b)
     {
         b.BeginDict().Break().Key("Kids").BeginArray();
         for (int i = 0; i < 3; ++i)
         {
             if (i % 2 == 0)
                 b.Break();
             b.Ref(10 + i);
         }
         b.Break().EndArray().EndDict();
     },
     "<<\n/Kids [\n10 0 R 11 0 R\n12 0 R\n] >>"},
    {"layout: a blank forced after an opening bracket",
     [](CPdfObjectBuilder& b)
     { b.BeginArray().Blank().Ref(4).Name("XYZ").Keyword("null").EndArray(); },
     "[ 4 0 R /XYZ null]"},
    {"numbers: integers whole, reals rounded to two decimals",
     [](CPdfObjectBuilder& b)
     {
         b.BeginArray()
             .Int(-7)
             .Int(9000000000LL)
             .Real(600)
             .Real(-3.0)
             .Real(2.5)
             .Real(0.004)
             .Real(-0.126)
             .Real(1e16 + 0.5)
             .EndArray();
     },
     "[-7 9000000000 600 -3 2.50 0 -0.13 10000000000000000.00]"},
    {"strings: delimiters escaped in a byte string",
     [](CPdfObjectBuilder& b) { b.SetString("S", "a(b)\\c"); }, "/S (a\\(b\\)\\\\c)"},
    {"strings: ASCII text literal, other text UTF-16BE with its surrogates",
     [](CPdfObjectBuilder& b)
     {
         b.SetText("A", U"f(x)")
             .SetText("B", U"\u00E9t\u00E9")
             .SetText("C", U"\U0001F600")
             .SetText("D", U"a\tb");
     },
     "/A (f\\(x\\)) /B <FEFF00E9007400E9> /C <FEFFD83DDE00> /D <FEFF006100090062>"},
};

class PdfObjectBuild : public ::testing::TestWithParam<CBuildCase>
{
};

TEST_P(PdfObjectBuild, WritesTheBytes)
{
    CPdfObjectBuilder builder;
    GetParam().m_build(builder);
    EXPECT_EQ(builder.Bytes(), GetParam().m_strExpected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PdfObjectBuild, ::testing::ValuesIn(kBuildCases));

// A long object written out in parts reads as if it had been written whole: the blank due
// before the next token survives ClearText.
TEST(PdfObjectBuilder, TextTakenInPartsJoinsAsWhole)
{
    CPdfObjectBuilder whole;
    CPdfObjectBuilder parts;
    std::string strParts;
    for (CPdfObjectBuilder* pBuilder : {&whole, &parts})
    {
        pBuilder->BeginDict().Key("Kids").BeginArray();
        for (int i = 0; i < 40; ++i)
        {
            if (i % 10 == 0)
                pBuilder->Break();
            pBuilder->Ref(i + 3);
            if (pBuilder == &parts && pBuilder->Size() > 16)
            {
                strParts += pBuilder->Bytes();
                pBuilder->ClearText();
            }
        }
        pBuilder->Break().EndArray().EndDict();
    }
    strParts += parts.Bytes();
    EXPECT_EQ(strParts, whole.Bytes());
}

// Clear starts a new object: nothing of the last one's separators or containers remains.
TEST(PdfObjectBuilder, ClearStartsAfresh)
{
    CPdfObjectBuilder builder;
    builder.BeginDict(EDict::Tight).SetInt("Length", 3).Break();
    builder.Clear();
    EXPECT_TRUE(builder.Empty());
    builder.BeginDict().SetName("Type", "Catalog").EndDict();
    EXPECT_EQ(builder.Bytes(), "<< /Type /Catalog >>");
}

// The number written is the value rounded to hundredths, as the general formatting writes it:
// an integer without a point, else exactly two decimals, a minus sign on negative values but on
// those that round to zero. Checked over the range pages use (hundredths on both sides of every
// integer, negative values, halves that round away) and past it, where the slow road is taken.
TEST(AppendPdfNumber, WritesWhatTheGeneralFormattingWrites)
{
    const auto reference = [](double dValue)
    {
        const double dRounded = std::round(dValue * 100.0) / 100.0;
        char buffer[64];
        std::to_chars_result result;
        if (dRounded == std::floor(dRounded) && std::fabs(dRounded) < 1e15)
            result =
                std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(dRounded));
        else
            result = std::to_chars(buffer, buffer + sizeof buffer, dRounded,
                                   std::chars_format::fixed, 2);
        return std::string(buffer, result.ptr);
    };
    std::vector<double> values = {0.0,   -0.0,   0.004,      -0.004,        0.005,      -0.005,
                                  0.126, -0.126, 141.05,     -2.5,          595.275,    841.89,
                                  1e9,   -1e9,   1e9 + 0.25, 123456789.015, 3e10 + 0.5, 1e16 + 0.5};
    for (int n = -200000; n <= 200000; n += 7)
    {
        values.push_back(n / 100.0);
        values.push_back(n / 1000.0);
        values.push_back(n * 0.05 / 3);
    }
    for (const double dValue : values)
    {
        std::string strOut;
        AppendPdfNumber(strOut, dValue);
        ASSERT_EQ(strOut, reference(dValue)) << "value " << dValue;
    }
}
} // namespace
