#pragma once

#include "core/settings/LayoutSettings.h"

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

class CBrevoliLayout;

// Sources made up from a seed for the tests of where the lines land: lines of ASCII, of
// Windows-1252 bytes (every byte from 0x80 to 0xFF), of UTF-8 outside Windows-1252 (Greek,
// Cyrillic, CJK, arrows, box drawing, combining marks, emoji), no-break spaces and soft
// hyphens in both encodings, tabs, runs of blank lines, the listing markers and long lines,
// mixed within a line and from line to line.

// Returns the bytes of one source file made from the generator.
std::string GenerateSource(std::mt19937& random);

// The layout of one generated case: the settings and the paper (Letter when bLetter, else A4).
struct CGeneratedLayout
{
    CLayoutSettings m_settings;
    bool m_bLetter = false;
};

// Returns the layout of case nCase: every combination of binding, paper, header, footer and
// line numbers comes round every 48 cases; the line limit and break mode come from the
// generator.
CGeneratedLayout GeneratedLayout(int nCase, std::mt19937& random);

// One listing row of a page of the text export: the line's file number as the export writes it
// (empty without line numbers) and the line's text, both in UTF-8.
struct CTextRow
{
    std::string m_strNumber;
    std::string m_strText;
};

// Returns the listing rows of page nPage of the layout's text export, in order: the header's
// two lines and the footer's line left out, every row decoded as the PDF writer decodes a
// listing line (valid UTF-8 as UTF-8, anything else as Windows-1252).
std::vector<CTextRow> TextExportRows(const CBrevoliLayout& layout, int nPage);

// Returns the listing rows of one page of a text export (its bytes without the form feed),
// as TextExportRows does, for a layout with those settings and line numbers of nDigits.
std::vector<CTextRow> TextRowsOfPage(std::string_view page, const CLayoutSettings& settings,
                                     int nDigits);

// Returns the text of bytes in UTF-8: valid UTF-8 as it is, anything else read as Windows-1252.
std::string DecodedLine(std::string_view bytes);
