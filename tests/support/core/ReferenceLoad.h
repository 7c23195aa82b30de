#pragma once

// The loading rules written out plainly, one line at a time, on copies: the expectation that the
// loader's tests and its fuzz target compare the document with.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What loading a file gives: the listing, the number of the file line (from 1) each listing line
// came from, and the number of lines read from the file.
struct CReferenceListing
{
    std::vector<std::string> m_lines;
    std::vector<std::uint32_t> m_fileLines;
    int m_nTotalLines = 0;
};

// Returns the listing that the loading rules make of the file's bytes: lines end at a line
// feed, a carriage return or both in that order; markers, hidden portions, trailing white
// space, tabs (stops every nTabWidth columns), blank runs, blank lines at the end and the banner
// rule as a reader applies them.
CReferenceListing ReferenceLoad(std::string_view bytes, int nTabWidth = 4);
