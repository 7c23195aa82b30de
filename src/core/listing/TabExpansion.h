#pragma once

#include "core/listing/LineReader.h"

#include <cstddef>
#include <cstring>
#include <string_view>

// Tab stops every nWidth columns, counted in bytes from the line's start: a tab becomes the
// spaces that reach the next stop. The listing keeps a line with tabs as it is in the file and
// expands it with these functions where it is read, so a tab-indented file costs no copy.

// Copies nSize bytes; the short segments between tabs are copied inline, by words that may
// overlap, rather than by a call.
inline void CopyTabSegment(char* pOut, const char* pIn, std::size_t nSize)
{
    if (nSize >= 16 && nSize <= 32)
    {
        std::memcpy(pOut, pIn, 16);
        std::memcpy(pOut + nSize - 16, pIn + nSize - 16, 16);
    }
    else if (nSize >= 8 && nSize < 16)
    {
        std::memcpy(pOut, pIn, 8);
        std::memcpy(pOut + nSize - 8, pIn + nSize - 8, 8);
    }
    else if (nSize < 8)
    {
        for (std::size_t i = 0; i < nSize; ++i)
            pOut[i] = pIn[i];
    }
    else
        std::memcpy(pOut, pIn, nSize);
}

// Writes the line with each tab expanded into pOut, which has room for nWidth bytes per byte of
// the line; returns the size written. nFirstTab is the position of the line's first tab (the
// line's size when it has none).
inline std::size_t ExpandTabs(std::string_view line, std::size_t nFirstTab, std::size_t nWidth,
                              char* pOut)
{
    char* const pBegin = pOut;
    std::size_t nTab = nFirstTab;
    for (;;)
    {
        CopyTabSegment(pOut, line.data(), nTab);
        pOut += nTab;
        if (nTab == line.size())
            break;
        // A whole stop of spaces is written, which there is always room for, and the stop kept.
        std::memset(pOut, ' ', nWidth);
        pOut += nWidth - static_cast<std::size_t>(pOut - pBegin) % nWidth;
        line.remove_prefix(nTab + 1);
        nTab = CLineReader::Find(line, '\t');
    }
    return static_cast<std::size_t>(pOut - pBegin);
}

// Returns the size of the line once its tabs are expanded, without writing it; nColumn is the
// column the line starts at (a part of a line goes on from the column its start reached).
inline std::size_t ExpandedSize(std::string_view line, std::size_t nWidth, std::size_t nColumn = 0)
{
    std::size_t nSize = nColumn;
    for (;;)
    {
        const std::size_t nTab = CLineReader::Find(line, '\t');
        nSize += nTab;
        if (nTab == line.size())
            return nSize;
        nSize += nWidth - nSize % nWidth;
        line.remove_prefix(nTab + 1);
    }
}

// Writes the first bytes of the expanded line into pOut, at most nMax of them, and returns their
// size: what the loader's tests of a line's start read, without expanding all of it. Sets
// nExpandedSize to the size of the whole line expanded, worked out in the same pass.
inline std::size_t ExpandedPrefix(std::string_view line, std::size_t nWidth, char* pOut,
                                  std::size_t nMax, std::size_t& nExpandedSize)
{
    std::size_t nColumn = 0;
    std::size_t i = 0;
    for (; i < line.size() && nColumn < nMax; ++i)
    {
        if (line[i] != '\t')
        {
            pOut[nColumn++] = line[i];
            continue;
        }
        const std::size_t nStop = nColumn + nWidth - nColumn % nWidth;
        for (std::size_t k = nColumn; k < nStop && k < nMax; ++k)
            pOut[k] = ' ';
        nColumn = nStop;
    }
    nExpandedSize = ExpandedSize(line.substr(i), nWidth, nColumn);
    return nColumn < nMax ? nColumn : nMax;
}
