/*
 * Checks AppendUtf8CodePoint against known bytes, then DecodeUtf8Sequence against the encoder, and
 * last the decoder alone on malformed input. The decoder returns the length of the sequence at a
 * position and hands the code point back through its last argument; a length of 0 means that no
 * valid sequence starts there.
 */
#include "core/io/Utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace
{
using namespace std::string_view_literals;

TEST(Utf8, EachLengthEndsAtItsBoundary)
{
    struct CCase
    {
        char32_t m_c;
        std::string_view m_bytes;
    };
    // The first row needs the sv suffix: a view made from a plain literal stops at its first zero
    // byte and would be empty.
    const CCase cases[] = {
        {0x00, "\0"sv},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xFFFD, "\xEF\xBF\xBD"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const CCase& c : cases)
    {
        // Appended after what the string holds, which stays.
        std::string strOut = "x";
        AppendUtf8CodePoint(strOut, c.m_c);
        EXPECT_EQ(strOut.front(), 'x');
        EXPECT_EQ(std::string_view(strOut).substr(1), c.m_bytes)
            << "U+" << std::hex << static_cast<std::uint32_t>(c.m_c);
    }
}

TEST(Utf8, EveryCodePointDecodesAsItWasEncoded)
{
    std::string strBytes;
    for (char32_t c = 0; c <= 0x10FFFF; ++c)
    {
        // Jumps over the surrogates, 0xD800 to 0xDFFF, which UTF-8 does not encode and which the
        // table below expects to be refused.
        if (c == 0xD800)
            c = 0xE000;
        strBytes.clear();
        AppendUtf8CodePoint(strBytes, c);
        char32_t nDecoded = 0;
        ASSERT_EQ(DecodeUtf8Sequence(strBytes, 0, nDecoded), strBytes.size())
            << std::hex << static_cast<std::uint32_t>(c);
        ASSERT_EQ(nDecoded, c);
    }
}

struct CInvalidCase
{
    const char* m_pszIntent;
    std::string_view m_bytes;
    std::size_t m_nPos;
};

// Prints the row by its intent, so that a failing row names itself rather than its bytes.
void PrintTo(const CInvalidCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszIntent;
}

// Overlong rows spell a value in more bytes than it needs: C0 AF carries the bits of 0x2F, the
// slash. F4 90 80 80 works out to 0x110000, one past the last code point.
const CInvalidCase kInvalidCases[] = {
    {"a stray continuation byte", "\x80", 0},
    {"a lead byte of five", "\xF8\x88\x80\x80\x80", 0},
    {"0xFF", "\xFF", 0},
    {"a sequence cut by the end", "caf\xC3", 3},
    {"three bytes cut after two", "\xE2\x82", 0},
    {"a continuation that is ASCII", "\xC3(", 0},
    {"overlong slash in two bytes", "\xC0\xAF", 0},
    {"overlong in three bytes", "\xE0\x80\xAF", 0},
    {"overlong in four bytes", "\xF0\x8F\xBF\xBF", 0},
    {"a high surrogate", "\xED\xA0\x80", 0},
    {"a low surrogate", "\xED\xBF\xBF", 0},
    {"past U+10FFFF", "\xF4\x90\x80\x80", 0},
    {"a sequence that would end past the view", "ab\xF0\x9F\x98", 2},
};

class Utf8Invalid : public ::testing::TestWithParam<CInvalidCase>
{
};

TEST_P(Utf8Invalid, IsNoSequence)
{
    const CInvalidCase& c = GetParam();
    char32_t nDecoded = 0x2A;
    EXPECT_EQ(DecodeUtf8Sequence(c.m_bytes, c.m_nPos, nDecoded), 0U);
}

INSTANTIATE_TEST_SUITE_P(Bytes, Utf8Invalid, ::testing::ValuesIn(kInvalidCases));
} // namespace
