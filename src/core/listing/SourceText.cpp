#include "listing/SourceText.h"

#include <cstring>

CSourceText::CSourceText(std::string_view bytes) : CSourceText(Allocate(bytes.size()))
{
    if (!bytes.empty())
        std::memcpy(m_pData.get(), bytes.data(), bytes.size());
}

CSourceText CSourceText::Allocate(std::size_t nSize)
{
    CSourceText text;
    text.m_pData = std::make_unique_for_overwrite<char[]>(nSize == 0 ? 1 : nSize);
    text.m_nSize = nSize;
    return text;
}

void CSourceText::Truncate(std::size_t nSize)
{
    if (nSize < m_nSize)
        m_nSize = nSize;
}
