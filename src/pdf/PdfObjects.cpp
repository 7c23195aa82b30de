/*
 * Turns values into PDF syntax, appended to a growing string. Two free functions format numbers
 * and text strings, and the builder calls them for its own reals and text strings. Every token the
 * builder writes first passes through Separate, which spends the separator left pending by the
 * previous call and leaves a blank pending for the next. Containers adjust that pending separator
 * around their brackets and keep a stack of bits in m_nTight, so Begin and End calls must nest
 * properly.
 */
#include "pdf/PdfObjects.h"

#include <charconv>
#include <cmath>

// Halves round away from zero: 0.125 becomes 12.5 hundredths, then 13, and gives 0.13.
double PdfNumberValue(double dValue)
{
    return std::round(dValue * 100.0) / 100.0;
}

void AppendPdfNumber(std::string& strOut, double dValue)
{
    const double dRounded = PdfNumberValue(dValue);
    char buffer[32];
    // A page's numbers are far below a billion: their hundredths are an exact integer, written
    // as digits with the point put in, which is what the general formatting gives for them at
    // several times its speed.
    const double dHundredths = std::round(dRounded * 100.0);
    if (std::fabs(dHundredths) < 1e11)
    {
        const auto nHundredths = static_cast<long long>(dHundredths);
        const long long nAbs = nHundredths < 0 ? -nHundredths : nHundredths;
        char* p = buffer;
        // The sign is taken from the integer, so -0.001, which rounds to negative zero, is written
        // as 0 without a minus.
        if (nHundredths < 0)
            *p++ = '-';
        p = std::to_chars(p, buffer + sizeof buffer, nAbs / 100).ptr;
        // Both decimals are written whenever there is a fraction: -12.5 is -1250 hundredths and
        // comes out as -12.50.
        if (nAbs % 100 != 0)
        {
            *p++ = '.';
            *p++ = static_cast<char>('0' + nAbs % 100 / 10);
            *p++ = static_cast<char>('0' + nAbs % 10);
        }
        strOut.append(buffer, p);
        return;
    }
    std::to_chars_result result;
    if (dRounded == std::floor(dRounded) && std::fabs(dRounded) < 1e15)
        result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(dRounded));
    else
        result =
            std::to_chars(buffer, buffer + sizeof buffer, dRounded, std::chars_format::fixed, 2);
    strOut.append(buffer, result.ptr);
}

void AppendPdfTextString(std::string& strOut, std::u32string_view text)
{
    bool bAscii = true;
    // One character outside printable ASCII switches the whole string to hexadecimal; empty text
    // stays a literal, ().
    for (const char32_t c : text)
        if (c < 0x20 || c >= 0x7F)
            bAscii = false;
    if (bAscii)
    {
        strOut += '(';
        for (const char32_t c : text)
        {
            if (c == '(' || c == ')' || c == '\\')
                strOut += '\\';
            strOut += static_cast<char>(c);
        }
        strOut += ')';
        return;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    auto appendUnit = [&](std::uint32_t nUnit)
    {
        for (int nShift = 12; nShift >= 0; nShift -= 4)
            strOut += kHex[(nUnit >> nShift) & 0xF];
    };
    strOut += "<FEFF";
    for (const char32_t c : text)
    {
        // Characters above U+FFFF take a surrogate pair: U+1F600 leaves 0xF600 after the
        // subtraction, giving D83D and DE00.
        if (c >= 0x10000)
        {
            appendUnit(0xD800 + ((c - 0x10000) >> 10));
            appendUnit(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        else
            appendUnit(c);
    }
    strOut += '>';
}

void CPdfObjectBuilder::Separate()
{
    if (m_eNext == ESeparator::Blank)
        m_strText += ' ';
    else if (m_eNext == ESeparator::Line)
        m_strText += '\n';
    // Break, Blank and Glue therefore affect one token only.
    m_eNext = ESeparator::Blank;
}

CPdfObjectBuilder& CPdfObjectBuilder::BeginDict(EDict spacing)
{
    Token("<<");
    const bool bTight = spacing == EDict::Tight;
    m_nTight = (m_nTight << 1) | (bTight ? 1 : 0);
    ++m_nDepth;
    // Must follow Token, which has just made a blank pending.
    if (bTight)
        m_eNext = ESeparator::None;
    return *this;
}

CPdfObjectBuilder& CPdfObjectBuilder::EndDict()
{
    const bool bTight = (m_nTight & 1) != 0;
    m_nTight >>= 1;
    --m_nDepth;
    // A tight dictionary closes on its last value, unless a line end was asked for.
    if (bTight && m_eNext == ESeparator::Blank)
        m_eNext = ESeparator::None;
    Token(">>");
    return *this;
}

CPdfObjectBuilder& CPdfObjectBuilder::BeginArray()
{
    Token("[");
    // Pushes a zero bit so that EndArray's shift brings back the bit of the enclosing dictionary.
    m_nTight <<= 1;
    ++m_nDepth;
    m_eNext = ESeparator::None;
    return *this;
}

CPdfObjectBuilder& CPdfObjectBuilder::EndArray()
{
    m_nTight >>= 1;
    --m_nDepth;
    // A pending line end survives, so Break before the close still puts the bracket on its own
    // line.
    if (m_eNext == ESeparator::Blank)
        m_eNext = ESeparator::None;
    Token("]");
    return *this;
}

CPdfObjectBuilder& CPdfObjectBuilder::Name(std::string_view strName)
{
    Separate();
    m_strText += '/';
    m_strText += strName;
    return *this;
}

CPdfObjectBuilder& CPdfObjectBuilder::Int(long long nValue)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, nValue);
    Token(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
    return *this;
}

CPdfObjectBuilder& CPdfObjectBuilder::Real(double dValue)
{
    Separate();
    AppendPdfNumber(m_strText, dValue);
    return *this;
}

CPdfObjectBuilder& CPdfObjectBuilder::Ref(int nId)
{
    Int(nId);
    // Added directly, bypassing Separate, so a pending Break or Glue acts before the object number
    // and never inside the reference.
    m_strText += " 0 R";
    return *this;
}

CPdfObjectBuilder& CPdfObjectBuilder::String(std::string_view bytes)
{
    Separate();
    m_strText += '(';
    for (const char c : bytes)
    {
        if (c == '(' || c == ')' || c == '\\')
            m_strText += '\\';
        m_strText += c;
    }
    m_strText += ')';
    return *this;
}

CPdfObjectBuilder& CPdfObjectBuilder::TextString(std::u32string_view text)
{
    Separate();
    AppendPdfTextString(m_strText, text);
    return *this;
}

CPdfObjectBuilder& CPdfObjectBuilder::Keyword(std::string_view strToken)
{
    Token(strToken);
    return *this;
}

CPdfObjectBuilder& CPdfObjectBuilder::Append(const CPdfObjectBuilder& other)
{
    // An empty builder writes nothing and leaves the pending separator unspent.
    if (!other.m_strText.empty())
        Token(other.m_strText);
    return *this;
}

// Unlike ClearText, this also forgets the open containers and the pending separator, so the next
// token starts with nothing before it.
void CPdfObjectBuilder::Clear()
{
    m_strText.clear();
    m_eNext = ESeparator::None;
    m_nTight = 0;
    m_nDepth = 0;
}
