/*
 * Runs the program as a child process to check how it finds, refuses or does without its modules,
 * and calls WindowModulePath and WindowModuleFileProblem directly. RunProgram gives a child its
 * own home, Qt platform and time limit, and returns the exit code and both output texts in a CRun,
 * on which the tests judge. Tests that need another set of modules copy the program into a
 * temporary folder, because its place decides where modules are looked for. The damaged modules
 * are made from the bytes of the built window module, cut short or with a changed header.
 */
#include "cli/WindowModule.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/ui/ElfFixture.h"

#include <cstdint>
#include <elf.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Outcome of one child. A child stopped at its time limit leaves the defaults, -1 and two empty
// texts, so a test that expects a message or a given exit code fails on a hang too.
struct CRun
{
    int m_nExitCode = -1; // -1 when the process did not exit normally
    QString m_strOut;
    QString m_strErr;
};

// Runs strProgram with the arguments and the Qt platform named strPlatform, a home of its own.
CRun RunProgram(const QString& strProgram, const QStringList& args, const QString& strHome,
                const QString& strPlatform = QStringLiteral("offscreen"), int nTimeoutMs = 120000)
{
    // Starts from the caller's environment, so that the search paths the child may need stay, and
    // then replaces what would tie it to the user's own settings, cache or display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), strHome);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), strHome + QStringLiteral("/config"));
    env.remove(QStringLiteral("XDG_CACHE_HOME")); // the cache in the test's home
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), strHome);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), strPlatform);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(strProgram, args);
    // Gives the child an end of file on its standard input, so that a read there returns instead
    // of waiting for the time limit.
    process.closeWriteChannel();
    CRun run;
    // False on a time-out, and also when the program could not be started. The second wait after
    // the kill lets the child end before the QProcess is destroyed.
    if (!process.waitForFinished(nTimeoutMs))
    {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // The exit code means nothing after a crash, so -1 stays; the texts are still read, as they
    // may hold the reason.
    if (process.exitStatus() == QProcess::NormalExit)
        run.m_nExitCode = process.exitCode();
    run.m_strOut = QString::fromUtf8(process.readAllStandardOutput());
    run.m_strErr = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString Demo()
{
    return QStringLiteral(BREVOLI_EXAMPLES_DIR "/demo.cpp");
}

// What follows the program's last slash is replaced by the module's relative path, and the ".."
// stays in the result unresolved. A bare "brevoli" has no slash and counts as being in ".", while
// "/brevoli" keeps the root without doubling its slash.
TEST(WindowModulePath, ResolvedAgainstTheProgramsFolder)
{
    const std::string strModule = "../lib/brevoli/brevoli-window.so";
    struct CCase
    {
        const char* m_pszProgram;
        const char* m_pszExpected;
    };
    const CCase cases[] = {
        {"/usr/bin/brevoli", "/usr/bin/../lib/brevoli/brevoli-window.so"},
        {"/brevoli", "/../lib/brevoli/brevoli-window.so"},
        {"/opt/un dossier/bin/brevoli", "/opt/un dossier/bin/../lib/brevoli/brevoli-window.so"},
        {"brevoli", "./../lib/brevoli/brevoli-window.so"},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(WindowModulePath(c.m_pszProgram, strModule), c.m_pszExpected) << c.m_pszProgram;
}

// ldd also lists the libraries that other libraries bring in, so an indirect dependency on one of
// the names fails here as well.
TEST(WindowModule, TheProgramLinksNoWidgetPrintOrPrintSystemLibrary)
{
    // The batch commands start without them; only the window, print and comparison modules
    // bring them in.
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(BREVOLI_BINARY)});
    ASSERT_TRUE(ldd.waitForFinished(60000));
    const QString strLibraries = QString::fromUtf8(ldd.readAllStandardOutput());
    // Without this line an ldd that printed nothing, say on a wrong path, would pass the checks
    // below, which look for absent names.
    ASSERT_TRUE(strLibraries.contains(QStringLiteral("libQt6Core"))) << strLibraries.toStdString();
    for (const char* pszName :
         {"libQt6Gui", "libQt6Widgets", "libQt6PrintSupport", "libcups", "libgit2"})
        EXPECT_FALSE(strLibraries.contains(QString::fromLatin1(pszName))) << pszName;
}

TEST(WindowModule, TheProgramAndALinkToItRunTheWindowFromTheModule)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strLink = dir.filePath(QStringLiteral("brevoli"));
    // The link sits in a folder with no module beside it, so its run passes only if the module is
    // found from somewhere other than the link's own folder.
    ASSERT_TRUE(QFile::link(QStringLiteral(BREVOLI_BINARY), strLink));
    for (const QString& strProgram : {QStringLiteral(BREVOLI_BINARY), strLink})
    {
        // A platform that does not exist stops the widget application as it starts, which
        // shows that the module was found and its window program run.
        const CRun run =
            RunProgram(strProgram, {Demo()}, dir.path(), QStringLiteral("aucune-plateforme"));
        // Not compared with a fixed code: Qt aborts when it has no platform plugin, which
        // RunProgram reports as -1. A time-out gives -1 too, but its empty error text then fails
        // the next check.
        EXPECT_NE(run.m_nExitCode, 0) << strProgram.toStdString();
        EXPECT_TRUE(run.m_strErr.contains(QStringLiteral("aucune-plateforme")))
            << strProgram.toStdString() << ": " << run.m_strErr.toStdString();
        EXPECT_FALSE(run.m_strErr.contains(QStringLiteral("ne peut être chargée")));
    }
}

TEST(WindowModule, AProgramWithoutItsModuleSaysSoAndKeepsItsBatchCommands)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strCopy = dir.filePath(QStringLiteral("brevoli"));
    // A copy, where the test above makes a link: there is no target to follow back to the built
    // modules. QFile::copy keeps the permissions, so the copy can be run.
    ASSERT_TRUE(QFile::copy(QStringLiteral(BREVOLI_BINARY), strCopy));

    const CRun window = RunProgram(strCopy, {Demo()}, dir.path());
    EXPECT_EQ(window.m_nExitCode, 1);
    EXPECT_TRUE(window.m_strErr.startsWith(QStringLiteral("brevoli : la fenêtre ne peut être "
                                                          "chargée : ")))
        << window.m_strErr.toStdString();
    EXPECT_TRUE(window.m_strErr.contains(QStringLiteral("brevoli-window.so")))
        << window.m_strErr.toStdString();

    const CRun summary = RunProgram(strCopy, {QStringLiteral("--summary"), Demo()}, dir.path());
    EXPECT_EQ(summary.m_nExitCode, 0) << summary.m_strErr.toStdString();
    EXPECT_TRUE(summary.m_strOut.contains(QStringLiteral("Nombre total de pages : ")));
}

TEST(WindowModule, AProgramWithoutItsComparisonModuleSaysSoWhenAskedToCompare)
{
    // libgit2 comes with the comparison module alone: a summary needs no module, a comparison
    // names the one it lacks.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strCopy = dir.filePath(QStringLiteral("brevoli"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(BREVOLI_BINARY), strCopy));

    const CRun compare = RunProgram(
        strCopy, {QStringLiteral("--summary"), QStringLiteral("--changed-since=HEAD"), Demo()},
        dir.path());
    EXPECT_EQ(compare.m_nExitCode, 1);
    EXPECT_TRUE(compare.m_strErr.startsWith(
        QStringLiteral("brevoli : la comparaison avec une révision ne peut être chargée : ")))
        << compare.m_strErr.toStdString();
    EXPECT_TRUE(compare.m_strErr.contains(QStringLiteral("brevoli-compare.so")))
        << compare.m_strErr.toStdString();
    // The refusal comes before the summary is printed, so a script reading standard output gets no
    // partial result.
    EXPECT_TRUE(compare.m_strOut.isEmpty()) << compare.m_strOut.toStdString();
}

// A file that cannot be opened gives the same empty array as an empty file, so a caller that
// relies on the content checks the size first.
QByteArray ReadAll(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening for writing alone truncates the file, so a shorter module leaves no bytes of a longer
// one written before it at the same path.
bool WriteFile(const QString& strPath, const QByteArray& bytes)
{
    QFile file(strPath);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Returns the bytes of the shared library module with its header's machine changed to one that
// is not this one's: a library built for another architecture.
QByteArray ForAnotherMachine(QByteArray module)
{
    // The ELF header keeps its machine in bytes 18 and 19, read here low byte first, so the module
    // must have at least 20 bytes. For x86-64 they are 0x3E and 0x00, giving 62. The casts to
    // unsigned char matter for AArch64: its 0xB7 would be negative as a signed char and would fill
    // the high byte with ones.
    const auto nMachine = static_cast<std::uint16_t>(
        static_cast<unsigned char>(module.at(18)) | static_cast<unsigned char>(module.at(19)) << 8);
    // The new value differs from the old one whatever the machine: AArch64 becomes x86-64, and
    // anything else becomes AArch64, 183, written back as 0xB7 and 0x00.
    const std::uint16_t nOther = nMachine == EM_AARCH64 ? EM_X86_64 : EM_AARCH64;
    module[18] = static_cast<char>(nOther & 0xff);
    module[19] = static_cast<char>(nOther >> 8);
    return module;
}

// Returns what WindowModuleFileProblem says of the file at strPath.
std::string ProblemOf(const QString& strPath)
{
    // Without O_NONBLOCK, opening a pipe that has no writer would block here and the test would
    // hang.
    const int nFd = ::open(QFile::encodeName(strPath).constData(), O_RDONLY | O_NONBLOCK);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a string.
    EXPECT_GE(nFd, 0) << strPath.toStdString();
    const std::string strProblem = WindowModuleFileProblem(nFd);
    ::close(nFd);
    return strProblem;
}

TEST(WindowModuleFile, OnlyAWholeSharedLibraryIsHandedToTheLoader)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray module = ReadAll(QStringLiteral(BREVOLI_WINDOW_MODULE_FILE));
    // Makes sure that the cuts at 100 and 4096 bytes really shorten the module, and that
    // ForAnotherMachine finds its two header bytes.
    ASSERT_GT(module.size(), 65536);
    const QString strFifo = dir.filePath(QStringLiteral("fifo.so"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(strFifo).constData(), 0600), 0);
    struct CCase
    {
        const char* m_pszName;
        QByteArray m_bytes;       // ignored for the pipe
        const char* m_pszProblem; // a part of the cause, "" when the file is accepted
    };
    // Causes are matched as parts of the message, so "pas une bibliothèque" would also accept the
    // longer text about the machine, but not the reverse. In a 64-bit ELF file the header takes 64
    // bytes and a program header 56, so with the table right after the header a cut at 100 falls
    // inside its first entry, which ends at 120. The row missing one byte requires the check to
    // know the exact end of the file.
    const CCase cases[] = {
        {"nominal: the window module", module, ""},
        {"nominal: the data-entry module", ReadAll(QStringLiteral(BREVOLI_DATA_ENTRY_MODULE)), ""},
        {"robustness: a pipe", {}, "pas un fichier ordinaire"},
        {"robustness: empty", QByteArray(), "pas une bibliothèque"},
        {"robustness: text", QByteArray("int main() {}\n"), "pas une bibliothèque"},
        {"robustness: a program, not a library",
         QByteArray::fromStdString(ElfWithSection("brevoli_version", "1.0")),
         "pas une bibliothèque"},
        {"robustness: a library of another machine", ForAnotherMachine(module),
         "pas une bibliothèque partagée pour cette machine"},
        {"robustness: cut inside the program headers", module.left(100), "incomplet"},
        {"robustness: cut after the program headers", module.left(4096), "incomplet"},
        {"robustness: cut in half", module.left(module.size() / 2), "incomplet"},
        {"robustness: the last byte missing", module.left(module.size() - 1), "incomplet"},
    };
    for (const CCase& c : cases)
    {
        QString strPath = strFifo;
        // The pipe's row is recognised by its expected cause; the others write their bytes to one
        // path, module.so, in turn.
        if (std::string(c.m_pszProblem) != "pas un fichier ordinaire")
        {
            strPath = dir.filePath(QStringLiteral("module.so"));
            ASSERT_TRUE(WriteFile(strPath, c.m_bytes) || c.m_bytes.isEmpty()) << c.m_pszName;
        }
        const std::string strProblem = ProblemOf(strPath);
        // An accepted file needs its own comparison: find("") succeeds in any text, so the other
        // branch would pass even with a problem reported.
        if (c.m_pszProblem[0] == '\0')
            EXPECT_EQ(strProblem, "") << c.m_pszName;
        else
            EXPECT_NE(strProblem.find(c.m_pszProblem), std::string::npos)
                << c.m_pszName << ": " << strProblem;
    }
}

// A program beside a damaged window module: its window commands say so in French and end with
// status 1, without waiting on a pipe, a fault in the dynamic loader or a call into data.
TEST(WindowModule, ADamagedModuleIsRefusedWithAMessage)
{
    const QByteArray module = ReadAll(QStringLiteral(BREVOLI_WINDOW_MODULE_FILE));
    ASSERT_FALSE(module.isEmpty());
    struct CCase
    {
        const char* m_pszName;
        const char* m_pszKind; // "fifo", "cut", "machine" or "data"
        const char* m_pszCause;
    };
    const CCase cases[] = {
        {"a pipe at the module's place", "fifo", "pas un fichier ordinaire"},
        {"a module cut short", "cut", "incomplet"},
        {"a module of another machine", "machine",
         "pas une bibliothèque partagée pour cette machine"},
        {"an entry that is data", "data", "n'est pas une fonction"},
    };
    for (const CCase& c : cases)
    {
        // A new folder for each row, since mkfifo and QFile::copy both fail when something already
        // stands at the module's path.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("bin"));
        QDir(dir.path()).mkpath(QStringLiteral("lib/brevoli"));
        const QString strProgram = dir.filePath(QStringLiteral("bin/brevoli"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(BREVOLI_BINARY), strProgram));
        const QString strModule = dir.filePath(QStringLiteral("lib/brevoli/brevoli-window.so"));
        const std::string strKind = c.m_pszKind;
        // The last branch installs a well-formed library, the same one that the table above
        // expects WindowModuleFileProblem to accept. Its refusal must therefore come from a later
        // check, on the entry itself.
        if (strKind == "fifo")
            ASSERT_EQ(::mkfifo(QFile::encodeName(strModule).constData(), 0600), 0);
        else if (strKind == "cut")
            ASSERT_TRUE(WriteFile(strModule, module.left(module.size() / 2)));
        else if (strKind == "machine")
            ASSERT_TRUE(WriteFile(strModule, ForAnotherMachine(module)));
        else
            ASSERT_TRUE(QFile::copy(QStringLiteral(BREVOLI_DATA_ENTRY_MODULE), strModule));

        // The shorter limit of 20 seconds ends a program that waits on the pipe; it then has -1
        // and no message, and fails the checks below. So does a death by signal in the loader, for
        // the exit code must be exactly 1.
        const CRun run =
            RunProgram(strProgram, {Demo()}, dir.path(), QStringLiteral("offscreen"), 20000);
        EXPECT_EQ(run.m_nExitCode, 1) << c.m_pszName << ": " << run.m_strErr.toStdString();
        EXPECT_TRUE(run.m_strErr.startsWith(QStringLiteral("brevoli : la fenêtre ne peut être "
                                                           "chargée : ")))
            << c.m_pszName << ": " << run.m_strErr.toStdString();
        EXPECT_TRUE(run.m_strErr.contains(QString::fromUtf8(c.m_pszCause)))
            << c.m_pszName << ": " << run.m_strErr.toStdString();
    }
}
} // namespace
