/*
 * Decides whether a run of bytes reads as UTF-8 or Windows-1252 and turns it into code points or
 * UTF-8 text. The strict sequence check backs the validation, and the step-by-step decoder relies
 * on that validation having been done, since it repeats none of it. The encoding is chosen for the
 * whole run, never byte by byte. No state is kept between calls.
 */
#include "core/listing/LineDecoding.h"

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

// Returns the length of the valid UTF-8 sequence at bytes[nPos], or 0 when it is not one.
std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t nPos)
{
    const auto c = static_cast<unsigned char>(bytes[nPos]);
    std::size_t nLength = 0;
    std::uint32_t nMin = 0;
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0)
        nLength = 2, nMin = 0x80;
    else if ((c & 0xF0) == 0xE0)
        nLength = 3, nMin = 0x800;
    else if ((c & 0xF8) == 0xF0)
        nLength = 4, nMin = 0x10000;
    else
        return 0;
    if (nPos + nLength > bytes.size())
        return 0;
    // The shift leaves just the payload bits of the lead byte: for E2 82 AC the mask is 0x7F >> 3
    // = 0x0F, giving 2, and the two following bytes extend it to 0x20AC.
    std::uint32_t nCode = c & (0x7Fu >> nLength);
    for (std::size_t k = 1; k < nLength; ++k)
    {
        const auto cNext = static_cast<unsigned char>(bytes[nPos + k]);
        if ((cNext & 0xC0) != 0x80)
            return 0;
        nCode = (nCode << 6) | (cNext & 0x3F);
    }
    // The minimum for the length rejects overlong forms: C0 80 decodes to 0, below 0x80.
    if (nCode < nMin || nCode > 0x10FFFF || (nCode >= 0xD800 && nCode <= 0xDFFF))
        return 0;
    return nLength;
}
} // namespace

bool IsAscii(std::string_view bytes)
{
    std::size_t i = 0;
    // Eight bytes at a time: a 50 MB line is checked in a few milliseconds.
    for (; i + 8 <= bytes.size(); i += 8)
    {
        std::uint64_t nWord;
        // The copy allows any alignment, and byte order does not matter because the mask tests the
        // same bit in every byte.
        std::memcpy(&nWord, bytes.data() + i, 8);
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
        // Here i is at the start of a sequence, so a word without high bits can be skipped whole;
        // otherwise one sequence is checked and the word test is tried again from there.
        if (i + 8 <= bytes.size())
        {
            std::uint64_t nWord;
            std::memcpy(&nWord, bytes.data() + i, 8);
            if ((nWord & 0x8080808080808080ull) == 0)
            {
                i += 8;
                continue;
            }
        }
        const std::size_t nLength = Utf8SequenceLength(bytes, i);
        if (nLength == 0)
            return false;
        i += nLength;
    }
    return true;
}

char32_t Windows1252ToUnicode(unsigned char c)
{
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
    std::uint32_t nCode = c & (0x7Fu >> nLength);
    // The bound on nPos + k keeps a sequence cut off by the end of bytes from reading past it, and
    // nPos then stops at bytes.size().
    for (std::size_t k = 1; k < nLength && nPos + k < bytes.size(); ++k)
        nCode = (nCode << 6) | (static_cast<unsigned char>(bytes[nPos + k]) & 0x3F);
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
    for (const char b : bytes)
    {
        const char32_t c = Windows1252ToUnicode(static_cast<unsigned char>(b));
        // Three bytes are enough, as the largest value in the table is 0x2122. Byte 0x80 becomes
        // 0x20AC and is written as E2 82 AC.
        if (c < 0x80)
            strOut += static_cast<char>(c);
        else if (c < 0x800)
            strOut += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        else
            strOut +=
                {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                 static_cast<char>(0x80 | (c & 0x3F))};
    }
}
