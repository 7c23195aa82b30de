#include "shell/BrevoliView.h"

#include "listing/BrevoliDoc.h"
#include "listing/FunctionFilter.h"
#include "shell/AppCommands.h"

#include <QString>

void CBrevoliView::OmitUnmodifiedFunctions()
{
    CBrevoliDoc* pDoc = m_layout.m_pDoc;
    if (pDoc == nullptr)
        return;

    if (!m_layout.m_bUnfiltered)
    {
        // Reading the file again brings every line back; the initial update that follows a
        // successful open marks the listing complete. A failed open keeps the filtered listing,
        // so that choosing the command again retries.
        if (m_context.m_pApp != nullptr)
            m_context.m_pApp->OpenDocumentFile(QString::fromStdString(pDoc->GetPathName()));
        return;
    }

    const int nBefore = m_layout.LineCount();
    if (nBefore > 1)
        ::OmitUnmodifiedFunctions(pDoc->m_lines);
    if (m_layout.LineCount() != nBefore)
        UpdateSummary();
    m_layout.m_bUnfiltered = false;
}
