#pragma once

#include "platform/PainterSurface.h"

#include <QString>

class CBrevoliLayout;
class CPrinterSetting;
class CUserServices;
class QPrinter;
class QWidget;

// Returns an empty text when the printer setting can print, otherwise the French message that
// says why not (no printer at all, or the named printer is unknown).
QString PrinterProblem(CPrinterSetting& printer);

// Shows the printer setup dialog on the printer setting (57606); returns true on OK. Without
// any printer it tells the user so through the services instead and returns false.
bool RunPrinterSetup(CPrinterSetting& printer, CUserServices& services, QWidget* pParent);

// Returns the message shown when one of the layout's fonts cannot be had.
QString FontProblemMessage();

// Returns the message shown when a print job could not be started on the printer.
QString PrintFailedMessage(const QPrinter& printer);

// Composes pages nFrom to nTo of the layout on the printer, one printer page each, streaming
// them; returns false when the printer could not be opened or a page could not be started.
bool PrintLayoutPages(const CBrevoliLayout& layout, QPrinter& printer, int nFrom, int nTo,
                      const CPainterSurface::CFontLookup& fonts);
