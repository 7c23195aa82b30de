// End to end through a real print queue: the scheduler, a queue on the virtual PDF printer,
// "brevoli /pt", and the PDF that the printer writes. Skipped, with the reason, where the
// print system is not installed or cannot run.
#include "core/paging/DrawSurface.h"
#include "ui/shell/LayoutFonts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <optional>
#include <pwd.h>
#include <string>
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

// Starts the scheduler once for the suite when it is not running, finds the virtual PDF
// printer's model, and holds the lock; each test adds its own queue and removes it again.
class PrintQueueTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_strSkip.clear();
        for (const char* pszTool : {"lpstat", "lpadmin", "lpinfo", "cupsd", "pdfinfo", "pdftotext"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(pszTool)).isEmpty() &&
                !QFileInfo::exists(QStringLiteral("/usr/sbin/") + QString::fromLatin1(pszTool)))
            {
                s_strSkip = std::string(pszTool) + " is not installed (packages cups, "
                                                   "cups-client, printer-driver-cups-pdf, "
                                                   "poppler-utils)";
                return;
            }
        s_pLock = std::make_unique<CSystemLock>();
        if (!SchedulerRunning())
        {
            if (::geteuid() != 0)
            {
                s_strSkip = "the CUPS scheduler is not running and only root can start it";
                return;
            }
            s_pScheduler = std::make_unique<QProcess>();
            s_pScheduler->start(QStringLiteral("cupsd"), {QStringLiteral("-f")});
            QElapsedTimer timer;
            timer.start();
            while (!SchedulerRunning() && timer.elapsed() < 15000)
                QThread::msleep(200);
            if (!SchedulerRunning())
            {
                s_strSkip = "the CUPS scheduler could not be started here: " +
                            QString::fromUtf8(s_pScheduler->readAllStandardError()).toStdString();
                return;
            }
        }
        const CRunResult models = RunTool(QStringLiteral("lpinfo"), {QStringLiteral("-m")}, 60000);
        const QRegularExpressionMatch model =
            QRegularExpression(QStringLiteral("^(\\S*CUPS-PDF_opt\\.ppd|\\S*CUPS-PDF\\S*\\.ppd)"),
                               QRegularExpression::MultilineOption)
                .match(models.m_strOut);
        if (!model.hasMatch())
            s_strSkip = "no CUPS-PDF printer model (package printer-driver-cups-pdf)";
        s_strModel = model.captured(1);
    }

    static void TearDownTestSuite()
    {
        if (s_pScheduler)
        {
            s_pScheduler->terminate();
            if (!s_pScheduler->waitForFinished(10000))
                s_pScheduler->kill();
            s_pScheduler->waitForFinished(5000);
            s_pScheduler.reset();
        }
        s_pLock.reset();
    }

    void SetUp() override
    {
        if (!s_strSkip.empty())
            GTEST_SKIP() << s_strSkip;
        ASSERT_TRUE(m_config.isValid());
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The program reads its settings, and the print system the user's printer options,
        // from here, not from the user's own folders.
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config.path());
        m_env.remove(QStringLiteral("XDG_CACHE_HOME")); // the cache in the test's home
        m_env.insert(QStringLiteral("HOME"), m_config.path());
    }

    void TearDown() override
    {
        for (const QString& strFile : m_filesToRemove)
            QFile::remove(strFile);
        for (const QString& strQueue : m_queues)
            RunTool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), strQueue});
    }

    // Adds a queue on the virtual PDF printer, with the given lpadmin options; its PDF filter
    // keeps the text of the pages, so that it can be read back.
    void AddQueue(const QString& strQueue, const QStringList& options = {})
    {
        RunTool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), strQueue});
        const CRunResult added =
            RunTool(QStringLiteral("lpadmin"),
                    QStringList{QStringLiteral("-p"), strQueue, QStringLiteral("-v"),
                                QStringLiteral("cups-pdf:/"), QStringLiteral("-E"),
                                QStringLiteral("-m"), s_strModel, QStringLiteral("-o"),
                                QStringLiteral("pdftops-renderer-default=pdftocairo")} +
                        options);
        ASSERT_EQ(added.m_nExit, 0) << added.m_strOut.toStdString();
        m_queues.append(strQueue);
    }

    // Returns the number of pages of the demo file, from its text export with the same settings.
    int DemoPageCount()
    {
        QProcess exporter;
        exporter.setProcessEnvironment(m_env);
        exporter.start(QStringLiteral(BREVOLI_BINARY),
                       {QStringLiteral("--text"), QStringLiteral("-"), DemoFile()});
        EXPECT_TRUE(exporter.waitForFinished(60000));
        return static_cast<int>(exporter.readAllStandardOutput().count('\f')) + 1;
    }

    static QString DemoFile() { return QStringLiteral(BREVOLI_EXAMPLES_DIR "/demo.cpp"); }

    // Prints the demo file with "brevoli /pt" on the queue and returns the PDF that arrives,
    // or an empty text after 90 seconds.
    QString PrintDemoOn(const QString& strQueue)
    {
        const QStringList folders = PdfOutputFolders();
        const QStringList before = PdfFiles(folders);
        // After printing, start-up goes on to the open dialog, which nobody answers here: the
        // program is ended once the job has arrived.
        QProcess brevoli;
        brevoli.setProcessEnvironment(m_env);
        brevoli.start(QStringLiteral(BREVOLI_BINARY), {QStringLiteral("/pt"), DemoFile(), strQueue,
                                                       QStringLiteral("x"), QStringLiteral("x")});
        EXPECT_TRUE(brevoli.waitForStarted(10000));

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
        EXPECT_FALSE(strPdf.isEmpty())
            << "no PDF arrived in " << folders.join(", ").toStdString() << "; program output: "
            << QString::fromUtf8(brevoli.readAllStandardError()).toStdString();
        if (!strPdf.isEmpty())
            m_filesToRemove.append(strPdf);
        return strPdf;
    }

    static std::string s_strSkip;
    static QString s_strModel;
    static std::unique_ptr<CSystemLock> s_pLock;
    static std::unique_ptr<QProcess> s_pScheduler; // set when the suite started the scheduler

    QTemporaryDir m_config;
    QProcessEnvironment m_env;
    QStringList m_queues;
    QStringList m_filesToRemove;
};

std::string PrintQueueTest::s_strSkip;
QString PrintQueueTest::s_strModel;
std::unique_ptr<CSystemLock> PrintQueueTest::s_pLock;
std::unique_ptr<QProcess> PrintQueueTest::s_pScheduler;

int PdfPageCount(const QString& strPdf)
{
    const QString strInfo = RunTool(QStringLiteral("pdfinfo"), {strPdf}).m_strOut;
    return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
        .match(strInfo)
        .captured(1)
        .toInt();
}

QStringList PdfPages(const QString& strPdf)
{
    return RunTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), strPdf, QStringLiteral("-")})
        .m_strOut.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
}
} // namespace

TEST_F(PrintQueueTest, PrintToNamedPrinterReachesThePdfPrinter)
{
    AddQueue(kQueue);
    const int nPages = DemoPageCount();
    const QString strPdf = PrintDemoOn(kQueue);
    ASSERT_FALSE(strPdf.isEmpty());

    EXPECT_EQ(PdfPageCount(strPdf), nPages);
    const QStringList pages = PdfPages(strPdf);
    ASSERT_GE(pages.size(), nPages);
    for (int i = 0; i < nPages; ++i)
    {
        EXPECT_TRUE(pages[i].contains(QStringLiteral("demo.cpp"))) << "page " << i + 1;
        EXPECT_TRUE(pages[i].contains(QStringLiteral("- Page %1 de %2 -").arg(i + 1).arg(nPages)))
            << "page " << i + 1;
    }
}

TEST_F(PrintQueueTest, PrintTakesTheQueuesPaperAndTheUsersCopies)
{
    // A queue whose default paper is Letter, and the user's printer options asking for two
    // copies on it: the pages are laid out on Letter, not on A4 scaled down by the printer.
    const QString strQueue = QStringLiteral("BrevoliLetter");
    AddQueue(strQueue, {QStringLiteral("-o"), QStringLiteral("PageSize=Letter")});
    ASSERT_TRUE(QDir(m_config.path()).mkpath(QStringLiteral(".cups")));
    QFile lpoptions(m_config.filePath(QStringLiteral(".cups/lpoptions")));
    ASSERT_TRUE(lpoptions.open(QIODevice::WriteOnly));
    lpoptions.write("Dest " + strQueue.toLatin1() + " copies=2\n");
    lpoptions.close();

    const int nPages = DemoPageCount();
    const QString strPdf = PrintDemoOn(strQueue);
    ASSERT_FALSE(strPdf.isEmpty());

    const QString strInfo = RunTool(QStringLiteral("pdfinfo"), {strPdf}).m_strOut;
    EXPECT_TRUE(strInfo.contains(QRegularExpression(QStringLiteral("Page size:\\s+612 x 792 pts"))))
        << strInfo.toStdString();
    EXPECT_EQ(PdfPageCount(strPdf), 2 * nPages);
    EXPECT_EQ(PdfPages(strPdf).filter(QStringLiteral("- Page 1 de %1 -").arg(nPages)).size(), 2);

    // The file name that opens the header: its box as the PDF reader finds it, in points from
    // the top-left corner of the sheet.
    const QString strBoxes =
        RunTool(QStringLiteral("pdftotext"),
                {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                 QStringLiteral("-l"), QStringLiteral("1"), strPdf, QStringLiteral("-")})
            .m_strOut;
    const QRegularExpressionMatch box =
        QRegularExpression(QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" "
                                          "xMax=\"[\\d.]+\" yMax=\"([\\d.]+)\">demo\\.cpp<"))
            .match(strBoxes);
    ASSERT_TRUE(box.hasMatch()) << strBoxes.left(2000).toStdString();
    // The header's text is drawn from the top of its line, whose height is the header font's
    // ascent and descent; the reader's box ends at the line's descent.
    const std::optional<QFont> header = CreateBrevoliFont(kFontHeader);
    ASSERT_TRUE(header.has_value());
    QPrinter device(QPrinter::HighResolution);
    device.setOutputFormat(QPrinter::PdfFormat);
    const QFontMetricsF metrics(*header, &device);
    const double dPointsPerPixel = 72.0 / device.resolution();
    const double dTop = box.captured(2).toDouble() - metrics.height() * dPointsPerPixel;
    const double dLeft = box.captured(1).toDouble();
    EXPECT_NEAR(dTop * 20, 720, 10) << "top of the header, in twips from the top edge";
    EXPECT_NEAR(dLeft * 20, 720, 10) << "left of the header, in twips from the left edge";
}
