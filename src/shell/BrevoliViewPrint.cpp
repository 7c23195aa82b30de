/*
 * Gives the print commands and CreateFonts() empty bodies; Font() returns nullptr for every
 * handle.
 */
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

void CBrevoliView::CreateFonts()
{
}

const QFont* CBrevoliView::Font(FontHandle) const
{
    return nullptr;
}
