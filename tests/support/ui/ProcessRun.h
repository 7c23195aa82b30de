#pragma once

// Runs the built program as a separate process, as a user or a script would, with a home and a
// settings folder of the test's own and no display, so the user's settings are never touched.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <string>

// What one run of the program did.
struct CProcessRun
{
    bool m_bFinished = false; // false when the run was killed after the time limit
    int m_nExitCode = -1;     // -1 when the process did not exit normally
    std::string m_strOut;
    std::string m_strErr;
};

// Returns this process's environment with HOME, the runtime folder and the cache under strHome,
// XDG_CONFIG_HOME set to strConfig, and no display: what a run of the program in a test gets.
inline QProcessEnvironment IsolatedEnvironment(const QString& strHome, const QString& strConfig)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), strHome);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), strConfig);
    env.remove(QStringLiteral("XDG_CACHE_HOME")); // the cache in the test's home
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), strHome);
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

// Runs strScript with bash -e in strHome, with the environment of IsolatedEnvironment and git
// reading no configuration but the repository's; returns whether it succeeded within
// nTimeoutMs.
inline bool RunShellScript(const QString& strScript, const QString& strHome,
                           const QString& strConfig, int nTimeoutMs)
{
    QProcessEnvironment env = IsolatedEnvironment(strHome, strConfig);
    env.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(strHome);
    process.start(QStringLiteral("bash"), {QStringLiteral("-ec"), strScript});
    return process.waitForFinished(nTimeoutMs) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Runs the program with the given arguments, HOME set to strHome, the working folder to
// strFolder (strHome when empty), XDG_CONFIG_HOME to strConfig, and no display, its standard
// input holding input; kills it after nTimeoutMs.
inline CProcessRun RunBrevoliProcess(const QStringList& args, const QString& strHome,
                                     const QString& strConfig, int nTimeoutMs,
                                     const QByteArray& input = {},
                                     const QString& strFolder = QString())
{
    QProcess process;
    process.setProcessEnvironment(IsolatedEnvironment(strHome, strConfig));
    process.setWorkingDirectory(strFolder.isEmpty() ? strHome : strFolder);
    process.start(QStringLiteral(BREVOLI_BINARY), args);
    if (process.waitForStarted(nTimeoutMs))
    {
        process.write(input);
        process.closeWriteChannel();
    }
    CProcessRun run;
    if (!process.waitForFinished(nTimeoutMs))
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
