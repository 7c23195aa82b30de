#include "ui/shell/BrevoliView.h"

#include "app/ListingJob.h"
#include "app/OutputFile.h"
#include "app/qt/DateTime.h"
#include "core/listing/BrevoliDoc.h"
#include "core/paging/Clock.h"
#include "ui/platform/Printer.h"
#include "ui/shell/MainFrame.h"
#include "ui/shell/PreviewPages.h"
#include "ui/shell/PrintJob.h"
#include "ui/shell/UserServices.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <string>

namespace
{
const char* const kPreviewPrint = "Imprimer...";
const char* const kPreviewNext = "Page suivante";
const char* const kPreviewPrevious = "Page précédente";
const char* const kPreviewTwoPages = "Deux pages";
const char* const kPreviewOnePage = "Une page";
const char* const kPreviewZoomIn = "Zoom avant";
const char* const kPreviewZoomOut = "Zoom arrière";
const char* const kPreviewClose = "Fermer";
const char* const kPreviewPageOf = "Page %1 sur %2";
const char* const kPreviewPagesOf = "Pages %1 et %2 sur %3";
const char* const kSheetsTab = "Disposition";
const char* const kSheetsLabel = "Pages par feuille :";
const char* const kIndexCheck = "Index des fonctions";

QString Text(const char* pszText)
{
    return QString::fromUtf8(pszText);
}

// The preview shown in place of the summary: the preview pages under a bar of commands.
class CPreviewPane : public QWidget
{
public:
    // Shows the pages of the job, which the pane keeps while it is shown.
    CPreviewPane(CBrevoliView& view, std::unique_ptr<CListingJob> pJob, QPrinter& printer,
                 const CPainterSurface::CFontLookup& fonts)
        : m_view(view), m_pJob(std::move(pJob))
    {
        setObjectName(QStringLiteral("printPreview"));
        const CExportJob* pPages = &m_pJob->m_job;
        const QPrinter* pPrinter = &printer;
        const int nPages = std::max(1, static_cast<int>(pPages->m_pages.size()));
        // Two pages a sheet, as last chosen in the print dialog: a preview page is a sheet.
        if (view.Sheets() == 2)
        {
            m_pPages = new CPreviewPages(
                printer, (nPages + 1) / 2,
                [pPages, pPrinter, fonts](QPainter& painter, int nSheet)
                { PrintJobSheet(*pPages, painter, *pPrinter, nSheet, fonts); },
                this);
            m_pPages->TurnPaper();
        }
        else
            m_pPages = new CPreviewPages(
                printer, nPages,
                [pPages, pPrinter, fonts](QPainter& painter, int nPage)
                { PrintJobPage(*pPages, painter, *pPrinter, nPage, fonts); },
                this);
        m_pPages->setObjectName(QStringLiteral("previewPages"));

        auto* pBar = new QToolBar(this);
        AddCommand(pBar, "previewPrint", kPreviewPrint, [this] { Print(); });
        m_pNext = AddCommand(pBar, "previewNext", kPreviewNext, [this] { m_pPages->Step(1); });
        m_pPrevious =
            AddCommand(pBar, "previewPrevious", kPreviewPrevious, [this] { m_pPages->Step(-1); });
        m_pPagesCommand =
            AddCommand(pBar, "previewTwoPages", kPreviewTwoPages, [this] { TogglePages(); });
        AddCommand(pBar, "previewZoomIn", kPreviewZoomIn, [this] { m_pPages->Zoom(1.25); });
        AddCommand(pBar, "previewZoomOut", kPreviewZoomOut, [this] { m_pPages->Zoom(0.8); });
        AddCommand(pBar, "previewClose", kPreviewClose, [this] { Close(); });
        m_pPageLabel = new QLabel(this);
        m_pPageLabel->setObjectName(QStringLiteral("previewPage"));
        pBar->addSeparator();
        pBar->addWidget(m_pPageLabel);

        // Escape closes the preview like "Fermer", wherever the focus is inside it.
        auto* pEscape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        pEscape->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(pEscape, &QShortcut::activated, this, [this] { Close(); });

        auto* pLayout = new QVBoxLayout(this);
        pLayout->setContentsMargins(0, 0, 0, 0);
        pLayout->setSpacing(0);
        pLayout->addWidget(pBar);
        pLayout->addWidget(m_pPages, 1);
        setFocusProxy(m_pPages);
        m_pPages->SetOnChange([this] { UpdateCommands(); });
        UpdateCommands();
    }

private:
    template <class F>
    QAction* AddCommand(QToolBar* pBar, const char* pszName, const char* pszText, F onTrigger)
    {
        QAction* pAction = pBar->addAction(Text(pszText));
        pAction->setObjectName(QString::fromLatin1(pszName));
        QObject::connect(pAction, &QAction::triggered, this, onTrigger);
        return pAction;
    }

    void TogglePages()
    {
        const bool bTwoPages = !m_pPages->TwoPages();
        m_pPages->SetTwoPages(bTwoPages);
        m_pPagesCommand->setText(Text(bTwoPages ? kPreviewOnePage : kPreviewTwoPages));
        UpdateCommands();
    }

    // The indicator names the pages in view: one, or the two side by side.
    void UpdateCommands()
    {
        const int nPage = m_pPages->CurrentPage();
        const int nLast = m_pPages->LastCurrentPage();
        const int nCount = m_pPages->PageCount();
        m_pNext->setEnabled(nLast < nCount);
        m_pPrevious->setEnabled(nPage > 1);
        m_pPageLabel->setText(nLast > nPage
                                  ? Text(kPreviewPagesOf).arg(nPage).arg(nLast).arg(nCount)
                                  : Text(kPreviewPageOf).arg(nPage).arg(nCount));
    }

    // The frame deletes the pane when the preview ends, so that happens after this command.
    void Close()
    {
        CBrevoliView* pView = &m_view;
        QTimer::singleShot(0, pView, [pView] { pView->OnEndPrintPreview(); });
    }

    void Print()
    {
        CBrevoliView* pView = &m_view;
        QTimer::singleShot(0, pView,
                           [pView]
                           {
                               pView->OnEndPrintPreview();
                               pView->OnFilePrint();
                           });
    }

    CBrevoliView& m_view;
    std::unique_ptr<CListingJob> m_pJob;
    CPreviewPages* m_pPages = nullptr;
    QAction* m_pNext = nullptr;
    QAction* m_pPrevious = nullptr;
    QAction* m_pPagesCommand = nullptr;
    QLabel* m_pPageLabel = nullptr;
};

// Returns true when the printer writes a PDF file instead of printing.
bool IsPrintToFile(const QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

std::string SourcePath(const CBrevoliDoc* pDoc)
{
    return pDoc != nullptr ? pDoc->GetPathName() : std::string();
}

CMainFrame* FrameOf(QWidget* pView)
{
    return qobject_cast<CMainFrame*>(pView->window());
}
} // namespace

bool CBrevoliView::s_bFrameWasMaximized = false;

void CBrevoliView::ShowPrintMessage(const QString& strText)
{
    m_context.m_services.ShowMessage(isVisible() ? this : nullptr, strText);
}

void CBrevoliView::CreateFonts()
{
    if (!m_fonts.Create(m_layout.m_print, m_context.m_makeFont))
        ShowPrintMessage(FontProblemMessage());
}

const QFont* CBrevoliView::Font(FontHandle font) const
{
    return m_fonts.Font(font);
}

std::unique_ptr<CListingJob> CBrevoliView::TakePrintedPages()
{
    return std::move(m_pPrintedPages);
}

void CBrevoliView::PlanPrintedPages()
{
    CListingRequest request;
    request.m_pStore = &m_layout.Store();
    request.m_bIndex = m_bIndex;
    // The index pages look as the listing's: its settings, its fonts and its date, but the
    // listing's own syntax, comparison note and measured row, as --print --index draws them.
    const CBrevoliLayout* pListing = &m_layout;
    request.m_adjust = [pListing](CBrevoliLayout& layout)
    {
        layout.m_settings = pListing->m_settings;
        layout.m_print = pListing->m_print;
        layout.m_print.m_pSyntax = nullptr;
        layout.m_print.m_strCompared.clear();
        layout.m_print.m_nWrapColumns = 0;
    };
    auto pJob = std::make_unique<CListingJob>();
    // Without a document there is no file to name the job or to index: the layout's page alone.
    if (m_layout.m_pDoc != nullptr)
        PlanLaidOutJob(request, {&m_layout}, *pJob);
    else
        pJob->m_job = SingleLayoutJob(m_layout);
    m_pPrintedPages = std::move(pJob);
}

bool CBrevoliView::OnPreparePrinting(CPrintInfo& info)
{
    // The pages are cut for the printer's paper, measured now.
    UpdateSummary();
    m_layout.m_print.m_strDateTime = FormatLongDateTime(m_context.m_clock.Now()).toStdString();
    PrepareSyntax();
    PlanPrintedPages();
    info.SetMaxPage(std::max(1, static_cast<int>(m_pPrintedPages->m_job.m_pages.size())));
    info.m_nFromPage = info.m_nMinPage;
    info.m_nToPage = info.m_nMaxPage;

    if (info.m_bPreview)
        return true;
    const CBrevoliDoc* pDoc = m_layout.m_pDoc;
    // Print to file proposes the file of the document shown, here and in the dialog, which
    // names it after the job's name.
    const QString strDocTitle =
        pDoc != nullptr ? QString::fromStdString(pDoc->GetTitle()) : QString();
    m_context.m_printer.FollowDocument(SuggestedPdfPath(strDocTitle));
    m_context.m_printer.Printer().setDocName(strDocTitle);
    const QString strProblem = PrinterProblem(m_context.m_printer);
    if (!strProblem.isEmpty())
    {
        // Without any printer the dialog still offers Qt's print to file, which writes the
        // pages in a PDF file; printing without the dialog has nowhere to go.
        if (info.m_bDirect || CPrinterSetting::HasAnyPrinter())
        {
            ShowPrintMessage(strProblem);
            return false;
        }
        m_context.m_printer.UsePrintToFile(SuggestedPdfPath(strDocTitle));
    }
    if (info.m_bDirect)
        return true;

    QPrinter& printer = m_context.m_printer.Printer();
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(info.m_nMinPage, info.m_nMaxPage);
    dialog.setFromTo(info.m_nMinPage, info.m_nMaxPage);
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    // « Pages par feuille »: two listing pages a sheet are composed here, each as on its own
    // paper, whatever the printer; the choice holds for the rest of the run.
    auto* pSheetsTab = new QWidget;
    pSheetsTab->setWindowTitle(Text(kSheetsTab));
    auto* pSheets = new QComboBox(pSheetsTab);
    pSheets->setObjectName(QStringLiteral("pagesPerSheet"));
    pSheets->addItems({QStringLiteral("1"), QStringLiteral("2")});
    pSheets->setCurrentIndex(m_nSheets == 2 ? 1 : 0);
    auto* pSheetsForm = new QFormLayout(pSheetsTab);
    pSheetsForm->addRow(Text(kSheetsLabel), pSheets);
    // « Index des fonctions »: the listing's functions and the pages of their definitions and
    // calls, on pages after the listing's; the choice holds for the rest of the run too.
    auto* pIndex = new QCheckBox(Text(kIndexCheck), pSheetsTab);
    pIndex->setObjectName(QStringLiteral("printIndex"));
    pIndex->setChecked(m_bIndex);
    pSheetsForm->addRow(pIndex);
    dialog.setOptionTabs({pSheetsTab});
    if (dialog.exec() != QDialog::Accepted)
        return false;
    m_nSheets = pSheets->currentIndex() + 1;
    m_bIndex = pIndex->isChecked();
    // "Print to file" is refused at once where it cannot be written, and pointed at the source,
    // which it would replace by its pages.
    if (IsPrintToFile(printer))
    {
        COutputFile output;
        const COutputFile::EResolve result = output.Resolve(
            QFile::encodeName(printer.outputFileName()).toStdString(), SourcePath(m_layout.m_pDoc));
        if (result != COutputFile::EResolve::Ok)
        {
            if (result == COutputFile::EResolve::IsSource)
                printer.setOutputFileName(QString());
            ShowPrintMessage(QString::fromStdString(output.ErrorText()));
            return false;
        }
    }
    // The paper or its orientation chosen in the dialog may give other rows and pages, the index
    // others again.
    UpdateSummary();
    PlanPrintedPages();
    info.SetMaxPage(std::max(1, static_cast<int>(m_pPrintedPages->m_job.m_pages.size())));
    info.m_nToPage = info.m_nMaxPage;
    if (printer.printRange() == QPrinter::PageRange)
    {
        info.m_nFromPage = std::clamp(printer.fromPage(), info.m_nMinPage, info.m_nMaxPage);
        info.m_nToPage = std::clamp(printer.toPage(), info.m_nFromPage, info.m_nMaxPage);
    }
    // The pages are composed here, one by one; the printer must not filter them again.
    printer.setPrintRange(QPrinter::AllPages);
    printer.setFromTo(0, 0);
    return true;
}

void CBrevoliView::RunPrintJob(bool bDirect)
{
    if (m_layout.m_pDoc == nullptr)
        return;
    CPrintInfo info;
    info.m_bDirect = bDirect;
    if (!OnPreparePrinting(info))
        return;
    // The job carries the file's name, as the print queue shows it.
    QPrinter& printer = m_context.m_printer.Printer();
    printer.setDocName(QString::fromStdString(m_layout.m_pDoc->GetTitle()));
    const std::unique_ptr<CListingJob> pPages = TakePrintedPages();
    if (!IsPrintToFile(printer))
    {
        if (!PrintJobPages(pPages->m_job, printer, info.m_nFromPage, info.m_nToPage,
                           m_fonts.Lookup(), m_nSheets))
            ShowPrintMessage(PrintFailedMessage(printer));
        return;
    }

    // Printed to a file, the pages take the exports' road: the name is resolved once, the
    // engine writes into a temporary file there, which replaces the old file once complete.
    const QString strFile = printer.outputFileName();
    COutputFile output;
    if (output.Resolve(QFile::encodeName(strFile).toStdString(), SourcePath(m_layout.m_pDoc)) !=
            COutputFile::EResolve::Ok ||
        !output.Open())
    {
        ShowPrintMessage(QString::fromStdString(output.ErrorText()));
        return;
    }
    printer.setOutputFileName(QString::fromStdString(output.PathForEngine()));
    const bool bPrinted = PrintJobPages(pPages->m_job, printer, info.m_nFromPage, info.m_nToPage,
                                        m_fonts.Lookup(), m_nSheets);
    printer.setOutputFileName(strFile);
    if (!bPrinted || !output.Commit("%%EOF"))
    {
        output.Abandon();
        ShowPrintMessage(QString::fromStdString(
            !output.ErrorText().empty()
                ? output.ErrorText()
                : COutputFile::CannotWriteText(QFile::encodeName(strFile).toStdString(), EIO)));
    }
}

void CBrevoliView::OnFilePrint()
{
    RunPrintJob(false);
}

void CBrevoliView::OnFilePrintDirect()
{
    RunPrintJob(true);
}

void CBrevoliView::OnFilePrintPreview()
{
    CMainFrame* pFrame = FrameOf(this);
    if (pFrame == nullptr || pFrame->Preview() != nullptr || m_layout.m_pDoc == nullptr)
        return;
    s_bFrameWasMaximized = pFrame->isMaximized();
    if (!s_bFrameWasMaximized)
        pFrame->showMaximized();
    CPrintInfo info;
    info.m_bPreview = true;
    if (!OnPreparePrinting(info))
        return;
    pFrame->BeginPreview(new CPreviewPane(*this, TakePrintedPages(), m_context.m_printer.Printer(),
                                          m_fonts.Lookup()));
}

void CBrevoliView::OnEndPrintPreview()
{
    CMainFrame* pFrame = FrameOf(this);
    if (pFrame == nullptr || pFrame->Preview() == nullptr)
        return;
    pFrame->EndPreview();
    if (!s_bFrameWasMaximized)
        pFrame->showNormal();
}
