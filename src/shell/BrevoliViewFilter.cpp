/*
 * Gives the view's omit command an empty body, changing nothing.
 */
#include "shell/BrevoliView.h"

void CBrevoliView::OmitUnmodifiedFunctions()
{
}
