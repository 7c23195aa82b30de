#include "core/paging/BrevoliLayout.h"

#include "core/listing/BrevoliDoc.h"
#include "core/settings/ProfileStore.h"

CBrevoliLayout::CBrevoliLayout(CProfileStore& store) : m_pStore(&store)
{
    LoadLayoutSettings();
}

int CBrevoliLayout::LineCount() const
{
    return m_pDoc != nullptr ? m_pDoc->m_lines.GetSize() : 0;
}

void CBrevoliLayout::LoadLayoutSettings()
{
    ::LoadLayoutSettings(m_settings, *m_pStore);
}

void CBrevoliLayout::SaveLayoutSettings()
{
    ::SaveLayoutSettings(m_settings, *m_pStore);
}

void CBrevoliLayout::SaveLayoutFlags()
{
    ::SaveLayoutFlags(m_settings, *m_pStore);
}

void CBrevoliLayout::SaveLineNumbers()
{
    ::SaveLineNumbers(m_settings, *m_pStore);
}

void CBrevoliLayout::Paginate()
{
    static const CLineArray s_empty;
    ::Paginate(m_pDoc != nullptr ? m_pDoc->m_lines : s_empty, LineCount(),
               m_settings.m_nLinesPerPage, m_settings.m_nBreakMode, m_pages);
}

void CBrevoliLayout::BuildSummary()
{
    Paginate();
    m_summary.Build(m_settings, m_pages);
}

CPageComposer CBrevoliLayout::Composer() const
{
    return CPageComposer(m_settings, m_pages, m_print, m_pDoc);
}
