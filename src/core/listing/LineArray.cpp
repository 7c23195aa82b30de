#include "core/listing/LineArray.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

namespace
{
constexpr std::size_t kBlockSize = 64 * 1024;
}

CLineArray::CLineArray(const CLineArray& other) : m_nGrowBy(other.m_nGrowBy)
{
    Reserve(other.m_index.size());
    for (std::size_t i = 0; i < other.m_index.size(); ++i)
        Add(other.m_index[i], other.m_fileLines[i]);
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
    : m_index(std::move(other.m_index)), m_fileLines(std::move(other.m_fileLines)),
      m_sources(std::move(other.m_sources)), m_blocks(std::move(other.m_blocks)),
      m_pBlockFree(std::exchange(other.m_pBlockFree, nullptr)),
      m_nBlockLeft(std::exchange(other.m_nBlockLeft, 0)), m_nGrowBy(other.m_nGrowBy)
{
    other.RemoveAll();
}

CLineArray& CLineArray::operator=(CLineArray&& other) noexcept
{
    if (this != &other)
    {
        m_index = std::move(other.m_index);
        m_fileLines = std::move(other.m_fileLines);
        m_sources = std::move(other.m_sources);
        m_blocks = std::move(other.m_blocks);
        m_pBlockFree = std::exchange(other.m_pBlockFree, nullptr);
        m_nBlockLeft = std::exchange(other.m_nBlockLeft, 0);
        m_nGrowBy = other.m_nGrowBy;
        other.RemoveAll();
    }
    return *this;
}

void CLineArray::Reserve(std::size_t nLines)
{
    try
    {
        m_index.reserve(nLines);
        m_fileLines.reserve(nLines);
    }
    catch (const std::exception&)
    {
        // Too many lines announced (a file of blank lines, most of which are dropped): growing
        // as lines come still works.
    }
}

void CLineArray::Grow()
{
    // At least the growth step, and doubling beyond it, so that filling stays linear.
    std::size_t nExtra = std::max<std::size_t>(static_cast<std::size_t>(m_nGrowBy), m_index.size());
    m_index.reserve(m_index.size() + nExtra);
    m_fileLines.reserve(m_index.capacity());
}

std::string_view CLineArray::Store(std::string_view line)
{
    if (line.empty())
        return {};
    if (line.size() > m_nBlockLeft)
    {
        if (line.size() >= kBlockSize / 4)
        {
            // A long line gets a block of its own, so the shared block is not wasted.
            auto pOwn = std::make_unique_for_overwrite<char[]>(line.size());
            std::memcpy(pOwn.get(), line.data(), line.size());
            std::string_view stored(pOwn.get(), line.size());
            m_blocks.push_back(std::move(pOwn));
            return stored;
        }
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
        m_pBlockFree = m_blocks.back().get();
        m_nBlockLeft = kBlockSize;
    }
    std::memcpy(m_pBlockFree, line.data(), line.size());
    std::string_view stored(m_pBlockFree, line.size());
    m_pBlockFree += line.size();
    m_nBlockLeft -= line.size();
    return stored;
}

char* CLineArray::BeginWrite(std::size_t nMaxSize)
{
    m_bWriteOwn = false;
    if (nMaxSize > m_nBlockLeft)
    {
        if (nMaxSize >= kBlockSize / 4)
        {
            m_blocks.push_back(std::make_unique_for_overwrite<char[]>(nMaxSize));
            m_pWrite = m_blocks.back().get();
            m_bWriteOwn = true;
            return m_pWrite;
        }
        m_blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
        m_pBlockFree = m_blocks.back().get();
        m_nBlockLeft = kBlockSize;
    }
    m_pWrite = m_pBlockFree;
    return m_pWrite;
}

void CLineArray::AddWritten(std::size_t nSize, std::uint32_t nFileLine)
{
    AddView(std::string_view(m_pWrite, nSize), nFileLine);
    if (!m_bWriteOwn)
    {
        m_pBlockFree += nSize;
        m_nBlockLeft -= nSize;
    }
    m_pWrite = nullptr;
}

void CLineArray::Add(std::string_view line, std::uint32_t nFileLine)
{
    AddView(Store(line), nFileLine);
}

void CLineArray::SetAt(int i, std::string_view line)
{
    m_index[static_cast<std::size_t>(i)] = Store(line);
}

void CLineArray::RemoveFlagged(const std::vector<bool>& bRemove)
{
    std::size_t nOut = 0;
    for (std::size_t i = 0; i < m_index.size(); ++i)
    {
        if (i < bRemove.size() && bRemove[i])
            continue;
        m_fileLines[nOut] = m_fileLines[i];
        m_index[nOut++] = m_index[i];
    }
    m_index.resize(nOut);
    m_fileLines.resize(nOut);
}

void CLineArray::RemoveAll()
{
    m_index = {};
    m_fileLines = {};
    m_sources.clear();
    m_blocks.clear();
    m_pBlockFree = nullptr;
    m_nBlockLeft = 0;
}

std::string_view CLineArray::AdoptSource(CSourceText&& text)
{
    m_sources.push_back(std::move(text));
    return m_sources.back().View();
}

std::vector<std::string> CLineArray::ToVector() const
{
    std::vector<std::string> lines;
    lines.reserve(m_index.size());
    for (std::string_view line : m_index)
        lines.emplace_back(line);
    return lines;
}
