/*
 * Gives the view's properties command an empty body, showing nothing.
 */
#include "shell/BrevoliView.h"

void CBrevoliView::OnFileProperties()
{
}
