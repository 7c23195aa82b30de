#pragma once

#include "core/paging/Clock.h"
#include "ui/platform/Printer.h"
#include "ui/shell/AppCommands.h"
#include "ui/shell/ListingLoad.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class CBrevoliDoc;
class CBrevoliView;
class CMainFrame;
class CProfileStore;
class CUserServices;
class QObject;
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
    // then stays as it was). A file still being read in the background is shown first.
    CBrevoliDoc* OpenDocumentFile(const QString& strPath) override;

    // Whether the file named on the command line is still being read in the background: the
    // window shows « Lecture de FICHIER… » and no document; the commands that need one are
    // disabled until it is there.
    bool IsLoading() const { return m_pLoad != nullptr; }
    // Waits for the file being read in the background, if any, and shows it, or tells the user
    // why it could not be opened.
    void WaitForLoad();
    // Files of at least this many bytes named on the command line are read in the background,
    // the window showing meanwhile; smaller ones are read before it shows.
    static constexpr std::uint64_t kBackgroundLoadBytes = std::uint64_t{1} << 20;
    // Changes that size (a test reads every file in the background with 0).
    void SetBackgroundLoadBytes(std::uint64_t nBytes) { m_nBackgroundLoadBytes = nBytes; }
    // Replaces what opens a listing (OpenListing); the background reading calls it on its thread.
    void SetListingReader(TListingReader reader) { m_reader = std::move(reader); }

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
    // Starts reading a large regular file in the background and shows the window meanwhile;
    // returns false, having started nothing, for any other file, which is then opened as usual.
    bool StartBackgroundOpen(const QString& strPathIn);
    // Shows the result of the background reading, once it has ended.
    void FinishLoad(std::uint64_t nLoad);
    // Makes the main window the first time; returns true when it was made now.
    bool MakeFrame();
    // Shows the loaded listing in the window, with the pages its reading cut; bAsked: the user
    // asked for the file now, and the window comes to the front.
    CBrevoliDoc* ShowListing(CBrevoliDoc& loaded, CReadPages& pages, bool bAsked);
    // Titles the window after the file, or with the program's name alone for an empty title.
    void SetCaption(const QString& strTitle);
    // After a background reading failed with no file shown: the open dialog until a file opens
    // or the user chooses to quit.
    void AskForAFile();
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
    TListingReader m_reader = OpenListing;
    std::uint64_t m_nBackgroundLoadBytes = kBackgroundLoadBytes;
    // The background reading's notices are posted to this object of the application's thread;
    // made before the reading and gone after it, so no notice outlives what it calls.
    std::unique_ptr<QObject> m_pNotices;
    std::unique_ptr<CListingLoad> m_pLoad; // the reading running, or null
    std::uint64_t m_nLoads = 0;            // the readings started, naming their notices
};

// Starts the program with its window: insists on an open file, then runs the event loop.
// Returns the process exit status.
int RunBrevoliGui(int argc, char** argv);
