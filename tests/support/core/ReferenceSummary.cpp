/*
 * Builds the French summary of a pagination and the notice naming lines too wide for the page.
 * ReferenceColumns gives the limit that ReferenceLongLines measures against. ReferenceSummary does
 * not fill m_strLongLines, so the notice shows in Printed only once a caller has put it there.
 */
#include "support/core/ReferenceSummary.h"

#include "core/settings/LayoutSettings.h"

#include <algorithm>

namespace
{
// Returns the code points of the line when it is valid UTF-8 (shortest forms, no surrogates,
// nothing past U+10FFFF), or -1.
long long Utf8Length(const std::string& line)
{
    long long nCount = 0;
    for (std::size_t i = 0; i < line.size(); ++nCount)
    {
        const auto c = static_cast<unsigned char>(line[i]);
        std::size_t nMore = 0;
        char32_t nChar = 0;
        char32_t nLeast = 0;
        // C0 and C1 could only begin overlong forms, and F5 upward would pass U+10FFFF, so both
        // fall through to -1. nLeast catches the remaining overlong forms: E0 80 AF decodes to
        // 0x2F, below 0x800.
        if (c < 0x80)
            nMore = 0, nChar = c;
        else if (c >= 0xC2 && c < 0xE0)
            nMore = 1, nChar = c & 0x1F, nLeast = 0x80;
        else if (c >= 0xE0 && c < 0xF0)
            nMore = 2, nChar = c & 0x0F, nLeast = 0x800;
        else if (c >= 0xF0 && c < 0xF5)
            nMore = 3, nChar = c & 0x07, nLeast = 0x10000;
        else
            return -1;
        // i + nMore is the index of the sequence's last byte, so a sequence cut off by the end of
        // the line is rejected before it is read.
        if (i + nMore >= line.size())
            return -1;
        for (std::size_t k = 1; k <= nMore; ++k)
        {
            const auto d = static_cast<unsigned char>(line[i + k]);
            if ((d & 0xC0) != 0x80)
                return -1;
            nChar = (nChar << 6) | (d & 0x3F);
        }
        if (nChar < nLeast || nChar > 0x10FFFF || (nChar >= 0xD800 && nChar <= 0xDFFF))
            return -1;
        i += nMore + 1;
    }
    return nCount;
}
} // namespace

std::string CReferenceSummary::Printed() const
{
    return m_strSpecifiedBreaks + '\n' + m_strAddedBreaks + '\n' + m_strLinesPerPage + '\n' +
           m_strPageCount + '\n' + m_strHeaderFooter + '\n' +
           (m_strLongLines.empty() ? std::string() : m_strLongLines + '\n');
}

int ReferenceColumns(const CLayoutSettings& settings, int nLargestFileLine, int nPaperWidth)
{
    // Each side loses 36 points and a binding 12 more. A width of 612 leaves 540, and 540 * 20480
    // / 110610 rounds down to 99 columns, where an even 5.4 points would give 100.
    const int nRoomPoints = nPaperWidth - 2 * 36 - (settings.m_nBinding != BINDING_NONE ? 12 : 0);
    // A character is 1229 of the face's 2048 units wide: 5.4009 points, a little over 5.4.
    int nColumns = nRoomPoints * 2048 * 10 / (1229 * 90);
    // The number column takes its digits and one space: a largest line of 1200 costs five columns,
    // turning 99 into 94.
    if (settings.m_bLineNumbers != 0)
        nColumns -= static_cast<int>(std::to_string(std::max(nLargestFileLine, 1)).size()) + 1;
    return nColumns;
}

std::string ReferenceLongLines(const CReferenceListing& listing, int nColumns)
{
    int nCount = 0;
    std::string strNamed;
    for (std::size_t i = 0; i < listing.m_lines.size(); ++i)
    {
        const std::string& line = listing.m_lines[i];
        // Counted as the PDF writer reads a line: UTF-8 when the whole line is valid UTF-8.
        const long long nUtf8 = Utf8Length(line);
        const long long nShown = nUtf8 >= 0 ? nUtf8 : static_cast<long long>(line.size());
        if (nShown <= nColumns)
            continue;
        // Counting goes on past five, but only the first five are named, by file line rather than
        // listing index. Seven wide lines give a count of 7, five numbers and an ellipsis.
        if (++nCount <= 5)
            strNamed += (nCount > 1 ? ", " : "") + std::to_string(listing.m_fileLines[i]);
    }
    if (nCount == 0)
        return {};
    return (nCount == 1 ? std::string("1 ligne dépasse")
                        : std::to_string(nCount) + " lignes dépassent") +
           " la largeur de la page : " + strNamed + (nCount > 5 ? ", …" : "");
}

CReferenceSummary ReferenceSummary(const CReferencePages& pages, const CLayoutSettings& settings)
{
    CReferenceSummary summary;
    summary.m_strSpecifiedBreaks =
        "Nombre de sauts de page spécifiés avec //// : " + std::to_string(pages.m_nSpecifiedBreaks);
    summary.m_strAddedBreaks =
        "Nombre de sauts de page ajoutés : " + std::to_string(pages.m_nAddedBreaks);
    summary.m_strLinesPerPage =
        "Nombre maximum de lignes par page : " + std::to_string(settings.m_nLinesPerPage) +
        "\n(en-tête et pied de page non compris)";
    summary.m_strPageCount = "Nombre total de pages : " + std::to_string(pages.m_nPageCount);

    std::string& strText = summary.m_strHeaderFooter;
    // Identification switched on with an empty text reads the same as none.
    if (settings.m_bHeader == 0)
        strText = "En-tête désactivé.";
    else if (settings.m_bIdentification != 0 && !settings.m_strIdentification.empty())
        strText = "Identification personnelle : " + settings.m_strIdentification;
    else
        strText = "En-tête sans identification personnelle...";
    if (settings.m_bFooter == 0)
        strText += "\nPied de page désactivé.";
    if (settings.m_nBinding == BINDING_LEFT)
        strText += "\nMarge de reliure à gauche.";
    else if (settings.m_nBinding == BINDING_INSIDE)
        strText += "\nMarge de reliure intérieure.";
    return summary;
}
