#include "core/listing/SourceText.h"

#include <cstring>
#include <new>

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

void CSourceText::Truncate(std::size_t nSize)
{
    if (nSize < m_nSize)
        m_nSize = nSize;
}

void CSourceText::Resize(std::size_t nSize)
{
    void* pNew = std::realloc(m_pData.get(), nSize == 0 ? 1 : nSize);
    if (pNew == nullptr)
        throw std::bad_alloc();
    (void)m_pData.release();
    m_pData.reset(static_cast<char*>(pNew));
    m_nSize = nSize;
}
