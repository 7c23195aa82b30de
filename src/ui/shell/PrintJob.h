#pragma once

#include "ui/platform/PainterSurface.h"

#include <QString>

class CBrevoliLayout;
class CPrinterSetting;
class QPainter;
class QPrinter;
class QWidget;

// Returns an empty text when the printer setting can print, otherwise the French message that
// says why not (no printer at all, or the named printer is unknown).
QString PrinterProblem(CPrinterSetting& printer);

// Shows the printer setup dialog on the printer setting (57606); returns true on OK. Without
// any printer it opens on Qt's print to file, where the PDF file of the document titled
// strDocTitle and its paper are chosen for the next print.
bool RunPrinterSetup(CPrinterSetting& printer, QWidget* pParent, const QString& strDocTitle);

// Returns the message shown when one of the layout's fonts cannot be had.
QString FontProblemMessage();

// Returns the message shown when a print job could not be started on the printer.
QString PrintFailedMessage(const QPrinter& printer);

// Composes page nPage of the layout with the painter, measuring the device through printer: on
// the printer itself, or on a preview page made at the printer's resolution.
void PrintLayoutPage(const CBrevoliLayout& layout, QPainter& painter, const QPrinter& printer,
                     int nPage, const CPainterSurface::CFontLookup& fonts);

// Composes pages nFrom to nTo of the layout on the printer, one printer page each, streaming
// them; returns false when the printer could not be opened or a page could not be started.
bool PrintLayoutPages(const CBrevoliLayout& layout, QPrinter& printer, int nFrom, int nTo,
                      const CPainterSurface::CFontLookup& fonts);
