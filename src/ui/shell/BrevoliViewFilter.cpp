#include "shell/BrevoliView.h"

#include "listing/BrevoliDoc.h"
#include "listing/FunctionFilter.h"
#include "shell/BrevoliApp.h"

#include <QString>

void CBrevoliView::OmitUnmodifiedFunctions()
{
    if (m_pDoc == nullptr)
        return;

    if (!m_bUnfiltered)
    {
        // Reading the file again brings every line back; the initial update that follows a
        // successful open marks the listing complete. A failed open keeps the filtered listing,
        // so that choosing the command again retries.
        if (CBrevoliApp* pApp = CBrevoliApp::Instance())
        {
            const QString strPath = QString::fromStdString(m_pDoc->GetPathName());
            pApp->OpenDocumentFile(strPath);
        }
        return;
    }

    const int nBefore = m_nLineCount;
    if (nBefore > 1)
        ::OmitUnmodifiedFunctions(m_pDoc->m_lines);
    m_nLineCount = m_pDoc->m_lines.GetSize();
    if (m_nLineCount != nBefore)
        UpdateSummary();
    m_bUnfiltered = false;
}
