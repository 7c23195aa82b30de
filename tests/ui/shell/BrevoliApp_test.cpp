/*
 * Runs the application object from start-up to closing, with the user's answers scripted and every
 * question or message logged. The tests write small files, call InitInstance, OpenDocumentFile or
 * a frame command, then compare the log, the document, the view's layout and the window title. A
 * second group holds back or fails the reading done on another thread, to check what the window
 * shows meanwhile and what follows. The last test covers the parsing of the command line alone.
 * Scripts must be filled before the call that uses them, since the answers are taken from the
 * front of queues.
 */
#include "app/OpenListing.h"
#include "core/listing/BrevoliDoc.h"
#include "core/settings/ProfileStore.h"
#include "support/ui/AppFixture.h"
#include "ui/platform/Printer.h"
#include "ui/shell/BrevoliApp.h"
#include "ui/shell/BrevoliView.h"
#include "ui/shell/CommandIds.h"
#include "ui/shell/MainFrame.h"
#include "ui/shell/UserServices.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPrinter>
#include <QTemporaryDir>
#include <QUrl>
#include <QWindow>
#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>

#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <thread>
#include <unistd.h>

namespace
{
// Answers the start-up questions from scripts and records what was asked, in order.
class CScriptedServices : public CUserServices
{
public:
    std::deque<QString> m_files;      // answers of the open dialog; empty text = Cancel
    std::deque<bool> m_answers;       // answers of the question; true = Yes
    std::function<void()> m_onDialog; // runs while the dialog is up
    QStringList m_log;
    // Stays true once any top-level window was visible at the moment of a question or message. A
    // window that appears after the last one does not set it, so a successful start can still
    // leave it false.
    bool m_bWindowSeen = false;

    // The order matters: the dialog is noted, then the hook runs, and only then is an answer
    // taken. The hook can thus change the files between the choice and the reading. An empty queue
    // counts as Cancel.
    QString ChooseFileToOpen(QWidget*) override
    {
        Note(QStringLiteral("dialog"));
        if (m_onDialog)
            m_onDialog();
        if (m_files.empty())
            return {};
        QString strFile = m_files.front();
        m_files.pop_front();
        return strFile;
    }
    // With no answer left the reply is Yes, which means quit. Together with the Cancel of an empty
    // file queue, this ends the start-up loop of dialog and question instead of repeating it
    // forever.
    bool AskYesNo(QWidget*, const QString& strText) override
    {
        Note(QStringLiteral("ask:") + strText);
        if (m_answers.empty())
            return true;
        bool bYes = m_answers.front();
        m_answers.pop_front();
        return bYes;
    }
    void ShowMessage(QWidget*, const QString& strText) override
    {
        Note(QStringLiteral("message:") + strText);
    }
    void ShowInformation(QWidget*, const QString& strText) override
    {
        Note(QStringLiteral("information:") + strText);
    }

private:
    // Each kind of question and message comes through here, so the log keeps their common order
    // and the windows are looked at each time.
    void Note(const QString& strWhat)
    {
        m_log.append(strWhat);
        for (QWidget* pWidget : QApplication::topLevelWidgets())
            m_bWindowSeen = m_bWindowSeen || pWidget->isVisible();
    }
};

// Carries the "ask:" prefix that AskYesNo puts before the text, so that it can be compared with
// log entries directly. Yes quits; No brings the dialog back.
const QString kQuestion = QStringLiteral(
    "ask:Vous devez ouvrir un fichier ou quitter Brevoli.\nDésirez-vous quitter Brevoli ?");

class BrevoliAppTest : public CAppFixture<CScriptedServices>
{
protected:
    // Looks at the windows now, whereas m_bWindowSeen tells about the moments when the user was
    // asked something.
    bool AnyWindowVisible() const
    {
        for (QWidget* pWidget : QApplication::topLevelWidgets())
        {
            if (pWidget->isVisible())
                return true;
        }
        return false;
    }
};

TEST_F(BrevoliAppTest, NoFileNamedShowsTheDialogFirst)
{
    const QString strFile = Write(QStringLiteral("one.cpp"), "int a;\nint b;\n");
    m_services.m_files = {strFile};

    ASSERT_TRUE(m_app.InitInstance({}));

    // The single entry shows that the file was chosen in one dialog, with no question or message;
    // the next check shows that the window was not yet up at that time.
    EXPECT_EQ(m_services.m_log, QStringList{QStringLiteral("dialog")});
    EXPECT_FALSE(m_services.m_bWindowSeen);
    ASSERT_NE(m_app.MainFrame(), nullptr);
    EXPECT_TRUE(m_app.MainFrame()->isVisible());
    EXPECT_EQ(m_app.MainFrame()->windowTitle(), QStringLiteral("one.cpp - Brevoli"));
    EXPECT_EQ(m_app.Document()->GetTitle(), "one.cpp");
    EXPECT_EQ(m_app.Document()->m_nTotalLines, 2);
    EXPECT_EQ(m_app.View()->m_layout.LineCount(), 2);
    EXPECT_TRUE(m_app.MainFrame()->acceptDrops());
}

TEST_F(BrevoliAppTest, CancelThenNoShowsTheDialogAgain)
{
    const QString strFile = Write(QStringLiteral("two.c"), "x\n");
    // The empty text is a Cancel. The question is then answered No, and the second dialog takes
    // the real file.
    m_services.m_files = {QString(), strFile};
    m_services.m_answers = {false};

    ASSERT_TRUE(m_app.InitInstance({}));

    EXPECT_EQ(m_services.m_log,
              (QStringList{QStringLiteral("dialog"), kQuestion, QStringLiteral("dialog")}));
    EXPECT_TRUE(m_app.MainFrame()->isVisible());
}

TEST_F(BrevoliAppTest, CancelThenYesEndsWithoutAnyWindow)
{
    m_services.m_files = {QString()};
    m_services.m_answers = {true};

    // False tells the caller not to go on running; no frame has been created by then.
    EXPECT_FALSE(m_app.InitInstance({}));

    EXPECT_EQ(m_services.m_log, (QStringList{QStringLiteral("dialog"), kQuestion}));
    EXPECT_FALSE(m_services.m_bWindowSeen);
    EXPECT_EQ(m_app.MainFrame(), nullptr);
    EXPECT_FALSE(AnyWindowVisible());
}

TEST_F(BrevoliAppTest, MissingFileOnTheCommandLineIsReportedThenTheDialogShows)
{
    const QString strMissing = m_dir.filePath(QStringLiteral("absent.cpp"));
    m_services.m_files = {QString()};
    m_services.m_answers = {true};

    EXPECT_FALSE(m_app.InitInstance({strMissing}));

    // A named file that is missing does not end the start: after the message it goes on as if no
    // file had been named, with the dialog and, on Cancel, the question.
    EXPECT_EQ(m_services.m_log, (QStringList{QStringLiteral("message:Impossible de trouver ") +
                                                 strMissing + QStringLiteral("."),
                                             QStringLiteral("dialog"), kQuestion}));
    EXPECT_FALSE(m_services.m_bWindowSeen);
}

TEST_F(BrevoliAppTest, FileOnTheCommandLineOpensWithoutTheDialog)
{
    const QString strFile = Write(QStringLiteral("NAME.CPP"), "a\nb\nc");
    // The argument arrives wrapped in quotation marks, and the path of the document must come out
    // without them.
    ASSERT_TRUE(m_app.InitInstance({QStringLiteral("\"") + strFile + QStringLiteral("\"")}));
    EXPECT_TRUE(m_services.m_log.isEmpty());
    EXPECT_EQ(m_app.Document()->GetPathName(), strFile.toStdString());
    // The last line counts even without a line end: "a\nb\nc" gives 3, while in the first test two
    // lines that both end in a newline give 2.
    EXPECT_EQ(m_app.Document()->m_nTotalLines, 3);
}

TEST_F(BrevoliAppTest, StartUpNamesItsDesktopEntry)
{
    // The desktop shell matches the windows to the menu entry and its icon by this name.
    const QString strFile = Write(QStringLiteral("demo.cpp"), "int x;\n");
    ASSERT_TRUE(m_app.InitInstance({strFile}));
    const QString strEntry = QGuiApplication::desktopFileName();
    EXPECT_EQ(strEntry, QStringLiteral("fr.logicielsardo.Brevoli"));
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral(BREVOLI_RES_DIR "/") + strEntry +
                                  QStringLiteral(".desktop")));
}

TEST_F(BrevoliAppTest, ThreeDroppedFilesOpenInTurnAndTheLastStays)
{
    const QString strFirst = Write(QStringLiteral("first.cpp"), "1\n");
    m_services.m_files = {strFirst};
    ASSERT_TRUE(m_app.InitInstance({}));

    QList<QUrl> urls;
    // Each file holds its own name as its only line, so the document's contents tell which file
    // was read last.
    for (const char* pszName : {"a.cpp", "b.h", "c.txt"})
        urls.append(QUrl::fromLocalFile(Write(QString::fromLatin1(pszName), pszName)));
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The event is set to ignored first, so that being accepted afterwards can only come from the
    // frame's handler.
    enter.ignore();
    QApplication::sendEvent(m_app.MainFrame(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_app.MainFrame(), &drop);

    EXPECT_EQ(m_app.Document()->GetTitle(), "c.txt");
    EXPECT_EQ(m_app.Document()->m_lines.ToVector(), std::vector<std::string>{"c.txt"});
    EXPECT_EQ(m_app.MainFrame()->windowTitle(), QStringLiteral("c.txt - Brevoli"));
    EXPECT_TRUE(m_services.m_log.filter(QStringLiteral("message:")).isEmpty());
}

TEST_F(BrevoliAppTest, ReopeningTheShownFileReadsItAgain)
{
    const QString strFile = Write(QStringLiteral("grow.cpp"), "a\nb\n");
    m_services.m_files = {strFile};
    ASSERT_TRUE(m_app.InitInstance({}));
    ASSERT_EQ(m_app.View()->m_layout.LineCount(), 2);
    // Cleared by hand to leave a trace of the old layout; opening the same file again must set it
    // back to true, which would not happen if the file were taken as already shown.
    m_app.View()->m_layout.m_bUnfiltered = false;

    Write(QStringLiteral("grow.cpp"), "a\nb\nc\nd\ne\n");
    m_services.m_files = {strFile};
    m_app.MainFrame()->OnCommand(57601); // Open, through the program's own dialog

    EXPECT_EQ(m_app.Document()->m_nTotalLines, 5);
    EXPECT_EQ(m_app.View()->m_layout.LineCount(), 5);
    EXPECT_TRUE(m_app.View()->m_layout.m_bUnfiltered);
}

TEST_F(BrevoliAppTest, TheShownDocumentKeepsTheFilesBytesForAReadingOfTheWholeFile)
{
    // The lexer of the syntax emphasis reads the whole file from the shown document: a block
    // comment opened on one line must still be known on the next.
    const std::string strSource = "/* one\n   two */\nint a;\n";
    const QString strFile = Write(QStringLiteral("bytes.cpp"), strSource.c_str());
    m_services.m_files = {strFile};
    ASSERT_TRUE(m_app.InitInstance({}));
    EXPECT_EQ(m_app.Document()->GetSourceBytes(), strSource);
    EXPECT_EQ(m_app.View()->m_layout.LineCount(), 3);

    Write(QStringLiteral("bytes.cpp"), "int b;\n");
    m_services.m_files = {strFile};
    m_app.MainFrame()->OnCommand(57601); // Open again: the new bytes replace the old
    EXPECT_EQ(m_app.Document()->GetSourceBytes(), "int b;\n");
}

TEST_F(BrevoliAppTest, OpenCommandAndFirstButtonUseTheProgramsDialog)
{
    const QString strFirst = Write(QStringLiteral("first.cpp"), "1\n");
    // Qt reads [*] in a widget's window title as the place of its "modified" mark and removes it
    // from what is displayed. A file name containing it must still appear in full, so the title is
    // checked on the native window below, where the mark has already been resolved.
    const QString strSecond = Write(QStringLiteral("second[*].cpp"), "1\n2\n");
    m_services.m_files = {strFirst};
    ASSERT_TRUE(m_app.InitInstance({}));
    CMainFrame* pFrame = m_app.MainFrame();

    m_services.m_files = {QString()};
    pFrame->Action(57601)->trigger(); // menu entry, toolbar button and Ctrl+O alike
    // The first entry comes from the start, the second from this command.
    EXPECT_EQ(m_services.m_log, (QStringList{QStringLiteral("dialog"), QStringLiteral("dialog")}));
    EXPECT_EQ(m_app.Document()->GetTitle(), "first.cpp") << "Cancel keeps the listing";

    m_services.m_files = {strSecond};
    pFrame->Action(57601)->trigger();
    EXPECT_EQ(m_app.Document()->GetTitle(), "second[*].cpp");
    EXPECT_EQ(pFrame->windowHandle()->title(), QStringLiteral("second[*].cpp - Brevoli"));
}

TEST_F(BrevoliAppTest, OpeningAFileEndsThePreview)
{
    const QString strFile = Write(QStringLiteral("shown.cpp"), "a\n");
    ASSERT_NE(m_app.OpenDocumentFile(strFile), nullptr);
    m_app.MainFrame()->BeginPreview(new QWidget);

    // A file that cannot be read changes nothing, the preview included.
    EXPECT_EQ(m_app.OpenDocumentFile(m_dir.filePath(QStringLiteral("none.cpp"))), nullptr);
    EXPECT_NE(m_app.MainFrame()->Preview(), nullptr);

    ASSERT_NE(m_app.OpenDocumentFile(strFile), nullptr);
    EXPECT_EQ(m_app.MainFrame()->Preview(), nullptr);
}

TEST_F(BrevoliAppTest, LinksAreFollowedAndRelativePathsMadeAbsolute)
{
    const QString strTarget = Write(QStringLiteral("target.cpp"), "t\n");
    const QString strLink = m_dir.filePath(QStringLiteral("link.cpp"));
    // On Unix this makes a symbolic link. The document must take the path and title of the target,
    // not of the link.
    ASSERT_TRUE(QFile::link(strTarget, strLink));
    ASSERT_NE(m_app.OpenDocumentFile(strLink), nullptr);
    EXPECT_EQ(m_app.Document()->GetPathName(), strTarget.toStdString());
    EXPECT_EQ(m_app.Document()->GetTitle(), "target.cpp");

    const QString strOld = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    CBrevoliDoc* pDoc = m_app.OpenDocumentFile(QStringLiteral("target.cpp"));
    // The current directory belongs to the whole process, so it is put back before the assertion,
    // which would leave the test at once on failure.
    QDir::setCurrent(strOld);
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(pDoc->GetPathName(), strTarget.toStdString());
}

// Files that cannot be read: a message naming the cause, and the listing on display stays.
TEST_F(BrevoliAppTest, UnreadableInputKeepsThePreviousListing)
{
    const QString strShown = Write(QStringLiteral("shown.cpp"), "keep\nme\n");
    ASSERT_NE(m_app.OpenDocumentFile(strShown), nullptr);

    const QString strDir = m_dir.filePath(QStringLiteral("folder.cpp"));
    ASSERT_TRUE(QDir().mkdir(strDir));
    const QString strVanishing = Write(QStringLiteral("vanishing.cpp"), "gone\n");
    const QString strLocked = Write(QStringLiteral("locked.cpp"), "secret\n");
    // Takes away all permissions, so that opening the file is refused.
    QFile::setPermissions(strLocked, QFileDevice::Permissions());
    const bool bCanLock = ::geteuid() != 0; // the superuser reads any file

    struct CCase
    {
        const char* m_pszIntent;
        QString m_strPath;
        QString m_strMessage;
    };
    // %1 in each message is replaced by the path of the case when the log is compared. The locked
    // file is added separately, as it proves nothing for the superuser.
    std::vector<CCase> cases = {
        {"missing file", m_dir.filePath(QStringLiteral("none.cpp")),
         QStringLiteral("Impossible de trouver %1.")},
        {"directory", strDir,
         QStringLiteral("Impossible de lire %1 : c'est un dossier, non un fichier.")},
        {"file removed between dialog and read", strVanishing,
         QStringLiteral("Impossible de trouver %1.")},
    };
    if (bCanLock)
        cases.push_back(
            {"unreadable file", strLocked, QStringLiteral("L'accès à %1 a été refusé.")});

    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszIntent);
        m_services.m_log.clear();
        m_services.m_files = {c.m_strPath};
        // The file to vanish still exists when the dialog opens and is deleted while it is up, so
        // the failure comes at the reading, after the name was chosen.
        m_services.m_onDialog = [&]
        {
            if (c.m_strPath == strVanishing)
                QFile::remove(strVanishing);
        };
        EXPECT_FALSE(m_app.OpenSourceFile());
        EXPECT_EQ(m_services.m_log,
                  (QStringList{QStringLiteral("dialog"),
                               QStringLiteral("message:") + c.m_strMessage.arg(c.m_strPath)}));
        // From here on, document, view and title must all still describe the first file: a failed
        // reading may not leave one of them changed without the others.
        EXPECT_EQ(m_app.Document()->GetTitle(), "shown.cpp");
        EXPECT_EQ(m_app.Document()->m_lines.ToVector(), (std::vector<std::string>{"keep", "me"}));
        EXPECT_EQ(m_app.Document()->m_nTotalLines, 2);
        EXPECT_EQ(m_app.View()->m_layout.LineCount(), 2);
        EXPECT_EQ(m_app.MainFrame()->windowTitle(), QStringLiteral("shown.cpp - Brevoli"));
    }
    // The hook holds references to the variables of this test and must not outlive them.
    m_services.m_onDialog = nullptr;
}

// Odd contents are no reason to refuse a file: each opens, the empty one as an empty listing.
TEST_F(BrevoliAppTest, OddContentsOpen)
{
    struct CCase
    {
        const char* m_pszIntent;
        QByteArray m_bytes;
        int m_nTotal;
    };
    // The length 11 is given because the bytes contain zeros, at which a plain C string would end:
    // eight bytes, the newline, then two zeros that form the second line. The empty file must stay
    // last, because the final check looks at the document left by the last case.
    const CCase cases[] = {
        {"binary bytes",
         QByteArray("\x7f"
                    "ELF\x00\x01\x02\xff\n\x00\x00",
                    11),
         2},
        {"invalid UTF-8", QByteArray("caf\xe9\n\xc3\x28\n"), 2},
        {"one line of 10 MB", QByteArray(10 * 1024 * 1024, 'x'), 1},
        {"empty file", QByteArray(), 0},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszIntent);
        const QString strPath = Write(QStringLiteral("odd.bin"), c.m_bytes);
        CBrevoliDoc* pDoc = m_app.OpenDocumentFile(strPath);
        ASSERT_NE(pDoc, nullptr);
        EXPECT_EQ(pDoc->m_nTotalLines, c.m_nTotal);
        // The layout must have a row for each stored line, and none for the empty file.
        EXPECT_EQ(m_app.View()->m_layout.LineCount(), pDoc->m_lines.GetSize());
    }
    EXPECT_TRUE(m_services.m_log.isEmpty());
    EXPECT_TRUE(m_app.Document()->m_lines.IsEmpty());
}

TEST_F(BrevoliAppTest, PrintSwitchKeepsTheWindowHiddenThenGoesOnToTheDialog)
{
    const QString strPrinted = Write(QStringLiteral("printed.cpp"), "p\n");
    const QString strNext = Write(QStringLiteral("next.cpp"), "n\nn\n");
    m_services.m_files = {strNext};
    // The run's printer writes a PDF here, so that the test prints on no real printer.
    QPrinter& printer = m_app.Printer().Printer();
    const QString strPdf = m_dir.filePath(QStringLiteral("printed.pdf"));
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(strPdf);

    ASSERT_TRUE(m_app.InitInstance({QStringLiteral("/p"), strPrinted}));

    // The size is 0 for a file that does not exist, so this shows both that the PDF was made and
    // that it has contents.
    EXPECT_GT(QFileInfo(strPdf).size(), 0);
    // Only the dialog for the next file is logged: the printing asked nothing, and the window was
    // not yet visible when the dialog came up.
    EXPECT_EQ(m_services.m_log, QStringList{QStringLiteral("dialog")});
    EXPECT_FALSE(m_services.m_bWindowSeen);
    EXPECT_TRUE(m_app.MainFrame()->isVisible());
    EXPECT_EQ(m_app.Document()->GetTitle(), "next.cpp");
}

TEST_F(BrevoliAppTest, PrintSwitchWithAMissingFileReportsItAndOpensNothing)
{
    const QString strMissing = m_dir.filePath(QStringLiteral("gone.cpp"));
    m_services.m_files = {QString()};
    m_services.m_answers = {true};

    // After the switch come the file, the printer, the driver and the port. The missing file stops
    // the printing before any of them is used for it.
    EXPECT_FALSE(m_app.InitInstance({QStringLiteral("-pt"), strMissing, QStringLiteral("prn"),
                                     QStringLiteral("drv"), QStringLiteral("port")}));

    // Message, dialog and question. The size is asserted first because the next line reads an
    // entry by its index.
    ASSERT_EQ(m_services.m_log.size(), 3);
    EXPECT_TRUE(m_services.m_log[0].startsWith(QStringLiteral("message:Impossible de trouver")));
    EXPECT_EQ(m_app.Document(), nullptr);
}

// A reader of listings that holds each reading until the test lets it go; it lets go by itself
// when the test ends, so that no reading outlives the test's files.
class CHeldReader
{
public:
    // Releasing here lets a waiting reading finish even when an assertion leaves the test early.
    // Declare the object after the application it serves: it is then destroyed first, and the
    // application, which waits for its reading when it ends, is not left waiting for a gate that
    // stays shut.
    ~CHeldReader() { Release(); }
    TListingReader Reader()
    {
        // The reader copies the shared future, so it can be called more than once, from any
        // thread, without touching this object. Once the gate is open, later readings pass
        // straight through.
        return [gate = m_gate](const std::string& strPath, const COpenOptions& options,
                               CBrevoliDoc& doc)
        {
            gate.wait();
            return OpenListing(strPath, options, doc);
        };
    }
    void Release()
    {
        // Setting the promise twice would throw, and the destructor calls this again after a test
        // has done so. The flag is a plain bool, so calls from two threads must not overlap; a
        // test that releases from a thread joins it first.
        if (!m_bReleased)
            m_release.set_value();
        m_bReleased = true;
    }

private:
    std::promise<void> m_release;
    // Initialised from m_release, which must therefore stay declared before it.
    std::shared_future<void> m_gate = m_release.get_future().share();
    bool m_bReleased = false;
};

class BackgroundOpenTest : public BrevoliAppTest
{
protected:
    void SetUp() override
    {
        BrevoliAppTest::SetUp();
        // Every file named on the command line is read in the background.
        m_app.SetBackgroundLoadBytes(0);
        m_strBig = Write(QStringLiteral("big.cpp"), "int a;\nint b;\nint c;\n");
    }

    // Runs the event loop until the background reading has been shown, 10 s at most.
    void RunUntilLoaded()
    {
        QElapsedTimer timer;
        timer.start();
        // The finished reading is shown by way of an event, so events have to be processed here;
        // waiting without them would run into the time limit.
        while (m_app.IsLoading() && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // On a timeout this records the failure but returns only from this helper; the calling
        // test goes on.
        ASSERT_FALSE(m_app.IsLoading());
        // The notices the reading posted (a question after an error) run too.
        QCoreApplication::processEvents();
    }

    QString ReadingText() const { return m_app.View()->ReadingText(); }
    QString PageCount() const
    {
        // The label is looked up by its object name and used without a check, so the view must
        // exist and contain it.
        return m_app.View()->findChild<QLabel*>(QStringLiteral("IDC_PAGE_COUNT"))->text();
    }

    QString m_strBig;
};

// The commands that need the document.
constexpr int kDocumentCommands[] = {
    ID_FILE_OMIT_UNMODIFIED, ID_FILE_CHANGED_SINCE, ID_FILE_PRINT,         ID_FILE_PRINT_PREVIEW,
    ID_FILE_PRINT_DIRECT,    ID_FILE_PROPERTIES,    ID_OPTIONS_PAGE_SETUP, ID_OPTIONS_AUTO_BREAKS,
    ID_OPTIONS_LINE_NUMBERS, ID_OPTIONS_EMPHASIS,   ID_OPTIONS_WRAP,       ID_OPTIONS_FONT_SIZE,
};

TEST_F(BackgroundOpenTest, TheWindowShowsWhileTheFileIsReadAndItsCommandsWaitForIt)
{
    // While the gate is shut, the checks below see the window in the middle of a reading, without
    // depending on how fast the file is read.
    CHeldReader held;
    m_app.SetListingReader(held.Reader());

    ASSERT_TRUE(m_app.InitInstance({m_strBig}));

    // Shown at once, titled after the file, saying it is being read; nothing needs the listing.
    CMainFrame* pFrame = m_app.MainFrame();
    ASSERT_NE(pFrame, nullptr);
    EXPECT_TRUE(pFrame->isVisible());
    EXPECT_TRUE(m_app.IsLoading());
    EXPECT_EQ(pFrame->windowTitle(), QStringLiteral("big.cpp - Brevoli"));
    EXPECT_EQ(ReadingText(), QStringLiteral("Lecture de big.cpp…"));
    // There is no document until the reading has ended, so code that handles commands must expect
    // a null one while the window is visible.
    EXPECT_EQ(m_app.Document(), nullptr);
    EXPECT_TRUE(PageCount().isEmpty());
    for (int nId : kDocumentCommands)
    {
        SCOPED_TRACE(nId);
        EXPECT_FALSE(pFrame->Action(nId)->isEnabled());
        // A shortcut, a menu or a button asks through the action, which does nothing now.
        pFrame->Action(nId)->trigger();
    }
    // Open is the exception: it stays available and has to deal with the reading under way, as the
    // next test shows.
    EXPECT_TRUE(pFrame->Action(ID_FILE_OPEN)->isEnabled());
    EXPECT_EQ(m_app.Document(), nullptr);

    held.Release();
    // Only now can the result appear: the reading finishes on its thread, and the event loop run
    // here hands the document to the window.
    RunUntilLoaded();

    ASSERT_NE(m_app.Document(), nullptr);
    EXPECT_EQ(m_app.Document()->GetPathName(), m_strBig.toStdString());
    EXPECT_EQ(m_app.Document()->m_lines.ToVector(),
              (std::vector<std::string>{"int a;", "int b;", "int c;"}));
    EXPECT_EQ(m_app.View()->m_layout.LineCount(), 3);
    EXPECT_TRUE(ReadingText().isEmpty());
    EXPECT_FALSE(PageCount().isEmpty());
    EXPECT_EQ(pFrame->windowTitle(), QStringLiteral("big.cpp - Brevoli"));
    for (int nId : kDocumentCommands)
        EXPECT_TRUE(pFrame->Action(nId)->isEnabled()) << nId;
    EXPECT_TRUE(m_services.m_log.isEmpty());
}

TEST_F(BackgroundOpenTest, OpeningAnotherFileWhileOneIsReadShowsTheFirstThenTheSecond)
{
    // By the open dialog (Ctrl+O) and by a drop, which names the file at once.
    for (const bool bDialog : {true, false})
    {
        SCOPED_TRACE(bDialog ? "dialog" : "drop");
        // Each round has its own application, because a start can be made only from a fresh state;
        // services, settings and clock are shared with the fixture.
        CBrevoliApp app(m_services, &m_store, &m_clock);
        app.SetBackgroundLoadBytes(0);
        CHeldReader held;
        app.SetListingReader(held.Reader());
        const QString strSecond = Write(QStringLiteral("second.cpp"), "s\n");
        m_services.m_log.clear();
        m_services.m_files = {strSecond};
        QString strShownAtDialog;
        // Records what was on display when the dialog opened. It must already be the first file,
        // fully read, so the open has to wait for the reading before it asks for a name.
        m_services.m_onDialog = [&]
        {
            strShownAtDialog = app.Document() != nullptr && !app.IsLoading()
                                   ? QString::fromStdString(app.Document()->GetTitle())
                                   : QStringLiteral("still reading");
        };
        ASSERT_TRUE(app.InitInstance({m_strBig}));
        ASSERT_TRUE(app.IsLoading());

        // The reading ends a little later, on its own thread, while the open waits for it.
        std::thread release(
            [&held]
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                held.Release();
            });
        // Either call keeps this thread busy until the first reading has ended, which is why the
        // gate must be opened from another thread. Released after the call instead, it would never
        // open.
        if (bDialog)
            app.MainFrame()->OnCommand(ID_FILE_OPEN);
        else
            app.OpenDocumentFile(strSecond);
        // Joined before held goes out of scope, since the thread uses it by reference.
        release.join();

        EXPECT_FALSE(app.IsLoading());
        if (bDialog)
        {
            EXPECT_EQ(strShownAtDialog, QStringLiteral("big.cpp"));
        }
        ASSERT_NE(app.Document(), nullptr);
        EXPECT_EQ(app.Document()->GetTitle(), "second.cpp");
        EXPECT_EQ(app.MainFrame()->windowTitle(), QStringLiteral("second.cpp - Brevoli"));
        // The notice the reading posted finds nothing left to do.
        QCoreApplication::processEvents();
        // The first file's notice arrives late, when the second is already shown; it must not
        // bring the first one back.
        EXPECT_EQ(app.Document()->GetTitle(), "second.cpp");
        EXPECT_TRUE(m_services.m_log.filter(QStringLiteral("message:")).isEmpty());
        // The hook refers to the application of this round, which is destroyed at the closing
        // brace.
        m_services.m_onDialog = nullptr;
    }
}

TEST_F(BackgroundOpenTest, ClosingTheWindowWhileTheFileIsReadShowsNothingMore)
{
    CHeldReader held;
    m_app.SetListingReader(held.Reader());
    ASSERT_TRUE(m_app.InitInstance({m_strBig}));
    // The window closes while the gate is still shut, so the result arrives when nobody is looking
    // any more; it is dropped, and the document stays null.
    m_app.MainFrame()->close();

    held.Release();
    RunUntilLoaded();

    EXPECT_FALSE(m_app.MainFrame()->isVisible());
    EXPECT_EQ(m_app.Document(), nullptr);
    EXPECT_TRUE(m_services.m_log.isEmpty());

    // The application ending while a reading runs waits for it and ends cleanly.
    {
        CBrevoliApp app(m_services, &m_store, &m_clock);
        app.SetBackgroundLoadBytes(0);
        app.SetListingReader(
            [](const std::string& strPath, const COpenOptions& options, CBrevoliDoc& doc)
            {
                // The delay keeps the reading going while the window closes and the application is
                // destroyed at the end of the scope.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return OpenListing(strPath, options, doc);
            });
        ASSERT_TRUE(app.InitInstance({m_strBig}));
        app.MainFrame()->close();
    }
    EXPECT_TRUE(m_services.m_log.isEmpty());
}

TEST_F(BackgroundOpenTest, AReadingThatFailsIsToldFromTheWindowThenAnotherFileIsAskedFor)
{
    const QString strOther = Write(QStringLiteral("other.cpp"), "o\n");
    // The reader keeps its own copy of this path, as it runs on the reading thread.
    const std::string strFailed = m_strBig.toStdString();
    m_app.SetListingReader(
        [strFailed](const std::string& strPath, const COpenOptions& options, CBrevoliDoc& doc)
        {
            // Only the first file fails. Any other path goes the normal way, so the file chosen
            // afterwards can be opened through the same reader.
            if (strPath == strFailed)
                return FormatOpenError(EOpenError::ReadFailed, strPath);
            return OpenListing(strPath, options, doc);
        });
    m_services.m_files = {QString(), strOther};
    m_services.m_answers = {false};

    // The start succeeds although the file cannot be read: the window is up before the failure is
    // known. The message and questions come later, from the event loop.
    ASSERT_TRUE(m_app.InitInstance({m_strBig}));
    RunUntilLoaded();

    // The message of a failed read, as the usual road gives it; then, with no file shown, the
    // start's questions: the dialog, cancelled; "quit?", no; the dialog again.
    ASSERT_EQ(m_services.m_log.size(), 4);
    EXPECT_EQ(m_services.m_log[0],
              QStringLiteral("message:") +
                  QString::fromStdString(FormatOpenError(EOpenError::ReadFailed, strFailed)));
    EXPECT_EQ(m_services.m_log.mid(1),
              (QStringList{QStringLiteral("dialog"), kQuestion, QStringLiteral("dialog")}));
    ASSERT_NE(m_app.Document(), nullptr);
    EXPECT_EQ(m_app.Document()->GetTitle(), "other.cpp");
    EXPECT_EQ(m_app.MainFrame()->windowTitle(), QStringLiteral("other.cpp - Brevoli"));
    EXPECT_TRUE(ReadingText().isEmpty());
}

TEST_F(BackgroundOpenTest, AReadingThatFailsThenQuittingClosesTheWindow)
{
    m_app.SetListingReader([](const std::string& strPath, const COpenOptions&, CBrevoliDoc&)
                           { return FormatOpenError(EOpenError::OutOfMemory, strPath); });
    m_services.m_files = {QString()};
    m_services.m_answers = {true};

    // Here too the start returns true. Quitting is decided only after the failure has been told,
    // so it shows as a closed window and not as a failed start.
    ASSERT_TRUE(m_app.InitInstance({m_strBig}));
    RunUntilLoaded();

    EXPECT_EQ(m_services.m_log.size(), 3);
    EXPECT_EQ(m_services.m_log.mid(1), (QStringList{QStringLiteral("dialog"), kQuestion}));
    EXPECT_FALSE(m_app.MainFrame()->isVisible());
    // The name of the file that could not be read must be gone from the title.
    EXPECT_EQ(m_app.MainFrame()->windowTitle(), QStringLiteral("Brevoli"));
    EXPECT_EQ(m_app.Document(), nullptr);
}

TEST_F(BackgroundOpenTest, ThePagesFollowTheStoredLineLimitWhicheverRoadTheFileTakes)
{
    // The reading cuts the pages before the view has its settings (the first file read before
    // the window shows), or with them; the view keeps only pages cut by its own settings.
    m_store.WriteProfileInt("Paramètres", "LignesParPage", 10);
    QByteArray bytes;
    for (int i = 0; i < 25; ++i)
        bytes += "int v" + QByteArray::number(i) + ";\n";
    const QString strFile = Write(QStringLiteral("lines.cpp"), bytes);
    // The size decides the road: 0 sends every file to the background, while 1U << 30, a gigabyte,
    // is far above this small file and has it read before the window shows. The last case opens
    // the file a second time, when the view already has its settings.
    struct CCase
    {
        const char* m_pszRoad;
        std::uint64_t m_nBackgroundBytes;
        bool m_bReopen;
    };
    for (const CCase& c :
         {CCase{"in the background", 0, false}, CCase{"before the window", 1U << 30, false},
          CCase{"read again in the window", 1U << 30, true}})
    {
        SCOPED_TRACE(c.m_pszRoad);
        CBrevoliApp app(m_services, &m_store, &m_clock);
        app.SetBackgroundLoadBytes(c.m_nBackgroundBytes);
        ASSERT_TRUE(app.InitInstance({strFile}));
        // Waits for the background reading; the other two cases have nothing under way here.
        app.WaitForLoad();
        if (c.m_bReopen)
        {
            ASSERT_NE(app.OpenDocumentFile(strFile), nullptr);
        }
        const CPageTable& pages = app.View()->m_layout.m_pages;
        // 25 lines at 10 to a page make pages of 10, 10 and 5. The table holds each page's first
        // line and then the total as a closing entry, so 3 pages give the 4 values 0, 10, 20, 25.
        EXPECT_EQ(pages.m_nPageCount, 3);
        EXPECT_EQ(pages.m_pageStart, (std::vector<int>{0, 10, 20, 25}));
        EXPECT_EQ(app.View()->findChild<QLabel*>(QStringLiteral("IDC_PAGE_COUNT"))->text(),
                  QStringLiteral("Nombre total de pages : 3"));
    }
}

TEST_F(BackgroundOpenTest, WhatTheUsualRoadRefusesIsToldBeforeAnyWindowAndSmallFilesOpenAtOnce)
{
    // A missing file is told about before any window shows, as without the background reading.
    m_services.m_files = {QString()};
    m_services.m_answers = {true};
    // The missing file is found out before a background reading is started, even with the limit at
    // 0, so the start can still end without a frame.
    EXPECT_FALSE(m_app.InitInstance({m_dir.filePath(QStringLiteral("absent.cpp"))}));
    EXPECT_FALSE(m_services.m_bWindowSeen);
    EXPECT_EQ(m_app.MainFrame(), nullptr);

    // Below the size, a file is read before the window shows.
    CBrevoliApp app(m_services, &m_store, &m_clock);
    // The file has 21 bytes, well under 1024, so it is read before InitInstance returns, and the
    // document is there without any event being processed.
    app.SetBackgroundLoadBytes(1024);
    ASSERT_TRUE(app.InitInstance({m_strBig}));
    EXPECT_FALSE(app.IsLoading());
    ASSERT_NE(app.Document(), nullptr);
    EXPECT_EQ(app.View()->m_layout.LineCount(), 3);
}

TEST(CommandLineTest, SwitchesFileAndPrinter)
{
    struct CCase
    {
        const char* m_pszIntent;
        QStringList m_args;
        CCommandLineInfo::EShellCommand m_nCommand;
        QString m_strFile;
        QString m_strPrinter;
    };
    // A switch is recognised only as a whole argument, with a slash or a dash, in either case,
    // before or after the file. An absolute path is therefore a name, though it starts with a
    // slash. Unknown dash switches are skipped, and the first remaining argument is the file.
    // After the first "--" everything is a name. A print switch without a file falls back to
    // FileNew.
    const CCase cases[] = {
        {"nothing", {}, CCommandLineInfo::FileNew, {}, {}},
        {"a file",
         {QStringLiteral("a.cpp")},
         CCommandLineInfo::FileOpen,
         QStringLiteral("a.cpp"),
         {}},
        {"an absolute path is no switch",
         {QStringLiteral("/home/x/p")},
         CCommandLineInfo::FileOpen,
         QStringLiteral("/home/x/p"),
         {}},
        {"the first other argument is the file",
         {QStringLiteral("a.c"), QStringLiteral("b.c")},
         CCommandLineInfo::FileOpen,
         QStringLiteral("a.c"),
         {}},
        {"print",
         {QStringLiteral("/p"), QStringLiteral("f.cpp")},
         CCommandLineInfo::FilePrint,
         QStringLiteral("f.cpp"),
         {}},
        {"print, dash and capital",
         {QStringLiteral("f.cpp"), QStringLiteral("-P")},
         CCommandLineInfo::FilePrint,
         QStringLiteral("f.cpp"),
         {}},
        {"print to",
         {QStringLiteral("/pt"), QStringLiteral("f.cpp"), QStringLiteral("Laser"),
          QStringLiteral("drv"), QStringLiteral("port")},
         CCommandLineInfo::FilePrintTo,
         QStringLiteral("f.cpp"),
         QStringLiteral("Laser")},
        {"print without a file", {QStringLiteral("/p")}, CCommandLineInfo::FileNew, {}, {}},
        {"unknown dash switch ignored",
         {QStringLiteral("-dde"), QStringLiteral("f.h")},
         CCommandLineInfo::FileOpen,
         QStringLiteral("f.h"),
         {}},
        {"after --, a dash name is the file",
         {QStringLiteral("--"), QStringLiteral("-x.cpp")},
         CCommandLineInfo::FileOpen,
         QStringLiteral("-x.cpp"),
         {}},
        {"print, then a dash file after --",
         {QStringLiteral("/p"), QStringLiteral("--"), QStringLiteral("-p")},
         CCommandLineInfo::FilePrint,
         QStringLiteral("-p"),
         {}},
        {"after --, /p is a path",
         {QStringLiteral("--"), QStringLiteral("/p")},
         CCommandLineInfo::FileOpen,
         QStringLiteral("/p"),
         {}},
        {"a second -- is a name",
         {QStringLiteral("--"), QStringLiteral("--")},
         CCommandLineInfo::FileOpen,
         QStringLiteral("--"),
         {}},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszIntent);
        // Parsing works on the list of arguments alone, so no application or window is needed
        // here.
        const CCommandLineInfo info = ParseBrevoliCommandLine(c.m_args);
        EXPECT_EQ(info.m_nShellCommand, c.m_nCommand);
        EXPECT_EQ(info.m_strFileName, c.m_strFile);
        EXPECT_EQ(info.m_strPrinterName, c.m_strPrinter);
    }
}
} // namespace
