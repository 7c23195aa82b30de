#include "ui/shell/PrintJob.h"

#include "app/AppTexts.h"
#include "core/paging/BrevoliLayout.h"
#include "ui/platform/Printer.h"

#include <QPainter>
#include <QPrinter>

namespace
{
const char* const kNoPrinter =
    "Aucune imprimante n'est disponible.\nInstallez une imprimante, ou écrivez les pages dans "
    "un fichier PDF avec la commande : brevoli --pdf SORTIE.pdf FICHIER";
const char* const kUnknownPrinter = "L'imprimante « %1 » n'est pas disponible.";
const char* const kPrintFailed = "L'impression n'a pas pu commencer sur l'imprimante « %1 ».";
const char* const kSetupTitle = "Configuration de l'impression";
} // namespace

QString PrinterProblem(CPrinterSetting& printer)
{
    QString strName;
    switch (printer.State(strName))
    {
    case EPrinterState::Ready:
        return {};
    case EPrinterState::UnknownPrinter:
        return QString::fromUtf8(kUnknownPrinter).arg(strName);
    case EPrinterState::NoPrinter:
        break;
    }
    return QString::fromUtf8(kNoPrinter);
}

bool RunPrinterSetup(CPrinterSetting& printer, QWidget* pParent, const QString& strDocTitle)
{
    const bool bPrintToFile = !CPrinterSetting::HasAnyPrinter();
    if (bPrintToFile)
        printer.UsePrintToFile(SuggestedPdfPath(strDocTitle));
    return printer.RunSetupDialog(pParent, QString::fromUtf8(kSetupTitle), bPrintToFile);
}

QString FontProblemMessage()
{
    return QString::fromUtf8(kFontProblem);
}

QString PrintFailedMessage(const QPrinter& printer)
{
    return QString::fromUtf8(kPrintFailed).arg(printer.printerName());
}

bool PrintLayoutPages(const CBrevoliLayout& layout, QPrinter& printer, int nFrom, int nTo,
                      const CPainterSurface::CFontLookup& fonts)
{
    const CPageComposer composer = layout.Composer();
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (int nPage = nFrom; nPage <= nTo; ++nPage)
    {
        if (nPage != nFrom && !printer.newPage())
            return false;
        painter.save();
        CPainterSurface dc(painter, printer, fonts);
        CPrintInfo info;
        info.m_nCurPage = nPage;
        info.m_nMaxPage = layout.m_pages.m_nPageCount;
        composer.PrintPage(dc, info);
        painter.restore();
    }
    return painter.end();
}

void PrintLayoutPage(const CBrevoliLayout& layout, QPainter& painter, const QPrinter& printer,
                     int nPage, const CPainterSurface::CFontLookup& fonts)
{
    painter.save();
    CPainterSurface dc(painter, printer, fonts);
    CPrintInfo info;
    info.m_nCurPage = nPage;
    info.m_nMaxPage = layout.m_pages.m_nPageCount;
    layout.Composer().PrintPage(dc, info);
    painter.restore();
}
