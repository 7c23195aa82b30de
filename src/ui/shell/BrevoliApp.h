#pragma once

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
// other arguments beginning with "/" are absolute paths.
CCommandLineInfo ParseBrevoliCommandLine(const QStringList& args);

// The application: start-up, the one road by which files are opened, and the application's own
// commands (about box, printer setup). There is one instance while the program runs.
class CBrevoliApp
{
public:
    // Makes the application; services answer the user's questions, and pStore (not owned) is
    // the settings store of the view, or null for the user's own settings.
    explicit CBrevoliApp(CUserServices& services, CProfileStore* pStore = nullptr);
    ~CBrevoliApp();
    CBrevoliApp(const CBrevoliApp&) = delete;
    CBrevoliApp& operator=(const CBrevoliApp&) = delete;

    // Returns the running application, or null when there is none.
    static CBrevoliApp* Instance();

    // Starts the program with the given arguments (after the program's name); returns true
    // when a file is open and its window shown, false when the program is to end.
    bool InitInstance(const QStringList& args);
    // Shows the open dialog and opens the chosen file; returns true when a file was opened.
    bool OpenSourceFile();
    // Reads the file at strPath into the document and shows its summary; returns the document,
    // or null after telling the user why the file could not be opened (the listing on display
    // then stays as it was).
    CBrevoliDoc* OpenDocumentFile(const QString& strPath);

    // Shows the about box (57664).
    void OnAppAbout();
    // Shows the printer setup dialog (57606).
    void OnFilePrintSetup();

    // Returns the main window, or null before the first successful open.
    CMainFrame* MainFrame() const { return m_pFrame.get(); }
    // Returns the document, or null before the first successful open.
    CBrevoliDoc* Document() const { return m_pDoc.get(); }
    // Returns the view, or null before the first successful open.
    CBrevoliView* View() const;
    // Returns the services that talk to the user.
    CUserServices& Services() const { return *m_pServices; }

private:
    bool ProcessShellCommand(const CCommandLineInfo& info);
    // The main window while it is shown, as the owner of the boxes and dialogs; else null.
    QWidget* ShownFrame() const;

    CUserServices* m_pServices;
    CProfileStore* m_pStore;
    std::unique_ptr<CProfileStore> m_pOwnedStore;
    std::unique_ptr<QTranslator> m_pTranslator;
    std::unique_ptr<CBrevoliDoc> m_pDoc;
    std::unique_ptr<CMainFrame> m_pFrame;
    bool m_bStartHidden = false;

    static CBrevoliApp* s_pInstance;
};

// Starts the program with its window: insists on an open file, then runs the event loop.
// Returns the process exit status.
int RunBrevoliGui(int argc, char** argv);
