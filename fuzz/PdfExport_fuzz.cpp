// Exports arbitrary sources to PDF along the batch road, with options chosen by the first bytes
// (binding, syntax emphasis, header, footer, line numbers, the filter, paper, two files, lines
// per page, tab width, break strategy, pages, title, pages a sheet, the paper turned, wrapped
// lines, the font's size): the command line is parsed by the program's
// own option table, the files are opened by the open road, paginated and planned as a job, and
// written by the real writer through the output road. The file written is then checked without any
// PDF library: header and end mark, every cross-reference entry at its object, every stream's
// length and data, the sheet count of the job, the paper, balanced text objects and graphics
// states, known operators, fonts named in the resources, and the text of each page against the
// text export of the same page.
#include "FuzzCheck.h"

#include "app/ExportCommands.h"
#include "app/ListingJob.h"
#include "app/OpenListing.h"
#include "cli/Options.h"
#include "core/io/Utf8.h"
#include "core/listing/BrevoliDoc.h"
#include "core/listing/FunctionFilter.h"
#include "core/listing/LineDecoding.h"
#include "core/paging/BrevoliLayout.h"
#include "core/paging/JobPlan.h"
#include "core/paging/PageComposer.h"
#include "core/settings/LayoutSettings.h"
#include "core/settings/ProfileStore.h"
#include "core/syntax/ListingSyntax.h"
#include "support/pdf/PdfStructure.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace
{
constexpr const char* kDateTime = "vendredi 18 décembre 2026 09:36:28";
// Bytes of source at most: a few hundred pages at one line each, so that a run stays short.
constexpr std::size_t kMaxSource = 12000;

// The run's own folder: the sources, the outputs and the cache of the faces' record.
std::string& Folder()
{
    static std::string s_strFolder;
    return s_strFolder;
}

void WriteFile(const std::string& strPath, std::string_view bytes)
{
    std::ofstream out(strPath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Returns the rows of a PDF page as the text export writes them. Wrapped without line numbers,
// the PDF draws a continuation's mark in the margin, left of the text, where the text export has
// no column for it: a row starting with the mark where the text's row does not is compared
// without it, and a continuation of blanks alone, which the text rows leave out, is left out.
std::vector<std::string> WithoutMarginMarks(const CBrevoliLayout& layout,
                                            const std::vector<std::string>& pdfRows,
                                            std::string_view page)
{
    if (layout.m_settings.m_bWrap == 0 || layout.m_settings.m_bLineNumbers != 0)
        return pdfRows;
    const std::vector<std::string> textRows = TextExportRows(page);
    std::vector<std::string> rows;
    for (const std::string& strRow : pdfRows)
    {
        const std::size_t k = rows.size();
        if (!strRow.starts_with(kContinuationMark) ||
            (k < textRows.size() && textRows[k].starts_with(strRow)))
            rows.push_back(strRow);
        else if (strRow.size() > kContinuationMark.size())
            rows.push_back(strRow.substr(kContinuationMark.size()));
    }
    return rows;
}

// Runs one export of the files with the arguments; checks the file it wrote.
void ExportAndCheck(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& strArg : args)
        argv.push_back(strArg.data());
    argv.push_back(nullptr);
    CBatchOptions options;
    if (!ParseBatchCommandLine(static_cast<int>(args.size()), argv.data(), options).empty())
        return;
    FUZZ_CHECK(options.m_eCommand == CBatchOptions::ECommand::Pdf, "the command is --pdf");

    CMemoryProfileStore store;
    std::vector<std::unique_ptr<CBrevoliDoc>> docs;
    std::vector<std::unique_ptr<CBrevoliLayout>> layouts;
    std::vector<std::unique_ptr<CListingSyntax>> syntaxes;
    for (const std::string& strFile : options.m_files)
    {
        auto pDoc = std::make_unique<CBrevoliDoc>();
        COpenOptions open;
        open.m_nTabWidth = options.m_nTabWidth.value_or(kDefaultTabWidth);
        open.m_strTitle = options.m_strTitle;
        if (!OpenListing(strFile, open, *pDoc).empty())
            continue;
        auto pLayout = std::make_unique<CBrevoliLayout>(store);
        ApplyOverrides(options, *pLayout);
        pLayout->m_pDoc = pDoc.get();
        pLayout->m_bUnfiltered = true;
        if (options.m_bOmitUnmodified)
        {
            OmitUnmodifiedFunctions(pDoc->m_lines);
            pLayout->m_bUnfiltered = false;
        }
        // Emphasis reads the whole file, as the batch commands give it to the PDF writer: built
        // on a thread while the listing is paginated, waited for by the writer.
        std::unique_ptr<CListingSyntax> pSyntax;
        if (pLayout->m_settings.m_nEmphasis != EMPHASIS_NONE)
        {
            pSyntax = std::make_unique<CListingSyntax>();
            pSyntax->StartBuild(pDoc->GetSourceBytes());
        }
        pLayout->BuildSummary();
        pLayout->m_print.m_strDateTime = kDateTime;
        if (pSyntax != nullptr)
        {
            pLayout->m_print.m_pSyntax = pSyntax.get();
            syntaxes.push_back(std::move(pSyntax));
        }
        docs.push_back(std::move(pDoc));
        layouts.push_back(std::move(pLayout));
    }
    if (layouts.empty())
        return;
    // Wrapped lines are cut at the characters a row of the paper holds, measured as the batch
    // measures them before paginating again; the text export cuts them at the same columns.
    if (std::any_of(layouts.begin(), layouts.end(),
                    [](const auto& pLayout) { return pLayout->m_settings.m_bWrap != 0; }))
    {
        std::vector<CBrevoliLayout*> measured;
        for (const auto& pLayout : layouts)
            measured.push_back(pLayout.get());
        MeasureListings(measured, PaperOptions(options));
    }
    CExportJob job;
    std::vector<int> pageCounts;
    for (const auto& pLayout : layouts)
    {
        job.m_layouts.push_back(pLayout.get());
        pageCounts.push_back(std::max(1, pLayout->m_pages.m_nPageCount));
    }
    const int nBinding = layouts.front()->m_settings.m_nBinding;
    job.m_pages = PlanJobPages(pageCounts, options.m_pages.value_or(CPageRanges()),
                               nBinding != BINDING_NONE && nBinding != BINDING_LEFT);
    if (job.m_pages.empty())
        return;

    const std::string strOut = Folder() + "/out.pdf";
    std::remove(strOut.c_str());
    FUZZ_CHECK(ExportPdf(job, strOut, PaperOptions(options)) == kExitOk, "the export succeeds");

    const CPdfStructure structure = CheckPdfStructure(ReadFile(strOut));
    if (!structure.m_problems.empty())
        std::fprintf(stderr, "%s", structure.ProblemText().c_str());
    FUZZ_CHECK(structure.m_problems.empty(), "the PDF's structure is sound");
    // Two pages a sheet: the pages of the job go two by two onto one sheet, the last alone.
    const bool bTwoUp = options.m_nSheets == 2;
    const std::size_t nPages = job.m_pages.size();
    const std::size_t nSheets = bTwoUp ? (nPages + 1) / 2 : nPages;
    FUZZ_CHECK(structure.m_nPageCount == static_cast<int>(nSheets),
               "one PDF page for each sheet of the job");
    const bool bLetter = options.m_ePaper == EPaperSize::Letter;
    const double dShort = bLetter ? 612 : 595;
    const double dLong = bLetter ? 792 : 842;
    // Two pages a sheet stand side by side (or one above the other) on the paper turned a
    // quarter; landscape turns it once more.
    const bool bTurned = options.m_bLandscape != bTwoUp;
    FUZZ_CHECK(structure.m_dWidth == (bTurned ? dLong : dShort) &&
                   structure.m_dHeight == (bTurned ? dShort : dLong),
               "the paper asked for");
    FUZZ_CHECK(structure.m_pageRows.size() == nSheets, "every sheet's text is read");
    // Two pages a sheet: the rows of the two pages side by side share their baselines and are
    // read as one, so a sheet's rows cannot be matched with one page of the text export; the
    // text of the pages is compared only one page a sheet (the writer draws the same page
    // content, scaled, on a sheet).
    if (bTwoUp)
        return;
    for (std::size_t i = 0; i < job.m_pages.size(); ++i)
    {
        const CJobPage& page = job.m_pages[i];
        const CBrevoliLayout& layout = *job.m_layouts[static_cast<std::size_t>(page.m_nListing)];
        // Every page with the form feed that starts it, the first too: the rows are read after
        // that form feed, and a line of the first page may itself start with one.
        std::string strPage;
        AppendJobPageText(layout.Composer(), page, false, strPage);
        const std::string strDiff = CompareWithTextExport(
            WithoutMarginMarks(layout, structure.m_pageRows[i], strPage), strPage);
        if (!strDiff.empty())
            std::fprintf(stderr, "page %zu of the job:\n%s", i + 1, strDiff.c_str());
        FUZZ_CHECK(strDiff.empty(), "each page shows the text export's rows");
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A folder of its own, with the record of the faces in its cache: the record is made once
    // here, so that the runs do not load fontconfig's configuration each time.
    char szFolder[] = "/tmp/brevoli-fuzz-pdf-XXXXXX";
    FUZZ_CHECK(::mkdtemp(szFolder) != nullptr, "a folder for the run");
    Folder() = szFolder;
    std::atexit(
        []
        {
            std::error_code error;
            std::filesystem::remove_all(Folder(), error);
        });
    ::setenv("HOME", szFolder, 1);
    ::setenv("XDG_CACHE_HOME", (Folder() + "/cache").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (Folder() + "/config").c_str(), 1);
    const std::string strWarm = Folder() + "/warm.cpp";
    WriteFile(strWarm, "int main() { return 0; }\n");
    ExportAndCheck({"brevoli", "--pdf", Folder() + "/out.pdf", strWarm});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    fuzz::CInput input(pData, nSize);
    const unsigned nFlags = input.TakeByte();
    const unsigned nBinding = input.TakeByte();
    const unsigned nLines = input.TakeByte();
    const unsigned nTab = input.TakeByte();
    const unsigned nBreaks = input.TakeByte();
    const unsigned nFirstPage = input.TakeByte();
    const unsigned nLastPage = input.TakeByte();
    const unsigned nTitle = input.TakeByte();
    const unsigned nLayout = input.TakeByte();

    std::vector<std::string> args = {"brevoli", "--pdf", Folder() + "/out.pdf"};
    static constexpr const char* kBindings[] = {"none", "left", "inside"};
    if (nBinding % 4 != 3)
        args.insert(args.end(), {"--binding", kBindings[nBinding % 4]});
    // The same byte's next bits: syntax emphasis, or none asked for.
    static constexpr const char* kEmphases[] = {"none", "bold", "color"};
    if ((nBinding >> 2) % 4 != 3)
        args.insert(args.end(), {"--emphasis", kEmphases[(nBinding >> 2) % 4]});
    if (nFlags & 0x01)
        args.push_back("--no-header");
    if (nFlags & 0x02)
        args.push_back("--no-footer");
    if (nFlags & 0x04)
        args.push_back((nFlags & 0x80) ? "--no-line-numbers" : "--line-numbers");
    if (nFlags & 0x08)
        args.push_back("--omit-unmodified");
    if (nFlags & 0x10)
        args.insert(args.end(), {"--paper", "letter"});
    if (nLines != 0)
        args.insert(args.end(), {"--lines", std::to_string(1 + nLines % 120)});
    if (nTab != 0)
        args.insert(args.end(), {"--tab-width", std::to_string(1 + nTab % 16)});
    if (nBreaks % 5 != 4)
        args.insert(args.end(), {"--breaks", std::to_string(nBreaks % 5)});
    if (nFlags & 0x40)
    {
        const unsigned nFirst = 1 + nFirstPage % 8;
        std::string strPages = std::to_string(nFirst);
        if (nLastPage % 3 == 1)
            strPages += "-";
        else if (nLastPage % 3 == 2)
            strPages += "-" + std::to_string(nFirst + nLastPage % 5) + "," +
                        std::to_string(1 + nLastPage % 11);
        args.insert(args.end(), {"--pages", strPages});
    }
    if (nLayout & 0x01)
        args.insert(args.end(), {"--sheets", (nLayout & 0x02) ? "2" : "1"});
    if (nLayout & 0x04)
        args.push_back("--landscape");
    if (nLayout & 0x08)
        args.push_back((nLayout & 0x10) ? "--no-wrap" : "--wrap");
    // The top three bits: one of the seven sizes from 6 to 12 points, or none asked for.
    if ((nLayout >> 5) != 7)
        args.insert(args.end(), {"--font-size", std::to_string(6 + (nLayout >> 5))});
    if (nTitle != 0)
    {
        // Any characters, written in UTF-8: the text export's header joins the title's bytes
        // and the date's into one line, which can be read back only when both are UTF-8.
        std::string strBytes;
        for (unsigned i = 0; i < nTitle % 24; ++i)
            strBytes += static_cast<char>(input.TakeByte());
        const bool bUtf8 = IsValidUtf8(strBytes);
        std::string strTitle;
        for (std::size_t nAt = 0; nAt < strBytes.size();)
        {
            const char32_t c = NextCodePoint(strBytes, nAt, bUtf8);
            AppendUtf8CodePoint(strTitle, c);
        }
        args.push_back("--title=" + strTitle);
    }

    std::string strSource(input.Rest());
    if (strSource.size() > kMaxSource)
        strSource.resize(kMaxSource);
    const std::string strFirst = Folder() + "/a.cpp";
    if (nFlags & 0x20)
    {
        // Two files: the source cut in two where its first half ends.
        const std::size_t nCut = strSource.size() / 2;
        const std::string strSecond = Folder() + "/b.cpp";
        WriteFile(strFirst, std::string_view(strSource).substr(0, nCut));
        WriteFile(strSecond, std::string_view(strSource).substr(nCut));
        args.insert(args.end(), {"--", strFirst, strSecond});
    }
    else
    {
        WriteFile(strFirst, strSource);
        args.insert(args.end(), {"--", strFirst});
    }
    ExportAndCheck(args);
    return 0;
}
