// The source file is only ever read: after every command that touches the listing, in the
// window and in batch, its bytes, modification time and status-change time are as they were.
#include "core/settings/ProfileStore.h"
#include "support/ui/AppFixture.h"
#include "support/ui/ModalDriver.h"
#include "support/ui/ProcessRun.h"
#include "ui/platform/Printer.h"
#include "ui/shell/BrevoliApp.h"
#include "ui/shell/BrevoliView.h"
#include "ui/shell/CommandIds.h"
#include "ui/shell/MainFrame.h"
#include "ui/shell/PreviewPages.h"
#include "ui/shell/UserServices.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <utime.h>

namespace
{

// What must stay the same: the bytes, the size and the two times a write or a change of the
// file's status would move.
struct CFileState
{
    QByteArray m_bytes;
    long long m_nSize = -1;
    long long m_nModifiedSec = 0;
    long long m_nModifiedNsec = 0;
    long long m_nChangedSec = 0;
    long long m_nChangedNsec = 0;

    bool operator==(const CFileState&) const = default;
};

CFileState StateOf(const QString& strPath)
{
    CFileState state;
    QFile file(strPath);
    if (file.open(QIODevice::ReadOnly))
        state.m_bytes = file.readAll();
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(strPath).constData(), &st) == 0)
    {
        state.m_nSize = st.st_size;
        state.m_nModifiedSec = st.st_mtim.tv_sec;
        state.m_nModifiedNsec = st.st_mtim.tv_nsec;
        state.m_nChangedSec = st.st_ctim.tv_sec;
        state.m_nChangedNsec = st.st_ctim.tv_nsec;
    }
    return state;
}

// A source file with functions to leave out, dated in the past so that any write would show.
class NeverWritten : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        std::string strSource = "// Programme d'essai\n\n";
        for (int i = 0; i < 60; ++i)
        {
            const std::string strN = std::to_string(i);
            strSource += "int CEssai::F" + strN + "()\n{\n\treturn " + strN + ";  \n}\n\n\n";
            strSource += "int Garde" + strN + "()\n    {\n    return 0;\n    }\n////\n";
        }
        m_strPath = m_dir.filePath(QStringLiteral("essai.cpp"));
        QFile file(m_strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(strSource.data(), static_cast<qint64>(strSource.size()));
        file.close();
        const struct utimbuf times = {1000000000, 1000000000};
        ASSERT_EQ(::utime(QFile::encodeName(m_strPath).constData(), &times), 0);
        m_before = StateOf(m_strPath);
        ASSERT_EQ(m_before.m_nModifiedSec, 1000000000);

        QPrinter& printer = m_app.Printer().Printer();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_dir.filePath(QStringLiteral("imprime.pdf")));
        // The properties report is shown in a real box, which the test answers.
        m_services.m_bShowReports = true;
    }

    // Triggers the main window's action of the given command, as the menu would.
    void Trigger(const char* pszAction)
    {
        QAction* pAction = m_app.MainFrame()->findChild<QAction*>(QString::fromLatin1(pszAction));
        ASSERT_NE(pAction, nullptr) << pszAction;
        pAction->trigger();
        QApplication::processEvents();
    }

    // Runs the real program in batch mode on the source file.
    void RunBatch(const QStringList& args)
    {
        const CProcessRun run = RunBrevoliProcess(QStringList(args) << m_strPath, m_dir.path(),
                                                  m_dir.filePath(QStringLiteral("config")), 120000);
        ASSERT_TRUE(run.m_bFinished) << args.join(' ').toStdString();
        EXPECT_EQ(run.m_nExitCode, 0) << run.m_strErr;
    }

    QTemporaryDir m_dir;
    QString m_strPath;
    CFileState m_before;
    CRecordingServices m_services;
    CMemoryProfileStore m_store;
    CBrevoliApp m_app{m_services, &m_store};
};

TEST_F(NeverWritten, WindowCommandsOnlyReadTheFile)
{
    ASSERT_TRUE(m_app.InitInstance({m_strPath}));
    EXPECT_EQ(StateOf(m_strPath), m_before) << "open";
    CBrevoliView& view = *m_app.View();
    const int nFull = view.m_layout.LineCount();

    Trigger("ID_FILE_OMIT_UNMODIFIED");
    ASSERT_FALSE(view.m_layout.m_bUnfiltered);
    ASSERT_LT(view.m_layout.LineCount(), nFull);
    EXPECT_EQ(StateOf(m_strPath), m_before) << "filter";

    Trigger("ID_FILE_OMIT_UNMODIFIED");
    ASSERT_TRUE(view.m_layout.m_bUnfiltered);
    ASSERT_EQ(view.m_layout.LineCount(), nFull);
    EXPECT_EQ(StateOf(m_strPath), m_before) << "restore";

    Trigger("ID_FILE_PRINT_DIRECT");
    EXPECT_TRUE(QFileInfo(m_dir.filePath(QStringLiteral("imprime.pdf"))).size() > 0);
    EXPECT_EQ(StateOf(m_strPath), m_before) << "print";

    Trigger("ID_FILE_PRINT_PREVIEW");
    ASSERT_NE(m_app.MainFrame()->Preview(), nullptr);
    // The pages in view are drawn on request, so that a preview that drew nothing yet still
    // runs the composition; a preview without its page widget is itself a fault.
    auto* pPages = m_app.MainFrame()->Preview()->findChild<CPreviewPages*>();
    ASSERT_NE(pPages, nullptr);
    pPages->viewport()->grab();
    auto* pClose =
        m_app.MainFrame()->Preview()->findChild<QAction*>(QStringLiteral("previewClose"));
    ASSERT_NE(pClose, nullptr);
    pClose->trigger();
    QApplication::processEvents();
    EXPECT_EQ(StateOf(m_strPath), m_before) << "preview";

    const auto pBox = AnswerNextMessageBox(nullptr);
    Trigger("ID_FILE_PROPERTIES");
    EXPECT_TRUE(pBox->m_bShown);
    EXPECT_EQ(StateOf(m_strPath), m_before) << "properties";

    // Opening the file again, as the Open command or a drop would, reads it once more.
    ASSERT_NE(m_app.OpenDocumentFile(m_strPath), nullptr);
    EXPECT_EQ(StateOf(m_strPath), m_before) << "reopen";
    EXPECT_TRUE(m_services.m_messages.isEmpty()) << m_services.m_messages.join('|').toStdString();
}

TEST_F(NeverWritten, BatchCommandsOnlyReadTheFile)
{
    RunBatch({QStringLiteral("--summary")});
    EXPECT_EQ(StateOf(m_strPath), m_before) << "--summary";
    RunBatch({QStringLiteral("--summary"), QStringLiteral("--omit-unmodified")});
    EXPECT_EQ(StateOf(m_strPath), m_before) << "--summary --omit-unmodified";
    RunBatch({QStringLiteral("--pdf"), m_dir.filePath(QStringLiteral("sortie.pdf"))});
    EXPECT_EQ(StateOf(m_strPath), m_before) << "--pdf";
    RunBatch({QStringLiteral("--text"), m_dir.filePath(QStringLiteral("sortie.txt"))});
    EXPECT_EQ(StateOf(m_strPath), m_before) << "--text";
    RunBatch({QStringLiteral("--text"), QStringLiteral("-")});
    EXPECT_EQ(StateOf(m_strPath), m_before) << "--text -";
}

TEST_F(NeverWritten, AnExportAimedAtTheSourceIsRefused)
{
    // Naming the source itself as the output, directly or through a link, is a slip a user can
    // make; the export must refuse it before anything is written.
    const QString strLink = m_dir.filePath(QStringLiteral("lien.cpp"));
    ASSERT_TRUE(QFile::link(m_strPath, strLink));
    for (const QString& strOut : {m_strPath, strLink})
    {
        for (const char* pszCommand : {"--pdf", "--text"})
        {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("HOME"), m_dir.path());
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
            env.remove(QStringLiteral("XDG_CACHE_HOME")); // the cache in the test's home
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
            QProcess process;
            process.setProcessEnvironment(env);
            process.start(QStringLiteral(BREVOLI_BINARY),
                          {QString::fromLatin1(pszCommand), strOut, m_strPath});
            ASSERT_TRUE(process.waitForFinished(120000));
            EXPECT_EQ(StateOf(m_strPath), m_before) << pszCommand << " " << strOut.toStdString();
            EXPECT_EQ(process.exitCode(), 2);
            const QString strError = QString::fromUtf8(process.readAllStandardError());
            EXPECT_TRUE(strError.contains(QStringLiteral("fichier source")))
                << strError.toStdString();
        }
    }
}
} // namespace
