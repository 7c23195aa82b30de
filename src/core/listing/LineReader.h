#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Splits a byte buffer into lines. A line ends at a line feed, at a carriage return, or at a
// carriage return followed by a line feed; the terminator is not part of the line, and nothing
// follows a final terminator. Bytes are never changed and lines have no length limit.
//
// The buffer is scanned 64 bytes at a time, in one pass, into a mask of its terminators and a
// mask of its tabs, so that a short line costs a few bit operations instead of a search set up
// anew for every line, and whether it holds a tab is known without reading it again.
class CLineReader
{
public:
    explicit CLineReader(std::string_view bytes)
        : m_pPos(bytes.data()), m_pEnd(bytes.data() + bytes.size()), m_pChunk(bytes.data())
    {
        if (!bytes.empty())
            m_nMask = ChunkMasks(m_pChunk, m_pEnd, m_nTabs);
    }

    // Gives the next line in strLine; returns false when the buffer is exhausted.
    bool ReadString(std::string_view& strLine)
    {
        bool bTab = false;
        return ReadLine(strLine, bTab);
    }

    // Gives the next line in strLine, and in bTab whether it holds a tab; returns false when the
    // buffer is exhausted.
    bool ReadLine(std::string_view& strLine, bool& bTab)
    {
        if (m_pPos == m_pEnd)
            return false;
        const char* pEnd = NextTerminator(bTab);
        strLine = std::string_view(m_pPos, static_cast<std::size_t>(pEnd - m_pPos));
        if (pEnd == m_pEnd)
            m_pPos = m_pEnd;
        else if (*pEnd == '\r' && pEnd + 1 < m_pEnd && pEnd[1] == '\n')
            m_pPos = pEnd + 2; // the line feed's bit is passed over by NextTerminator
        else
            m_pPos = pEnd + 1;
        return true;
    }

    // Returns an upper bound of the number of lines in the bytes: one per terminator, plus one.
    static std::size_t CountLinesAtMost(std::string_view bytes)
    {
        const char* p = bytes.data();
        const char* pEnd = p + bytes.size();
        std::size_t nCount = 1;
        std::uint64_t nTabs = 0;
        for (; p < pEnd; p += kChunk)
            nCount += CountBits(ChunkMasks(p, pEnd, nTabs));
        return nCount;
    }

    // Returns the position of the first byte c in the line, or the line's size when there is none.
    static std::size_t Find(std::string_view line, char c)
    {
        const char* pBegin = line.data();
        const std::size_t nSize = line.size();
        if (nSize < 8)
        {
            std::size_t i = 0;
            while (i < nSize && pBegin[i] != c)
                ++i;
            return i;
        }
        const std::uint64_t nPattern = 0x0101010101010101ull * static_cast<unsigned char>(c);
        std::size_t i = 0;
        for (; i + 8 <= nSize; i += 8)
        {
            const std::uint64_t nHit = ZeroBytes(Load8(pBegin + i) ^ nPattern);
            if (nHit != 0)
                return i + static_cast<std::size_t>(std::countr_zero(nHit)) / 8;
        }
        if (i < nSize)
        {
            // The last word overlaps words already searched, which held no c, so its first c
            // lies in the bytes not searched yet.
            const std::uint64_t nHit = ZeroBytes(Load8(pBegin + nSize - 8) ^ nPattern);
            if (nHit != 0)
                return nSize - 8 + static_cast<std::size_t>(std::countr_zero(nHit)) / 8;
        }
        return nSize;
    }

private:
    static constexpr std::size_t kChunk = 64;

    // Returns the bits of a chunk's mask from bit nFrom (0 to 64) on.
    static std::uint64_t BitsFrom(std::size_t nFrom)
    {
        return nFrom >= kChunk ? 0 : ~std::uint64_t{0} << nFrom;
    }

    // Returns the first terminator at or after m_pPos, or m_pEnd; bTab tells whether a tab lies
    // between m_pPos and it.
    const char* NextTerminator(bool& bTab)
    {
        bool bTabBefore = false; // a tab in the chunks passed over
        for (;;)
        {
            while (m_nMask != 0)
            {
                const char* p = m_pChunk + std::countr_zero(m_nMask);
                m_nMask &= m_nMask - 1;
                if (p >= m_pPos)
                {
                    const std::size_t nFrom =
                        m_pPos > m_pChunk ? static_cast<std::size_t>(m_pPos - m_pChunk) : 0;
                    const std::size_t nTo = static_cast<std::size_t>(p - m_pChunk);
                    bTab = bTabBefore || (m_nTabs & BitsFrom(nFrom) & ~BitsFrom(nTo)) != 0;
                    return p;
                }
            }
            const std::size_t nFrom =
                m_pPos > m_pChunk ? static_cast<std::size_t>(m_pPos - m_pChunk) : 0;
            bTabBefore = bTabBefore || (m_nTabs & BitsFrom(nFrom)) != 0;
            m_pChunk += kChunk;
            if (m_pChunk >= m_pEnd)
            {
                m_pChunk = m_pEnd;
                m_nTabs = 0;
                bTab = bTabBefore;
                return m_pEnd;
            }
            m_nMask = ChunkMasks(m_pChunk, m_pEnd, m_nTabs);
        }
    }

    static std::uint64_t Load8(const char* p)
    {
        std::uint64_t w;
        std::memcpy(&w, p, sizeof w);
        if constexpr (std::endian::native == std::endian::big)
            w = __builtin_bswap64(w);
        return w;
    }

    // Returns a word with the high bit set in exactly the bytes of w that are zero.
    static std::uint64_t ZeroBytes(std::uint64_t w)
    {
        constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
        return ~(((w & kLow7) + kLow7) | w | kLow7);
    }

    static std::size_t CountBits(std::uint64_t n)
    {
        n = n - ((n >> 1) & 0x5555555555555555ull);
        n = (n & 0x3333333333333333ull) + ((n >> 2) & 0x3333333333333333ull);
        n = (n + (n >> 4)) & 0x0F0F0F0F0F0F0F0Full;
        return static_cast<std::size_t>((n * 0x0101010101010101ull) >> 56);
    }

    // Returns a mask whose bit i is set when byte p[i] is '\n' or '\r', for the 64 bytes from p
    // (fewer at the end of the buffer, the missing ones counting as neither), and sets nTabs to
    // the mask of the tabs among them.
    static std::uint64_t ChunkMasks(const char* p, const char* pEnd, std::uint64_t& nTabs)
    {
        if (static_cast<std::size_t>(pEnd - p) < kChunk)
        {
            char tail[kChunk] = {};
            std::memcpy(tail, p, static_cast<std::size_t>(pEnd - p));
            return FullChunkMasks(tail, nTabs);
        }
        return FullChunkMasks(p, nTabs);
    }

    static std::uint64_t FullChunkMasks(const char* p, std::uint64_t& nTabs)
    {
#if defined(__SSE2__)
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i tab = _mm_set1_epi8('\t');
        std::uint64_t nMask = 0;
        std::uint64_t nTabMask = 0;
        for (int i = 0; i < 4; ++i)
        {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
            const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr));
            nMask |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hit)))
                     << (16 * i);
            nTabMask |= static_cast<std::uint64_t>(
                            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, tab))))
                        << (16 * i);
        }
        nTabs = nTabMask;
        return nMask;
#else
        constexpr std::uint64_t kLf = 0x0A0A0A0A0A0A0A0Aull;
        constexpr std::uint64_t kCr = 0x0D0D0D0D0D0D0D0Dull;
        constexpr std::uint64_t kTab = 0x0909090909090909ull;
        std::uint64_t nMask = 0;
        std::uint64_t nTabMask = 0;
        for (int i = 0; i < 8; ++i)
        {
            const std::uint64_t w = Load8(p + 8 * i);
            const std::uint64_t nHigh = ZeroBytes(w ^ kLf) | ZeroBytes(w ^ kCr);
            // Gathers the high bit of each byte, byte 0 first, into the low byte.
            nMask |= ((nHigh * 0x0002040810204081ull) >> 56) << (8 * i);
            nTabMask |= ((ZeroBytes(w ^ kTab) * 0x0002040810204081ull) >> 56) << (8 * i);
        }
        nTabs = nTabMask;
        return nMask;
#endif
    }

    const char* m_pPos;
    const char* m_pEnd;
    const char* m_pChunk;      // start of the 64 bytes that m_nMask covers
    std::uint64_t m_nMask = 0; // terminators of that chunk not yet given out
    std::uint64_t m_nTabs = 0; // tabs of that chunk
};
