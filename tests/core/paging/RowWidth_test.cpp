/*
 * Cuts long lines into rows and compares the cuts with rows written out by hand. The wrap is
 * computed once per line from its text, the width and whether its bytes are valid UTF-8. That
 * result then goes into repeated calls of WrapRowEnd, which start where the row before ended,
 * until the line is used up. The pieces are joined with '|' and compared as one text, so a wrong
 * cut shows up in its place.
 */
#include "core/paging/RowWidth.h"

#include "core/listing/LineDecoding.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// A line wrapped at a width, and the rows it must be cut into ("|" between rows).
struct CWrapCase
{
    const char* m_pszIntent;
    std::string m_strLine;
    std::size_t m_nColumns;
    std::size_t m_nIndent; // the continuation rows' indentation
    // Holds only the line's own bytes: a continuation's indentation is checked through m_nIndent
    // and does not appear here.
    std::string m_strRows;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the intent instead of the
// raw bytes of the case.
void PrintTo(const CWrapCase& c, std::ostream* pOut)
{
    *pOut << c.m_pszIntent;
}

// Continuation rows have the width less the indentation for text: at width 10 and indentation 2
// the alphabet is cut after 10 letters, then after 8 more. With 30 leading blanks at width 40 the
// indentation would be 32, but it stops at 20, half the width.
const CWrapCase kWrapCases[] = {
    {"a continuation stands under the line's indentation plus two",
     "    abcdefghijklmnopqrstuvwxyz", 20, 6, "    abcdefghijklmnop|qrstuvwxyz"},
    {"an unindented line's continuation is indented by two", "abcdefghijklmnopqrstuvwxyz", 10, 2,
     "abcdefghij|klmnopqr|stuvwxyz"},
    {"the indentation leaves half the width to the text",
     std::string(30, ' ') + "abcdefghijklmnopqrstuvwxyz", 40, 20,
     std::string(30, ' ') + "abcdefghij|klmnopqrstuvwxyz"},
    {"the cut falls after a blank of the row's last 16 columns", "int value = compute(a);", 16, 2,
     "int value = |compute(a);"},
    {"the cut falls after a punctuation mark", "f(first,second,third)", 12, 2,
     "f(first,|second,|third)"},
    {"never between two marks: an arrow stays whole", "call(x)->next", 8, 2, "call(|x)->|next"},
    {"a blank at the edge ends the row there", "abcdefghij klmno", 10, 2, "abcdefghij| klmno"},
    {"the blanks a row begins with are no cut", "      abcdefghijklmnop", 16, 8,
     "      abcdefghij|klmnop"},
    {"no blank or mark in the last 16 columns: the cut is at the edge", "a " + std::string(30, 'x'),
     20, 2, "a " + std::string(18, 'x') + "|" + std::string(12, 'x')},
    {"a blank 17 columns back is too far", "ab " + std::string(17, 'x') + "yyyy", 20, 2,
     "ab " + std::string(17, 'x') + "|yyyy"},
    {"wide characters take two columns", "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD", 5, 2,
     "\xE4\xB8\xAD\xE4\xB8\xAD|\xE4\xB8\xAD|\xE4\xB8\xAD"},
    {"a blank after a wide character is a cut", "\xE4\xB8\xAD abcdefgh", 8, 2,
     "\xE4\xB8\xAD |abcdef|gh"},
    {"Windows-1252 bytes count one column each", "\xE9\xE9\xE9 \xE9\xE9\xE9\xE9", 6, 2,
     "\xE9\xE9\xE9 |\xE9\xE9\xE9\xE9"},
};

class WrapRowCuts : public ::testing::TestWithParam<CWrapCase>
{
};
} // namespace

TEST_P(WrapRowCuts, CutAndIndentAsCodeReads)
{
    const CWrapCase& c = GetParam();
    // The UTF-8 check decides how bytes become columns: a valid three-byte ideograph takes two
    // columns, while the lone \xE9 bytes are not valid UTF-8 and count one each.
    const CLineWrap wrap = LineWrap(c.m_strLine, c.m_nColumns, IsValidUtf8(c.m_strLine));
    EXPECT_EQ(wrap.m_nIndent, c.m_nIndent);
    std::string strRows;
    for (std::size_t nPos = 0; nPos < c.m_strLine.size();)
    {
        const std::size_t nEnd = WrapRowEnd(c.m_strLine, nPos, wrap);
        // An end that does not advance would keep this loop running for ever, so the test stops
        // here instead of only noting a failure.
        ASSERT_GT(nEnd, nPos);
        if (nPos > 0)
            strRows += '|';
        strRows += c.m_strLine.substr(nPos, nEnd - nPos);
        nPos = nEnd;
    }
    EXPECT_EQ(strRows, c.m_strRows);
}

INSTANTIATE_TEST_SUITE_P(Rows, WrapRowCuts, ::testing::ValuesIn(kWrapCases),
                         [](const testing::TestParamInfo<CWrapCase>& testInfo)
                         {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and wants them unique, hence the replacement and the index at
                             // the end.
                             std::string strName;
                             for (const char* p = testInfo.param.m_pszIntent; *p != '\0'; ++p)
                                 strName +=
                                     std::isalnum(static_cast<unsigned char>(*p)) != 0 ? *p : '_';
                             return strName + "_" + std::to_string(testInfo.index);
                         });
