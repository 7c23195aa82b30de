/*
 * Converts file names between bytes and UTF-16 text, one sequence at a time, so that bytes outside
 * UTF-8 survive the trip there and back.
 */
#include "ui/platform/FileName.h"

#include "core/io/Utf8.h"

QString DecodeFileName(std::string_view bytes)
{
    QString strName;
    strName.reserve(static_cast<qsizetype>(bytes.size()));
    std::size_t i = 0;
    while (i < bytes.size())
    {
        char32_t c = 0;
        const std::size_t nLength = DecodeUtf8Sequence(bytes, i, c);
        if (nLength == 0)
        {
            // Consumes one byte only, then tries again at the next: a lone 0xE9 becomes U+DCE9,
            // which EncodeFileName writes back as 0xE9.
            strName.append(
                QChar(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(bytes[i]))));
            ++i;
            continue;
        }
        if (c >= 0x10000)
        {
            // Splits the code point into a surrogate pair: U+1F600 leaves 0xF600, giving 0xD83D
            // and 0xDE00.
            const char32_t nHigh = c - 0x10000;
            strName.append(QChar(static_cast<char16_t>(0xD800 + (nHigh >> 10))));
            strName.append(QChar(static_cast<char16_t>(0xDC00 + (nHigh & 0x3FF))));
        }
        else
            strName.append(QChar(static_cast<char16_t>(c)));
        i += nLength;
    }
    return strName;
}

std::string EncodeFileName(const QString& strName)
{
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(strName.size()));
    const qsizetype n = strName.size();
    for (qsizetype i = 0; i < n; ++i)
    {
        const char16_t u = strName[i].unicode();
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && strName[i + 1].unicode() >= 0xDC00 &&
            strName[i + 1].unicode() <= 0xDFFF)
        {
            AppendUtf8CodePoint(bytes, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) +
                                           (strName[i + 1].unicode() - 0xDC00));
            // Skips the low half, which would otherwise be encoded a second time, as a raw byte if
            // it lies in DC80 to DCFF.
            ++i;
        }
        else if (u >= 0xDC80 && u <= 0xDCFF)
            bytes += static_cast<char>(u - 0xDC00); // a byte that was not UTF-8
        else
            AppendUtf8CodePoint(bytes, u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
    }
    return bytes;
}

QString DisplayFileName(std::string_view bytes)
{
    // Replacement characters lose the original bytes, so this text cannot be encoded back into the
    // name.
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
