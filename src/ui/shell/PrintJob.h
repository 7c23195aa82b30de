#pragma once

#include "pdf/PdfExport.h"
#include "ui/platform/PainterSurface.h"

#include <QString>

#include <optional>

class CBrevoliLayout;
class CPrinterSetting;
struct CExportJob;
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

// Composes page nPage (from 1) of the job with the painter, measuring the device through
// printer: on the printer itself, or on a preview page made at the printer's resolution; a blank
// page of the job draws nothing.
void PrintJobPage(const CExportJob& job, QPainter& painter, const QPrinter& printer, int nPage,
                  const CPainterSurface::CFontLookup& fonts);

// Returns the paper of the PDF exports that the printer's paper is (A4 or Letter, and its
// orientation), or nothing for another paper.
std::optional<CPdfExportOptions> PdfPaperOf(const QPrinter& printer);

// Measures the layout on the printer's paper as printing composes it, without starting a job
// (CBrevoliLayout::MeasureSummary): the characters of a row for wrapping, a reduced font, the
// long lines. On a paper of the exports it is measured as the PDF export measures it
// (MeasureListings), so that the printed and previewed rows and pages are those of --pdf;
// otherwise, or without a face for the export's fonts, through the printer's own fonts.
void MeasureLayoutOnPrinter(CBrevoliLayout& layout, const QPrinter& printer,
                            const CPainterSurface::CFontLookup& fonts);

// Composes sheet nSheet (from 1) of two pages a sheet with the painter, as on a preview page of
// the printer's paper turned a quarter: the job's pages 2 × nSheet - 1 and 2 × nSheet, each
// composed on the printer's paper and scaled onto its half.
void PrintJobSheet(const CExportJob& job, QPainter& painter, const QPrinter& printer, int nSheet,
                   const CPainterSurface::CFontLookup& fonts);

// Composes the job's pages nFrom to nTo (from 1) on the printer, one printer page each (a blank
// page of the job left blank), streaming them; returns false when the printer could not be
// opened or a page could not be started. With nSheets 2, two pages a sheet: each composed as on
// its own paper, both scaled side by side onto the paper turned a quarter (one above the other
// for landscape pages); the printer's orientation is as it was afterwards.
bool PrintJobPages(const CExportJob& job, QPrinter& printer, int nFrom, int nTo,
                   const CPainterSurface::CFontLookup& fonts, int nSheets = 1);
