/*
 * Turns file name bytes into Qt text and back, keeping bytes that are not UTF-8. Decoding takes
 * one sequence at a time and maps each undecodable byte to a lone low surrogate, which encoding
 * recognises and writes back as that byte. The display form uses Qt's own decoder instead, so a
 * name with such bytes cannot be recovered from it.
 */
#include "ui/platform/FileName.h"

namespace
{
// Returns the length of the UTF-8 sequence that starts at p (1 to 4) and stores its code point,
// or 0 when the bytes there are not a valid, shortest sequence.
int DecodeSequence(const unsigned char* p, std::size_t nLeft, char32_t& c)
{
    const unsigned char b = p[0];
    int nLength = 0;
    char32_t nMin = 0;
    if (b < 0x80)
    {
        c = b;
        return 1;
    }
    if ((b & 0xE0) == 0xC0)
    {
        nLength = 2;
        c = b & 0x1F;
        nMin = 0x80;
    }
    else if ((b & 0xF0) == 0xE0)
    {
        nLength = 3;
        c = b & 0x0F;
        nMin = 0x800;
    }
    else if ((b & 0xF8) == 0xF0)
    {
        nLength = 4;
        c = b & 0x07;
        nMin = 0x10000;
    }
    else
        return 0;
    // Checked before the loop below, so a sequence cut short at the end of the name is never read
    // past its last byte.
    if (nLeft < static_cast<std::size_t>(nLength))
        return 0;
    for (int i = 1; i < nLength; ++i)
    {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (p[i] & 0x3F);
    }
    if (c < nMin || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return nLength;
}
} // namespace

QString DecodeFileName(std::string_view bytes)
{
    QString strName;
    strName.reserve(static_cast<qsizetype>(bytes.size()));
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    while (i < bytes.size())
    {
        char32_t c = 0;
        const int nLength = DecodeSequence(p + i, bytes.size() - i, c);
        if (nLength == 0)
        {
            strName.append(QChar(static_cast<char16_t>(0xDC00 + p[i])));
            ++i;
            continue;
        }
        if (c >= 0x10000)
        {
            const char32_t nHigh = c - 0x10000;
            strName.append(QChar(static_cast<char16_t>(0xD800 + (nHigh >> 10))));
            strName.append(QChar(static_cast<char16_t>(0xDC00 + (nHigh & 0x3FF))));
        }
        else
            strName.append(QChar(static_cast<char16_t>(c)));
        i += static_cast<std::size_t>(nLength);
    }
    return strName;
}

std::string EncodeFileName(const QString& strName)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(strName.size()));
    auto append = [&](char32_t c)
    {
        if (c < 0x80)
            bytes += static_cast<char>(c);
        else if (c < 0x800)
        {
            bytes += static_cast<char>(0xC0 | (c >> 6));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            bytes += static_cast<char>(0xE0 | (c >> 12));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            bytes += static_cast<char>(0xF0 | (c >> 18));
            bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        }
    };
    const qsizetype n = strName.size();
    for (qsizetype i = 0; i < n; ++i)
    {
        const char16_t u = strName[i].unicode();
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && strName[i + 1].unicode() >= 0xDC00 &&
            strName[i + 1].unicode() <= 0xDFFF)
        {
            append(0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
                   (strName[i + 1].unicode() - 0xDC00));
            ++i;
        }
        else if (u >= 0xDC80 && u <= 0xDCFF)
            bytes += static_cast<char>(u - 0xDC00); // a byte that was not UTF-8
        else
            append(u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
    }
    return bytes;
}

QString DisplayFileName(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
