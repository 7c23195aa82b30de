#include "core/paging/Emphasis.h"

#include "core/settings/LayoutSettings.h"
#include "core/syntax/ListingSyntax.h"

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
    m_runs.clear();
    if (text.empty())
        return {};
    if (m_classes.size() < text.size())
        m_classes.resize(text.size());
    syntax.ClassifyLine(text, nFileLine, m_classes.data());
    // The look of each class, worked out once for the line.
    CTextStyle looks[kSyntaxClassCount];
    for (int i = 0; i < kSyntaxClassCount; ++i)
        looks[i] = EmphasisStyle(static_cast<ESyntaxClass>(i), nEmphasis);
    std::size_t nStart = 0;
    CTextStyle current = looks[static_cast<int>(m_classes[0])];
    for (std::size_t i = 1; i < text.size(); ++i)
    {
        const CTextStyle& look = looks[static_cast<int>(m_classes[i])];
        // A blank keeps the run it stands in: only its colour could differ, which it never shows.
        if (look == current || text[i] == ' ')
            continue;
        m_runs.push_back({i - nStart, current});
        nStart = i;
        current = look;
    }
    m_runs.push_back({text.size() - nStart, current});
    return m_runs;
}
