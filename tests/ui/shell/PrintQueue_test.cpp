// End to end through a real print queue: the scheduler, a queue on the virtual PDF printer,
// "brevoli /pt", and the PDF that the printer writes. Skipped, with the reason, where the
// print system is not installed or cannot run.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
const QString kQueue = QStringLiteral("BrevoliPDF");

struct CRunResult
{
    int m_nExit = -1;
    QString m_strOut;
};

CRunResult RunTool(const QString& strProgram, const QStringList& args, int nTimeoutMs = 30000)
{
    QProcess process;
    process.start(strProgram, args);
    CRunResult result;
    if (!process.waitForFinished(nTimeoutMs))
    {
        process.kill();
        process.waitForFinished(5000);
        return result;
    }
    result.m_nExit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.m_strOut =
        QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    return result;
}

bool SchedulerRunning()
{
    return RunTool(QStringLiteral("lpstat"), {QStringLiteral("-r")})
        .m_strOut.contains(QStringLiteral("scheduler is running"));
}

// Returns the folders where the virtual PDF printer may put a job of the current user.
QStringList PdfOutputFolders()
{
    QString strHome = QDir::homePath();
    if (const passwd* pUser = ::getpwuid(::getuid()))
        strHome = QString::fromLocal8Bit(pUser->pw_dir);
    QString strOut = QStringLiteral("${HOME}/PDF");
    QString strAnon = QStringLiteral("/var/spool/cups-pdf/ANONYMOUS");
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (conf.open(QIODevice::ReadOnly))
    {
        for (const QByteArray& line : conf.readAll().split('\n'))
        {
            const QString strLine = QString::fromLocal8Bit(line).trimmed();
            if (strLine.startsWith(QStringLiteral("Out ")))
                strOut = strLine.mid(4).trimmed();
            else if (strLine.startsWith(QStringLiteral("AnonDirName ")))
                strAnon = strLine.mid(12).trimmed();
        }
    }
    strOut.replace(QStringLiteral("${HOME}"), strHome);
    strOut.replace(QStringLiteral("${USER}"), qEnvironmentVariable("USER", QStringLiteral("root")));
    return {strOut, strAnon};
}

QStringList PdfFiles(const QStringList& folders)
{
    QStringList files;
    for (const QString& strFolder : folders)
        for (const QFileInfo& info :
             QDir(strFolder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files))
            files.append(info.absoluteFilePath());
    return files;
}

// Holds a lock that keeps two runs of this test (from two build folders, say) from sharing the
// scheduler and the queue at the same time.
class CSystemLock
{
public:
    CSystemLock() : m_nFd(::open("/tmp/brevoli-print-queue-test.lock", O_CREAT | O_RDWR, 0666))
    {
        if (m_nFd >= 0)
            ::flock(m_nFd, LOCK_EX);
    }
    ~CSystemLock()
    {
        if (m_nFd >= 0)
            ::close(m_nFd);
    }
    CSystemLock(const CSystemLock&) = delete;
    CSystemLock& operator=(const CSystemLock&) = delete;

private:
    int m_nFd;
};

// Undoes what the test set up, whatever way it ends.
struct CQueueCleanup
{
    std::unique_ptr<QProcess> m_pScheduler; // set when the test started the scheduler
    bool m_bQueueAdded = false;
    QStringList m_filesToRemove;

    ~CQueueCleanup()
    {
        for (const QString& strFile : m_filesToRemove)
            QFile::remove(strFile);
        if (m_bQueueAdded)
            RunTool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), kQueue});
        if (m_pScheduler)
        {
            m_pScheduler->terminate();
            if (!m_pScheduler->waitForFinished(10000))
                m_pScheduler->kill();
            m_pScheduler->waitForFinished(5000);
        }
    }
};
} // namespace

TEST(PrintQueue, PrintToNamedPrinterReachesThePdfPrinter)
{
    for (const char* pszTool : {"lpstat", "lpadmin", "lpinfo", "cupsd", "pdfinfo", "pdftotext"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(pszTool)).isEmpty() &&
            !QFileInfo::exists(QStringLiteral("/usr/sbin/") + QString::fromLatin1(pszTool)))
            GTEST_SKIP() << pszTool << " is not installed (packages cups, cups-client, "
                         << "printer-driver-cups-pdf, poppler-utils)";

    CSystemLock lock;
    CQueueCleanup cleanup;
    if (!SchedulerRunning())
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "the CUPS scheduler is not running and only root can start it";
        cleanup.m_pScheduler = std::make_unique<QProcess>();
        cleanup.m_pScheduler->start(QStringLiteral("cupsd"), {QStringLiteral("-f")});
        QElapsedTimer timer;
        timer.start();
        while (!SchedulerRunning() && timer.elapsed() < 15000)
            QThread::msleep(200);
        if (!SchedulerRunning())
            GTEST_SKIP()
                << "the CUPS scheduler could not be started here: "
                << QString::fromUtf8(cleanup.m_pScheduler->readAllStandardError()).toStdString();
    }

    const CRunResult models = RunTool(QStringLiteral("lpinfo"), {QStringLiteral("-m")}, 60000);
    const QRegularExpressionMatch model =
        QRegularExpression(QStringLiteral("^(\\S*CUPS-PDF_opt\\.ppd|\\S*CUPS-PDF\\S*\\.ppd)"),
                           QRegularExpression::MultilineOption)
            .match(models.m_strOut);
    if (!model.hasMatch())
        GTEST_SKIP() << "no CUPS-PDF printer model (package printer-driver-cups-pdf)";

    // The queue's PDF filter keeps the text of the pages, so that it can be read back.
    RunTool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), kQueue});
    const CRunResult added =
        RunTool(QStringLiteral("lpadmin"),
                {QStringLiteral("-p"), kQueue, QStringLiteral("-v"), QStringLiteral("cups-pdf:/"),
                 QStringLiteral("-E"), QStringLiteral("-m"), model.captured(1),
                 QStringLiteral("-o"), QStringLiteral("pdftops-renderer-default=pdftocairo")});
    ASSERT_EQ(added.m_nExit, 0) << added.m_strOut.toStdString();
    cleanup.m_bQueueAdded = true;

    const QStringList folders = PdfOutputFolders();
    const QStringList before = PdfFiles(folders);
    const QString strDemo = QStringLiteral(BREVOLI_EXAMPLES_DIR "/demo.cpp");
    QTemporaryDir config; // the program reads its settings from here, not the user's
    ASSERT_TRUE(config.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    env.insert(QStringLiteral("HOME"), config.path());

    // The expected pages, from the text export of the same file with the same settings.
    QProcess exporter;
    exporter.setProcessEnvironment(env);
    exporter.start(QStringLiteral(BREVOLI_BINARY),
                   {QStringLiteral("--text"), QStringLiteral("-"), strDemo});
    ASSERT_TRUE(exporter.waitForFinished(60000));
    const int nPages = static_cast<int>(exporter.readAllStandardOutput().count('\f')) + 1;

    // After printing, start-up goes on to the open dialog, which nobody answers here: the
    // program is ended once the job has arrived.
    QProcess brevoli;
    brevoli.setProcessEnvironment(env);
    brevoli.start(QStringLiteral(BREVOLI_BINARY), {QStringLiteral("/pt"), strDemo, kQueue,
                                                   QStringLiteral("x"), QStringLiteral("x")});
    ASSERT_TRUE(brevoli.waitForStarted(10000));

    QString strPdf;
    QElapsedTimer timer;
    timer.start();
    while (strPdf.isEmpty() && timer.elapsed() < 90000)
    {
        QThread::msleep(300);
        for (const QString& strFile : PdfFiles(folders))
            if (!before.contains(strFile) &&
                RunTool(QStringLiteral("pdfinfo"), {strFile}).m_nExit == 0)
                strPdf = strFile;
    }
    brevoli.kill();
    brevoli.waitForFinished(5000);
    ASSERT_FALSE(strPdf.isEmpty())
        << "no PDF arrived in " << folders.join(", ").toStdString()
        << "; program output: " << QString::fromUtf8(brevoli.readAllStandardError()).toStdString();
    cleanup.m_filesToRemove.append(strPdf);

    const QString strInfo = RunTool(QStringLiteral("pdfinfo"), {strPdf}).m_strOut;
    EXPECT_EQ(
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(strInfo).captured(1).toInt(),
        nPages)
        << strInfo.toStdString();
    const QStringList pages = RunTool(QStringLiteral("pdftotext"),
                                      {QStringLiteral("-layout"), strPdf, QStringLiteral("-")})
                                  .m_strOut.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), nPages);
    for (int i = 0; i < nPages; ++i)
    {
        EXPECT_TRUE(pages[i].contains(QStringLiteral("demo.cpp"))) << "page " << i + 1;
        EXPECT_TRUE(pages[i].contains(QStringLiteral("- Page %1 de %2 -").arg(i + 1).arg(nPages)))
            << "page " << i + 1;
    }
}
