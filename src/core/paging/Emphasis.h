#pragma once

#include "core/paging/DrawSurface.h"
#include "core/syntax/CppLexer.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

class CListingSyntax;

// Returns the look of a class of bytes under an emphasis (EMPHASIS_*): for paper in black and
// white, keywords, type keywords and directives bold and comments italic, literals and numbers
// plain; in colour, the same faces with dark tones that stay readable printed in grey
// (keywords dark blue, directives dark purple, comments dark green, literals dark red). No
// emphasis, or an unknown one, is plain.
CTextStyle EmphasisStyle(ESyntaxClass eClass, int nEmphasis);

// Cuts listing lines into runs of styles; its buffers are kept from line to line.
class CEmphasisRuns
{
public:
    // Returns the runs of the listing line text, which came from file line nFileLine, classed
    // by the syntax and styled by the emphasis; consecutive classes of one look make one run.
    // The runs stay valid until the next call.
    std::span<const CTextRun> Cut(CListingSyntax& syntax, std::string_view text,
                                  std::uint32_t nFileLine, int nEmphasis);

private:
    std::vector<ESyntaxClass> m_classes;
    std::vector<CTextRun> m_runs;
    int m_nEmphasis = -1; // the emphasis the looks below were worked out for
    int m_nLooks = 0;
    std::array<CTextStyle, kSyntaxClassCount> m_looks{};         // the different looks
    std::array<std::uint8_t, kSyntaxClassCount> m_lookOfClass{}; // index in m_looks by class
};
