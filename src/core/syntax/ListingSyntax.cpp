#include "core/syntax/ListingSyntax.h"

#include "core/io/ShareWork.h"
#include "core/listing/LineReader.h"
#include "core/listing/Markers.h"

#include <algorithm>
#include <cstring>
#include <system_error>

CListingSyntax::~CListingSyntax()
{
    if (m_building.joinable())
        m_building.join();
}

void CListingSyntax::StartBuild(std::string_view source)
{
    if (m_building.joinable())
        m_building.join();
    m_error = nullptr;
    auto build = [this, source]
    {
        try
        {
            Build(source);
        }
        catch (...)
        {
            m_error = std::current_exception();
        }
    };
    try
    {
        m_building = std::thread(build);
    }
    catch (const std::system_error&)
    {
        build();
    }
}

void CListingSyntax::WaitBuilt()
{
    std::lock_guard lock(m_waiting);
    if (m_building.joinable())
        m_building.join();
    if (m_error)
        std::rethrow_exception(m_error);
}

void CListingSyntax::Clear()
{
    m_states.clear();
    m_states.shrink_to_fit();
    m_pieceEnds.clear();
    m_hideMarkers.clear();
}

namespace
{
// Reads every line of the bytes from state with the lexer, adding the state at the start of
// each line to states and the number of each line that opens a hidden portion, counted from
// 1 at the first line of the bytes, to hideMarkers; returns the state after the last line.
CLexState ReadLines(CCppLexer& lexer, std::string_view bytes, CLexState state,
                    std::vector<CLexState>& states, std::vector<std::uint32_t>& hideMarkers)
{
    states.reserve(CLineReader::CountLinesAtMost(bytes));
    CLineReader reader(bytes);
    std::string_view line;
    while (reader.ReadString(line))
    {
        states.push_back(state);
        if (MarkerOf(line) == EMarker::Hide)
            hideMarkers.push_back(static_cast<std::uint32_t>(states.size()));
        state = lexer.Skip(state, line);
    }
    return state;
}
} // namespace

// A piece of the file's lines, cut after a line feed, read on a thread of its own.
struct CListingSyntax::CPiece
{
    std::string_view m_bytes;
    // Whether the piece was read ahead from the clear state: only without a raw string's
    // opening, so that the lexer of its thread names no delimiter and its states stand for
    // the file's lexer's.
    bool m_bAhead = false;
    std::vector<CLexState> m_states;          // at the start of each of its lines
    std::vector<std::uint32_t> m_hideMarkers; // its lines (from 1) that open a hidden portion
    CLexState m_end;                          // read ahead: the state after its last line
    std::exception_ptr m_error;

    void ReadAhead()
    {
        try
        {
            m_bAhead = m_bytes.find("R\"") == std::string_view::npos;
            CCppLexer lexer;
            if (m_bAhead)
                m_end = ReadLines(lexer, m_bytes, CLexState(), m_states, m_hideMarkers);
        }
        catch (...)
        {
            m_error = std::current_exception();
        }
    }
};

void CListingSyntax::Build(std::string_view source, unsigned nPieces)
{
    Clear();
    // Pieces of about kPieceBytes at least, at most kMaxPieces, each ending after a line feed
    // (or at the file's end).
    constexpr std::size_t kPieceBytes = std::size_t{1} << 19;
    constexpr unsigned kMaxPieces = 8;
    if (nPieces == 0)
        nPieces = static_cast<unsigned>(std::min<std::size_t>(
            kMaxPieces, std::max<std::size_t>(1, source.size() / kPieceBytes)));
    std::vector<CPiece> pieces(std::max(1u, nPieces));
    std::size_t nBegin = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i)
    {
        std::size_t nEnd = source.size();
        if (i + 1 < pieces.size())
        {
            const std::size_t nFeed =
                source.find('\n', std::max(nBegin, source.size() / pieces.size() * (i + 1)));
            nEnd = nFeed == std::string_view::npos ? source.size() : nFeed + 1;
        }
        pieces[i].m_bytes = source.substr(nBegin, nEnd - nBegin);
        nBegin = nEnd;
    }
    if (pieces.size() > 1)
    {
        // The pieces are read ahead on threads, the first on this one; a thread that cannot be
        // made leaves its pieces to this one.
        ShareWork(
            static_cast<unsigned>(pieces.size()), pieces.size() - 1, [&] { pieces[0].ReadAhead(); },
            [&](std::size_t i) { pieces[i + 1].ReadAhead(); });
        for (const CPiece& piece : pieces)
            if (piece.m_error)
                std::rethrow_exception(piece.m_error);
    }

    // In the file's order, each piece from the state the last one left: a piece with a raw
    // string, or one not read ahead, is read now by the file's lexer, which names the
    // delimiters in the file's order; one read ahead is read again only until its states meet
    // those read ahead, the same from there on.
    CLexState state;
    std::uint32_t nLines = 0;
    m_states.reserve(pieces.size());
    for (CPiece& piece : pieces)
    {
        if (!piece.m_bAhead)
            state = ReadLines(m_lexer, piece.m_bytes, state, piece.m_states, piece.m_hideMarkers);
        else
        {
            CLineReader reader(piece.m_bytes);
            std::string_view line;
            std::size_t nLine = 0;
            for (; nLine < piece.m_states.size() && state != piece.m_states[nLine]; ++nLine)
            {
                reader.ReadString(line);
                piece.m_states[nLine] = state;
                state = m_lexer.Skip(state, line);
            }
            // The states met: the piece ends as it was read ahead.
            if (nLine < piece.m_states.size())
                state = piece.m_end;
        }
        for (const std::uint32_t nMarker : piece.m_hideMarkers)
            m_hideMarkers.push_back(nLines + nMarker);
        nLines += static_cast<std::uint32_t>(piece.m_states.size());
        m_pieceEnds.push_back(nLines);
        m_states.push_back(std::move(piece.m_states));
    }
}

CLexState CListingSyntax::StateAt(std::uint32_t nFileLine) const
{
    if (nFileLine == 0 || nFileLine > FileLineCount())
        return {};
    std::size_t i = 0;
    while (nFileLine > m_pieceEnds[i])
        ++i;
    return m_states[i][nFileLine - 1 - (i > 0 ? m_pieceEnds[i - 1] : 0)];
}

void CListingSyntax::ClassifyLine(std::string_view text, std::uint32_t nFileLine,
                                  ESyntaxClass* pClasses)
{
    ClassifyLine(m_lexer, text, nFileLine, pClasses);
}

void CListingSyntax::ClassifyLine(CCppLexer& lexer, std::string_view text, std::uint32_t nFileLine,
                                  ESyntaxClass* pClasses) const
{
    if (text == kHiddenPortionNotice &&
        std::binary_search(m_hideMarkers.begin(), m_hideMarkers.end(), nFileLine))
    {
        std::memset(pClasses, static_cast<int>(ESyntaxClass::Plain), text.size());
        return;
    }
    lexer.Classify(StateAt(nFileLine), text, pClasses);
}
