#pragma once

#include "core/paging/Clock.h"
#include "ui/platform/Printer.h"
#include "ui/shell/AppCommands.h"

#include <QString>
#include <QStringList>

#include <memory>

class CBrevoliDoc;
class CBrevoliView;
class CMainFrame;
class CProfileStore;
class CUserServices;
class QTranslator;
class QWidget;

// What the command line asks start-up to do.
struct CCommandLineInfo
{
    enum EShellCommand
    {
        FileNew,     // no file named: the open dialog follows
        FileOpen,    // open m_strFileName
        FilePrint,   // "/p": print m_strFileName without showing the window
        FilePrintTo, // "/pt": print m_strFileName on m_strPrinterName
    };
    EShellCommand m_nShellCommand = FileNew;
    QString m_strFileName;
    QString m_strPrinterName;
    QString m_strDriverName;
    QString m_strPortName;
};

// Reads the arguments after the program's name: "/p" and "/pt" (also written "-p", "-pt", any
// letter case) are switches, the first other argument is the file and, after "/pt", the next
// three are the printer, driver and port. Other arguments beginning with "-" are ignored;
// other arguments beginning with "/" are absolute paths. After "--" no argument is a switch.
CCommandLineInfo ParseBrevoliCommandLine(const QStringList& args);

// The application: start-up, the one road by which files are opened, and the application's own
// commands (about box, printer setup). It owns the run's printer setting and the document, and
// hands itself, its services, store, printer setting and clock to the main window it makes.
class CBrevoliApp : public CAppCommands
{
public:
    // Makes the application; services answer the user's questions, pStore (not owned) is the
    // settings store of the view, or null for the user's own settings, and pClock (not owned)
    // dates the printed pages, or null for the system clock.
    explicit CBrevoliApp(CUserServices& services, CProfileStore* pStore = nullptr,
                         const CClock* pClock = nullptr);
    ~CBrevoliApp() override;
    CBrevoliApp(const CBrevoliApp&) = delete;
    CBrevoliApp& operator=(const CBrevoliApp&) = delete;

    // Starts the program with the given arguments (after the program's name); returns true
    // when a file is open and its window shown, false when the program is to end.
    bool InitInstance(const QStringList& args);
    // Shows the open dialog and opens the chosen file; returns true when a file was opened.
    bool OpenSourceFile() override;
    // Reads the file at strPath into the document and shows its summary; returns the document,
    // or null after telling the user why the file could not be opened (the listing on display
    // then stays as it was).
    CBrevoliDoc* OpenDocumentFile(const QString& strPath) override;

    // Shows the about box (57664).
    void OnAppAbout() override;
    // Shows the printer setup dialog (57606).
    void OnFilePrintSetup() override;

    // Returns the main window, or null before the first successful open.
    CMainFrame* MainFrame() const { return m_pFrame.get(); }
    // Returns the document, or null before the first successful open.
    CBrevoliDoc* Document() const { return m_pDoc.get(); }
    // Returns the view, or null before the first successful open.
    CBrevoliView* View() const;
    // Returns the services that talk to the user.
    CUserServices& Services() const { return *m_pServices; }
    // Returns the printer setting of this run.
    CPrinterSetting& Printer() { return m_printer; }

private:
    bool ProcessShellCommand(const CCommandLineInfo& info);
    // The main window while it is shown, as the owner of the boxes and dialogs; else null.
    QWidget* ShownFrame() const;

    CUserServices* m_pServices;
    CProfileStore* m_pStore;
    CSystemClock m_systemClock;
    const CClock* m_pClock;
    // Made before the document and the frame, and so gone after them: the windows print on it.
    CPrinterSetting m_printer;
    std::unique_ptr<CProfileStore> m_pOwnedStore;
    std::unique_ptr<QTranslator> m_pTranslator;
    std::unique_ptr<QTranslator> m_pQtFrench;
    std::unique_ptr<CBrevoliDoc> m_pDoc;
    std::unique_ptr<CMainFrame> m_pFrame;
    bool m_bStartHidden = false;
};

// Starts the program with its window: insists on an open file, then runs the event loop.
// Returns the process exit status.
int RunBrevoliGui(int argc, char** argv);
