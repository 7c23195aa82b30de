#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Listing lines are bytes without an encoding of their own: a line that is valid UTF-8 is read
// as UTF-8, any other line as Windows-1252. Every place that shows or prints a line decodes it
// through these functions, so the screen, the printer and the PDF export agree.

// Returns true when every byte is below 0x80.
bool IsAscii(std::string_view bytes);

// Returns true when bytes is valid UTF-8 (no overlong form, no surrogate, nothing past U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// Returns the Unicode of one Windows-1252 byte; the five bytes that the code page leaves
// unassigned keep their own value, as the system's conversion does.
char32_t Windows1252ToUnicode(unsigned char c);

// Returns the code point that starts at bytes[nPos] and moves nPos past it: a UTF-8 sequence
// when bUtf8 (the caller checked the whole line with IsValidUtf8), one Windows-1252 byte
// otherwise. nPos must be below bytes.size().
char32_t NextCodePoint(std::string_view bytes, std::size_t& nPos, bool bUtf8);

// Appends bytes to strOut in UTF-8, decoded as above: unchanged when they are valid UTF-8, each
// byte read as Windows-1252 otherwise.
void AppendAsUtf8(std::string& strOut, std::string_view bytes);
