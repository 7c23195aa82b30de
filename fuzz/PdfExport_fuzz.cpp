// Exports arbitrary sources to PDF along the batch road, with options chosen by the first bytes
// (binding, syntax emphasis, header, footer, line numbers, the filter, paper, two files, lines
// per page, tab width, break strategy, pages, title): the command line is parsed by the program's
// own option table, the files are opened by the open road, paginated and planned as a job, and
// written by the real writer through the output road. The file written is then checked without any
// PDF library: header and end mark, every cross-reference entry at its object, every stream's
// length and data, the page count of the job, the paper, balanced text objects and graphics
// states, known operators, fonts named in the resources, and the text of each page against the
// text export of the same page.
#include "FuzzCheck.h"

#include "app/ExportCommands.h"
#include "app/OpenListing.h"
#include "cli/Options.h"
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
#include <vector>

namespace
{
constexpr const char* kDateTime = "vendredi 18 décembre 2026 09:36:28";
// Bytes of source at most: a few hundred pages at one line each, so that a run stays short.
constexpr std::size_t kMaxSource = 12000;

void AppendUtf8(std::string& strOut, char32_t c)
{
    if (c < 0x80)
        strOut += static_cast<char>(c);
    else if (c < 0x800)
    {
        strOut += static_cast<char>(0xC0 | (c >> 6));
        strOut += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        strOut += static_cast<char>(0xE0 | (c >> 12));
        strOut += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        strOut += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        strOut += static_cast<char>(0xF0 | (c >> 18));
        strOut += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        strOut += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        strOut += static_cast<char>(0x80 | (c & 0x3F));
    }
}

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

// The layout settings the batch takes from the command line, as the batch commands apply them.
void ApplyOverrides(const CBatchOptions& options, CBrevoliLayout& layout)
{
    if (options.m_nLinesPerPage)
        layout.m_settings.m_nLinesPerPage = *options.m_nLinesPerPage;
    if (options.m_nBreakMode)
        layout.m_settings.m_nBreakMode = *options.m_nBreakMode;
    if (options.m_nBinding)
        layout.m_settings.m_nBinding = *options.m_nBinding;
    if (options.m_bNoHeader)
        layout.m_settings.m_bHeader = 0;
    if (options.m_bNoFooter)
        layout.m_settings.m_bFooter = 0;
    if (options.m_bLineNumbers)
        layout.m_settings.m_bLineNumbers = *options.m_bLineNumbers ? 1 : 0;
    if (options.m_nEmphasis)
        layout.m_settings.m_nEmphasis = *options.m_nEmphasis;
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
        pLayout->BuildSummary();
        pLayout->m_print.m_strDateTime = kDateTime;
        // Emphasis reads the whole file, as the batch commands give it to the PDF writer.
        if (pLayout->m_settings.m_nEmphasis != EMPHASIS_NONE)
        {
            auto pSyntax = std::make_unique<CListingSyntax>();
            pSyntax->Build(pDoc->GetSourceBytes());
            pLayout->m_print.m_pSyntax = pSyntax.get();
            syntaxes.push_back(std::move(pSyntax));
        }
        docs.push_back(std::move(pDoc));
        layouts.push_back(std::move(pLayout));
    }
    if (layouts.empty())
        return;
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
    FUZZ_CHECK(ExportPdf(job, strOut, options.m_ePaper) == kExitOk, "the export succeeds");

    const CPdfStructure structure = CheckPdfStructure(ReadFile(strOut));
    if (!structure.m_problems.empty())
        std::fprintf(stderr, "%s", structure.ProblemText().c_str());
    FUZZ_CHECK(structure.m_problems.empty(), "the PDF's structure is sound");
    FUZZ_CHECK(structure.m_nPageCount == static_cast<int>(job.m_pages.size()),
               "one PDF page for each page of the job");
    const bool bLetter = options.m_ePaper == EPaperSize::Letter;
    FUZZ_CHECK(structure.m_dWidth == (bLetter ? 612 : 595) &&
                   structure.m_dHeight == (bLetter ? 792 : 842),
               "the paper asked for");
    FUZZ_CHECK(structure.m_pageRows.size() == job.m_pages.size(), "every page's text is read");
    for (std::size_t i = 0; i < job.m_pages.size(); ++i)
    {
        const CJobPage& page = job.m_pages[i];
        std::string strPage;
        AppendJobPageText(job.m_layouts[static_cast<std::size_t>(page.m_nListing)]->Composer(),
                          page, i == 0, strPage);
        const std::string strDiff = CompareWithTextExport(structure.m_pageRows[i], strPage);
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
            AppendUtf8(strTitle, c);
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
