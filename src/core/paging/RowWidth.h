#pragma once

#include <cstddef>
#include <string_view>

// How wrapped rows are cut: a row holds a number of characters of its line, code points when
// the line reads as UTF-8 and bytes otherwise. Pagination and the row walker both cut with it.

// Returns the position in line nCount characters after nPos: code points when bUtf8, bytes
// otherwise; the line's end at most.
std::size_t AdvanceCharacters(std::string_view line, std::size_t nPos, std::size_t nCount,
                              bool bUtf8);
