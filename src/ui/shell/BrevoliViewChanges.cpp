/*
 * Cuts the listing on display down to what changed since a git revision the user names. The
 * revision, a fresh read of the file from disk and the comparison come first, and a failure in any
 * of them returns before the cut. Only then are the document's lines marked or selected, the
 * layout flagged as cut and the summary rebuilt.
 */
#include "ui/shell/BrevoliView.h"

#include "app/vcs/ChangeReader.h"
#include "core/listing/BrevoliDoc.h"
#include "core/listing/ChangeSelection.h"
#include "core/listing/SourceFile.h"
#include "core/syntax/FunctionFinder.h"
#include "ui/platform/FileName.h"
#include "ui/shell/AppCommands.h"
#include "ui/shell/UserServices.h"

#include <QString>

#include <new>

namespace
{
constexpr const char* kRevisionPrompt =
    "Révision git à comparer (HEAD, main~3, un nom d'objet…) :\n"
    "seul ce qui a changé depuis sera imprimé.";
} // namespace

void CBrevoliView::PrintChangesSince()
{
    if (m_layout.m_pDoc == nullptr || m_layout.m_pDoc->GetPathName().empty())
        return;
    const std::optional<QString> revision = m_context.m_services.AskText(
        isVisible() ? this : nullptr, QString::fromUtf8(kRevisionPrompt), m_strLastRevision);
    if (!revision || revision->trimmed().isEmpty())
        return;
    // Kept before the comparison runs, so a mistyped revision is offered again for correction; "
    // main~3 " is kept as "main~3".
    m_strLastRevision = revision->trimmed();

    // The selection is made on the whole listing: a listing already cut is read again first.
    if (!m_layout.m_bUnfiltered && m_context.m_pApp != nullptr)
        m_context.m_pApp->OpenDocumentFile(DecodeFileName(m_layout.m_pDoc->GetPathName()));
    // Fetched only now, because reopening the file ends in OnInitialUpdate, which may set another
    // document.
    CBrevoliDoc* pDoc = m_layout.m_pDoc;
    // Still filtered here means that the reopening failed or had no application to run it;
    // selecting would then work on a listing with lines already missing.
    if (pDoc == nullptr || !m_layout.m_bUnfiltered)
        return;

    CChangeReader reader(m_strLastRevision.toStdString());
    // The file is compared as it is on disk now, read again as the listing was.
    CSourceText text;
    QWidget* pParent = isVisible() ? this : nullptr;
    if (const EOpenError eRead =
            ReadSourceFile(pDoc->GetPathName(), text, ESourceOpen::RegularOnly);
        eRead != EOpenError::None)
    {
        m_context.m_services.ShowMessage(
            pParent, QString::fromStdString(FormatOpenError(eRead, pDoc->GetPathName())));
        return;
    }
    CFileChanges changes;
    std::string strError;
    const EChangeResult result =
        reader.Compare(pDoc->GetPathName(), pDoc->GetTitle(), text.View(), changes, strError);
    switch (result)
    {
    case EChangeResult::Failed:
        m_context.m_services.ShowMessage(pParent, QString::fromStdString(strError));
        return;
    case EChangeResult::Unchanged:
        m_context.m_services.ShowInformation(
            pParent, QStringLiteral("« %1 » : aucune modification depuis la révision « %2 ».")
                         .arg(QString::fromStdString(pDoc->GetTitle()), m_strLastRevision));
        return;
    case EChangeResult::NewFile:
    case EChangeResult::Changed:
        break;
    }
    try
    {
        if (result == EChangeResult::NewFile)
            MarkAllChanged(*pDoc);
        else
            SelectChangedLines(*pDoc, changes, FindSourceFunctions(text.View()));
        // Set for a new file too, so the next run reads the file again first. The revision stored
        // next keeps IsCommandChecked from ticking the omit command for this cut.
        m_layout.m_bUnfiltered = false;
        m_strChangedSince = m_strLastRevision;
        UpdateSummary();
    }
    catch (const std::bad_alloc&)
    {
        // The whole listing comes back with the file, read again.
        ShowOutOfMemory();
        if (m_context.m_pApp != nullptr)
            m_context.m_pApp->OpenDocumentFile(DecodeFileName(pDoc->GetPathName()));
    }
}
