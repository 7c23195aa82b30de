#include "pdf/PdfExport.h"

#include "core/listing/BrevoliDoc.h"
#include "core/listing/LineDecoding.h"
#include "core/paging/BrevoliLayout.h"
#include "core/paging/Emphasis.h"
#include "core/paging/LineTops.h"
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
#include <cstdint>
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
    // The same mapping as numbers: a page's point (x, y) stands at (m_dX + m_dScale x,
    // m_dY + m_dScale y) of the sheet.
    double m_dScale = 1;
    double m_dX[2] = {0, 0};
    double m_dY[2] = {0, 0};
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
        places.m_dScale = dScale;
        places.m_dX[i] = PdfNumberValue(dX);
        places.m_dY[i] = PdfNumberValue(dY);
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
    info.BeginDict().SetText("Title", DecodeAll(!options.m_strTitle.empty()
                                                    ? std::string_view(options.m_strTitle)
                                                : pLayout != nullptr && pLayout->m_pDoc != nullptr
                                                    ? std::string_view(pLayout->m_pDoc->GetTitle())
                                                    : std::string_view()));
    if (!options.m_strAuthor.empty())
        info.SetText("Author", DecodeAll(options.m_strAuthor));
    if (!options.m_strSubject.empty())
        info.SetText("Subject", DecodeAll(options.m_strSubject));
    info.SetText("Creator", DecodeAll(options.m_strCreator))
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

std::string RomanNumeral(int nNumber)
{
    static constexpr std::pair<int, const char*> s_digits[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    std::string strOut;
    for (const auto& [nValue, szDigits] : s_digits)
        for (; nNumber >= nValue; nNumber -= nValue)
            strOut += szDigits;
    return strOut;
}

std::string NumberText(const CPdfPageLabel& label)
{
    return label.m_bRoman ? RomanNumeral(label.m_nNumber) : std::to_string(label.m_nNumber);
}

// The labels of the job's pages, made one at a time: the pages' own table is all they need.
class CJobLabels
{
public:
    CJobLabels(const std::vector<CBrevoliLayout*>& layouts, const std::vector<CJobPage>& pages,
               int nRomanListing)
        : m_layouts(layouts), m_pages(pages), m_nRomanListing(nRomanListing)
    {
    }
    std::size_t size() const { return m_pages.size(); }
    CPdfPageLabel operator[](std::size_t k) const
    {
        const CJobPage& page = m_pages[k];
        if (page.m_nPage < 1 || page.m_nListing < 0 ||
            static_cast<std::size_t>(page.m_nListing) >= m_layouts.size())
            return {};
        if (page.m_nListing == m_nRomanListing)
            return {std::string(), page.m_nPage, true};
        const CBrevoliLayout& layout = *m_layouts[static_cast<std::size_t>(page.m_nListing)];
        return {layout.m_pDoc != nullptr ? layout.m_pDoc->GetTitle() : std::string(), page.m_nPage,
                false};
    }

private:
    const std::vector<CBrevoliLayout*>& m_layouts;
    const std::vector<CJobPage>& m_pages;
    int m_nRomanListing;
};

// The page labels of the sheets: with a page a sheet, a range for each run of pages of one name
// numbered one after the other (roman numerals as a style of their own); with two, a label
// written whole for each sheet.
std::vector<CPdfLabelRange> LabelRanges(const CJobLabels& labels, bool bTwoUp)
{
    std::vector<CPdfLabelRange> ranges;
    if (bTwoUp)
    {
        for (std::size_t k = 0; k < labels.size(); k += 2)
        {
            const CPdfPageLabel first = labels[k];
            const CPdfPageLabel second = k + 1 < labels.size() ? labels[k + 1] : CPdfPageLabel();
            ranges.push_back(
                {k / 2, DecodeAll(SheetLabelText(first, k + 1 < labels.size() ? &second : nullptr)),
                 ELabelStyle::None, 1});
        }
        return ranges;
    }
    CPdfPageLabel previous;
    for (std::size_t k = 0; k < labels.size(); ++k)
    {
        CPdfPageLabel label = labels[k];
        const bool bGoesOn =
            k > 0 && label.m_nNumber > 0 && previous.m_strName == label.m_strName &&
            previous.m_bRoman == label.m_bRoman && previous.m_nNumber + 1 == label.m_nNumber;
        previous = std::move(label);
        if (bGoesOn)
            continue;
        const CPdfPageLabel& current = previous;
        if (current.m_nNumber < 1)
            ranges.push_back({k, {}, ELabelStyle::None, 1});
        else if (current.m_bRoman)
            ranges.push_back(
                {k, DecodeAll(current.m_strName), ELabelStyle::LowerRoman, current.m_nNumber});
        else
            ranges.push_back({k, DecodeAll(current.m_strName + " " + NumberText(current)),
                              ELabelStyle::None, 1});
    }
    // A run of numbered pages is one range: its first page's prefix, the rest counted on.
    for (CPdfLabelRange& range : ranges)
    {
        const CPdfPageLabel label = labels[range.m_nFirst];
        if (label.m_nNumber < 1 || label.m_bRoman || range.m_nFirst + 1 >= labels.size())
            continue;
        const CPdfPageLabel next = labels[range.m_nFirst + 1];
        if (next.m_nNumber == label.m_nNumber + 1 && next.m_strName == label.m_strName)
        {
            range.m_prefix = DecodeAll(label.m_strName + " ");
            range.m_eStyle = ELabelStyle::Decimal;
            range.m_nStart = label.m_nNumber;
        }
    }
    return ranges;
}
} // namespace

std::string PageLabelText(const CPdfPageLabel& label)
{
    if (label.m_nNumber < 1)
        return std::string();
    if (label.m_strName.empty())
        return NumberText(label);
    return label.m_strName + " " + NumberText(label);
}

std::string SheetLabelText(const CPdfPageLabel& first, const CPdfPageLabel* pSecond)
{
    if (pSecond == nullptr || pSecond->m_nNumber < 1)
        return PageLabelText(first);
    if (first.m_nNumber < 1)
        return PageLabelText(*pSecond);
    if (first.m_strName == pSecond->m_strName && first.m_bRoman == pSecond->m_bRoman)
        return PageLabelText(first) + "–" + NumberText(*pSecond);
    return PageLabelText(first) + " – " + PageLabelText(*pSecond);
}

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
// Where the job's pages stand on the sheets, and where their lines' rows stand on them, as the
// composition of each page recorded them.
class CJobPlaces
{
public:
    CJobPlaces(const std::vector<CJobPage>& pages, const CPaper& paper, const CTwoUp* pTwoUp)
        : m_pages(pages), m_paper(paper), m_pTwoUp(pTwoUp)
    {
    }

    // Returns the sheet (from 0) that holds job page k.
    std::size_t SheetOf(std::size_t k) const { return m_pTwoUp != nullptr ? k / 2 : k; }

    // Returns the point of the sheet where the point (x, y) of job page k, in twips of its
    // surface, stands, in points.
    std::pair<double, double> OnSheet(std::size_t k, double x, double y) const
    {
        const double dX = x / 20;
        const double dY = m_paper.m_nHeight + y / 20;
        if (m_pTwoUp == nullptr)
            return {dX, dY};
        const std::size_t i = k % 2;
        return {m_pTwoUp->m_dX[i] + m_pTwoUp->m_dScale * dX,
                m_pTwoUp->m_dY[i] + m_pTwoUp->m_dScale * dY};
    }

    // Returns the place that target opens: its sheet, the left edge of its page and the top of
    // its row as the page's composition recorded it (or of its page); false when its page is
    // not in the job.
    bool Resolve(const CPdfTarget& target, CPdfDestNode& dest)
    {
        if (target.m_nPage < 0 || static_cast<std::size_t>(target.m_nPage) >= m_pages.size())
            return false;
        const auto k = static_cast<std::size_t>(target.m_nPage);
        const double y = target.m_nLine >= 0 ? TopOf(k, target.m_nLine) : 0;
        const auto [dLeft, dTop] = OnSheet(k, 0, y);
        dest = {SheetOf(k), dLeft, dTop};
        return true;
    }

    // Returns where the composition of a page records the tops of its lines' rows.
    CLineTops* Tops() { return &m_scratch; }

    // Keeps what the composition of job page k recorded, which the destinations on the page are
    // read from: a few bytes a page, more only for the rows that break the pitch.
    void Keep(std::size_t k)
    {
        if (m_kept.size() < m_pages.size())
            m_kept.resize(m_pages.size());
        const std::vector<std::pair<int, int>>& breaks = m_scratch.Breaks();
        if (breaks.empty())
            return;
        CKept& kept = m_kept[k];
        kept.m_nFirstLine = breaks.front().first;
        kept.m_nFirstTop = breaks.front().second;
        kept.m_nLastLine = m_scratch.LastLine();
        kept.m_nPitch = m_scratch.Pitch();
        kept.m_nMore = static_cast<std::uint32_t>(m_more.size());
        m_more.insert(m_more.end(), breaks.begin() + 1, breaks.end());
        kept.m_nMoreCount = static_cast<std::uint32_t>(breaks.size() - 1);
    }

private:
    // The top of line nLine's first row on job page k, or 0 (the page's top) when the page does
    // not print it.
    int TopOf(std::size_t k, int nLine) const
    {
        if (k >= m_kept.size())
            return 0;
        const CKept& kept = m_kept[k];
        if (nLine < kept.m_nFirstLine || nLine > kept.m_nLastLine)
            return 0;
        std::pair<int, int> from{kept.m_nFirstLine, kept.m_nFirstTop};
        for (std::uint32_t i = 0; i < kept.m_nMoreCount && m_more[kept.m_nMore + i].first <= nLine;
             ++i)
            from = m_more[kept.m_nMore + i];
        return from.second + (nLine - from.first) * kept.m_nPitch;
    }

    // A page's tops: its first line's, and the pitch from there on but at the breaks kept in
    // m_more.
    struct CKept
    {
        int m_nFirstLine = 0;
        int m_nFirstTop = 0;
        int m_nLastLine = -1;
        int m_nPitch = 0;
        std::uint32_t m_nMore = 0;
        std::uint32_t m_nMoreCount = 0;
    };
    const std::vector<CJobPage>& m_pages;
    CPaper m_paper;
    const CTwoUp* m_pTwoUp;
    CLineTops m_scratch;
    std::vector<CKept> m_kept;               // of each job page composed
    std::vector<std::pair<int, int>> m_more; // the breaks of the pages' pitches but the first
};

std::vector<CPdfOutlineNode> OutlineNodes(const std::vector<CPdfOutlineItem>& items,
                                          CJobPlaces& places)
{
    std::vector<CPdfOutlineNode> nodes;
    nodes.reserve(items.size());
    for (const CPdfOutlineItem& item : items)
    {
        CPdfDestNode dest;
        if (!places.Resolve({item.m_nPage, item.m_nLine}, dest))
            continue;
        CPdfOutlineNode node;
        node.m_title = DecodeAll(item.m_strTitle);
        node.m_nPage = dest.m_nPage;
        node.m_dLeft = dest.m_dLeft;
        node.m_dTop = dest.m_dTop;
        node.m_children = OutlineNodes(item.m_children, places);
        nodes.push_back(std::move(node));
    }
    return nodes;
}

// Adds to links the links of job page k, from options.m_links[nNext] on (advanced past them),
// each over its bytes as the page's rows (as its composition placed them) hold them; their
// destinations are numbered in dests as they come, and resolved once every page is composed.
void AddPageLinks(const std::vector<CPdfLink>& all, std::size_t& nNext, std::size_t k,
                  const std::vector<CRowPlace>& rows, const CJobPlaces& places,
                  CPdfSurface& surface, FontHandle codeFont, std::vector<CPdfTarget>& targets,
                  std::vector<CPdfLinkNode>& links)
{
    while (nNext < all.size() && all[nNext].m_nPage < static_cast<int>(k))
        ++nNext;
    if (nNext >= all.size() || all[nNext].m_nPage != static_cast<int>(k))
        return;
    // The page's rows were placed with its listing font's size: the extents are measured in it.
    const FontHandle previous = surface.SelectFont(codeFont);
    const int nHeight = surface.GetTextExtent("0").cy;
    for (; nNext < all.size() && all[nNext].m_nPage == static_cast<int>(k); ++nNext)
    {
        const CPdfLink& link = all[nNext];
        const auto it = std::find_if(rows.begin(), rows.end(),
                                     [&](const CRowPlace& row)
                                     {
                                         return row.m_nLine == link.m_nLine &&
                                                (link.m_nLength == 0 ||
                                                 (link.m_nByte >= row.m_nStart &&
                                                  link.m_nByte < row.m_nStart + row.m_text.size()));
                                     });
        if (it == rows.end())
            continue;
        const CRowPlace& row = *it;
        // A link over a name measures the row up to it and the name alone, not the whole row.
        int x0 = row.m_xText;
        int x1 = 0;
        if (link.m_nLength > 0)
        {
            const std::size_t nFrom = link.m_nByte - row.m_nStart;
            const std::string_view name =
                row.m_text.substr(nFrom, std::min(link.m_nLength, row.m_text.size() - nFrom));
            x0 = row.m_xText + surface.GetTextExtent(row.m_text.substr(0, nFrom)).cx;
            x1 = x0 + surface.GetTextExtent(name).cx;
        }
        else
            x1 = row.m_xText + surface.GetTextExtent(row.m_text).cx;
        const auto [dLeft, dTop] = places.OnSheet(k, x0, row.m_nTop);
        const auto [dRight, dBottom] = places.OnSheet(k, x1, row.m_nTop - nHeight);
        CPdfLinkNode node;
        node.m_rect[0] = dLeft;
        node.m_rect[1] = dBottom;
        node.m_rect[2] = dRight;
        node.m_rect[3] = dTop;
        node.m_nDest = targets.size();
        targets.push_back(link.m_target);
        links.push_back(node);
    }
    surface.SelectFont(previous);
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
    std::size_t nMissingSeen = 0; // the fonts' missing characters already given to the caller
    CJobPlaces places(pages, paper, bTwoUp ? &twoUp : nullptr);
    std::vector<CRowPlace> rows; // of the page composed, when it has links
    std::vector<CPdfTarget> targets;
    std::vector<CPdfLinkNode> sheetLinks;
    std::size_t nNextLink = 0;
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
            info.m_pLineTops = places.Tops();
            places.Tops()->Start(0);
            rows.clear();
            // The rows are recorded only for a page that links lie over.
            while (nNextLink < options.m_links.size() &&
                   options.m_links[nNextLink].m_nPage < static_cast<int>(k))
                ++nNextLink;
            const bool bLinked = nNextLink < options.m_links.size() &&
                                 options.m_links[nNextLink].m_nPage == static_cast<int>(k);
            info.m_pRows = bLinked ? &rows : nullptr;
            layout.Composer().PrintPage(surface, info, pAhead);
            if (options.m_pMissingChars != nullptr)
                for (std::size_t i = nMissingSeen; i < fonts.MissingChars().size(); ++i)
                    options.m_pMissingChars->push_back(
                        {fonts.MissingChars()[i], page.m_nListing, page.m_nPage});
            nMissingSeen = fonts.MissingChars().size();
            places.Keep(k);
            if (bLinked)
                AddPageLinks(options.m_links, nNextLink, k, rows, places, surface,
                             layout.m_print.m_fontCode, targets, sheetLinks);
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
            doc.AddPage(surface.EndPage(), sheetLinks);
            sheetLinks.clear();
            continue;
        }
        if (nOnSheet == 0)
            strSheet.clear();
        strSheet += twoUp.m_strPlace[nOnSheet];
        strSheet += surface.EndPage();
        strSheet += "Q\n";
        if (++nOnSheet == 2)
        {
            doc.AddPage(strSheet, sheetLinks);
            sheetLinks.clear();
            nOnSheet = 0;
        }
    }
    if (nOnSheet > 0)
        doc.AddPage(strSheet, sheetLinks);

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

    // The places the outline and the links open, at the tops their pages' composition kept.
    doc.SetOutline(OutlineNodes(outline.Take(), places));
    std::vector<CPdfDestNode> dests(targets.size(), CPdfDestNode{SIZE_MAX, 0, 0});
    for (std::size_t i = 0; i < targets.size(); ++i)
        places.Resolve(targets[i], dests[i]);
    doc.SetDestinations(std::move(dests));
    doc.SetShowOutline(options.m_bShowOutline);
    if (options.m_bPageLabels)
        doc.SetPageLabels(LabelRanges(CJobLabels(layouts, pages, options.m_nRomanListing), bTwoUp));
    CPdfObjectBuilder mediaBox;
    mediaBox.BeginArray().Int(0).Int(0).Int(sheet.m_nWidth).Int(sheet.m_nHeight).EndArray();
    if (!doc.Finish(mediaBox, resources,
                    InfoDictionary(layouts.empty() ? nullptr : layouts.front(), options)))
        return cannotWrite();
    return EPdfExportResult::Ok;
}
