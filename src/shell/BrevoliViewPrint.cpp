#include "shell/BrevoliView.h"

void CBrevoliView::OnFilePrint()
{
}

void CBrevoliView::OnFilePrintDirect()
{
}

void CBrevoliView::OnFilePrintPreview()
{
}
