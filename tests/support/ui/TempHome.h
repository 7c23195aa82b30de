#pragma once

// A home folder of the test's own for the program run as a process: the settings folder it
// reads and writes (so the user's settings are never touched), the input files, and the runs.

#include "support/ui/ProcessRun.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A temporary home with an empty settings folder "config" inside.
class CTempHome
{
public:
    CTempHome()
    {
        EXPECT_TRUE(m_dir.isValid());
        EXPECT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("config")));
    }

    // Returns the path of a file or folder of the home.
    QString Path(const QString& strName) const { return m_dir.filePath(strName); }
    // Returns the settings folder the program is told to use (XDG_CONFIG_HOME).
    QString ConfigDir() const { return Path(QStringLiteral("config")); }
    // Returns where the program keeps its settings with that folder.
    QString SettingsPath() const
    {
        return ConfigDir() + QStringLiteral("/Logiciels Ardo/Brevoli.conf");
    }

    // Writes a file of the given bytes into the home and returns its path.
    QString Write(const QString& strName, const QByteArray& bytes) const
    {
        const QString strPath = Path(strName);
        QFile file(strPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << strPath.toStdString();
        EXPECT_EQ(file.write(bytes), bytes.size());
        return strPath;
    }
    // Writes the settings file, as a person editing it would, making its folder first.
    void WriteSettings(const QByteArray& bytes) const
    {
        EXPECT_TRUE(QDir(ConfigDir()).mkpath(QStringLiteral("Logiciels Ardo")));
        QFile file(SettingsPath());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(file.write(bytes), bytes.size());
    }
    // Returns the settings file as it is now, or nothing when there is none.
    QByteArray ReadSettings() const
    {
        QFile file(SettingsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Runs the program with the given arguments and no display, with this home and its settings
    // folder (or strConfig when given), its standard input holding input; kills it after
    // nTimeoutMs.
    CProcessRun Brevoli(const QStringList& args, int nTimeoutMs, const QString& strConfig = {},
                        const QByteArray& input = {}) const
    {
        return RunBrevoliProcess(args, m_dir.path(), strConfig.isEmpty() ? ConfigDir() : strConfig,
                                 nTimeoutMs, input);
    }

private:
    QTemporaryDir m_dir;
};
