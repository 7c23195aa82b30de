/*
 * Creates one QPrinter on demand and steers its output to a named queue or a PDF file. The methods
 * that touch the printer go through Printer(), so whichever runs first creates it with its queue's
 * defaults. Two strings carry state between calls: m_strRequested, set by SelectNamed and cleared
 * by an accepted setup dialog, is checked by State, while m_strSuggested lets FollowDocument
 * notice that the document has changed.
 */
#include "ui/platform/Printer.h"

#include "ui/platform/QueueDefaults.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

CPrinterSetting::CPrinterSetting() = default;

CPrinterSetting::~CPrinterSetting() = default;

QPrinter& CPrinterSetting::Printer()
{
    if (!m_pPrinter)
    {
        m_pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        ApplyQueueDefaults(*m_pPrinter);
    }
    return *m_pPrinter;
}

void CPrinterSetting::SelectNamed(const QString& strName)
{
    m_strRequested = strName;
    Printer().setPrinterName(strName);
    // Must follow setPrinterName, because the defaults are looked up by the printer's current
    // name.
    ApplyQueueDefaults(Printer());
}

EPrinterState CPrinterSetting::State(QString& strName)
{
    const QPrinter& printer = Printer();
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return EPrinterState::Ready;
    // Tested before the printer's own name, which may still be that of another, known printer when
    // the requested one does not exist.
    if (!m_strRequested.isEmpty() && QPrinterInfo::printerInfo(m_strRequested).isNull())
    {
        strName = m_strRequested;
        return EPrinterState::UnknownPrinter;
    }
    strName = printer.printerName();
    if (!strName.isEmpty() && !QPrinterInfo::printerInfo(strName).isNull())
        return EPrinterState::Ready;
    if (!strName.isEmpty())
        return EPrinterState::UnknownPrinter;
    return EPrinterState::NoPrinter;
}

bool CPrinterSetting::HasAnyPrinter()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

QString SuggestedPdfPath(const QString& strDocTitle)
{
    const QString strHome = QDir::homePath();
    const QString strCurrent = QDir::currentPath();
    // The added slash keeps a sibling such as /home/u2 from counting as inside /home/u.
    const bool bInHome = strCurrent == strHome || strCurrent.startsWith(strHome + QLatin1Char('/'));
    // Only the last extension goes: "a.b.lst" gives "a.b.pdf", while ".lst" has an empty base and
    // gives "brevoli.pdf".
    const QString strBase = QFileInfo(strDocTitle).completeBaseName();
    const QString strName =
        (strBase.isEmpty() ? QStringLiteral("brevoli") : strBase) + QStringLiteral(".pdf");
    return QDir(bInHome ? strCurrent : strHome).filePath(strName);
}

void CPrinterSetting::UsePrintToFile(const QString& strSuggested)
{
    QPrinter& printer = Printer();
    // Read before the format is switched, since afterwards the PDF half of the test would hold for
    // every printer.
    const bool bChosen =
        printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    printer.setOutputFormat(QPrinter::PdfFormat);
    if (!bChosen)
        printer.setOutputFileName(strSuggested);
    m_strSuggested = strSuggested;
}

void CPrinterSetting::FollowDocument(const QString& strSuggested)
{
    QPrinter& printer = Printer();
    // An empty m_strSuggested means no suggestion has been recorded yet, so the file name already
    // set is kept.
    if (printer.outputFormat() == QPrinter::PdfFormat && !m_strSuggested.isEmpty() &&
        m_strSuggested != strSuggested)
        printer.setOutputFileName(strSuggested);
    m_strSuggested = strSuggested;
}

bool CPrinterSetting::RunSetupDialog(QWidget* pParent, const QString& strCaption, bool bPrintToFile)
{
    QPrintDialog dialog(&Printer(), pParent);
    dialog.setWindowTitle(strCaption);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, bPrintToFile);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    // The dialog chooses the printer and its paper; nothing is printed on OK.
    if (auto* pButtons = dialog.findChild<QDialogButtonBox*>())
        if (QAbstractButton* pOk = pButtons->button(QDialogButtonBox::Ok))
            pOk->setText(QStringLiteral("OK"));
    // Cancelling keeps m_strRequested, so State still reports an unknown requested printer.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    m_strRequested.clear();
    return true;
}
