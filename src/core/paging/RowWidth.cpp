#include "core/paging/RowWidth.h"

#include <algorithm>

std::size_t AdvanceCharacters(std::string_view line, std::size_t nPos, std::size_t nCount,
                              bool bUtf8)
{
    if (!bUtf8)
        return std::min(line.size(), nPos + nCount);
    for (; nPos < line.size() && nCount > 0; --nCount)
        for (++nPos; nPos < line.size() && (static_cast<unsigned char>(line[nPos]) & 0xC0) == 0x80;)
            ++nPos;
    return nPos;
}
