// Where the lines of a PDF export land, for every kind of character: a differential property
// over generated sources. Each source's pages are written by the PDF writer, read back by a
// reading of the file that owes nothing to the writer (PdfReader.h), and compared with the
// source's text export: every listing line of the text export stands in the PDF in order, on
// its own row at the page's pitch, starting at the text block's left edge (past the gutter of
// the line numbers, which end at the gutter's edge), cut only where it leaves the paper; the
// header and footer stand on their own rows, and nothing else is drawn anywhere.
#include "PdfReader.h"
#include "PdfTools.h"

#include "core/io/Utf8.h"
#include "core/listing/BrevoliDoc.h"
#include "core/paging/BrevoliLayout.h"
#include "core/paging/PageComposer.h"
#include "core/settings/ProfileStore.h"
#include "pdf/PdfExport.h"
#include "pdf/PdfFonts.h"
#include "support/core/GeneratedSources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

constexpr unsigned kSeed = 20261219;
constexpr int kCases = 1200;
// How far a glyph may lie from its place: a tenth of a point (a misplaced line is a row off).
constexpr double kTolerance = 2;
constexpr int kMargin = 720;       // twips, the page composition's margins
constexpr int kBindingShift = 240; // twips added to or taken from the left margin
constexpr int kHeaderGap = 72;
constexpr double kCodeSize = 180; // the listing's 9 points, in twips
constexpr double kHeaderSize = 160;

// One generated source with its layout.
struct CCase
{
    explicit CCase(int nIndex) : m_nIndex(nIndex), m_layout(m_store)
    {
        std::mt19937 random(kSeed + static_cast<unsigned>(nIndex));
        m_strSource = GenerateSource(random);
        m_generated = GeneratedLayout(nIndex, random);
        m_doc.DeleteContents();
        m_doc.Serialize(CSourceText(m_strSource));
        m_doc.SetTitle("g\xC3\xA9n\xC3\xA9r\xC3\xA9_" + std::to_string(nIndex) + ".c");
        m_layout.m_pDoc = &m_doc;
        m_layout.m_settings = m_generated.m_settings;
        m_layout.m_print.m_strDateTime = "samedi 19 d\xC3\xA9"
                                         "cembre 2026 00:10:00";
        m_layout.BuildSummary();
    }

    int m_nIndex;
    std::string m_strSource;
    CGeneratedLayout m_generated;
    CMemoryProfileStore m_store;
    CBrevoliDoc m_doc;
    CBrevoliLayout m_layout;
};

// The metrics of the two faces that the page geometry depends on, in twips.
struct CMetrics
{
    double m_dCodeAscent = 0;
    double m_dCodeDescent = 0;
    double m_dHeaderAscent = 0;
    double m_dHeaderDescent = 0;
    int m_nHeaderHeight = 0;
    double m_dDigit = 0; // the advance of "0" in the listing font
    double m_dSpace = 0;
};

// What the checked pages held, to show the property's reach.
struct CStats
{
    long m_nGlyphs = 0;
    long m_nRows = 0;
    long m_nOutsideSimpleFont = 0; // rows with a character the listing's simple font cannot draw
    long m_nCut = 0;               // rows cut at the paper's edge
};

// Returns true when the simple font (Windows-1252, less the no-break space, the soft hyphen and
// the five unassigned bytes) cannot draw c.
bool OutsideSimpleFont(char32_t c)
{
    static const std::u32string kHigh = U"\u20AC\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030"
                                        U"\u0160\u2039\u0152\u017D\u2018\u2019\u201C\u201D\u2022"
                                        U"\u2013\u2014\u02DC\u2122\u0161\u203A\u0153\u017E\u0178";
    if (c < 0x80)
        return false;
    if (c > 0xA0 && c <= 0xFF)
        return c == 0xAD;
    return kHigh.find(c) == std::u32string::npos;
}

std::u32string ToText(const std::string& strUtf8)
{
    std::u32string text;
    std::size_t nPos = 0;
    while (nPos < strUtf8.size())
    {
        const auto c = static_cast<unsigned char>(strUtf8[nPos]);
        const int nLength = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        auto u = static_cast<char32_t>(nLength == 1 ? c : c & (0x3F >> (nLength - 1)));
        for (int i = 1; i < nLength; ++i)
            u = u << 6 |
                (static_cast<unsigned char>(strUtf8[nPos + static_cast<std::size_t>(i)]) & 0x3F);
        text += u;
        nPos += static_cast<std::size_t>(nLength);
    }
    return text;
}

std::string ToUtf8(const std::u32string& text)
{
    std::string strOut;
    for (const char32_t c : text)
        AppendUtf8CodePoint(strOut, c);
    return strOut;
}

// Checks one page of the PDF against page nPage of the case; returns what is wrong, or "".
// What one page of an export should show: its layout and the listing rows of its text export.
struct CExpectedPage
{
    CLayoutSettings m_settings;
    bool m_bLetter = false;
    int m_nPage = 1;
    int m_nPageCount = 1;
    int m_nDigits = 1; // of the line numbers
    std::vector<CTextRow> m_rows;
};

CExpectedPage ExpectedPageOf(const CCase& c, int nPage)
{
    CExpectedPage expected;
    expected.m_settings = c.m_layout.m_settings;
    expected.m_bLetter = c.m_generated.m_bLetter;
    expected.m_nPage = nPage;
    expected.m_nPageCount = c.m_layout.m_pages.m_nPageCount;
    expected.m_nDigits = LineNumberDigits(&c.m_doc);
    expected.m_rows = TextExportRows(c.m_layout, nPage);
    return expected;
}

// Checks one page of a PDF against what it should show; returns what is wrong, or "".
std::string CheckPage(const CReadPage& page, const CExpectedPage& expected, const CMetrics& m,
                      CStats& stats)
{
    std::ostringstream problems;
    const CLayoutSettings& settings = expected.m_settings;
    const int nPage = expected.m_nPage;
    const double dWidth = expected.m_bLetter ? 612 * 20 : 595 * 20;
    const double dHeight = expected.m_bLetter ? 792 * 20 : 842 * 20;
    if (page.m_dWidth != dWidth || page.m_dHeight != dHeight)
        return "the paper is " + std::to_string(page.m_dWidth) + " by " +
               std::to_string(page.m_dHeight) + " twips";

    // The text block, from the page composition's rules: margins of half an inch, the binding
    // shift, the header and footer each as high as the header face and a gap.
    int nLeft = kMargin;
    if (settings.m_nBinding == BINDING_LEFT)
        nLeft += kBindingShift;
    else if (settings.m_nBinding == BINDING_INSIDE)
        nLeft += nPage % 2 != 0 ? kBindingShift : -kBindingShift;
    const int nTop = kMargin + (settings.m_bHeader ? m.m_nHeaderHeight + kHeaderGap : 0);
    const int nBottom = static_cast<int>(dHeight) - kMargin -
                        (settings.m_bFooter ? m.m_nHeaderHeight + kHeaderGap : 0);
    const int nPitch = (nBottom - nTop) / settings.m_nLinesPerPage;
    // A listing face higher than the pitch is drawn smaller, just enough to fit, in whole
    // tenths of a point.
    const long nCodeHeight = std::lround((m.m_dCodeAscent + m.m_dCodeDescent));
    const double dScale =
        nCodeHeight > nPitch
            ? static_cast<double>(static_cast<long>(kCodeSize) * nPitch / nCodeHeight / 2 * 2) /
                  kCodeSize
            : 1.0;
    const double dFirstRow = nTop + m.m_dCodeAscent * dScale;
    const double dHeaderRow = kMargin + m.m_dHeaderAscent;
    const double dFooterRow = dHeight - kMargin - m.m_dHeaderDescent;
    const int nDigits = expected.m_nDigits;
    const double dNumberEnd =
        nLeft + (settings.m_bLineNumbers
                     ? static_cast<double>(std::lround(nDigits * m.m_dDigit * dScale))
                     : 0.0);
    const double dTextLeft =
        nLeft +
        (settings.m_bLineNumbers
             ? static_cast<double>(std::lround((nDigits * m.m_dDigit + m.m_dSpace) * dScale))
             : 0.0);

    const std::vector<CTextRow>& rows = expected.m_rows;
    std::vector<std::vector<const CPlacedGlyph*>> onRow(rows.size());
    std::u32string header;
    std::u32string footer;
    for (const CPlacedGlyph& glyph : page.m_glyphs)
    {
        if (glyph.m_dX < -kTolerance || glyph.m_dX > dWidth || glyph.m_dY - glyph.m_dSize < 0 ||
            glyph.m_dY > dHeight)
        {
            problems << "'" << ToUtf8(glyph.m_text) << "' at (" << glyph.m_dX << ", " << glyph.m_dY
                     << ") lies outside the paper\n";
            continue;
        }
        if (settings.m_bHeader && std::fabs(glyph.m_dY - dHeaderRow) < kTolerance)
        {
            header += glyph.m_text;
            continue;
        }
        if (settings.m_bFooter && std::fabs(glyph.m_dY - dFooterRow) < kTolerance)
        {
            footer += glyph.m_text;
            continue;
        }
        const long nRow = std::lround((glyph.m_dY - dFirstRow) / nPitch);
        if (nRow < 0 || static_cast<std::size_t>(nRow) >= rows.size() ||
            std::fabs(glyph.m_dY - (dFirstRow + static_cast<double>(nRow) * nPitch)) > kTolerance)
        {
            problems << "'" << ToUtf8(glyph.m_text) << "' at (" << glyph.m_dX << ", " << glyph.m_dY
                     << ") is on no row of the listing (first row " << dFirstRow << ", pitch "
                     << nPitch << ", " << rows.size() << " rows)\n";
            continue;
        }
        onRow[static_cast<std::size_t>(nRow)].push_back(&glyph);
    }
    if (settings.m_bFooter && ToUtf8(footer) != FormatPageFooter(nPage, expected.m_nPageCount))
        problems << "the footer reads '" << ToUtf8(footer) << "'\n";
    if (settings.m_bHeader && header.empty())
        problems << "no header\n";

    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        std::vector<const CPlacedGlyph*>& glyphs = onRow[i];
        std::stable_sort(glyphs.begin(), glyphs.end(),
                         [](const CPlacedGlyph* a, const CPlacedGlyph* b)
                         { return a->m_dX < b->m_dX; });
        std::u32string number;
        std::u32string text;
        double dNumberRight = 0;
        double dTextStart = -1;
        double dTextEnd = 0;
        for (const CPlacedGlyph* pGlyph : glyphs)
        {
            if (pGlyph->m_dX < dTextLeft - kTolerance)
            {
                number += pGlyph->m_text;
                dNumberRight = pGlyph->m_dX + pGlyph->m_dAdvance;
                continue;
            }
            if (dTextStart < 0)
                dTextStart = pGlyph->m_dX;
            else if (std::fabs(pGlyph->m_dX - dTextEnd) > kTolerance)
                problems << "row " << i << ": '" << ToUtf8(pGlyph->m_text) << "' at "
                         << pGlyph->m_dX << " does not follow the glyph before it (" << dTextEnd
                         << ")\n";
            text += pGlyph->m_text;
            dTextEnd = pGlyph->m_dX + pGlyph->m_dAdvance;
        }
        const std::u32string wanted = ToText(rows[i].m_strText);
        const bool bCut = text.size() < wanted.size() &&
                          wanted.compare(0, text.size(), text) == 0 && dTextEnd > dWidth;
        ++stats.m_nRows;
        stats.m_nGlyphs += static_cast<long>(glyphs.size());
        stats.m_nCut += bCut ? 1 : 0;
        stats.m_nOutsideSimpleFont +=
            std::any_of(wanted.begin(), wanted.end(), OutsideSimpleFont) ? 1 : 0;
        if (text != wanted && !bCut)
            problems << "row " << i << " reads '" << ToUtf8(text) << "' instead of '"
                     << rows[i].m_strText << "'\n";
        if (!text.empty() && std::fabs(dTextStart - dTextLeft) > kTolerance)
            problems << "row " << i << " starts at " << dTextStart << " instead of " << dTextLeft
                     << "\n";
        if (ToUtf8(number) != rows[i].m_strNumber)
            problems << "row " << i << " is numbered '" << ToUtf8(number) << "' instead of '"
                     << rows[i].m_strNumber << "'\n";
        if (!number.empty() && std::fabs(dNumberRight - dNumberEnd) > kTolerance)
            problems << "the number of row " << i << " ends at " << dNumberRight << " instead of "
                     << dNumberEnd << "\n";
    }
    return problems.str();
}

class PdfLinePlacement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("brevoli_pdf_placement_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        CPdfFonts fonts;
        ASSERT_TRUE(fonts.Open());
        const CPdfFace& code = fonts.Face(fonts.PrimaryFace(CPdfFonts::Code));
        const CPdfFace& header = fonts.Face(fonts.PrimaryFace(CPdfFonts::Header));
        m_metrics.m_dCodeAscent = code.Ascent() * kCodeSize / 1000;
        m_metrics.m_dCodeDescent = code.Descent() * kCodeSize / 1000;
        m_metrics.m_dHeaderAscent = header.Ascent() * kHeaderSize / 1000;
        m_metrics.m_dHeaderDescent = header.Descent() * kHeaderSize / 1000;
        m_metrics.m_nHeaderHeight = static_cast<int>(
            std::lround((header.Ascent() + header.Descent()) * kHeaderSize / 1000));
        m_metrics.m_dDigit = fonts.Glyph(CPdfFonts::Code, U'0').m_fAdvance * kCodeSize / 1000;
        m_metrics.m_dSpace = fonts.Glyph(CPdfFonts::Code, U' ').m_fAdvance * kCodeSize / 1000;
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(m_dir, error);
    }

    // Exports the cases on one paper as one job and checks every page; returns the number of
    // pages checked, adding a failure for each wrong one.
    int ExportAndCheck(const std::vector<CCase*>& cases, bool bLetter)
    {
        std::vector<CBrevoliLayout*> layouts;
        std::vector<CJobPage> pages;
        for (std::size_t i = 0; i < cases.size(); ++i)
        {
            layouts.push_back(&cases[i]->m_layout);
            for (int nPage = 1; nPage <= std::max(1, cases[i]->m_layout.m_pages.m_nPageCount);
                 ++nPage)
                pages.push_back({static_cast<int>(i), nPage});
        }
        CPdfExportOptions options;
        options.m_ePaper = bLetter ? EPaperSize::Letter : EPaperSize::A4;
        options.m_strCreator = "Brevoli";
        const fs::path pdf = m_dir / (bLetter ? "letter.pdf" : "a4.pdf");
        EXPECT_EQ(WriteJobPdf(layouts, pages, pdf.string(), options), EPdfExportResult::Ok);
        std::vector<CReadPage> read;
        std::string strError;
        EXPECT_TRUE(ReadPdfPages(ReadFile(pdf), read, &strError)) << strError;
        EXPECT_EQ(read.size(), pages.size());
        int nFailures = 0;
        for (std::size_t i = 0; i < std::min(read.size(), pages.size()); ++i)
        {
            const CCase& c = *cases[static_cast<std::size_t>(pages[i].m_nListing)];
            const std::string strProblems =
                CheckPage(read[i], ExpectedPageOf(c, pages[i].m_nPage), m_metrics, m_stats);
            if (!strProblems.empty() && ++nFailures <= 5)
                ADD_FAILURE() << "case " << c.m_nIndex << " (seed "
                              << kSeed + static_cast<unsigned>(c.m_nIndex) << "), page "
                              << pages[i].m_nPage << ":\n"
                              << strProblems.substr(0, 3000);
        }
        EXPECT_EQ(nFailures, 0) << "wrong pages of " << pages.size();
        return static_cast<int>(pages.size());
    }

    fs::path m_dir;
    CMetrics m_metrics;
    CStats m_stats;
};
} // namespace

// The property over 1200 generated sources, each under one of the 48 combinations of binding,
// paper, header, footer and line numbers, with various line limits and break modes.
TEST_F(PdfLinePlacement, EveryLineOnItsRowForEveryCharacter)
{
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<CCase>> cases;
    std::vector<CCase*> byPaper[2];
    for (int i = 0; i < kCases; ++i)
    {
        cases.push_back(std::make_unique<CCase>(i));
        byPaper[cases.back()->m_generated.m_bLetter ? 1 : 0].push_back(cases.back().get());
    }
    int nPages = 0;
    for (int nPaper = 0; nPaper < 2; ++nPaper)
        nPages += ExportAndCheck(byPaper[nPaper], nPaper == 1);
    const double dSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d sources, %d pages, %ld listing rows (%ld with a character outside the simple "
                "font, %ld cut at the paper's edge), %ld glyphs checked in %.2f s\n",
                kCases, nPages, m_stats.m_nRows, m_stats.m_nOutsideSimpleFont, m_stats.m_nCut,
                m_stats.m_nGlyphs, dSeconds);
    EXPECT_GT(m_stats.m_nOutsideSimpleFont, 1000);
    EXPECT_GT(m_stats.m_nCut, 100);
}

// The reproduction of the report: the lines after a line with an arrow stay on their rows, and
// after a blank line that set a leading of two rows they are not double-spaced.
TEST_F(PdfLinePlacement, LinesAfterACharacterOutsideTheCodePage)
{
    for (const char* pszSource : {"int a;\n// \xE2\x86\x92\nint b;\nint c;\n",
                                  "int a;\n\nint b;\n// \xC2\xA0\nint c;\nint d;\n",
                                  "int a;\n\nint b;\n// \xAD\nint c;\nint d;\n"})
    {
        CCase c(0);
        c.m_doc.DeleteContents();
        c.m_doc.Serialize(CSourceText(pszSource));
        c.m_layout.m_settings = CLayoutSettings();
        c.m_layout.m_settings.m_bHeader = 0;
        c.m_layout.m_settings.m_bFooter = 0;
        c.m_generated.m_bLetter = false;
        c.m_generated.m_settings = c.m_layout.m_settings;
        c.m_layout.BuildSummary();
        EXPECT_EQ(ExportAndCheck({&c}, false), 1) << pszSource;
    }
}

// Run by scripts/check-system-headers.sh, not by ctest: the exports that the real program made
// of files with their text exports, named one a line ("SOURCE<tab>PDF<tab>TEXT") in the file
// that BREVOLI_PLACEMENT_LIST names, all made with the default layout. Counts the sources that
// hold a character the listing's simple font cannot draw (UTF-8 outside Windows-1252, or the
// bytes 0x81, 0x8D, 0x8F, 0x90, 0x9D, 0xA0, 0xAD) and those of them whose PDF keeps every line
// on its row.
TEST_F(PdfLinePlacement, DISABLED_ExportsNamedInTheEnvironment)
{
    const char* pszList = std::getenv("BREVOLI_PLACEMENT_LIST");
    if (pszList == nullptr)
        GTEST_SKIP() << "BREVOLI_PLACEMENT_LIST names no list";
    std::istringstream list(ReadFile(pszList));
    std::string strEntry;
    int nSources = 0;
    int nOutside = 0;
    int nKept = 0;
    while (std::getline(list, strEntry))
    {
        const std::size_t nTab1 = strEntry.find('\t');
        const std::size_t nTab2 = strEntry.find('\t', nTab1 + 1);
        if (nTab1 == std::string::npos || nTab2 == std::string::npos)
            continue;
        const std::string strSource = strEntry.substr(0, nTab1);
        const std::string strPdf = strEntry.substr(nTab1 + 1, nTab2 - nTab1 - 1);
        const std::string strText = ReadFile(strEntry.substr(nTab2 + 1));
        ++nSources;
        // The text export's pages, parted by form feeds.
        std::vector<std::string_view> texts;
        for (std::size_t nStart = 0;;)
        {
            const std::size_t nEnd = strText.find('\f', nStart);
            texts.push_back(std::string_view(strText).substr(nStart, nEnd - nStart));
            if (nEnd == std::string::npos)
                break;
            nStart = nEnd + 1;
        }
        CExpectedPage expected;
        expected.m_nPageCount = static_cast<int>(texts.size());
        bool bOutside = false;
        std::vector<CExpectedPage> expectedPages;
        for (std::size_t i = 0; i < texts.size(); ++i)
        {
            expected.m_nPage = static_cast<int>(i) + 1;
            expected.m_rows = TextRowsOfPage(texts[i], expected.m_settings, 0);
            for (const CTextRow& row : expected.m_rows)
            {
                const std::u32string text = ToText(row.m_strText);
                bOutside = bOutside || std::any_of(text.begin(), text.end(), OutsideSimpleFont);
            }
            expectedPages.push_back(expected);
        }
        if (!bOutside)
            continue;
        ++nOutside;
        std::vector<CReadPage> read;
        std::string strError;
        std::string strProblems;
        if (!ReadPdfPages(ReadFile(strPdf), read, &strError))
            strProblems = "the PDF cannot be read: " + strError;
        else if (read.size() != expectedPages.size())
            strProblems = std::to_string(read.size()) + " pages in the PDF, " +
                          std::to_string(expectedPages.size()) + " in the text";
        for (std::size_t i = 0; strProblems.empty() && i < read.size(); ++i)
        {
            strProblems = CheckPage(read[i], expectedPages[i], m_metrics, m_stats);
            if (!strProblems.empty())
                strProblems = "page " + std::to_string(i + 1) + ":\n" + strProblems;
        }
        if (strProblems.empty())
            ++nKept;
        else
            ADD_FAILURE() << strSource << ": " << strProblems.substr(0, 2000);
    }
    std::printf("%d sources read, %d hold a character outside the listing's simple font, %d of "
                "them keep every line on its row\n",
                nSources, nOutside, nKept);
}
