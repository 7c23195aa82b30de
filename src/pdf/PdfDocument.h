#pragma once

#include "pdf/PdfObjects.h"

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <exception>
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
    static constexpr int kPagesId = 1;
    static constexpr int kCatalogId = 2;

    // Pages whose contents are made but not yet written.
    struct CBatch
    {
        std::vector<std::string> m_contents;
        std::vector<int> m_ids; // the content stream's object; the page's is the next one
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
    std::exception_ptr m_workerError; // the first failure of a worker, rethrown by the caller
};
