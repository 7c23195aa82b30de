/*
 * Reads a PDF back from its bytes and gathers what it shows, so that tests can compare it with
 * expectations. CheckPdfStructure goes from startxref to the cross-reference stream, loads each
 * object it lists, then takes the fonts and pages from the page tree; CheckContent runs each
 * page's operators to collect text, and ReadNavigation adds outline, links, labels and
 * information. Faults are gathered as texts in the result, which all these steps share, and only
 * those that leave nothing to go on with end the reading early. CompareWithTextExport sets the
 * rows found against a page of the text export.
 */
#include "support/pdf/PdfStructure.h"

#include "core/io/Utf8.h"
#include "core/listing/LineDecoding.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <utility>

namespace
{
// The six white-space characters of PDF syntax, the null byte among them.
bool IsWhite(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// A delimiter ends the token before it without any space between, as in "/F1(text)".
bool IsDelimiter(char c)
{
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' ||
           c == '}' || c == '/' || c == '%';
}

bool IsRegular(char c)
{
    return !IsWhite(c) && !IsDelimiter(c);
}

// Skips a literal string that starts at nPos ('('); returns the position past it, or npos.
std::size_t SkipLiteral(std::string_view text, std::size_t nPos, std::string* pValue = nullptr)
{
    // Counts open parentheses. Balanced inner ones belong to the value and the outer pair does
    // not: "(a(b)c)" gives a(b)c.
    int nDepth = 0;
    for (std::size_t i = nPos; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '\\')
        {
            if (i + 1 >= text.size())
                return std::string_view::npos;
            // The escaped character is consumed here, so an escaped parenthesis never reaches the
            // depth count below.
            const char e = text[++i];
            if (pValue == nullptr)
                continue;
            switch (e)
            {
            case 'n':
                *pValue += '\n';
                break;
            case 'r':
                *pValue += '\r';
                break;
            case 't':
                *pValue += '\t';
                break;
            case 'b':
                *pValue += '\b';
                break;
            case 'f':
                *pValue += '\f';
                break;
            // A backslash at the end of a line continues the string and adds nothing to it.
            case '\n':
                break;
            default:
                // One to three octal digits make a byte: \101 is 64 + 0 + 1 = 65, the letter A.
                // Only the low eight bits are kept. Any other escaped character stands for itself.
                if (e >= '0' && e <= '7')
                {
                    int nValue = e - '0';
                    for (int k = 0;
                         k < 2 && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '7';
                         ++k)
                        nValue = nValue * 8 + (text[++i] - '0');
                    *pValue += static_cast<char>(nValue & 0xFF);
                }
                else
                    *pValue += e;
            }
            continue;
        }
        if (c == '(')
        {
            if (nDepth++ > 0 && pValue != nullptr)
                *pValue += c;
            continue;
        }
        if (c == ')')
        {
            if (--nDepth == 0)
                return i + 1;
            if (pValue != nullptr)
                *pValue += c;
            continue;
        }
        if (pValue != nullptr)
            *pValue += c;
    }
    // The text ran out before the outer parenthesis closed.
    return std::string_view::npos;
}

// Returns the end of the dictionary that starts at nPos ("<<"), or npos.
std::size_t DictionaryEnd(std::string_view text, std::size_t nPos)
{
    // Counts nested dictionaries. A start of npos skips the loop and comes back as npos, which
    // lets a caller pass the result of a failed search straight in.
    int nDepth = 0;
    std::size_t i = nPos;
    while (i < text.size())
    {
        // The double bracket is tested before the single one below; otherwise a nested dictionary
        // would be taken for a hexadecimal string.
        if (text.compare(i, 2, "<<") == 0)
        {
            ++nDepth;
            i += 2;
        }
        else if (text.compare(i, 2, ">>") == 0)
        {
            i += 2;
            if (--nDepth == 0)
                return i;
        }
        else if (text[i] == '(')
        {
            // A string is passed over whole, because brackets inside it are text and must not
            // change the depth.
            i = SkipLiteral(text, i);
            if (i == std::string_view::npos)
                return i;
        }
        else if (text[i] == '<')
        {
            // Jumping past the string's own bracket keeps the pairing right: in "<</A <41>>>" the
            // first closing bracket ends the string and the next two end the dictionary.
            const std::size_t nEnd = text.find('>', i);
            if (nEnd == std::string_view::npos)
                return nEnd;
            i = nEnd + 1;
        }
        else
            ++i;
    }
    return std::string_view::npos;
}

// Returns the text that follows the key /strKey in a dictionary (up to its end), or nothing.
std::string_view AfterKey(std::string_view dict, std::string_view key)
{
    // The result runs on past the value to the end of the dictionary; callers read what they need
    // off its front.
    const std::string strKey = "/" + std::string(key);
    for (std::size_t nPos = dict.find(strKey); nPos != std::string_view::npos;
         nPos = dict.find(strKey, nPos + 1))
    {
        const std::size_t nAfter = nPos + strKey.size();
        // The character after the key must end the name, so that a search for /Type passes over
        // /Type0. A key with nothing after it does not count.
        if (nAfter < dict.size() && !IsRegular(dict[nAfter]))
        {
            std::size_t i = nAfter;
            while (i < dict.size() && IsWhite(dict[i]))
                ++i;
            return dict.substr(i);
        }
    }
    return {};
}

// Takes the run of signs, points and digits at the front and succeeds only when strtod uses the
// whole run, so "1-2" fails. With no such run, both outputs stay untouched. Exponents are not part
// of the run, as PDF numbers have none.
bool ParseNumber(std::string_view text, double& dValue, std::size_t* pUsed = nullptr)
{
    std::size_t n = 0;
    while (n < text.size() && (text[n] == '-' || text[n] == '+' || text[n] == '.' ||
                               (text[n] >= '0' && text[n] <= '9')))
        ++n;
    if (n == 0)
        return false;
    // strtod needs text that ends in a null byte, which a view does not promise, hence the copy.
    const std::string strNumber(text.substr(0, n));
    char* pEnd = nullptr;
    dValue = std::strtod(strNumber.c_str(), &pEnd);
    if (pUsed != nullptr)
        *pUsed = n;
    return pEnd == strNumber.c_str() + strNumber.size();
}

// Reads digits from the very first character, with no white space skipped, and stops at the first
// character that is not a digit. On failure nValue keeps what the caller put there, which callers
// use for their defaults.
bool ParseInt(std::string_view text, long long& nValue)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), nValue);
    return result.ec == std::errc() && result.ptr != text.data();
}

// Returns the object number of the reference "N 0 R" at the front of text, or -1.
long long Reference(std::string_view text)
{
    // For "12 0 R" the number is 12 and the text from the first space must go on with " 0 R"; a
    // plain number such as "12 /X" gives -1. Empty text also gives -1, so lookups can be chained
    // through missing keys without a test at each step.
    long long nId = -1;
    if (!ParseInt(text, nId))
        return -1;
    const std::size_t nSpace = text.find(' ');
    return nSpace != std::string_view::npos && text.substr(nSpace).starts_with(" 0 R") ? nId : -1;
}

// Inflates a zlib stream; returns false when it is damaged.
bool Inflate(std::string_view data, std::string& strOut)
{
    std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> pInflate(
        libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
    if (!pInflate)
        return false;
    // The inflated size is not known beforehand, so the buffer grows fourfold until the data fits:
    // 100 bytes of input try 1024, then 4096, then 16384. The upper bound stops a stream that
    // would expand without end.
    for (std::size_t nSize = std::max<std::size_t>(data.size() * 4, 1024);
         nSize <= (std::size_t(1) << 31); nSize *= 4)
    {
        strOut.resize(nSize);
        std::size_t nActual = 0;
        const libdeflate_result result = libdeflate_zlib_decompress(
            pInflate.get(), data.data(), data.size(), strOut.data(), strOut.size(), &nActual);
        if (result == LIBDEFLATE_SUCCESS)
        {
            strOut.resize(nActual);
            return true;
        }
        // Lack of space is the one result that a larger buffer can cure; with any other the stream
        // is damaged.
        if (result != LIBDEFLATE_INSUFFICIENT_SPACE)
            return false;
    }
    return false;
}

// One object of the file.
struct CObject
{
    // A view into the file's bytes, so those bytes must outlive the object.
    std::string_view m_dict; // the dictionary, "<< ... >>", or the whole value
    bool m_bStream = false;
    std::string m_data; // the stream's data, inflated
};

// A font of the page resources: its object and, for a composite font, the Unicode of each code.
struct CFontInfo
{
    // Decides how strings are decoded: two bytes a code through m_toUnicode when true, one
    // Windows-1252 byte a character when false.
    bool m_bComposite = false;
    std::map<unsigned, std::u32string> m_toUnicode;
};

// Reads the code ranges of a ToUnicode map: bfchar and bfrange entries.
void ReadToUnicode(std::string_view cmap, std::map<unsigned, std::u32string>& map)
{
    // Collects the digits between each pair of angle brackets, in order; whatever stands between
    // the pairs is ignored.
    auto hexValues = [](std::string_view text, std::vector<std::string>& out)
    {
        out.clear();
        std::size_t i = 0;
        while ((i = text.find('<', i)) != std::string_view::npos)
        {
            const std::size_t nEnd = text.find('>', i);
            if (nEnd == std::string_view::npos)
                break;
            out.emplace_back(text.substr(i + 1, nEnd - i - 1));
            i = nEnd + 1;
        }
    };
    // Every four digits are one UTF-16 unit, and a high surrogate takes the next unit with it:
    // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    auto toUtf32 = [](const std::string& strHex)
    {
        std::u32string text;
        for (std::size_t i = 0; i + 4 <= strHex.size(); i += 4)
        {
            char32_t c =
                static_cast<char32_t>(std::strtoul(strHex.substr(i, 4).c_str(), nullptr, 16));
            if (c >= 0xD800 && c < 0xDC00 && i + 8 <= strHex.size())
            {
                const char32_t low = static_cast<char32_t>(
                    std::strtoul(strHex.substr(i + 4, 4).c_str(), nullptr, 16));
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 4;
            }
            text += c;
        }
        return text;
    };
    std::vector<std::string> values;
    for (std::size_t nPos = cmap.find("beginbfchar"); nPos != std::string_view::npos;
         nPos = cmap.find("beginbfchar", nPos + 1))
    {
        const std::size_t nEnd = cmap.find("endbfchar", nPos);
        hexValues(cmap.substr(nPos, nEnd - nPos), values);
        // The values come in pairs, a code and its text; a last value without a partner is left
        // out.
        for (std::size_t i = 0; i + 1 < values.size(); i += 2)
            map[static_cast<unsigned>(std::strtoul(values[i].c_str(), nullptr, 16))] =
                toUtf32(values[i + 1]);
    }
    for (std::size_t nPos = cmap.find("beginbfrange"); nPos != std::string_view::npos;
         nPos = cmap.find("beginbfrange", nPos + 1))
    {
        const std::size_t nEnd = cmap.find("endbfrange", nPos);
        hexValues(cmap.substr(nPos, nEnd - nPos), values);
        // The values come in threes: first code, last code and the text of the first code.
        for (std::size_t i = 0; i + 2 < values.size(); i += 3)
        {
            const unsigned nFirst =
                static_cast<unsigned>(std::strtoul(values[i].c_str(), nullptr, 16));
            const unsigned nLast =
                static_cast<unsigned>(std::strtoul(values[i + 1].c_str(), nullptr, 16));
            std::u32string start = toUtf32(values[i + 2]);
            // The last character of the text goes up by one with each code: <0003> <0005> <0041>
            // maps 3, 4 and 5 to A, B and C. The limit on the distance from nFirst ends the loop
            // even where nCode <= nLast would hold for every unsigned value, and an empty text has
            // no last character to raise.
            for (unsigned nCode = nFirst;
                 nCode <= nLast && nCode - nFirst < 0x10000 && !start.empty(); ++nCode)
            {
                map[nCode] = start;
                ++start.back();
            }
        }
    }
}

// The operators a content stream of this writer may hold, with their operand counts.
const std::map<std::string, int>& KnownOperators()
{
    // An array counts as one operand, which is why TJ has 1 and d has 2. CheckContent reports any
    // operator that is not listed here, so an operator new to the writer must be added with its
    // count.
    static const std::map<std::string, int> s_known = {
        {"cm", 6}, {"w", 1},  {"J", 1},  {"j", 1},  {"M", 1},  {"d", 2},  {"q", 0},  {"Q", 0},
        {"m", 2},  {"l", 2},  {"c", 6},  {"h", 0},  {"re", 4}, {"S", 0},  {"s", 0},  {"f", 0},
        {"F", 0},  {"f*", 0}, {"B", 0},  {"b", 0},  {"n", 0},  {"W", 0},  {"W*", 0}, {"g", 1},
        {"G", 1},  {"rg", 3}, {"RG", 3}, {"BT", 0}, {"ET", 0}, {"Td", 2}, {"TD", 2}, {"Tm", 6},
        {"T*", 0}, {"Tf", 2}, {"Tj", 1}, {"TJ", 1}, {"Tc", 1}, {"Tw", 1}, {"Tz", 1}, {"TL", 1},
        {"Ts", 1}, {"Tr", 1}, {"'", 1},  {"\"", 3},
    };
    return s_known;
}

// One operand of a content stream.
struct COperand
{
    // The kind tells which member below holds the value; a name is kept in m_strValue without its
    // slash.
    enum class EKind
    {
        Number,
        Name,
        String, // literal or hexadecimal, its bytes in m_strValue
        Array,  // a TJ array: its strings, in order, in m_items
    } m_eKind = EKind::Number;
    double m_dValue = 0;
    std::string m_strValue;
    std::vector<std::string> m_items;
};

// White space between digits is dropped, and an odd last digit is completed with a zero: "414"
// gives the bytes 0x41 and 0x40.
std::string HexBytes(std::string_view hex)
{
    std::string strBytes;
    std::string strDigits;
    for (const char c : hex)
        if (!IsWhite(c))
            strDigits += c;
    if (strDigits.size() % 2 != 0)
        strDigits += '0';
    for (std::size_t i = 0; i < strDigits.size(); i += 2)
        strBytes += static_cast<char>(std::strtoul(strDigits.substr(i, 2).c_str(), nullptr, 16));
    return strBytes;
}

// Reads the content of one page: checks its operators and gathers its text rows.
void CheckContent(const std::string& strContent, const std::map<std::string, CFontInfo>& fonts,
                  int nPage, CPdfStructure& result)
{
    // The limit applies to the list of the whole file and not to each page, so one damaged page
    // can use it up; later problems are dropped silently.
    auto problem = [&](const std::string& strText)
    {
        if (result.m_problems.size() < 20)
            result.m_problems.push_back("page " + std::to_string(nPage) + ": " + strText);
    };
    std::string_view text(strContent);
    // Operands come before their operator, so they pile up here until an operator token uses and
    // clears them.
    std::vector<COperand> operands;
    // Goes up and down with q and Q and matches the size of ctmStack.
    int nSaved = 0;
    bool bInText = false;
    // The start of the current text line, in the content's own units; the x is dLineX below.
    // Showing a string does not move it, as no glyph widths are known here.
    double dLineY = 0;
    double dLeading = 0;
    const CFontInfo* pFont = nullptr;
    // The rows by baseline (in the content's units, rounded), each with its strings in order.
    std::map<long long, std::string> rows;
    // The same strings by where their line starts on the page, in points.
    std::map<std::pair<long long, long long>, CPdfStructure::CTextPlace> places;
    // The current transformation, the six numbers a b c d e f of a PDF matrix, starting as the
    // identity.
    std::array<double, 6> ctm = {1, 0, 0, 1, 0, 0};
    std::vector<std::array<double, 6>> ctmStack;
    double dLineX = 0;

    // Turns the bytes of a shown string into UTF-8 by the current font. With no font set, the
    // bytes are read as Windows-1252, so text is still gathered.
    auto decode = [&](const std::string& strBytes)
    {
        std::string strOut;
        if (pFont != nullptr && pFont->m_bComposite)
        {
            // Each code is two bytes, high byte first: 0x01 0x02 is code 258.
            for (std::size_t i = 0; i + 1 < strBytes.size(); i += 2)
            {
                const unsigned nCode =
                    static_cast<unsigned>(static_cast<unsigned char>(strBytes[i])) << 8 |
                    static_cast<unsigned char>(strBytes[i + 1]);
                const auto found = pFont->m_toUnicode.find(nCode);
                if (found == pFont->m_toUnicode.end())
                {
                    // The code is reported and left out of the text, and the rest of the string is
                    // still decoded.
                    problem("code " + std::to_string(nCode) + " has no Unicode");
                    continue;
                }
                for (const char32_t c : found->second)
                    AppendUtf8CodePoint(strOut, c);
            }
            if (strBytes.size() % 2 != 0)
                problem("a composite font's string of an odd length");
        }
        else
        {
            for (const char c : strBytes)
                AppendUtf8CodePoint(strOut, Windows1252ToUnicode(static_cast<unsigned char>(c)));
        }
        return strOut;
    };

    // Each turn takes one token. Operands are stored and the loop goes on; only an operator token
    // gets to the part below that acts on it.
    std::size_t i = 0;
    while (i < text.size())
    {
        const char c = text[i];
        if (IsWhite(c))
        {
            ++i;
            continue;
        }
        if (c == '%')
        {
            while (i < text.size() && text[i] != '\n')
                ++i;
            continue;
        }
        if (c == '/')
        {
            std::size_t n = i + 1;
            while (n < text.size() && IsRegular(text[n]))
                ++n;
            COperand operand;
            operand.m_eKind = COperand::EKind::Name;
            operand.m_strValue = std::string(text.substr(i + 1, n - i - 1));
            operands.push_back(std::move(operand));
            i = n;
            continue;
        }
        if (c == '(' || c == '<')
        {
            COperand operand;
            operand.m_eKind = COperand::EKind::String;
            std::size_t nEnd = std::string_view::npos;
            // SkipLiteral returns the position after the closing parenthesis, whereas find returns
            // that of the bracket itself, hence the step of one in the other branch.
            if (c == '(')
                nEnd = SkipLiteral(text, i, &operand.m_strValue);
            else if ((nEnd = text.find('>', i)) != std::string_view::npos)
            {
                operand.m_strValue = HexBytes(text.substr(i + 1, nEnd - i - 1));
                ++nEnd;
            }
            // Without its end the string swallows the rest of the stream, so no later token can be
            // told apart.
            if (nEnd == std::string_view::npos)
            {
                problem("a string without its end");
                return;
            }
            operands.push_back(std::move(operand));
            i = nEnd;
            continue;
        }
        if (c == '[')
        {
            COperand operand;
            operand.m_eKind = COperand::EKind::Array;
            std::size_t n = i + 1;
            // Only the strings of the array are kept. The numbers between them shift glyphs
            // sideways and do not change the text, so they are stepped over.
            while (n < text.size() && text[n] != ']')
            {
                if (text[n] == '(')
                {
                    std::string strItem;
                    n = SkipLiteral(text, n, &strItem);
                    if (n == std::string_view::npos)
                        break;
                    operand.m_items.push_back(std::move(strItem));
                }
                else if (text[n] == '<')
                {
                    const std::size_t nEnd = text.find('>', n);
                    if (nEnd == std::string_view::npos)
                    {
                        n = nEnd;
                        break;
                    }
                    operand.m_items.push_back(HexBytes(text.substr(n + 1, nEnd - n - 1)));
                    n = nEnd + 1;
                }
                else
                    ++n;
            }
            if (n == std::string_view::npos || n >= text.size())
            {
                problem("an array without its end");
                return;
            }
            operands.push_back(std::move(operand));
            i = n + 1;
            continue;
        }
        if (c == '-' || c == '+' || c == '.' || (c >= '0' && c <= '9'))
        {
            // The kind is left at its default, Number.
            COperand operand;
            std::size_t nUsed = 0;
            if (!ParseNumber(text.substr(i), operand.m_dValue, &nUsed))
            {
                problem("a damaged number");
                return;
            }
            operands.push_back(std::move(operand));
            i += nUsed;
            continue;
        }
        std::size_t n = i;
        while (n < text.size() && IsRegular(text[n]))
            ++n;
        // A character that starts no token, such as a lone closing parenthesis, would keep the
        // loop at the same place for good.
        if (n == i)
        {
            problem(std::string("an unexpected character ") + c);
            return;
        }
        const std::string strOperator(text.substr(i, n - i));
        i = n;
        const auto known = KnownOperators().find(strOperator);
        if (known == KnownOperators().end())
        {
            problem("an unknown operator " + strOperator);
            // The operands go with the unknown operator; left in place, they would make the count
            // of the next one wrong as well.
            operands.clear();
            continue;
        }
        // A wrong count is reported but the operator still runs; the helper below gives 0 for an
        // operand that is missing.
        if (static_cast<int>(operands.size()) != known->second)
            problem(strOperator + " with " + std::to_string(operands.size()) + " operands");
        auto number = [&](std::size_t k)
        { return k < operands.size() ? operands[k].m_dValue : 0.0; };
        if (strOperator == "q")
        {
            // The counter and the stack must change together, since Q takes from the stack on the
            // strength of the counter.
            ++nSaved;
            ctmStack.push_back(ctm);
        }
        else if (strOperator == "Q" && --nSaved < 0)
        {
            // The condition has already lowered the counter, so below zero means that nothing was
            // saved. It is set back to 0 to keep later pairs balanced, and the matrix stays as it
            // is.
            problem("Q without q");
            nSaved = 0;
        }
        else if (strOperator == "Q")
        {
            // The branch above lowered the counter and found it not negative, so at least one
            // matrix is on the stack.
            ctm = ctmStack.back();
            ctmStack.pop_back();
        }
        else if (strOperator == "cm")
        {
            // The new matrix applies before the current one. With a current "1 0 0 1 5 5", the
            // operands "2 0 0 2 10 20" give scale 2 and offsets 10 + 5 = 15 and 20 + 5 = 25.
            const std::array<double, 6> m = {number(0), number(1), number(2),
                                             number(3), number(4), number(5)};
            ctm = {m[0] * ctm[0] + m[1] * ctm[2],          m[0] * ctm[1] + m[1] * ctm[3],
                   m[2] * ctm[0] + m[3] * ctm[2],          m[2] * ctm[1] + m[3] * ctm[3],
                   m[4] * ctm[0] + m[5] * ctm[2] + ctm[4], m[4] * ctm[1] + m[5] * ctm[3] + ctm[5]};
        }
        else if (strOperator == "BT")
        {
            if (bInText)
                problem("BT inside a text object");
            bInText = true;
            // A text object starts at the origin; font and leading carry over from the one before,
            // as they belong to the text state.
            dLineY = 0;
            dLineX = 0;
        }
        else if (strOperator == "ET")
        {
            if (!bInText)
                problem("ET without BT");
            bInText = false;
        }
        else if (strOperator == "Td" || strOperator == "TD")
        {
            // The move is relative to the start of the current line. TD also sets the leading to
            // the negated step: after "0 -12 TD" the leading is 12, and T* goes down another 12.
            dLineY += number(1);
            dLineX += number(0);
            if (strOperator == "TD")
                dLeading = -number(1);
        }
        else if (strOperator == "TL")
            dLeading = number(0);
        else if (strOperator == "T*")
            dLineY -= dLeading;
        else if (strOperator == "Tm")
        {
            // Sets the line start outright. Only the two offsets are kept; scale and rotation do
            // not enter the positions.
            dLineY = number(5);
            dLineX = number(4);
        }
        else if (strOperator == "Tf")
        {
            // The name is the first operand and the size the second; the size is not used.
            if (operands.empty() || operands[0].m_eKind != COperand::EKind::Name)
                problem("Tf without a font name");
            else
            {
                const auto found = fonts.find(operands[0].m_strValue);
                if (found == fonts.end())
                {
                    problem("Tf names " + operands[0].m_strValue + ", not in the resources");
                    // Forgetting the earlier font makes the next shown string report that it has
                    // none, instead of being decoded with the wrong map.
                    pFont = nullptr;
                }
                else
                    pFont = &found->second;
            }
        }
        else if (strOperator == "Tj" || strOperator == "TJ" || strOperator == "'" ||
                 strOperator == "\"")
        {
            if (strOperator == "'" || strOperator == "\"")
            {
                // Both quote operators first go to the next line as T* does. The double quote also
                // carries two spacing numbers ahead of its string; dropping them puts the string
                // first, where the code below looks for it.
                dLineY -= dLeading;
                if (strOperator == "\"")
                    operands.erase(operands.begin(), operands.begin() + 2);
            }
            if (!bInText)
                problem(strOperator + " outside a text object");
            if (pFont == nullptr)
                problem(strOperator + " before any font");
            // Strings on one baseline are joined in the order they are drawn, whatever their x.
            // This baseline leaves the transformation out, unlike the places below.
            std::string& strRow = rows[std::llround(dLineY)];
            std::string strShown;
            if (!operands.empty() && operands[0].m_eKind == COperand::EKind::String)
                strShown = decode(operands[0].m_strValue);
            else if (!operands.empty() && operands[0].m_eKind == COperand::EKind::Array)
                for (const std::string& strItem : operands[0].m_items)
                    strShown += decode(strItem);
            else
                problem(strOperator + " without a string");
            strRow += strShown;
            // Carries the line start through the current transformation to page coordinates.
            const double dX = dLineX * ctm[0] + dLineY * ctm[2] + ctm[4];
            const double dY = dLineX * ctm[1] + dLineY * ctm[3] + ctm[5];
            // Positions are matched to a tenth of a point: 72.04 and 71.98 both become 720, so
            // strings that start there share one place and their texts are joined.
            CPdfStructure::CTextPlace& place =
                places[{std::llround(dX * 10), std::llround(dY * 10)}];
            place.m_dX = dX;
            place.m_dY = dY;
            place.m_strText += strShown;
        }
        // Whatever the operator made of them, its operands must not reach the next one.
        operands.clear();
    }
    if (bInText)
        problem("BT without ET");
    if (nSaved != 0)
        problem("q without Q");
    if (!operands.empty())
        problem("operands without an operator at the end");
    std::vector<std::string> pageRows;
    // PDF y grows upwards, so walking the baselines from the largest down gives the rows from top
    // to bottom.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    {
        // Rows left empty without their blanks are dropped, as TextExportRows does on its side, so
        // the two lists stay in step.
        std::string strRow = WithoutBlanks(it->second);
        if (!strRow.empty())
            pageRows.push_back(std::move(strRow));
    }
    result.m_pageRows.push_back(std::move(pageRows));
    std::vector<CPdfStructure::CTextPlace> pagePlaces;
    // The map orders the places by x and then by y, so the list does not follow reading order.
    for (auto& [key, place] : places)
        pagePlaces.push_back(std::move(place));
    result.m_pagePlaces.push_back(std::move(pagePlaces));
}
// Returns the text string at the front of text (a literal, or hexadecimal UTF-16BE with its
// byte order mark) in UTF-8.
std::string TextStringAt(std::string_view text)
{
    // Stays empty when the text starts with neither kind of string, which is how a missing key
    // comes out.
    std::string strBytes;
    if (text.starts_with("("))
        SkipLiteral(text, 0, &strBytes);
    else if (text.starts_with("<"))
        strBytes = HexBytes(text.substr(1, text.find('>') - 1));
    // The bytes FE FF mark UTF-16 with the high byte first; the text starts after them.
    if (strBytes.size() >= 2 && static_cast<unsigned char>(strBytes[0]) == 0xFE &&
        static_cast<unsigned char>(strBytes[1]) == 0xFF)
    {
        std::string strOut;
        for (std::size_t i = 2; i + 1 < strBytes.size(); i += 2)
        {
            char32_t c = static_cast<char32_t>(static_cast<unsigned char>(strBytes[i]) << 8 |
                                               static_cast<unsigned char>(strBytes[i + 1]));
            // A high surrogate needs the two bytes after its own as well; at the end of the string
            // it is taken alone.
            if (c >= 0xD800 && c < 0xDC00 && i + 3 < strBytes.size())
            {
                const auto nLow =
                    static_cast<char32_t>(static_cast<unsigned char>(strBytes[i + 2]) << 8 |
                                          static_cast<unsigned char>(strBytes[i + 3]));
                c = 0x10000 + ((c - 0xD800) << 10) + (nLow - 0xDC00);
                i += 2;
            }
            AppendUtf8CodePoint(strOut, c);
        }
        return strOut;
    }
    // Without the mark, each byte is read as one Windows-1252 character.
    std::string strOut;
    for (const char c : strBytes)
        AppendUtf8CodePoint(strOut, Windows1252ToUnicode(static_cast<unsigned char>(c)));
    return strOut;
}

// Reads the destination array at the front of text: "[N 0 R /XYZ left top zoom]".
CPdfStructure::CDest DestAt(std::string_view text, const std::map<long long, int>& pageOf)
{
    CPdfStructure::CDest dest;
    if (!text.starts_with("["))
        return dest;
    // Narrows the text to what stands between the brackets, so that the searches below cannot run
    // on into the next key.
    text = text.substr(1, text.find(']') - 1);
    while (!text.empty() && IsWhite(text.front()))
        text.remove_prefix(1);
    // Turns the page's object number into its index from 0; a destination outside the page tree
    // gets -1, which TextBelow answers with empty text.
    const auto page = pageOf.find(Reference(text));
    dest.m_nPage = page != pageOf.end() ? page->second : -1;
    const std::size_t nXyz = text.find("/XYZ");
    if (nXyz == std::string_view::npos)
        return dest;
    std::string_view rest = text.substr(nXyz + 4);
    // Reads left and then top; the zoom after them is not read.
    for (double* pEdge : {&dest.m_dLeft, &dest.m_dTop})
    {
        while (!rest.empty() && IsWhite(rest.front()))
            rest.remove_prefix(1);
        std::size_t nUsed = 0;
        // A null means that the viewer keeps its current position. It is stored as NaN, which
        // TextBelow replaces by the page's left edge or by a top above any text.
        if (rest.starts_with("null"))
        {
            *pEdge = std::numeric_limits<double>::quiet_NaN();
            nUsed = 4;
        }
        else if (!ParseNumber(rest, *pEdge, &nUsed))
            break;
        rest.remove_prefix(nUsed);
    }
    return dest;
}

// Returns the roman numeral of n in lower case.
std::string Roman(long long n)
{
    // The table goes from large to small with the subtractive pairs in their places, so taking the
    // largest value that fits is enough: 14 gives x and then iv. Zero and negative numbers give an
    // empty text.
    static constexpr std::pair<int, const char*> s_digits[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    std::string strOut;
    for (const auto& [nValue, szDigits] : s_digits)
        for (; n >= nValue; n -= nValue)
            strOut += szDigits;
    return strOut;
}

// Reads the outline, the links, the page labels, the page mode and the information of the file.
void ReadNavigation(const std::map<long long, CObject>& objects, std::string_view xrefDict,
                    const std::vector<long long>& pageIds, CPdfStructure& result)
{
    auto problem = [&](const std::string& strText)
    {
        if (result.m_problems.size() < 20)
            result.m_problems.push_back(strText);
    };
    // Page object number to page index, for the destinations of the outline and the links.
    std::map<long long, int> pageOf;
    for (std::size_t i = 0; i < pageIds.size(); ++i)
        pageOf[pageIds[i]] = static_cast<int>(i);
    // An object that is absent gives an empty view, in which AfterKey finds nothing; broken
    // references thus come out as missing values.
    auto dictOf = [&](long long nId) -> std::string_view
    {
        const auto it = objects.find(nId);
        return it != objects.end() ? it->second.m_dict : std::string_view();
    };

    // The cross-reference stream's dictionary doubles as the trailer, so /Info and /Root are
    // looked up in it.
    const std::string_view info = dictOf(Reference(AfterKey(xrefDict, "Info")));
    // The entries keep this order, whatever their order in the file, and a key without a value is
    // left out.
    for (const char* szKey : {"Title", "Author", "Subject", "Creator", "Producer"})
        if (const std::string_view value = AfterKey(info, szKey); !value.empty())
            result.m_info.emplace_back(szKey, TextStringAt(value));

    const std::string_view catalog = dictOf(Reference(AfterKey(xrefDict, "Root")));
    if (const std::string_view mode = AfterKey(catalog, "PageMode"); mode.starts_with("/"))
    {
        std::size_t n = 1;
        while (n < mode.size() && IsRegular(mode[n]))
            ++n;
        result.m_strPageMode = std::string(mode.substr(1, n - 1));
    }

    // The outline, depth first, each entry's kids after it; a loop is a problem, not a hang.
    std::set<long long> seen;
    // A lambda cannot call itself by name, so it gets itself as its first argument. Siblings
    // follow /Next in the loop, kids go one level deeper, and a missing /Next or /First gives -1,
    // which ends the level.
    auto walk = [&](auto& self, long long nFirst, int nDepth) -> void
    {
        for (long long nId = nFirst; nId >= 0; nId = Reference(AfterKey(dictOf(nId), "Next")))
        {
            // The set is shared by all levels, so an entry reached a second time from anywhere is
            // caught.
            if (!seen.insert(nId).second)
            {
                problem("the outline loops at object " + std::to_string(nId));
                return;
            }
            const std::string_view item = dictOf(nId);
            CPdfStructure::COutlineEntry entry;
            entry.m_strTitle = TextStringAt(AfterKey(item, "Title"));
            entry.m_nDepth = nDepth;
            entry.m_dest = DestAt(AfterKey(item, "Dest"), pageOf);
            result.m_outline.push_back(std::move(entry));
            self(self, Reference(AfterKey(item, "First")), nDepth + 1);
        }
    };
    const std::string_view outlines = dictOf(Reference(AfterKey(catalog, "Outlines")));
    if (!outlines.empty())
        walk(walk, Reference(AfterKey(outlines, "First")), 0);

    for (const long long nPageId : pageIds)
    {
        // Each page adds a list, even an empty one, so that the index in m_pageLinks is the page's
        // index.
        std::vector<CPdfStructure::CLink> links;
        std::string_view annots = AfterKey(dictOf(nPageId), "Annots");
        if (annots.starts_with("["))
        {
            annots = annots.substr(1, annots.find(']') - 1);
            for (std::size_t nPos = 0; nPos < annots.size();)
            {
                while (nPos < annots.size() && IsWhite(annots[nPos]))
                    ++nPos;
                if (nPos >= annots.size())
                    break;
                const std::string_view annot = dictOf(Reference(annots.substr(nPos)));
                // Other kinds of annotation are reported, yet still entered in the list with
                // whatever rectangle and destination they have.
                if (!AfterKey(annot, "Subtype").starts_with("/Link"))
                    problem("an annotation that is not a link");
                CPdfStructure::CLink link;
                std::string_view rect = AfterKey(annot, "Rect");
                if (rect.starts_with("["))
                {
                    rect.remove_prefix(1);
                    // Fills the four edges in file order; a damaged number ends the reading and
                    // leaves the later edges as they were.
                    for (double& dEdge : link.m_rect)
                    {
                        while (!rect.empty() && IsWhite(rect.front()))
                            rect.remove_prefix(1);
                        std::size_t nUsed = 0;
                        if (!ParseNumber(rect, dEdge, &nUsed))
                            break;
                        rect.remove_prefix(nUsed);
                    }
                }
                link.m_dest = DestAt(AfterKey(annot, "Dest"), pageOf);
                links.push_back(link);
                // Steps past the reference just read: in "12 0 R 13 0 R" the search from 0 finds "
                // R" at 4 and goes on at 6. With no further " R" the loop ends.
                nPos = annots.find(" R", nPos);
                nPos = nPos == std::string_view::npos ? annots.size() : nPos + 2;
            }
        }
        result.m_pageLinks.push_back(std::move(links));
    }

    // The labels: each range's prefix, then its number in its style from its start.
    std::string_view nums = AfterKey(AfterKey(catalog, "PageLabels"), "Nums");
    // A file without label ranges leaves m_pageLabels empty; otherwise the list has one text for
    // each page.
    if (!nums.starts_with("["))
        return;
    result.m_pageLabels.assign(pageIds.size(), std::string());
    nums.remove_prefix(1);
    // One entry of /Nums: the first page it applies to, from 0, and how to write the labels from
    // there on.
    struct CRange
    {
        long long m_nFirst;
        std::string m_strPrefix;
        char m_cStyle;
        long long m_nStart;
    };
    std::vector<CRange> ranges;
    for (;;)
    {
        while (!nums.empty() && IsWhite(nums.front()))
            nums.remove_prefix(1);
        long long nFirst = 0;
        // The closing bracket, the end of the text or something that is not a number ends the list
        // of ranges.
        if (nums.empty() || nums.front() == ']' || !ParseInt(nums, nFirst))
            break;
        const std::size_t nDict = nums.find("<<");
        const std::size_t nEnd = DictionaryEnd(nums, nDict);
        // A missing "<<" gives npos for both positions, so this test must come before the substr
        // below.
        if (nDict == std::string_view::npos || nEnd == std::string_view::npos)
        {
            problem("a page label range without its dictionary");
            break;
        }
        const std::string_view label = nums.substr(nDict, nEnd - nDict);
        // Without /S the style stays 0 and the label is the prefix alone; without /St the
        // numbering starts at 1, as ParseInt leaves that value in place when it fails.
        CRange range{nFirst, TextStringAt(AfterKey(label, "P")), 0, 1};
        if (const std::string_view style = AfterKey(label, "S"); style.starts_with("/"))
            range.m_cStyle = style.size() > 1 ? style[1] : 0;
        ParseInt(AfterKey(label, "St"), range.m_nStart);
        // Each range ends where the next begins, so the first pages must strictly increase.
        if (!ranges.empty() && ranges.back().m_nFirst >= nFirst)
            problem("page label ranges out of order");
        ranges.push_back(std::move(range));
        nums.remove_prefix(nEnd);
    }
    for (std::size_t r = 0; r < ranges.size(); ++r)
    {
        // The last range runs to the end of the document. With roman numbers from page 0 and
        // decimal ones from page 4, pages 0 to 3 are i to iv and page 4 is 1.
        const long long nEnd =
            r + 1 < ranges.size() ? ranges[r + 1].m_nFirst : static_cast<long long>(pageIds.size());
        for (long long k = ranges[r].m_nFirst;
             k < nEnd && k < static_cast<long long>(pageIds.size()); ++k)
        {
            const long long nNumber = ranges[r].m_nStart + (k - ranges[r].m_nFirst);
            std::string strLabel = ranges[r].m_strPrefix;
            // Decimal and lower-case roman are the two styles written out; any other leaves just
            // the prefix.
            if (ranges[r].m_cStyle == 'D')
                strLabel += std::to_string(nNumber);
            else if (ranges[r].m_cStyle == 'r')
                strLabel += Roman(nNumber);
            result.m_pageLabels[static_cast<std::size_t>(k)] = std::move(strLabel);
        }
    }
}
} // namespace

// Considers the places that start between the destination's left edge and dWidth points right of
// it, and takes the highest baseline not above its top. Of two places on the same baseline it
// takes the one with the longer text. The result is empty when the page is out of range or no
// place fits.
std::string CPdfStructure::TextBelow(const CDest& dest, double dWidth) const
{
    if (dest.m_nPage < 0 || static_cast<std::size_t>(dest.m_nPage) >= m_pagePlaces.size())
        return std::string();
    // An edge left open is NaN, and comparisons with NaN are false, so both get real bounds first:
    // 0 for the left, and a height that no page reaches for the top.
    const double dLeft = std::isnan(dest.m_dLeft) ? 0 : dest.m_dLeft;
    const double dTop = std::isnan(dest.m_dTop) ? 1e9 : dest.m_dTop;
    const CTextPlace* pBest = nullptr;
    for (const CTextPlace& place : m_pagePlaces[static_cast<std::size_t>(dest.m_nPage)])
    {
        // The hundredth of a point allows for rounding in the written numbers, so text exactly on
        // an edge still counts.
        if (place.m_dY > dTop + 0.01 || place.m_dX < dLeft - 0.01 || place.m_dX > dLeft + dWidth)
            continue;
        // The nearest baseline below the top, and on it the text that starts leftmost but for
        // the gutter's right-aligned numbers, which the caller's width leaves in or out.
        if (pBest == nullptr || place.m_dY > pBest->m_dY + 0.01 ||
            (std::abs(place.m_dY - pBest->m_dY) <= 0.01 &&
             place.m_strText.size() > pBest->m_strText.size()))
            pBest = &place;
    }
    return pBest != nullptr ? pBest->m_strText : std::string();
}

// A key that is absent and a key with an empty value both give an empty text.
std::string CPdfStructure::Info(const std::string& strKey) const
{
    for (const auto& [strName, strValue] : m_info)
        if (strName == strKey)
            return strValue;
    return std::string();
}

// One problem a line, in the order found; empty when none was recorded.
std::string CPdfStructure::ProblemText() const
{
    std::string strText;
    for (const std::string& strProblem : m_problems)
        strText += strProblem + '\n';
    return strText;
}

// Drops spaces and tabs only; no-break spaces stay. Both sides of the comparison go through it,
// because a PDF can make a gap by moving the position instead of writing a space.
std::string WithoutBlanks(std::string_view row)
{
    std::string strOut;
    for (const char c : row)
        if (c != ' ' && c != '\t')
            strOut += c;
    return strOut;
}

std::vector<std::string> TextExportRows(std::string_view page)
{
    std::vector<std::string> rows;
    // A page after the first starts with a form feed; one inside a line is the line's own.
    std::size_t nPos = page.starts_with('\f') ? 1 : 0;
    // Only the first long row of dashes is taken for the header's rule; later ones are listing
    // text and stay.
    bool bRuleSeen = false;
    while (nPos < page.size())
    {
        std::size_t nEnd = page.find('\n', nPos);
        // The last line may lack its line feed; nPos then goes one past the end, which stops the
        // loop.
        if (nEnd == std::string_view::npos)
            nEnd = page.size();
        std::string_view line = page.substr(nPos, nEnd - nPos);
        nPos = nEnd + 1;
        // The text export writes a line's own bytes: decoded as the program decodes them.
        const std::string strBytes(line);
        std::string strDecoded;
        // Decided for each line on its own, so a line that is not valid UTF-8 does not change how
        // its neighbours are read.
        const bool bUtf8 = IsValidUtf8(strBytes);
        // NextCodePoint moves nAt on by the bytes it used, which is why the loop has no step of
        // its own.
        for (std::size_t nAt = 0; nAt < strBytes.size();)
            AppendUtf8CodePoint(strDecoded, NextCodePoint(strBytes, nAt, bUtf8));
        std::string strRow = WithoutBlanks(strDecoded);
        // The header's rule is drawn as a line, not written.
        if (!bRuleSeen && strRow.size() >= 40 && strRow.find_first_not_of('-') == std::string::npos)
        {
            bRuleSeen = true;
            continue;
        }
        if (!strRow.empty())
            rows.push_back(std::move(strRow));
    }
    return rows;
}

// The steps depend on each other: offsets first, then objects, then the page tree and its fonts,
// and last the pages and the navigation. A step without which the next has nothing to read returns
// the result as it stands, with the reason among its problems.
CPdfStructure CheckPdfStructure(std::string_view file)
{
    CPdfStructure result;
    auto problem = [&](const std::string& strText)
    {
        if (result.m_problems.size() < 20)
            result.m_problems.push_back(strText);
    };
    if (!file.starts_with("%PDF-1."))
        problem("no header");
    std::string_view tail = file;
    // Line ends after the marker are allowed, other bytes are not.
    while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r'))
        tail.remove_suffix(1);
    if (!tail.ends_with("%%EOF"))
    {
        problem("no %%EOF at the end");
        return result;
    }
    // The last startxref is the one in force. The number begins 10 characters on, after the nine
    // letters and a single line end, because ParseInt does not skip white space.
    const std::size_t nStartXref = file.rfind("startxref");
    long long nXref = -1;
    if (nStartXref == std::string_view::npos || !ParseInt(file.substr(nStartXref + 10), nXref) ||
        nXref < 0 || static_cast<std::size_t>(nXref) >= file.size())
    {
        problem("no startxref");
        return result;
    }

    // Reads the object that starts at nOffset and should be number nId.
    auto readObject = [&](long long nId, std::size_t nOffset, CObject& object)
    {
        // The head must stand exactly at the offset, with generation 0 and a line feed after it; a
        // table that is off by one byte shows up here.
        const std::string strHead = std::to_string(nId) + " 0 obj\n";
        if (file.compare(nOffset, strHead.size(), strHead) != 0)
        {
            problem("object " + std::to_string(nId) + " is not at its cross-reference offset");
            return false;
        }
        const std::size_t nStart = nOffset + strHead.size();
        if (file.compare(nStart, 2, "<<") != 0)
        {
            // An object that is not a dictionary, such as an array or a number, keeps its whole
            // text up to endobj and has no stream.
            const std::size_t nEnd = file.find("\nendobj", nStart);
            object.m_dict = file.substr(nStart, nEnd - nStart);
            return nEnd != std::string_view::npos;
        }
        const std::size_t nDictEnd = DictionaryEnd(file, nStart);
        if (nDictEnd == std::string_view::npos)
        {
            problem("object " + std::to_string(nId) + ": its dictionary has no end");
            return false;
        }
        object.m_dict = file.substr(nStart, nDictEnd - nStart);
        if (file.compare(nDictEnd, 8, "\nstream\n") == 0 ||
            file.compare(nDictEnd, 7, "stream\n") == 0)
        {
            object.m_bStream = true;
            // The data begins right after the keyword's line feed, whether or not a line feed
            // stands before the keyword.
            const std::size_t nData = file.find("stream\n", nDictEnd) + 7;
            long long nLength = -1;
            const std::string_view length = AfterKey(object.m_dict, "Length");
            // The length must stand in the dictionary itself. For a reference such as "12 0 R"
            // ParseInt would give 12, the object's number, so references are turned away.
            if (!ParseInt(length, nLength) || nLength < 0 || Reference(length) >= 0)
            {
                problem("object " + std::to_string(nId) + ": no direct /Length");
                return false;
            }
            // The size is tested first because compare throws when its position lies past the end
            // of the text.
            if (nData + static_cast<std::size_t>(nLength) > file.size() ||
                file.compare(nData + static_cast<std::size_t>(nLength), 10, "\nendstream") != 0)
            {
                problem("object " + std::to_string(nId) + ": its /Length does not reach endstream");
                return false;
            }
            const std::string_view data = file.substr(nData, static_cast<std::size_t>(nLength));
            // Data with no such filter is kept byte for byte by the branch below.
            if (AfterKey(object.m_dict, "Filter").starts_with("/FlateDecode"))
            {
                if (!Inflate(data, object.m_data))
                {
                    problem("object " + std::to_string(nId) + ": its stream does not inflate");
                    return false;
                }
            }
            else
                object.m_data.assign(data);
        }
        return true;
    };

    // The cross-reference stream: its object number is read from its own head.
    long long nXrefId = -1;
    if (!ParseInt(file.substr(static_cast<std::size_t>(nXref)), nXrefId))
    {
        problem("startxref does not point at an object");
        return result;
    }
    // The table must itself be a stream object of type XRef; a classic xref table is not accepted.
    CObject xref;
    if (!readObject(nXrefId, static_cast<std::size_t>(nXref), xref) || !xref.m_bStream ||
        !AfterKey(xref.m_dict, "Type").starts_with("/XRef"))
    {
        problem("no cross-reference stream at startxref");
        return result;
    }
    long long nSize = 0;
    ParseInt(AfterKey(xref.m_dict, "Size"), nSize);
    std::string_view widths = AfterKey(xref.m_dict, "W");
    // The widths in bytes of the three fields of an entry: type, offset and generation. With [1 3
    // 1] each entry takes 5 bytes.
    int w[3] = {0, 0, 0};
    if (widths.starts_with("["))
    {
        widths.remove_prefix(1);
        for (int& nWidth : w)
        {
            while (!widths.empty() && IsWhite(widths.front()))
                widths.remove_prefix(1);
            long long nValue = 0;
            ParseInt(widths, nValue);
            nWidth = static_cast<int>(nValue);
            while (!widths.empty() && !IsWhite(widths.front()) && widths.front() != ']')
                widths.remove_prefix(1);
        }
    }
    const int nEntry = w[0] + w[1] + w[2];
    // Entries are found by number times size, so the data must hold exactly /Size of them: 10
    // entries of 5 bytes need 50 bytes.
    if (nEntry <= 0 || nSize <= 0 ||
        xref.m_data.size() != static_cast<std::size_t>(nSize) * static_cast<std::size_t>(nEntry))
    {
        problem("the cross-reference stream's size does not match /Size and /W");
        return result;
    }
    std::map<long long, CObject> objects;
    for (long long nId = 0; nId < nSize; ++nId)
    {
        const char* pEntry = xref.m_data.data() + nId * nEntry;
        auto field = [&](int nFrom, int nWidth)
        {
            // Fields are stored high byte first: 01 02 gives 258.
            std::uint64_t nValue = 0;
            for (int k = 0; k < nWidth; ++k)
                nValue = nValue << 8 | static_cast<unsigned char>(pEntry[nFrom + k]);
            return nValue;
        };
        // With a type field of width 0, every entry has type 1, a plain object at an offset, as
        // the PDF format defines.
        const std::uint64_t nType = w[0] == 0 ? 1 : field(0, w[0]);
        const std::uint64_t nOffset = field(w[0], w[1]);
        // Entry 0 heads the list of free entries and is never an object.
        if (nId == 0)
        {
            if (nType != 0)
                problem("entry 0 is not free");
            continue;
        }
        // Free entries and objects packed into object streams both end here, as neither has an
        // offset of its own to check.
        if (nType != 1)
        {
            problem("object " + std::to_string(nId) + " has no offset");
            continue;
        }
        if (nOffset >= file.size())
        {
            problem("object " + std::to_string(nId) + " lies past the end");
            continue;
        }
        CObject object;
        // A damaged object is left out of the map, so later lookups treat it as missing.
        if (readObject(nId, static_cast<std::size_t>(nOffset), object))
            objects.emplace(nId, std::move(object));
    }

    // The page tree is expected in object 1 and is not looked up through the catalog.
    const auto root = objects.find(1);
    if (root == objects.end() || !AfterKey(root->second.m_dict, "Type").starts_with("/Pages"))
    {
        problem("no page tree in object 1");
        return result;
    }
    const std::string_view pages = root->second.m_dict;
    // A missing /Count stays -1 and is reported further down, where it is compared with the number
    // of kids.
    long long nCount = -1;
    ParseInt(AfterKey(pages, "Count"), nCount);
    result.m_nPageCount = static_cast<int>(nCount);
    std::string_view box = AfterKey(pages, "MediaBox");
    // The -1 makes a missing or damaged box fail the test of its origin.
    double dBox[4] = {-1, -1, -1, -1};
    if (box.starts_with("["))
    {
        box.remove_prefix(1);
        for (double& dValue : dBox)
        {
            while (!box.empty() && IsWhite(box.front()))
                box.remove_prefix(1);
            std::size_t nUsed = 0;
            if (!ParseNumber(box, dValue, &nUsed))
                break;
            box.remove_prefix(nUsed);
        }
    }
    if (dBox[0] != 0 || dBox[1] != 0)
        problem("the media box does not start at 0 0");
    // With the origin at 0 0, the upper right corner is the size.
    result.m_dWidth = dBox[2];
    result.m_dHeight = dBox[3];

    // The fonts of the resources, by name.
    std::map<std::string, CFontInfo> fonts;
    std::string_view fontDict = AfterKey(AfterKey(pages, "Resources"), "Font");
    if (fontDict.starts_with("<<"))
    {
        // Cuts off the outer brackets: two characters in front and two behind, hence the end less
        // 4.
        fontDict = fontDict.substr(2, DictionaryEnd(fontDict, 0) - 4);
        std::size_t nPos = 0;
        // Each entry is a name and a reference. References hold no slash, so the next slash starts
        // the next name.
        while ((nPos = fontDict.find('/', nPos)) != std::string_view::npos)
        {
            std::size_t nEnd = nPos + 1;
            while (nEnd < fontDict.size() && IsRegular(fontDict[nEnd]))
                ++nEnd;
            const std::string strName(fontDict.substr(nPos + 1, nEnd - nPos - 1));
            std::size_t nValue = nEnd;
            while (nValue < fontDict.size() && IsWhite(fontDict[nValue]))
                ++nValue;
            const long long nId = Reference(fontDict.substr(nValue));
            const auto font = objects.find(nId);
            if (font == objects.end())
                problem("font " + strName + " is not an object of the file");
            else
            {
                CFontInfo info;
                info.m_bComposite = AfterKey(font->second.m_dict, "Subtype").starts_with("/Type0");
                const auto toUnicode =
                    objects.find(Reference(AfterKey(font->second.m_dict, "ToUnicode")));
                // Only a composite font needs the map, since decoding a simple font's bytes does
                // not use it.
                if (info.m_bComposite && toUnicode == objects.end())
                    problem("font " + strName + " has no ToUnicode map");
                else if (toUnicode != objects.end())
                    ReadToUnicode(toUnicode->second.m_data, info.m_toUnicode);
                fonts.emplace(strName, std::move(info));
            }
            nPos = nEnd;
        }
    }

    std::string_view kids = AfterKey(pages, "Kids");
    std::vector<long long> pageIds;
    if (kids.starts_with("["))
    {
        // The kids are taken as pages directly; a tree with nodes in between would be reported
        // page by page below.
        kids = kids.substr(1, kids.find(']') - 1);
        std::size_t nPos = 0;
        while (nPos < kids.size())
        {
            while (nPos < kids.size() && IsWhite(kids[nPos]))
                ++nPos;
            if (nPos >= kids.size())
                break;
            const long long nId = Reference(kids.substr(nPos));
            if (nId < 0)
            {
                problem("a kid that is not a reference");
                break;
            }
            pageIds.push_back(nId);
            // Moves past the " R" of this reference to the next one, as for the links.
            nPos = kids.find(" R", nPos);
            nPos = nPos == std::string_view::npos ? kids.size() : nPos + 2;
        }
    }
    if (static_cast<long long>(pageIds.size()) != nCount)
        problem("/Count " + std::to_string(nCount) + " but " + std::to_string(pageIds.size()) +
                " kids");
    for (std::size_t nPage = 0; nPage < pageIds.size(); ++nPage)
    {
        const auto page = objects.find(pageIds[nPage]);
        if (page == objects.end() || !AfterKey(page->second.m_dict, "Type").starts_with("/Page"))
        {
            problem("kid " + std::to_string(nPage + 1) + " is not a page");
            // Empty entries hold the page's place, so that the lists stay indexed by page.
            result.m_pageRows.emplace_back();
            result.m_pagePlaces.emplace_back();
            continue;
        }
        const auto contents = objects.find(Reference(AfterKey(page->second.m_dict, "Contents")));
        if (contents == objects.end() || !contents->second.m_bStream)
        {
            problem("page " + std::to_string(nPage + 1) + " has no content stream");
            result.m_pageRows.emplace_back();
            result.m_pagePlaces.emplace_back();
            continue;
        }
        // Messages count pages from 1, the indexes from 0.
        CheckContent(contents->second.m_data, fonts, static_cast<int>(nPage) + 1, result);
    }
    ReadNavigation(objects, xref.m_dict, pageIds, result);
    return result;
}

// Returns one line for each row that differs, so an empty text means that the page agrees.
std::string CompareWithTextExport(const std::vector<std::string>& pdfRows, std::string_view page)
{
    const std::vector<std::string> textRows = TextExportRows(page);
    std::string strDiff;
    // Goes to the end of the longer list, so that rows missing on either side are shown too.
    for (std::size_t i = 0; i < std::max(pdfRows.size(), textRows.size()); ++i)
    {
        const std::string strPdf = i < pdfRows.size() ? pdfRows[i] : "(none)";
        const std::string strText = i < textRows.size() ? textRows[i] : "(none)";
        // A line is drawn only as far as it reaches the paper's edge.
        const bool bSame = i < pdfRows.size() && i < textRows.size() && !strPdf.empty() &&
                           std::string_view(strText).starts_with(strPdf);
        // The PDF row may be the shorter one: "abc" agrees with "abcdef" in the text, but "abcdef"
        // does not agree with "abc".
        if (!bSame)
            strDiff += "row " + std::to_string(i + 1) + ": PDF \"" + strPdf + "\", text \"" +
                       strText + "\"\n";
    }
    return strDiff;
}
