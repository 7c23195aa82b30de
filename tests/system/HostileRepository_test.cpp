// Damaged repositories and revisions that are not revisions, handed to --changed-since of the
// real program: every row must end at once with status 1 and the true cause in French for the
// file at fault, the other files still printed where the fault is theirs alone; never a hang.
#include "support/ui/ProcessRun.h"

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <unistd.h>

namespace
{
// A hang is what these rows are about: a run is killed well before the suite's own limit.
constexpr int kRunTimeoutMs = 20000;

// What starts a command as an unprivileged user, for the rows about permissions when the tests
// run as the superuser, whom permissions do not stop.
const char kAsUser[] = "setpriv";
QStringList AsUserArguments()
{
    return {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
            QStringLiteral("--clear-groups"), QStringLiteral("--")};
}

// a.c and b.c committed twice, sub/c.c once, then all three edited in the working tree, so
// that each is compared with the blob it had.
constexpr char kRepository[] =
    "set -e; git init -q r; cd r; git config user.email a@b; git config user.name t; "
    "mkdir sub; echo 'int a;' >a.c; echo 'int b;' >b.c; echo 'int c;' >sub/c.c; git add .; "
    "git commit -qm 1; echo 'int a2;' >>a.c; git commit -qam 2; "
    "echo 'int a3;' >>a.c; echo 'int b2;' >>b.c; echo 'int c2;' >>sub/c.c; "
    "cut(){ o=.git/objects/$(git rev-parse \"$1\" | sed 's#^..#&/#'); chmod u+w $o; "
    "truncate -s 10 $o; }";

struct CRepositoryCase
{
    const char* m_pszName;
    const char* m_pszDamage;   // a shell line run in the repository after it is made
    const char* m_pszRevision; // null: HEAD; empty: 4,096 letters a
    const char* m_pszFile;     // the file at fault
    const char* m_pszMessage;  // how its message starts
    const char* m_pszPrinted;  // a file still printed, or null when the whole repository fails
    bool m_bUnprivileged;      // the row is about permissions, which the superuser passes: it
                               // is run as an unprivileged user
};

void PrintTo(const CRepositoryCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszName;
}

const CRepositoryCase kCases[] = {
    {"damagedLooseBlob", "cut HEAD:a.c", nullptr, "a.c",
     "Le dépôt git de a.c ne peut être lu : objet endommagé.", "b.c", false},
    {"damagedLooseTree", "cut HEAD:sub", nullptr, "sub/c.c",
     "Le dépôt git de sub/c.c ne peut être lu : objet endommagé.", "a.c", false},
    {"damagedLooseCommit", "cut HEAD", nullptr, "a.c",
     "Le dépôt git de a.c ne peut être lu à la révision « HEAD » : objet endommagé.", nullptr,
     false},
    {"packCutInHalf",
     "git gc -q; p=$(ls .git/objects/pack/*.pack); truncate -s $(($(stat -c %s $p) / 2)) $p",
     nullptr, "a.c", "Le dépôt git de a.c ne peut être lu : objet endommagé (", nullptr, false},
    {"unreadableObjectsFolder", "chmod 000 .git/objects", nullptr, "a.c",
     "Le dépôt git de a.c ne peut être lu à la révision « HEAD » : accès refusé", nullptr, true},
    {"unreadableGitFolder", "chmod 000 .git", nullptr, "a.c",
     "Le dépôt git de a.c ne peut être lu : accès refusé à ", nullptr, true},
    {"pathRevision", "true", "HEAD:a.c", "a.c",
     "« HEAD:a.c » désigne un fichier, pas une révision : a.c ne peut y être comparé.", nullptr,
     false},
    {"revisionOf4096Characters", "true", "", "a.c",
     "La révision « aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa… » est inconnue dans le dépôt de a.c.",
     nullptr, false},
    {"rangeForARevision", "true", "HEAD~1..HEAD", "a.c",
     "« HEAD~1..HEAD » est un intervalle, pas une révision : a.c ne peut être comparé qu'à une "
     "révision.",
     nullptr, false},
};

// In the sanitized run, makes the program started meanwhile record whole stacks of the memory it
// allocates, so that the leak suppressions (scripts/lsan-suppressions.txt) can name the library
// function a leak comes from: libgit2 is built without frame pointers, and the fast unwinder
// stops at its first frame. Elsewhere it changes nothing.
class CWholeLeakStacks
{
public:
    CWholeLeakStacks() : m_old(qgetenv("ASAN_OPTIONS"))
    {
        if (!m_old.isEmpty())
            qputenv("ASAN_OPTIONS", m_old + ":fast_unwind_on_malloc=0");
    }
    ~CWholeLeakStacks()
    {
        if (!m_old.isEmpty())
            qputenv("ASAN_OPTIONS", m_old);
    }
    CWholeLeakStacks(const CWholeLeakStacks&) = delete;
    CWholeLeakStacks& operator=(const CWholeLeakStacks&) = delete;

private:
    QByteArray m_old;
};

class HostileRepository : public ::testing::TestWithParam<CRepositoryCase>
{
protected:
    ~HostileRepository() override
    {
        if (m_dir.isValid())
            Shell(QStringLiteral("chmod -R u+rwx ."), m_dir.path());
    }

    // Starts strProgram with args in strFolder, as the unprivileged user if bAsUser, with env.
    static void Start(QProcess& process, const QString& strProgram, QStringList args,
                      const QString& strFolder, bool bAsUser,
                      const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(strFolder);
        if (bAsUser)
        {
            args.prepend(strProgram);
            args = AsUserArguments() + args;
        }
        process.start(bAsUser ? QString::fromUtf8(kAsUser) : strProgram, args);
    }

    // Waits for process to end; returns whether it did, killing it when it did not.
    static bool Finish(QProcess& process)
    {
        if (process.waitForFinished(kRunTimeoutMs))
            return true;
        process.kill();
        process.waitForFinished();
        return false;
    }

    // Runs strScript with bash in strFolder, as the unprivileged user if bAsUser; returns its
    // status, -1 when it did not end.
    static int Shell(const QString& strScript, const QString& strFolder, bool bAsUser = false)
    {
        QProcess process;
        Start(process, QStringLiteral("bash"), {QStringLiteral("-c"), strScript}, strFolder,
              bAsUser);
        if (!Finish(process))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Returns whether the test's folder could be given to the unprivileged user, who can then
    // run the program there.
    bool GiveFolderToUser()
    {
        return Shell(QStringLiteral("chown nobody:nogroup . && chmod 755 ."), m_dir.path()) == 0 &&
               Shell(
                   QStringLiteral("test -w . && test -x '%1'").arg(QStringLiteral(BREVOLI_BINARY)),
                   m_dir.path(), true) == 0;
    }

    QTemporaryDir m_dir;
};

TEST_P(HostileRepository, EndsAtOnceNamingTheTrueCause)
{
    const CRepositoryCase& row = GetParam();
    ASSERT_TRUE(m_dir.isValid());
    const bool bAsUser = row.m_bUnprivileged && ::geteuid() == 0;
    if (bAsUser && !GiveFolderToUser())
        GTEST_SKIP() << "the superuser reads the repository whatever its permissions, and no "
                        "unprivileged user can be started here";
    ASSERT_EQ(Shell(QString::fromUtf8(kRepository) + QStringLiteral("; ") +
                        QString::fromUtf8(row.m_pszDamage),
                    m_dir.path(), bAsUser),
              0);
    const QString strRepository = m_dir.filePath(QStringLiteral("r"));
    QString strRevision = QStringLiteral("HEAD");
    if (row.m_pszRevision != nullptr)
        strRevision = row.m_pszRevision[0] == '\0' ? QString(4096, QLatin1Char('a'))
                                                   : QString::fromUtf8(row.m_pszRevision);
    QStringList args = {QStringLiteral("--summary"), QStringLiteral("--changed-since"), strRevision,
                        QString::fromUtf8(row.m_pszFile)};
    if (row.m_pszPrinted != nullptr)
        args << QString::fromUtf8(row.m_pszPrinted);
    const CWholeLeakStacks wholeStacks;
    QProcess process;
    Start(process, QStringLiteral(BREVOLI_BINARY), args, strRepository, bAsUser,
          IsolatedEnvironment(strRepository, m_dir.filePath(QStringLiteral("config"))));
    process.closeWriteChannel();
    CProcessRun run;
    run.m_bFinished = Finish(process);
    if (run.m_bFinished && process.exitStatus() == QProcess::NormalExit)
        run.m_nExitCode = process.exitCode();
    run.m_strOut = process.readAllStandardOutput().toStdString();
    run.m_strErr = process.readAllStandardError().toStdString();

    ASSERT_TRUE(run.m_bFinished) << "the comparison hung";
    EXPECT_EQ(run.m_nExitCode, 1);
    EXPECT_TRUE(run.m_strErr.starts_with(row.m_pszMessage)) << run.m_strErr;
    EXPECT_EQ(run.m_strErr.find('\n'), run.m_strErr.size() - 1) << run.m_strErr;
    if (row.m_pszPrinted != nullptr)
    {
        EXPECT_NE(run.m_strOut.find(std::string("Fichier : ") + row.m_pszPrinted),
                  std::string::npos)
            << run.m_strOut;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileRepository, ::testing::ValuesIn(kCases),
                         [](const auto& testInfo)
                         { return std::string(testInfo.param.m_pszName); });
} // namespace
