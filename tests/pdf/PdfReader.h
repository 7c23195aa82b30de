#pragma once

#include <string>
#include <string_view>
#include <vector>

// A reading of a PDF file of the exports that owes nothing to the writer: its objects parsed
// from the bytes, its streams inflated, each page's content stream run through the text
// operators a PDF reader applies (BT ET Td TD Tm T* TL Tf Tj TJ ' " cm q Q), every glyph placed
// with the widths of its font and named through the font's encoding or its ToUnicode map.

// One glyph drawn on a page.
struct CPlacedGlyph
{
    double m_dX = 0;       // its origin on the baseline, in twips from the paper's left edge
    double m_dY = 0;       // the baseline, in twips down from the paper's top edge
    double m_dAdvance = 0; // in twips
    double m_dSize = 0;    // the font size, in twips
    std::u32string m_text; // what the text layer says it stands for
};

// One page: its paper (the media box) and its glyphs in the order drawn.
struct CReadPage
{
    double m_dWidth = 0; // twips
    double m_dHeight = 0;
    std::vector<CPlacedGlyph> m_glyphs;
};

// Reads every page of the file's bytes, in the page tree's order; returns false and says why
// in *pError when the file cannot be read that far.
bool ReadPdfPages(std::string_view file, std::vector<CReadPage>& pages, std::string* pError);
