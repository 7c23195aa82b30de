#include "cli/BatchCommands.h"

#include "app/ContentsPage.h"
#include "app/ExportCommands.h"
#include "app/OpenListing.h"
#include "app/OutputFile.h"
#include "app/Version.h"
#include "app/qt/DateTime.h"
#include "app/qt/QtProfileStore.h"
#include "app/vcs/ChangeReader.h"
#include "cli/PrintCommand.h"
#include "cli/WindowModule.h"
#include "core/listing/BrevoliDoc.h"
#include "core/listing/ChangeSelection.h"
#include "core/listing/FunctionFilter.h"
#include "core/listing/SourceFile.h"
#include "core/paging/BrevoliLayout.h"
#include "core/paging/Clock.h"
#include "core/paging/PageComposer.h"
#include "core/settings/LayoutSettings.h"
#include "core/syntax/FunctionFinder.h"
#include "core/syntax/ListingSyntax.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>
#include <string_view>
#include <thread>
#include <vector>

namespace
{
constexpr std::string_view kVersion =
    "brevoli " BREVOLI_VERSION_TEXT "\n"
    "Licence MIT : ce logiciel est libre, vous pouvez le copier, le modifier et le\n"
    "redistribuer. Il est fourni sans aucune garantie.\n";

// Reads the settings from the user's store and drops every write: a batch run never changes
// the stored settings, not even by converting an older flags value.
class CReadThroughProfileStore : public CProfileStore
{
public:
    explicit CReadThroughProfileStore(CProfileStore& store) : m_store(store) {}

    int GetProfileInt(std::string_view section, std::string_view entry, int nDefault) override
    {
        return m_store.GetProfileInt(section, entry, nDefault);
    }
    std::string GetProfileString(std::string_view section, std::string_view entry,
                                 std::string_view strDefault) override
    {
        return m_store.GetProfileString(section, entry, strDefault);
    }
    bool WriteProfileInt(std::string_view, std::string_view, int) override { return false; }
    bool WriteProfileString(std::string_view, std::string_view, std::string_view) override
    {
        return false;
    }
    bool DeleteProfileValue(std::string_view, std::string_view) override { return false; }

private:
    CProfileStore& m_store;
};

void PrintLine(std::FILE* pFile, std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), pFile);
    std::fputc('\n', pFile);
}

// Flushes standard output; returns nStatus, or the failure status after saying why standard
// output could not be written (a full disk, a closed pipe).
int FinishStandardOutput(int nStatus = kExitOk)
{
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return nStatus;
    PrintLine(stderr, COutputFile::CannotWriteText("-", errno != 0 ? errno : EIO));
    return kExitFailed;
}

int RunLoadedCommand(const CBatchOptions& options, const CClock& clock, CBatchPrint* pPrint);

// Loads the contents text into doc and paginates it in layout.
void LoadContents(const std::string& strText, CBrevoliDoc& doc, CBrevoliLayout& layout)
{
    doc.DeleteContents();
    doc.Serialize(CSourceText(strText));
    doc.SetTitle(kContentsTitle);
    layout.m_pDoc = &doc;
    layout.Paginate();
}

// Puts the contents pages first in the job: their pages are counted on a text with as many
// lines as the final one, then the job is planned with them to know where each file and
// function lies, and the text is written with those pages. Every page of the job is planned
// here; the pages chosen are planned again by the caller.
void MakeContents(CExportJob& job, std::vector<int>& pageCounts, bool bOddStart, CBrevoliDoc& doc,
                  CBrevoliLayout& layout)
{
    std::vector<CContentsFile> files;
    for (const CBrevoliLayout* pLayout : job.m_layouts)
        files.push_back({pLayout->m_pDoc->GetTitle(), pLayout->m_pDoc->m_nTotalLines, {}});
    CExportJob withContents = job;
    withContents.m_layouts.insert(withContents.m_layouts.begin(), &layout);
    std::vector<int> counts = pageCounts;
    counts.insert(counts.begin(), 1);
    // Twice at most: the functions found give the lines, then the numbers are set; the text
    // keeps its lines, so its pages stay those counted.
    for (int nPass = 0; nPass < 3; ++nPass)
    {
        LoadContents(ContentsText(files), doc, layout);
        const int nPages = std::max(1, layout.m_pages.m_nPageCount);
        if (nPass > 0 && nPages == counts.front())
            break;
        counts.front() = nPages;
        withContents.m_pages = PlanJobPages(counts, CPageRanges(), bOddStart);
        const std::vector<CListingPlace> places = JobPlaces(withContents);
        for (std::size_t i = 0; i < files.size(); ++i)
            files[i].m_place = places[i + 1];
    }
    job = std::move(withContents);
    pageCounts = std::move(counts);
}

// What comparing a loaded file with the revision of --changed-since left of it.
enum class EChangeStep
{
    Print,     // the listing holds what is to be printed, marked
    Unchanged, // nothing changed: the file is left out of the job
    Failed,    // the comparison failed and was reported
};

// Keeps in the file's listing only what changed since the revision, with the functions around
// it and the marks of the margin (a file the revision lacks: every line), as the comparison says.
EChangeStep SelectChanges(const CComparison& comparison, CBrevoliDoc& doc)
{
    switch (comparison.m_eResult)
    {
    case EChangeResult::Failed:
        PrintLine(stderr, comparison.m_strError);
        return EChangeStep::Failed;
    case EChangeResult::Unchanged:
        return EChangeStep::Unchanged;
    case EChangeResult::NewFile:
        MarkAllChanged(doc);
        return EChangeStep::Print;
    case EChangeResult::Changed:
        break;
    }
    SelectChangedLines(doc, comparison.m_changes, FindSourceFunctions(doc.GetSourceBytes()));
    return EChangeStep::Print;
}

int RunExport(const CBatchOptions& options, const CExportJob& job, const CClock& clock)
{
    // Both exports run without a Qt application: the PDF writer finds its faces through
    // fontconfig, so neither a display nor a print system is contacted.
    // The headers show when the command ran, the same time for every file of the job.
    const std::string strDateTime = FormatLongDateTime(clock.Now()).toStdString();
    for (CBrevoliLayout* pLayout : job.m_layouts)
        pLayout->m_print.m_strDateTime = strDateTime;
    // --print writes the same PDF as --pdf, into its temporary file, and sends it afterwards.
    return options.m_eCommand != CBatchOptions::ECommand::Text
               ? ExportPdf(job, options.m_strOutPath, PaperOptions(options))
               : ExportText(job, options.m_strOutPath);
}
} // namespace

int RunBatchCommand(int argc, char** argv, const CClock& clock)
{
    CBatchOptions options;
    const std::string strUsageError = ParseBatchCommandLine(argc, argv, options);
    if (!strUsageError.empty())
    {
        PrintLine(stderr, strUsageError);
        return kExitUsage;
    }
    if (options.m_eCommand == CBatchOptions::ECommand::Help ||
        options.m_eCommand == CBatchOptions::ECommand::Version)
    {
        const std::string text = options.m_eCommand == CBatchOptions::ECommand::Help
                                     ? HelpText()
                                     : std::string(kVersion);
        std::fwrite(text.data(), 1, text.size(), stdout);
        return FinishStandardOutput();
    }

    // The output is looked at before the sources are read: naming one of them, or an output
    // that cannot be resolved, is said at once. The export resolves it again when it writes.
    if (options.m_eCommand == CBatchOptions::ECommand::Pdf ||
        options.m_eCommand == CBatchOptions::ECommand::Text)
    {
        // "-" among the sources protects the file behind standard input.
        COutputFile output;
        switch (output.Resolve(options.m_strOutPath, options.m_files))
        {
        case COutputFile::EResolve::IsSource:
            PrintLine(stderr, output.ErrorText() + kSeeHelp);
            return kExitUsage;
        case COutputFile::EResolve::Failed:
            PrintLine(stderr, output.ErrorText());
            return kExitFailed;
        case COutputFile::EResolve::Ok:
            break;
        }
    }

    // The queue is opened before the sources are read: a queue that cannot print is said at
    // once, and the pages are made for its paper.
    std::unique_ptr<CBatchPrint> pPrint;
    if (options.m_eCommand == CBatchOptions::ECommand::Print)
    {
        pPrint = std::make_unique<CBatchPrint>();
        if (const int nStatus = pPrint->Open(options); nStatus != kExitOk)
            return nStatus;
        options.m_ePaper = pPrint->Settings().m_ePaper;
        options.m_strOutPath = pPrint->PdfPath();
    }

    try
    {
        return RunLoadedCommand(options, clock, pPrint.get());
    }
    catch (const std::bad_alloc&)
    {
        // Memory ran out while loading, filtering, paginating or writing: the output's
        // temporary file is gone with its owner, and the old output is as it was.
        std::string strFiles;
        for (const std::string& strFile : options.m_files)
        {
            strFiles += strFiles.empty() ? "" : ", ";
            strFiles += SourceNameInMessages(strFile);
        }
        PrintLine(stderr, FormatOpenError(EOpenError::OutOfMemory, strFiles));
        return kExitFailed;
    }
}

namespace
{
// The line that heads each file's block of a summary of several files, before its name.
constexpr std::string_view kSummaryFileHeading = "Fichier : ";

// Returns a document's title as the window's caption shows it, on one line: read as UTF-8, a
// byte that is not valid UTF-8 becoming U+FFFD, a control character (a line feed in a file's
// name) a space.
std::string CaptionName(const std::string& strTitle)
{
    const std::string strLine = ControlsAsSpaces(strTitle);
    return QString::fromUtf8(strLine.data(), static_cast<qsizetype>(strLine.size())).toStdString();
}

int RunLoadedCommand(const CBatchOptions& options, const CClock& clock, CBatchPrint* pPrint)
{
    // Each file is loaded and paginated on its own; one that cannot be read is reported and
    // left out, and the others are still done.
    CQtProfileStore userStore;
    CReadThroughProfileStore store(userStore);
    std::vector<std::unique_ptr<CBrevoliDoc>> docs;
    std::vector<std::unique_ptr<CBrevoliLayout>> layouts;
    std::vector<std::unique_ptr<CListingSyntax>> syntaxes;
    bool bSomeFailed = false;
    // Every file is read first; a file that cannot be read is said and left out.
    std::vector<std::unique_ptr<CBrevoliDoc>> loaded;
    for (const std::string& strFile : options.m_files)
    {
        auto pDoc = std::make_unique<CBrevoliDoc>();
        COpenOptions open;
        open.m_nTabWidth = options.m_nTabWidth.value_or(kDefaultTabWidth);
        open.m_strTitle = options.m_strTitle;
        const std::string strOpenError = OpenListing(strFile, open, *pDoc);
        if (!strOpenError.empty())
        {
            PrintLine(stderr, strOpenError);
            bSomeFailed = true;
            pDoc.reset();
        }
        loaded.push_back(std::move(pDoc));
    }
    // The bytes read are compared with the revision, a few files at a time: most of a
    // comparison's time is spent waiting on libgit2's reads and diffs, one file after another.
    std::vector<CComparison> comparisons;
    if (options.m_strChangedSince)
    {
        std::vector<CFileToCompare> files;
        for (std::size_t i = 0; i < loaded.size(); ++i)
            if (loaded[i] != nullptr)
                files.push_back({options.m_files[i], SourceNameInMessages(options.m_files[i]),
                                 loaded[i]->GetSourceBytes()});
        // libgit2 comes with the comparison module, loaded by this command alone.
        const TCompareFiles pfnCompare = LoadCompareEntry();
        if (pfnCompare == nullptr)
            return kExitFailed;
        if (!pfnCompare(&files, options.m_strChangedSince->c_str(),
                        std::min(4u, std::max(1u, std::thread::hardware_concurrency())),
                        &comparisons))
            throw std::bad_alloc();
    }
    std::size_t nCompared = 0;
    // The summary's blocks in the order of the files: a layout, or the title of a file that
    // has not changed.
    std::vector<std::pair<const CBrevoliLayout*, std::string>> summaryBlocks;
    for (std::unique_ptr<CBrevoliDoc>& pDoc : loaded)
    {
        if (pDoc == nullptr)
            continue;
        if (options.m_strChangedSince)
        {
            const EChangeStep step = SelectChanges(comparisons[nCompared++], *pDoc);
            if (step == EChangeStep::Failed)
            {
                bSomeFailed = true;
                continue;
            }
            if (step == EChangeStep::Unchanged)
            {
                summaryBlocks.emplace_back(nullptr, pDoc->GetTitle());
                continue;
            }
        }
        auto pLayout = std::make_unique<CBrevoliLayout>(store);
        CBrevoliLayout& layout = *pLayout;
        ApplyOverrides(options, layout);
        layout.m_pDoc = pDoc.get();
        layout.m_bUnfiltered = true;
        if (options.m_bOmitUnmodified)
        {
            OmitUnmodifiedFunctions(pDoc->m_lines);
            layout.m_bUnfiltered = false;
        }
        // A hand-edited identification keeps the summary's description on its lines, as in the
        // text export: its control characters are shown as spaces.
        if (options.m_eCommand == CBatchOptions::ECommand::Summary)
            layout.m_settings.m_strIdentification =
                ControlsAsSpaces(layout.m_settings.m_strIdentification);
        if (!comparisons.empty())
            layout.m_bUnfiltered = false;
        // Emphasis reads the whole file once, hidden lines included; only the PDF writer draws
        // it, for an export or a print. The states are built on a thread of their own while
        // the listing is paginated and the writer starts; the writer waits for them.
        std::unique_ptr<CListingSyntax> pSyntax;
        if ((options.m_eCommand == CBatchOptions::ECommand::Pdf ||
             options.m_eCommand == CBatchOptions::ECommand::Print) &&
            layout.m_settings.m_nEmphasis != EMPHASIS_NONE)
        {
            pSyntax = std::make_unique<CListingSyntax>();
            pSyntax->StartBuild(pDoc->GetSourceBytes());
        }
        layout.BuildSummary();
        summaryBlocks.emplace_back(pLayout.get(), std::string());
        if (pSyntax != nullptr)
        {
            layout.m_print.m_pSyntax = pSyntax.get();
            syntaxes.push_back(std::move(pSyntax));
        }
        docs.push_back(std::move(pDoc));
        layouts.push_back(std::move(pLayout));
    }
    const int nExitFiles = bSomeFailed ? kExitFailed : kExitOk;
    if (layouts.empty() && summaryBlocks.empty())
        return kExitFailed;

    // The summary says what the listing measures on the paper; wrapped lines are cut at the
    // characters a row of that paper holds, in the text export too.
    const bool bWrap =
        std::any_of(layouts.begin(), layouts.end(),
                    [](const auto& pLayout) { return pLayout->m_settings.m_bWrap != 0; });
    if (options.m_eCommand == CBatchOptions::ECommand::Summary || bWrap)
    {
        std::vector<CBrevoliLayout*> measured;
        for (const auto& pLayout : layouts)
            measured.push_back(pLayout.get());
        MeasureSummaries(measured, PaperOptions(options));
    }

    if (options.m_eCommand == CBatchOptions::ECommand::Summary)
    {
        for (std::size_t i = 0; i < summaryBlocks.size(); ++i)
        {
            if (i > 0)
                PrintLine(stdout, "");
            // With several files each block is headed by its file's name, as the window's
            // caption gives it; a single file's summary is the five lines alone. A file that has
            // not changed since the revision says so in place of its summary.
            const CBrevoliLayout* pBlock = summaryBlocks[i].first;
            const std::string& strTitle =
                pBlock != nullptr ? pBlock->m_pDoc->GetTitle() : summaryBlocks[i].second;
            if (options.m_files.size() > 1)
                PrintLine(stdout, std::string(kSummaryFileHeading) + CaptionName(strTitle));
            if (pBlock == nullptr)
            {
                PrintLine(stdout, options.m_files.size() > 1
                                      ? std::string("aucune modification")
                                      : Quoted(strTitle) + " : aucune modification");
                continue;
            }
            const CLayoutSummary& summary = pBlock->m_summary;
            PrintLine(stdout, summary.m_strSpecifiedBreaks);
            PrintLine(stdout, summary.m_strAddedBreaks);
            PrintLine(stdout, summary.m_strLinesPerPage);
            PrintLine(stdout, summary.m_strPageCount);
            PrintLine(stdout, summary.m_strHeaderFooter);
            for (const std::string* pText : {&summary.m_strFontSize, &summary.m_strLongLines})
                if (!pText->empty())
                    PrintLine(stdout, *pText);
        }
        return FinishStandardOutput(nExitFiles);
    }

    if (layouts.empty())
    {
        // Every file is as it was at the revision: there is nothing to print.
        PrintLine(stderr, "Aucune modification depuis la révision « " +
                              options.m_strChangedSince.value_or("") +
                              " » : aucune page n'est écrite.");
        return nExitFiles;
    }

    // One sequence of pages for the whole job; with the alternating binding, or printed on both
    // sides, each file starts on an odd page, so that no sheet printed on both sides holds two
    // files.
    CExportJob job;
    std::vector<int> pageCounts;
    for (const auto& pLayout : layouts)
    {
        job.m_layouts.push_back(pLayout.get());
        pageCounts.push_back(std::max(1, pLayout->m_pages.m_nPageCount));
    }
    const int nBinding = layouts.front()->m_settings.m_nBinding;
    const bool bOddStart = (nBinding != BINDING_NONE && nBinding != BINDING_LEFT) ||
                           (pPrint != nullptr && pPrint->Settings().m_bTwoSided);
    CBrevoliDoc contentsDoc;
    std::unique_ptr<CBrevoliLayout> pContents;
    if (options.m_bContents)
    {
        pContents = std::make_unique<CBrevoliLayout>(store);
        ApplyOverrides(options, *pContents);
        pContents->m_settings.m_bLineNumbers = 0;
        MakeContents(job, pageCounts, bOddStart, contentsDoc, *pContents);
    }
    job.m_pages = PlanJobPages(pageCounts, options.m_pages.value_or(CPageRanges()), bOddStart);
    if (job.m_pages.empty())
    {
        std::string strMessage = "Aucune des pages demandées n'existe : ";
        for (std::size_t i = 0; i < job.m_layouts.size(); ++i)
        {
            const int nCount = pageCounts[i];
            strMessage += std::string(i > 0 ? ", " : "") +
                          Quoted(job.m_layouts[i]->m_pDoc->GetTitle()) + " a " +
                          std::to_string(nCount) + (nCount > 1 ? " pages" : " page");
        }
        PrintLine(stderr, strMessage + "." + kSeeHelp);
        return kExitUsage;
    }
    int nExitExport = RunExport(options, job, clock);
    if (pPrint != nullptr && nExitExport == kExitOk)
    {
        std::vector<std::string> names;
        for (const auto& pLayout : layouts)
            names.push_back(pLayout->m_pDoc->GetTitle());
        nExitExport = pPrint->Send(names, static_cast<int>(job.m_pages.size()));
    }
    return nExitExport != kExitOk ? nExitExport : nExitFiles;
}
} // namespace
