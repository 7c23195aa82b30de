// The program started where the conditions around it are hostile: a display that nobody listens
// on, standard input closed, standard output a pipe whose reader is gone. Each run says what is
// wrong in French and ends with the documented status, never an abort.
#include "support/ui/ProcessRun.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{
struct CStartCase
{
    const char* m_pszName;
    const char* m_pszScript; // bash in a folder holding a.c, with $B the program
    int m_nExit;
    const char* m_pszOut;   // a part of the standard output, "" for none
    const char* m_pszError; // a part of the standard error, "" for none
};

void PrintTo(const CStartCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszName;
}

// A FIFO whose only reader is closed once the writing end is open: every write to fd 4 fails
// with a broken pipe.
#define CLOSED_PIPE "mkfifo p; exec 3<>p 4>p 3<&-; "

const CStartCase kStartCases[] = {
    // :999 is a display number nobody listens on.
    {"UnreachableDisplayForTheWindow", "DISPLAY=:999 \"$B\" a.c", 1, "",
     "l'affichage graphique « :999 » ne peut être joint"},
    {"UnreachableDisplayForAPrintSwitch", "DISPLAY=:999 \"$B\" /p a.c", 1, "",
     "« :999 » ne peut être joint : la fenêtre ne peut s'ouvrir. Sans affichage, imprimez avec "
     "--print"},
    {"NoDisplayForTheWindow", "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \"$B\" a.c", 1,
     "", "la fenêtre demande un affichage graphique (DISPLAY ou WAYLAND_DISPLAY), qui manque ici"},
    {"NoDisplayForAPrintSwitch",
     "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \"$B\" /p a.c", 1, "",
     "/p et /pt impriment par la fenêtre"},
    {"UnreachableDisplayGivenAsAnOption", "\"$B\" -display :999 a.c", 1, "",
     "« :999 » ne peut être joint"},
    {"ClosedStandardInputForASummary", "\"$B\" --summary - <&-", 1, "",
     "Impossible de lire l'entrée standard : elle est fermée"},
    {"ClosedStandardInputForAPdf", "\"$B\" --pdf out.pdf - <&-; s=$?; test ! -e out.pdf && exit $s",
     1, "", "l'entrée standard : elle est fermée"},
    // A reader gone ends the program as it ends other Unix tools: by SIGPIPE, quietly.
    {"ClosedPipeEndsTheTextExportBySigpipe",
     CLOSED_PIPE "env --default-signal=PIPE \"$B\" --text - a.c >&4; echo \"[$?]\"", 0, "[141]",
     ""},
    {"ClosedPipeEndsThePdfExportBySigpipe",
     CLOSED_PIPE "env --default-signal=PIPE \"$B\" --pdf - a.c >&4; echo \"[$?]\"", 0, "[141]", ""},
    {"ClosedPipeEndsTheSummaryBySigpipe",
     CLOSED_PIPE "env --default-signal=PIPE \"$B\" --summary a.c >&4; echo \"[$?]\"", 0, "[141]",
     ""},
    {"ClosedPipeEndsTheHelpBySigpipe",
     CLOSED_PIPE "env --default-signal=PIPE \"$B\" --help >&4; echo \"[$?]\"", 0, "[141]", ""},
    // Started with SIGPIPE ignored, the failed write is said and the status is 1.
    {"ClosedPipeWithSigpipeIgnoredIsAWriteError",
     CLOSED_PIPE "env --ignore-signal=PIPE \"$B\" --text - a.c >&4", 1, "", "sortie standard"},
};

class StartConditions : public ::testing::TestWithParam<CStartCase>
{
};

TEST_P(StartConditions, SaidInFrenchWithTheDocumentedStatus)
{
    const CStartCase& row = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QFile::copy(QStringLiteral(BREVOLI_EXAMPLES_DIR "/demo.cpp"),
                            dir.filePath(QStringLiteral("a.c"))));
    QProcessEnvironment env =
        IsolatedEnvironment(dir.path(), dir.filePath(QStringLiteral("config")));
    env.remove(QStringLiteral("XDG_SESSION_TYPE")); // the X platform, as on a plain X session
    env.insert(QStringLiteral("B"), QStringLiteral(BREVOLI_BINARY));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir.path());
    process.start(QStringLiteral("bash"),
                  {QStringLiteral("-c"), QString::fromUtf8(row.m_pszScript)});
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(20000)) << "the program hung";
    const std::string strOut = process.readAllStandardOutput().toStdString();
    const std::string strErr = process.readAllStandardError().toStdString();
    ASSERT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), row.m_nExit) << strErr;
    EXPECT_NE(strOut.find(row.m_pszOut), std::string::npos) << strOut;
    EXPECT_NE(strErr.find(row.m_pszError), std::string::npos) << strErr;
}

INSTANTIATE_TEST_SUITE_P(Rows, StartConditions, ::testing::ValuesIn(kStartCases),
                         [](const ::testing::TestParamInfo<CStartCase>& testInfo)
                         { return std::string(testInfo.param.m_pszName); });
} // namespace
