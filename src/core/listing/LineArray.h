#pragma once

#include "core/listing/Markers.h"
#include "core/listing/SourceText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The listing: an ordered array of 8-bit text lines without terminators, indexed from 0.
// Lines are views; a line taken unchanged from a source file points into that file's bytes,
// which the array keeps alive, and any other line is copied into storage the array owns. A line
// of the file with tabs stays there too, tabs and all (AddTabbed): it reads with its tabs
// expanded to the array's tab stops (SetTabWidth), expanded where it is read.
// Beside each line the array keeps the number of the file line it came from (counted from 1),
// which removals carry along; a line added without a number takes the number after the last
// line's. Copying an array copies the lines' text.
//
// The index takes 8 bytes a line: a line inside the last source adopted is its offset and its
// length there and whether it holds tabs, a line the array copied is its block, its offset in
// that block and its length, and any other line (in static storage, in an earlier source,
// longer than 16 MiB) a number in a table of views beside the index. The file line numbers take
// 4 bytes a line more. What the page break tests read of a line: its first five bytes at most.
// The array keeps it beside the index, a byte a line, so that paginating a listing reads no
// line's text (for a large mapped file, no page of the file again).
enum ELineStart : std::uint8_t
{
    kStartBlank = 1,     // the line is empty
    kStartComment = 2,   // begins with "//"
    kStartBanner = 4,    // begins with "/****"
    kStartSeparator = 8, // begins with "/////"
    kStartBreak = 16,    // is "////"
    kStartIndented = 32, // begins with a space
};

// Returns the ELineStart flags of a line.
inline std::uint8_t LineStartOf(std::string_view line)
{
    if (line.empty())
        return kStartBlank;
    std::uint8_t n = line.front() == ' ' ? kStartIndented : 0;
    if (line.front() != '/' || line.size() < 2)
        return n;
    if (line[1] == '/')
    {
        n |= kStartComment;
        if (line.starts_with("/////"))
            n |= kStartSeparator;
        else if (line == kBreakMarker)
            n |= kStartBreak;
    }
    else if (line.starts_with("/****"))
        n |= kStartBanner;
    return n;
}

class CLineArray
{
public:
    CLineArray() = default;
    CLineArray(const CLineArray& other);
    CLineArray& operator=(const CLineArray& other);
    CLineArray(CLineArray&& other) noexcept;
    CLineArray& operator=(CLineArray&& other) noexcept;

    // Returns the number of lines.
    int GetSize() const { return static_cast<int>(m_nSize); }
    // Returns true when there is no line.
    bool IsEmpty() const { return m_nSize == 0; }
    // Returns line i (0 <= i < GetSize()), its tabs expanded. A line with tabs is expanded once
    // into storage the array keeps until it is emptied: a reader of many lines uses Read instead.
    std::string_view operator[](int i) const
    {
        const std::uint64_t nEntry = m_pIndex.get()[i];
        if ((nEntry & kKindMask) == 0) [[likely]]
            return InSource(nEntry);
        if ((nEntry & kNotInSource) == 0)
            return CachedExpansion(nEntry);
        return NotInSource(nEntry);
    }
    // Returns line i as operator[] does, a line with tabs expanded into strBuffer (whose room
    // only grows): the view is valid until strBuffer is next used or changed.
    std::string_view Read(int i, std::string& strBuffer) const
    {
        const std::uint64_t nEntry = m_pIndex.get()[i];
        if ((nEntry & kKindMask) == 0) [[likely]]
            return InSource(nEntry);
        if ((nEntry & kNotInSource) == 0)
            return ExpandInto(TabbedSource(nEntry), strBuffer);
        return NotInSource(nEntry);
    }
    // Returns the size of line i as operator[] gives it, without reading the line: the index
    // keeps what a line's tabs add to it (but for a line whose tabs add very much).
    std::size_t GetLineSize(int i) const
    {
        const std::uint64_t nEntry = m_pIndex.get()[i];
        if ((nEntry & kKindMask) == 0) [[likely]]
            return static_cast<std::size_t>((nEntry >> 2) & kMaxEntryLength);
        if ((nEntry & kNotInSource) == 0)
        {
            const auto nAdded = static_cast<std::size_t>((nEntry >> kAddedShift) & kAddedUnknown);
            if (nAdded != kAddedUnknown) [[likely]]
                return static_cast<std::size_t>((nEntry >> 2) & kMaxTabbedLength) + nAdded;
            return ExpandedLineSize(TabbedSource(nEntry));
        }
        return NotInSource(nEntry).size();
    }
    // Returns line i as it is stored: a line kept with its tabs as it is in the file, any other
    // line as operator[] gives it.
    std::string_view GetRaw(int i) const
    {
        const std::uint64_t nEntry = m_pIndex.get()[i];
        if ((nEntry & kKindMask) == 0) [[likely]]
            return InSource(nEntry);
        if ((nEntry & kNotInSource) == 0)
            return TabbedSource(nEntry);
        return NotInSource(nEntry);
    }
    // Returns true when line i is kept with its tabs, to be expanded where it is read.
    bool HasTabs(int i) const { return (m_pIndex.get()[i] & kKindMask) == kTabbed; }
    // Returns the columns between tab stops of the lines kept with their tabs.
    int GetTabWidth() const { return static_cast<int>(m_nTabWidth); }
    // Sets the columns between tab stops (1 or more) of the lines added with AddTabbed from now
    // on; lines already kept with their tabs are copied expanded to the old width first.
    void SetTabWidth(int nWidth);
    // Returns line i (0 <= i < GetSize()).
    std::string_view GetAt(int i) const { return (*this)[i]; }
    // Returns the number of the file line that line i came from (0 <= i < GetSize()).
    std::uint32_t GetFileLine(int i) const { return m_pFileLines.get()[i]; }
    // Returns the ELineStart flags of line i (0 <= i < GetSize()).
    std::uint8_t GetStart(int i) const { return m_pStarts.get()[i]; }

    // Appends a copy of the given text as a new last line, numbered after the last line.
    void Add(std::string_view line) { Add(line, NextFileLine()); }
    // Appends a copy of the given text as a new last line that came from file line nFileLine.
    void Add(std::string_view line, std::uint32_t nFileLine);
    // Appends a line that lies inside a source text adopted by this array, or in static storage,
    // numbered after the last line.
    void AddView(std::string_view line) { AddView(line, NextFileLine()); }
    // Appends a line that lies inside a source text adopted by this array, or in static storage,
    // that came from file line nFileLine.
    void AddView(std::string_view line, std::uint32_t nFileLine)
    {
        if (m_nSize == m_nCapacity) [[unlikely]]
            Grow();
        const std::uintptr_t nOffset = reinterpret_cast<std::uintptr_t>(line.data()) - m_nBase;
        if (nOffset < m_nBaseLimit && line.size() <= m_nBaseLimit - nOffset &&
            line.size() <= kMaxEntryLength) [[likely]]
            m_pIndex.get()[m_nSize] =
                (std::uint64_t{nOffset} << kOffsetShift) | (std::uint64_t{line.size()} << 2);
        else
            m_pIndex.get()[m_nSize] = ApartEntry(line);
        m_pStarts.get()[m_nSize] = LineStartOf(line);
        m_pFileLines.get()[m_nSize++] = nFileLine;
    }
    // Appends a line with tabs that lies inside a source text adopted by this array, kept with
    // its tabs and read with them expanded, that came from file line nFileLine; nStart is the
    // ELineStart flags of the expanded line. A line that cannot be kept so is copied expanded.
    void AddTabbed(std::string_view line, std::uint8_t nStart, std::uint32_t nFileLine)
    {
        AddTabbed(line, nStart, ExpandedLineSize(line), nFileLine);
    }
    // The same for a line whose size expanded, nExpandedSize, the caller has worked out.
    void AddTabbed(std::string_view line, std::uint8_t nStart, std::size_t nExpandedSize,
                   std::uint32_t nFileLine)
    {
        if (m_nSize == m_nCapacity) [[unlikely]]
            Grow();
        const std::uintptr_t nOffset = reinterpret_cast<std::uintptr_t>(line.data()) - m_nBase;
        if (nOffset < m_nBaseLimit && line.size() <= m_nBaseLimit - nOffset &&
            line.size() <= kMaxTabbedLength) [[likely]]
        {
            if (m_pExpansions == nullptr) [[unlikely]]
                m_pExpansions = std::make_unique<CExpansions>();
            const std::size_t nAdded =
                std::min<std::size_t>(nExpandedSize - line.size(), kAddedUnknown);
            m_pIndex.get()[m_nSize] = (std::uint64_t{nOffset} << kOffsetShift) |
                                      (std::uint64_t{nAdded} << kAddedShift) |
                                      (std::uint64_t{line.size()} << 2) | kTabbed;
        }
        else
            m_pIndex.get()[m_nSize] = StoreExpanded(line);
        m_pStarts.get()[m_nSize] = nStart;
        m_pFileLines.get()[m_nSize++] = nFileLine;
    }
    // Returns room to write a new line of at most nMaxSize bytes into; AddWritten then appends
    // the first nSize of them as the new last line. Nothing else may change the array between.
    char* BeginWrite(std::size_t nMaxSize)
    {
        if (nMaxSize <= m_nBlockLeft) [[likely]]
        {
            m_nWriteBlock = m_nSharedBlock;
            m_pWrite = m_pBlockFree;
            return m_pWrite;
        }
        m_pWrite = Room(nMaxSize, m_nWriteBlock);
        return m_pWrite;
    }
    // Appends the nSize bytes written since BeginWrite as the new last line, which came from
    // file line nFileLine.
    void AddWritten(std::size_t nSize, std::uint32_t nFileLine)
    {
        if (m_nSize == m_nCapacity) [[unlikely]]
            Grow();
        m_pIndex.get()[m_nSize] = BlockEntry(m_nWriteBlock, m_pWrite, nSize);
        m_pStarts.get()[m_nSize] = LineStartOf(std::string_view(m_pWrite, nSize));
        m_pFileLines.get()[m_nSize++] = nFileLine;
        if (m_pWrite == m_pBlockFree)
        {
            m_pBlockFree += nSize;
            m_nBlockLeft -= nSize;
        }
        m_pWrite = nullptr;
    }
    // Appends the nSize bytes written since BeginWrite as the new last line, numbered after the
    // last line.
    void AddWritten(std::size_t nSize) { AddWritten(nSize, NextFileLine()); }
    // Replaces line i by a copy of the given text; the line keeps its file line number.
    void SetAt(int i, std::string_view line);
    // Removes the last line.
    void RemoveLast() { --m_nSize; }
    // Removes the lines for which bRemove[i] is true, keeping the others in order; linear.
    void RemoveFlagged(const std::vector<bool>& bRemove);
    // Removes every line and releases all storage.
    void RemoveAll();
    // Makes room for at least nLines lines in all, so that filling up to there moves nothing.
    // The room is only a hint: when it cannot be had, the array grows step by step instead.
    void Reserve(std::size_t nLines);
    // Sets the least number of lines by which the index grows when it is full.
    void SetGrowBy(int nGrowBy) { m_nGrowBy = nGrowBy < 1 ? 1 : nGrowBy; }
    // Keeps the bytes of a source text alive for as long as lines may point into it, and returns
    // them.
    std::string_view AdoptSource(CSourceText&& text);
    // Returns false when a source adopted as a mapped file has been cut or changed on disk since
    // it was mapped (its lines may then hold bytes of both forms, or zeros), true otherwise.
    bool SourcesIntact() const;
    // Lets the system drop the resident pages of mapped sources that lie within the given bytes,
    // or within the bytes of lines nFirst to nEnd - 1; they are read again from the file when
    // next touched. A reader done with a part of a large listing calls this to keep the
    // process's memory small; it changes no line.
    void ReleaseResident(std::string_view bytes) const;
    void ReleaseResident(int nFirst, int nEnd) const;

    // Lets lines added to this empty array point into the last source adopted by owner, as its
    // own lines do, without keeping that source alive, and keeps the array's memory in small
    // pages. Such an array is filled apart (on another thread) and then joined to owner by
    // AppendFrom while owner still holds the source.
    void ShareSourceOf(const CLineArray& owner);
    // Appends the lines of other from line nFrom on, each with its file line number raised by
    // nLineOffset, taking over other's copied lines and views apart instead of copying them;
    // other is left empty. Lines of other that point into a source must lie in this array's
    // last source (see ShareSourceOf) or in a source other adopted itself.
    void AppendFrom(CLineArray&& other, std::size_t nFrom, std::uint32_t nLineOffset);
    // AppendFrom in two steps, so that several arrays are appended on several threads at once.
    // ReserveAppend takes over other's storage and makes room for its lines, which this array
    // counts from then on; FillAppended, which may run for different slots at the same time
    // (while nothing else uses this array), then writes them in and empties other.
    struct CAppendSlot
    {
        std::size_t m_nTo = 0;    // where the lines go in this array
        std::size_t m_nFrom = 0;  // the first line of other taken
        std::size_t m_nCount = 0; // the lines left to write
        std::uint64_t m_nBlockBase = 0;
        std::uint64_t m_nApartBase = 0;
        std::uint32_t m_nLineOffset = 0;
    };
    CAppendSlot ReserveAppend(CLineArray& other, std::size_t nFrom, std::uint32_t nLineOffset);
    void FillAppended(const CAppendSlot& slot, CLineArray& other) noexcept;

    // Returns a copy of every line, for comparisons in tests and tools.
    std::vector<std::string> ToVector() const;
    // Returns the file line number of every line, for comparisons in tests and tools.
    std::vector<std::uint32_t> FileLinesToVector() const
    {
        return {m_pFileLines.get(), m_pFileLines.get() + m_nSize};
    }

private:
    // An entry's low bit is clear for a line in the last source: offset << 26 | length << 2,
    // or for a line kept with its tabs offset << 26 | added << 18 | length << 2 | 2 (kTabbed),
    // added being the bytes its tabs add expanded, or kAddedUnknown. Set, the next bit tells a
    // copied line (block << 47 | offset in it << 26 | length << 2 | 1) from a view of the table
    // apart (number << 2 | 3).
    static constexpr std::uint64_t kNotInSource = 1;
    static constexpr std::uint64_t kApart = 2;
    static constexpr std::uint64_t kTabbed = 2;
    static constexpr std::uint64_t kKindMask = 3;
    static constexpr int kOffsetShift = 26;
    static constexpr std::size_t kMaxEntryLength = (std::size_t{1} << 24) - 1;
    static constexpr std::size_t kMaxTabbedLength = (std::size_t{1} << 16) - 1;
    static constexpr int kAddedShift = 18;
    static constexpr std::size_t kAddedUnknown = 255;
    static constexpr std::size_t kMaxInSourceOffset = std::size_t{1} << 38;
    static constexpr int kBlockShift = 47;
    static constexpr int kInBlockShift = 26;
    static constexpr std::size_t kBlockSize = std::size_t{1} << 21;
    static constexpr std::size_t kMaxBlocks = std::size_t{1} << 17;

    struct CFree
    {
        void operator()(void* p) const { std::free(p); }
    };

    void Grow();
    void SetCapacity(std::size_t nCapacity);
    // Returns the entry of a line outside the last source (or too long for an offset entry).
    std::uint64_t ApartEntry(std::string_view line);
    // Returns the bytes in the last source of an entry that lies there.
    std::string_view InSource(std::uint64_t nEntry) const
    {
        return {m_pBase + (nEntry >> kOffsetShift),
                static_cast<std::size_t>((nEntry >> 2) & kMaxEntryLength)};
    }
    // Returns the bytes in the last source of an entry kept with its tabs.
    std::string_view TabbedSource(std::uint64_t nEntry) const
    {
        return {m_pBase + (nEntry >> kOffsetShift),
                static_cast<std::size_t>((nEntry >> 2) & kMaxTabbedLength)};
    }
    // Returns the line of an entry kept with its tabs, expanded once into m_pExpansions.
    std::string_view CachedExpansion(std::uint64_t nEntry) const;
    // Returns the line with tabs expanded into strBuffer.
    std::string_view ExpandInto(std::string_view line, std::string& strBuffer) const;
    // Returns the size of the line with tabs once expanded.
    std::size_t ExpandedLineSize(std::string_view line) const;
    // Copies the line with tabs expanded into the array's blocks and returns its entry.
    std::uint64_t StoreExpanded(std::string_view line);
    // Returns the line of an entry that is not an offset in the last source.
    std::string_view NotInSource(std::uint64_t nEntry) const
    {
        if ((nEntry & kApart) != 0)
            return m_apart[static_cast<std::size_t>(nEntry >> 2)];
        return {m_blocks[static_cast<std::size_t>(nEntry >> kBlockShift)].get() +
                    ((nEntry >> kInBlockShift) & (kBlockSize - 1)),
                static_cast<std::size_t>((nEntry >> 2) & kMaxEntryLength)};
    }
    // Returns the entry of nSize bytes at pBytes in block nBlock.
    std::uint64_t BlockEntry(std::size_t nBlock, const char* pBytes, std::size_t nSize)
    {
        // An empty line may have been given no room at all, and no block to count from.
        if (nSize == 0 || nBlock >= kMaxBlocks || nSize > kMaxEntryLength) [[unlikely]]
            return ApartEntry(std::string_view(pBytes, nSize));
        const auto nOffset = static_cast<std::size_t>(pBytes - m_blocks[nBlock].get());
        if (nOffset >= kBlockSize) [[unlikely]]
            return ApartEntry(std::string_view(pBytes, nSize));
        return (std::uint64_t{nBlock} << kBlockShift) | (std::uint64_t{nOffset} << kInBlockShift) |
               (std::uint64_t{nSize} << 2) | kNotInSource;
    }
    // Returns room for nSize bytes in the shared block or, for a long line, in a block of its
    // own, and sets nBlock to the block's number.
    char* Room(std::size_t nSize, std::size_t& nBlock);
    // Returns the number after the last line's, or 1 when there is no line.
    std::uint32_t NextFileLine() const
    {
        return m_nSize == 0 ? 1 : m_pFileLines.get()[m_nSize - 1] + 1;
    }
    static std::unique_ptr<char, CFree> NewBlock(std::size_t nSize, bool bLarge);
    // Copies the line into the array's blocks and returns its entry.
    std::uint64_t Store(std::string_view line);

    std::unique_ptr<std::uint64_t, CFree> m_pIndex;
    std::unique_ptr<std::uint32_t, CFree> m_pFileLines; // one per line of the index
    std::unique_ptr<std::uint8_t, CFree> m_pStarts;     // one per line: its ELineStart flags
    std::size_t m_nSize = 0;
    std::size_t m_nCapacity = 0;
    const char* m_pBase = nullptr; // the first byte of the last source adopted
    std::uintptr_t m_nBase = 0;    // its address
    std::size_t m_nBaseLimit = 0;  // its size, at most kMaxInSourceOffset
    std::vector<std::string_view> m_apart;
    std::vector<CSourceText> m_sources;
    std::vector<std::unique_ptr<char, CFree>> m_blocks;
    char* m_pBlockFree = nullptr; // the free part of the shared block
    std::size_t m_nBlockLeft = 0;
    std::size_t m_nSharedBlock = 0; // the shared block's number
    char* m_pWrite = nullptr;       // the room given by BeginWrite
    std::size_t m_nWriteBlock = 0;  // its block
    int m_nGrowBy = 300;
    bool m_bLargePages = true;   // the index and the shared blocks ask for large pages
    std::size_t m_nTabWidth = 4; // the columns between tab stops of the lines with tabs
    // The lines with tabs that operator[] gave out expanded, by their place in the source:
    // several threads may read one listing, and a view given out stays valid.
    struct CExpansions
    {
        std::mutex m_mutex;
        std::map<std::pair<const char*, std::size_t>, std::string> m_lines; // by place and width
    };
    std::unique_ptr<CExpansions> m_pExpansions;
};
