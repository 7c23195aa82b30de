#include "pdf/PdfDocument.h"

#include <libdeflate.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace
{
// Compression level of the streams: on listing pages, level 1 gives files 3 per cent larger
// than level 6 for about a quarter less of the export's processor time (measured side by side on
// 200,000 lines; the figures are in the performance notes), and the compressing was most of it.
constexpr int kCompressionLevel = 1;
// Pages in a batch: enough to keep the workers busy, few enough to keep memory small.
constexpr std::size_t kBatchPages = 64;
// Bytes of the file's buffer.
constexpr std::size_t kBufferBytes = 1 << 20;

// Compresses data as a zlib stream into strOut with the compressor.
void CompressInto(libdeflate_compressor* pCompressor, std::string_view data, std::string& strOut)
{
    strOut.resize(libdeflate_zlib_compress_bound(pCompressor, data.size()));
    strOut.resize(libdeflate_zlib_compress(pCompressor, data.data(), data.size(), strOut.data(),
                                           strOut.size()));
}

void AppendInt(std::string& strOut, std::uint64_t nValue)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, nValue);
    strOut.append(buffer, result.ptr);
}
} // namespace

CPdfDocument::CPdfDocument(unsigned nThreads)
    : m_buffer(new char[kBufferBytes]), m_nThreads(nThreads)
{
    m_pCompressor = libdeflate_alloc_compressor(kCompressionLevel);
    if (m_pCompressor == nullptr)
        throw std::bad_alloc();
    m_offsets.resize(3, 0); // 1 the page tree, 2 the catalog, given before any other object
}

CPdfDocument::~CPdfDocument()
{
    {
        std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
    if (m_pFile != nullptr)
        std::fclose(m_pFile);
    libdeflate_free_compressor(static_cast<libdeflate_compressor*>(m_pCompressor));
}

bool CPdfDocument::Open(const std::string& strPath)
{
    m_pFile = std::fopen(strPath.c_str(), "wb");
    if (m_pFile == nullptr)
    {
        m_nErrno = errno != 0 ? errno : EIO;
        return false;
    }
    return WriteHeader();
}

bool CPdfDocument::Open(int nFd)
{
    // A copy of the descriptor is closed with the stream, and the caller's stays open.
    const int nCopy = ::fcntl(nFd, F_DUPFD_CLOEXEC, 0);
    if (nCopy >= 0)
        m_pFile = ::fdopen(nCopy, "wb");
    if (m_pFile == nullptr)
    {
        m_nErrno = errno != 0 ? errno : EIO;
        if (nCopy >= 0)
            ::close(nCopy);
        return false;
    }
    return WriteHeader();
}

bool CPdfDocument::WriteHeader()
{
    std::setvbuf(m_pFile, m_buffer.get(), _IOFBF, kBufferBytes);
    // The second line's bytes above 127 tell transfer programs that the file is binary.
    Write("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
    return !m_bFailed;
}

int CPdfDocument::NewObject()
{
    m_offsets.push_back(0);
    return static_cast<int>(m_offsets.size()) - 1;
}

void CPdfDocument::Write(std::string_view bytes)
{
    if (m_pFile == nullptr || bytes.empty())
        return;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_pFile) != bytes.size())
    {
        // The first cause is kept: it is the one the user can act on (a full disk, a limit).
        if (!m_bFailed)
            m_nErrno = errno != 0 ? errno : EIO;
        m_bFailed = true;
    }
    m_nOffset += bytes.size();
}

void CPdfDocument::BeginObject(int nId)
{
    m_offsets[static_cast<std::size_t>(nId)] = m_nOffset;
    std::string strHead;
    AppendInt(strHead, static_cast<std::uint64_t>(nId));
    strHead += " 0 obj\n";
    Write(strHead);
}

void CPdfDocument::EndObject()
{
    Write("\nendobj\n");
}

void CPdfDocument::WriteObject(int nId, const CPdfObjectBuilder& object)
{
    BeginObject(nId);
    Write(object.Bytes());
    EndObject();
}

void CPdfDocument::WriteCompressedStream(int nId, std::string_view compressed,
                                         const CPdfObjectBuilder& extraEntries)
{
    BeginObject(nId);
    // Tight, as every page's content stream has one.
    m_object.Clear();
    m_object.BeginDict(CPdfObjectBuilder::EDict::Tight)
        .SetInt("Length", static_cast<long long>(compressed.size()))
        .Glue()
        .Key("Filter")
        .Glue()
        .Name("FlateDecode")
        .Append(extraEntries)
        .EndDict();
    Write(m_object.Bytes());
    Write("\nstream\n");
    Write(compressed);
    Write("\nendstream");
    EndObject();
}

void CPdfDocument::WriteStream(int nId, std::string_view data,
                               const CPdfObjectBuilder& extraEntries)
{
    CompressInto(static_cast<libdeflate_compressor*>(m_pCompressor), data, m_strCompressed);
    WriteCompressedStream(nId, m_strCompressed, extraEntries);
}

void CPdfDocument::WritePages(CBatch& batch)
{
    for (std::size_t i = 0; i < batch.m_nCount; ++i)
    {
        const int nContentId = batch.m_ids[i];
        WriteCompressedStream(nContentId, batch.m_compressed[i], CPdfObjectBuilder());
        const int nPageId = nContentId + 1;
        m_object.Clear();
        m_object.BeginDict(CPdfObjectBuilder::EDict::Tight)
            .SetName("Type", "Page")
            .SetRef("Parent", kPagesId)
            .Glue()
            .SetRef("Contents", nContentId);
        if (i < batch.m_nLinks.size() && batch.m_nLinks[i] > 0)
        {
            m_object.Key("Annots").BeginArray();
            for (std::size_t n = 0; n < batch.m_nLinks[i]; ++n)
                m_object.Ref(m_linkIds[batch.m_firstLink[i] + n]);
            m_object.EndArray();
        }
        m_object.EndDict();
        WriteObject(nPageId, m_object);
        m_pages.push_back(nPageId);
    }
    batch.m_nCount = 0;
}

void CPdfDocument::WorkerLoop()
{
    // A failure here (memory, most often) is handed to the calling thread, which rethrows it
    // once the batch is done: an exception must not leave a thread.
    libdeflate_compressor* pCompressor = libdeflate_alloc_compressor(kCompressionLevel);
    std::unique_lock lock(m_mutex);
    for (;;)
    {
        m_wake.wait(lock,
                    [&] { return m_bStop || (m_pWork != nullptr && m_nNext < m_pWork->m_nCount); });
        if (m_bStop)
            break;
        while (m_pWork != nullptr && m_nNext < m_pWork->m_nCount)
        {
            const std::size_t i = m_nNext++;
            CBatch& batch = *m_pWork;
            lock.unlock();
            std::exception_ptr error;
            try
            {
                if (pCompressor == nullptr)
                    throw std::bad_alloc();
                CompressInto(pCompressor, batch.m_contents[i], batch.m_compressed[i]);
            }
            catch (...)
            {
                error = std::current_exception();
            }
            lock.lock();
            if (error && !m_workerError)
                m_workerError = error;
            if (--m_nLeft == 0)
                m_done.notify_all();
        }
    }
    lock.unlock();
    libdeflate_free_compressor(pCompressor);
}

void CPdfDocument::StartCompressing(CBatch& batch, bool bLast)
{
    batch.m_compressed.resize(batch.m_contents.size());
    // A document of one batch is compressed here: starting workers would cost more than it saves.
    if (m_nThreads == 0 || (bLast && m_workers.empty()))
    {
        for (std::size_t i = 0; i < batch.m_nCount; ++i)
            CompressInto(static_cast<libdeflate_compressor*>(m_pCompressor), batch.m_contents[i],
                         batch.m_compressed[i]);
        return;
    }
    if (m_workers.empty())
    {
        // Where no more threads can be made (a process limit, too little memory for their
        // stacks), the ones made do the work, or this one when there are none.
        try
        {
            for (unsigned i = 0; i < m_nThreads; ++i)
                m_workers.emplace_back([this] { WorkerLoop(); });
        }
        catch (const std::system_error&)
        {
        }
        if (m_workers.empty())
        {
            m_nThreads = 0;
            StartCompressing(batch, bLast);
            return;
        }
        m_nThreads = static_cast<unsigned>(m_workers.size());
    }
    {
        std::lock_guard lock(m_mutex);
        m_pWork = &batch;
        m_nNext = 0;
        m_nLeft = batch.m_nCount;
    }
    m_wake.notify_all();
    m_bPending = true;
}

void CPdfDocument::WaitForCompression()
{
    if (!m_bPending)
        return;
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [&] { return m_nLeft == 0; });
    m_pWork = nullptr;
    m_bPending = false;
    if (m_workerError)
        std::rethrow_exception(std::exchange(m_workerError, nullptr));
}

void CPdfDocument::AddPage(std::string_view content)
{
    static const std::vector<CPdfLinkNode> s_noLinks;
    AddPage(content, s_noLinks);
}

void CPdfDocument::AddPage(std::string_view content, const std::vector<CPdfLinkNode>& links)
{
    CBatch& batch = m_batches[m_nCurrent];
    if (batch.m_contents.size() <= batch.m_nCount)
    {
        batch.m_contents.resize(batch.m_nCount + 1);
        batch.m_ids.resize(batch.m_nCount + 1);
        batch.m_firstLink.resize(batch.m_nCount + 1);
        batch.m_nLinks.resize(batch.m_nCount + 1);
    }
    // The numbers are given now, so that they do not depend on when the page is written.
    batch.m_ids[batch.m_nCount] = NewObject();
    NewObject();
    batch.m_firstLink[batch.m_nCount] = m_links.size();
    batch.m_nLinks[batch.m_nCount] = links.size();
    for (const CPdfLinkNode& link : links)
    {
        m_links.push_back(link);
        m_linkIds.push_back(NewObject());
    }
    batch.m_contents[batch.m_nCount++].assign(content);
    if (batch.m_nCount < kBatchPages)
        return;
    // The batch before this one is written once compressed; this one is compressed while
    // the next is composed.
    WaitForCompression();
    CBatch& previous = m_batches[1 - m_nCurrent];
    WritePages(previous);
    StartCompressing(batch);
    if (m_nThreads == 0)
        WritePages(batch);
    m_nCurrent = 1 - m_nCurrent;
}

void CPdfDocument::FlushPages()
{
    WaitForCompression();
    WritePages(m_batches[1 - m_nCurrent]);
    StartCompressing(m_batches[m_nCurrent], true);
    WaitForCompression();
    WritePages(m_batches[m_nCurrent]);
}

int CPdfDocument::WriteOutline()
{
    // The entries of a level, with the numbers of their objects, those under them numbered
    // after them; an entry that opens no page of the document is left out with what is under it.
    struct CLevel
    {
        std::vector<const CPdfOutlineNode*> m_nodes;
        std::vector<int> m_ids;
    };
    auto levelOf = [&](const std::vector<CPdfOutlineNode>& nodes)
    {
        CLevel level;
        for (const CPdfOutlineNode& node : nodes)
            if (node.m_nPage < m_pages.size())
            {
                level.m_nodes.push_back(&node);
                level.m_ids.push_back(NewObject());
            }
        return level;
    };
    CPdfObjectBuilder item;
    // Writes the entries of a level under nParent, each followed by those under it.
    auto writeLevel = [&](auto& self, const CLevel& level, int nParent) -> void
    {
        for (std::size_t i = 0; i < level.m_nodes.size(); ++i)
        {
            const CPdfOutlineNode& node = *level.m_nodes[i];
            const CLevel children = levelOf(node.m_children);
            item.Clear();
            item.BeginDict().SetText("Title", node.m_title).SetRef("Parent", nParent);
            if (i > 0)
                item.SetRef("Prev", level.m_ids[i - 1]);
            if (i + 1 < level.m_nodes.size())
                item.SetRef("Next", level.m_ids[i + 1]);
            if (!children.m_ids.empty())
            {
                // Closed: a reader shows the files, each opened on demand.
                item.SetRef("First", children.m_ids.front())
                    .SetRef("Last", children.m_ids.back())
                    .SetInt("Count", -static_cast<long long>(children.m_ids.size()));
            }
            // The destination has a blank inside its bracket, as it always had.
            item.Key("Dest").BeginArray().Blank().Ref(m_pages[node.m_nPage]).Name("XYZ");
            for (const double dEdge : {node.m_dLeft, node.m_dTop})
            {
                if (std::isnan(dEdge))
                    item.Keyword("null");
                else
                    item.Real(dEdge);
            }
            item.Keyword("null").EndArray().EndDict();
            WriteObject(level.m_ids[i], item);
            self(self, children, level.m_ids[i]);
        }
    };

    const CLevel top = levelOf(m_outline);
    if (top.m_ids.empty())
        return 0;
    const int nRoot = NewObject();
    item.BeginDict()
        .SetName("Type", "Outlines")
        .SetRef("First", top.m_ids.front())
        .SetRef("Last", top.m_ids.back())
        .SetInt("Count", static_cast<long long>(top.m_ids.size()))
        .EndDict();
    WriteObject(nRoot, item);
    writeLevel(writeLevel, top, nRoot);
    return nRoot;
}

void CPdfDocument::WriteLinks()
{
    // The links' objects are many and small: they are gathered into blocks written whole, each
    // object's offset taken as it joins its block.
    constexpr std::size_t kBlockBytes = 1 << 16;
    std::string strBlock;
    strBlock.reserve(kBlockBytes + 512);
    CPdfObjectBuilder link;
    for (std::size_t i = 0; i < m_links.size(); ++i)
    {
        const CPdfLinkNode& node = m_links[i];
        link.Clear();
        link.BeginDict()
            .SetName("Type", "Annot")
            .SetName("Subtype", "Link")
            .Key("Rect")
            .BeginArray();
        for (const double dEdge : node.m_rect)
            link.Real(dEdge);
        link.EndArray().Key("Border").BeginArray().Int(0).Int(0).Int(0).EndArray();
        // A link whose page is not in the document opens nothing: it keeps its rectangle.
        if (node.m_nDest < m_dests.size() && m_dests[node.m_nDest].m_nPage < m_pages.size())
        {
            const CPdfDestNode& dest = m_dests[node.m_nDest];
            link.Key("Dest")
                .BeginArray()
                .Ref(m_pages[dest.m_nPage])
                .Name("XYZ")
                .Real(dest.m_dLeft)
                .Real(dest.m_dTop)
                .Keyword("null")
                .EndArray();
        }
        link.EndDict();
        const int nId = m_linkIds[i];
        m_offsets[static_cast<std::size_t>(nId)] = m_nOffset + strBlock.size();
        AppendInt(strBlock, static_cast<std::uint64_t>(nId));
        strBlock += " 0 obj\n";
        strBlock += link.Bytes();
        strBlock += "\nendobj\n";
        if (strBlock.size() >= kBlockBytes)
        {
            Write(strBlock);
            strBlock.clear();
        }
    }
    Write(strBlock);
}

CPdfObjectBuilder CPdfDocument::PageLabels() const
{
    CPdfObjectBuilder labels;
    bool bAny = false;
    for (const CPdfLabelRange& range : m_labels)
    {
        if (range.m_nFirst >= m_pages.size())
            continue;
        if (!bAny)
            labels.BeginDict().Key("Nums").BeginArray();
        bAny = true;
        labels.Int(static_cast<long long>(range.m_nFirst)).BeginDict();
        if (!range.m_prefix.empty())
            labels.SetText("P", range.m_prefix);
        if (range.m_eStyle != ELabelStyle::None)
        {
            labels.SetName("S", range.m_eStyle == ELabelStyle::LowerRoman ? "r" : "D");
            if (range.m_nStart != 1)
                labels.SetInt("St", range.m_nStart);
        }
        labels.EndDict();
    }
    if (bAny)
        labels.EndArray().EndDict();
    return labels;
}

bool CPdfDocument::Finish(const CPdfObjectBuilder& mediaBox, const CPdfObjectBuilder& resources,
                          const CPdfObjectBuilder& info)
{
    if (m_pFile == nullptr)
        return false;
    FlushPages();

    // The page tree's list of pages is written as it is built, in parts, however many pages.
    BeginObject(kPagesId);
    CPdfObjectBuilder pages;
    pages.BeginDict()
        .SetName("Type", "Pages")
        .SetInt("Count", static_cast<long long>(m_pages.size()))
        .Set("MediaBox", mediaBox)
        .Set("Resources", resources)
        .Break()
        .Key("Kids")
        .BeginArray();
    for (std::size_t i = 0; i < m_pages.size(); ++i)
    {
        if (i % 10 == 0)
            pages.Break();
        pages.Ref(m_pages[i]);
        if (pages.Size() > 60000)
        {
            Write(pages.Bytes());
            pages.ClearText();
        }
    }
    pages.Break().EndArray().EndDict();
    Write(pages.Bytes());
    EndObject();

    const int nOutlineId = WriteOutline();
    WriteLinks();
    CPdfObjectBuilder catalog;
    catalog.BeginDict().SetName("Type", "Catalog").SetRef("Pages", kPagesId);
    if (nOutlineId != 0)
    {
        catalog.SetRef("Outlines", nOutlineId);
        if (m_bShowOutline)
            catalog.SetName("PageMode", "UseOutlines");
    }
    if (const CPdfObjectBuilder labels = PageLabels(); !labels.Empty())
        catalog.Set("PageLabels", labels);
    WriteObject(kCatalogId, catalog.EndDict());

    const int nInfoId = NewObject();
    WriteObject(nInfoId, info);

    // The cross-reference table as a compressed stream: type 1, the offset in as many bytes as
    // the file needs, generation 0 in one byte; it is a fifth of the size of the plain table.
    const int nXrefId = NewObject();
    const std::uint64_t nXref = m_nOffset;
    m_offsets[static_cast<std::size_t>(nXrefId)] = nXref;
    int nOffsetBytes = 1;
    while (nOffsetBytes < 8 && (nXref >> (8 * nOffsetBytes)) != 0)
        ++nOffsetBytes;
    std::string strEntries;
    strEntries.reserve(m_offsets.size() * static_cast<std::size_t>(nOffsetBytes + 2));
    for (std::size_t i = 0; i < m_offsets.size(); ++i)
    {
        strEntries += static_cast<char>(i == 0 ? 0 : 1);
        for (int nShift = 8 * (nOffsetBytes - 1); nShift >= 0; nShift -= 8)
            strEntries += static_cast<char>((m_offsets[i] >> nShift) & 0xFF);
        strEntries += static_cast<char>(i == 0 ? 0xFF : 0);
    }
    CPdfObjectBuilder xref;
    xref.SetName("Type", "XRef")
        .SetInt("Size", static_cast<long long>(m_offsets.size()))
        .Key("W")
        .BeginArray()
        .Int(1)
        .Int(nOffsetBytes)
        .Int(1)
        .EndArray()
        .SetRef("Root", kCatalogId)
        .SetRef("Info", nInfoId);
    WriteStream(nXrefId, strEntries, xref);
    std::string strTail = "startxref\n";
    AppendInt(strTail, nXref);
    strTail += "\n%%EOF\n";
    Write(strTail);

    errno = 0;
    const bool bFlushed = std::fflush(m_pFile) == 0 && std::ferror(m_pFile) == 0;
    if (!bFlushed && m_nErrno == 0)
        m_nErrno = errno != 0 ? errno : EIO;
    errno = 0;
    const bool bClosed = std::fclose(m_pFile) == 0;
    if (!bClosed && m_nErrno == 0)
        m_nErrno = errno != 0 ? errno : EIO;
    m_pFile = nullptr;
    return bFlushed && bClosed && !m_bFailed;
}
