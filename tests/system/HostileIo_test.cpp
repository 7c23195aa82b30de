// Outputs and inputs as a hostile or unlucky user hands them to the real program: links that
// loop or lead back to the source, folders reached through links, pipes, devices, a full disk,
// a folder another user can write; pipes and endless devices as the source, too little memory,
// a settings file that is a FIFO. Every row checks that the source and the old output are
// byte for byte as they were, unless the row is meant to replace that output, and that no
// temporary file is left behind.
#include "app/qt/QtProfileStore.h"
#include "core/listing/BrevoliDoc.h"
#include "core/listing/SourceFile.h"
#include "support/core/ProcessLimits.h"
#include "support/ui/AppFixture.h"
#include "support/ui/ProcessRun.h"
#include "ui/platform/FileName.h"
#include "ui/platform/Printer.h"
#include "ui/shell/BrevoliApp.h"
#include "ui/shell/BrevoliView.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const QByteArray kOldOutput = "ancienne sortie, à garder\n";

QByteArray ReadAll(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a run of a shell script did.
struct CScriptRun
{
    bool m_bFinished = false;
    int m_nExitCode = -1;
    QByteArray m_out;
    QByteArray m_err;
};

// A folder with the source src.cpp and an old output old.out, where scripts run with $B the
// program, a settings folder of their own and no display.
class CScene
{
public:
    CScene()
    {
        EXPECT_TRUE(m_dir.isValid());
        QFile::copy(QStringLiteral(BREVOLI_EXAMPLES_DIR "/demo.cpp"), Path("src.cpp"));
        QFile::setPermissions(Path("src.cpp"), QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ReadGroup | QFile::ReadOther);
        m_source = ReadAll(Path("src.cpp"));
        EXPECT_FALSE(m_source.isEmpty());
        QFile old(Path("old.out"));
        EXPECT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(kOldOutput);
        QDir(m_dir.path()).mkpath(QStringLiteral("config/Logiciels Ardo"));
    }

    ~CScene()
    {
        if (m_bMounted)
            ::umount2(Path("small").toLocal8Bit().constData(), MNT_DETACH);
        Script(QStringLiteral("chmod -R u+rwx . 2>/dev/null"));
    }

    QString Path(const QString& strName) const { return m_dir.filePath(strName); }
    QString Path(const char* pszName) const { return Path(QString::fromUtf8(pszName)); }

    // Runs the script with bash in the folder; a run past nTimeoutMs is killed and reported.
    CScriptRun Script(const QString& strScript, int nTimeoutMs = 60000) const
    {
        QProcessEnvironment env = IsolatedEnvironment(m_dir.path(), Path("config"));
        env.insert(QStringLiteral("B"), QStringLiteral(BREVOLI_BINARY));
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_dir.path());
        process.start(QStringLiteral("bash"), {QStringLiteral("-c"), strScript});
        CScriptRun run;
        if (!process.waitForFinished(nTimeoutMs))
        {
            process.kill();
            process.waitForFinished();
            return run;
        }
        run.m_bFinished = true;
        run.m_nExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.m_out = process.readAllStandardOutput();
        run.m_err = process.readAllStandardError();
        return run;
    }

    // Mounts a 64 KB memory file system on small/ with 4 KB left; false where that is refused.
    bool MountSmallDisk()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("small"));
        if (::mount("tmpfs", Path("small").toLocal8Bit().constData(), "tmpfs", 0, "size=64k") != 0)
            return false;
        m_bMounted = true;
        return Script(QStringLiteral("dd if=/dev/zero of=small/fill bs=1k count=56 2>/dev/null; "
                                     "cp old.out small/old.out"))
                   .m_nExitCode == 0;
    }

    // Checks that the source is as it was and that no temporary file is left anywhere.
    void ExpectSourceAndNoTemporary(const std::string& strWhat) const
    {
        EXPECT_EQ(ReadAll(Path("src.cpp")), m_source) << strWhat << ": the source changed";
        QDirIterator it(m_dir.path(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
        {
            const QString strFile = it.next();
            EXPECT_FALSE(strFile.contains(QStringLiteral(".brevoli-")))
                << strWhat << ": left " << strFile.toStdString();
        }
    }

    QByteArray m_source;

private:
    QTemporaryDir m_dir;
    bool m_bMounted = false;
};

enum class EOld
{
    Kept,     // old.out (or the row's own old file) is byte for byte as it was
    Replaced, // old.out now holds the pages
    Untested, // the row writes elsewhere
};

enum class ENeeds
{
    Nothing,
    Root,       // makes device nodes or files of another user
    NotRoot,    // permissions that the superuser passes
    SmallDisk,  // a tmpfs mounted by the test
    NoSanitize, // a memory limit, which the sanitizers' reservations exceed
    NoProc,     // a mount namespace of its own where /proc is unmounted (the superuser)
};

struct COutputCase
{
    const char* m_szName;
    const char* m_szSetup;   // bash, run first in the scene's folder
    const char* m_szCommand; // bash; $CMD is --text or --pdf, $B the program
    int m_nExit;
    const char* m_szError; // a part of the standard error, "" for none
    EOld m_old;
    const char* m_szCheck; // bash that must succeed afterwards, "" for none
    ENeeds m_needs = ENeeds::Nothing;
    const char* m_szOldFile = "old.out"; // the old output that must be kept
};

const COutputCase kOutputCases[] = {
    // Links and names.
    {"LinkChainOf41IsALoop", "ln -s src.cpp l0; for i in $(seq 1 40); do ln -s l$((i-1)) l$i; done",
     "\"$B\" $CMD l40 src.cpp", 1, "trop de liens symboliques", EOld::Kept, ""},
    {"LinkChainOf40ToTheSource",
     "ln -s src.cpp l0; for i in $(seq 1 39); do ln -s l$((i-1)) l$i; done",
     "\"$B\" $CMD l39 src.cpp", 2, "est le fichier source", EOld::Kept, ""},
    {"HardLinkToTheSource", "ln src.cpp hard.cpp", "\"$B\" $CMD hard.cpp src.cpp", 2,
     "est le fichier source", EOld::Kept, ""},
    {"DotDotAfterAFolderLinkIsResolvedByTheKernel",
     "mkdir -p other/sub; ln -s other/sub dirlink; ln -s dirlink/../src.cpp out.lnk",
     "\"$B\" $CMD out.lnk src.cpp", 0, "", EOld::Kept, "test -s other/src.cpp"},
    {"LinkToTheOldOutputIsFollowedAndKept", "ln -s old.out via.lnk", "\"$B\" $CMD via.lnk src.cpp",
     0, "", EOld::Replaced, "test -L via.lnk"},
    {"DanglingLinkCreatesItsTarget", "ln -s made.out dangling.lnk",
     "\"$B\" $CMD dangling.lnk src.cpp", 0, "", EOld::Kept,
     "test -L dangling.lnk && test -s made.out"},
    {"ExistingFileKeepsItsMode", "chmod 600 old.out", "\"$B\" $CMD old.out src.cpp", 0, "",
     EOld::Replaced, "test \"$(stat -c %a old.out)\" = 600"},
    {"ReadOnlyFileKeepsItsMode", "chmod 444 old.out", "\"$B\" $CMD old.out src.cpp", 0, "",
     EOld::Replaced, "test \"$(stat -c %a old.out)\" = 444"},
    {"NewFileGetsTheUmask", "", "umask 027; \"$B\" $CMD new.out src.cpp", 0, "", EOld::Kept,
     "test \"$(stat -c %a new.out)\" = 640"},
    {"MissingFolder", "", "\"$B\" $CMD absent/x.out src.cpp", 1, "le dossier n'existe pas",
     EOld::Kept, "! test -e absent"},
    {"OutputIsAFolder", "mkdir folder.out", "\"$B\" $CMD folder.out src.cpp", 1, "c'est un dossier",
     EOld::Kept, "test -d folder.out"},
    {"NameTooLong", "", "\"$B\" $CMD $(printf 'n%.0s' $(seq 300)) src.cpp", 1,
     "le nom est trop long", EOld::Kept, ""},
    {"ValueThatIsAnOption", "", "\"$B\" $CMD --summary src.cpp", 2, "attend le fichier de sortie",
     EOld::Kept, "! test -e ./--summary"},
    // Outputs that are not regular files are written through, never replaced.
    {"FifoWithAReader", "mkfifo pipe.out",
     "cat pipe.out > got & \"$B\" $CMD pipe.out src.cpp; s=$?; wait; exit $s", 0, "", EOld::Kept,
     "test -p pipe.out && test -s got"},
    {"DevNull", "", "\"$B\" $CMD /dev/null src.cpp", 0, "", EOld::Kept, "test -c /dev/null"},
    {"DevFull", "", "\"$B\" $CMD /dev/full src.cpp", 1, "il n'y a plus de place", EOld::Kept,
     "test -c /dev/full"},
    {"DashIsStandardOutput", "", "\"$B\" $CMD - src.cpp > got", 0, "", EOld::Kept, "test -s got"},
    {"DevStdout", "", "\"$B\" $CMD /dev/stdout src.cpp > got", 0, "", EOld::Kept, "test -s got"},
    {"DevStdoutIntoAPipe", "", "\"$B\" $CMD /dev/stdout src.cpp | cat > got", 0, "", EOld::Kept,
     "test -s got"},
    {"DevFdThree", "", "\"$B\" $CMD /dev/fd/3 src.cpp 3> got", 0, "", EOld::Kept, "test -s got"},
    {"StandardOutputFull", "", "\"$B\" $CMD - src.cpp > /dev/full", 1, "sortie standard",
     EOld::Kept, ""},
    {"StandardOutputIsTheSource", "", "\"$B\" $CMD - src.cpp 1<> src.cpp", 2,
     "est le fichier source", EOld::Kept, ""},
    {"StandardInputIsTheOutput", "", "\"$B\" $CMD src.cpp - < src.cpp", 2, "est le fichier source",
     EOld::Kept, ""},
    {"StandardInputIsTheOldOutput", "", "\"$B\" $CMD old.out src.cpp - < old.out", 2,
     "est le fichier source", EOld::Kept, ""},
    // Permissions, the superuser, a full disk.
    {"ReadOnlyFolder", "mkdir ro; cp old.out ro/old.out; chmod 555 ro",
     "\"$B\" $CMD ro/old.out src.cpp", 1, "permission refusée", EOld::Kept, "", ENeeds::NotRoot,
     "ro/old.out"},
    {"RootIntoAFolderAnotherUserWrites",
     "mkdir shared; chmod 1777 shared; cp old.out shared/victim; chown 4321:4321 shared/victim; "
     "chmod 600 shared/victim",
     "\"$B\" $CMD shared/victim src.cpp", 0, "", EOld::Kept,
     "test \"$(stat -c '%u %g %a' shared/victim)\" = '4321 4321 600' && "
     "! cmp -s old.out shared/victim",
     ENeeds::Root},
    {"DeviceNodeIsNotReplaced", "mknod node.out c 1 3", "\"$B\" $CMD node.out src.cpp", 0, "",
     EOld::Kept, "test -c node.out", ENeeds::Root},
    {"FileSizeLimit", "", "ulimit -f 8; \"$B\" $CMD old.out src.cpp", 1,
     "Impossible d'écrire le fichier « old.out » : le fichier dépasserait la taille permise.",
     EOld::Kept, ""},
    {"DiskFull", "", "\"$B\" $CMD small/old.out src.cpp", 1,
     "Impossible d'écrire le fichier « small/old.out » : il n'y a plus de place sur le disque.",
     EOld::Kept, "test \"$(ls -A small)\" = \"$(printf 'fill\\nold.out')\"", ENeeds::SmallDisk,
     "small/old.out"},
    // Without /proc (a container, a namespace of its own) nothing can be reopened through a
    // descriptor's link: the pages still replace the old output whole, or leave it as it was.
    {"WithoutProcTheOldOutputIsReplaced", "chmod 640 old.out",
     "export CMD; unshare -m sh -c 'umount -l /proc && exec \"$B\" $CMD old.out src.cpp'", 0, "",
     EOld::Replaced, "test \"$(stat -c %a old.out)\" = 640", ENeeds::NoProc},
    {"WithoutProcANewOutputIsMade", "",
     "export CMD; unshare -m sh -c 'umount -l /proc && umask 027 && exec \"$B\" $CMD new.out "
     "src.cpp'",
     0, "", EOld::Kept, "test -s new.out && test \"$(stat -c %a new.out)\" = 640", ENeeds::NoProc},
    {"WithoutProcStandardOutput", "",
     "export CMD; unshare -m sh -c 'umount -l /proc && exec \"$B\" $CMD - src.cpp' > got", 0, "",
     EOld::Kept, "test -s got", ENeeds::NoProc},
    {"WithoutProcAFileSizeLimitKeepsTheOldOutput", "",
     "export CMD; unshare -m sh -c 'umount -l /proc && ulimit -f 8 && exec \"$B\" $CMD old.out "
     "src.cpp'",
     1, "le fichier dépasserait la taille permise", EOld::Kept, "", ENeeds::NoProc},
};

void PrintTo(const COutputCase& row, std::ostream* pOut)
{
    *pOut << row.m_szName;
}

class HostileOutput : public ::testing::TestWithParam<COutputCase>
{
};

TEST_P(HostileOutput, BatchExports)
{
    const COutputCase& row = GetParam();
    const bool bRoot = ::geteuid() == 0;
    if (row.m_needs == ENeeds::Root && !bRoot)
        GTEST_SKIP() << "needs the superuser";
    if (row.m_needs == ENeeds::NotRoot && bRoot)
        GTEST_SKIP() << "the superuser passes the permissions this row is about";
    // The sanitizers read their options and the threads through /proc: without it the sanitized
    // program cannot be told how to run, and its leak check ends it.
    if (row.m_needs == ENeeds::NoProc && kSanitized)
        GTEST_SKIP() << "the sanitized build needs /proc";
    if (row.m_needs == ENeeds::NoProc &&
        (!bRoot ||
         CScene().Script(QStringLiteral("unshare -m sh -c 'umount -l /proc'"), 5000).m_nExitCode !=
             0))
        GTEST_SKIP() << "needs a mount namespace of its own, where /proc can be unmounted";
    for (const char* pszCommand : {"--text", "--pdf"})
    {
        CScene scene;
        if (row.m_needs == ENeeds::SmallDisk && !scene.MountSmallDisk())
            GTEST_SKIP() << "mounting a small tmpfs is not allowed here";
        const std::string strWhat = std::string(pszCommand) + " " + row.m_szName;
        ASSERT_EQ(scene.Script(QString::fromUtf8(row.m_szSetup)).m_nExitCode, 0) << strWhat;
        const QString strOld = scene.Path(row.m_szOldFile);
        const QByteArray old = ReadAll(strOld);

        const CScriptRun run = scene.Script(
            QStringLiteral("CMD=%1; %2")
                .arg(QString::fromLatin1(pszCommand), QString::fromUtf8(row.m_szCommand)));
        ASSERT_TRUE(run.m_bFinished) << strWhat << ": the program hung";
        EXPECT_EQ(run.m_nExitCode, row.m_nExit) << strWhat << ": " << run.m_err.toStdString();
        if (row.m_szError[0] != '\0')
        {
            EXPECT_TRUE(QString::fromUtf8(run.m_err).contains(QString::fromUtf8(row.m_szError)))
                << strWhat << ": " << run.m_err.toStdString();
        }
        const QByteArray now = ReadAll(strOld);
        if (row.m_old == EOld::Kept)
        {
            EXPECT_EQ(now, old) << strWhat << ": the old output changed";
        }
        else if (row.m_old == EOld::Replaced)
        {
            const bool bPdf = std::string(pszCommand) == "--pdf";
            EXPECT_TRUE(bPdf ? now.startsWith("%PDF-") && now.contains("%%EOF")
                             : now.contains("- Page 7 de 7 -"))
                << strWhat << ": the pages are not there";
        }
        if (row.m_szCheck[0] != '\0')
        {
            EXPECT_EQ(scene.Script(QString::fromUtf8(row.m_szCheck)).m_nExitCode, 0)
                << strWhat << ": " << row.m_szCheck;
        }
        scene.ExpectSourceAndNoTemporary(strWhat);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileOutput, ::testing::ValuesIn(kOutputCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.m_szName); });

// A signal in the middle of an export: the old output stays whole and no temporary file is
// left, or the export finished first and the output holds every page.
TEST(HostileOutputSignal, TerminatedExportLeavesTheOldOutput)
{
    for (const char* pszSignal : {"TERM", "INT", "HUP"})
    {
        CScene scene;
        ASSERT_EQ(scene.Script(QStringLiteral("yes 'int x; // ligne' | head -n 200000 > big.cpp"))
                      .m_nExitCode,
                  0);
        const CScriptRun run = scene.Script(
            // Job control on, or a background job would ignore SIGINT as POSIX shells make it.
            QStringLiteral(
                "set -m; \"$B\" --pdf old.out big.cpp & p=$!; sleep 0.3; kill -%1 $p; wait $p")
                .arg(QString::fromLatin1(pszSignal)));
        ASSERT_TRUE(run.m_bFinished);
        const QByteArray now = ReadAll(scene.Path("old.out"));
        if (run.m_nExitCode == 0)
        {
            EXPECT_TRUE(now.contains("%%EOF")) << pszSignal;
        }
        else
        {
            EXPECT_EQ(now, kOldOutput) << pszSignal;
        }
        scene.ExpectSourceAndNoTemporary(pszSignal);
    }
}

// ---------------------------------------------------------------------------------------------
// Sources and settings that are not files.

struct CInputCase
{
    const char* m_szName;
    const char* m_szScript; // bash in the scene's folder
    int m_nExit;
    const char* m_szOut; // a part of the standard output, "" for none
    const char* m_szError;
    ENeeds m_needs = ENeeds::Nothing;
};

const CInputCase kInputCases[] = {
    {"ProcessSubstitutionIsReadToItsEnd", "\"$B\" --summary <(cat src.cpp)", 0,
     "Nombre total de pages : 7", ""},
    {"ProcessSubstitutionToPdf", "\"$B\" --pdf out.pdf <(cat src.cpp) && grep -c %%EOF out.pdf", 0,
     "1", ""},
    {"NamedFifoWithAWriter", "mkfifo in.cpp; cat src.cpp > in.cpp & \"$B\" --text - in.cpp", 0,
     "- Page 7 de 7 -", ""},
    {"StandardInputPipe", "cat src.cpp | \"$B\" --summary /dev/stdin", 0,
     "Nombre total de pages : 7", ""},
    {"EndlessDeviceStopsAt1GiB", "\"$B\" --summary /dev/zero", 1, "", "dépasse 1 Gio"},
    {"OutOfMemoryWhileSplittingLines",
     "yes 'x;' | head -n 20000000 > big.cpp; ulimit -v 250000; \"$B\" --summary big.cpp", 1, "",
     "Mémoire insuffisante pour ouvrir big.cpp.", ENeeds::NoSanitize},
    {"SmallFileUnderTheSameLimit", "ulimit -v 250000; \"$B\" --summary src.cpp", 0,
     "Nombre total de pages : 7", "", ENeeds::NoSanitize},
    {"SettingsFileIsAFifo",
     "mkfifo 'config/Logiciels Ardo/Brevoli.conf'; \"$B\" --summary src.cpp && "
     "test -p 'config/Logiciels Ardo/Brevoli.conf'",
     0, "Nombre maximum de lignes par page : 66", ""},
    {"OrganisationSettingsFileIsADevice",
     "ln -s /dev/zero 'config/Logiciels Ardo.conf'; \"$B\" --summary src.cpp", 0,
     "Nombre maximum de lignes par page : 66", ""},
    // Past the memory limit of a container: fewer compression threads, or none, and a French
    // message when memory runs out (fontconfig's configuration may be what no longer fits),
    // never an abort.
    {"PdfUnderAMemoryLimit",
     // fontconfig, short of memory, would record empty font folders in the machine's cache
     // when it may write there: it is given a configuration whose cache is the scene's own.
     "printf '<fontconfig><dir>/usr/share/fonts</dir><include ignore_missing=\"yes\">"
     "/etc/fonts/conf.d</include><cachedir>%s/fc-cache</cachedir></fontconfig>' \"$PWD\" "
     "> fc.conf; export FONTCONFIG_FILE=$PWD/fc.conf; "
     "seq 1 5000 > s.cpp; (ulimit -v 64000; exec \"$B\" --pdf o.pdf s.cpp) 2> err; s=$?; "
     "if [ $s = 0 ] && tail -c 6 o.pdf | grep -q '%%EOF'; then exit 0; fi; "
     "if [ $s = 1 ] && grep -qE '^(Mémoire insuffisante|Problème de police)' err && "
     "! test -e o.pdf; then exit 0; fi; "
     "echo \"status $s\" >&2; cat err >&2; exit 7",
     0, "", "", ENeeds::NoSanitize},
    // A record of the faces that names a pipe (with the pipe's own state) is not followed into
    // it: the faces come from fontconfig again.
    {"FaceInTheRecordIsAFifo",
     "\"$B\" --pdf warm.pdf src.cpp || exit 9; r=.cache/brevoli/font-matches; "
     "mono=$(sed -n 's/^face Courier%20New 0 //p' $r); test -n \"$mono\" || exit 8; "
     "mkfifo face.ttf; f=$PWD/face.ttf; set -- $(stat -c '%d %i %f %s %.9Y %.9Z' $f); "
     "y=${5%.*}; yn=$((10#${5#*.})); z=${6%.*}; zn=$((10#${6#*.})); "
     "sed -i \"s|^path $mono .*|path $f $1 $2 $((16#$3)) $4 $y $yn $z $zn|; "
     "s|^face Courier%20New 0 .*|face Courier%20New 0 $f|\" $r; "
     "\"$B\" --pdf out.pdf src.cpp && pdffonts out.pdf | grep -c Liberation",
     0, "2", ""},
    // With no face at all the export says so, and only that: nothing failed to be written.
    {"NoFaceAtAll",
     "printf '<fontconfig><cachedir>%s/fc-cache</cachedir></fontconfig>' \"$PWD\" > fc.conf; "
     "FONTCONFIG_FILE=$PWD/fc.conf \"$B\" --pdf old.out src.cpp 2> err; s=$?; "
     "test $s = 1 || exit 5; printf '[%s]' \"$(cat err)\"",
     0, "[Problème de police!!!]", ""},
    {"HelpToAFullDisk", "\"$B\" --help > /dev/full", 1, "", "sortie standard"},
    {"SummaryToAFullDisk", "\"$B\" --summary src.cpp > /dev/full", 1, "", "sortie standard"},
};

void PrintTo(const CInputCase& row, std::ostream* pOut)
{
    *pOut << row.m_szName;
}

class HostileInput : public ::testing::TestWithParam<CInputCase>
{
};

TEST_P(HostileInput, Batch)
{
    const CInputCase& row = GetParam();
    if (row.m_needs == ENeeds::NoSanitize && kSanitized)
        GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
    CScene scene;
    const CScriptRun run = scene.Script(QString::fromUtf8(row.m_szScript), 20000);
    ASSERT_TRUE(run.m_bFinished) << "the program hung";
    EXPECT_EQ(run.m_nExitCode, row.m_nExit) << run.m_err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(run.m_out).contains(QString::fromUtf8(row.m_szOut)))
        << run.m_out.left(2000).toStdString();
    EXPECT_TRUE(QString::fromUtf8(run.m_err).contains(QString::fromUtf8(row.m_szError)))
        << run.m_err.toStdString();
    EXPECT_EQ(ReadAll(scene.Path("old.out")), kOldOutput);
    scene.ExpectSourceAndNoTemporary(row.m_szName);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileInput, ::testing::ValuesIn(kInputCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.m_szName); });

// ---------------------------------------------------------------------------------------------
// The same inputs and outputs in the window.

class HostileWindow : public CAppFixture<>
{
protected:
    void SetUp() override
    {
        CAppFixture::SetUp();
        m_strGood = Write(QStringLiteral("good.cpp"), "int a;\n\nint b;\n");
        ASSERT_TRUE(m_app.InitInstance({m_strGood}));
        ASSERT_NE(m_app.View(), nullptr);
    }

    // Checks that the window still shows good.cpp, whole.
    void ExpectGoodListing()
    {
        EXPECT_EQ(m_app.Document()->GetTitle(), "good.cpp");
        EXPECT_EQ(m_app.View()->m_layout.LineCount(), 3);
        EXPECT_EQ(m_app.Document()->m_lines.GetSize(), 3);
        EXPECT_EQ(m_app.View()->m_layout.m_pages.m_nPageCount, 1);
    }

    QString m_strGood;
};

TEST_F(HostileWindow, PipesAndDevicesAreRefusedWithoutWaiting)
{
    const QString strFifo = m_dir.filePath(QStringLiteral("pipe.cpp"));
    ASSERT_EQ(::mkfifo(strFifo.toLocal8Bit().constData(), 0600), 0);
    for (const QString& strPath : {strFifo, QStringLiteral("/dev/zero")})
    {
        m_services.m_messages.clear();
        EXPECT_EQ(m_app.OpenDocumentFile(strPath), nullptr);
        EXPECT_EQ(m_services.m_messages, QStringList{QString::fromStdString(FormatOpenError(
                                             EOpenError::NotAFile, strPath.toStdString()))});
        ExpectGoodListing();
    }
}

TEST_F(HostileWindow, OutOfMemoryWhileLoadingKeepsTheListing)
{
    if (kSanitized)
        GTEST_SKIP() << "the sanitizers reserve more address space than any limit set here";
    QByteArray big;
    for (int i = 0; i < 4000000; ++i)
        big += "x;\n";
    const QString strBig = Write(QStringLiteral("big.cpp"), big);
    big.clear();
    big.squeeze();

    // Room for the file's bytes but not for the index of its lines.
    struct rlimit old = {};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &old), 0);
    long nPages = 0;
    {
        QFile statm(QStringLiteral("/proc/self/statm"));
        ASSERT_TRUE(statm.open(QIODevice::ReadOnly));
        nPages = statm.readAll().split(' ').first().toLong();
    }
    struct rlimit limit = old;
    limit.rlim_cur =
        static_cast<rlim_t>(nPages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (40u << 20);
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
    CBrevoliDoc* pDoc = m_app.OpenDocumentFile(strBig);
    ::setrlimit(RLIMIT_AS, &old);

    EXPECT_EQ(pDoc, nullptr);
    EXPECT_EQ(m_services.m_messages, QStringList{QString::fromStdString(FormatOpenError(
                                         EOpenError::OutOfMemory, strBig.toStdString()))});
    ExpectGoodListing();
}

TEST_F(HostileWindow, AFileNameThatIsNotUtf8OpensAsInTheBatch)
{
    const std::string strName =
        QDir(m_dir.path()).absolutePath().toStdString() + "/bad\xff\xfe.cpp";
    {
        std::FILE* pFile = std::fopen(strName.c_str(), "wb");
        ASSERT_NE(pFile, nullptr);
        std::fputs("int a;\n////\nint b;\n", pFile);
        std::fclose(pFile);
    }
    ASSERT_EQ(EncodeFileName(DecodeFileName(strName)), strName);
    ASSERT_NE(m_app.OpenDocumentFile(DecodeFileName(strName)), nullptr)
        << m_services.m_messages.join('|').toStdString();
    EXPECT_TRUE(m_services.m_messages.isEmpty());
    EXPECT_EQ(m_app.Document()->GetPathName(), strName);
    EXPECT_EQ(m_app.Document()->GetTitle(), "bad\xff\xfe.cpp");
    EXPECT_EQ(m_app.View()->m_layout.m_pages.m_nPageCount, 2);
    // The filter's restore reads the same file again by its bytes.
    m_app.View()->OmitUnmodifiedFunctions();
    m_app.View()->OmitUnmodifiedFunctions();
    EXPECT_TRUE(m_services.m_messages.isEmpty()) << m_services.m_messages.join('|').toStdString();
    EXPECT_EQ(m_app.Document()->GetPathName(), strName);
}

TEST_F(HostileWindow, SettingsFileThatIsAFifoCountsAsAbsent)
{
    const QString strFifo = m_dir.filePath(QStringLiteral("Brevoli.conf"));
    ASSERT_EQ(::mkfifo(strFifo.toLocal8Bit().constData(), 0600), 0);
    CQtProfileStore store(strFifo);
    EXPECT_EQ(store.GetProfileInt("Paramètres", "LignesParPage", 66), 66);
    EXPECT_EQ(store.GetProfileString("Identification", "IdUsager", "rien"), "rien");
    EXPECT_FALSE(store.WriteProfileInt("Paramètres", "LignesParPage", 50));
    EXPECT_FALSE(store.WriteProfileString("Identification", "IdUsager", "x"));
    struct stat st = {};
    ASSERT_EQ(::stat(strFifo.toLocal8Bit().constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(HostileWindow, CountersOfManyDigitsAreShownWhole)
{
    QByteArray bytes;
    for (int i = 0; i < 12345; ++i)
        bytes += "x;\n////\n";
    ASSERT_NE(m_app.OpenDocumentFile(Write(QStringLiteral("breaks.cpp"), bytes)), nullptr);
    CBrevoliView& view = *m_app.View();
    ASSERT_EQ(view.m_layout.m_pages.m_nSpecifiedBreaks, 12345);
    for (const char* pszName : {"IDC_SPECIFIED_BREAKS", "IDC_PAGE_COUNT", "IDC_ADDED_BREAKS"})
    {
        const auto* pLabel = view.findChild<QLabel*>(QString::fromLatin1(pszName));
        ASSERT_NE(pLabel, nullptr) << pszName;
        EXPECT_LE(pLabel->heightForWidth(pLabel->width()), pLabel->height())
            << pszName << ": " << pLabel->text().toStdString();
    }
    const auto* pLabel = view.findChild<QLabel*>(QStringLiteral("IDC_SPECIFIED_BREAKS"));
    EXPECT_TRUE(pLabel->text().endsWith(QStringLiteral(" : 12345")));
}

// "Print to file" goes the exports' road.
struct CPrintCase
{
    const char* m_szName;
    const char* m_szSetup;   // bash in the folder, with src.cpp and old.out
    const char* m_szFile;    // the file chosen in the print dialog
    const char* m_szMessage; // a part of the one message shown, "" for none
    EOld m_old;
    const char* m_szCheck;
    ENeeds m_needs = ENeeds::Nothing;
    const char* m_szOldFile = "old.out";
};

const CPrintCase kPrintCases[] = {
    {"IntoTheOldFile", "chmod 640 old.out", "old.out", "", EOld::Replaced,
     "test \"$(stat -c %a old.out)\" = 640"},
    {"LinkLoop", "ln -s loop2 loop1; ln -s loop1 loop2", "loop1", "trop de liens", EOld::Kept, ""},
    {"LinkToTheSource", "ln -s src.cpp src.pdf", "src.pdf", "est le fichier source", EOld::Kept,
     ""},
    {"DotDotAfterAFolderLink",
     "mkdir -p other/sub; ln -s other/sub dirlink; ln -s dirlink/../src.cpp out.lnk", "out.lnk", "",
     EOld::Kept, "test -s other/src.cpp"},
    {"FifoWithAReader", "mkfifo pipe.pdf; (cat pipe.pdf > got &)", "pipe.pdf", "", EOld::Kept,
     "for i in $(seq 50); do grep -q %%EOF got 2>/dev/null && exit 0; sleep 0.1; done; exit 1"},
    {"DiskFull", "", "small/old.out", "Impossible d'écrire le fichier", EOld::Kept,
     "test \"$(ls -A small)\" = \"$(printf 'fill\\nold.out')\"", ENeeds::SmallDisk,
     "small/old.out"},
};

void PrintTo(const CPrintCase& row, std::ostream* pOut)
{
    *pOut << row.m_szName;
}

class HostilePrintToFile : public ::testing::TestWithParam<CPrintCase>
{
};

TEST_P(HostilePrintToFile, Window)
{
    const CPrintCase& row = GetParam();
    CScene scene;
    if (row.m_needs == ENeeds::SmallDisk && !scene.MountSmallDisk())
        GTEST_SKIP() << "mounting a small tmpfs is not allowed here";
    ASSERT_EQ(scene.Script(QString::fromUtf8(row.m_szSetup)).m_nExitCode, 0);
    const QByteArray old = ReadAll(scene.Path(row.m_szOldFile));

    CRecordingServices services;
    CMemoryProfileStore store;
    CBrevoliApp app(services, &store);
    ASSERT_TRUE(app.InitInstance({scene.Path("src.cpp")}));
    QPrinter& printer = app.Printer().Printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString strFile = scene.Path(row.m_szFile);
    printer.setOutputFileName(strFile);
    app.View()->OnFilePrintDirect();
    EXPECT_EQ(printer.outputFileName(), strFile) << "the chosen file name stays";

    if (row.m_szMessage[0] == '\0')
    {
        EXPECT_TRUE(services.m_messages.isEmpty()) << services.m_messages.join('|').toStdString();
    }
    else
    {
        ASSERT_EQ(services.m_messages.size(), 1);
        EXPECT_TRUE(services.m_messages[0].contains(QString::fromUtf8(row.m_szMessage)))
            << services.m_messages[0].toStdString();
    }
    const QByteArray now = ReadAll(scene.Path(row.m_szOldFile));
    if (row.m_old == EOld::Kept)
    {
        EXPECT_EQ(now, old);
    }
    else if (row.m_old == EOld::Replaced)
    {
        EXPECT_TRUE(now.startsWith("%PDF-") && now.contains("%%EOF"));
    }
    if (row.m_szCheck[0] != '\0')
    {
        EXPECT_EQ(scene.Script(QString::fromUtf8(row.m_szCheck)).m_nExitCode, 0) << row.m_szCheck;
    }
    scene.ExpectSourceAndNoTemporary(row.m_szName);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostilePrintToFile, ::testing::ValuesIn(kPrintCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.m_szName); });
} // namespace
