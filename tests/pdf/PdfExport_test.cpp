#include "pdf/PdfExport.h"

#include "PdfTools.h"

#include "core/listing/BrevoliDoc.h"
#include "core/listing/ChangeSelection.h"
#include "core/listing/LineDecoding.h"
#include "core/listing/SourceFile.h"
#include "core/paging/BrevoliLayout.h"
#include "core/paging/PageComposer.h"
#include "core/settings/ProfileStore.h"
#include "core/syntax/ListingSyntax.h"
#include "support/pdf/PdfStructure.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

constexpr const char* kDateTime = "vendredi 18 décembre 2026 09:36:28";

// Returns what qpdf --check says of a PDF, empty when it finds nothing wrong.
std::string QpdfProblems(const fs::path& pdf)
{
    int nStatus = -1;
    const std::string strOut = RunTool("qpdf --check " + Quote(pdf) + " 2>&1", &nStatus);
    return nStatus == 0 && strOut.find("No syntax or stream encoding errors") != std::string::npos
               ? std::string()
               : strOut;
}

// The layout's settings for one export.
struct CExportCase
{
    const char* m_pszName;
    std::string m_strSource;
    int m_nLinesPerPage = 66;
    int m_nBinding = BINDING_NONE;
    bool m_bHeader = true;
    std::string m_strIdentification;
};

// A source file loaded and paginated with the given settings, as the batch commands do.
class CLoadedLayout
{
public:
    explicit CLoadedLayout(const CExportCase& c) : m_layout(m_store)
    {
        CSourceText text;
        m_bLoaded = ReadSourceFile(c.m_strSource, text) == EOpenError::None;
        Load(std::move(text), fs::path(c.m_strSource).filename().string());
        m_layout.m_settings.m_nLinesPerPage = c.m_nLinesPerPage;
        m_layout.m_settings.m_nBinding = c.m_nBinding;
        m_layout.m_settings.m_bHeader = c.m_bHeader ? 1 : 0;
        if (!c.m_strIdentification.empty())
        {
            m_layout.m_settings.m_bIdentification = 1;
            m_layout.m_settings.m_strIdentification = c.m_strIdentification;
        }
        m_layout.BuildSummary();
    }

    // Builds the layout over the given bytes with the default settings.
    CLoadedLayout(std::string_view bytes, const std::string& strTitle) : m_layout(m_store)
    {
        m_bLoaded = true;
        Load(CSourceText(bytes), strTitle);
        m_layout.BuildSummary();
    }

    CBrevoliLayout& Layout() { return m_layout; }
    bool Loaded() const { return m_bLoaded; }

private:
    void Load(CSourceText text, const std::string& strTitle)
    {
        m_doc.DeleteContents();
        m_doc.Serialize(std::move(text));
        m_doc.SetTitle(strTitle);
        m_layout.m_pDoc = &m_doc;
        m_layout.m_print.m_strDateTime = kDateTime;
    }

    CMemoryProfileStore m_store;
    CBrevoliDoc m_doc;
    CBrevoliLayout m_layout;
    bool m_bLoaded = false;
};

// A temporary folder for the PDFs of one test, removed afterwards.
class PdfExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* pszTool : {"qpdf", "pdftotext", "pdfinfo", "gs"})
            if (!HaveTool(pszTool))
                GTEST_SKIP() << pszTool << " is missing (scripts/install-deps.sh test installs it)";
        const testing::TestInfo* pInfo = testing::UnitTest::GetInstance()->current_test_info();
        std::string strName = std::string(pInfo->test_suite_name()) + "_" + pInfo->name();
        for (char& c : strName)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        m_dir = fs::temp_directory_path() /
                ("brevoli_pdf_" + strName + "_" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(m_dir, error);
    }

    // Writes the layout's pages to NAME in the folder; checks the export and qpdf --check.
    fs::path Export(CBrevoliLayout& layout, const char* pszName, CPdfExportOptions options = {})
    {
        if (options.m_strCreator.empty())
            options.m_strCreator = "Brevoli";
        const fs::path pdf = m_dir / pszName;
        EXPECT_EQ(WriteLayoutPdf(layout, pdf.string(), options), EPdfExportResult::Ok);
        EXPECT_EQ(QpdfProblems(pdf), "") << pszName;
        ExpectSoundStructure(layout, pdf, options);
        return pdf;
    }

    // Checks the file's structure, its sheets and paper, and that each page shows the rows of
    // the text export's page (one page a sheet: two pages side by side share their rows).
    static void ExpectSoundStructure(CBrevoliLayout& layout, const fs::path& pdf,
                                     const CPdfExportOptions& options)
    {
        std::ifstream in(pdf, std::ios::binary);
        const std::string strFile((std::istreambuf_iterator<char>(in)), {});
        const CPdfStructure structure = CheckPdfStructure(strFile);
        EXPECT_EQ(structure.ProblemText(), "") << pdf;
        const int nPages = std::max(1, layout.m_pages.m_nPageCount);
        const int nSheets = options.m_nSheets == 2 ? (nPages + 1) / 2 : nPages;
        ASSERT_EQ(structure.m_nPageCount, nSheets) << pdf;
        const bool bLetter = options.m_ePaper == EPaperSize::Letter;
        const double dShort = bLetter ? 612 : 595;
        const double dLong = bLetter ? 792 : 842;
        // Two pages a sheet stand side by side on the paper turned a quarter.
        const bool bTurned = options.m_bLandscape != (options.m_nSheets == 2);
        EXPECT_EQ(structure.m_dWidth, bTurned ? dLong : dShort) << pdf;
        EXPECT_EQ(structure.m_dHeight, bTurned ? dShort : dLong) << pdf;
        ASSERT_EQ(structure.m_pageRows.size(), static_cast<std::size_t>(nSheets)) << pdf;
        if (options.m_nSheets == 2)
            return;
        for (int nPage = 1; nPage <= nPages; ++nPage)
        {
            std::string strPage;
            AppendJobPageText(layout.Composer(), CJobPage{0, nPage}, nPage == 1, strPage);
            EXPECT_EQ(CompareWithTextExport(
                          structure.m_pageRows[static_cast<std::size_t>(nPage) - 1], strPage),
                      "")
                << pdf << " page " << nPage;
        }
    }

    fs::path m_dir;
};

// One word box of pdftotext -bbox, or one listing line made of the words on its baseline.
struct CBox
{
    char m_cKind = 'W'; // W: a word of the 8-point face; L: a line of the listing face
    int m_nPage = 0;
    double m_x0 = 0, m_y0 = 0, m_x1 = 0, m_y1 = 0;
    std::string m_strText;
};

std::string Unescape(std::string strText)
{
    static const std::pair<const char*, const char*> kEntities[] = {
        {"&lt;", "<"},   {"&gt;", ">"},  {"&quot;", "\""},
        {"&apos;", "'"}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto& [pszFrom, pszTo] : kEntities)
    {
        const std::string strFrom = pszFrom;
        for (std::size_t n = strText.find(strFrom); n != std::string::npos;
             n = strText.find(strFrom, n + 1))
            strText.replace(n, strFrom.size(), pszTo);
    }
    return strText;
}

// Reads pdftotext -bbox output into boxes: each word of the header face as it is, and the
// words of the listing face that share a baseline as one line, as the fixtures were recorded.
std::vector<CBox> BoxesOf(const std::string& strHtml)
{
    static const std::regex kWord("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                                  "yMax=\"([0-9.]+)\">(.*)</word>");
    std::vector<CBox> boxes;
    int nPage = 0;
    int nLineWords = 0;
    std::istringstream in(strHtml);
    std::string strLine;
    while (std::getline(in, strLine))
    {
        if (strLine.find("<page ") != std::string::npos)
        {
            ++nPage;
            nLineWords = 0;
            continue;
        }
        std::smatch match;
        if (!std::regex_search(strLine, match, kWord))
            continue;
        CBox box{'W',
                 nPage,
                 std::stod(match[1]),
                 std::stod(match[2]),
                 std::stod(match[3]),
                 std::stod(match[4]),
                 Unescape(match[5])};
        // The header and footer face is 8.84 points high; the listing's is 10.2 at 9 points,
        // less when it is drawn smaller to fit the pitch.
        if (const double dHeight = box.m_y1 - box.m_y0; dHeight >= 8.5 && dHeight < 9.5)
        {
            boxes.push_back(box);
            nLineWords = 0;
            continue;
        }
        if (nLineWords > 0 && std::fabs(boxes.back().m_y0 - box.m_y0) < 0.01)
        {
            boxes.back().m_x1 = box.m_x1;
            boxes.back().m_strText += " " + box.m_strText;
        }
        else
        {
            box.m_cKind = 'L';
            boxes.push_back(box);
        }
        ++nLineWords;
    }
    return boxes;
}

// Reads a fixture: "W page x0 y0 x1 y1 word" and "L page x0 y0 x1 y1 words text" rows.
std::vector<CBox> ReadFixture(const fs::path& path)
{
    std::vector<CBox> boxes;
    std::istringstream in(ReadFile(path));
    std::string strLine;
    while (std::getline(in, strLine))
    {
        if (strLine.empty() || strLine[0] == '#')
            continue;
        std::istringstream row(strLine);
        CBox box;
        row >> box.m_cKind >> box.m_nPage >> box.m_x0 >> box.m_y0 >> box.m_x1 >> box.m_y1;
        if (box.m_cKind == 'L')
        {
            int nWords = 0;
            row >> nWords;
        }
        row.get();
        std::getline(row, box.m_strText);
        boxes.push_back(box);
    }
    return boxes;
}

// Returns the lines of a text with every run of blanks made one space, without empty lines.
std::vector<std::string> NormalisedLines(const std::string& strText)
{
    std::vector<std::string> lines;
    std::string strLine;
    auto flush = [&]
    {
        while (!strLine.empty() && strLine.back() == ' ')
            strLine.pop_back();
        if (!strLine.empty())
            lines.push_back(strLine);
        strLine.clear();
    };
    for (const char c : strText)
    {
        if (c == '\n' || c == '\f')
            flush();
        else if (c == ' ' || c == '\r' || c == '\t')
        {
            if (!strLine.empty() && strLine.back() != ' ')
                strLine += ' ';
        }
        else
            strLine += c;
    }
    flush();
    return lines;
}

// Returns the text of listing bytes in UTF-8, decoded as the pages show them.
std::string ToUtf8(std::string_view bytes)
{
    std::string strOut;
    const bool bUtf8 = IsValidUtf8(bytes);
    std::size_t nPos = 0;
    while (nPos < bytes.size())
    {
        const char32_t c = NextCodePoint(bytes, nPos, bUtf8);
        if (c < 0x80)
            strOut += static_cast<char>(c);
        else if (c < 0x800)
            strOut += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        else if (c < 0x10000)
            strOut +=
                {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                 static_cast<char>(0x80 | (c & 0x3F))};
        else
            strOut +=
                {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                 static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    return strOut;
}

// Returns the lines that the pages print, as the text layer should give them back: the header
// items on one line, the listing lines in UTF-8, the footer; blanks normalised as above.
std::vector<std::string> PrintedLines(CBrevoliLayout& layout)
{
    std::string strText;
    const CLayoutSettings& settings = layout.m_settings;
    for (int nPage = 1; nPage <= std::max(1, layout.m_pages.m_nPageCount); ++nPage)
    {
        const CPrintedLines lines = layout.Composer().PrintedLinesOfPage(nPage);
        if (settings.m_bHeader)
        {
            strText += layout.m_pDoc->GetTitle() + " " + layout.m_print.m_strDateTime;
            if (settings.m_bIdentification)
                strText += " " + settings.m_strIdentification;
            strText += '\n';
        }
        for (int i = lines.m_nFirst; i < lines.m_nEnd; ++i)
        {
            strText += ToUtf8(layout.m_pDoc->m_lines[i]);
            strText += '\n';
        }
        if (settings.m_bFooter)
            strText += FormatPageFooter(nPage, layout.m_pages.m_nPageCount) + '\n';
    }
    return NormalisedLines(strText);
}

std::string PdfText(const fs::path& pdf)
{
    return RunTool("pdftotext -layout " + Quote(pdf) + " - 2>/dev/null");
}

std::string GhostscriptText(const fs::path& pdf)
{
    return RunTool("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -sOutputFile=- " +
                   Quote(pdf) + " 2>/dev/null");
}

std::string DataFile(const char* pszName)
{
    return std::string(BREVOLI_TEST_DATA_DIR) + "/pdf/" + pszName;
}

std::string Demo()
{
    return std::string(BREVOLI_EXAMPLES_DIR) + "/demo.cpp";
}

// Checks that every word of the PDF sits where the recorded export put it. The earlier export
// drew the 8-point face at 133 pixels of 1200 dpi (7.98 points), so the far end of a long
// header item is allowed that 0.25 % of its length beyond the half point.
void ExpectWordsOfFixture(const fs::path& pdf, const char* pszFixture)
{
    const std::vector<CBox> actual =
        BoxesOf(RunTool("pdftotext -bbox " + Quote(pdf) + " - 2>/dev/null"));
    const std::vector<CBox> expected = ReadFixture(DataFile(pszFixture));
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const CBox& a = actual[i];
        const CBox& e = expected[i];
        ASSERT_EQ(a.m_cKind, e.m_cKind) << i << " " << e.m_strText;
        ASSERT_EQ(a.m_nPage, e.m_nPage) << i << " " << e.m_strText;
        EXPECT_EQ(a.m_strText, e.m_strText) << "page " << e.m_nPage;
        const double dTolerance = 0.5 + (e.m_cKind == 'W' ? 0.0025 * (e.m_x1 - e.m_x0) : 0.0);
        EXPECT_NEAR(a.m_x0, e.m_x0, dTolerance) << "page " << e.m_nPage << ": " << e.m_strText;
        EXPECT_NEAR(a.m_x1, e.m_x1, dTolerance) << "page " << e.m_nPage << ": " << e.m_strText;
        EXPECT_NEAR(a.m_y0, e.m_y0, 0.5) << "page " << e.m_nPage << ": " << e.m_strText;
        EXPECT_NEAR(a.m_y1, e.m_y1, 0.5) << "page " << e.m_nPage << ": " << e.m_strText;
    }
}

// The four exports recorded from the earlier export, and their fixtures.
struct CGeometryCase
{
    CExportCase m_export;
    const char* m_pszFixture;
};

// Prints the row by its intent and its recorded fixture, rather than its bytes.
void PrintTo(const CGeometryCase& row, std::ostream* pOut)
{
    *pOut << row.m_export.m_pszName << " (" << row.m_pszFixture << ")";
}

class PdfGeometry : public PdfExportTest, public ::testing::WithParamInterface<CGeometryCase>
{
};

const CGeometryCase kGeometryCases[] = {
    {{"demo_with_identification", Demo(), 66, BINDING_NONE, true, "Équipe Ardo — atelier"},
     "demo_ident.bbox"},
    {{"long_header_binding_inside_40_lines",
      DataFile("un_nom_de_fichier_vraiment_tres_long_pour_voir_l_en_tete.cpp"), 40, BINDING_INSIDE,
      true, "Identification personnelle assez longue pour toucher la date"},
     "long_header.bbox"},
    {{"latin1_and_utf8_binding_left_100_lines", DataFile("accents.cpp"), 100, BINDING_LEFT, true,
      ""},
     "accents.bbox"},
    {{"demo_without_header", Demo(), 66, BINDING_NONE, false, ""}, "demo_noheader.bbox"},
};
} // namespace

// Every word of the recorded exports sits where it was.
TEST_P(PdfGeometry, WordsWithinHalfAPointOfTheRecordedExport)
{
    const CGeometryCase& c = GetParam();
    CLoadedLayout loaded(c.m_export);
    ASSERT_TRUE(loaded.Loaded()) << c.m_export.m_strSource;
    const fs::path pdf = Export(loaded.Layout(), "pages.pdf");
    ExpectWordsOfFixture(pdf, c.m_pszFixture);
    // No emphasis face is embedded for a plain export.
    const std::string strFonts = RunTool("pdffonts " + Quote(pdf) + " 2>/dev/null");
    EXPECT_EQ(strFonts.find("Bold"), std::string::npos) << strFonts;
    EXPECT_EQ(strFonts.find("Italic"), std::string::npos) << strFonts;
}

// With emphasis, in black and white or in colour, the same words stand in the same places: the
// bold and italic faces of the listing advance as the regular one, and only they are added.
TEST_P(PdfGeometry, EmphasisKeepsTheWordsOfTheRecordedExport)
{
    const CGeometryCase& c = GetParam();
    for (const int nEmphasis : {EMPHASIS_BOLD, EMPHASIS_COLOR})
    {
        SCOPED_TRACE(nEmphasis);
        CLoadedLayout loaded(c.m_export);
        ASSERT_TRUE(loaded.Loaded()) << c.m_export.m_strSource;
        CListingSyntax syntax;
        syntax.Build(loaded.Layout().m_pDoc->GetSourceBytes());
        loaded.Layout().m_settings.m_nEmphasis = nEmphasis;
        loaded.Layout().m_print.m_pSyntax = &syntax;
        const fs::path pdf = Export(loaded.Layout(), "pages.pdf");
        ExpectWordsOfFixture(pdf, c.m_pszFixture);
        const std::string strFonts = RunTool("pdffonts " + Quote(pdf) + " 2>/dev/null");
        EXPECT_NE(strFonts.find("LiberationMono-Bold "), std::string::npos) << strFonts;
        EXPECT_NE(strFonts.find("LiberationMono-Italic "), std::string::npos) << strFonts;
        EXPECT_EQ(QpdfProblems(pdf), "");
    }
}

INSTANTIATE_TEST_SUITE_P(RecordedExports, PdfGeometry, ::testing::ValuesIn(kGeometryCases),
                         [](const auto& testInfo) { return testInfo.param.m_export.m_pszName; });

// The text layer gives back the printed lines, spaces as spaces, with both extractors: the demo,
// and a file of accented UTF-8, Windows-1252 bytes and a check mark that the listing face lacks.
TEST_F(PdfExportTest, TextLayerGivesBackThePrintedLines)
{
    const std::string strMixed = "// caf\xC3\xA9 cr\xC3\xA8me \xC3\xA0 l'\xC5\x93uvre (UTF-8)\n"
                                 "// caf\xE9 \x80 \x93guillemets\x94 \x85 (Windows-1252)\n"
                                 "int ok = 1; // \xE2\x9C\x93 fait, d\xC3\xA9j\xC3\xA0 vu\n"
                                 "    fin();\n";
    // Every printable character, then lines written once the writer knows them all (and looks
    // no more in its table of them), string delimiters among them.
    std::string strPrintable;
    for (char c = 0x20; c < 0x7F; ++c)
        strPrintable += c;
    const std::string strKnown = "x" + strPrintable + "\n" +
                                 std::string(strPrintable.rbegin(), strPrintable.rend()) +
                                 "\nf(a) \\ (b)\n";
    CLoadedLayout demo(CExportCase{"demo", Demo(), 66, BINDING_NONE, true, ""});
    CLoadedLayout mixed(strMixed, "m\xC3\xA9lange.cpp");
    CLoadedLayout known(strKnown, "connus.cpp");
    for (CLoadedLayout* pLoaded : {&known, &demo, &mixed})
    {
        ASSERT_TRUE(pLoaded->Loaded());
        const fs::path pdf = Export(pLoaded->Layout(), "pages.pdf");
        const std::vector<std::string> expected = PrintedLines(pLoaded->Layout());
        for (const std::string& strText : {PdfText(pdf), GhostscriptText(pdf)})
        {
            EXPECT_EQ(strText.find('\t'), std::string::npos);
            EXPECT_EQ(NormalisedLines(strText), expected);
        }
    }
    const fs::path pdf = m_dir / "pages.pdf";
    const std::string strFonts = RunTool("pdffonts " + Quote(pdf) + " 2>/dev/null");
    EXPECT_NE(strFonts.find("LiberationMono"), std::string::npos) << strFonts;
    EXPECT_NE(strFonts.find("DejaVu"), std::string::npos) << "no fallback face:\n" << strFonts;
    const std::string strText = PdfText(pdf);
    EXPECT_NE(strText.find("int ok = 1; // \xE2\x9C\x93 fait"), std::string::npos) << strText;
    EXPECT_NE(strText.find("// caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cguillemets\xE2\x80\x9D"),
              std::string::npos)
        << strText;
}

// Emphasis changes faces, never text: both extractors give back the words of the plain export,
// a character that the bold and italic faces lack (the check mark in a comment) included.
TEST_F(PdfExportTest, EmphasisGivesBackTheTextOfThePlainExport)
{
    const std::string strSource = "#include <vector> // caf\xC3\xA9\n"
                                  "int ok = 1; // \xE2\x9C\x93 fait, d\xC3\xA9j\xC3\xA0 vu\n"
                                  "auto s = R\"(brut \xC3\xA9)\" \"cha\xC3\xAEne\";\n";
    std::string strPlain[2];
    for (const int nEmphasis : {EMPHASIS_NONE, EMPHASIS_BOLD})
    {
        CLoadedLayout loaded(strSource, "e.cpp");
        CListingSyntax syntax;
        syntax.Build(loaded.Layout().m_pDoc->GetSourceBytes());
        loaded.Layout().m_settings.m_nEmphasis = nEmphasis;
        loaded.Layout().m_print.m_pSyntax = &syntax;
        const fs::path pdf = Export(loaded.Layout(), "pages.pdf");
        const std::string strText = PdfText(pdf) + GhostscriptText(pdf);
        if (nEmphasis == EMPHASIS_NONE)
            strPlain[0] = strText;
        else
            EXPECT_EQ(strText, strPlain[0]);
        EXPECT_EQ(QpdfProblems(pdf), "");
    }
}

// Title, creator, paper, page count: what pdfinfo reads of an export.
TEST_F(PdfExportTest, DocumentInformationAndPaper)
{
    CLoadedLayout loaded("int a;\n////\nint b;\n", "caf\xC3\xA9 (copie).cpp");
    CPdfExportOptions options;
    options.m_strCreator = "Brevoli";
    options.m_nCreation = 1797581788;
    const std::string strA4 =
        RunTool("pdfinfo " + Quote(Export(loaded.Layout(), "a4.pdf", options)));
    EXPECT_NE(strA4.find("Title:           caf\xC3\xA9 (copie).cpp\n"), std::string::npos) << strA4;
    EXPECT_NE(strA4.find("Creator:         Brevoli\n"), std::string::npos) << strA4;
    EXPECT_NE(strA4.find("Pages:           2\n"), std::string::npos) << strA4;
    EXPECT_NE(strA4.find("595 x 842 pts (A4)"), std::string::npos) << strA4;
    EXPECT_NE(strA4.find("CreationDate:"), std::string::npos) << strA4;

    options.m_ePaper = EPaperSize::Letter;
    const fs::path letter = Export(loaded.Layout(), "letter.pdf", options);
    const std::string strLetter = RunTool("pdfinfo " + Quote(letter));
    EXPECT_NE(strLetter.find("612 x 792 pts (letter)"), std::string::npos) << strLetter;
    // On letter paper the footer still sits half an inch above the bottom edge.
    const std::vector<CBox> boxes = BoxesOf(RunTool("pdftotext -bbox " + Quote(letter) + " -"));
    ASSERT_FALSE(boxes.empty());
    EXPECT_NEAR(boxes.back().m_y1, 792 - 36, 0.5);
}

// An empty listing prints one page with its header and footer only.
TEST_F(PdfExportTest, EmptyListingIsOnePageWithHeaderAndFooter)
{
    CLoadedLayout loaded("", "vide.cpp");
    const fs::path pdf = Export(loaded.Layout(), "vide.pdf");
    EXPECT_NE(RunTool("pdfinfo " + Quote(pdf)).find("Pages:           1\n"), std::string::npos);
    const std::vector<std::string> lines = NormalisedLines(PdfText(pdf));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string("vide.cpp ") + kDateTime);
    EXPECT_EQ(lines[1], FormatPageFooter(1, loaded.Layout().m_pages.m_nPageCount));
}

// A line of 50 MB is written only as far as it reaches the paper: a small file, fast.
TEST_F(PdfExportTest, HugeLineIsCutAtThePaperEdge)
{
    std::string strBytes = "avant\n";
    strBytes.append(50u << 20, 'x');
    strBytes += "\napr\xC3\xA8s\n";
    CLoadedLayout loaded(strBytes, "ligne.cpp");
    const fs::path pdf = Export(loaded.Layout(), "ligne.pdf");
    EXPECT_LT(fs::file_size(pdf), 64u * 1024);
    const std::vector<std::string> lines = NormalisedLines(PdfText(pdf));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1], "avant");
    // From the left margin to the paper's right edge: 559 points of 5.4-point characters.
    EXPECT_GE(lines[2].size(), 103u);
    EXPECT_LE(lines[2].size(), 106u);
    EXPECT_EQ(lines[2].find_first_not_of('x'), std::string::npos);
    EXPECT_EQ(lines[3], "apr\xC3\xA8s");
}

// The strokes of a page as its content draws them: each "x0 y0 m x1 y1 l S" with the width
// last set by "w", in the content's units (twips: the content is scaled to them first).
namespace
{
struct CStroke
{
    double m_dWidth = 0;
    double m_dX0 = 0, m_dY0 = 0, m_dX1 = 0, m_dY1 = 0;
};

std::vector<CStroke> ContentStrokes(const fs::path& pdf)
{
    const fs::path qdf = pdf.string() + ".qdf";
    RunTool("qpdf --qdf --object-streams=disable " + Quote(pdf) + " " + Quote(qdf));
    std::istringstream content(ReadFile(qdf));
    std::vector<CStroke> strokes;
    double dWidth = 0;
    for (std::string strLine; std::getline(content, strLine);)
    {
        std::istringstream words(strLine);
        std::vector<std::string> tokens{std::istream_iterator<std::string>(words), {}};
        const std::size_t n = tokens.size();
        if (n >= 2 && tokens[n - 1] == "w")
            dWidth = std::stod(tokens[n - 2]);
        if (n == 7 && tokens[2] == "m" && tokens[5] == "l" && tokens[6] == "S")
            strokes.push_back({dWidth, std::stod(tokens[0]), std::stod(tokens[1]),
                               std::stod(tokens[3]), std::stod(tokens[4])});
    }
    return strokes;
}
} // namespace

// The header's rule is half a point thick, the change bars and deletion marks a point and a half,
// the bars 2 mm (113 twips) clear of the line numbers' left edge, which is the rule's.
TEST_F(PdfExportTest, StrokesAreVisibleAndBarsStandClearOfTheNumbers)
{
    CLoadedLayout loaded("a\nb\nc\n", "marques.c");
    CBrevoliLayout& layout = loaded.Layout();
    layout.m_pDoc->m_lineMarks = {kMarkChanged, 0, kMarkDeletedAbove};
    layout.m_settings.m_bLineNumbers = 1;
    layout.BuildSummary();
    // Written without Export's comparison with the text form, whose rows show the marks as
    // a column of characters.
    const fs::path pdf = m_dir / "marques.pdf";
    CPdfExportOptions options;
    options.m_strCreator = "Brevoli";
    ASSERT_EQ(WriteLayoutPdf(layout, pdf.string(), options), EPdfExportResult::Ok);
    EXPECT_EQ(QpdfProblems(pdf), "");
    const std::vector<CStroke> strokes = ContentStrokes(pdf);
    ASSERT_EQ(strokes.size(), 3u);
    const CStroke& rule = strokes[0];
    EXPECT_EQ(rule.m_dWidth, 10);
    EXPECT_EQ(rule.m_dY0, rule.m_dY1);
    const CStroke& bar = strokes[1];
    EXPECT_EQ(bar.m_dWidth, 30);
    EXPECT_EQ(bar.m_dX0, bar.m_dX1);
    EXPECT_EQ(bar.m_dX0 + 15 + 113, rule.m_dX0);
    const CStroke& tick = strokes[2];
    EXPECT_EQ(tick.m_dWidth, 30);
    EXPECT_EQ(tick.m_dY0, tick.m_dY1);
    EXPECT_EQ(tick.m_dX1, bar.m_dX0);
}

// Wrapped, the PDF's rows are the text export's, cut and indented where it cuts and indents
// them, the continuation mark included, with the numbers and without, on odd and even pages
// with the inside binding (Export compares every page's rows).
TEST_F(PdfExportTest, WrappedRowsAreThoseOfTheTextExport)
{
    std::string strSource;
    for (int i = 0; i < 30; ++i)
        strSource += std::string(static_cast<std::size_t>(i % 5) * 4, ' ') + "call_" +
                     std::to_string(i) + "(first_argument, \"a string of words\", " +
                     std::string(static_cast<std::size_t>(40 + 9 * i), 'x') + ", last);\n";
    for (const int nNumbers : {0, 1})
    {
        CLoadedLayout loaded(strSource, "renvoi.c");
        CBrevoliLayout& layout = loaded.Layout();
        layout.m_settings.m_bWrap = 1;
        layout.m_settings.m_bLineNumbers = nNumbers;
        layout.m_settings.m_nBinding = BINDING_INSIDE;
        layout.m_settings.m_nLinesPerPage = 20;
        layout.BuildSummary();
        ASSERT_EQ(MeasurePdfLayouts({&layout}, {}), EPdfExportResult::Ok);
        ASSERT_GT(layout.m_print.m_nWrapColumns, 0);
        ASSERT_GT(layout.m_pages.m_nPageCount, 2);
        Export(layout, nNumbers != 0 ? "numeros.pdf" : "renvoi.pdf");
    }
}

// The file is the same byte for byte whatever the number of threads that compress the pages.
TEST_F(PdfExportTest, SameBytesWhateverTheThreadCount)
{
    std::string strBytes;
    for (int i = 0; i < 20000; ++i)
        strBytes += "    int valeur" + std::to_string(i) + " = " + std::to_string(i * 7) + ";\n";
    CLoadedLayout loaded(strBytes, "grand.cpp");
    ASSERT_GT(loaded.Layout().m_pages.m_nPageCount, 200);
    CPdfExportOptions options;
    options.m_nCreation = 1797581788;
    std::string strFirst;
    for (const int nThreads : {0, 1, 3})
    {
        options.m_nThreads = nThreads;
        const std::string strPdf = ReadFile(Export(loaded.Layout(), "grand.pdf", options));
        if (strFirst.empty())
            strFirst = strPdf;
        EXPECT_TRUE(strPdf == strFirst) << nThreads << " threads";
    }
    EXPECT_NE(RunTool("pdfinfo " + Quote(m_dir / "grand.pdf"))
                  .find("Pages:           " + std::to_string(loaded.Layout().m_pages.m_nPageCount) +
                        "\n"),
              std::string::npos);
}

// With emphasis the runs of styles are cut on other threads ahead of the pages, each thread
// with its own copy of the lexer: the same file as when the composing thread cuts them, with
// raw strings (whose delimiters live in the lexer's table) and comments across page breaks.
TEST_F(PdfExportTest, EmphasisCutOnOtherThreadsGivesTheSameBytes)
{
    std::string strBytes;
    for (int i = 0; i < 10000; ++i)
    {
        const std::string n = std::to_string(i);
        strBytes += "int f" + n + "() { return " + n + "; } // fin " + n + "\n";
        if (i % 97 == 0)
            strBytes += "const char* r" + n + " = R\"d" + n + "(\n  /* pas un commentaire\n)d" + n +
                        "\";\n/* un commentaire\n  sur deux lignes */ #define X" + n +
                        " { \\\n  1 }\n";
    }
    CLoadedLayout loaded(strBytes, "styles.cpp");
    // More pages than the threads cut ahead of the one composed.
    ASSERT_GT(loaded.Layout().m_pages.m_nPageCount, 130);
    CListingSyntax syntax;
    syntax.Build(loaded.Layout().m_pDoc->GetSourceBytes());
    loaded.Layout().m_print.m_pSyntax = &syntax;
    for (const int nEmphasis : {EMPHASIS_BOLD, EMPHASIS_COLOR})
    {
        loaded.Layout().m_settings.m_nEmphasis = nEmphasis;
        for (const bool bNumbers : {false, true})
        {
            loaded.Layout().m_settings.m_bLineNumbers = bNumbers ? 1 : 0;
            CPdfExportOptions options;
            options.m_nCreation = 1797581788;
            std::string strFirst;
            for (const int nThreads : {0, 1, 3})
            {
                options.m_nThreads = nThreads;
                const std::string strPdf = ReadFile(Export(loaded.Layout(), "styles.pdf", options));
                if (strFirst.empty())
                    strFirst = strPdf;
                EXPECT_TRUE(strPdf == strFirst)
                    << nThreads << " threads, emphasis " << nEmphasis << ", numbers " << bNumbers;
            }
        }
    }
}

// The bookmarks made while the pages are written, on a thread or on the calling thread, are
// those given beforehand; what their maker throws reaches the caller.
TEST_F(PdfExportTest, BookmarksMadeBesideThePages)
{
    std::string strBytes;
    for (int i = 0; i < 5000; ++i)
        strBytes += "int f" + std::to_string(i) + "() { return 0; }\n";
    CLoadedLayout loaded(strBytes, "signets.cpp");
    ASSERT_GT(loaded.Layout().m_pages.m_nPageCount, 64);
    const std::vector<CPdfOutlineItem> outline = {
        {"signets.cpp",
         0,
         {{"f1", 0, {}}, {"f4999", loaded.Layout().m_pages.m_nPageCount - 1, {}}}}};
    CPdfExportOptions given;
    given.m_nCreation = 1797581788;
    given.m_outline = outline;
    const std::string strGiven = ReadFile(Export(loaded.Layout(), "given.pdf", given));
    EXPECT_NE(strGiven.find("/Outlines"), std::string::npos);
    for (const int nThreads : {0, 3})
    {
        CPdfExportOptions made;
        made.m_nCreation = given.m_nCreation;
        made.m_nThreads = nThreads;
        made.m_strCreator = "Brevoli";
        made.m_makeOutline = [&] { return outline; };
        EXPECT_TRUE(ReadFile(Export(loaded.Layout(), "made.pdf", made)) == strGiven) << nThreads;
        made.m_makeOutline = []() -> std::vector<CPdfOutlineItem> { throw std::bad_alloc(); };
        EXPECT_THROW(WriteLayoutPdf(loaded.Layout(), (m_dir / "failed.pdf").string(), made),
                     std::bad_alloc)
            << nThreads;
    }
}

// A file that cannot be created is reported, and nothing is left behind.
TEST_F(PdfExportTest, UnwritableFileIsReported)
{
    CLoadedLayout loaded("int a;\n", "a.cpp");
    CPdfExportOptions options;
    options.m_strCreator = "Brevoli";
    EXPECT_EQ(WriteLayoutPdf(loaded.Layout(), (m_dir / "absent" / "a.pdf").string(), options),
              EPdfExportResult::CannotWrite);
    EXPECT_FALSE(fs::exists(m_dir / "absent"));
}

// Landscape, or many lines a page, gives a pitch smaller than the 9-point face's 10.2 points: the
// lines are drawn in a face small enough that none reaches into the next, at the pitch and on
// the pages of the portrait layout, and their text is whole. Each case: paper, orientation,
// lines a page, line numbers.
TEST_F(PdfExportTest, LinesThatDoNotFitThePitchAreDrawnSmallerWithoutOverlap)
{
    struct CCase
    {
        const char* m_pszIntent;
        EPaperSize m_ePaper;
        bool m_bLandscape;
        int m_nLines;
        bool m_bNumbers;
    };
    const CCase cases[] = {
        {"A4 landscape", EPaperSize::A4, true, 66, false},
        {"Letter landscape with line numbers", EPaperSize::Letter, true, 66, true},
        {"A4 portrait, 100 lines", EPaperSize::A4, false, 100, true},
        {"Letter portrait, 70 lines", EPaperSize::Letter, false, 70, false},
        {"A4 portrait, 66 lines: as always", EPaperSize::A4, false, 66, false},
    };
    for (const CCase& c : cases)
    {
        CLoadedLayout loaded(CExportCase{"demo", Demo(), c.m_nLines, BINDING_NONE, true, ""});
        ASSERT_TRUE(loaded.Loaded());
        loaded.Layout().m_settings.m_bLineNumbers = c.m_bNumbers ? 1 : 0;
        CPdfExportOptions options;
        options.m_ePaper = c.m_ePaper;
        options.m_bLandscape = c.m_bLandscape;
        const fs::path pdf = Export(loaded.Layout(), "pages.pdf", options);
        const std::string strBoxes = RunTool("pdftotext -bbox " + Quote(pdf) + " - 2>/dev/null");
        const std::vector<CBox> boxes = BoxesOf(strBoxes);
        const double dPaperHeight = c.m_bLandscape ? (c.m_ePaper == EPaperSize::A4 ? 595 : 612)
                                                   : (c.m_ePaper == EPaperSize::A4 ? 842 : 792);
        int nPages = 0;
        const CBox* pPrevious = nullptr;
        double dLineHeight = 0;
        for (const CBox& box : boxes)
        {
            nPages = std::max(nPages, box.m_nPage);
            if (box.m_cKind != 'L')
                continue;
            dLineHeight = box.m_y1 - box.m_y0;
            if (pPrevious != nullptr && pPrevious->m_nPage == box.m_nPage)
            {
                EXPECT_LE(pPrevious->m_y1, box.m_y0 + 0.05)
                    << c.m_pszIntent << ", page " << box.m_nPage << ": " << pPrevious->m_strText
                    << " / " << box.m_strText;
            }
            EXPECT_LT(box.m_y1, dPaperHeight - 36 - 8.84) << c.m_pszIntent << ": " << box.m_strText;
            pPrevious = &box;
        }
        EXPECT_EQ(nPages, loaded.Layout().m_pages.m_nPageCount) << c.m_pszIntent;
        const bool bReduced = c.m_bLandscape || c.m_nLines > 66;
        if (bReduced)
        {
            EXPECT_LT(dLineHeight, 10.0) << c.m_pszIntent;
        }
        else
        {
            EXPECT_NEAR(dLineHeight, 10.2, 0.05) << c.m_pszIntent;
        }
        // The text layer still gives back every printed line.
        if (!c.m_bNumbers)
        {
            EXPECT_EQ(NormalisedLines(PdfText(pdf)), PrintedLines(loaded.Layout()))
                << c.m_pszIntent;
        }
    }
}

namespace
{
// Returns every word box of pdftotext -bbox output as it is, with its page.
std::vector<CBox> WordsOf(const std::string& strHtml)
{
    static const std::regex kWord("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                                  "yMax=\"([0-9.]+)\">(.*)</word>");
    std::vector<CBox> words;
    int nPage = 0;
    std::istringstream in(strHtml);
    for (std::string strLine; std::getline(in, strLine);)
    {
        std::smatch match;
        if (strLine.find("<page ") != std::string::npos)
            ++nPage;
        else if (std::regex_search(strLine, match, kWord))
            words.push_back({'W', nPage, std::stod(match[1]), std::stod(match[2]),
                             std::stod(match[3]), std::stod(match[4]), Unescape(match[5])});
    }
    return words;
}
} // namespace

// Two pages a sheet: every word of the pages exported one a sheet, header and footer among
// them, is on the sheet of its page, on the left for an odd page and on the right for an even
// one, scaled and offset as a transformation of the whole page; under the inside binding each
// page keeps its own shift. Portrait A4 pages go on landscape A4 sheets, landscape Letter pages
// one above the other on portrait Letter sheets.
TEST_F(PdfExportTest, TwoPagesASheetAreTheOnePageExportsScaledAndPlaced)
{
    struct CCase
    {
        const char* m_pszIntent;
        EPaperSize m_ePaper;
        bool m_bLandscape;
        int m_nBinding;
    };
    const CCase cases[] = {
        {"A4, inside binding", EPaperSize::A4, false, BINDING_INSIDE},
        {"Letter landscape pages", EPaperSize::Letter, true, BINDING_NONE},
    };
    for (const CCase& c : cases)
    {
        CLoadedLayout loaded(CExportCase{"demo", Demo(), 66, c.m_nBinding, true, ""});
        ASSERT_TRUE(loaded.Loaded());
        CPdfExportOptions options;
        options.m_ePaper = c.m_ePaper;
        options.m_bLandscape = c.m_bLandscape;
        const std::vector<CBox> single =
            WordsOf(RunTool("pdftotext -bbox " +
                            Quote(Export(loaded.Layout(), "one.pdf", options)) + " - 2>/dev/null"));
        options.m_nSheets = 2;
        const fs::path twoUp = Export(loaded.Layout(), "two.pdf", options);
        const std::vector<CBox> sheets =
            WordsOf(RunTool("pdftotext -bbox " + Quote(twoUp) + " - 2>/dev/null"));
        const int nPages = loaded.Layout().m_pages.m_nPageCount;
        ASSERT_EQ(nPages, 7);
        EXPECT_NE(RunTool("pdfinfo " + Quote(twoUp)).find("Pages:           4\n"),
                  std::string::npos);

        // The page's size and the sheet's, in points.
        double dWidth = c.m_ePaper == EPaperSize::A4 ? 595 : 612;
        double dHeight = c.m_ePaper == EPaperSize::A4 ? 842 : 792;
        if (c.m_bLandscape)
            std::swap(dWidth, dHeight);
        const double dSheetWidth = dHeight;
        const double dSheetHeight = dWidth;
        const bool bSideBySide = dSheetWidth >= dSheetHeight;
        const double dHalfWidth = bSideBySide ? dSheetWidth / 2 : dSheetWidth;
        const double dHalfHeight = bSideBySide ? dSheetHeight : dSheetHeight / 2;
        const double dScale = std::min(dHalfWidth / dWidth, dHalfHeight / dHeight);
        ASSERT_EQ(single.size(), sheets.size()) << c.m_pszIntent;
        // The two pages' words are read row by row across the sheet: each is looked for where
        // its page puts it.
        std::vector<bool> used(sheets.size(), false);
        for (const CBox& page : single)
        {
            const int nSecond = (page.m_nPage - 1) % 2;
            const double dX =
                (dHalfWidth - dScale * dWidth) / 2 + (bSideBySide ? nSecond * dHalfWidth : 0);
            const double dY =
                (dHalfHeight - dScale * dHeight) / 2 + (bSideBySide ? 0 : nSecond * dHalfHeight);
            bool bFound = false;
            for (std::size_t k = 0; k < sheets.size() && !bFound; ++k)
            {
                const CBox& sheet = sheets[k];
                bFound = !used[k] && sheet.m_strText == page.m_strText &&
                         sheet.m_nPage == (page.m_nPage + 1) / 2 &&
                         std::fabs(sheet.m_x0 - (dX + dScale * page.m_x0)) < 0.3 &&
                         std::fabs(sheet.m_x1 - (dX + dScale * page.m_x1)) < 0.3 &&
                         std::fabs(sheet.m_y0 - (dY + dScale * page.m_y0)) < 0.3 &&
                         std::fabs(sheet.m_y1 - (dY + dScale * page.m_y1)) < 0.3;
                used[k] = used[k] || bFound;
            }
            EXPECT_TRUE(bFound) << c.m_pszIntent << ", page " << page.m_nPage << ": "
                                << page.m_strText << " at " << page.m_x0 << ", " << page.m_y0;
        }
    }
}
