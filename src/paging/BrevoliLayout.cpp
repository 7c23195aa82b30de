/*
 * Forwards settings and pagination to free functions, passing itself as their target; the store is
 * held by pointer and must outlive the layout.
 */
#include "paging/BrevoliLayout.h"

#include "listing/BrevoliDoc.h"
#include "settings/ProfileStore.h"

CBrevoliLayout::CBrevoliLayout(CProfileStore& store) : m_pStore(&store)
{
    LoadLayoutSettings();
}

void CBrevoliLayout::LoadLayoutSettings()
{
    ::LoadLayoutSettings(*this, *m_pStore);
}

void CBrevoliLayout::SaveLayoutSettings()
{
    ::SaveLayoutSettings(*this, *m_pStore);
}

void CBrevoliLayout::SaveLayoutFlags()
{
    ::SaveLayoutFlags(*this, *m_pStore);
}

void CBrevoliLayout::Paginate()
{
    // Without a document an empty listing is paginated, so m_pDoc may be null.
    static const CLineArray s_empty;
    ::Paginate(m_pDoc != nullptr ? m_pDoc->m_lines : s_empty, m_nLineCount, m_nLinesPerPage,
               m_nBreakMode, *this);
}

void CBrevoliLayout::BuildSummary()
{
    Paginate();
}
