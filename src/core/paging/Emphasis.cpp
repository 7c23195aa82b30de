#include "core/paging/Emphasis.h"

#include "core/listing/Markers.h"
#include "core/settings/LayoutSettings.h"
#include "core/syntax/ListingSyntax.h"

#include <cstring>

namespace
{
bool IsDirectiveBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

bool IsWordByte(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           u >= 0x80;
}

// Classes the bytes of a directive the lexer read as Preprocessor as code, but for its head:
// the introducer ("#" or "%:") and the directive's name (blanks between them included) keep
// their class on the line that opens the directive; the rest of it and its continuation lines
// become names, keywords and numbers as elsewhere. Its comments and literals the lexer classed
// already. bContinued says that the line continues a directive, so holds no head.
void ClassDirectiveBodyAsCode(std::string_view text, bool bContinued, ESyntaxClass* pClasses)
{
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && pClasses[i] != ESyntaxClass::Preprocessor)
        ++i;
    if (i == n)
        return;
    if (!bContinued && (text[i] == '#' || text[i] == '%'))
    {
        i += text[i] == '#' ? std::size_t{1} : std::size_t{2};
        while (i < n && IsDirectiveBlank(text[i]) && pClasses[i] == ESyntaxClass::Preprocessor)
            ++i;
        while (i < n && IsWordByte(text[i]) && pClasses[i] == ESyntaxClass::Preprocessor)
            ++i;
    }
    while (i < n)
    {
        if (pClasses[i] != ESyntaxClass::Preprocessor)
        {
            ++i;
            continue;
        }
        std::size_t nEnd = i + 1;
        ESyntaxClass eClass = ESyntaxClass::Plain;
        const auto u = static_cast<unsigned char>(text[i]);
        if (IsWordByte(text[i]))
        {
            while (nEnd < n && IsWordByte(text[nEnd]) &&
                   pClasses[nEnd] == ESyntaxClass::Preprocessor)
                ++nEnd;
            eClass = u >= '0' && u <= '9' ? ESyntaxClass::Number
                                          : CCppLexer::KeywordClass(text.substr(i, nEnd - i));
        }
        std::memset(pClasses + i, static_cast<int>(eClass), nEnd - i);
        i = nEnd;
    }
}

// Classes a line of the program's own notices (the lines that stand for lines left out) as
// Plain: no comment of the source, it reads in the regular face. A line the lexer read as a
// comment from its first byte and that begins as the notices do is one.
bool ClassNoticeAsPlain(std::string_view text, ESyntaxClass* pClasses)
{
    if (!text.starts_with(kNoticePrefix) || pClasses[0] != ESyntaxClass::Comment)
        return false;
    std::memset(pClasses, static_cast<int>(ESyntaxClass::Plain), text.size());
    return true;
}
} // namespace

CTextStyle EmphasisStyle(ESyntaxClass eClass, int nEmphasis)
{
    if (nEmphasis != EMPHASIS_BOLD && nEmphasis != EMPHASIS_COLOR)
        return {};
    const bool bColor = nEmphasis == EMPHASIS_COLOR;
    switch (eClass)
    {
    case ESyntaxClass::Keyword:
    case ESyntaxClass::TypeKeyword:
        return {true, false, bColor ? 0x1A3A8Bu : 0u};
    case ESyntaxClass::Preprocessor:
        return {true, false, bColor ? 0x5E2A6Eu : 0u};
    case ESyntaxClass::Comment:
        return {false, true, bColor ? 0x2F5F2Fu : 0u};
    case ESyntaxClass::Literal:
        return {false, false, bColor ? 0x8B1A1Au : 0u};
    case ESyntaxClass::Plain:
    case ESyntaxClass::Number:
        break;
    }
    return {};
}

std::span<const CTextRun> CEmphasisRuns::Cut(CListingSyntax& syntax, std::string_view text,
                                             std::uint32_t nFileLine, int nEmphasis)
{
    m_lastCut = {};
    m_runs.clear();
    if (text.empty())
        return {};
    if (m_classes.size() < text.size())
        m_classes.resize(text.size());
    syntax.ClassifyLine(text, nFileLine, m_classes.data());
    LightenClasses(syntax, text, nFileLine);
    return CutClassified(text, nEmphasis);
}

std::span<const CTextRun> CEmphasisRuns::Cut(const CListingSyntax& syntax, CCppLexer& lexer,
                                             std::string_view text, std::uint32_t nFileLine,
                                             int nEmphasis)
{
    // A line of megabytes goes on over hundreds of pages, each of which cuts it: the runs cut
    // for the page before stand, so that the pages of one line cost one reading of it, not one
    // each. The listing's lines do not change while its pages are composed.
    const CLastCut cut{&syntax, text.data(), text.size(), nFileLine, nEmphasis};
    if (text.size() >= kReusedLineBytes && cut == m_lastCut)
        return m_runs;
    m_lastCut = {};
    m_runs.clear();
    if (text.empty())
        return {};
    if (m_classes.size() < text.size())
        m_classes.resize(text.size());
    syntax.ClassifyLine(lexer, text, nFileLine, m_classes.data());
    LightenClasses(syntax, text, nFileLine);
    CutClassified(text, nEmphasis);
    if (text.size() >= kReusedLineBytes)
        m_lastCut = cut;
    return m_runs;
}

void CEmphasisRuns::LightenClasses(const CListingSyntax& syntax, std::string_view text,
                                   std::uint32_t nFileLine)
{
    ESyntaxClass* const pClasses = m_classes.data();
    if (ClassNoticeAsPlain(text, pClasses))
        return;
    // Only a line a directive opens or continues holds Preprocessor bytes; the others are left
    // as they are without asking for their state.
    if (std::memchr(pClasses, static_cast<int>(ESyntaxClass::Preprocessor), text.size()) == nullptr)
        return;
    const bool bContinued = (syntax.StateAt(nFileLine).m_nFlags & CLexState::Directive) != 0;
    ClassDirectiveBodyAsCode(text, bContinued, pClasses);
}

std::span<const CTextRun> CEmphasisRuns::CutClassified(std::string_view text, int nEmphasis)
{
    // The look of each class, worked out once for each emphasis; classes of one look share an
    // index, which is all the loop below compares.
    if (nEmphasis != m_nEmphasis)
    {
        m_nEmphasis = nEmphasis;
        m_nLooks = 0;
        for (int i = 0; i < kSyntaxClassCount; ++i)
        {
            const CTextStyle look = EmphasisStyle(static_cast<ESyntaxClass>(i), nEmphasis);
            int nLook = 0;
            while (nLook < m_nLooks && !(m_looks[static_cast<std::size_t>(nLook)] == look))
                ++nLook;
            if (nLook == m_nLooks)
                m_looks[static_cast<std::size_t>(m_nLooks++)] = look;
            m_lookOfClass[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(nLook);
        }
    }
    auto lookAt = [this](std::size_t i)
    { return m_lookOfClass[static_cast<std::size_t>(m_classes[i])]; };
    // Blanks show no face: they join the run they stand in, and those that begin the line the
    // first run after them, so that an indentation costs no change of face.
    std::size_t nFirst = 0;
    while (nFirst < text.size() && text[nFirst] == ' ')
        ++nFirst;
    if (nFirst == text.size())
        nFirst = 0;
    std::size_t nStart = 0;
    std::uint8_t nCurrent = lookAt(nFirst);
    for (std::size_t i = nFirst + 1; i < text.size(); ++i)
    {
        const std::uint8_t nLook = lookAt(i);
        if (nLook == nCurrent || text[i] == ' ')
            continue;
        m_runs.push_back({i - nStart, m_looks[nCurrent]});
        nStart = i;
        nCurrent = nLook;
    }
    m_runs.push_back({text.size() - nStart, m_looks[nCurrent]});
    return m_runs;
}

void CPageEmphasis::Clear(int nFirstLine)
{
    m_nFirst = nFirstLine;
    m_ends.resize(1);
    m_runs.clear();
}

void CPageEmphasis::Add(std::span<const CTextRun> runs)
{
    m_runs.insert(m_runs.end(), runs.begin(), runs.end());
    m_ends.push_back(m_runs.size());
}

void CPageEmphasis::AddPart(std::span<const CTextRun> runs, std::size_t nFrom, std::size_t nTo)
{
    std::size_t nRunStart = 0;
    std::size_t i = 0;
    for (; i < runs.size() && nRunStart + runs[i].m_nLength <= nFrom; ++i)
        nRunStart += runs[i].m_nLength;
    if (nRunStart > 0)
        m_runs.push_back({nRunStart, {}});
    for (; i < runs.size() && nRunStart < nTo; ++i)
    {
        m_runs.push_back(runs[i]);
        nRunStart += runs[i].m_nLength;
    }
    m_ends.push_back(m_runs.size());
}

std::span<const CTextRun> CPageEmphasis::Runs(int nLine) const
{
    if (nLine < m_nFirst || static_cast<std::size_t>(nLine - m_nFirst) + 1 >= m_ends.size())
        return {};
    const auto i = static_cast<std::size_t>(nLine - m_nFirst);
    return std::span<const CTextRun>(m_runs).subspan(m_ends[i], m_ends[i + 1] - m_ends[i]);
}
