#include "cli/WindowModule.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace
{
struct CRun
{
    int m_nExitCode = -1; // -1 when the process did not exit normally
    QString m_strOut;
    QString m_strErr;
};

// Runs strProgram with the arguments and the Qt platform named strPlatform, a home of its own.
CRun RunProgram(const QString& strProgram, const QStringList& args, const QString& strHome,
                const QString& strPlatform = QStringLiteral("offscreen"))
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), strHome);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), strHome + QStringLiteral("/config"));
    env.remove(QStringLiteral("XDG_CACHE_HOME")); // the cache in the test's home
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), strHome);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), strPlatform);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(strProgram, args);
    process.closeWriteChannel();
    CRun run;
    if (!process.waitForFinished(120000))
    {
        process.kill();
        process.waitForFinished();
        return run;
    }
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

TEST(WindowModule, TheProgramLinksNoWidgetPrintOrPrintSystemLibrary)
{
    // The batch commands start without them; only the window module brings them in.
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {QStringLiteral(BREVOLI_BINARY)});
    ASSERT_TRUE(ldd.waitForFinished(60000));
    const QString strLibraries = QString::fromUtf8(ldd.readAllStandardOutput());
    ASSERT_TRUE(strLibraries.contains(QStringLiteral("libQt6Core"))) << strLibraries.toStdString();
    for (const char* pszName : {"libQt6Gui", "libQt6Widgets", "libQt6PrintSupport", "libcups"})
        EXPECT_FALSE(strLibraries.contains(QString::fromLatin1(pszName))) << pszName;
}

TEST(WindowModule, TheProgramAndALinkToItRunTheWindowFromTheModule)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strLink = dir.filePath(QStringLiteral("brevoli"));
    ASSERT_TRUE(QFile::link(QStringLiteral(BREVOLI_BINARY), strLink));
    for (const QString& strProgram : {QStringLiteral(BREVOLI_BINARY), strLink})
    {
        // A platform that does not exist stops the widget application as it starts, which
        // shows that the module was found and its window program run.
        const CRun run =
            RunProgram(strProgram, {Demo()}, dir.path(), QStringLiteral("aucune-plateforme"));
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
} // namespace
