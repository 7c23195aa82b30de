#pragma once

#include "core/syntax/CppLexer.h"

#include <cstdint>
#include <exception>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

// The syntax of a listing, read from the file it came from: the lexer state at the start of
// every file line, found by lexing every line of the file in order, the hidden lines and the
// marker lines included. A listing line is then classified from the state of its file line, so
// that its classes are those it has in the file wherever the listing was cut: after a page
// break, after a hidden portion, after functions left out by the filter.
class CListingSyntax
{
public:
    CListingSyntax() = default;
    CListingSyntax(const CListingSyntax&) = delete;
    CListingSyntax& operator=(const CListingSyntax&) = delete;
    // Waits for a build started by StartBuild.
    ~CListingSyntax();

    // Lexes every line of the file's bytes, split as the loader splits them, and records the
    // state at the start of each; replaces what was recorded before. Linear in the bytes. A
    // large file is lexed in nPieces pieces on as many threads (by its size when 0), each
    // from the clear state, then each piece again from the state the one before it left, as
    // far as the two readings differ: the same states as one reading of the whole file.
    void Build(std::string_view source, unsigned nPieces = 0);
    // Builds as Build does, on a thread of its own when one can be made (inline otherwise), so
    // that the caller goes on meanwhile; the bytes must stay valid until WaitBuilt returns.
    // Nothing else may be called before WaitBuilt.
    void StartBuild(std::string_view source);
    // Waits for the build StartBuild began (at once without one) and throws again what it
    // threw; safe to call from several threads, and again.
    void WaitBuilt();
    // Forgets every state.
    void Clear();
    // Returns the number of file lines recorded.
    std::uint32_t FileLineCount() const { return m_pieceEnds.empty() ? 0 : m_pieceEnds.back(); }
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
    std::thread m_building;     // the build StartBuild began, until WaitBuilt joins it
    std::mutex m_waiting;       // held while the build is joined
    std::exception_ptr m_error; // what the build threw
    CCppLexer m_lexer;
    struct CPiece;
    // The state at the start of every file line, in pieces of the file as Build read them:
    // piece i holds the lines after m_pieceEnds[i - 1] (0 for the first), to m_pieceEnds[i].
    std::vector<std::vector<CLexState>> m_states;
    std::vector<std::uint32_t> m_pieceEnds;
    std::vector<std::uint32_t> m_hideMarkers; // file lines that open a hidden portion, ascending
};
