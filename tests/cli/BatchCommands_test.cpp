#include "support/ui/ProcessRun.h"
#include "support/ui/TempHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// The parser's rows run in process (Options_test.cpp); these few start the program, to see the
// status and the message reach the terminal and a wrong command line write nothing.
TEST(BatchCommands, StatusAndMessageReachTheTerminal)
{
    CTempHome home;
    const QString strSource = home.Write(QStringLiteral("demo.cpp"), "int a;\n////\nint b;\n");
    struct CCase
    {
        const char* m_pszIntent;
        QStringList m_args;
        int m_nExit;
        const char* m_szErr; // part of standard error; empty: nothing on it
    };
    const std::vector<CCase> cases = {
        {"an option taken for the output is a wrong command line",
         {"--pdf", "--paper", "letter", strSource},
         2,
         "L'option --pdf attend le fichier de sortie. Voir brevoli --help."},
        {"a value refused", {"--summary", "--lines", "0", strSource}, 2, "« 0 »"},
        {"paper in capitals", {"--pdf", "a4.pdf", "--paper", "A4", strSource}, 0, ""},
        {"a missing file", {"--summary", QStringLiteral("absent.cpp")}, 1, "absent.cpp"},
        {"help", {"--help"}, 0, ""},
        // These runs see no print scheduler and no display (the suite's environment).
        {"print with no scheduler to answer",
         {"--print", strSource},
         1,
         "Le service d'impression ne répond pas"},
        {"print and pdf in one run", {"--print", "--pdf", "p.pdf", strSource}, 2, "Une seule"},
        {"/p without a display points to --print", {"/p", strSource}, 1, "imprimez avec --print"},
        {"/pt likewise", {"/pt", strSource, "Bureau", "", ""}, 1, "imprimez avec --print"},
    };
    for (const CCase& c : cases)
    {
        const CProcessRun run = home.Brevoli(c.m_args, 30000);
        EXPECT_EQ(run.m_nExitCode, c.m_nExit) << c.m_pszIntent;
        if (*c.m_szErr == '\0')
        {
            EXPECT_EQ(run.m_strErr, "") << c.m_pszIntent;
        }
        else
        {
            EXPECT_NE(run.m_strErr.find(c.m_szErr), std::string::npos)
                << c.m_pszIntent << ": " << run.m_strErr;
        }
        if (c.m_nExit == 2)
        {
            EXPECT_EQ(run.m_strOut, "") << c.m_pszIntent;
        }
    }
    // The wrong command line wrote no file, neither "--paper" nor "letter".
    const QStringList written = QDir(home.Path({})).entryList(QDir::Files);
    EXPECT_EQ(written, (QStringList{QStringLiteral("a4.pdf"), QStringLiteral("demo.cpp")}));
}
