/*
 * Holds a file's bytes in a heap block or a mapping, with m_pBytes and m_nSize describing the one
 * in use. Allocate and the copying constructor get their block from Resize, while Map fills the
 * mapping. A move also clears the source's pointer and size.
 */
#include "core/listing/SourceText.h"

#include <cstring>
#include <new>
#include <utility>

// A moved-from text is empty.
CSourceText::CSourceText(CSourceText&& other) noexcept
    : m_pData(std::move(other.m_pData)), m_mapped(std::move(other.m_mapped)),
      m_pBytes(std::exchange(other.m_pBytes, nullptr)), m_nSize(std::exchange(other.m_nSize, 0))
{
}

CSourceText& CSourceText::operator=(CSourceText&& other) noexcept
{
    if (this != &other)
    {
        m_pData = std::move(other.m_pData);
        m_mapped = std::move(other.m_mapped);
        m_pBytes = std::exchange(other.m_pBytes, nullptr);
        m_nSize = std::exchange(other.m_nSize, 0);
    }
    return *this;
}

CSourceText::CSourceText(std::string_view bytes) : CSourceText(Allocate(bytes.size()))
{
    if (!bytes.empty())
        std::memcpy(m_pData.get(), bytes.data(), bytes.size());
}

CSourceText CSourceText::Allocate(std::size_t nSize)
{
    CSourceText text;
    text.Resize(nSize);
    return text;
}

CSourceText CSourceText::Map(int nFd, std::size_t nSize)
{
    CSourceText text;
    if (text.m_mapped.Map(nFd, nSize))
    {
        text.m_pBytes = text.m_mapped.Data();
        text.m_nSize = nSize;
    }
    return text;
}

void CSourceText::Release(std::string_view bytes) const
{
    // A range not wholly inside the mapping is ignored; offsets count from its first byte.
    if (!IsMapped() || bytes.data() < m_pBytes || bytes.data() + bytes.size() > m_pBytes + m_nSize)
        return;
    const auto nBegin = static_cast<std::size_t>(bytes.data() - m_pBytes);
    m_mapped.Release(nBegin, nBegin + bytes.size());
}

void CSourceText::Truncate(std::size_t nSize)
{
    if (nSize < m_nSize)
        m_nSize = nSize;
}

void CSourceText::Resize(std::size_t nSize)
{
    m_mapped.Reset();
    // Asks for at least one byte, as realloc to zero may return null. On failure m_pData still
    // owns the old block; on success release() keeps reset() from freeing it twice.
    void* pNew = std::realloc(m_pData.get(), nSize == 0 ? 1 : nSize);
    if (pNew == nullptr)
        throw std::bad_alloc();
    (void)m_pData.release();
    m_pData.reset(static_cast<char*>(pNew));
    AdviseLargePages(pNew, nSize);
    m_pBytes = m_pData.get();
    m_nSize = nSize;
}
