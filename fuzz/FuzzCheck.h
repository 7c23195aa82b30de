#pragma once

#include "core/listing/LineArray.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// Stops the run with a message when an invariant does not hold; libFuzzer then keeps the input.
#define FUZZ_CHECK(condition, message)                                                             \
    do                                                                                             \
    {                                                                                              \
        if (!(condition))                                                                          \
        {                                                                                          \
            std::fprintf(stderr, "%s:%d: broken invariant: %s (%s)\n", __FILE__, __LINE__,         \
                         message, #condition);                                                     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace fuzz
{
// Reads fuzz input from the front: integers, then the rest as bytes.
class CInput
{
public:
    CInput(const unsigned char* pData, std::size_t nSize)
        : m_bytes(reinterpret_cast<const char*>(pData), nSize)
    {
    }

    // Returns the next four bytes as a little-endian integer, or 0 past the end.
    unsigned TakeU32()
    {
        unsigned n = 0;
        for (int i = 0; i < 4; ++i)
            n |= static_cast<unsigned>(TakeByte()) << (8 * i);
        return n;
    }
    // Returns the next byte, or 0 past the end.
    unsigned char TakeByte()
    {
        if (m_bytes.empty())
            return 0;
        unsigned char c = static_cast<unsigned char>(m_bytes.front());
        m_bytes.remove_prefix(1);
        return c;
    }
    // Returns what is left.
    std::string_view Rest() const { return m_bytes; }

private:
    std::string_view m_bytes;
};

// Splits bytes at each line feed into lines that can hold any other byte (a listing that the
// loader would never make, for the units that must cope with whatever the filter left).
inline std::vector<std::string> SplitAtLineFeeds(std::string_view bytes)
{
    std::vector<std::string> lines;
    std::size_t nStart = 0;
    while (nStart < bytes.size())
    {
        std::size_t nEnd = bytes.find('\n', nStart);
        if (nEnd == std::string_view::npos)
            nEnd = bytes.size();
        lines.emplace_back(bytes.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    return lines;
}

// Fills a listing with copies of the given lines.
inline void FillListing(CLineArray& listing, const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        listing.Add(line);
}
} // namespace fuzz
