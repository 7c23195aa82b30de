#pragma once

#include <QString>

#include <memory>

class QPrinter;
class QWidget;

// What keeps the printer setting from being used.
enum class EPrinterState
{
    Ready,          // a known printer, or a PDF file to write
    NoPrinter,      // the system has no printer at all
    UnknownPrinter, // the printer asked for by name, or the one set, is not known
};

// Returns the PDF file that print to file suggests for a document: its title with ".pdf" in
// place of its extension, in the working folder when that lies in the home folder, otherwise in
// the home folder.
QString SuggestedPdfPath(const QString& strDocTitle);

// The printer setting of a run: one printer, made on first use for the system's default
// printer, which printer setup, print, direct print and preview all share. The application owns
// one and hands it to the windows that print.
class CPrinterSetting
{
public:
    // Makes the setting; the printer itself is made on first use.
    CPrinterSetting();
    // Deletes the printer; the application goes before the platform it was made for.
    ~CPrinterSetting();
    CPrinterSetting(const CPrinterSetting&) = delete;
    CPrinterSetting& operator=(const CPrinterSetting&) = delete;

    // Returns the printer, made on first use with the paper, copies and sides that its queue
    // and the user's printer options give a job.
    QPrinter& Printer();
    // Returns whether the printer has been made (Printer), so that asking costs no print system.
    bool IsMade() const { return m_pPrinter != nullptr; }

    // Makes the printer the one named (the "/pt" switch), with that queue's paper, copies and
    // sides; until the setup dialog chooses another, State tells when no printer has that name
    // instead of printing elsewhere.
    void SelectNamed(const QString& strName);

    // Returns whether the printer can print; strName receives the printer name that is unknown.
    EPrinterState State(QString& strName);

    // Returns whether the system has any printer.
    static bool HasAnyPrinter();

    // Makes the printer Qt's print-to-file printer, writing a PDF file: the one already
    // chosen, or strSuggested.
    void UsePrintToFile(const QString& strSuggested);
    // Makes the file that print to file writes follow the document shown, whose suggested file
    // is strSuggested (SuggestedPdfPath): a file suggested or chosen while another document was
    // shown gives way to strSuggested; one chosen for this document stays. A printer that is
    // not printing to a file is left as it is.
    void FollowDocument(const QString& strSuggested);

    // Shows the printer setup dialog, with the given caption, on the printer: it chooses the
    // printer and its paper and prints nothing; bPrintToFile offers Qt's print to file among
    // the printers. Returns true on OK.
    bool RunSetupDialog(QWidget* pParent, const QString& strCaption, bool bPrintToFile = false);

private:
    std::unique_ptr<QPrinter> m_pPrinter;
    QString m_strRequested; // the printer asked for by name, until the setup dialog chooses
    QString m_strSuggested; // the file suggested for the document the file was set for
};
