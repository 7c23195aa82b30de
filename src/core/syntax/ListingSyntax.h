#pragma once

#include "core/syntax/CppLexer.h"

#include <cstdint>
#include <string_view>
#include <vector>

// The syntax of a listing, read from the file it came from: the lexer state at the start of
// every file line, found by lexing every line of the file in order, the hidden lines and the
// marker lines included. A listing line is then classified from the state of its file line, so
// that its classes are those it has in the file wherever the listing was cut: after a page
// break, after a hidden portion, after functions left out by the filter.
class CListingSyntax
{
public:
    // Lexes every line of the file's bytes, split as the loader splits them, and records the
    // state at the start of each; replaces what was recorded before. Linear in the bytes.
    void Build(std::string_view source);
    // Forgets every state.
    void Clear();
    // Returns the number of file lines recorded.
    std::uint32_t FileLineCount() const { return static_cast<std::uint32_t>(m_states.size()); }
    // Returns the lexer state at the start of file line nFileLine (counted from 1); the clear
    // state outside the recorded lines.
    CLexState StateAt(std::uint32_t nFileLine) const;
    // Writes the class of each byte of the listing line text, which came from file line
    // nFileLine, into pClasses (text.size() entries): the line as the lexer reads it from its
    // file line's state. The notice that stands for a hidden portion is Plain throughout.
    void ClassifyLine(std::string_view text, std::uint32_t nFileLine, ESyntaxClass* pClasses);
    // Classifies as the other ClassifyLine does, with a lexer of the caller's: a copy of
    // Lexer() made once Build has run knows every raw-string delimiter the states name, so that
    // with one copy each, several threads classify lines of the listing at once.
    void ClassifyLine(CCppLexer& lexer, std::string_view text, std::uint32_t nFileLine,
                      ESyntaxClass* pClasses) const;
    // Returns the lexer, for reading states it gave.
    const CCppLexer& Lexer() const { return m_lexer; }

private:
    CCppLexer m_lexer;
    std::vector<CLexState> m_states;          // at the start of file line i + 1
    std::vector<std::uint32_t> m_hideMarkers; // file lines that open a hidden portion, ascending
};
