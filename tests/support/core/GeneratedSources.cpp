/*
 * Produces pseudo-random source text and layout settings for tests, and splits a page of exported
 * text back into rows of number and text. GenerateSource builds each line from tokens that
 * AppendToken draws in one encoding per line, while GeneratedLayout derives most settings from the
 * case number and draws the rest. Both advance the caller's generator, so the same starting state
 * and the same order of calls give the same output. In the other direction, TextExportRows takes a
 * page from the composer and hands it to TextRowsOfPage, which decodes each row with DecodedLine.
 */
#include "support/core/GeneratedSources.h"

#include "core/io/Utf8.h"
#include "core/listing/LineDecoding.h"
#include "core/paging/BrevoliLayout.h"
#include "core/paging/PageComposer.h"

#include <algorithm>
#include <array>
#include <utility>

namespace
{
// Ranges of code points outside Windows-1252 that a line may draw from, with some inside it.
constexpr std::array<std::pair<char32_t, char32_t>, 12> kRanges = {{
    {0x0391, 0x03C9},   // Greek
    {0x0410, 0x044F},   // Cyrillic
    {0x4E00, 0x4FFF},   // CJK
    {0x2190, 0x21FF},   // arrows
    {0x2500, 0x257F},   // box drawing
    {0x1F600, 0x1F64F}, // emoji
    {0x2200, 0x22FF},   // mathematical operators (≤, ∀)
    {0x2713, 0x2718},   // check marks
    {0x00C0, 0x00FF},   // accented letters, inside Windows-1252
    {0x20AC, 0x20AC},   // the euro sign, inside Windows-1252 from another block
    {0x201C, 0x201E},   // quotation marks, inside Windows-1252
    {0x00A0, 0x00A0},   // the no-break space
}};

constexpr std::string_view kWords[] = {
    "int", "return", "x",  "std::string", "if",    "(",   ")",  "{",   "}", ";",  "/*", "*/",
    "//",  "a1",     "==", "0x7F",        "\"s\"", "'c'", "->", "[i]", "#", "\\", "%d", "fin"};

// Gives 0 to nCount - 1; nCount must be positive, since it is the divisor. Each call uses up one
// draw, so adding, removing or reordering calls changes everything generated afterwards from the
// same seed.
int Pick(std::mt19937& random, int nCount)
{
    return static_cast<int>(random() % static_cast<unsigned>(nCount));
}

// A token of the given kind of line: ASCII, Windows-1252 bytes or UTF-8.
void AppendToken(std::string& strLine, std::mt19937& random, int nEncoding)
{
    const int nKind = Pick(random, 10);
    if (nKind <= 3 || nEncoding == 0)
    {
        // An ASCII line ends up here for all ten kinds, the other encodings for four in ten, so
        // they too are largely plain code.
        strLine += kWords[Pick(random, static_cast<int>(std::size(kWords)))];
        return;
    }
    if (nKind == 4)
    {
        strLine += Pick(random, 2) == 0 ? "\t" : "  ";
        return;
    }
    if (nEncoding == 1)
    {
        // Windows-1252: any byte from 0x80 up, the no-break space and the soft hyphen often.
        const int nByte = nKind == 5 ? 0xA0 : nKind == 6 ? 0xAD : 0x80 + Pick(random, 0x80);
        strLine += static_cast<char>(nByte);
        return;
    }
    if (nKind == 5)
    {
        AppendUtf8CodePoint(strLine, Pick(random, 2) == 0 ? 0x00A0 : 0x00AD);
        return;
    }
    if (nKind == 6)
    {
        // A letter and a combining mark or two.
        strLine += static_cast<char>('a' + Pick(random, 26));
        // Starts at 0 or 1 and runs down through 0, giving one or two marks from U+0300 to U+036F.
        for (int i = Pick(random, 2); i >= 0; --i)
            AppendUtf8CodePoint(strLine, 0x0300 + static_cast<char32_t>(Pick(random, 0x70)));
        return;
    }
    // Ranges are equally likely whatever their size, so the lone euro sign comes up as often as
    // the whole CJK range. The ends are inclusive, hence the + 1 below: for the euro sign it makes
    // the count 1, not 0.
    const auto& range = kRanges[static_cast<std::size_t>(Pick(random, kRanges.size()))];
    for (int i = Pick(random, 4); i >= 0; --i)
        AppendUtf8CodePoint(
            strLine, range.first + static_cast<char32_t>(Pick(
                                       random, static_cast<int>(range.second - range.first + 1))));
}
} // namespace

std::string DecodedLine(std::string_view bytes)
{
    std::string strOut;
    // Validity is judged once for the whole line: a single malformed sequence changes how all its
    // bytes are read.
    const bool bUtf8 = IsValidUtf8(bytes);
    std::size_t nPos = 0;
    while (nPos < bytes.size())
        AppendUtf8CodePoint(strOut, NextCodePoint(bytes, nPos, bUtf8));
    return strOut;
}

std::string GenerateSource(std::mt19937& random)
{
    std::string strSource;
    const int nLines = Pick(random, 4) == 0 ? Pick(random, 8) : Pick(random, 160);
    for (int nLine = 0; nLine < nLines; ++nLine)
    {
        std::string strLine;
        const int nKind = Pick(random, 20);
        if (nKind == 0)
            strLine.clear(); // a run of blank lines, below
        else if (nKind == 1)
            strLine = Pick(random, 2) == 0 ? "////" : "  ////  ";
        else if (nKind == 2)
            strLine = "//--";
        else if (nKind == 3)
            strLine = "//++";
        else if (nKind == 4)
            strLine = " \t  ";
        else
        {
            // Mostly short lines, some long enough to leave the paper.
            const int nTokens = nKind == 5 ? 60 + Pick(random, 200) : 1 + Pick(random, 14);
            // 0: ASCII, 1: Windows-1252, 2: UTF-8; mixed ones come out of 1 (a UTF-8 sequence
            // among other bytes is Windows-1252 then).
            const int nEncoding = Pick(random, 3);
            strLine.append(static_cast<std::size_t>(Pick(random, 3) * 4), ' ');
            for (int i = 0; i < nTokens; ++i)
            {
                if (i > 0 && Pick(random, 3) != 0)
                    strLine += ' ';
                AppendToken(strLine, random, nEncoding);
            }
            if (nEncoding == 1 && Pick(random, 4) == 0)
                AppendUtf8CodePoint(strLine, 0x2192);
        }
        strSource += strLine;
        strSource += Pick(random, 10) == 0 ? "\r\n" : "\n";
        // The blank line already added plus 0 to 4 more gives a run of one to five, so a source
        // can have more than nLines lines.
        if (nKind == 0)
            strSource.append(static_cast<std::size_t>(Pick(random, 5)), '\n');
    }
    if (!strSource.empty() && Pick(random, 6) == 0)
        strSource.pop_back(); // no line end after the last line
    return strSource;
}

// The divisors 1, 2, 6, 12 and 24 make nCase a mixed-radix number, so 48 consecutive non-negative
// cases cover every combination of paper, binding, header, footer and line numbers. Case 31, for
// example, gives Letter, binding 0, no header, a footer and line numbers.
CGeneratedLayout GeneratedLayout(int nCase, std::mt19937& random)
{
    static constexpr int kLimits[] = {66, 66, 40, 100, 60, 1, 3, 17, 150};
    CGeneratedLayout layout;
    CLayoutSettings& settings = layout.m_settings;
    layout.m_bLetter = nCase % 2 != 0;
    settings.m_nBinding = (nCase / 2) % 3;
    settings.m_bHeader = (nCase / 6) % 2 == 0 ? 1 : 0;
    settings.m_bFooter = (nCase / 12) % 2 == 0 ? 1 : 0;
    settings.m_bLineNumbers = (nCase / 24) % 2;
    settings.m_nLinesPerPage = kLimits[Pick(random, static_cast<int>(std::size(kLimits)))];
    settings.m_nBreakMode = Pick(random, 4);
    if (Pick(random, 3) == 0)
    {
        settings.m_bIdentification = 1;
        settings.m_strIdentification = "\xC3\x89quipe \xE2\x86\x92 \xCE\xB1\xCE\xB2";
    }
    return layout;
}

std::vector<CTextRow> TextExportRows(const CBrevoliLayout& layout, int nPage)
{
    std::string strPage;
    layout.Composer().AppendPageText(nPage, strPage);
    // A leading form feed would otherwise count as part of the page's first line.
    if (!strPage.empty() && strPage.front() == '\f')
        strPage.erase(0, 1);
    return TextRowsOfPage(strPage, layout.m_settings,
                          layout.m_settings.m_bLineNumbers ? LineNumberDigits(layout.m_pDoc) : 0);
}

std::vector<CTextRow> TextRowsOfPage(std::string_view page, const CLayoutSettings& settings,
                                     int nDigits)
{
    std::vector<std::string_view> lines;
    for (std::size_t nStart = 0; nStart < page.size();)
    {
        const std::size_t nEnd = page.find('\n', nStart);
        // Without a further '\n', nEnd is npos and substr cuts the huge length down to the rest of
        // the page. A final '\n' adds no empty line, because the loop then stops at the page's
        // end.
        lines.push_back(page.substr(nStart, nEnd - nStart));
        if (nEnd == std::string_view::npos)
            break;
        nStart = nEnd + 1;
    }
    const std::size_t nFirst = std::min<std::size_t>(lines.size(), settings.m_bHeader ? 2 : 0);
    // With header and footer on, 60 lines leave indexes 2 to 58, which is 57 rows. The max keeps a
    // page holding nothing but header lines from ending before it starts.
    const std::size_t nEnd = std::max(nFirst, lines.size() - (settings.m_bFooter ? 1 : 0));
    const auto nWidth = static_cast<std::size_t>(std::max(0, nDigits));
    std::vector<CTextRow> rows;
    for (std::size_t i = nFirst; i < nEnd; ++i)
    {
        std::string_view line = lines[i];
        CTextRow row;
        if (nWidth > 0)
        {
            std::string_view number = line.substr(0, nWidth);
            number.remove_prefix(std::min(number.find_first_not_of(' '), number.size()));
            row.m_strNumber = number;
            // Drops the number column and the one separator after it: with nDigits 3, "  7 int x;"
            // gives number "7" and text "int x;". The min covers lines shorter than that.
            line.remove_prefix(std::min(line.size(), nWidth + 1));
        }
        row.m_strText = DecodedLine(line);
        rows.push_back(std::move(row));
    }
    return rows;
}
