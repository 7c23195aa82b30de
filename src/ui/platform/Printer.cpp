#include "platform/Printer.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

CPrinterSetting::CPrinterSetting() = default;

CPrinterSetting::~CPrinterSetting() = default;

QPrinter& CPrinterSetting::Printer()
{
    if (!m_pPrinter)
        m_pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_pPrinter;
}

void CPrinterSetting::SelectNamed(const QString& strName)
{
    m_strRequested = strName;
    Printer().setPrinterName(strName);
}

EPrinterState CPrinterSetting::State(QString& strName)
{
    const QPrinter& printer = Printer();
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return EPrinterState::Ready;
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

bool CPrinterSetting::RunSetupDialog(QWidget* pParent, const QString& strCaption)
{
    QPrintDialog dialog(&Printer(), pParent);
    dialog.setWindowTitle(strCaption);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    // The dialog chooses the printer and its paper; nothing is printed on OK.
    if (auto* pButtons = dialog.findChild<QDialogButtonBox*>())
        if (QAbstractButton* pOk = pButtons->button(QDialogButtonBox::Ok))
            pOk->setText(QStringLiteral("OK"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    m_strRequested.clear();
    return true;
}
