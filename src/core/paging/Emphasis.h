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
// white, keywords, type keywords and directives (their introducer and name) bold and comments
// italic, literals and numbers plain; in colour, the same faces with dark tones that stay readable
// printed in grey (keywords dark blue, directives dark purple, comments dark green, literals dark
// red). No emphasis, or an unknown one, is plain.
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
    // Cuts as the other Cut does, classifying with the caller's lexer (see
    // CListingSyntax::ClassifyLine), so that it may run beside other threads. A line of 64 KiB
    // or more cut again as it was just cut (the same bytes of the listing, for the
    // next page inside it) gives the runs already cut.
    std::span<const CTextRun> Cut(const CListingSyntax& syntax, CCppLexer& lexer,
                                  std::string_view text, std::uint32_t nFileLine, int nEmphasis);

private:
    // Reclasses m_classes for the page: the program's notices plain, and in a directive all
    // but its introducer and name as code (ListingSyntax classes the whole directive alike).
    void LightenClasses(const CListingSyntax& syntax, std::string_view text,
                        std::uint32_t nFileLine);
    // Cuts the runs of the classes in m_classes.
    std::span<const CTextRun> CutClassified(std::string_view text, int nEmphasis);

    // Lines from this size on keep their runs for the next cut of the same line.
    static constexpr std::size_t kReusedLineBytes = std::size_t{1} << 16;
    // What the runs were last cut from, when they may be given again.
    struct CLastCut
    {
        const CListingSyntax* m_pSyntax = nullptr;
        const char* m_pText = nullptr;
        std::size_t m_nSize = 0;
        std::uint32_t m_nFileLine = 0;
        int m_nEmphasis = 0;
        bool operator==(const CLastCut&) const = default;
    };

    std::vector<ESyntaxClass> m_classes;
    std::vector<CTextRun> m_runs;
    CLastCut m_lastCut;
    int m_nEmphasis = -1; // the emphasis the looks below were worked out for
    int m_nLooks = 0;
    std::array<CTextStyle, kSyntaxClassCount> m_looks{};         // the different looks
    std::array<std::uint8_t, kSyntaxClassCount> m_lookOfClass{}; // index in m_looks by class
};

// The runs of styles of the lines a page prints, cut before the page is composed (on another
// thread, say: CPageComposer::CutPageEmphasis), which composition then draws from.
class CPageEmphasis
{
public:
    // Forgets every line; the next line added is nFirstLine.
    void Clear(int nFirstLine);
    // Appends the runs of the next line.
    void Add(std::span<const CTextRun> runs);
    // Appends, as the runs of the next line, those of its runs that cover its bytes nFrom to
    // nTo (a page's rows of a long line), after one plain run that stands for the bytes before
    // them, so that a run keeps its place in the line.
    void AddPart(std::span<const CTextRun> runs, std::size_t nFrom, std::size_t nTo);
    // Returns the runs of listing line nLine, one of those added; empty for any other.
    std::span<const CTextRun> Runs(int nLine) const;

private:
    int m_nFirst = 0;
    std::vector<std::size_t> m_ends{0}; // where the runs of each line end in m_runs
    std::vector<CTextRun> m_runs;
};
