/*
 * Tells whether a line's bytes are ASCII or valid UTF-8, and turns them into code points or UTF-8
 * text. NextCodePoint checks nothing itself and trusts the bUtf8 it is given, while AppendAsUtf8
 * runs IsValidUtf8 first. The only state between calls is the position the caller holds.
 */
#include "core/listing/LineDecoding.h"

#include "core/io/Utf8.h"

#include <cstdint>
#include <cstring>

namespace
{
// Unicode of the Windows-1252 bytes 0x80 to 0x9F.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
} // namespace

bool IsAscii(std::string_view bytes)
{
    std::size_t i = 0;
    // Eight bytes at a time: a 50 MB line is checked in a few milliseconds.
    for (; i + 8 <= bytes.size(); i += 8)
    {
        std::uint64_t nWord;
        std::memcpy(&nWord, bytes.data() + i, 8);
        // The mask is the same in every byte, so the machine's byte order does not matter.
        if ((nWord & 0x8080808080808080ull) != 0)
            return false;
    }
    for (; i < bytes.size(); ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
    return true;
}

bool IsValidUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size())
    {
        if (i + 8 <= bytes.size())
        {
            std::uint64_t nWord;
            std::memcpy(&nWord, bytes.data() + i, 8);
            if ((nWord & 0x8080808080808080ull) == 0)
            {
                // i is at the start of a sequence here, so skipping eight ASCII bytes cannot split
                // one.
                i += 8;
                continue;
            }
        }
        char32_t c = 0;
        const std::size_t nLength = DecodeUtf8Sequence(bytes, i, c);
        if (nLength == 0)
            return false;
        i += nLength;
    }
    return true;
}

char32_t Windows1252ToUnicode(unsigned char c)
{
    // 0x80 takes entry 0, U+20AC; from 0xA0 on, byte and code point are equal.
    return c >= 0x80 && c < 0xA0 ? char32_t(kCp1252High[c - 0x80]) : char32_t(c);
}

char32_t NextCodePoint(std::string_view bytes, std::size_t& nPos, bool bUtf8)
{
    const auto c = static_cast<unsigned char>(bytes[nPos]);
    if (c < 0x80 || !bUtf8)
    {
        ++nPos;
        return bUtf8 ? char32_t(c) : Windows1252ToUnicode(c);
    }
    const std::size_t nLength = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
    // Keeps the lead byte's payload: for E2 82 AC, 0xE2 & 0x0F is 2, and the loop then gives 0x82
    // and 0x20AC.
    std::uint32_t nCode = c & (0x7Fu >> nLength);
    for (std::size_t k = 1; k < nLength && nPos + k < bytes.size(); ++k)
        nCode = (nCode << 6) | (static_cast<unsigned char>(bytes[nPos + k]) & 0x3F);
    // Stops at the end even if the sequence is cut short.
    nPos = nPos + nLength < bytes.size() ? nPos + nLength : bytes.size();
    return char32_t(nCode);
}

void AppendAsUtf8(std::string& strOut, std::string_view bytes)
{
    if (IsValidUtf8(bytes))
    {
        strOut += bytes;
        return;
    }
    // One invalid byte puts the whole line here, so a valid C3 A9 in it becomes two characters.
    for (const char b : bytes)
        AppendUtf8CodePoint(strOut, Windows1252ToUnicode(static_cast<unsigned char>(b)));
}
