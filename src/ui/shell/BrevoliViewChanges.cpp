#include "ui/shell/BrevoliView.h"

#include "app/ListingJob.h"
#include "app/vcs/ChangeReader.h"
#include "core/listing/BrevoliDoc.h"
#include "core/listing/SourceFile.h"
#include "ui/platform/FileName.h"
#include "ui/shell/AppCommands.h"
#include "ui/shell/UserServices.h"

#include <QString>

#include <new>
#include <string>
#include <vector>

namespace
{
constexpr const char* kRevisionPrompt =
    "Révision git à comparer (HEAD, main~3, un nom d'objet…) :\n"
    "seul ce qui a changé depuis sera imprimé.";

// Compares each file with the revision through the reader linked in the window, on the calling
// thread: the window compares the one file it shows.
bool CompareWithReader(const std::vector<CFileToCompare>& files, const std::string& strRevision,
                       std::vector<CComparison>& comparisons)
{
    comparisons = CompareFiles(files, strRevision, 1);
    return true;
}
} // namespace

void CBrevoliView::PrintChangesSince()
{
    if (m_layout.m_pDoc == nullptr || m_layout.m_pDoc->GetPathName().empty())
        return;
    const std::optional<QString> revision = m_context.m_services.AskText(
        isVisible() ? this : nullptr, QString::fromUtf8(kRevisionPrompt), m_strLastRevision);
    if (!revision || revision->trimmed().isEmpty())
        return;
    m_strLastRevision = revision->trimmed();

    // The selection is made on the whole listing: a listing already cut is read again first.
    if (!m_layout.m_bUnfiltered && m_context.m_pApp != nullptr)
        m_context.m_pApp->OpenDocumentFile(DecodeFileName(m_layout.m_pDoc->GetPathName()));
    CBrevoliDoc* pDoc = m_layout.m_pDoc;
    if (pDoc == nullptr || !m_layout.m_bUnfiltered)
        return;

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
    try
    {
        const std::vector<CComparison> comparisons = CompareListings(
            CompareWithReader, {{pDoc->GetPathName(), pDoc->GetTitle(), text.View(), false}},
            m_strLastRevision.toStdString());
        switch (SelectChanges(comparisons.front(), *pDoc, text.View()))
        {
        case EChangeStep::Failed:
            m_context.m_services.ShowMessage(
                pParent, QString::fromStdString(comparisons.front().m_strError));
            return;
        case EChangeStep::Unchanged:
            m_context.m_services.ShowInformation(
                pParent, QStringLiteral("« %1 » : aucune modification depuis la révision « %2 ».")
                             .arg(QString::fromStdString(pDoc->GetTitle()), m_strLastRevision));
            return;
        case EChangeStep::Print:
            break;
        }
        // The headers and the summary name the file and the revision as the command line does.
        if (!comparisons.front().m_strRelativePath.empty())
            pDoc->SetTitle(comparisons.front().m_strRelativePath);
        NameComparedRevision(comparisons.front(), m_layout);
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
