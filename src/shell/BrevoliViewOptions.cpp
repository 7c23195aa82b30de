/*
 * Gives the two option commands empty bodies, changing no setting.
 */
#include "shell/BrevoliView.h"

void CBrevoliView::OnOptionsPageSetup()
{
}

void CBrevoliView::OnOptionsAutoBreaks()
{
}
