#pragma once

// The byte scans of the C and C++ lexer: the kinds of a byte, the runs of blanks and the bytes
// that can change a line's state found 16 bytes at a time, the bit masks of 64 bytes of a line,
// and the fixed-size stores that write a run of classes. They know no grammar: the lexer
// (CppLexer.cpp) reads the tokens they point at.

#include "core/syntax/CppLexer.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace CppLexScan
{
// The byte table: identifier characters (letters, '_', '$', every byte above 0x7F), digits
// (which are identifier characters too) and the blanks a line may hold.
enum : std::uint8_t
{
    kIdent = 1,
    kDigit = 2,
    kBlank = 4,
    kDot = 8,
    kStateByte = 16, // a quote, an apostrophe or a slash
};

// Returns the kinds of every byte.
constexpr std::array<std::uint8_t, 256> MakeByteTable()
{
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c)
    {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || c >= 0x80)
            table[static_cast<std::size_t>(c)] = kIdent;
        else if (c >= '0' && c <= '9')
            table[static_cast<std::size_t>(c)] = kIdent | kDigit;
        else if (c == ' ' || c == '\t' || c == '\f' || c == '\v')
            table[static_cast<std::size_t>(c)] = kBlank;
        else if (c == '.')
            table[static_cast<std::size_t>(c)] = kDot;
        else if (c == '"' || c == '\'' || c == '/')
            table[static_cast<std::size_t>(c)] = kStateByte;
    }
    return table;
}
inline constexpr std::array<std::uint8_t, 256> kBytes = MakeByteTable();

// Returns the kinds of the byte c.
inline std::uint8_t ByteKind(char c)
{
    return kBytes[static_cast<unsigned char>(c)];
}

// Returns the position past the blanks from i; the long runs of spaces of an indentation are
// passed 16 at a time.
inline std::size_t SkipBlanks(const char* p, std::size_t i, std::size_t n)
{
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(' ');
    while (i + 16 <= n)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const unsigned nOther =
            ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, space))) & 0xFFFFu;
        if (nOther != 0)
        {
            i += static_cast<std::size_t>(std::countr_zero(nOther));
            break;
        }
        i += 16;
    }
#endif
    while (i < n && (ByteKind(p[i]) & kBlank))
        ++i;
    return i;
}

// Returns the position of the first quote, apostrophe or slash from i, or n: the only bytes of
// a line of code, outside a directive, that can change what the line leaves open.
inline std::size_t FindStateByte(const char* p, std::size_t i, std::size_t n)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i apostrophe = _mm_set1_epi8('\'');
    const __m128i slash = _mm_set1_epi8('/');
    while (i + 16 <= n)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, apostrophe)),
                         _mm_cmpeq_epi8(v, slash));
        const auto nMask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if (nMask != 0)
            return i + static_cast<std::size_t>(std::countr_zero(nMask));
        i += 16;
    }
#endif
    while (i < n && p[i] != '"' && p[i] != '\'' && p[i] != '/')
        ++i;
    return i;
}

// The bytes of up to 64 bytes of a line, a bit each (bit k for the k-th byte, none past the
// end): the words, numbers and state bytes of a chunk are then found by bit tricks instead of
// a branch on every byte.
struct CChunkMasks
{
    std::uint64_t m_nIdent = 0;     // identifier characters, digits included
    std::uint64_t m_nNumber = 0;    // digits, and the dots a digit follows: where numbers begin
    std::uint64_t m_nStateByte = 0; // quotes, apostrophes, slashes
    std::uint64_t m_nDot = 0;
    std::uint64_t m_nText = 0; // no blanks: only for the first 16 bytes of a line
};

#if defined(__SSE2__)
// Adds the bits of the 16 bytes of v, of which the first nSkip are dropped, at bit nAt; with
// bText, those of the bytes that are no blanks too.
template <bool bText = false>
inline void AddVectorMasks(CChunkMasks& masks, __m128i v, unsigned nSkip, std::size_t nAt)
{
    // Letters: (c | 0x20) in 'a'..'z'; digits: c in '0'..'9', both as signed compares of
    // shifted bytes. Bytes above 0x7F are identifier characters: their sign bit.
    const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));
    const __m128i letter =
        _mm_cmplt_epi8(_mm_add_epi8(lower, _mm_set1_epi8(0x80 - 'a')), _mm_set1_epi8(-128 + 26));
    const __m128i digit =
        _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(0x80 - '0')), _mm_set1_epi8(-128 + 10));
    const __m128i other =
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('_')), _mm_cmpeq_epi8(v, _mm_set1_epi8('$')));
    const __m128i ident = _mm_or_si128(_mm_or_si128(letter, digit), other);
    const __m128i state = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\''))),
        _mm_cmpeq_epi8(v, _mm_set1_epi8('/')));
    auto bits = [nSkip, nAt](__m128i m) {
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(m)) >> nSkip)
               << nAt;
    };
    masks.m_nIdent |=
        bits(ident) |
        (static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v)) >> nSkip) << nAt);
    masks.m_nNumber |= bits(digit);
    masks.m_nStateByte |= bits(state);
    masks.m_nDot |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('.')));
    if constexpr (bText)
    {
        const __m128i blank = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')),
                                                        _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))),
                                           _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\f')),
                                                        _mm_cmpeq_epi8(v, _mm_set1_epi8('\v'))));
        masks.m_nText |= ~bits(blank);
    }
}

// Adds the bits of the 16 bytes at p, as AddVectorMasks does.
template <bool bText = false>
inline void AddBlockMasks(CChunkMasks& masks, const char* p, unsigned nSkip, std::size_t nAt)
{
    AddVectorMasks<bText>(masks, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), nSkip, nAt);
}

// Returns the nCount bytes at p (1 to 15) in the first lanes of a vector, zeros after them (a
// zero byte is of no kind), read by loads that overlap inside the bytes.
inline __m128i LoadShort(const char* p, std::size_t nCount)
{
    std::uint64_t nLow = 0;
    std::uint64_t nHigh = 0;
    if (nCount >= 8)
    {
        std::memcpy(&nLow, p, 8);
        if (nCount > 8)
        {
            std::memcpy(&nHigh, p + nCount - 8, 8);
            nHigh >>= 8 * (16 - nCount);
        }
    }
    else if (nCount >= 4)
    {
        std::uint32_t nFirst = 0;
        std::uint32_t nLast = 0;
        std::memcpy(&nFirst, p, 4);
        std::memcpy(&nLast, p + nCount - 4, 4);
        nLow = nFirst | (std::uint64_t{nLast} << (8 * (nCount - 4)));
    }
    else
    {
        // Lanes 0, nCount / 2 and nCount - 1 cover one to three bytes.
        nLow = static_cast<unsigned char>(p[0]) |
               (std::uint64_t{static_cast<unsigned char>(p[nCount / 2])} << (8 * (nCount / 2))) |
               (std::uint64_t{static_cast<unsigned char>(p[nCount - 1])} << (8 * (nCount - 1)));
    }
    return _mm_set_epi64x(static_cast<long long>(nHigh), static_cast<long long>(nLow));
}
#else
// Adds the bits of the bytes p[0, nCount), for targets without SSE2.
inline void AddScalarMasks(CChunkMasks& masks, const char* p, std::size_t nCount)
{
    for (std::size_t k = 0; k < nCount; ++k)
    {
        const std::uint64_t t = ByteKind(p[k]);
        masks.m_nIdent |= (t & kIdent) << k;
        masks.m_nNumber |= ((t & kDigit) >> 1) << k;
        masks.m_nDot |= ((t & kDot) >> 3) << k;
        masks.m_nStateByte |= ((t & kStateByte) >> 4) << k;
        masks.m_nText |= std::uint64_t{k < 16 && (t & kBlank) == 0} << k;
    }
}
#endif

// Returns the masks of the bytes of p from i, at most 64 of them (nCount), the line holding n;
// bHead: the chunk that begins the line, whose first 16 bytes' blanks are wanted too.
template <bool bHead = false>
inline CChunkMasks ChunkMasks(const char* p, std::size_t i, std::size_t nCount, std::size_t n)
{
    CChunkMasks masks;
#if defined(__SSE2__)
    if (i + nCount >= 16)
    {
        std::size_t k = 0;
        if (nCount >= 16)
        {
            AddBlockMasks<bHead>(masks, p + i, 0, 0);
            k = 16;
        }
        for (; k + 16 <= nCount; k += 16)
            AddBlockMasks(masks, p + i + k, 0, k);
        if (k < nCount)
        {
            // The last bytes, from a block that ends with them (it begins inside the line).
            const auto nSkip = static_cast<unsigned>(16 - (nCount - k));
            AddBlockMasks(masks, p + i + nCount - 16, nSkip, k);
        }
    }
    else if (nCount > 0)
        AddVectorMasks<bHead>(masks, LoadShort(p + i, nCount), 0, 0);
#else
    AddScalarMasks(masks, p + i, nCount);
#endif
    // A dot begins a number when a digit follows it, maybe the byte past the chunk.
    std::uint64_t nDotDigit = masks.m_nDot & (masks.m_nNumber >> 1);
    if (nCount == 64 && i + 64 < n && (masks.m_nDot >> 63) != 0 && (ByteKind(p[i + 64]) & kDigit))
        nDotDigit |= std::uint64_t{1} << 63;
    masks.m_nNumber |= nDotDigit;
    return masks;
}

// Writes eClass over nCount classes, at most 64, in stores of fixed sizes that overlap when
// nCount is no power of two: no loop (which the compiler would make a memset call) and no call.
inline void FillRun(ESyntaxClass* pClasses, std::size_t nCount, ESyntaxClass eClass)
{
    const std::uint64_t nPattern = 0x0101010101010101ull * static_cast<std::uint8_t>(eClass);
    auto store = [nPattern](ESyntaxClass* pAt, std::size_t nBytes)
    { std::memcpy(pAt, &nPattern, nBytes); };
    if (nCount >= 16)
    {
        // [0, 32) and [nCount - 32, nCount) cover the run when it is longer than 32 bytes.
        store(pClasses, 8);
        store(pClasses + 8, 8);
        store(pClasses + nCount - 16, 8);
        store(pClasses + nCount - 8, 8);
        if (nCount > 32)
        {
            store(pClasses + 16, 8);
            store(pClasses + 24, 8);
            store(pClasses + nCount - 32, 8);
            store(pClasses + nCount - 24, 8);
        }
    }
    else if (nCount >= 8)
    {
        store(pClasses, 8);
        store(pClasses + nCount - 8, 8);
    }
    else if (nCount >= 4)
    {
        store(pClasses, 4);
        store(pClasses + nCount - 4, 4);
    }
    else if (nCount >= 2)
    {
        store(pClasses, 2);
        store(pClasses + nCount - 2, 2);
    }
    else if (nCount == 1)
        pClasses[0] = eClass;
}

} // namespace CppLexScan
