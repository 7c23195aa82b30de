#include "pdf/PdfExport.h"

#include "core/listing/BrevoliDoc.h"
#include "core/listing/LineDecoding.h"
#include "core/paging/BrevoliLayout.h"
#include "core/paging/Emphasis.h"
#include "core/paging/PageComposer.h"
#include "core/syntax/ListingSyntax.h"
#include "pdf/PdfDocument.h"
#include "pdf/PdfFonts.h"
#include "pdf/PdfSurface.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace
{
struct CPaper
{
    int m_nWidth; // points
    int m_nHeight;
};

CPaper PaperOf(const CPdfExportOptions& options)
{
    const CPaper paper =
        options.m_ePaper == EPaperSize::Letter ? CPaper{612, 792} : CPaper{595, 842};
    return options.m_bLandscape ? CPaper{paper.m_nHeight, paper.m_nWidth} : paper;
}

// Where the two pages of a sheet go: the operators that save the state and map each page, in
// its own points, onto its half of the sheet (left then right, or top then bottom for a sheet
// higher than wide), as large as the half allows and centred in it.
struct CTwoUp
{
    std::string m_strPlace[2];
};

CTwoUp TwoUpPlaces(const CPaper& page, const CPaper& sheet)
{
    const bool bSideBySide = sheet.m_nWidth >= sheet.m_nHeight;
    const double dHalfWidth = bSideBySide ? sheet.m_nWidth / 2.0 : sheet.m_nWidth;
    const double dHalfHeight = bSideBySide ? sheet.m_nHeight : sheet.m_nHeight / 2.0;
    // Written with five decimals, rounded down so that the page never outgrows its half.
    const double dScale =
        std::floor(std::min(dHalfWidth / page.m_nWidth, dHalfHeight / page.m_nHeight) * 1e5) / 1e5;
    char szScale[32];
    const std::string_view scale(
        szScale,
        std::to_chars(szScale, szScale + sizeof szScale, dScale, std::chars_format::fixed, 5).ptr);
    const double dMarginX = (dHalfWidth - dScale * page.m_nWidth) / 2;
    const double dMarginY = (dHalfHeight - dScale * page.m_nHeight) / 2;
    CTwoUp places;
    for (int i = 0; i < 2; ++i)
    {
        // PDF's y grows upward: the first page of a sheet higher than wide is the upper one.
        const double dX = dMarginX + (bSideBySide ? i * dHalfWidth : 0);
        const double dY = dMarginY + (bSideBySide ? 0 : (1 - i) * dHalfHeight);
        std::string& strPlace = places.m_strPlace[i];
        strPlace = "q ";
        strPlace.append(scale).append(" 0 0 ").append(scale).append(" ");
        AppendPdfNumber(strPlace, dX);
        strPlace += ' ';
        AppendPdfNumber(strPlace, dY);
        strPlace += " cm\n";
    }
    return places;
}

std::u32string DecodeAll(std::string_view bytes)
{
    std::u32string text;
    const bool bUtf8 = IsValidUtf8(bytes);
    std::size_t nPos = 0;
    while (nPos < bytes.size())
        text += NextCodePoint(bytes, nPos, bUtf8);
    return text;
}

// The outline made on a thread of its own while the pages are written, or on the thread that
// asks for it when none could be made or none is wanted. What the maker throws is thrown again
// by Take; the thread is always joined, the export ending early included.
class COutlineMaker
{
public:
    COutlineMaker(const CPdfExportOptions& options, bool bThread) : m_make(options.m_makeOutline)
    {
        if (!m_make)
        {
            m_outline = options.m_outline;
            m_bDone = true;
            return;
        }
        if (!bThread)
            return;
        try
        {
            m_thread = std::thread([this] { Make(); });
        }
        catch (const std::system_error&)
        {
        }
    }
    ~COutlineMaker()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    COutlineMaker(const COutlineMaker&) = delete;
    COutlineMaker& operator=(const COutlineMaker&) = delete;

    std::vector<CPdfOutlineItem> Take()
    {
        if (m_thread.joinable())
            m_thread.join();
        else if (!m_bDone)
            Make();
        if (m_error)
            std::rethrow_exception(std::exchange(m_error, nullptr));
        return std::move(m_outline);
    }

private:
    void Make()
    {
        try
        {
            m_outline = m_make();
        }
        catch (...)
        {
            m_error = std::current_exception();
        }
        m_bDone = true;
    }

    const std::function<std::vector<CPdfOutlineItem>()>& m_make;
    std::vector<CPdfOutlineItem> m_outline;
    std::exception_ptr m_error;
    bool m_bDone = false;
    std::thread m_thread;
};

// The runs of styles of the job's pages with emphasis, cut on threads of their own a window of
// pages ahead of the page being composed, each with its own copies of the listings' lexers.
// The calling thread takes each page's runs in order (Take), composes it and gives the slot
// back (Release). Without threads (none wanted, or none could be made) Take returns null and
// composition cuts the runs itself; what a thread throws is thrown again by Take.
class CEmphasisAhead
{
public:
    CEmphasisAhead(const std::vector<CBrevoliLayout*>& layouts, const std::vector<CJobPage>& pages,
                   unsigned nThreads)
        : m_layouts(layouts), m_pages(pages)
    {
        bool bEmphasis = false;
        for (const CBrevoliLayout* pLayout : layouts)
            bEmphasis = bEmphasis || pLayout->Composer().HasEmphasis();
        if (!bEmphasis || nThreads == 0)
            return;
        m_slots = std::make_unique<CSlot[]>(kAheadPages);
        try
        {
            for (unsigned i = 0; i < nThreads; ++i)
                m_threads.emplace_back([this] { Work(); });
        }
        catch (const std::system_error&)
        {
        }
    }
    ~CEmphasisAhead()
    {
        {
            std::lock_guard lock(m_mutex);
            m_bStop = true;
        }
        m_room.notify_all();
        for (std::thread& thread : m_threads)
            thread.join();
    }
    CEmphasisAhead(const CEmphasisAhead&) = delete;
    CEmphasisAhead& operator=(const CEmphasisAhead&) = delete;

    // Returns the runs of job page k (the one after the page released last), null when the
    // page is to cut its own.
    const CPageEmphasis* Take(std::size_t k)
    {
        if (m_threads.empty())
            return nullptr;
        CSlot& slot = m_slots[k % kAheadPages];
        if (!slot.m_bReady.load())
        {
            // The thread that cuts the page wakes this one when it sees it waiting.
            std::unique_lock lock(m_mutex);
            m_bWaiting.store(true);
            m_ready.wait(lock, [&] { return slot.m_bReady.load(); });
            m_bWaiting.store(false);
        }
        if (slot.m_error)
            std::rethrow_exception(slot.m_error);
        return slot.m_bCut ? &slot.m_runs : nullptr;
    }
    // Gives back the slot of job page k, once composed.
    void Release(std::size_t k)
    {
        if (m_threads.empty())
            return;
        m_slots[k % kAheadPages].m_bReady.store(false);
        std::lock_guard lock(m_mutex);
        m_nReleased = k + 1;
        // A share of room wakes one thread, which takes it.
        if (m_nIdle > 0 && m_nReleased % kSharePages == 0)
            m_room.notify_one();
    }

private:
    // Pages cut ahead: enough for the threads never to wait, few enough to keep memory small.
    static constexpr std::size_t kAheadPages = 256;
    // Pages a thread takes at a time.
    static constexpr std::size_t kSharePages = 32;
    struct CSlot
    {
        CPageEmphasis m_runs;
        bool m_bCut = false;        // m_runs holds the page's runs; false: the page has no emphasis
        std::exception_ptr m_error; // what cutting the page threw
        std::atomic<bool> m_bReady{false}; // cut, not yet released
    };

    void Work()
    {
        CEmphasisRuns cutter;
        CCppLexer lexer;
        int nLexerOf = -1; // the listing whose lexer was copied into lexer
        std::unique_lock lock(m_mutex);
        for (;;)
        {
            // A whole share of room, or what is left of the pages.
            ++m_nIdle;
            m_room.wait(lock,
                        [&]
                        {
                            return m_bStop ||
                                   (m_nNext < m_pages.size() &&
                                    m_nReleased + kAheadPages >=
                                        m_nNext + std::min(kSharePages, m_pages.size() - m_nNext));
                        });
            --m_nIdle;
            if (m_bStop)
                break;
            const std::size_t nBegin = m_nNext;
            const std::size_t nEnd = std::min(nBegin + kSharePages, m_pages.size());
            m_nNext = nEnd;
            lock.unlock();
            for (std::size_t k = nBegin; k < nEnd; ++k)
            {
                CSlot& slot = m_slots[k % kAheadPages];
                slot.m_error = Cut(k, cutter, lexer, nLexerOf, slot);
                slot.m_bReady.store(true);
                if (m_bWaiting.load())
                {
                    std::lock_guard wake(m_mutex);
                    m_ready.notify_all();
                }
            }
            lock.lock();
        }
    }

    // Cuts the runs of job page k into its slot; returns what was thrown, if anything.
    std::exception_ptr Cut(std::size_t k, CEmphasisRuns& cutter, CCppLexer& lexer, int& nLexerOf,
                           CSlot& slot)
    {
        slot.m_bCut = false;
        const CJobPage& page = m_pages[k];
        if (page.m_nPage < 1 || page.m_nListing < 0 ||
            static_cast<std::size_t>(page.m_nListing) >= m_layouts.size())
            return nullptr;
        const CBrevoliLayout& layout = *m_layouts[static_cast<std::size_t>(page.m_nListing)];
        const CPageComposer composer = layout.Composer();
        if (!composer.HasEmphasis())
            return nullptr;
        try
        {
            // Every thread reads the states with a lexer of its own that knows the delimiters
            // they name.
            if (nLexerOf != page.m_nListing)
            {
                lexer = layout.m_print.m_pSyntax->Lexer();
                nLexerOf = page.m_nListing;
            }
            composer.CutPageEmphasis(page.m_nPage, lexer, cutter, slot.m_runs);
            slot.m_bCut = true;
        }
        catch (...)
        {
            return std::current_exception();
        }
        return nullptr;
    }

    const std::vector<CBrevoliLayout*>& m_layouts;
    const std::vector<CJobPage>& m_pages;
    std::unique_ptr<CSlot[]> m_slots;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_ready;     // a page was cut while the calling thread waited
    std::condition_variable m_room;      // a share of slots was released, or the work stops
    std::size_t m_nNext = 0;             // the next page to cut
    std::size_t m_nReleased = 0;         // pages composed and released
    unsigned m_nIdle = 0;                // threads waiting for room
    std::atomic<bool> m_bWaiting{false}; // the calling thread waits for a page
    bool m_bStop = false;
};

// Waits for the syntax of every listing, which may be built on another thread, and throws
// again what building it threw.
void WaitForSyntax(const std::vector<CBrevoliLayout*>& layouts)
{
    for (CBrevoliLayout* pLayout : layouts)
        if (pLayout->m_print.m_pSyntax != nullptr)
            pLayout->m_print.m_pSyntax->WaitBuilt();
}

CPdfObjectBuilder InfoDictionary(const CBrevoliLayout* pLayout, const CPdfExportOptions& options)
{
    CPdfObjectBuilder info;
    info.BeginDict()
        .SetText("Title", DecodeAll(pLayout != nullptr && pLayout->m_pDoc != nullptr
                                        ? std::string_view(pLayout->m_pDoc->GetTitle())
                                        : std::string_view()))
        .SetText("Creator", DecodeAll(options.m_strCreator))
        .SetText("Producer", DecodeAll(options.m_strCreator));
    if (options.m_nCreation != 0)
    {
        std::tm parts{};
#ifdef _WIN32
        gmtime_s(&parts, &options.m_nCreation);
#else
        gmtime_r(&options.m_nCreation, &parts);
#endif
        char szDate[32];
        const std::size_t nLength = std::strftime(szDate, sizeof szDate, "D:%Y%m%d%H%M%SZ", &parts);
        info.SetString("CreationDate", std::string_view(szDate, nLength));
    }
    info.EndDict();
    return info;
}
} // namespace

EPdfExportResult WriteLayoutPdf(CBrevoliLayout& layout, const std::string& strPath,
                                const CPdfExportOptions& options)
{
    std::vector<CJobPage> pages;
    for (int nPage = 1; nPage <= std::max(1, layout.m_pages.m_nPageCount); ++nPage)
        pages.push_back({0, nPage});
    return WriteJobPdf({&layout}, pages, strPath, options);
}

namespace
{
std::vector<CPdfOutlineNode> OutlineNodes(const std::vector<CPdfOutlineItem>& items)
{
    std::vector<CPdfOutlineNode> nodes;
    nodes.reserve(items.size());
    for (const CPdfOutlineItem& item : items)
    {
        if (item.m_nPage < 0)
            continue;
        CPdfOutlineNode node;
        node.m_title = DecodeAll(item.m_strTitle);
        node.m_nPage = static_cast<std::size_t>(item.m_nPage);
        node.m_children = OutlineNodes(item.m_children);
        nodes.push_back(std::move(node));
    }
    return nodes;
}
} // namespace
EPdfExportResult MeasurePdfLayouts(const std::vector<CBrevoliLayout*>& layouts,
                                   const CPdfExportOptions& options)
{
    WaitForSyntax(layouts);
    CPdfFonts fonts(options.m_strFontMatches);
    if (!fonts.Open())
        return EPdfExportResult::NoFont;
    const CPaper paper = PaperOf(options);
    CPdfSurface surface(fonts, paper.m_nWidth * 20, paper.m_nHeight * 20);
    for (CBrevoliLayout* pLayout : layouts)
    {
        pLayout->m_print.m_fontCode = kFontCode;
        pLayout->m_print.m_fontHeader = kFontHeader;
        surface.BeginPage();
        pLayout->MeasureSummary(surface);
    }
    return EPdfExportResult::Ok;
}

EPdfExportResult WriteJobPdf(const std::vector<CBrevoliLayout*>& layouts,
                             const std::vector<CJobPage>& pages, const std::string& strPath,
                             const CPdfExportOptions& options, int* pErrno)
{
    if (pErrno != nullptr)
        *pErrno = 0;
    CPdfFonts fonts(options.m_strFontMatches);
    if (!fonts.Open())
        return EPdfExportResult::NoFont;
    for (CBrevoliLayout* pLayout : layouts)
    {
        pLayout->m_print.m_fontCode = kFontCode;
        pLayout->m_print.m_fontHeader = kFontHeader;
        // The emphasis faces are looked for only when a listing is drawn with them, so that a
        // plain export embeds and costs what it always did.
        if ((pLayout->m_settings.m_nEmphasis != EMPHASIS_NONE &&
             pLayout->m_print.m_pSyntax != nullptr) ||
            (pLayout->m_pDoc != nullptr && !pLayout->m_pDoc->m_deletedRows.empty()))
            fonts.OpenStyles();
    }

    unsigned nThreads = options.m_nThreads >= 0 ? static_cast<unsigned>(options.m_nThreads) : 0;
    if (options.m_nThreads < 0)
        nThreads = std::min(3u, std::max(1u, std::thread::hardware_concurrency()) - 1);
    CPdfDocument doc(nThreads);
    auto cannotWrite = [&]()
    {
        if (pErrno != nullptr)
            *pErrno = doc.ErrorNumber();
        return EPdfExportResult::CannotWrite;
    };
    if (!(options.m_nOutputFd >= 0 ? doc.Open(options.m_nOutputFd) : doc.Open(strPath)))
        return cannotWrite();
    COutlineMaker outline(options, nThreads > 0);
    // The states of the listings' files may still be built on another thread: the emphasis
    // reads them from here on.
    WaitForSyntax(layouts);
    CEmphasisAhead ahead(layouts, pages, nThreads);

    const CPaper paper = PaperOf(options);
    CPdfSurface surface(fonts, paper.m_nWidth * 20, paper.m_nHeight * 20);
    // Two pages a sheet: each page's content, composed as on its own paper, is scaled and
    // placed by a transformation of its own; no page is laid out a second time.
    const bool bTwoUp = options.m_nSheets == 2;
    const CPaper sheet = bTwoUp ? CPaper{paper.m_nHeight, paper.m_nWidth} : paper;
    const CTwoUp twoUp = bTwoUp ? TwoUpPlaces(paper, sheet) : CTwoUp{};
    std::string strSheet;
    std::size_t nOnSheet = 0;
    for (std::size_t k = 0; k < pages.size(); ++k)
    {
        const CJobPage& page = pages[k];
        const CPageEmphasis* pAhead = ahead.Take(k);
        surface.BeginPage();
        const bool bListed =
            page.m_nListing >= 0 && static_cast<std::size_t>(page.m_nListing) < layouts.size();
        if (page.m_nPage >= 1 && bListed)
        {
            const CBrevoliLayout& layout = *layouts[static_cast<std::size_t>(page.m_nListing)];
            CPrintInfo info;
            info.m_nCurPage = page.m_nPage;
            info.m_nMaxPage = layout.m_pages.m_nPageCount;
            layout.Composer().PrintPage(surface, info, pAhead);
            // The file pages of the listing pages written are let go every so often, so that a
            // large mapped file is not held resident whole.
            constexpr int kReleasePages = 256;
            if (page.m_nPage % kReleasePages == 0 && layout.m_pDoc != nullptr &&
                static_cast<std::size_t>(page.m_nPage) < layout.m_pages.m_pageStart.size())
                layout.m_pDoc->m_lines.ReleaseResident(
                    layout.m_pages
                        .m_pageStart[static_cast<std::size_t>(page.m_nPage - kReleasePages)],
                    layout.m_pages.m_pageStart[static_cast<std::size_t>(page.m_nPage)]);
        }
        ahead.Release(k);
        if (!bTwoUp)
        {
            doc.AddPage(surface.EndPage());
            continue;
        }
        if (nOnSheet == 0)
            strSheet.clear();
        strSheet += twoUp.m_strPlace[nOnSheet];
        strSheet += surface.EndPage();
        strSheet += "Q\n";
        if (++nOnSheet == 2)
        {
            doc.AddPage(strSheet);
            nOnSheet = 0;
        }
    }
    if (nOnSheet > 0)
        doc.AddPage(strSheet);

    doc.FlushPages();
    CPdfObjectBuilder resources;
    resources.BeginDict().Key("Font").BeginDict();
    for (int nFace = 0; nFace < fonts.FaceCount(); ++nFace)
    {
        const CPdfFace& face = fonts.Face(nFace);
        int ids[2] = {0, 0}; // the simple font, the CID font
        for (int nKind = 0; nKind < 2; ++nKind)
            if (nKind == 0 ? face.SimpleUsed() : face.CidUsed())
            {
                ids[nKind] = doc.NewObject();
                resources.SetRef(PdfFontName(nFace * 2 + nKind), ids[nKind]);
            }
        errno = 0;
        if ((ids[0] != 0 || ids[1] != 0) && !face.WriteObjects(doc, ids[0], ids[1]))
        {
            // The subsetter says nothing of why it failed: without a write error or a system
            // error of its own (a face file gone), memory ran out.
            const int nErr = errno;
            if (doc.ErrorNumber() == 0 && (nErr == 0 || nErr == ENOMEM))
                throw std::bad_alloc();
            if (doc.ErrorNumber() == 0 && pErrno != nullptr)
            {
                *pErrno = nErr;
                return EPdfExportResult::CannotWrite;
            }
            return cannotWrite();
        }
    }
    resources.EndDict().EndDict();

    doc.SetOutline(OutlineNodes(outline.Take()));
    CPdfObjectBuilder mediaBox;
    mediaBox.BeginArray().Int(0).Int(0).Int(sheet.m_nWidth).Int(sheet.m_nHeight).EndArray();
    if (!doc.Finish(mediaBox, resources,
                    InfoDictionary(layouts.empty() ? nullptr : layouts.front(), options)))
        return cannotWrite();
    return EPdfExportResult::Ok;
}
