#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The one UTF-8 encoder and decoder of the program: the listing's decoding, the rows of a page
// and the window's file names all write and read UTF-8 through these two functions. Inline,
// because they run once a character over whole listings.

// Appends the UTF-8 form of code point c (below 0x110000) to strOut: one byte below 0x80, two
// below 0x800, three below 0x10000, four above.
inline void AppendUtf8CodePoint(std::string& strOut, char32_t c)
{
    if (c < 0x80)
    {
        strOut += static_cast<char>(c);
        return;
    }
    char bytes[4];
    std::size_t nLength = 0;
    if (c < 0x800)
    {
        bytes[0] = static_cast<char>(0xC0 | (c >> 6));
        nLength = 2;
    }
    else if (c < 0x10000)
    {
        bytes[0] = static_cast<char>(0xE0 | (c >> 12));
        bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        nLength = 3;
    }
    else
    {
        bytes[0] = static_cast<char>(0xF0 | (c >> 18));
        bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        nLength = 4;
    }
    bytes[nLength - 1] = static_cast<char>(0x80 | (c & 0x3F));
    strOut.append(bytes, nLength);
}

// Returns the length (1 to 4) of the UTF-8 sequence that starts at bytes[nPos] and stores its
// code point in c, or returns 0 when the bytes there are not a valid one: a stray continuation
// byte, a sequence cut short, an overlong form, a surrogate or a code point past U+10FFFF.
// nPos must be below bytes.size().
inline std::size_t DecodeUtf8Sequence(std::string_view bytes, std::size_t nPos, char32_t& c)
{
    const auto b = static_cast<unsigned char>(bytes[nPos]);
    if (b < 0x80)
    {
        c = b;
        return 1;
    }
    std::size_t nLength = 0;
    std::uint32_t nMin = 0;
    if ((b & 0xE0) == 0xC0)
        nLength = 2, nMin = 0x80;
    else if ((b & 0xF0) == 0xE0)
        nLength = 3, nMin = 0x800;
    else if ((b & 0xF8) == 0xF0)
        nLength = 4, nMin = 0x10000;
    else
        return 0;
    if (nLength > bytes.size() - nPos)
        return 0;
    std::uint32_t nCode = b & (0x7Fu >> nLength);
    for (std::size_t k = 1; k < nLength; ++k)
    {
        const auto bNext = static_cast<unsigned char>(bytes[nPos + k]);
        if ((bNext & 0xC0) != 0x80)
            return 0;
        nCode = (nCode << 6) | (bNext & 0x3F);
    }
    if (nCode < nMin || nCode > 0x10FFFF || (nCode >= 0xD800 && nCode <= 0xDFFF))
        return 0;
    c = char32_t(nCode);
    return nLength;
}
