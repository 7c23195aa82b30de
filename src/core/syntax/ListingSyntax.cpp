#include "core/syntax/ListingSyntax.h"

#include "core/listing/BrevoliDoc.h"
#include "core/listing/LineReader.h"

#include <algorithm>
#include <cstring>

namespace
{
// Returns whether the line, without its blanks, is the marker that opens a hidden portion, as
// the loader reads it.
bool IsHideMarker(std::string_view line)
{
    auto blank = [](char c)
    { return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t'; };
    std::size_t nEnd = line.size();
    while (nEnd > 0 && blank(line[nEnd - 1]))
        --nEnd;
    if (nEnd < 4 || line.substr(nEnd - 4, 4) != "//--")
        return false;
    for (std::size_t i = 0; i + 4 < nEnd; ++i)
    {
        if (!blank(line[i]))
            return false;
    }
    return true;
}
} // namespace

void CListingSyntax::Clear()
{
    m_states.clear();
    m_states.shrink_to_fit();
    m_hideMarkers.clear();
}

void CListingSyntax::Build(std::string_view source)
{
    Clear();
    m_states.reserve(CLineReader::CountLinesAtMost(source));
    CLineReader reader(source);
    CLexState state;
    std::string_view line;
    while (reader.ReadString(line))
    {
        m_states.push_back(state);
        if (IsHideMarker(line))
            m_hideMarkers.push_back(static_cast<std::uint32_t>(m_states.size()));
        state = m_lexer.Skip(state, line);
    }
}

CLexState CListingSyntax::StateAt(std::uint32_t nFileLine) const
{
    if (nFileLine == 0 || nFileLine > m_states.size())
        return {};
    return m_states[nFileLine - 1];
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
