#include "core/paging/RowWidth.h"

#include "core/listing/LineDecoding.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace
{
// The code points of East Asian Width W or F (Unicode 14), the emoji shown as pictures among
// them, in ranges; the unassigned code points between two ranges of one block are taken in.
struct CWideRange
{
    char32_t m_first;
    char32_t m_last;
};

constexpr CWideRange s_wide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x3247},   {0x3250, 0x4DBF},   {0x4E00, 0xA4C6},   {0xA960, 0xA97C},
    {0xAC00, 0xD7A3},   {0xF900, 0xFAD9},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6B},
    {0xFF01, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x1B2FB}, {0x1F004, 0x1F004},
    {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F320},
    {0x1F32D, 0x1F335}, {0x1F337, 0x1F37C}, {0x1F37E, 0x1F393}, {0x1F3A0, 0x1F3CA},
    {0x1F3CF, 0x1F3D3}, {0x1F3E0, 0x1F3F0}, {0x1F3F4, 0x1F3F4}, {0x1F3F8, 0x1F43E},
    {0x1F440, 0x1F440}, {0x1F442, 0x1F4FC}, {0x1F4FF, 0x1F53D}, {0x1F54B, 0x1F54E},
    {0x1F550, 0x1F567}, {0x1F57A, 0x1F57A}, {0x1F595, 0x1F596}, {0x1F5A4, 0x1F5A4},
    {0x1F5FB, 0x1F64F}, {0x1F680, 0x1F6C5}, {0x1F6CC, 0x1F6CC}, {0x1F6D0, 0x1F6D2},
    {0x1F6D5, 0x1F6DF}, {0x1F6EB, 0x1F6EC}, {0x1F6F4, 0x1F6FC}, {0x1F7E0, 0x1F7F0},
    {0x1F90C, 0x1F93A}, {0x1F93C, 0x1F945}, {0x1F947, 0x1F9FF}, {0x1FA70, 0x1FAF6},
    {0x20000, 0x3FFFD},
};

// Returns the code point of the sequence of nLength bytes of valid UTF-8 at p.
char32_t DecodeAt(const unsigned char* p, std::size_t nLength)
{
    const auto bits = [p](std::size_t i, unsigned nMask, int nShift)
    { return static_cast<char32_t>((p[i] & nMask) << nShift); };
    if (nLength == 3)
        return bits(0, 0x0F, 12) | bits(1, 0x3F, 6) | bits(2, 0x3F, 0);
    return bits(0, 0x07, 18) | bits(1, 0x3F, 12) | bits(2, 0x3F, 6) | bits(3, 0x3F, 0);
}

// Returns the bytes of the UTF-8 sequence that lead byte c starts.
std::size_t SequenceLength(unsigned char c)
{
    return c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
}

// Returns the columns of the character of nLength bytes at p: only sequences of three bytes or
// more (U+0800 on) can be wide.
int ColumnsAt(const unsigned char* p, std::size_t nLength)
{
    return nLength < 3 ? 1 : CharacterColumns(DecodeAt(p, nLength));
}
} // namespace

int CharacterColumns(char32_t c)
{
    if (c < s_wide[0].m_first)
        return 1;
    const CWideRange* pRange = std::upper_bound(std::begin(s_wide), std::end(s_wide), c,
                                                [](char32_t cValue, const CWideRange& range)
                                                { return cValue < range.m_first; });
    return pRange != std::begin(s_wide) && c <= (pRange - 1)->m_last ? 2 : 1;
}

CLineWidth MeasureLine(std::string_view text)
{
    if (!IsValidUtf8(text))
        return {static_cast<int>(text.size()), false, false};
    const auto* const p = reinterpret_cast<const unsigned char*>(text.data());
    int nCount = 0;
    int nWide = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (p[i] < 0xE0)
            nCount += (p[i] & 0xC0) != 0x80 ? 1 : 0;
        else
        {
            ++nCount;
            nWide += ColumnsAt(p + i, SequenceLength(p[i])) - 1;
        }
    }
    return {nCount + nWide, true, nWide > 0};
}

int DisplayWidth(std::string_view text)
{
    return MeasureLine(text).m_nColumns;
}

std::size_t AdvanceColumns(std::string_view line, std::size_t nPos, std::size_t nColumns,
                           bool bUtf8)
{
    if (!bUtf8)
        return std::min(line.size(), nPos + nColumns);
    const auto* const p = reinterpret_cast<const unsigned char*>(line.data());
    std::size_t nUsed = 0;
    while (nPos < line.size() && nUsed < nColumns)
    {
        const std::size_t nLength = std::min(SequenceLength(p[nPos]), line.size() - nPos);
        const auto nWidth = static_cast<std::size_t>(ColumnsAt(p + nPos, nLength));
        if (nUsed + nWidth > nColumns && nUsed > 0)
            break;
        nUsed += nWidth;
        nPos += nLength;
    }
    return nPos;
}

namespace
{
// The columns at a row's end within which a cut after a blank or a mark is looked for.
constexpr int kCutLookBack = 16;

bool IsRowBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Returns true for an ASCII punctuation mark after which a row may end; '_' belongs to names.
bool IsCutMark(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u < 0x7F && c != '_' && !(u >= '0' && u <= '9') &&
           !((u | 0x20) >= 'a' && (u | 0x20) <= 'z');
}
} // namespace

CLineWrap LineWrap(std::string_view line, std::size_t nColumns, bool bUtf8)
{
    std::size_t nLead = 0;
    while (nLead < line.size() && IsRowBlank(line[nLead]))
        ++nLead;
    return {nColumns, std::min(nLead + 2, nColumns / 2), bUtf8};
}

std::size_t WrapRowEnd(std::string_view line, std::size_t nPos, const CLineWrap& wrap)
{
    const std::size_t nRoom = nPos == 0 ? wrap.m_nColumns : wrap.m_nColumns - wrap.m_nIndent;
    const std::size_t nEnd = AdvanceColumns(line, nPos, nRoom, wrap.m_bUtf8);
    if (nEnd >= line.size() || nEnd <= nPos || IsRowBlank(line[nEnd]))
        return nEnd;
    // Back over the row's last characters, from its edge: a cut at k leaves line[k - 1] last.
    // The blanks the row begins with are no cut: the row keeps a character of text.
    std::size_t nText = nPos;
    while (nText < nEnd && IsRowBlank(line[nText]))
        ++nText;
    const auto* const p = reinterpret_cast<const unsigned char*>(line.data());
    int nColumns = 0;
    for (std::size_t k = nEnd; k > nText && nColumns < kCutLookBack;)
    {
        std::size_t j = k - 1;
        if (wrap.m_bUtf8)
        {
            while (j > nPos && (p[j] & 0xC0) == 0x80)
                --j;
        }
        const char c = line[j];
        if (j + 1 == k && (IsRowBlank(c) || (IsCutMark(c) && !IsCutMark(line[k]))))
            return k;
        nColumns += wrap.m_bUtf8 ? ColumnsAt(p + j, k - j) : 1;
        k = j;
    }
    return nEnd;
}
