/*
 * These bodies are empty: calling them draws nothing and changes no argument.
 */
#include "paging/BrevoliLayout.h"

void CBrevoliLayout::ComputePrintRect(CRect, CDrawSurface&, CPrintInfo&) const
{
}

void CBrevoliLayout::DrawHeaderFooter(CDrawSurface&, CPrintInfo&) const
{
}

void CBrevoliLayout::PrintPage(CDrawSurface&, CPrintInfo&) const
{
}
