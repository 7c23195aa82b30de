/*
 * Runs the built program as a separate process with command-line options and checks its exit code,
 * standard output and standard error. The fixture's CTempHome holds both the source files given to
 * the program and the settings it reads, so a test can prepare settings first and compare the
 * settings file byte for byte afterwards. The summary texts are compared whole where the page
 * counts can be worked out by hand, and against the reference models where the filter is involved.
 * The remaining tests cover an unreadable file, command lines that must be refused, and the help.
 */
#include "listing/SourceFile.h"
#include "platform/QtProfileStore.h"
#include "settings/LayoutSettings.h"
#include "support/core/ReferenceFilter.h"
#include "support/core/ReferenceLoad.h"
#include "support/core/ReferencePaginate.h"
#include "support/core/ReferenceSummary.h"
#include "support/ui/ProcessRun.h"
#include "support/ui/TempHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
using CRun = CProcessRun;

// Runs the program with a home and settings folder of its own and no display at all.
class BatchCommandsTest : public ::testing::Test
{
protected:
    CRun Brevoli(const QStringList& args) { return m_home.Brevoli(args, 30000); }

    QString ConfigDir() const { return m_home.ConfigDir(); }
    // Where the program keeps its settings on this platform with the folder above.
    QString SettingsPath() const { return m_home.SettingsPath(); }

    QString MakeFile(const QString& strName, const std::string& bytes)
    {
        return m_home.Write(strName, QByteArray::fromStdString(bytes));
    }

    QByteArray ReadSettingsFile() const { return m_home.ReadSettings(); }

    // GoogleTest builds a new fixture object for each test, so each one starts with its own home
    // and no settings or files reach it from another test.
    CTempHome m_home;
};

// Ten lines, one marker, a blank line and a banner.
const std::string kSource = "int a;\n"
                            "int b;\n"
                            "\n"
                            "int c;\n"
                            "////\n"
                            "int d;\n"
                            "/**** bandeau ****/\n"
                            "int e;\n"
                            "int f;\n"
                            "int g;\n";
} // namespace

TEST_F(BatchCommandsTest, SummaryPrintsTheFiveTextsInFormOrder)
{
    const QString file = MakeFile(QStringLiteral("source.cpp"), kSource);
    // No settings exist yet, so everything but the limit of 3 is the program's default. The five
    // pages expected are the first one, the one opened by the marker and the three added: 1 + 1 +
    // 3.
    const CRun run = Brevoli(
        {QStringLiteral("--summary"), QStringLiteral("--lines"), QStringLiteral("3"), file});
    EXPECT_EQ(run.m_nExitCode, 0) << run.m_strErr;
    // Star only (the default): lines 0-2, 3, marker 4 + 5, banner 6-8, 9.
    EXPECT_EQ(run.m_strOut, "Nombre de sauts de page spécifiés avec //// : 1\n"
                            "Nombre de sauts de page ajoutés : 3\n"
                            "Nombre maximum de lignes par page : 3\n"
                            "(en-tête et pied de page non compris)\n"
                            "Nombre total de pages : 5\n"
                            "En-tête sans identification personnelle...\n");
    EXPECT_EQ(run.m_strErr, "");
    // Nothing is written to the settings, not even defaults.
    EXPECT_TRUE(QDir(ConfigDir()).isEmpty());
}

TEST_F(BatchCommandsTest, SummaryReadsStoredSettingsAndDoesNotSaveOverrides)
{
    {
        // The store lives only in this inner scope. It is destroyed before the settings file is
        // read below as the state to compare with, and before the program opens the same file.
        CQtProfileStore store(SettingsPath());
        store.WriteProfileString("Identification", "IdUsager", "Jean Dupont");
        store.WriteProfileInt("Paramètres", "LignesParPage", 4);
        store.WriteProfileInt("Paramètres", "Reliure", 2);
        // An older flags word: converting it would write, which a batch run must not do.
        store.WriteProfileInt("Paramètres", "Flags", 0x00011111);
    }
    const QByteArray before = ReadSettingsFile();
    // Without this check the comparison at the end could pass on two empty readings, which would
    // prove nothing about the settings.
    ASSERT_FALSE(before.isEmpty());
    const QString file = MakeFile(QStringLiteral("source.cpp"), kSource);

    // With no option but the command, the limit, the name and the binding all come from the store.
    // The marker falls exactly where the first page of 4 lines is full, so it ends that page and
    // no added break is counted there; the only added one is before the banner.
    CRun run = Brevoli({QStringLiteral("--summary"), file});
    EXPECT_EQ(run.m_nExitCode, 0) << run.m_strErr;
    // Blank or star with 4 lines: 0-3, marker 4 + 5, banner 6-9.
    EXPECT_EQ(run.m_strOut, "Nombre de sauts de page spécifiés avec //// : 1\n"
                            "Nombre de sauts de page ajoutés : 1\n"
                            "Nombre maximum de lignes par page : 4\n"
                            "(en-tête et pied de page non compris)\n"
                            "Nombre total de pages : 3\n"
                            "Identification personnelle : Jean Dupont\n"
                            "Marge de reliure intérieure.\n");

    // Every stored value shown by the first run is now overridden or hidden. Ten lines fit well
    // within 100, so only the marker still breaks: one page before it and one from it on. The name
    // disappears along with the header that carries it.
    run = Brevoli({QStringLiteral("--lines"), QStringLiteral("100"), QStringLiteral("--breaks"),
                   QStringLiteral("0"), QStringLiteral("--no-header"),
                   QStringLiteral("--no-footer"), QStringLiteral("--binding"),
                   QStringLiteral("left"), QStringLiteral("--summary"), file});
    EXPECT_EQ(run.m_nExitCode, 0) << run.m_strErr;
    EXPECT_EQ(run.m_strOut, "Nombre de sauts de page spécifiés avec //// : 1\n"
                            "Nombre de sauts de page ajoutés : 0\n"
                            "Nombre maximum de lignes par page : 100\n"
                            "(en-tête et pied de page non compris)\n"
                            "Nombre total de pages : 2\n"
                            "En-tête désactivé.\n"
                            "Pied de page désactivé.\n"
                            "Marge de reliure à gauche.\n");
    // Covers both runs at once: neither the old flags word nor the overrides may have changed a
    // byte.
    EXPECT_EQ(ReadSettingsFile(), before);
}

TEST_F(BatchCommandsTest, OmitUnmodifiedPaginatesTheFilteredListing)
{
    // Twelve lines in three functions with no change marked in them, which gives the filter
    // something to drop. At two lines a page, even a small removal shows in the page count.
    const std::string source = "int f()\n{\n    return 1;\n}\n\nint g() {\n    return 2;\n}\n"
                               "int h()\n{\n    return 3;\n}\n";
    const QString file = MakeFile(QStringLiteral("filtre.cpp"), source);
    const QStringList options = {QStringLiteral("--lines"), QStringLiteral("2"),
                                 QStringLiteral("--breaks"), QStringLiteral("0")};

    // What the rules give, with or without the filter, worked out with the reference models.
    auto expected = [&](bool bFilter)
    {
        std::vector<std::string> lines = ReferenceLoad(source).m_lines;
        if (bFilter)
            lines = ReferenceFilter(std::move(lines));
        CLayoutSettings settings;
        settings.m_nLinesPerPage = 2;
        settings.m_nBreakMode = BREAK_ANYWHERE;
        return ReferenceSummary(ReferencePaginate(lines, 2, BREAK_ANYWHERE), settings)
            .m_strPageCount;
    };
    // The listing has unmodified functions, so the filter changes the page count.
    ASSERT_NE(expected(false), expected(true));
    CRun run = Brevoli(QStringList{QStringLiteral("--summary")} + options + QStringList{file});
    EXPECT_EQ(run.m_nExitCode, 0) << run.m_strErr;
    // The line break added to the search text ends the number, so that an expected count of 2 is
    // not found inside 20.
    EXPECT_NE(run.m_strOut.find(expected(false) + "\n"), std::string::npos) << run.m_strOut;
    run = Brevoli(QStringList{QStringLiteral("--summary"), QStringLiteral("--omit-unmodified")} +
                  options + QStringList{file});
    EXPECT_EQ(run.m_nExitCode, 0) << run.m_strErr;
    EXPECT_NE(run.m_strOut.find(expected(true) + "\n"), std::string::npos) << run.m_strOut;
}

TEST_F(BatchCommandsTest, UnreadableFileGivesTheOpenMessage)
{
    // The path lies in the test's own home, where no file of that name was made. Only a non-zero
    // exit code is asked for here, whereas a bad command line below must give exactly 2.
    const std::string missing = m_home.Path(QStringLiteral("absent.cpp")).toStdString();
    const CRun run = Brevoli({QStringLiteral("--summary"), QString::fromStdString(missing)});
    EXPECT_NE(run.m_nExitCode, 0);
    EXPECT_EQ(run.m_strOut, "");
    EXPECT_EQ(run.m_strErr, FormatOpenError(EOpenError::NotFound, missing) + "\n");
}

TEST_F(BatchCommandsTest, BadCommandLinesSayWhatIsAccepted)
{
    const QString file = MakeFile(QStringLiteral("source.cpp"), kSource);
    struct CCase
    {
        const char* m_szIntent;
        QStringList m_args;
        const char* m_szExpected; // part of the message
    };
    // Each line has one thing wrong and is otherwise complete, so that the message can only be
    // about that. The limits 0 and 1001 sit just outside the accepted 1 to 1000. "+1" would pass
    // an ordinary conversion to a number, yet only the bare digits 0 to 3 are taken. In "limit
    // missing" the option comes last, so that nothing follows it that could be read as its value.
    const std::vector<CCase> cases = {
        {"limit not a number", {"--summary", "--lines", "abc", file}, "de 1 à 1000"},
        {"limit zero", {"--summary", "--lines", "0", file}, "« 0 »"},
        {"limit too large", {"--summary", "--lines", "1001", file}, "de 1 à 1000"},
        {"limit missing", {"--summary", file, "--lines"}, "--lines attend une valeur"},
        {"break mode out of range", {"--summary", "--breaks", "4", file}, "0, 1, 2 ou 3"},
        {"break mode with a sign", {"--summary", "--breaks", "+1", file}, "0, 1, 2 ou 3"},
        {"unknown binding", {"--summary", "--binding", "top", file}, "none, left ou inside"},
        {"unknown option", {"--summary", "--colour", file}, "Option inconnue : « --colour »"},
        {"no command", {"--lines", "50", file}, "Indiquez une commande"},
        {"two commands", {"--summary", "--text", "-", file}, "Une seule commande"},
        {"no file", {"--summary"}, "Indiquez le fichier source"},
        {"two files", {"--summary", file, file}, "Un seul fichier source"},
        {"pdf without output", {"--pdf"}, "--pdf attend le fichier de sortie"},
    };
    for (const CCase& c : cases)
    {
        const CRun run = Brevoli(c.m_args);
        EXPECT_EQ(run.m_nExitCode, 2) << c.m_szIntent;
        // Standard output stays empty on a refusal, so a script that captures it never takes an
        // error text for a result.
        EXPECT_EQ(run.m_strOut, "") << c.m_szIntent;
        EXPECT_NE(run.m_strErr.find(c.m_szExpected), std::string::npos)
            << c.m_szIntent << ": " << run.m_strErr;
    }
}

TEST_F(BatchCommandsTest, HelpListsEveryOptionInFrench)
{
    const CRun run = Brevoli({QStringLiteral("--help")});
    EXPECT_EQ(run.m_nExitCode, 0);
    EXPECT_EQ(run.m_strErr, "");
    // The options are looked for by name and the two French phrases stand for the language of the
    // text; the order and layout of the help are left free.
    for (const char* szWord :
         {"--summary", "--pdf", "--text", "--help", "--lines", "--breaks", "--no-header",
          "--no-footer", "--binding", "--omit-unmodified", "lignes par page", "pied de page"})
        EXPECT_NE(run.m_strOut.find(szWord), std::string::npos) << szWord;
}
