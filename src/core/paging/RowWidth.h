#pragma once

#include <cstddef>
#include <string_view>

// The columns a listing line takes, and how wrapped rows are cut by them. A character takes two
// columns when it is East Asian Wide or Fullwidth (CJK ideographs, kana, Hangul, fullwidth forms,
// the emoji shown as pictures), one otherwise; a line that does not read as UTF-8 is read as
// Windows-1252, one column a byte. Pagination, the row walker and the text export all count so.

// Returns the columns that code point c takes: 2 for a wide character, 1 otherwise.
int CharacterColumns(char32_t c);

// What counting a line's columns finds.
struct CLineWidth
{
    int m_nColumns = 0;   // the columns it takes (DisplayWidth)
    bool m_bUtf8 = true;  // whether it reads as UTF-8 (IsValidUtf8)
    bool m_bWide = false; // whether one of its characters takes two columns
};

// Returns the columns of text, its reading and whether it holds wide characters.
CLineWidth MeasureLine(std::string_view text);

// Returns the columns that text takes: its characters when it is valid UTF-8, wide ones counted
// twice, and its bytes otherwise.
int DisplayWidth(std::string_view text);

// Returns where a row of at most nColumns columns that starts at line[nPos] ends: code points
// when bUtf8 (the caller checked the line with IsValidUtf8), bytes otherwise. A row holds at
// least one character, a wide one included when nColumns is 1, unless nColumns is 0; the
// line's end at most.
std::size_t AdvanceColumns(std::string_view line, std::size_t nPos, std::size_t nColumns,
                           bool bUtf8);

// How the rows of a wrapped line are cut: rows of at most m_nColumns columns, each row after the
// first indented by m_nIndent columns and so holding m_nColumns - m_nIndent.
struct CLineWrap
{
    std::size_t m_nColumns = 0;
    std::size_t m_nIndent = 0;
    bool m_bUtf8 = true; // whether the line reads as UTF-8 (IsValidUtf8)
};

// Returns the wrap of line, read as UTF-8 when bUtf8, in rows of nColumns columns: its
// continuation rows stand under its own indentation (the blanks it begins with) plus two
// columns, at most half of nColumns, so that at least half the width remains for the text.
CLineWrap LineWrap(std::string_view line, std::size_t nColumns, bool bUtf8);

// Returns where the row of a wrapped line that starts at line[nPos] ends: the line's first row
// (nPos 0) holds wrap.m_nColumns columns, a continuation row its indentation less. When the line
// goes on beyond the row, the cut falls after the last blank or punctuation mark of the row's
// last 16 columns, never between two marks (so that "->" or "&&" stays whole), or before a
// blank that ends the row; else at the row's edge (AdvanceColumns). A row holds a character at
// least; the line's end at most.
std::size_t WrapRowEnd(std::string_view line, std::size_t nPos, const CLineWrap& wrap);
