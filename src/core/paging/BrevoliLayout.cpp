/*
 * Turns a document's lines and the stored settings into a page table, then into summary texts.
 * Pagination needs no drawing surface; measuring does, and it feeds the row width, and with
 * automatic limits the lines per page, back into pagination. The steps share the public members,
 * so each one reads what the last left there. Without a document they work on an empty listing.
 */
#include "core/paging/BrevoliLayout.h"

#include "core/listing/BrevoliDoc.h"
#include "core/settings/ProfileStore.h"

#include <algorithm>

// The store is kept by pointer, so it must outlive this layout.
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

void CBrevoliLayout::SaveWrap()
{
    ::SaveWrap(m_settings, *m_pStore);
}

void CBrevoliLayout::SaveFontSize()
{
    ::SaveFontSize(m_settings, *m_pStore);
}

void CBrevoliLayout::SaveLineNumbers()
{
    ::SaveLineNumbers(m_settings, *m_pStore);
}

void CBrevoliLayout::Paginate()
{
    static const CLineArray s_empty;
    ::Paginate(m_pDoc != nullptr ? m_pDoc->m_lines : s_empty, LineCount(),
               m_settings.m_nLinesPerPage, m_settings.m_nBreakMode, m_pages,
               m_settings.m_bWrap != 0 ? m_print.m_nWrapColumns : 0,
               m_pDoc != nullptr ? std::span<const CDeletedRows>(m_pDoc->m_deletedRows)
                                 : std::span<const CDeletedRows>());
}

void CBrevoliLayout::BuildSummary()
{
    Paginate();
    m_summary.Build(m_settings, m_pages);
    m_summary.SetTabWidth(m_pDoc != nullptr ? m_pDoc->m_nEditorConfigTabWidth : 0);
    // Counts the lines in the runs, not the runs: two runs of 3 and 2 lines give 5.
    int nDeletedRows = 0;
    if (m_pDoc != nullptr)
        for (const CDeletedRows& run : m_pDoc->m_deletedRows)
            nDeletedRows += static_cast<int>(run.m_lines.size());
    m_summary.SetDeletedRows(nDeletedRows);
}

CListingGeometry CBrevoliLayout::MeasureListing(CDrawSurface& dc) const
{
    const CPageComposer composer = Composer();
    CListingGeometry geometry = composer.MeasurePage(dc, 1);
    // Pages 1 and 2 stand for the two sides: with 80 and 78 columns the result is 78, which fits
    // both.
    if (m_settings.m_nBinding == BINDING_INSIDE)
        geometry.m_nColumns = std::min(geometry.m_nColumns, composer.MeasurePage(dc, 2).m_nColumns);
    return geometry;
}

void CBrevoliLayout::MeasureSummary(CDrawSurface& dc)
{
    static const CLineArray s_empty;
    // The limit that follows the font's size is found on this paper, before the pages are.
    if (m_settings.m_bAutoLines != 0)
    {
        // Overwrites the limit in memory only; nothing here saves it.
        m_settings.m_nLinesPerPage = Composer().FittingLineCount(dc);
        BuildSummary();
    }
    const CListingGeometry geometry = MeasureListing(dc);
    // Must be set before the BuildSummary below, whose pagination wraps at this width.
    m_print.m_nWrapColumns = geometry.m_nColumns;
    // Wrapped, no line runs past the text; the pages count the printed rows.
    CLayoutSummary::CLongLines longLines;
    if (m_settings.m_bWrap != 0)
        BuildSummary();
    else
        longLines =
            FindLongLines(m_pDoc != nullptr ? m_pDoc->m_lines : s_empty, geometry.m_nColumns);
    // Comes last, since BuildSummary builds the summary again.
    m_summary.AddMeasures(geometry, longLines);
}

CPageComposer CBrevoliLayout::Composer() const
{
    return CPageComposer(m_settings, m_pages, m_print, m_pDoc);
}
