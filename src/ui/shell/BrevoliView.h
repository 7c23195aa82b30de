#pragma once

#include "core/paging/BrevoliLayout.h"
#include "ui/shell/LayoutFonts.h"
#include "ui/shell/ShellContext.h"

#include <QFont>
#include <QWidget>

#include <memory>

class CBrevoliDoc;
class CListingSyntax;
struct CListingJob;
struct CReadPages;
class QLabel;

// The one view: the summary form shown in the main window's client area. It owns the layout
// (settings, page table, print setup and summary texts) and the fonts, and handles the options,
// filter, properties, print and preview commands with what it was handed when made.
class CBrevoliView : public QWidget
{
    Q_OBJECT

public:
    // Builds the form, loads the settings from the context's store and creates the three fonts.
    explicit CBrevoliView(const CShellContext& context, QWidget* pParent = nullptr);
    ~CBrevoliView() override;

    // Takes the freshly (re)loaded document, marks the listing unfiltered and rebuilds the summary;
    // the pages its reading cut, when given, are taken (emptied) if the settings cut the same
    // pages, instead of paginating again.
    void OnInitialUpdate(CBrevoliDoc* pDoc, CReadPages* pPages = nullptr);
    // Rebuilds the description, repaginates, shows the counters and repaints the diagram.
    void UpdateSummary();
    // Says in the summary's place that the file of that title is being read, « Lecture de
    // FICHIER… », until the document comes; an empty title takes the text away.
    void ShowReading(const QString& strTitle);
    // Returns the text that says the file is being read, empty when none is.
    QString ReadingText() const;

    // Runs a command routed to the view; returns false when the view does not handle it.
    bool OnCommand(int nId);
    // Returns whether the command is one of those routed to the view.
    static bool IsViewCommand(int nId);
    // Returns whether the view handles the command now: a view command while a document is
    // shown; handled commands are enabled.
    bool HandlesCommand(int nId) const;
    // Returns whether the command shows a check mark (the filter while functions are left out,
    // the line numbers while they are on).
    bool IsCommandChecked(int nId) const;

    // Page setup dialog (32771).
    void OnOptionsPageSetup();
    // Automatic page-break dialog (32772).
    void OnOptionsAutoBreaks();
    // Turns the line numbers of printed pages on or off and saves the choice (32781).
    void OnOptionsLineNumbers();
    // Turns the syntax emphasis of printed pages on or off and saves the choice (32782).
    void OnOptionsEmphasis();
    // Turns the wrapping of long lines on or off, saves the choice and repaginates (32782).
    void OnOptionsWrap();
    // Asks the listing font's size, 6 to 12 points, in a small dialog of its own; saves it and
    // updates the summary (32783).
    void OnOptionsFontSize();
    // Leaves out the unmodified functions, or reopens the file when they are left out (1029).
    void OmitUnmodifiedFunctions();
    // Asks for a git revision (HEAD at first, then the last one given) and keeps in the listing
    // only what changed since it, with change bars, for the summary, the preview and printing;
    // the file is read again first when the listing is not whole (32782).
    void PrintChangesSince();
    // Returns the revision whose changes the listing shows, or an empty text.
    const QString& ChangedSince() const { return m_strChangedSince; }
    // Reports the file's properties in a message box (32780).
    void OnFileProperties();
    // Returns the text of the properties report for the document on display.
    QString PropertiesText() const;
    // Print with the dialog (57607).
    void OnFilePrint();
    // Print without the dialog (57608).
    void OnFilePrintDirect();
    // Print preview inside the main window (57609).
    void OnFilePrintPreview();

    // Announces the page count and takes the date and time, then, for a print with the
    // dialog, lets the user choose printer and pages; returns false when nothing is printed.
    bool OnPreparePrinting(CPrintInfo& info);
    // Ends the preview: shows the summary again and restores the main window unless it was
    // maximised when the preview began.
    void OnEndPrintPreview();

    // Whether the main window was maximised when the most recent preview began.
    static bool s_bFrameWasMaximized;

    // Returns the listing pages a sheet last chosen in the print dialog: 1 or 2.
    int Sheets() const { return m_nSheets; }
    // Returns whether the print dialog last asked for the index of the functions after the
    // listing's pages.
    bool Index() const { return m_bIndex; }

    // Returns the font for a handle of the layout, or nothing when it could not be created.
    const QFont* Font(FontHandle font) const;

    // The layout of the document on display: its settings, page table, print setup, summary.
    CBrevoliLayout m_layout;

protected:
    // Draws the page diagram beside the summary texts.
    void paintEvent(QPaintEvent* pEvent) override;

private:
    QString m_strChangedSince; // the revision whose changes the listing shows, or empty
    QString m_strLastRevision = QStringLiteral("HEAD"); // the revision offered by the command
    void CreateFonts();
    // Shows the summary of the page table as it is: measures on the printer, counters, diagram.
    void ShowSummary();
    // Gives the print setup the syntax of the file shown when emphasis is on (reading the file's
    // syntax on first need), none otherwise.
    void PrepareSyntax();
    void ShowOutOfMemory();
    void RunPrintJob(bool bDirect);
    // Returns the pages of the print or preview that OnPreparePrinting planned last (the
    // listing's, then the index's when asked), handing them over; null before any.
    std::unique_ptr<CListingJob> TakePrintedPages();
    // Plans the pages to print from the layout as it is: the listing's, then the index's when
    // asked, drawn in the listing's settings, fonts and date.
    void PlanPrintedPages();
    // Tells the user about a printing problem through the services.
    void ShowPrintMessage(const QString& strText);

    CShellContext m_context;

    QLabel* m_pHeaderFooter = nullptr;    // static 1004
    QLabel* m_pSpecifiedBreaks = nullptr; // static 1022
    QLabel* m_pAddedBreaks = nullptr;     // static 1023
    QLabel* m_pLinesPerPage = nullptr;    // static 1024
    QLabel* m_pPageCount = nullptr;       // static 1025
    QLabel* m_pMeasures = nullptr;        // below the form: reduced font, long lines
    QLabel* m_pReading = nullptr;         // while the file is read, in the counters' place
    int m_nSheets = 1;     // listing pages a sheet, as last chosen in the print dialog
    bool m_bIndex = false; // the index after the listing, as last chosen in the print dialog
    std::unique_ptr<CListingJob> m_pPrintedPages; // planned by OnPreparePrinting
    CLayoutFonts m_fonts;
    std::unique_ptr<CListingSyntax> m_pSyntax; // of the file shown, once emphasis asked for it
};
