#include "ui/shell/PrintJob.h"

#include "app/AppTexts.h"
#include "app/ExportCommands.h"
#include "app/ListingJob.h"
#include "core/paging/BrevoliLayout.h"
#include "ui/platform/Printer.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTransform>

#include <algorithm>

namespace
{
// These texts are stored as UTF-8 and read with QString::fromUtf8; %1 stands for the printer's
// name.
const char* const kNoPrinter =
    "Aucune imprimante n'est disponible.\nInstallez une imprimante, ou écrivez les pages dans "
    "un fichier PDF avec la commande : brevoli --pdf SORTIE.pdf FICHIER";
const char* const kUnknownPrinter = "L'imprimante « %1 » n'est pas disponible.";
const char* const kPrintFailed = "L'impression n'a pas pu commencer sur l'imprimante « %1 ».";
const char* const kSetupTitle = "Configuration de l'impression";

// Returns where page nOnSheet (0 or 1) of a sheet of two goes: the transformation from the
// device pixels of the page, composed on the sheet's paper turned a quarter (its unprintable
// borders turned with it), to those of the sheet, whose paper and printable corner are given,
// as large as its half allows and centred in it.
QTransform PlaceOnSheet(const QSizeF& sheet, const QPointF& sheetOrigin, int nOnSheet)
{
    // The page's paper is the sheet turned, so width and height change places. A sheet of 8000 x
    // 5000 takes pages of 5000 x 8000 on halves of 4000 x 5000: the scale is min(0.8, 0.625) =
    // 0.625, the page becomes 3125 wide, and its left edge is at 437.5 or, for the second page, at
    // 4437.5.
    const double dPageWidth = sheet.height();
    const double dPageHeight = sheet.width();
    const bool bSideBySide = sheet.width() >= sheet.height();
    const double dHalfWidth = bSideBySide ? sheet.width() / 2 : sheet.width();
    const double dHalfHeight = bSideBySide ? sheet.height() : sheet.height() / 2;
    const double dScale = std::min(dHalfWidth / dPageWidth, dHalfHeight / dPageHeight);
    const double dX =
        (dHalfWidth - dScale * dPageWidth) / 2 + (bSideBySide ? nOnSheet * dHalfWidth : 0);
    const double dY =
        (dHalfHeight - dScale * dPageHeight) / 2 + (bSideBySide ? 0 : nOnSheet * dHalfHeight);
    QTransform transform;
    // Both coordinate systems start at a printable corner, not at the paper's edge. The sheet's
    // corner is therefore subtracted, and the page's own, which is the sheet's with x and y
    // exchanged, is added at the page's scale.
    transform.translate(dX - sheetOrigin.x() + dScale * sheetOrigin.y(),
                        dY - sheetOrigin.y() + dScale * sheetOrigin.x());
    transform.scale(dScale, dScale);
    return transform;
}

// Composes page nPage (from 1) of the job on the surface, as its listing's composer draws that
// listing's page; a blank page, or one past the job's last, draws nothing.
void ComposeJobPage(const CExportJob& job, int nPage, CPainterSurface& dc)
{
    if (nPage < 1 || nPage > static_cast<int>(job.m_pages.size()))
        return;
    const CJobPage& page = job.m_pages[static_cast<std::size_t>(nPage - 1)];
    if (page.m_nPage < 1)
        return;
    const CBrevoliLayout& layout = *job.m_layouts[static_cast<std::size_t>(page.m_nListing)];
    CPrintInfo info;
    info.m_nCurPage = page.m_nPage;
    info.m_nMaxPage = layout.m_pages.m_nPageCount;
    layout.Composer().PrintPage(dc, info);
}

// Prints the job's pages nFrom to nTo two a sheet on the printer's paper turned a quarter.
bool PrintJobSheets(const CExportJob& job, QPrinter& printer, int nFrom, int nTo,
                    const CPainterSurface::CFontLookup& fonts)
{
    const QPageLayout::Orientation eOrientation = printer.pageLayout().orientation();
    printer.setPageOrientation(eOrientation == QPageLayout::Portrait ? QPageLayout::Landscape
                                                                     : QPageLayout::Portrait);
    QPainter painter;
    bool bPrinted = painter.begin(&printer);
    for (int nPage = nFrom; bPrinted && nPage <= nTo; ++nPage)
    {
        const int nOnSheet = (nPage - nFrom) % 2;
        if (nPage != nFrom && nOnSheet == 0 && !printer.newPage())
            bPrinted = false;
        if (!bPrinted)
            break;
        painter.save();
        const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
        const QRectF page = printer.pageRect(QPrinter::DevicePixel);
        painter.setTransform(PlaceOnSheet(paper.size(), page.topLeft() - paper.topLeft(), nOnSheet),
                             true);
        CPainterSurface dc(painter, printer, fonts);
        dc.TurnPaper();
        ComposeJobPage(job, nPage, dc);
        painter.restore();
    }
    bPrinted = painter.isActive() ? painter.end() && bPrinted : false;
    printer.setPageOrientation(eOrientation);
    return bPrinted;
}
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
    printer.FollowDocument(SuggestedPdfPath(strDocTitle));
    printer.Printer().setDocName(strDocTitle);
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

std::optional<CPdfExportOptions> PdfPaperOf(const QPrinter& printer)
{
    CPdfExportOptions paper;
    switch (printer.pageLayout().pageSize().id())
    {
    case QPageSize::A4:
        paper.m_ePaper = EPaperSize::A4;
        break;
    case QPageSize::Letter:
        paper.m_ePaper = EPaperSize::Letter;
        break;
    default:
        return std::nullopt;
    }
    paper.m_bLandscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    return paper;
}

void MeasureLayoutOnPrinter(CBrevoliLayout& layout, const QPrinter& printer,
                            const CPainterSurface::CFontLookup& fonts)
{
    // On the papers of the exports the listing is measured as --pdf measures it, so that the
    // window cuts its rows at the same column and starts its pages on the same lines.
    if (const std::optional<CPdfExportOptions> paper = PdfPaperOf(printer);
        paper && MeasureListings({&layout}, *paper))
        return;
    // A pixel standing for the printer's page: its fonts measure at the printer's resolution.
    QImage image(1, 1, QImage::Format_RGB32);
    const int nDotsPerMeter = static_cast<int>(printer.resolution() / 0.0254 + 0.5);
    image.setDotsPerMeterX(nDotsPerMeter);
    image.setDotsPerMeterY(nDotsPerMeter);
    QPainter painter(&image);
    CPainterSurface dc(painter, printer, fonts);
    layout.MeasureSummary(dc);
}

bool PrintJobPages(const CExportJob& job, QPrinter& printer, int nFrom, int nTo,
                   const CPainterSurface::CFontLookup& fonts, int nSheets)
{
    if (nSheets == 2)
        return PrintJobSheets(job, printer, nFrom, nTo, fonts);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (int nPage = nFrom; nPage <= nTo; ++nPage)
    {
        if (nPage != nFrom && !printer.newPage())
            return false;
        painter.save();
        CPainterSurface dc(painter, printer, fonts);
        ComposeJobPage(job, nPage, dc);
        painter.restore();
    }
    return painter.end();
}

void PrintJobSheet(const CExportJob& job, QPainter& painter, const QPrinter& printer, int nSheet,
                   const CPainterSurface::CFontLookup& fonts)
{
    // The printer's own paper is the pages'; the sheet is that paper turned.
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF page = printer.pageRect(QPrinter::DevicePixel);
    const QSizeF sheet(paper.height(), paper.width());
    const QPointF sheetOrigin(page.top() - paper.top(), page.left() - paper.left());
    for (int nOnSheet = 0; nOnSheet < 2; ++nOnSheet)
    {
        const int nPage = 2 * nSheet - 1 + nOnSheet;
        if (nPage > static_cast<int>(job.m_pages.size()))
            break;
        painter.save();
        painter.setTransform(PlaceOnSheet(sheet, sheetOrigin, nOnSheet), true);
        CPainterSurface dc(painter, printer, fonts);
        ComposeJobPage(job, nPage, dc);
        painter.restore();
    }
}

void PrintJobPage(const CExportJob& job, QPainter& painter, const QPrinter& printer, int nPage,
                  const CPainterSurface::CFontLookup& fonts)
{
    painter.save();
    CPainterSurface dc(painter, printer, fonts);
    ComposeJobPage(job, nPage, dc);
    painter.restore();
}
