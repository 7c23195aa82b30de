#include "ui/shell/BrevoliView.h"

#include "core/listing/BrevoliDoc.h"
#include "core/listing/FunctionFilter.h"
#include "core/listing/SourceFile.h"
#include "ui/platform/FileName.h"
#include "ui/shell/AppCommands.h"
#include "ui/shell/UserServices.h"

#include <QString>

#include <new>

void CBrevoliView::OmitUnmodifiedFunctions()
{
    CBrevoliDoc* pDoc = m_layout.m_pDoc;
    if (pDoc == nullptr)
        return;

    if (!m_layout.m_bUnfiltered)
    {
        // Reading the file again brings every line back; the initial update that follows a
        // successful open marks the listing complete. A failed open keeps the filtered listing,
        // so that choosing the command again retries. The file is named by its bytes.
        if (m_context.m_pApp != nullptr)
            m_context.m_pApp->OpenDocumentFile(DecodeFileName(pDoc->GetPathName()));
        return;
    }

    const int nBefore = m_layout.LineCount();
    try
    {
        // The filter changes the listing only once it has found every line to remove.
        if (nBefore > 1)
            ::OmitUnmodifiedFunctions(pDoc->m_lines);
    }
    catch (const std::bad_alloc&)
    {
        ShowOutOfMemory();
        return;
    }
    m_layout.m_bUnfiltered = false;
    if (m_layout.LineCount() == nBefore)
        return;
    try
    {
        UpdateSummary();
    }
    catch (const std::bad_alloc&)
    {
        // Pagination keeps its old table when memory runs out; reading the file again puts the
        // complete listing back with it, as choosing the command again would.
        ShowOutOfMemory();
        if (m_context.m_pApp != nullptr)
            m_context.m_pApp->OpenDocumentFile(DecodeFileName(pDoc->GetPathName()));
    }
}

void CBrevoliView::ShowOutOfMemory()
{
    const CBrevoliDoc* pDoc = m_layout.m_pDoc;
    const std::string strPath = pDoc != nullptr ? pDoc->GetPathName() : std::string();
    m_context.m_services.ShowMessage(
        isVisible() ? this : nullptr,
        QString::fromStdString(FormatOpenError(EOpenError::OutOfMemory, strPath)));
}
