#pragma once

// The application set up as a test meets it: a memory store, scripted user services and a
// temporary folder for the files it opens.

#include "settings/ProfileStore.h"
#include "shell/BrevoliApp.h"
#include "shell/UserServices.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Opens nothing by itself, answers Yes and records the messages the program shows.
class CRecordingServices : public CUserServices
{
public:
    QString ChooseFileToOpen(QWidget*) override { return {}; }
    bool AskYesNo(QWidget*, const QString&) override { return true; }
    void ShowMessage(QWidget*, const QString& strText) override { m_messages.append(strText); }

    QStringList m_messages;
};

// An application over a memory store and services of the given kind, with a temporary folder.
template <class TServices = CRecordingServices> class CAppFixture : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Writes the bytes to a file of the temporary folder and returns its path.
    QString Write(const QString& strName, const QByteArray& bytes)
    {
        const QString strPath = m_dir.filePath(strName);
        QFile file(strPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return strPath;
    }

    QTemporaryDir m_dir;
    CMemoryProfileStore m_store;
    TServices m_services;
    CBrevoliApp m_app{m_services, &m_store};
};
