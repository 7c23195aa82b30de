#pragma once

#include "core/paging/DrawSurface.h"

struct CLayoutSettings;

// Draws the summary's page diagram of the settings in client pixels, its labels in the font.
void DrawPageDiagram(const CLayoutSettings& settings, FontHandle fontDiagram, CDrawSurface& dc);
