/*
 * The body is empty, so the surface is left untouched.
 */
#include "paging/BrevoliLayout.h"

void CBrevoliLayout::DrawPageDiagram(CDrawSurface&) const
{
}
