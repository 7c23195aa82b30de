#include "core/listing/LineArray.h"

#include "core/io/MappedFile.h"
#include "core/listing/TabExpansion.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <utility>

CLineArray::CLineArray(const CLineArray& other)
    : m_nGrowBy(other.m_nGrowBy), m_nTabWidth(other.m_nTabWidth)
{
    Reserve(other.m_nSize);
    std::string strBuffer;
    for (int i = 0; i < other.GetSize(); ++i)
        Add(other.Read(i, strBuffer), other.GetFileLine(i));
}

CLineArray& CLineArray::operator=(const CLineArray& other)
{
    if (this != &other)
    {
        CLineArray copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// A moved-from array must not keep writing into the free part of a block it no longer owns.
CLineArray::CLineArray(CLineArray&& other) noexcept
    : m_pIndex(std::move(other.m_pIndex)), m_pFileLines(std::move(other.m_pFileLines)),
      m_pStarts(std::move(other.m_pStarts)), m_nSize(std::exchange(other.m_nSize, 0)),
      m_nCapacity(std::exchange(other.m_nCapacity, 0)), m_pBase(other.m_pBase),
      m_nBase(other.m_nBase), m_nBaseLimit(other.m_nBaseLimit), m_apart(std::move(other.m_apart)),
      m_sources(std::move(other.m_sources)), m_blocks(std::move(other.m_blocks)),
      m_pBlockFree(std::exchange(other.m_pBlockFree, nullptr)),
      m_nBlockLeft(std::exchange(other.m_nBlockLeft, 0)),
      m_nSharedBlock(std::exchange(other.m_nSharedBlock, 0)), m_nGrowBy(other.m_nGrowBy),
      m_bLargePages(other.m_bLargePages), m_nTabWidth(other.m_nTabWidth),
      m_pExpansions(std::move(other.m_pExpansions))
{
    other.RemoveAll();
}

CLineArray& CLineArray::operator=(CLineArray&& other) noexcept
{
    if (this != &other)
    {
        m_pIndex = std::move(other.m_pIndex);
        m_pFileLines = std::move(other.m_pFileLines);
        m_pStarts = std::move(other.m_pStarts);
        m_nSize = std::exchange(other.m_nSize, 0);
        m_nCapacity = std::exchange(other.m_nCapacity, 0);
        m_pBase = other.m_pBase;
        m_nBase = other.m_nBase;
        m_nBaseLimit = other.m_nBaseLimit;
        m_apart = std::move(other.m_apart);
        m_sources = std::move(other.m_sources);
        m_blocks = std::move(other.m_blocks);
        m_pBlockFree = std::exchange(other.m_pBlockFree, nullptr);
        m_nBlockLeft = std::exchange(other.m_nBlockLeft, 0);
        m_nSharedBlock = std::exchange(other.m_nSharedBlock, 0);
        m_nGrowBy = other.m_nGrowBy;
        m_bLargePages = other.m_bLargePages;
        m_nTabWidth = other.m_nTabWidth;
        m_pExpansions = std::move(other.m_pExpansions);
        other.RemoveAll();
    }
    return *this;
}

void CLineArray::SetCapacity(std::size_t nCapacity)
{
    // realloc moves a large index by the system's page tables instead of copying it, and the
    // room not filled yet is never touched, so growth by doubling costs neither a copy nor
    // resident memory.
    auto* pIndex = static_cast<std::uint64_t*>(
        std::realloc(m_pIndex.get(), nCapacity * sizeof(std::uint64_t)));
    if (pIndex == nullptr)
        throw std::bad_alloc();
    (void)m_pIndex.release();
    m_pIndex.reset(pIndex);
    if (m_bLargePages)
        AdviseLargePages(pIndex, nCapacity * sizeof(std::uint64_t));
    auto* pFileLines = static_cast<std::uint32_t*>(
        std::realloc(m_pFileLines.get(), nCapacity * sizeof(std::uint32_t)));
    if (pFileLines == nullptr)
        throw std::bad_alloc(); // the index stays larger than needed, which is harmless
    (void)m_pFileLines.release();
    m_pFileLines.reset(pFileLines);
    auto* pStarts = static_cast<std::uint8_t*>(std::realloc(m_pStarts.get(), nCapacity));
    if (pStarts == nullptr)
        throw std::bad_alloc(); // the index stays larger than needed, which is harmless
    (void)m_pStarts.release();
    m_pStarts.reset(pStarts);
    if (m_bLargePages)
        AdviseLargePages(pFileLines, nCapacity * sizeof(std::uint32_t));
    m_nCapacity = nCapacity;
}

void CLineArray::Reserve(std::size_t nLines)
{
    if (nLines <= m_nCapacity)
        return;
    try
    {
        if (nLines > SIZE_MAX / sizeof(std::uint64_t))
            return;
        SetCapacity(nLines);
    }
    catch (const std::bad_alloc&)
    {
        // Too many lines announced: growing as lines come still works.
    }
}

void CLineArray::Grow()
{
    // At least the growth step, and doubling beyond it, so that filling stays linear.
    SetCapacity(m_nSize + std::max<std::size_t>(static_cast<std::size_t>(m_nGrowBy), m_nSize));
}

std::unique_ptr<char, CLineArray::CFree> CLineArray::NewBlock(std::size_t nSize, bool bLarge)
{
    // A shared block is one large page where the system has them, so that filling it costs one
    // fault instead of hundreds.
#ifdef _WIN32
    // No aligned allocation that free releases, and no large pages to align for.
    void* p = std::malloc(nSize);
#else
    void* p = bLarge ? std::aligned_alloc(kBlockSize, kBlockSize) : std::malloc(nSize);
#endif
    if (p == nullptr)
        throw std::bad_alloc();
    if (bLarge)
        AdviseLargePages(p, kBlockSize);
    return std::unique_ptr<char, CFree>(static_cast<char*>(p));
}

std::uint64_t CLineArray::ApartEntry(std::string_view line)
{
    // An empty view too keeps its own address, as every view given to AddView does.
    m_apart.push_back(line);
    return (std::uint64_t{m_apart.size() - 1} << 2) | kApart | kNotInSource;
}

char* CLineArray::Room(std::size_t nSize, std::size_t& nBlock)
{
    if (nSize <= m_nBlockLeft)
    {
        nBlock = m_nSharedBlock;
        return m_pBlockFree;
    }
    if (nSize >= kBlockSize / 4)
    {
        // A long line gets a block of its own, so the shared block is not wasted.
        m_blocks.push_back(NewBlock(nSize, false));
        nBlock = m_blocks.size() - 1;
        return m_blocks.back().get();
    }
    // The untouched part of a block costs no memory, so blocks are large. The first one is not
    // a large page: most listings copy a few lines (a notice, a line with tabs), and a large
    // page is zeroed whole at its first touch.
    m_blocks.push_back(NewBlock(kBlockSize, m_bLargePages && m_pBlockFree != nullptr));
    m_nSharedBlock = m_blocks.size() - 1;
    m_pBlockFree = m_blocks.back().get();
    m_nBlockLeft = kBlockSize;
    nBlock = m_nSharedBlock;
    return m_pBlockFree;
}

std::uint64_t CLineArray::Store(std::string_view line)
{
    if (line.empty())
        return 0;
    std::size_t nBlock = 0;
    char* pRoom = Room(line.size(), nBlock);
    std::memcpy(pRoom, line.data(), line.size());
    if (pRoom == m_pBlockFree)
    {
        m_pBlockFree += line.size();
        m_nBlockLeft -= line.size();
    }
    return BlockEntry(nBlock, pRoom, line.size());
}

std::string_view CLineArray::ExpandInto(std::string_view line, std::string& strBuffer) const
{
    const std::size_t nRoom = line.size() * m_nTabWidth;
    if (strBuffer.size() < nRoom)
        strBuffer.resize(std::max(nRoom, 2 * strBuffer.size()));
    const std::size_t nSize =
        m_nTabWidth == 4
            ? ExpandTabs(line, CLineReader::Find(line, '\t'), 4, strBuffer.data())
            : ExpandTabs(line, CLineReader::Find(line, '\t'), m_nTabWidth, strBuffer.data());
    return {strBuffer.data(), nSize};
}

std::size_t CLineArray::ExpandedLineSize(std::string_view line) const
{
    return ExpandedSize(line, m_nTabWidth);
}

std::string_view CLineArray::CachedExpansion(std::uint64_t nEntry) const
{
    const std::string_view line = TabbedSource(nEntry);
    const std::lock_guard<std::mutex> lock(m_pExpansions->m_mutex);
    auto [it, bNew] = m_pExpansions->m_lines.try_emplace({line.data(), m_nTabWidth});
    if (bNew)
    {
        std::string strBuffer;
        it->second = ExpandInto(line, strBuffer);
    }
    return it->second;
}

void CLineArray::SetTabWidth(int nWidth)
{
    const std::size_t nNewWidth = nWidth < 1 ? 1 : static_cast<std::size_t>(nWidth);
    if (nNewWidth == m_nTabWidth)
        return;
    std::uint64_t* pIndex = m_pIndex.get();
    for (std::size_t i = 0; i < m_nSize; ++i)
    {
        if ((pIndex[i] & kKindMask) == kTabbed)
            pIndex[i] = StoreExpanded(TabbedSource(pIndex[i]));
    }
    m_nTabWidth = nNewWidth;
}

std::uint64_t CLineArray::StoreExpanded(std::string_view line)
{
    std::string strBuffer;
    return Store(ExpandInto(line, strBuffer));
}

void CLineArray::Add(std::string_view line, std::uint32_t nFileLine)
{
    const std::uint64_t nEntry = Store(line);
    if (m_nSize == m_nCapacity)
        Grow();
    m_pIndex.get()[m_nSize] = nEntry;
    m_pStarts.get()[m_nSize] = LineStartOf(line);
    m_pFileLines.get()[m_nSize++] = nFileLine;
}

void CLineArray::SetAt(int i, std::string_view line)
{
    m_pIndex.get()[i] = Store(line);
    m_pStarts.get()[i] = LineStartOf(line);
}

void CLineArray::RemoveFlagged(const std::vector<bool>& bRemove)
{
    std::uint64_t* pIndex = m_pIndex.get();
    std::uint32_t* pFileLines = m_pFileLines.get();
    std::uint8_t* pStarts = m_pStarts.get();
    std::size_t nOut = 0;
    for (std::size_t i = 0; i < m_nSize; ++i)
    {
        if (i < bRemove.size() && bRemove[i])
            continue;
        pFileLines[nOut] = pFileLines[i];
        pStarts[nOut] = pStarts[i];
        pIndex[nOut++] = pIndex[i];
    }
    m_nSize = nOut;
}

void CLineArray::RemoveAll()
{
    m_pIndex.reset();
    m_pFileLines.reset();
    m_pStarts.reset();
    m_nSize = 0;
    m_nCapacity = 0;
    m_pBase = nullptr;
    m_nBase = 0;
    m_nBaseLimit = 0;
    m_apart = {};
    m_sources.clear();
    m_blocks.clear();
    m_pBlockFree = nullptr;
    m_nBlockLeft = 0;
    m_nSharedBlock = 0;
    m_pExpansions.reset();
}

std::string_view CLineArray::AdoptSource(CSourceText&& text)
{
    m_sources.push_back(std::move(text));
    // Lines into the source adopted before become views apart, and those kept with their tabs
    // copies expanded: offsets count from the new one.
    if (m_pBase != nullptr)
    {
        std::uint64_t* pIndex = m_pIndex.get();
        for (std::size_t i = 0; i < m_nSize; ++i)
        {
            if ((pIndex[i] & kKindMask) == kTabbed)
                pIndex[i] = StoreExpanded(TabbedSource(pIndex[i]));
            else if ((pIndex[i] & kNotInSource) == 0 && pIndex[i] != 0)
                pIndex[i] = ApartEntry(InSource(pIndex[i]));
        }
    }
    const std::string_view bytes = m_sources.back().View();
    m_pBase = bytes.data();
    m_nBase = reinterpret_cast<std::uintptr_t>(bytes.data());
    m_nBaseLimit = bytes.data() == nullptr ? 0 : std::min(bytes.size(), kMaxInSourceOffset);
    return bytes;
}

void CLineArray::ShareSourceOf(const CLineArray& owner)
{
    m_pBase = owner.m_pBase;
    m_nBase = owner.m_nBase;
    m_nBaseLimit = owner.m_nBaseLimit;
    m_nTabWidth = owner.m_nTabWidth;
    // A large page touched at its start is resident whole: many arrays filled side by side would
    // each hold the unfilled rest of their last pages.
    m_bLargePages = false;
}

void CLineArray::AppendFrom(CLineArray&& other, std::size_t nFrom, std::uint32_t nLineOffset)
{
    const CAppendSlot slot = ReserveAppend(other, nFrom, nLineOffset);
    FillAppended(slot, other);
}

CLineArray::CAppendSlot CLineArray::ReserveAppend(CLineArray& other, std::size_t nFrom,
                                                  std::uint32_t nLineOffset)
{
    CAppendSlot slot;
    slot.m_nTo = m_nSize;
    slot.m_nFrom = nFrom;
    slot.m_nLineOffset = nLineOffset;
    const std::size_t nCount = other.m_nSize > nFrom ? other.m_nSize - nFrom : 0;
    if (nCount == 0)
        return slot;
    // Everything that can fail is done before the first line is taken.
    // By half again at least, so that appending piece after piece stays linear.
    if (m_nSize + nCount > m_nCapacity)
        SetCapacity(std::max(m_nSize + nCount, m_nCapacity + m_nCapacity / 2));
    m_blocks.reserve(m_blocks.size() + other.m_blocks.size());
    m_apart.reserve(m_apart.size() + other.m_apart.size());
    m_sources.reserve(m_sources.size() + other.m_sources.size());
    slot.m_nCount = nCount;
    slot.m_nBlockBase = m_blocks.size();
    slot.m_nApartBase = m_apart.size();
    const bool bSameBase = other.m_nBase == m_nBase && other.m_sources.empty();
    const bool bBlocksFit = m_blocks.size() + other.m_blocks.size() <= kMaxBlocks;
    if (!bSameBase || !bBlocksFit)
    {
        // Rare: the lines are taken as views apart, which the table can hold whatever their
        // place, here and now. The blocks and sources are taken over below, so the views stay
        // valid.
        // Lines kept with their tabs are copied expanded: other's expansions go with it.
        std::uint64_t* pTo = m_pIndex.get() + m_nSize;
        std::uint32_t* pToLines = m_pFileLines.get() + m_nSize;
        std::string strBuffer;
        for (std::size_t i = 0; i < nCount; ++i)
        {
            const int nLine = static_cast<int>(nFrom + i);
            pTo[i] = other.HasTabs(nLine) ? Store(other.Read(nLine, strBuffer))
                                          : ApartEntry(other[nLine]);
            pToLines[i] = other.m_pFileLines.get()[nFrom + i] + nLineOffset;
        }
        std::memcpy(m_pStarts.get() + m_nSize, other.m_pStarts.get() + nFrom, nCount);
        slot.m_nCount = 0;
    }
    else if (m_pExpansions == nullptr && other.m_pExpansions != nullptr)
        m_pExpansions = std::make_unique<CExpansions>();
    m_nSize += nCount;
    m_apart.insert(m_apart.end(), other.m_apart.begin(), other.m_apart.end());
    for (auto& block : other.m_blocks)
        m_blocks.push_back(std::move(block));
    other.m_blocks.clear();
    other.m_apart.clear();
    // The last source stays the one offsets count from.
    m_sources.insert(m_sources.begin(), std::make_move_iterator(other.m_sources.begin()),
                     std::make_move_iterator(other.m_sources.end()));
    other.m_sources.clear();
    return slot;
}

void CLineArray::FillAppended(const CAppendSlot& slot, CLineArray& other) noexcept
{
    // Kept to arithmetic: offsets in the source stay as they are, copied lines move to the block
    // numbers after this array's, views apart after its table.
    const std::uint64_t* pFrom = other.m_pIndex.get() + slot.m_nFrom;
    const std::uint32_t* pFromLines = other.m_pFileLines.get() + slot.m_nFrom;
    std::uint64_t* pTo = m_pIndex.get() + slot.m_nTo;
    std::uint32_t* pToLines = m_pFileLines.get() + slot.m_nTo;
    const std::uint64_t nApartShift = slot.m_nApartBase << 2;
    const std::uint64_t nBlockShift = slot.m_nBlockBase << kBlockShift;
    for (std::size_t i = 0; i < slot.m_nCount; ++i)
    {
        const std::uint64_t nEntry = pFrom[i];
        std::uint64_t nShift = 0;
        if ((nEntry & kNotInSource) != 0)
            nShift = (nEntry & kApart) != 0 ? nApartShift : nBlockShift;
        pTo[i] = nEntry + nShift;
        pToLines[i] = pFromLines[i] + slot.m_nLineOffset;
    }
    if (slot.m_nCount != 0)
        std::memcpy(m_pStarts.get() + slot.m_nTo, other.m_pStarts.get() + slot.m_nFrom,
                    slot.m_nCount);
    other.RemoveAll();
}

bool CLineArray::SourcesIntact() const
{
    return std::all_of(m_sources.begin(), m_sources.end(),
                       [](const CSourceText& source) { return source.IsIntact(); });
}

void CLineArray::ReleaseResident(std::string_view bytes) const
{
    for (const CSourceText& source : m_sources)
        source.Release(bytes);
}

void CLineArray::ReleaseResident(int nFirst, int nEnd) const
{
    if (m_sources.empty() || !m_sources.back().IsMapped())
        return;
    const std::uint64_t* pIndex = m_pIndex.get();
    nFirst = std::max(nFirst, 0);
    nEnd = std::min(nEnd, GetSize());
    // Lines apart and empty lines (whose entry may name no place in the source) are passed over.
    const auto inSource = [&](int i) { return (pIndex[i] & kNotInSource) == 0 && pIndex[i] != 0; };
    while (nFirst < nEnd && !inSource(nFirst))
        ++nFirst;
    while (nEnd > nFirst && !inSource(nEnd - 1))
        --nEnd;
    if (nFirst >= nEnd)
        return;
    const std::string_view last = GetRaw(nEnd - 1);
    const char* pBegin = GetRaw(nFirst).data();
    m_sources.back().Release(
        std::string_view(pBegin, static_cast<std::size_t>(last.data() + last.size() - pBegin)));
}

std::vector<std::string> CLineArray::ToVector() const
{
    std::vector<std::string> lines;
    lines.reserve(m_nSize);
    std::string strBuffer;
    for (int i = 0; i < GetSize(); ++i)
        lines.emplace_back(Read(i, strBuffer));
    return lines;
}
