#include "ui/shell/BrevoliApp.h"

#include "app/OpenListing.h"
#include "app/qt/QtProfileStore.h"
#include "core/io/FileIo.h"
#include "core/listing/BrevoliDoc.h"
#include "core/settings/ProfileStore.h"
#include "ui/dialogs/AboutDlg.h"
#include "ui/dialogs/Resource.h"
#include "ui/platform/FileName.h"
#include "ui/platform/QtFrench.h"
#include "ui/shell/BrevoliView.h"
#include "ui/shell/CommandIds.h"
#include "ui/shell/MainFrame.h"
#include "ui/shell/PrintJob.h"
#include "ui/shell/Strings.h"
#include "ui/shell/UserServices.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMetaObject>
#include <QPrinter>
#include <QTimer>
#include <QTranslator>

#include <clocale>
#include <cstdio>
#include <dlfcn.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace
{
bool IsSwitchName(const QString& strName, const char* pszSwitch)
{
    return strName.compare(QLatin1String(pszSwitch), Qt::CaseInsensitive) == 0;
}

// Strips the quotes a shell may have left around a path, makes it absolute and follows links;
// returns the file name's bytes.
std::string NormalisePath(QString strPath)
{
    if (strPath.startsWith(QLatin1Char('"')))
        strPath.remove(0, 1);
    const qsizetype nQuote = strPath.lastIndexOf(QLatin1Char('"'));
    if (nQuote >= 0)
        strPath.truncate(nQuote);
    const std::string strBytes = EncodeFileName(strPath);
    if (strBytes.empty())
        return strBytes;
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::canonical(strBytes, ec);
    if (!ec)
        return canonical.string();
    const std::filesystem::path absolute = std::filesystem::absolute(strBytes, ec);
    std::string strAbsolute = (ec ? std::filesystem::path(strBytes) : absolute).lexically_normal();
    while (strAbsolute.size() > 1 && strAbsolute.back() == '/')
        strAbsolute.pop_back();
    return strAbsolute;
}
} // namespace

CCommandLineInfo ParseBrevoliCommandLine(const QStringList& args)
{
    CCommandLineInfo info;
    bool bOptionsEnded = false;
    for (const QString& strArg : args)
    {
        // After "--" every argument is a name, even one that begins with "-" or is "/p".
        if (!bOptionsEnded && strArg == QLatin1String("--"))
        {
            bOptionsEnded = true;
            continue;
        }
        const bool bDash = !bOptionsEnded && strArg.startsWith(QLatin1Char('-'));
        const bool bSlash = !bOptionsEnded && strArg.startsWith(QLatin1Char('/'));
        if (bDash || bSlash)
        {
            const QString strName = strArg.mid(1);
            if (IsSwitchName(strName, "p"))
            {
                info.m_nShellCommand = CCommandLineInfo::FilePrint;
                continue;
            }
            if (IsSwitchName(strName, "pt"))
            {
                info.m_nShellCommand = CCommandLineInfo::FilePrintTo;
                continue;
            }
            // An unknown dash switch is ignored; a slash begins an absolute path.
            if (bDash)
                continue;
        }
        if (info.m_strFileName.isEmpty())
            info.m_strFileName = strArg;
        else if (info.m_nShellCommand == CCommandLineInfo::FilePrintTo)
        {
            if (info.m_strPrinterName.isEmpty())
                info.m_strPrinterName = strArg;
            else if (info.m_strDriverName.isEmpty())
                info.m_strDriverName = strArg;
            else if (info.m_strPortName.isEmpty())
                info.m_strPortName = strArg;
        }
    }
    if (info.m_nShellCommand == CCommandLineInfo::FileNew && !info.m_strFileName.isEmpty())
        info.m_nShellCommand = CCommandLineInfo::FileOpen;
    // A print switch without a file has nothing to print.
    if (info.m_strFileName.isEmpty())
        info.m_nShellCommand = CCommandLineInfo::FileNew;
    return info;
}

CBrevoliApp::CBrevoliApp(CUserServices& services, CProfileStore* pStore, const CClock* pClock)
    : m_pServices(&services), m_pStore(pStore),
      m_pClock(pClock != nullptr ? pClock : &m_systemClock)
{
}

CBrevoliApp::~CBrevoliApp()
{
    // A reading still running (the window closed meanwhile) ends unseen.
    m_pLoad.reset();
    m_pFrame.reset();
    m_pDoc.reset();
    if (m_pQtFrench)
        QCoreApplication::removeTranslator(m_pQtFrench.get());
    if (m_pTranslator)
        QCoreApplication::removeTranslator(m_pTranslator.get());
}

CBrevoliView* CBrevoliApp::View() const
{
    return m_pFrame ? m_pFrame->View() : nullptr;
}

bool CBrevoliApp::InitInstance(const QStringList& args)
{
    // The C library follows the user's locale: character classes and the long date format.
    std::setlocale(LC_ALL, "");

    // The settings store lives under the organisation's key.
    QCoreApplication::setOrganizationName(QString::fromUtf8(kProfileOrganisation));
    QCoreApplication::setApplicationName(QString::fromUtf8(kProfileApplication));
    QGuiApplication::setDesktopFileName(QStringLiteral("fr.logicielsardo.Brevoli"));
    if (m_pStore == nullptr)
    {
        m_pOwnedStore = std::make_unique<CQtProfileStore>();
        m_pStore = m_pOwnedStore.get();
    }

    QApplication::setWindowIcon(BrevoliIcon());

    // The platform's own dialogs (open, print, message buttons) speak French.
    if (!m_pTranslator)
    {
        m_pTranslator = std::make_unique<QTranslator>();
        if (m_pTranslator->load(QStringLiteral("qtbase_fr"),
                                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(m_pTranslator.get());
        // Asked first, it gives the few words of the print dialogs that Qt leaves in English.
        m_pQtFrench = std::make_unique<CQtFrenchSupplement>();
        QCoreApplication::installTranslator(m_pQtFrench.get());
    }

    if (!ProcessShellCommand(ParseBrevoliCommandLine(args)))
    {
        while (!OpenSourceFile())
        {
            if (m_pServices->AskYesNo(ShownFrame(), FromTable(kMustOpenQuestion)))
                return false;
        }
    }

    return true;
}

bool CBrevoliApp::ProcessShellCommand(const CCommandLineInfo& info)
{
    switch (info.m_nShellCommand)
    {
    case CCommandLineInfo::FileNew:
        // A document can only come from a file: start-up goes on to the open dialog.
        return false;
    case CCommandLineInfo::FileOpen:
        return StartBackgroundOpen(info.m_strFileName) ||
               OpenDocumentFile(info.m_strFileName) != nullptr;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
        break;
    }

    // Print without showing the window, then go on as if no file had been named.
    // An empty printer name, as a shell passes "", means the default printer.
    if (info.m_nShellCommand == CCommandLineInfo::FilePrintTo && !info.m_strPrinterName.isEmpty())
        m_printer.SelectNamed(info.m_strPrinterName);
    m_bStartHidden = true;
    CBrevoliDoc* pDoc = OpenDocumentFile(info.m_strFileName);
    m_bStartHidden = false;
    if (pDoc != nullptr)
        m_pFrame->OnCommand(ID_FILE_PRINT_DIRECT);
    return false;
}

bool CBrevoliApp::OpenSourceFile()
{
    // The file being read is shown first: the dialog then opens over the window as it is.
    WaitForLoad();
    const QString strPath = m_pServices->ChooseFileToOpen(ShownFrame());
    if (strPath.isEmpty())
        return false;
    return OpenDocumentFile(strPath) != nullptr;
}

CBrevoliDoc* CBrevoliApp::OpenDocumentFile(const QString& strPathIn)
{
    // Files open one after the other: the one being read is shown (or its error told) first.
    WaitForLoad();
    const std::string strPath = NormalisePath(strPathIn);

    // The file is read, loaded and paginated apart before anything on display changes, so a
    // file that cannot be read, or a listing that memory cannot hold, leaves the listing, the
    // summary and the title as they were.
    CBrevoliDoc loaded;
    CReadPages pages;
    const CLayoutSettings& settings =
        m_pFrame ? m_pFrame->View()->m_layout.m_settings : CLayoutSettings();
    const std::string strError = ReadListingForWindow(m_reader, strPath, settings.m_nLinesPerPage,
                                                      settings.m_nBreakMode, loaded, pages);
    if (!strError.empty())
    {
        m_pServices->ShowMessage(ShownFrame(), QString::fromStdString(strError));
        return nullptr;
    }
    return ShowListing(loaded, pages, true);
}

bool CBrevoliApp::StartBackgroundOpen(const QString& strPathIn)
{
    if (m_pFrame || m_bStartHidden || m_pLoad)
        return false;
    const std::string strPath = NormalisePath(strPathIn);
    // A file that is missing, not a regular file or not readable is told about as it is by
    // the usual road, before any window shows; only a reading that fails halfway, or a listing
    // too large, is told about from the window.
    struct stat st = {};
    if (strPath.empty() || ::stat(strPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) < m_nBackgroundLoadBytes ||
        ::access(strPath.c_str(), R_OK) != 0)
        return false;

    MakeFrame();
    const QString strTitle = DisplayFileName(SplitPath(strPath).m_strName);
    m_pFrame->View()->ShowReading(strTitle);
    SetCaption(strTitle);
    m_pFrame->UpdateCommandUI();
    m_pFrame->show();

    // The reading starts once the window is asked to show: begun before, it slows the making of
    // the window, both filling fresh memory at once, and the window maps later (by 15 ms on
    // 2,000,000 lines, bench/window_start.sh). It cuts the pages as the view's settings say, so
    // that the view takes them as they are.
    if (!m_pNotices)
        m_pNotices = std::make_unique<QObject>();
    const std::uint64_t nLoad = ++m_nLoads;
    QObject* pNotices = m_pNotices.get();
    const CLayoutSettings& settings = m_pFrame->View()->m_layout.m_settings;
    m_pLoad = std::make_unique<CListingLoad>(
        m_reader, strPath, settings.m_nLinesPerPage, settings.m_nBreakMode,
        [this, pNotices, nLoad]
        {
            QMetaObject::invokeMethod(
                pNotices, [this, nLoad] { FinishLoad(nLoad); }, Qt::QueuedConnection);
        });
    return true;
}

void CBrevoliApp::WaitForLoad()
{
    if (m_pLoad)
        FinishLoad(m_nLoads);
}

void CBrevoliApp::FinishLoad(std::uint64_t nLoad)
{
    // A notice of a reading already shown by WaitForLoad has nothing left to do.
    if (!m_pLoad || nLoad != m_nLoads)
        return;
    const std::unique_ptr<CListingLoad> pLoad = std::move(m_pLoad);
    pLoad->Wait();
    // The window closed while the file was read: there is nowhere to show it.
    if (!m_pFrame->isVisible())
        return;
    if (pLoad->m_strError.empty())
    {
        ShowListing(pLoad->m_doc, pLoad->m_pages, false);
        return;
    }
    m_pFrame->View()->ShowReading(QString());
    SetCaption(QString());
    m_pServices->ShowMessage(ShownFrame(), QString::fromStdString(pLoad->m_strError));
    // As at a start whose file cannot be opened, the user opens another file or quits; asked
    // from the event loop, so that an open dialog that waited for this reading comes first.
    if (!m_pDoc)
        QTimer::singleShot(0, m_pNotices.get(), [this] { AskForAFile(); });
}

void CBrevoliApp::AskForAFile()
{
    while (!m_pDoc && m_pFrame->isVisible() && !OpenSourceFile())
    {
        if (m_pServices->AskYesNo(ShownFrame(), FromTable(kMustOpenQuestion)))
        {
            m_pFrame->close();
            return;
        }
    }
}

bool CBrevoliApp::MakeFrame()
{
    if (m_pFrame)
        return false;
    m_pFrame = std::make_unique<CMainFrame>(
        CShellContext{*m_pStore, *m_pServices, m_printer, *m_pClock, this});
    return true;
}

void CBrevoliApp::SetCaption(const QString& strTitle)
{
    const QString strApp = FromTable(LoadTableString(AFX_IDS_APP_TITLE));
    if (strTitle.isEmpty())
    {
        m_pFrame->setWindowTitle(strApp);
        return;
    }
    // A "[*]" in a file name is shown as it is, not taken for the modified mark.
    QString strCaption = strTitle;
    strCaption.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    m_pFrame->setWindowTitle(strCaption + QStringLiteral(" - ") + strApp);
}

CBrevoliDoc* CBrevoliApp::ShowListing(CBrevoliDoc& loaded, CReadPages& pages, bool bAsked)
{
    if (!m_pDoc)
        m_pDoc = std::make_unique<CBrevoliDoc>();
    const bool bCreated = MakeFrame();

    // A preview shows pages of the listing about to be replaced: it closes first.
    if (m_pFrame->Preview() != nullptr)
        m_pFrame->View()->OnEndPrintPreview();

    m_pDoc->TakeListing(loaded);
    m_pDoc->SetModifiedFlag(false);
    m_pDoc->SetPathName(loaded.GetPathName());
    m_pDoc->SetTitle(loaded.GetTitle());

    m_pFrame->View()->OnInitialUpdate(m_pDoc.get(), &pages);
    SetCaption(DisplayFileName(m_pDoc->GetTitle()));
    m_pFrame->UpdateCommandUI();

    if (bCreated)
    {
        if (!m_bStartHidden)
            m_pFrame->show();
    }
    else if (bAsked)
    {
        if (m_pFrame->isMinimized())
            m_pFrame->showNormal();
        else
            m_pFrame->show();
        m_pFrame->raise();
        m_pFrame->activateWindow();
    }
    return m_pDoc.get();
}

void CBrevoliApp::OnAppAbout()
{
    CAboutDlg dialog(m_pFrame.get());
    dialog.exec();
}

void CBrevoliApp::OnFilePrintSetup()
{
    RunPrinterSetup(m_printer, m_pFrame.get(),
                    m_pDoc ? QString::fromStdString(m_pDoc->GetTitle()) : QString());
}

QWidget* CBrevoliApp::ShownFrame() const
{
    return m_pFrame && m_pFrame->isVisible() ? m_pFrame.get() : nullptr;
}

namespace
{
// Returns true when the widget application can be expected to reach a display: a platform is
// chosen (QT_QPA_PLATFORM, "-platform"), or an X or Wayland display is named (DISPLAY,
// "-display", WAYLAND_DISPLAY). Without one, Qt ends the process as it starts.
bool DisplayNamed(int argc, char** argv)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    for (const char* pszVariable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
    {
        if (!qEnvironmentVariableIsEmpty(pszVariable))
            return true;
    }
    for (int i = 1; i + 1 < argc; ++i)
    {
        if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "-display") == 0)
            return true;
    }
    return false;
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return true;
#endif
}

// Returns the name of the X display that Qt's xcb platform would open when it cannot be opened
// (nobody listens there, or it refuses this client), so that the start-up says so instead of
// Qt's abort; nothing when another platform is chosen, or when the client library is absent
// (Qt then decides alone).
std::optional<std::string> UnreachableXDisplay(int argc, char** argv)
{
#ifdef Q_OS_UNIX
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
        qgetenv("XDG_SESSION_TYPE") == QByteArrayLiteral("wayland"))
        return std::nullopt;
    std::string strDisplay = qEnvironmentVariable("DISPLAY").toStdString();
    for (int i = 1; i + 1 < argc; ++i)
    {
        if (qstrcmp(argv[i], "-platform") == 0)
            return std::nullopt;
        if (qstrcmp(argv[i], "-display") == 0)
            strDisplay = argv[i + 1];
    }
    if (strDisplay.empty())
        return std::nullopt;
    // The client library that Qt's xcb platform links, loaded only for this question, so that
    // the module links no X library of its own.
    void* pLibrary = ::dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (pLibrary == nullptr)
        return std::nullopt;
    using TConnect = void* (*)(const char*, int*);
    using THasError = int (*)(void*);
    using TDisconnect = void (*)(void*);
    const auto pConnect = reinterpret_cast<TConnect>(::dlsym(pLibrary, "xcb_connect"));
    const auto pHasError =
        reinterpret_cast<THasError>(::dlsym(pLibrary, "xcb_connection_has_error"));
    const auto pDisconnect = reinterpret_cast<TDisconnect>(::dlsym(pLibrary, "xcb_disconnect"));
    bool bUnreachable = false;
    if (pConnect != nullptr && pHasError != nullptr && pDisconnect != nullptr)
    {
        // A failed connection is an object too, to be given back.
        void* pConnection = pConnect(strDisplay.c_str(), nullptr);
        bUnreachable = pConnection == nullptr || pHasError(pConnection) != 0;
        if (pConnection != nullptr)
            pDisconnect(pConnection);
    }
    ::dlclose(pLibrary);
    if (!bUnreachable)
        return std::nullopt;
    return strDisplay;
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return std::nullopt;
#endif
}
} // namespace

int RunBrevoliGui(int argc, char** argv)
{
    // A window or a print switch without a display is said at once, pointing to the batch
    // commands, instead of ending in the widget application's abort; so is a display that
    // cannot be opened.
    const bool bNamed = DisplayNamed(argc, argv);
    const std::optional<std::string> strUnreachable =
        bNamed ? UnreachableXDisplay(argc, argv) : std::nullopt;
    if (!bNamed || strUnreachable)
    {
        QStringList rawArgs;
        for (int i = 1; i < argc; ++i)
            rawArgs.append(DecodeFileName(argv[i]));
        const CCommandLineInfo::EShellCommand eCommand =
            ParseBrevoliCommandLine(rawArgs).m_nShellCommand;
        const bool bPrint =
            eCommand == CCommandLineInfo::FilePrint || eCommand == CCommandLineInfo::FilePrintTo;
        std::string strLine = strUnreachable
                                  ? std::string(kDisplayUnreachableStart) + *strUnreachable +
                                        std::string(kDisplayUnreachableEnd)
                              : bPrint ? std::string(kPrintNeedsDisplay)
                                       : std::string(kWindowNeedsDisplay);
        if (bPrint)
            strLine += kPrintWithoutDisplay;
        strLine += '\n';
        std::fwrite(strLine.data(), 1, strLine.size(), stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QStringList args;
    // QApplication has taken its own options out of argv.
    for (int i = 1; i < argc; ++i)
        args.append(DecodeFileName(argv[i]));

    CDesktopUserServices services;
    CBrevoliApp brevoli(services);
    if (!brevoli.InitInstance(args))
        return 0;
    return QApplication::exec();
}
