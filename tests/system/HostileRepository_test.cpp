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
    bool m_bNotAsRoot;         // the row is about permissions, which the superuser passes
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

    // Runs strScript with bash in strFolder; returns its status, -1 when it did not end.
    static int Shell(const QString& strScript, const QString& strFolder)
    {
        QProcess process;
        process.setWorkingDirectory(strFolder);
        process.start(QStringLiteral("bash"), {QStringLiteral("-c"), strScript});
        if (!process.waitForFinished(kRunTimeoutMs))
        {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QTemporaryDir m_dir;
};

TEST_P(HostileRepository, EndsAtOnceNamingTheTrueCause)
{
    const CRepositoryCase& row = GetParam();
    if (row.m_bNotAsRoot && ::geteuid() == 0)
        GTEST_SKIP() << "the superuser reads the repository whatever its permissions";
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_EQ(Shell(QString::fromUtf8(kRepository) + QStringLiteral("; ") +
                        QString::fromUtf8(row.m_pszDamage),
                    m_dir.path()),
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
    const CProcessRun run = RunBrevoliProcess(
        args, strRepository, m_dir.filePath(QStringLiteral("config")), kRunTimeoutMs);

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
