// --print end to end through a real print scheduler of the suite's own: a scheduler started on
// its own socket and folder (so that it shares nothing with the machine's print system, and the
// suite may run beside another one), queues made from the test printers of tests/data/print,
// the jobs' attributes asked of the scheduler and the documents it kept read back. Skipped,
// with the reason, where the scheduler is not installed or cannot be started.
#include "support/ui/ProcessRun.h"
#include "support/ui/TempHome.h"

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

#include <cups/cups.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// These names also stand inside the expected messages further down, so a change here must be made
// there too. The first queue takes jobs, the second takes no PDF, and the third uses the first
// one's printer but is made to reject jobs.
const QString kLetterQueue = QStringLiteral("BrevoliLetter");
const QString kTextQueue = QStringLiteral("BrevoliText");
const QString kClosedQueue = QStringLiteral("BrevoliClosed");

// The outcome of one helper tool. An exit status of -1 covers a tool that did not start, ran out
// of time or crashed. In the first two cases the text is empty as well, so a caller that only
// searches the text finds nothing.
struct CToolRun
{
    int m_nExit = -1;
    QString m_strOut;
};

// Runs a tool to its end and blocks meanwhile: at most 10 seconds for the start and 60 for the
// run. The output is read only after a finished run, so a tool that is killed leaves no partial
// text.
CToolRun RunTool(const QString& strProgram, const QStringList& args,
                 const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                 const QByteArray& input = {})
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(strProgram, args);
    CToolRun run;
    if (!process.waitForStarted(10000))
        return run;
    // The input is written and the channel closed before the wait, so that a tool reading its
    // standard input meets the end of file instead of waiting until the time limit.
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
    {
        // The wait after the kill lets the process be reaped before the QProcess goes out of
        // scope.
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    // QProcess gives a meaningful exit code only after a normal exit, so a crash is turned into
    // the same -1 as a run that never took place.
    run.m_nExit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Standard error is appended after standard output, so the text does not show the order in
    // which the two were written.
    run.m_strOut =
        QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    return run;
}

// The directory is a macro joined to "/print/" at compile time, so it must be defined as a string
// literal.
QString TestPrinter(const char* pszName)
{
    return QStringLiteral(BREVOLI_TEST_DATA_DIR "/print/") + QString::fromLatin1(pszName);
}

// The attributes of one job as the scheduler gives them, each as text.
struct CJobAttributes
{
    std::map<std::string, std::string> m_values;
    // A missing attribute reads as "(absent)" rather than as an empty text, so that a failed
    // comparison tells it apart from an attribute that is there with an empty value.
    std::string Get(const std::string& strName) const
    {
        const auto it = m_values.find(strName);
        return it != m_values.end() ? it->second : "(absent)";
    }
};

// A scheduler of the suite's own, on a socket in its own folder; the machine's scheduler, if
// any, is not touched.
class CPrivateScheduler
{
public:
    // Returns an empty text once the scheduler answers, or why it could not be started.
    std::string Start()
    {
        if (!m_folder.isValid())
            return "no temporary folder";
        // The filters and the back end run as the print system's own user, which must reach
        // the folder.
        ::chmod(m_folder.path().toLocal8Bit().constData(), 0755);
        // These are the folders that the two configuration files and the error log path below rely
        // on. They are made before the daemon starts, and their names must stay in step with
        // cups-files.conf.
        for (const char* pszFolder : {"spool", "cache", "state", "tmp", "log"})
            QDir(m_folder.path()).mkpath(QString::fromLatin1(pszFolder));
        const QString strRoot = m_folder.path();
        // Listening on the socket alone opens no network port. PreserveJobFiles keeps the
        // documents that JobDocument() points to, and PreserveJobHistory keeps finished jobs
        // visible to JobAttributes() and Jobs(). The policy asks for no authentication, so that
        // lpadmin and cupsreject run without a password prompt.
        WriteFile(QStringLiteral("cupsd.conf"),
                  "Listen " + Socket().toLocal8Bit() +
                      "\nLogLevel warn\nBrowsing Off\nWebInterface No\nDefaultAuthType None\n"
                      "PreserveJobFiles Yes\nPreserveJobHistory Yes\n"
                      "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                      "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n");
        const QByteArray root = strRoot.toLocal8Bit();
        WriteFile(QStringLiteral("cups-files.conf"),
                  "ServerRoot " + root + "\nRequestRoot " + root + "/spool\nCacheDir " + root +
                      "/cache\nStateDir " + root + "/state\nTempDir " + root + "/tmp\nErrorLog " +
                      root + "/log/error_log\nAccessLog " + root + "/log/access_log\nPageLog " +
                      root + "/log/page_log\nFileDevice Yes\nSandboxing Relaxed\n");
        m_process = std::make_unique<QProcess>();
        // With the channels merged, the single readAll() in the failure message below collects
        // both standard output and standard error.
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        // The -f option keeps cupsd in the foreground. Without it the daemon would detach, and
        // m_process would no longer be the process whose state is watched here and which Stop()
        // terminates.
        m_process->start(Cupsd(),
                         {QStringLiteral("-f"), QStringLiteral("-c"),
                          m_folder.filePath(QStringLiteral("cupsd.conf")), QStringLiteral("-s"),
                          m_folder.filePath(QStringLiteral("cups-files.conf"))});
        QElapsedTimer timer;
        timer.start();
        // Asks again every 100 ms until the scheduler answers, 15 seconds have passed or cupsd has
        // exited, for instance over its configuration. The time is checked only between probes,
        // and a probe is itself a run of lpstat, so the wait can last somewhat longer.
        while (!Running() && timer.elapsed() < 15000 && m_process->state() != QProcess::NotRunning)
            QThread::msleep(100);
        // The loop ends for any of three reasons, so the scheduler is asked once more to tell
        // success from failure.
        if (!Running())
        {
            // The log may not exist if the daemon ended early. It then counts as empty, and the
            // reason holds only what the process itself wrote.
            QFile log(m_folder.filePath(QStringLiteral("log/error_log")));
            const QByteArray logged = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
            return "the scheduler did not start: " +
                   QString::fromUtf8(m_process->readAll() + logged).toStdString();
        }
        return {};
    }

    // Can be called more than once: without a process it does nothing. The daemon is first asked
    // to end and is killed only after 10 seconds. The folder stays, so Socket() still gives the
    // same path afterwards.
    void Stop()
    {
        if (!m_process)
            return;
        m_process->terminate();
        if (!m_process->waitForFinished(10000))
            m_process->kill();
        m_process->waitForFinished(5000);
        m_process.reset();
    }

    // The daemon is ended here, before the members are destroyed, so that its folder is not
    // removed while it still runs.
    ~CPrivateScheduler() { Stop(); }

    // Daemons often live in a folder that is not on the PATH, hence the fixed path as a second
    // choice. That path is returned without a check that it exists; SetUpTestSuite() makes that
    // check before Start() is called.
    static QString Cupsd()
    {
        const QString strFound = QStandardPaths::findExecutable(QStringLiteral("cupsd"));
        return !strFound.isEmpty() ? strFound : QStringLiteral("/usr/sbin/cupsd");
    }

    // An absolute path, which the CUPS client library takes for a local socket and not for a host
    // name. The Listen line, CUPS_SERVER and Request() all use this one value, so that daemon and
    // clients meet at the same place.
    QString Socket() const { return m_folder.filePath(QStringLiteral("cups.sock")); }
    QString Folder() const { return m_folder.path(); }

    // Returns the environment of a client of this scheduler: its socket, and the machine's
    // own client settings and options left out.
    QProcessEnvironment ClientEnvironment(QProcessEnvironment env) const
    {
        env.insert(QStringLiteral("CUPS_SERVER"), Socket());
        env.insert(QStringLiteral("CUPS_SERVERROOT"), m_folder.path());
        // Either variable would name a default queue. If they were inherited, the cases without a
        // default queue would depend on the machine. A test that needs one adds it after this
        // call.
        env.remove(QStringLiteral("LPDEST"));
        env.remove(QStringLiteral("PRINTER"));
        return env;
    }

    // The answer is read from the text of lpstat, not from its exit status. When lpstat cannot
    // run, the text is empty and the scheduler counts as not running.
    bool Running() const
    {
        return RunTool(QStringLiteral("lpstat"), {QStringLiteral("-r")},
                       ClientEnvironment(QProcessEnvironment::systemEnvironment()))
            .m_strOut.contains(QStringLiteral("scheduler is running"));
    }

    // Runs an administration tool (lpadmin, cupsreject) on this scheduler.
    CToolRun Admin(const QString& strTool, const QStringList& args) const
    {
        return RunTool(strTool, args, ClientEnvironment(QProcessEnvironment::systemEnvironment()));
    }

    // Returns the attributes of job nJob, or nothing when the scheduler does not know it.
    std::optional<CJobAttributes> JobAttributes(int nJob) const
    {
        // The address names the server and not a queue; together with job-id it designates the job
        // whatever its queue. It is only part of the request: the connection itself goes through
        // the private socket.
        ipp_t* pRequest = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
        ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                     "ipp://localhost/");
        ippAddInteger(pRequest, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", nJob);
        ipp_t* pResponse = Request(pRequest);
        if (pResponse == nullptr)
            return std::nullopt;
        CJobAttributes attributes;
        for (ipp_attribute_t* pAttr = ippFirstAttribute(pResponse); pAttr != nullptr;
             pAttr = ippNextAttribute(pResponse))
        {
            // The response also carries the operation's own attributes, and separators between
            // groups, which have no name. Only named attributes of the job group are kept.
            if (ippGetGroupTag(pAttr) != IPP_TAG_JOB || ippGetName(pAttr) == nullptr)
                continue;
            char szValue[1024];
            // The value is written as text, the number 2 becoming "2", and is cut to fit the
            // buffer if it is longer than 1023 bytes.
            ippAttributeString(pAttr, szValue, sizeof szValue);
            attributes.m_values[ippGetName(pAttr)] = szValue;
        }
        // Names and values were copied into strings above, so nothing returned points into the
        // response once it is freed.
        ippDelete(pResponse);
        return attributes;
    }

    // Returns the numbers of every job the scheduler has had, done or not.
    std::vector<int> Jobs() const
    {
        // The numbers come in the order in which the scheduler lists the jobs. An empty list
        // stands for no job as well as for a request that failed.
        ipp_t* pRequest = ippNewRequest(IPP_OP_GET_JOBS);
        ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                     "ipp://localhost/");
        // Without this, IPP lists only the jobs that are not completed, and a job printed quickly
        // would be missing from the counts the tests compare.
        ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
        std::vector<int> jobs;
        if (ipp_t* pResponse = Request(pRequest))
        {
            // Each job in the response has its own job-id. The search position is kept inside the
            // response, so the loop must not search it for anything else meanwhile.
            for (ipp_attribute_t* pAttr = ippFindAttribute(pResponse, "job-id", IPP_TAG_INTEGER);
                 pAttr != nullptr;
                 pAttr = ippFindNextAttribute(pResponse, "job-id", IPP_TAG_INTEGER))
                jobs.push_back(ippGetInteger(pAttr, 0));
            ippDelete(pResponse);
        }
        return jobs;
    }

    // Returns the path of the document the scheduler kept of job nJob.
    QString JobDocument(int nJob) const
    {
        // The number is padded with zeros to five digits, and the suffix designates the job's
        // first document: job 7 gives "spool/d00007-001".
        return m_folder.filePath(QStringLiteral("spool/d%1-001").arg(nJob, 5, 10, QChar('0')));
    }

private:
    // A file that cannot be opened is recorded as a test failure, but the caller goes on. The file
    // is flushed and closed on return, so the daemon started later reads it whole.
    void WriteFile(const QString& strName, const QByteArray& bytes) const
    {
        QFile file(m_folder.filePath(strName));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Sends the request (taken) and returns the response when it succeeded, or null.
    ipp_t* Request(ipp_t* pRequest) const
    {
        // Each request has a connection of its own, closed before returning, so no connection is
        // left from one call to the next. The caller must free a response that is not null with
        // ippDelete().
        ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                     cupsUser());
        // Because the host is a socket path, the port plays no part. The connection is blocking
        // and gives up after 10000 ms.
        http_t* pHttp = httpConnect2(Socket().toLocal8Bit().constData(), ippPort(), nullptr,
                                     AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 10000, nullptr);
        if (pHttp == nullptr)
        {
            // cupsDoRequest() frees the request it is given. On this path it is not reached, so
            // the request must be freed here.
            ippDelete(pRequest);
            return nullptr;
        }
        ipp_t* pResponse = cupsDoRequest(pHttp, pRequest, "/");
        httpClose(pHttp);
        // The successful IPP statuses are the lowest values, up to this one. A higher status, such
        // as "not found" for an unknown job, gives null just as a failed connection does.
        if (pResponse != nullptr && ippGetStatusCode(pResponse) > IPP_STATUS_OK_CONFLICTING)
        {
            ippDelete(pResponse);
            return nullptr;
        }
        return pResponse;
    }

    // The short template under /tmp helps the path of cups.sock stay within the 108 bytes Linux
    // allows for a socket address, which a long TMPDIR could exceed.
    QTemporaryDir m_folder{QStringLiteral("/tmp/brevoli-print-test-XXXXXX")};
    // Null before Start() and after Stop(), which is what Stop() tests.
    std::unique_ptr<QProcess> m_process;
};

// The scheduler is shared by the whole suite, while each test has a home of its own. Jobs
// therefore pile up from test to test, and a test must compare with the list it took beforehand
// rather than expect fixed numbers.
class BatchPrintTest : public ::testing::Test
{
protected:
    // Only notes why the suite cannot run; SetUp() then skips each test with that reason. The
    // checks go from the cheapest to the start of the daemon, and the first that fails ends the
    // setup.
    static void SetUpTestSuite()
    {
        s_strSkip.clear();
        for (const char* pszTool : {"lpstat", "lpadmin", "cupsreject", "pdfinfo", "pdftotext"})
        {
            // Administration tools may be installed in /usr/sbin without that folder being on the
            // PATH, so both places are tried.
            if (QStandardPaths::findExecutable(QString::fromLatin1(pszTool)).isEmpty() &&
                !QFileInfo::exists(QStringLiteral("/usr/sbin/") + QString::fromLatin1(pszTool)))
            {
                s_strSkip = std::string(pszTool) + " is not installed (packages cups, "
                                                   "cups-client, poppler-utils)";
                return;
            }
        }
        if (!QFileInfo::exists(CPrivateScheduler::Cupsd()))
        {
            s_strSkip = "cupsd is not installed (package cups-daemon)";
            return;
        }
        if (::geteuid() != 0)
        {
            s_strSkip = "only root can start a print scheduler of its own here";
            return;
        }
        s_pScheduler = std::make_unique<CPrivateScheduler>();
        // Start() returns an empty text on success, so its result serves directly as the reason
        // for skipping.
        s_strSkip = s_pScheduler->Start();
        if (!s_strSkip.empty())
            return;
        // The test printers write what they print into the scheduler's folder.
        const QString strOut = s_pScheduler->Folder() + QStringLiteral("/printed-");
        // Each queue writes to its own file: BrevoliText, for example, prints into
        // "printed-BrevoliText".
        const struct
        {
            QString m_strQueue;
            const char* m_pszPrinter;
        } queues[] = {{kLetterQueue, "letter-two-sided.ppd"},
                      {kTextQueue, "text-only.ppd"},
                      {kClosedQueue, "letter-two-sided.ppd"}};
        for (const auto& queue : queues)
        {
            // The place of -E matters: after -p it enables the queue and makes it accept jobs,
            // while before -p it would ask for an encrypted connection.
            const CToolRun added = s_pScheduler->Admin(
                QStringLiteral("lpadmin"),
                {QStringLiteral("-p"), queue.m_strQueue, QStringLiteral("-E"), QStringLiteral("-v"),
                 QStringLiteral("file://") + strOut + queue.m_strQueue, QStringLiteral("-P"),
                 TestPrinter(queue.m_pszPrinter)});
            if (added.m_nExit != 0)
            {
                s_strSkip = "the test queue could not be made: " + added.m_strOut.toStdString();
                return;
            }
        }
        // This has to follow the creation of the queue, since -E above makes it accept jobs.
        s_pScheduler->Admin(QStringLiteral("cupsreject"), {kClosedQueue});
    }

    static void TearDownTestSuite() { s_pScheduler.reset(); }

    void SetUp() override
    {
        if (!s_strSkip.empty())
            GTEST_SKIP() << s_strSkip;
        // The program's TMPDIR points to this folder, so it must exist before the first run.
        // ExpectNoTemporaryFileLeft() looks into it afterwards.
        ASSERT_TRUE(QDir(m_home.Path({})).mkpath(QStringLiteral("tmp")));
    }

    // Runs the program as a script would: no display, the test's home, the suite's scheduler,
    // temporary files in the home's "tmp".
    CProcessRun Brevoli(const QStringList& args, const QByteArray& input = {},
                        const QString& strServer = {},
                        const std::vector<std::pair<QString, QString>>& variables = {})
    {
        // The environment is built in layers, and the order counts. ClientEnvironment() removes
        // LPDEST and PRINTER, so a test's own variables must come after it. TMPDIR and LC_ALL are
        // set last, so that no test variable replaces them.
        QProcessEnvironment env = s_pScheduler->ClientEnvironment(
            IsolatedEnvironment(m_home.Path({}), m_home.ConfigDir()));
        if (!strServer.isEmpty())
            env.insert(QStringLiteral("CUPS_SERVER"), strServer);
        for (const auto& [strName, strValue] : variables)
            env.insert(strName, strValue);
        env.insert(QStringLiteral("TMPDIR"), m_home.Path(QStringLiteral("tmp")));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        QProcess process;
        process.setProcessEnvironment(env);
        // Relative names such as "absent.cpp" or "demo.cpp" are looked up from the test's home.
        process.setWorkingDirectory(m_home.Path({}));
        process.start(QStringLiteral(BREVOLI_BINARY), args);
        CProcessRun run;
        if (!process.waitForStarted(10000))
            return run;
        process.write(input);
        // Closed even when there is no input, so that a "-" among the arguments reads an empty
        // source instead of blocking.
        process.closeWriteChannel();
        if (!process.waitForFinished(60000))
        {
            process.kill();
            process.waitForFinished();
            return run;
        }
        run.m_bFinished = true;
        run.m_nExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.m_strOut = process.readAllStandardOutput().toStdString();
        run.m_strErr = process.readAllStandardError().toStdString();
        return run;
    }

    // Returns the number of the job that the program's line on standard output names, or 0.
    static int SentJob(const CProcessRun& run)
    {
        // The line must stand at the very start of the output: "Travail 12 envoyé à l'imprimante…"
        // gives 12. Job numbers start at 1, so 0 is free to mean that no job was sent.
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^Travail (\\d+) envoyé à l'imprimante"))
                .match(QString::fromStdString(run.m_strOut));
        return match.hasMatch() ? match.captured(1).toInt() : 0;
    }

    static QString Demo() { return QStringLiteral(BREVOLI_EXAMPLES_DIR "/demo.cpp"); }

    // Returns the number of pages of the file's text export, made with the same settings.
    int TextPageCount(const QStringList& files, const QByteArray& input = {})
    {
        const CProcessRun run =
            Brevoli(QStringList{QStringLiteral("--text"), QStringLiteral("-")} + files, input);
        EXPECT_EQ(run.m_nExitCode, 0);
        // Form feeds separate the pages, so there is one fewer than there are pages: two of them
        // make three pages. An empty output would count as one page.
        return static_cast<int>(std::count(run.m_strOut.begin(), run.m_strOut.end(), '\f')) + 1;
    }

    // Hidden entries and folders count as well. The check sees only what was written through
    // TMPDIR, which Brevoli() points here.
    void ExpectNoTemporaryFileLeft()
    {
        EXPECT_TRUE(QDir(m_home.Path(QStringLiteral("tmp")))
                        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                        .isEmpty());
    }

    // Empty as long as the suite can run; any other text makes SetUp() skip the test.
    static std::string s_strSkip;
    static std::unique_ptr<CPrivateScheduler> s_pScheduler;
    CTempHome m_home;
};

std::string BatchPrintTest::s_strSkip;
std::unique_ptr<CPrivateScheduler> BatchPrintTest::s_pScheduler;

QString PdfInfo(const QString& strPdf)
{
    return RunTool(QStringLiteral("pdfinfo"), {strPdf}).m_strOut;
}

// Returns 0 when pdfinfo fails or prints no page count, since the missing capture is an empty
// text.
int PdfPageCount(const QString& strPdf)
{
    return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
        .match(PdfInfo(strPdf))
        .captured(1)
        .toInt();
}

// pdftotext ends each page with a form feed, so the split leaves one empty item at the end: three
// pages give four items. This is why callers check for at least the number of pages.
QStringList PdfPages(const QString& strPdf)
{
    return RunTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), strPdf, QStringLiteral("-")})
        .m_strOut.split(QLatin1Char('\f'));
}

// A word of a page and its box, in points from the top-left corner of the sheet.
struct CWordBox
{
    QString m_strWord;
    double m_dLeft;
    double m_dTop;
};

// Reads the word elements that pdftotext -bbox prints, in their order. A word with xMin="36.0" and
// yMin="40.5" around demo.cpp becomes {demo.cpp, 36.0, 40.5}. The text is taken as it stands in
// the markup, with characters such as < still escaped; that does no harm when two lists made this
// way are compared.
std::vector<CWordBox> FirstPageWords(const QString& strPdf)
{
    const QString strBoxes =
        RunTool(QStringLiteral("pdftotext"),
                {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                 QStringLiteral("-l"), QStringLiteral("1"), strPdf, QStringLiteral("-")})
            .m_strOut;
    std::vector<CWordBox> words;
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" "
                                          "xMax=\"[\\d.]+\" yMax=\"[\\d.]+\">([^<]*)<"))
            .globalMatch(strBoxes);
    while (it.hasNext())
    {
        const QRegularExpressionMatch match = it.next();
        words.push_back(
            {match.captured(3), match.captured(1).toDouble(), match.captured(2).toDouble()});
    }
    return words;
}
} // namespace

TEST_F(BatchPrintTest, OneJobWithTheQueuesPaperAndSidesAndTheCopiesAsked)
{
    // Earlier tests may have left jobs on the shared scheduler, so only the difference counts.
    const std::vector<int> before = s_pScheduler->Jobs();
    // Neither paper nor sides are given, so the Letter paper and the two-sided printing expected
    // below have to come from the queue.
    const CProcessRun run = Brevoli({QStringLiteral("--print"), kLetterQueue, Demo(),
                                     QStringLiteral("--copies"), QStringLiteral("2")});
    ASSERT_EQ(run.m_nExitCode, 0) << run.m_strErr;
    // Nothing is said but the notice of the demo's lines that run past the page.
    EXPECT_TRUE(std::regex_match(
        run.m_strErr, std::regex("([0-9]+ lignes? d\xC3\xA9passen?t? la largeur de la page [^\n]* "
                                 "--wrap [^\n]*\n)?")))
        << run.m_strErr;
    const int nJob = SentJob(run);
    ASSERT_GT(nJob, 0) << run.m_strOut;
    const int nPages = TextPageCount({Demo()});
    // The expected text has "pages" in the plural, so demo.cpp must fill more than one page.
    EXPECT_EQ(run.m_strOut, "Travail " + std::to_string(nJob) +
                                " envoyé à l'imprimante « BrevoliLetter » : " +
                                std::to_string(nPages) + " pages, 2 exemplaires.\n");
    EXPECT_EQ(s_pScheduler->Jobs().size(), before.size() + 1) << "one job, no more";

    const std::optional<CJobAttributes> job = s_pScheduler->JobAttributes(nJob);
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(job->Get("copies"), "2");
    EXPECT_EQ(job->Get("sides"), "two-sided-long-edge");
    EXPECT_EQ(job->Get("media"), "na_letter_8.5x11in");
    EXPECT_EQ(job->Get("document-format-supplied"), "application/pdf");
    EXPECT_EQ(job->Get("job-name"), "demo.cpp");

    // The document is the PDF export's on Letter: its pages, its paper, its words where
    // --pdf --paper letter puts them.
    const QString strDocument = s_pScheduler->JobDocument(nJob);
    // The document holds its pages once although two copies were asked: the copies are left to the
    // scheduler through the "copies" attribute checked above.
    EXPECT_EQ(PdfPageCount(strDocument), nPages);
    EXPECT_TRUE(PdfInfo(strDocument)
                    .contains(QRegularExpression(QStringLiteral("Page size:\\s+612 x 792 pts"))))
        << PdfInfo(strDocument).toStdString();
    const QStringList pages = PdfPages(strDocument);
    // Keeps the loop below from reading past the end of the list if the text could not be
    // extracted.
    ASSERT_GE(pages.size(), nPages);
    for (int i = 0; i < nPages; ++i)
    {
        EXPECT_TRUE(pages[i].contains(QStringLiteral("demo.cpp"))) << "page " << i + 1;
        EXPECT_TRUE(pages[i].contains(QStringLiteral("- Page %1 de %2 -").arg(i + 1).arg(nPages)))
            << "page " << i + 1;
    }
    EXPECT_TRUE(pages[0].contains(QStringLiteral("carnet de stock d'un petit atelier")));

    const QString strExport = m_home.Path(QStringLiteral("letter.pdf"));
    ASSERT_EQ(Brevoli({QStringLiteral("--pdf"), strExport, QStringLiteral("--paper"),
                       QStringLiteral("letter"), Demo()})
                  .m_nExitCode,
              0);
    const std::vector<CWordBox> printed = FirstPageWords(strDocument);
    const std::vector<CWordBox> exported = FirstPageWords(strExport);
    // Two failed extractions would give two empty lists, which are equal. Asking for more than 20
    // words keeps the comparison from passing on nothing.
    ASSERT_GT(printed.size(), 20U);
    // The loop below uses one index for both lists, so it needs them to have the same length.
    ASSERT_EQ(printed.size(), exported.size());
    // The header's file name opens the page at the margin of half an inch.
    EXPECT_EQ(printed[0].m_strWord, QStringLiteral("demo.cpp"));
    // A point is 20 twips, so half an inch, 36 points, is 720 twips. The tolerance of 10 twips is
    // half a point.
    EXPECT_NEAR(printed[0].m_dLeft * 20, 720, 10) << "left of the header, in twips";
    for (std::size_t i = 0; i < printed.size(); ++i)
    {
        // The date of the header may differ by a second; its place may not.
        EXPECT_NEAR(printed[i].m_dLeft, exported[i].m_dLeft, 0.5) << i;
        EXPECT_NEAR(printed[i].m_dTop, exported[i].m_dTop, 0.5) << i;
        // Words with a digit are compared by place only, because the time in the header can change
        // between the two runs.
        if (!printed[i].m_strWord.contains(QRegularExpression(QStringLiteral("\\d"))))
        {
            EXPECT_EQ(printed[i].m_strWord, exported[i].m_strWord) << i;
        }
    }
    ExpectNoTemporaryFileLeft();
}

TEST_F(BatchPrintTest, SeveralFilesAndStandardInputMakeOneJobOnTheDefaultQueue)
{
    // The user's default queue, as lpoptions -d writes it.
    ASSERT_TRUE(QDir(m_home.Path({})).mkpath(QStringLiteral(".cups")));
    m_home.Write(QStringLiteral(".cups/lpoptions"), "Default BrevoliLetter\n");
    const QByteArray input = "int depuis_l_entree_standard;\n";
    // No queue is named, and LPDEST and PRINTER are absent, so the job can only reach the queue
    // through the file written above. --print comes last because an argument after it would be
    // taken for the queue's name.
    const CProcessRun run =
        Brevoli({Demo(), QStringLiteral("-"), QStringLiteral("--print")}, input);
    ASSERT_EQ(run.m_nExitCode, 0) << run.m_strErr;
    const int nJob = SentJob(run);
    ASSERT_GT(nJob, 0) << run.m_strOut;
    const std::optional<CJobAttributes> job = s_pScheduler->JobAttributes(nJob);
    ASSERT_TRUE(job.has_value());
    // The files' titles: the demo by its path from the folder or repository it is in.
    EXPECT_TRUE(job->Get("job-name").ends_with("demo.cpp, -")) << job->Get("job-name");
    EXPECT_EQ(job->Get("sides"), "two-sided-long-edge");

    // Printed on both sides, the second file starts on a sheet of its own: after a blank page
    // when the first ends on the front of one.
    const int nDemoPages = TextPageCount({Demo()});
    // The remainder adds the blank page and the last 1 is the single page of the standard input. A
    // demo of 3 pages gives 3 + 1 + 1 = 5, and one of 4 pages gives 4 + 0 + 1 = 5 too.
    const int nPages = nDemoPages + nDemoPages % 2 + 1;
    const QString strDocument = s_pScheduler->JobDocument(nJob);
    EXPECT_EQ(PdfPageCount(strDocument), nPages);
    const QStringList pages = PdfPages(strDocument);
    ASSERT_GE(pages.size(), nPages);
    EXPECT_TRUE(pages[nPages - 1].contains(QStringLiteral("int depuis_l_entree_standard;")));
    // The full stop right after "pages" shows that a single copy is not mentioned, unlike the "2
    // exemplaires" of the previous test.
    EXPECT_NE(run.m_strOut.find(" : " + std::to_string(nPages) + " pages."), std::string::npos)
        << run.m_strOut;

    // Asked for one side, the files follow each other.
    const CProcessRun oneSided = Brevoli(
        {QStringLiteral("-P"), kLetterQueue, QStringLiteral("--sides"), QStringLiteral("one-sided"),
         QStringLiteral("--paper"), QStringLiteral("a4"), Demo(), QStringLiteral("-")},
        input);
    ASSERT_EQ(oneSided.m_nExitCode, 0) << oneSided.m_strErr;
    const int nOneSidedJob = SentJob(oneSided);
    const std::optional<CJobAttributes> oneSidedJob = s_pScheduler->JobAttributes(nOneSidedJob);
    ASSERT_TRUE(oneSidedJob.has_value());
    EXPECT_EQ(oneSidedJob->Get("sides"), "one-sided");
    EXPECT_EQ(oneSidedJob->Get("media"), "iso_a4_210x297mm");
    const QString strOneSided = s_pScheduler->JobDocument(nOneSidedJob);
    EXPECT_EQ(PdfPageCount(strOneSided), TextPageCount({Demo(), QStringLiteral("-")}, input));
    EXPECT_TRUE(PdfInfo(strOneSided)
                    .contains(QRegularExpression(QStringLiteral("Page size:\\s+595 x 842 pts"))));

    // A file that cannot be read is said and left out; the others are printed, and the status
    // says that not everything was.
    const CProcessRun partly =
        Brevoli({QStringLiteral("-P"), kLetterQueue, Demo(), QStringLiteral("absent.cpp"),
                 QStringLiteral("--pages"), QStringLiteral("2-3")});
    EXPECT_EQ(partly.m_nExitCode, 1);
    EXPECT_NE(partly.m_strErr.find("absent.cpp"), std::string::npos) << partly.m_strErr;
    const int nPartlyJob = SentJob(partly);
    ASSERT_GT(nPartlyJob, 0) << partly.m_strOut;
    EXPECT_EQ(s_pScheduler->JobAttributes(nPartlyJob)->Get("job-name"), "demo.cpp");
    const QStringList partlyPages = PdfPages(s_pScheduler->JobDocument(nPartlyJob));
    // The range 2-3 keeps two pages of the demo, and the unreadable file adds none.
    EXPECT_EQ(PdfPageCount(s_pScheduler->JobDocument(nPartlyJob)), 2);
    ASSERT_GE(partlyPages.size(), 1);
    // A selected page keeps its number and the total of the whole listing: the first sheet says
    // page 2, not page 1 of 2.
    EXPECT_TRUE(partlyPages[0].contains(QStringLiteral("- Page 2 de %1 -").arg(nDemoPages)));
    ExpectNoTemporaryFileLeft();
}

TEST_F(BatchPrintTest, AJobThatCannotBePrintedSaysWhyAndPrintsNothing)
{
    // A file of the working folder whose name a queue could have.
    ASSERT_TRUE(QFile::copy(Demo(), m_home.Path(QStringLiteral("demo.cpp"))));
    // One failing command. Each text of m_expected must be found somewhere in standard error, in
    // any order, so a row can check just the parts that matter.
    struct CCase
    {
        const char* m_pszIntent;
        QStringList m_args;
        QString m_strServer; // empty: the suite's scheduler
        std::vector<const char*> m_expected;
        // 1 when the job could not be printed, 2 when the queue name given on the command line is
        // not a valid name. The same kind of bad name coming from LPDEST gives 1.
        int m_nExit = 1;
        std::vector<std::pair<QString, QString>> m_variables = {};
    };
    const std::vector<CCase> cases = {
        {"unknown queue",
         {QStringLiteral("--print"), QStringLiteral("Absente"), Demo()},
         {},
         {"L'imprimante « Absente » n'existe pas.", "Imprimantes disponibles : ", "BrevoliLetter",
          "Rien n'a été imprimé."}},
        {"a file taken for the queue",
         {QStringLiteral("--print"), QStringLiteral("demo.cpp"), QStringLiteral("-")},
         {},
         {"n'existe pas.", "demo.cpp » est un fichier : pour imprimer sur l'imprimante par "
                           "défaut, placez --print après les fichiers"}},
        {"a path taken for the queue is no queue's name, and said to be a file",
         {QStringLiteral("--print"), Demo(), QStringLiteral("-")},
         {},
         {"n'est pas un nom d'imprimante", "demo.cpp » est un fichier : pour imprimer sur "
                                           "l'imprimante par défaut"},
         2},
        {"a climbing instance does not print on the queue before it",
         {QStringLiteral("--print=") + kLetterQueue + QStringLiteral("/../") + kTextQueue, Demo()},
         {},
         {"« BrevoliLetter/../BrevoliText » n'est pas un nom d'imprimante", "Rien n'a été "
                                                                            "imprimé."},
         2},
        {"a name with a space",
         {QStringLiteral("-P"), QStringLiteral("Brevoli Letter"), Demo()},
         {},
         {"« Brevoli Letter » n'est pas un nom d'imprimante"},
         2},
        {"the queue LPDEST names does not exist",
         {QStringLiteral("--print"), Demo()},
         {},
         {"L'imprimante « nosuch » désignée par la variable LPDEST n'existe pas.", "BrevoliLetter",
          "Rien n'a été imprimé."},
         1,
         {{QStringLiteral("LPDEST"), QStringLiteral("nosuch")}}},
        {"the queue PRINTER names does not exist",
         {QStringLiteral("--print"), Demo()},
         {},
         {"L'imprimante « nosuch » désignée par la variable PRINTER n'existe pas."},
         1,
         {{QStringLiteral("PRINTER"), QStringLiteral("nosuch")}}},
        {"LPDEST with a climbing instance",
         {QStringLiteral("--print"), Demo()},
         {},
         {"« BrevoliLetter/../x » (variable LPDEST) n'est pas un nom d'imprimante"},
         1,
         {{QStringLiteral("LPDEST"), QStringLiteral("BrevoliLetter/../x")}}},
        {"no default queue",
         {QStringLiteral("--print"), Demo()},
         {},
         {"Aucune imprimante par défaut n'est définie", "BrevoliText", "Rien n'a été imprimé."}},
        {"a queue that takes no PDF says what it takes",
         {QStringLiteral("-P"), kTextQueue, Demo()},
         {},
         {"L'imprimante « BrevoliText » n'accepte pas les documents PDF ; elle accepte : ",
          "text/plain", "Rien n'a été imprimé."}},
        {"a queue that refuses jobs",
         {QStringLiteral("--print=") + kClosedQueue, Demo()},
         {},
         {"Le service d'impression a refusé le travail pour l'imprimante « BrevoliClosed »",
          "Rien n'a été imprimé."}},
        {"no scheduler on the socket",
         {QStringLiteral("--print"), kLetterQueue, Demo()},
         s_pScheduler->Folder() + QStringLiteral("/absent.sock"),
         {"Le service d'impression ne répond pas", "absent.sock", "Rien n'a été imprimé."}},
    };
    for (const CCase& c : cases)
    {
        // Taken anew for each row. The list always comes from the suite's scheduler, even in the
        // row that sends the program to a socket that does not exist.
        const std::vector<int> before = s_pScheduler->Jobs();
        const CProcessRun run = Brevoli(c.m_args, {}, c.m_strServer, c.m_variables);
        EXPECT_EQ(run.m_nExitCode, c.m_nExit) << c.m_pszIntent;
        EXPECT_EQ(run.m_strOut, "") << c.m_pszIntent;
        // The checks in this loop do not stop the test, so one run reports each failing row, named
        // by its intent.
        for (const char* pszPart : c.m_expected)
            EXPECT_NE(run.m_strErr.find(pszPart), std::string::npos)
                << c.m_pszIntent << ": " << run.m_strErr;
        // The whole lists are compared, and they include finished jobs, so a job that was created
        // and then cancelled would show as well.
        EXPECT_EQ(s_pScheduler->Jobs(), before) << c.m_pszIntent;
        ExpectNoTemporaryFileLeft();
    }
}

TEST_F(BatchPrintTest, AStoppedSchedulerIsSaidAsSuch)
{
    // This stops the scheduler the whole suite shares, and nothing starts it again. SetUp() would
    // not skip a later test, as the reason for skipping stays empty, so this test has to remain
    // the last one.
    s_pScheduler->Stop();
    const CProcessRun run = Brevoli({QStringLiteral("--print"), kLetterQueue, Demo()});
    EXPECT_EQ(run.m_nExitCode, 1);
    EXPECT_EQ(run.m_strOut, "");
    // The message must name the socket. Its path can still be asked for here because Stop() ends
    // only the process and keeps the folder.
    EXPECT_NE(run.m_strErr.find("Le service d'impression ne répond pas (" +
                                s_pScheduler->Socket().toStdString() + ") : est-il démarré ?"),
              std::string::npos)
        << run.m_strErr;
    ExpectNoTemporaryFileLeft();
}
