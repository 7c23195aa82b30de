#pragma once

#include "pdf/PdfObjects.h"

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// One entry of a document's outline: its title, the index of the page it opens (from 0), and
// the entries under it.
struct CPdfOutlineNode
{
    std::u32string m_title;
    std::size_t m_nPage = 0;
    std::vector<CPdfOutlineNode> m_children;
    // Where the page opens, in the sheet's points: its left and top edges; NaN keeps the
    // reader's own (null).
    double m_dLeft = std::numeric_limits<double>::quiet_NaN();
    double m_dTop = std::numeric_limits<double>::quiet_NaN();
};

// A place a link opens: a page of the document and the left and top edges to show, in the
// sheet's points.
struct CPdfDestNode
{
    std::size_t m_nPage = 0;
    double m_dLeft = 0;
    double m_dTop = 0;
};

// A link on a page: the rectangle that can be clicked (points of the sheet: left, bottom, right,
// top) and the place it opens, by its index among the destinations given to SetDestinations.
struct CPdfLinkNode
{
    double m_rect[4] = {0, 0, 0, 0};
    std::size_t m_nDest = 0;
};

// How the pages of a range of labels are numbered after the prefix.
enum class ELabelStyle
{
    None,       // the prefix alone
    Decimal,    // 1, 2, 3
    LowerRoman, // i, ii, iii
};

// A range of page labels: from page m_nFirst (from 0) on, each page labelled with the prefix
// followed by its number in the style, counted from m_nStart.
struct CPdfLabelRange
{
    std::size_t m_nFirst = 0;
    std::u32string m_prefix;
    ELabelStyle m_eStyle = ELabelStyle::None;
    int m_nStart = 1;
};

// The object layer of a PDF file written front to back: numbered objects, compressed streams,
// pages written as soon as they are made, and the page tree, cross-reference table and trailer
// at the end. Only the object offsets, the page numbers and a batch of pages stay in memory.
// Page contents are compressed a batch at a time on worker threads while the next batch is
// composed; each page is compressed alone, so the file is the same whatever the thread count.
class CPdfDocument
{
public:
    // Builds a document that compresses pages on up to nThreads worker threads (0: none); throws
    // std::bad_alloc when its compressor cannot be had.
    explicit CPdfDocument(unsigned nThreads = 0);
    ~CPdfDocument();
    CPdfDocument(const CPdfDocument&) = delete;
    CPdfDocument& operator=(const CPdfDocument&) = delete;

    // Creates or truncates the file and writes the header; returns false when it cannot be opened.
    bool Open(const std::string& strPath);
    // Writes the header into the open descriptor nFd from its current place and the rest after
    // it; the descriptor stays the caller's. Returns false when it cannot be written through.
    bool Open(int nFd);
    // Returns a new object number.
    int NewObject();
    // Writes bytes into the file.
    void Write(std::string_view bytes);
    // Writes object nId, whose text is the builder's.
    void WriteObject(int nId, const CPdfObjectBuilder& object);
    // Writes object nId as a stream of data, compressed, with more entries for its dictionary
    // (a builder holding entries alone, without the dictionary's delimiters).
    void WriteStream(int nId, std::string_view data,
                     const CPdfObjectBuilder& extraEntries = CPdfObjectBuilder());
    // Writes one page whose content is the given operators (perhaps with the pages after it,
    // in order); the page takes its media box and resources from the page tree.
    void AddPage(std::string_view content);
    // Writes one page as AddPage does, with the links over it; the links' objects are written
    // by Finish, once every page they may open has its number.
    void AddPage(std::string_view content, const std::vector<CPdfLinkNode>& links);
    // Writes every page added so far that is not written yet. A worker that ran out of memory
    // makes this (or AddPage) throw std::bad_alloc on the calling thread.
    void FlushPages();
    // Writes the page tree (with the given media box and resources), the catalog, the
    // information dictionary, the cross-reference table and the trailer, and closes the file;
    // returns false when anything could not be written.
    bool Finish(const CPdfObjectBuilder& mediaBox, const CPdfObjectBuilder& resources,
                const CPdfObjectBuilder& info);
    // Sets the outline that Finish writes (entries whose page does not exist are left out), and
    // that a reader shows beside the pages; none by default.
    void SetOutline(std::vector<CPdfOutlineNode> outline) { m_outline = std::move(outline); }
    // Makes a reader open the document with its outline shown (when it has one); on by default.
    void SetShowOutline(bool bShow) { m_bShowOutline = bShow; }
    // Sets the page labels that Finish writes, in the order of their first pages; none by
    // default.
    void SetPageLabels(std::vector<CPdfLabelRange> labels) { m_labels = std::move(labels); }
    // Sets the places the links open (CPdfLinkNode::m_nDest indexes them); a link whose
    // destination is missing or opens no page of the document opens nothing.
    void SetDestinations(std::vector<CPdfDestNode> dests) { m_dests = std::move(dests); }
    // Returns the system error number of the first failed write, open or close, or 0.
    int ErrorNumber() const { return m_nErrno; }

private:
    // Sets the file's buffer and writes the header; returns false when it cannot be written.
    bool WriteHeader();
    // Starts object nId at the current place in the file.
    void BeginObject(int nId);
    // Ends the object begun last.
    void EndObject();
    // Writes the outline's objects; returns the object number of its root, or 0 for none.
    int WriteOutline();
    // Writes the links' objects, and returns the catalog's page labels entry (empty for none).
    void WriteLinks();
    CPdfObjectBuilder PageLabels() const;
    static constexpr int kPagesId = 1;
    static constexpr int kCatalogId = 2;

    // Pages whose contents are made but not yet written.
    struct CBatch
    {
        std::vector<std::string> m_contents;
        std::vector<int> m_ids; // the content stream's object; the page's is the next one
        // The first of the page's links in m_links and their count (their objects numbered
        // after the page's).
        std::vector<std::size_t> m_firstLink;
        std::vector<std::size_t> m_nLinks;
        std::vector<std::string> m_compressed;
        std::size_t m_nCount = 0;
    };

    void WriteCompressedStream(int nId, std::string_view compressed,
                               const CPdfObjectBuilder& extraEntries);
    void WritePages(CBatch& batch);
    void StartCompressing(CBatch& batch, bool bLast = false);
    void WaitForCompression();
    void WorkerLoop();

    std::FILE* m_pFile = nullptr;
    // The file's buffer, left uninitialised: a small document touches only the pages it fills.
    std::unique_ptr<char[]> m_buffer;
    std::uint64_t m_nOffset = 0;
    std::vector<std::uint64_t> m_offsets{0};
    std::vector<int> m_pages;
    void* m_pCompressor = nullptr;
    std::string m_strCompressed;
    CPdfObjectBuilder m_object; // the dictionary of each page and stream, its memory kept
    bool m_bFailed = false;
    int m_nErrno = 0;

    // The batch being composed and the one being compressed.
    CBatch m_batches[2];
    int m_nCurrent = 0;
    bool m_bPending = false;
    unsigned m_nThreads = 0;
    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    CBatch* m_pWork = nullptr;
    std::size_t m_nNext = 0;
    std::size_t m_nLeft = 0;
    bool m_bStop = false;
    std::vector<CPdfOutlineNode> m_outline;
    bool m_bShowOutline = true;
    std::vector<CPdfLabelRange> m_labels;
    // Every link added, with its object number, written at the end.
    std::vector<CPdfLinkNode> m_links;
    std::vector<int> m_linkIds;
    std::vector<CPdfDestNode> m_dests;
    std::exception_ptr m_workerError; // the first failure of a worker, rethrown by the caller
};
