#pragma once

// The application set up as a test meets it: a memory store, scripted user services, a fixed
// clock and a temporary folder for the files it opens; and what a window made on its own is
// handed.

#include "core/settings/ProfileStore.h"
#include "support/core/FixedClock.h"
#include "ui/platform/Printer.h"
#include "ui/shell/BrevoliApp.h"
#include "ui/shell/ShellContext.h"
#include "ui/shell/UserServices.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

// Opens nothing by itself, answers Yes and records the messages the program shows.
class CRecordingServices : public CUserServices
{
public:
    QString ChooseFileToOpen(QWidget*) override { return {}; }
    bool AskYesNo(QWidget*, const QString&) override { return true; }
    void ShowMessage(QWidget*, const QString& strText) override { m_messages.append(strText); }
    void ShowInformation(QWidget* pParent, const QString& strText) override
    {
        m_reports.append(strText);
        if (m_bShowReports)
            CDesktopUserServices().ShowInformation(pParent, strText);
    }

    std::optional<QString> AskText(QWidget*, const QString& strPrompt,
                                   const QString& strDefault) override
    {
        m_prompts.append(strPrompt + QStringLiteral(" [") + strDefault + QStringLiteral("]"));
        return m_textAnswer;
    }

    QStringList m_messages;              // warnings
    QStringList m_reports;               // information boxes
    QStringList m_prompts;               // texts asked for, each with the text offered in brackets
    std::optional<QString> m_textAnswer; // the answer to a text asked for; nothing: cancel
    bool m_bShowReports = false;         // also show them in a real box, for a test that answers it
};

// What a window made on its own in a test is handed: recording services, a printer setting
// of its own, a fixed clock and a Num Lock state set by the test (unknown by default, whatever
// the machine's display and keyboard), over the test's store.
struct CTestShell
{
    // Returns the context of a window over the store, calling up to pApp when given.
    CShellContext Context(CProfileStore& store, CAppCommands* pApp = nullptr)
    {
        CShellContext context{store, m_services, m_printer, m_clock, pApp};
        context.m_readNumLock = [this] { return m_bNumLock; };
        return context;
    }

    CRecordingServices m_services;
    CPrinterSetting m_printer;
    CFixedClock m_clock;
    std::optional<bool> m_bNumLock;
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

    // Returns the context of a window made beside the application, as the application would
    // hand it.
    CShellContext Context()
    {
        return CShellContext{m_store, m_services, m_app.Printer(), m_clock, &m_app};
    }

    QTemporaryDir m_dir;
    CMemoryProfileStore m_store;
    TServices m_services;
    CFixedClock m_clock;
    CBrevoliApp m_app{m_services, &m_store, &m_clock};
};
