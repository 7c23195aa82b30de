#include "app/qt/QtProfileStore.h"
#include "core/listing/LineDecoding.h"
#include "core/listing/SourceFile.h"
#include "core/settings/LayoutSettings.h"
#include "support/core/ReferenceFilter.h"
#include "support/core/ReferenceLoad.h"
#include "support/core/ReferencePaginate.h"
#include "support/core/ReferenceSummary.h"
#include "support/ui/ProcessRun.h"
#include "support/ui/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
using CRun = CProcessRun;

// Runs the program with a home and settings folder of its own and no display at all.
class BatchRunTest : public ::testing::Test
{
protected:
    // The tests start the program through this method, so that each run gets the home of its
    // fixture. The input bytes become the program's standard input; left out, they are an empty
    // input, which the test on standard input relies on for its empty listing.
    CRun Brevoli(const QStringList& args, const QByteArray& input = {})
    {
        return m_home.Brevoli(args, 30000, {}, input);
    }

    // Tests check that this folder is still empty after a run, which shows that a batch run
    // creates no settings file of its own.
    QString ConfigDir() const { return m_home.ConfigDir(); }
    // Where the program keeps its settings on this platform with the folder above.
    QString SettingsPath() const { return m_home.SettingsPath(); }

    // Takes raw bytes rather than text, so a test can write Windows-1252 characters, tabs or a
    // carriage return exactly as given. The name may include a folder, which the caller creates
    // first as the git test does, and writing the same name again replaces the content. Returns
    // the path to hand to the program.
    QString MakeFile(const QString& strName, const std::string& bytes)
    {
        return m_home.Write(strName, QByteArray::fromStdString(bytes));
    }

    // Returns the raw bytes and not parsed values, so that a comparison before and after a run
    // also catches a rewrite that leaves the values equal.
    QByteArray ReadSettingsFile() const { return m_home.ReadSettings(); }

    // Makes the folder strRepo a git repository whose one commit holds every file in it; returns
    // the status of the commands.
    int CommitAll(const QString& strRepo) const
    {
        const std::string strGit = "cd '" + strRepo.toStdString() + "' && HOME='" +
                                   m_home.Path(QString()).toStdString() +
                                   "' GIT_CONFIG_NOSYSTEM=1 git -c user.name=Brevoli "
                                   "-c user.email=tests@example.org ";
        return std::system(
            (strGit + "init -q && " + strGit + "add . && " + strGit + "commit -q -m base").c_str());
    }

    // GoogleTest builds a new fixture for each test, so settings stored or files written by one
    // test cannot be seen by another.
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

// The counts must agree with each other: one marked break and three added ones separate five
// pages, 1 + 3 + 1 = 5. A change to the default break mode or to the source above changes these
// figures.
TEST_F(BatchRunTest, SummaryPrintsTheFiveTextsInFormOrder)
{
    const QString file = MakeFile(QStringLiteral("source.cpp"), kSource);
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
    // A successful run must leave standard error empty, so that a script can treat any text there
    // as a problem.
    EXPECT_EQ(run.m_strErr, "");
    // Nothing is written to the settings, not even defaults.
    EXPECT_TRUE(QDir(ConfigDir()).isEmpty());
}

// The first run takes its values from the store, the second overrides them on the command line,
// and the settings file must come out of both byte for byte as it was.
TEST_F(BatchRunTest, SummaryReadsStoredSettingsAndDoesNotSaveOverrides)
{
    {
        // The inner block destroys the store before the file is read back and before the program
        // opens it, so both see the finished settings.
        CQtProfileStore store(SettingsPath());
        store.WriteProfileString("Identification", "IdUsager", "Jean Dupont");
        store.WriteProfileInt("Paramètres", "LignesParPage", 4);
        store.WriteProfileInt("Paramètres", "Reliure", 2);
        // An older flags word: converting it would write, which a batch run must not do.
        store.WriteProfileInt("Paramètres", "Flags", 0x00011111);
    }
    // This is the reference copy for the last check of the test. The assertion after it makes sure
    // that there is something to compare, since two empty reads would be equal too.
    const QByteArray before = ReadSettingsFile();
    ASSERT_FALSE(before.isEmpty());
    const QString file = MakeFile(QStringLiteral("source.cpp"), kSource);

    // No layout option is given here, so the 4 lines a page, the name and the binding in the
    // output can only come from the store. One marked break and one added break give 1 + 1 + 1 = 3
    // pages.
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

    run = Brevoli({QStringLiteral("--lines"), QStringLiteral("100"), QStringLiteral("--breaks"),
                   QStringLiteral("0"), QStringLiteral("--no-header"),
                   QStringLiteral("--no-footer"), QStringLiteral("--binding"),
                   QStringLiteral("left"), QStringLiteral("--summary"), file});
    EXPECT_EQ(run.m_nExitCode, 0) << run.m_strErr;
    // The whole text is compared, so the order counts as well: the two disabled texts, then the
    // binding, then the reduced font that 100 lines on a page make necessary.
    EXPECT_EQ(run.m_strOut,
              "Nombre de sauts de page spécifiés avec //// : 1\n"
              "Nombre de sauts de page ajoutés : 0\n"
              "Nombre maximum de lignes par page : 100\n"
              "(en-tête et pied de page non compris)\n"
              "Nombre total de pages : 2\n"
              "En-tête désactivé.\n"
              "Pied de page désactivé.\n"
              "Marge de reliure à gauche.\n"
              "Police réduite à 6,7 points (au lieu de 9) pour tenir dans la page.\n");
    // Checked after both runs, so it covers the old flags word that was read as well as the
    // options given on the command line.
    EXPECT_EQ(ReadSettingsFile(), before);
}

TEST_F(BatchRunTest, OmitUnmodifiedPaginatesTheFilteredListing)
{
    // The functions f and h have their braces in column 1, while g opens its brace on the line of
    // its name. This mix gives the filter functions to leave out and one written in another style.
    const std::string source = "int f()\n{\n    return 1;\n}\n\nint g() {\n    return 2;\n}\n"
                               "int h()\n{\n    return 3;\n}\n";
    const QString file = MakeFile(QStringLiteral("filtre.cpp"), source);
    const QStringList options = {QStringLiteral("--lines"), QStringLiteral("2"),
                                 QStringLiteral("--breaks"), QStringLiteral("0")};

    // What the rules give, with or without the filter, worked out with the reference models.
    auto expected = [&](bool bFilter)
    {
        // The reference models follow the order of the program: load, then filter, then paginate.
        // Paginating before the filter would count pages of lines that are not printed.
        std::vector<std::string> lines = ReferenceLoad(source).m_lines;
        if (bFilter)
            lines = ReferenceFilter(std::move(lines));
        // These two fields repeat the command-line options used below, 2 lines a page and break
        // mode 0, and must change together with them.
        CLayoutSettings settings;
        settings.m_nLinesPerPage = 2;
        settings.m_nBreakMode = BREAK_ANYWHERE;
        // Only the page count text is compared, so the test does not depend on the rest of the
        // summary.
        return ReferenceSummary(ReferencePaginate(lines, 2, BREAK_ANYWHERE), settings)
            .m_strPageCount;
    };
    // The listing has unmodified functions, so the filter changes the page count.
    ASSERT_NE(expected(false), expected(true));
    CRun run = Brevoli(QStringList{QStringLiteral("--summary")} + options + QStringList{file});
    EXPECT_EQ(run.m_nExitCode, 0) << run.m_strErr;
    // The line feed added to the expected text ends the match at the end of the line. Without it a
    // count of 1 would also be found in 12.
    EXPECT_NE(run.m_strOut.find(expected(false) + "\n"), std::string::npos) << run.m_strOut;
    run = Brevoli(QStringList{QStringLiteral("--summary"), QStringLiteral("--omit-unmodified")} +
                  options + QStringList{file});
    EXPECT_EQ(run.m_nExitCode, 0) << run.m_strErr;
    EXPECT_NE(run.m_strOut.find(expected(true) + "\n"), std::string::npos) << run.m_strOut;
}

TEST_F(BatchRunTest, UnreadableFileGivesTheOpenMessage)
{
    // The path lies in the temporary home but nothing writes the file, so the open fails with a
    // path the test knows exactly and can expect in the message.
    const std::string missing = m_home.Path(QStringLiteral("absent.cpp")).toStdString();
    const CRun run = Brevoli({QStringLiteral("--summary"), QString::fromStdString(missing)});
    // Standard output must stay empty on failure, so that a script that captures the summary never
    // takes the error message for one.
    EXPECT_NE(run.m_nExitCode, 0);
    EXPECT_EQ(run.m_strOut, "");
    EXPECT_EQ(run.m_strErr, FormatOpenError(EOpenError::NotFound, missing) + "\n");
}

TEST_F(BatchRunTest, GnuFormsOfTheCommandLine)
{
    const QString file = MakeFile(QStringLiteral("source.cpp"), kSource);
    // A file whose name begins with a dash, reached after "--".
    const QString dashFile = MakeFile(QStringLiteral("-x.cpp"), "int a;\n////\nint b;\n");
    const CRun reference =
        Brevoli({QStringLiteral("--summary"), QStringLiteral("--lines"), QStringLiteral("3"),
                 QStringLiteral("--binding"), QStringLiteral("inside"), file});
    ASSERT_EQ(reference.m_nExitCode, 0) << reference.m_strErr;
    const CRun help = Brevoli({QStringLiteral("--help")});
    ASSERT_EQ(help.m_nExitCode, 0);
    struct CCase
    {
        const char* m_pszIntent;
        QStringList m_args;
        std::string m_strExpected; // the whole standard output
    };
    const std::vector<CCase> cases = {
        {"values joined with =",
         {"--summary", "--lines=3", "--binding=inside", file},
         reference.m_strOut},
        {"joined and separate values mixed",
         {"--lines=3", "--summary", "--binding", "inside", file},
         reference.m_strOut},
        {"-h is --help", {"-h"}, help.m_strOut},
        {"-h with a file", {"-h", file}, help.m_strOut},
        {"version and licence",
         {"--version"},
         "brevoli 2.4.0\n"
         "Licence MIT : ce logiciel est libre, vous pouvez le copier, le modifier et le\n"
         "redistribuer. Il est fourni sans aucune garantie.\n"},
    };
    for (const CCase& c : cases)
    {
        const CRun run = Brevoli(c.m_args);
        EXPECT_EQ(run.m_nExitCode, 0) << c.m_pszIntent << ": " << run.m_strErr;
        EXPECT_EQ(run.m_strErr, "") << c.m_pszIntent;
        EXPECT_EQ(run.m_strOut, c.m_strExpected) << c.m_pszIntent;
    }

    // After "--" a name that begins with a dash is the file, read from the working folder.
    const CRun dash = Brevoli(
        {QStringLiteral("--summary"), QStringLiteral("--"), QFileInfo(dashFile).fileName()});
    EXPECT_EQ(dash.m_nExitCode, 0) << dash.m_strErr;
    EXPECT_NE(dash.m_strOut.find("Nombre de sauts de page spécifiés avec //// : 1\n"),
              std::string::npos)
        << dash.m_strOut;
}

namespace
{
// Splits text pages at their form feeds.
std::vector<std::string> SplitPages(std::string_view text)
{
    // A text with n form feeds gives n + 1 pages: "a\fb" gives "a" and "b", an empty text gives
    // one empty page, and a text that ends with a form feed gives an empty last page that the
    // caller may have to drop.
    std::vector<std::string> pages;
    std::size_t nStart = 0;
    for (;;)
    {
        const std::size_t nFeed = text.find('\f', nStart);
        // When no feed is left nFeed is npos and the length is far too large, but substr stops at
        // the end of the text. The start never passes the end, since it is at most one past a feed
        // that was found, so substr does not throw.
        pages.emplace_back(text.substr(nStart, nFeed - nStart));
        if (nFeed == std::string_view::npos)
            return pages;
        nStart = nFeed + 1;
    }
}

// Returns each page's first line (the header's, starting with the file name) and last line
// (the footer), trimmed, or "blank" for an empty page.
std::vector<std::string> HeadsAndFooters(const std::vector<std::string>& pages)
{
    std::vector<std::string> out;
    // Removes blanks only, not line feeds. For a line of blanks the first erase gets npos and
    // empties it; the second search then gives npos too, and npos + 1 wraps to 0, which is valid
    // on an empty string.
    auto trim = [](std::string line)
    {
        line.erase(0, line.find_first_not_of(' '));
        line.erase(line.find_last_not_of(' ') + 1);
        return line;
    };
    for (const std::string& page : pages)
    {
        std::string body = page;
        // Line feeds at the end go first, since otherwise the last line found below would be empty
        // instead of the footer.
        while (!body.empty() && body.back() == '\n')
            body.pop_back();
        // Blank pages keep a place in the result. Without it the pages after them would move up
        // and the tests could not tell where the blank page falls.
        if (trim(body).empty())
        {
            out.push_back("blank");
            continue;
        }
        // Takes the first word only, so the date and the rest of the header do not enter the
        // comparison. This needs a file name without blanks, starting in the first column of the
        // page.
        const std::string first = body.substr(0, body.find_first_of(" \n"));
        // If the page has a single line rfind gives npos, and npos + 1 is 0, so the whole body
        // counts as the last line. A full page gives text such as "long.cpp | - Page 1 de 4 -".
        out.push_back(trim(first) + " | " + trim(body.substr(body.rfind('\n') + 1)));
    }
    return out;
}

// Four pages at 3 lines a page, breaking anywhere: lines 0-2, 3, the marker 4 with 5-7, 8-9.
const std::string kLongSource = kSource;
// One page.
const std::string kShortSource = "int x;\nint y;\n";
} // namespace

TEST_F(BatchRunTest, SeveralFilesEachOnTheirOwnPagesWithBlankPagesForTheBinding)
{
    const QString longFile = MakeFile(QStringLiteral("long.cpp"), kLongSource);
    const QString shortFile = MakeFile(QStringLiteral("short.cpp"), kShortSource);
    // Three lines a page and breaks anywhere make the long file 4 pages and the short one 1. The
    // footers expected below depend on these two values.
    const QStringList common = {QStringLiteral("--lines"), QStringLiteral("3"),
                                QStringLiteral("--breaks"), QStringLiteral("0")};
    // One set of options and the sequence of pages it must give for the same job of three files:
    // long, short, then long again.
    struct CCase
    {
        const char* m_pszIntent;
        QStringList m_options;
        std::vector<std::string> m_expected; // per page: "file | footer", or "blank"
    };
    // With an inside binding, 4 + 1 pages are followed by page 6, which is even, so a blank page
    // comes first and the third file starts on page 7. With the range "2-" the long file prints 3
    // pages and the short file none, so the next start would be page 4, again even. The short
    // file, when printed, needs no blank page, as it falls on page 5.
    const std::vector<CCase> cases = {
        {"no binding: one page after the other",
         {},
         {"long.cpp | - Page 1 de 4 -", "long.cpp | - Page 2 de 4 -", "long.cpp | - Page 3 de 4 -",
          "long.cpp | - Page 4 de 4 -", "short.cpp | - Page 1 de 1 -", "long.cpp | - Page 1 de 4 -",
          "long.cpp | - Page 2 de 4 -", "long.cpp | - Page 3 de 4 -",
          "long.cpp | - Page 4 de 4 -"}},
        {"left binding with ranges: no blank page either",
         {"--binding", "left", "--pages", "1,4"},
         {"long.cpp | - Page 1 de 4 -", "long.cpp | - Page 4 de 4 -", "short.cpp | - Page 1 de 1 -",
          "long.cpp | - Page 1 de 4 -", "long.cpp | - Page 4 de 4 -"}},
        {"inside binding: a blank page before a file that would start on an even page",
         {"--binding", "inside"},
         {"long.cpp | - Page 1 de 4 -", "long.cpp | - Page 2 de 4 -", "long.cpp | - Page 3 de 4 -",
          "long.cpp | - Page 4 de 4 -", "short.cpp | - Page 1 de 1 -", "blank",
          "long.cpp | - Page 1 de 4 -", "long.cpp | - Page 2 de 4 -", "long.cpp | - Page 3 de 4 -",
          "long.cpp | - Page 4 de 4 -"}},
        {"inside binding with ranges: the footers keep each listing's numbers",
         {"--binding", "inside", "--pages", "2-"},
         {"long.cpp | - Page 2 de 4 -", "long.cpp | - Page 3 de 4 -", "long.cpp | - Page 4 de 4 -",
          "blank", "long.cpp | - Page 2 de 4 -", "long.cpp | - Page 3 de 4 -",
          "long.cpp | - Page 4 de 4 -"}},
    };
    for (const CCase& c : cases)
    {
        // The long file is named twice on purpose: its second copy must be printed in full again,
        // with its numbering restarted at 1.
        const CRun run = Brevoli(QStringList{QStringLiteral("--text"), QStringLiteral("-")} +
                                 common + c.m_options + QStringList{longFile, shortFile, longFile});
        EXPECT_EQ(run.m_nExitCode, 0) << c.m_pszIntent << ": " << run.m_strErr;
        EXPECT_EQ(HeadsAndFooters(SplitPages(run.m_strOut)), c.m_expected) << c.m_pszIntent;
    }

    // The PDF holds the same pages, the blank ones empty.
    const QString strPdf = m_home.Path(QStringLiteral("job.pdf"));
    // The same job as the case of the inside binding, so 4 + 1 + 1 blank + 4 = 10 pages are
    // expected.
    const CRun run = Brevoli(QStringList{QStringLiteral("--pdf"), strPdf} + common +
                             QStringList{QStringLiteral("--binding"), QStringLiteral("inside"),
                                         longFile, shortFile, longFile});
    ASSERT_EQ(run.m_nExitCode, 0) << run.m_strErr;
    // Reads the text back with an independent tool. If the tool cannot be started, waitForFinished
    // returns false and the assertion ends the test there.
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {strPdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(60000));
    const std::string strText = pdftotext.readAllStandardOutput().toStdString();
    std::vector<std::string> pages = SplitPages(strText);
    ASSERT_FALSE(pages.empty());
    // pdftotext writes a form feed after each page and not only between pages, so the split leaves
    // one empty piece at the end that is not a page. It must go before the count is checked.
    pages.pop_back(); // after the last page's form feed
    ASSERT_EQ(pages.size(), 10u) << strText;
    // Compares two truth values: a page must be without text exactly when its index is 5, the
    // sixth page. This catches both text on the blank page and an empty page elsewhere.
    for (std::size_t i = 0; i < pages.size(); ++i)
        EXPECT_EQ(pages[i].find_first_not_of(" \n") == std::string::npos, i == 5)
            << "page " << i + 1;
    // The pages on either side of the blank one show the order of the job: the short file at index
    // 4, and at index 6 the long file starting again at its own page 1.
    EXPECT_NE(pages[4].find("short.cpp"), std::string::npos);
    EXPECT_NE(pages[4].find("- Page 1 de 1 -"), std::string::npos);
    EXPECT_NE(pages[6].find("- Page 1 de 4 -"), std::string::npos);
}

TEST_F(BatchRunTest, SummaryOfSeveralFilesAndAFileThatCannotBeRead)
{
    const QString longFile = MakeFile(QStringLiteral("long.cpp"), kLongSource);
    const QString shortFile = MakeFile(QStringLiteral("short.cpp"), kShortSource);
    const std::string missing = m_home.Path(QStringLiteral("absent.cpp")).toStdString();
    // The summary of each file alone is the building block of the expected output for several
    // files, so the test checks headings, order and separation and not the summary text again.
    const std::string strLong = Brevoli({QStringLiteral("--summary"), longFile}).m_strOut;
    const std::string strShort = Brevoli({QStringLiteral("--summary"), shortFile}).m_strOut;
    // If the two summaries were equal, the comparisons below could not tell whether a block stands
    // under the right heading.
    ASSERT_NE(strLong, strShort);

    // Each block is headed by its file's name, as the window's caption names it; a single
    // file's summary has no heading.
    EXPECT_TRUE(strLong.starts_with("Nombre de sauts de page sp")) << strLong;
    CRun run = Brevoli({QStringLiteral("--summary"), longFile, shortFile});
    EXPECT_EQ(run.m_nExitCode, 0) << run.m_strErr;
    EXPECT_EQ(run.m_strOut,
              "Fichier : long.cpp\n" + strLong + "\nFichier : short.cpp\n" + strShort);

    // The file that cannot be read is reported; the others are still done, each under its
    // name, and the run fails.
    run = Brevoli(
        {QStringLiteral("--summary"), longFile, QString::fromStdString(missing), shortFile});
    // The absent file stands between two readable ones. The output equal to that of the run
    // without it shows that the program goes on after the error and leaves no heading or blank
    // block for that file.
    EXPECT_EQ(run.m_nExitCode, 1);
    EXPECT_EQ(run.m_strOut,
              "Fichier : long.cpp\n" + strLong + "\nFichier : short.cpp\n" + strShort);
    EXPECT_EQ(run.m_strErr, FormatOpenError(EOpenError::NotFound, missing) + "\n");

    const QString strOut = m_home.Path(QStringLiteral("pages.txt"));
    // The absent file comes first this time, and the output goes to a file. A failure before the
    // first page must still let the pages of the next file be written, while the exit code reports
    // it.
    run = Brevoli({QStringLiteral("--text"), strOut, QString::fromStdString(missing), shortFile});
    EXPECT_EQ(run.m_nExitCode, 1);
    EXPECT_EQ(run.m_strErr, FormatOpenError(EOpenError::NotFound, missing) + "\n");
    QFile written(strOut);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_NE(written.readAll().toStdString().find("int x;\nint y;\n"), std::string::npos);

    // Standard input and a title of one's own are named as the window names them.
    run = Brevoli({QStringLiteral("--summary"), QStringLiteral("--title"),
                   QStringLiteral("revue \u00E9t\u00E9.cpp"), QStringLiteral("-"), shortFile},
                  "int z;\n");
    // The title is given as Unicode characters and expected as UTF-8 bytes, \xC3\xA9 for each
    // accented letter. It takes the place of the "-" that would otherwise name standard input.
    EXPECT_EQ(run.m_nExitCode, 0) << run.m_strErr;
    EXPECT_TRUE(run.m_strOut.starts_with("Fichier : revue \xC3\xA9t\xC3\xA9.cpp\nNombre de sauts"))
        << run.m_strOut;
}

// The text pages are UTF-8 throughout: a Windows-1252 line is written decoded, as the PDF shows
// it, beside the notice of a hidden portion and the header's date, which are UTF-8 already; a
// UTF-8 line keeps its bytes, each line decoded on its own.
TEST_F(BatchRunTest, TextPagesAreUtf8Throughout)
{
    // The literal is cut after \x93 because the next letter, c, is a hexadecimal digit and would
    // be read as part of the escape. The first line is not valid UTF-8 and so is decoded as
    // Windows-1252; the last is valid and must pass unchanged.
    const QString file =
        MakeFile(QStringLiteral("cp1252.cpp"), "// caf\xE9 \x80 \x93"
                                               "cit\xE9\x94 \xA0\xAD\x81\n"
                                               "//--\ncach\xE9\n//++\n"
                                               "int \xC3\xA0 = 1; // \xE2\x86\x92 UTF-8\n");
    const CRun run = Brevoli({QStringLiteral("--text"), QStringLiteral("-"), file});
    ASSERT_EQ(run.m_nExitCode, 0) << run.m_strErr;
    // Covers the whole output, header and footer included, where the search below looks at the
    // listing lines only.
    EXPECT_TRUE(IsValidUtf8(run.m_strOut)) << run.m_strOut;
    // In Windows-1252 \xE9 is an accented e, \x80 the euro sign and \x93 and \x94 curly quotes,
    // which become two or three bytes each. \x81 has no character in that table and is expected as
    // the control character of the same number, \xC2\x81. The hidden line leaves only its notice.
    EXPECT_NE(run.m_strOut.find("\n// caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9C"
                                "cit\xC3\xA9\xE2\x80\x9D \xC2\xA0\xC2\xAD\xC2\x81\n"
                                "//-- Brevoli : Portion non imprim\xC3\xA9"
                                "e...\n"
                                "int \xC3\xA0 = 1; // \xE2\x86\x92 UTF-8\n"),
              std::string::npos)
        << run.m_strOut;
}

TEST_F(BatchRunTest, StandardInputGivesWhatTheSameFileNamedGives)
{
    // The lines added to the source put a tab, a carriage return before the line feed and a hidden
    // portion that is never closed through both ways of reading. The same bytes are then given as
    // the input.
    const QString file = MakeFile(QStringLiteral("source.cpp"), kSource + "\tz;\r\n//--\nx\n");
    const QByteArray input = QByteArray::fromStdString(kSource + "\tz;\r\n//--\nx\n");
    const QStringList options = {QStringLiteral("--lines"), QStringLiteral("4"),
                                 QStringLiteral("--line-numbers")};
    const QStringList text = {QStringLiteral("--text"), QStringLiteral("-")};

    const CRun named = Brevoli(text + options + QStringList{file});
    ASSERT_EQ(named.m_nExitCode, 0) << named.m_strErr;
    // The header shows the date of the run, which may change between two runs: compare without
    // it (the first line of each page).
    auto withoutHeads = [](const std::string& strOut)
    {
        std::vector<std::string> pages = SplitPages(strOut);
        for (std::string& page : pages)
            page.erase(0, page.find('\n'));
        return pages;
    };
    // Only the source of the bytes differs from the run above, so beyond the header the pages must
    // be equal.
    CRun piped = Brevoli(text + options + QStringList{QStringLiteral("-")}, input);
    ASSERT_EQ(piped.m_nExitCode, 0) << piped.m_strErr;
    EXPECT_EQ(withoutHeads(piped.m_strOut), withoutHeads(named.m_strOut));
    EXPECT_TRUE(piped.m_strOut.starts_with("- ")) << piped.m_strOut; // the title "-"

    // Given the file's name as title, the piped run must also match in the name at the head of
    // each page. HeadsAndFooters can be used for this because it leaves out the date.
    piped = Brevoli(text + options +
                        QStringList{QStringLiteral("--title"), QStringLiteral("source.cpp"),
                                    QStringLiteral("-")},
                    input);
    ASSERT_EQ(piped.m_nExitCode, 0) << piped.m_strErr;
    EXPECT_EQ(HeadsAndFooters(SplitPages(piped.m_strOut)),
              HeadsAndFooters(SplitPages(named.m_strOut)));
    EXPECT_EQ(withoutHeads(piped.m_strOut), withoutHeads(named.m_strOut));

    EXPECT_EQ(Brevoli({QStringLiteral("--summary"), QStringLiteral("-")}, input).m_strOut,
              Brevoli({QStringLiteral("--summary"), file}).m_strOut);
    // An empty standard input is an empty listing.
    const CRun empty = Brevoli({QStringLiteral("--summary"), QStringLiteral("-")});
    EXPECT_EQ(empty.m_nExitCode, 0);
    EXPECT_NE(empty.m_strOut.find("Nombre total de pages : 1\n"), std::string::npos);
}

TEST_F(BatchRunTest, LineNumbersAndTabWidthInTheTextPages)
{
    const QString file = MakeFile(QStringLiteral("tabs.cpp"), "a\n\n\n\tb\n//--\nx\n//++\n"
                                                              "c\td\n////\n\ne\n");
    // Without header and footer the output is the listing alone, which lets the cases compare it
    // whole.
    const QStringList bare = {QStringLiteral("--text"), QStringLiteral("-"),
                              QStringLiteral("--no-header"), QStringLiteral("--no-footer")};
    struct CCase
    {
        const char* m_pszIntent;
        QStringList m_options;
        const char* m_pszExpected;
    };
    // A tab fills up to the next multiple of the width and is not a fixed number of blanks. With
    // the default of 4, "c" is followed by 3 blanks, and with 8 by 7. Numbers are those of the
    // file and stand right-aligned in two columns, so 4 is followed by 5 and then 8.
    const std::vector<CCase> cases = {
        {"as always without the options",
         {},
         "a\n\n    b\n//-- Brevoli : Portion non imprimée...\n"
         "c   d\n\fe\n"},
        {"tab width 8",
         {"--tab-width", "8"},
         "a\n\n        b\n//-- Brevoli : Portion non imprimée...\nc       d\n\fe\n"},
        {"tab width 1 and line numbers of the file",
         {"--tab-width", "1", "--line-numbers"},
         " 1 a\n 2\n 4  b\n 5 //-- Brevoli : Portion non imprimée...\n 8 c d\n\f11 e\n"},
        {"the last of --line-numbers and --no-line-numbers wins",
         {"--line-numbers", "--no-line-numbers"},
         "a\n\n    b\n//-- Brevoli : Portion non imprimée...\nc   d\n\fe\n"},
        {"emphasis leaves the text as it is",
         {"--emphasis", "color"},
         "a\n\n    b\n//-- Brevoli : Portion non imprimée...\nc   d\n\fe\n"},
    };
    for (const CCase& c : cases)
    {
        const CRun run = Brevoli(bare + c.m_options + QStringList{file});
        EXPECT_EQ(run.m_nExitCode, 0) << c.m_pszIntent << ": " << run.m_strErr;
        EXPECT_EQ(run.m_strOut, c.m_pszExpected) << c.m_pszIntent;
    }
    // None of the options tried above may have been saved as a setting.
    EXPECT_TRUE(QDir(ConfigDir()).isEmpty());

    // The PDF pages carry the same numbers.
    const QString strPdf = m_home.Path(QStringLiteral("numbers.pdf"));
    const CRun pdfRun = Brevoli({QStringLiteral("--pdf"), strPdf, QStringLiteral("--line-numbers"),
                                 QStringLiteral("--tab-width"), QStringLiteral("1"), file});
    ASSERT_EQ(pdfRun.m_nExitCode, 0) << pdfRun.m_strErr;
    // The -layout option keeps the number and the text of a line on one row, as the patterns below
    // require.
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), strPdf, "-"});
    ASSERT_TRUE(pdftotext.waitForFinished(60000));
    const std::string strPdfText = pdftotext.readAllStandardOutput().toStdString();
    // The patterns accept any number of blanks between number and text, because pdftotext derives
    // the spacing from positions on the page. The word boundaries keep 1 from matching inside 11.
    for (const char* pszLine :
         {"\\b1 +a\\b", "\\b4 +b\\b", "\\b5 +//-- Brevoli", "\\b8 +c d\\b", "\\b11 +e\\b"})
        EXPECT_TRUE(std::regex_search(strPdfText, std::regex(pszLine))) << pszLine << strPdfText;

    // Emphasis adds the bold and italic faces of the listing's family, and only then.
    const QString code = MakeFile(QStringLiteral("code.cpp"), "int x; // un commentaire\n");
    // Exports the small file with the given options and returns the font table that pdffonts
    // prints. Each call writes to the same PDF, which is fine because its fonts are read before
    // the call returns.
    auto fontsOf = [this, &code](const QStringList& options)
    {
        const QString strOut = m_home.Path(QStringLiteral("emphasis.pdf"));
        const CRun run =
            Brevoli(QStringList{QStringLiteral("--pdf"), strOut} + options + QStringList{code});
        EXPECT_EQ(run.m_nExitCode, 0) << run.m_strErr;
        QProcess pdffonts;
        pdffonts.start(QStringLiteral("pdffonts"), {strOut});
        EXPECT_TRUE(pdffonts.waitForFinished(60000));
        return pdffonts.readAllStandardOutput().toStdString();
    };
    // The small source has a keyword and a comment, so emphasis has something to mark. The italic
    // face must then be in the PDF.
    const std::string strBold = fontsOf({QStringLiteral("--emphasis"), QStringLiteral("bold")});
    EXPECT_NE(strBold.find("LiberationMono-Italic"), std::string::npos) << strBold;
    const std::string strNone = fontsOf({QStringLiteral("--emphasis"), QStringLiteral("none")});
    // The search includes the hyphen that comes before a style name such as Italic, so this one
    // check excludes the styled faces of the family together.
    EXPECT_EQ(strNone.find("LiberationMono-"), std::string::npos) << strNone;

    // The choice saved by the window holds for the batch too, unless the run says otherwise.
    {
        // Stores the setting under its own key and closes the store before the program starts. The
        // first run below passes no option for numbers, so they can only come from here.
        CQtProfileStore store(SettingsPath());
        store.WriteProfileInt("Paramètres", "NumerosLigne", 1);
    }
    const QByteArray before = ReadSettingsFile();
    CRun run = Brevoli(bare + QStringList{file});
    // In the third row the number 4 and its blank are followed by the four blanks of the tab,
    // which shows that the tab is expanded from the start of the text and not from the start of
    // the row.
    EXPECT_TRUE(run.m_strOut.starts_with(" 1 a\n 2\n 4     b\n")) << run.m_strOut;
    run = Brevoli(bare + QStringList{QStringLiteral("--no-line-numbers"), file});
    EXPECT_TRUE(run.m_strOut.starts_with("a\n\n    b\n")) << run.m_strOut;
    EXPECT_EQ(ReadSettingsFile(), before);
}

TEST_F(BatchRunTest, PdfAndTextWithoutADisplay)
{
    const QString strSource =
        MakeFile(QStringLiteral("court.cpp"), "int main()\n{\n}\n////\nfin\n");
    const QString strPdf = m_home.Path(QStringLiteral("court.pdf"));
    const CRun pdf = Brevoli({QStringLiteral("--pdf"), strPdf, strSource});
    EXPECT_EQ(pdf.m_nExitCode, 0) << pdf.m_strErr;
    QFile written(strPdf);
    // The exit code alone would not prove that a file was written. A PDF begins with the signature
    // %PDF, so reading the start is enough here.
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith("%PDF"));

    const CRun text =
        Brevoli({QStringLiteral("--text"), QStringLiteral("-"), QStringLiteral("--no-header"),
                 QStringLiteral("--no-footer"), strSource});
    EXPECT_EQ(text.m_nExitCode, 0) << text.m_strErr;
    // The marker line is not printed itself: it becomes the form feed that starts the second page.
    EXPECT_EQ(text.m_strOut, "int main()\n{\n}\n\ffin\n");
}

TEST_F(BatchRunTest, ChangedSinceARevisionPrintsWhatChangedAndSaysWhatCannotBeCompared)
{
    // A repository with two files, one changed since its commit; a third file in no repository.
    const QString strRepo = m_home.Path(QStringLiteral("repo"));
    ASSERT_TRUE(QDir().mkpath(strRepo));
    const std::string strBase = "int a;\n\nint F()\n{\n    return 1;\n}\n\nint G()\n{\n"
                                "    return 2;\n}\n";
    const QString strChanged = MakeFile(QStringLiteral("repo/changed.cpp"), strBase);
    const QString strSame = MakeFile(QStringLiteral("repo/same.cpp"), strBase);
    const QString strOutside = MakeFile(QStringLiteral("outside.cpp"), strBase);
    ASSERT_EQ(CommitAll(strRepo), 0);
    std::string strEdited = strBase;
    strEdited.replace(strEdited.find("return 2"), 8, "return 3");
    MakeFile(QStringLiteral("repo/changed.cpp"), strEdited);

    CRun run = Brevoli({QStringLiteral("--text"), QStringLiteral("-"),
                        QStringLiteral("--no-header"), QStringLiteral("--no-footer"),
                        QStringLiteral("--line-numbers"), QStringLiteral("--changed-since"),
                        QStringLiteral("HEAD"), strOutside, strChanged, strSame});
    EXPECT_EQ(run.m_nExitCode, 1);
    EXPECT_EQ(run.m_strErr, strOutside.toStdString() +
                                " n'est dans aucun dépôt git : il ne peut être comparé à la "
                                "révision « HEAD ».\n");
    EXPECT_EQ(run.m_strOut, "   1 //-- Brevoli : 1 fonction inchangée, lignes 1 à 7\n"
                            "   8 int G()\n"
                            "   9 {\n"
                            "- 10     return 2;\n"
                            "| 10     return 3;\n"
                            "  11 }\n");

    run = Brevoli(
        {QStringLiteral("--summary"), QStringLiteral("--changed-since=HEAD"), strSame, strChanged});
    EXPECT_EQ(run.m_nExitCode, 0) << run.m_strErr;
    EXPECT_TRUE(run.m_strOut.starts_with("Fichier : same.cpp\naucune modification\n\n"
                                         "Fichier : changed.cpp\nNombre de sauts"))
        << run.m_strOut;
    run = Brevoli({QStringLiteral("--summary"), QStringLiteral("--changed-since=HEAD"), strSame});
    EXPECT_EQ(run.m_nExitCode, 0) << run.m_strErr;
    EXPECT_EQ(run.m_strOut, "« same.cpp » : aucune modification\n");

    run = Brevoli({QStringLiteral("--pdf"), m_home.Path(QStringLiteral("out.pdf")),
                   QStringLiteral("--changed-since"), QStringLiteral("HEAD"), strSame});
    EXPECT_EQ(run.m_nExitCode, 0) << run.m_strErr;
    EXPECT_FALSE(QFileInfo::exists(m_home.Path(QStringLiteral("out.pdf"))));
    EXPECT_EQ(run.m_strErr, "Aucune modification depuis la révision « HEAD » : aucune page n'est "
                            "écrite.\n");

    run = Brevoli({QStringLiteral("--summary"), QStringLiteral("--changed-since"),
                   QStringLiteral("no-such-revision"), strChanged});
    EXPECT_EQ(run.m_nExitCode, 1);
    EXPECT_EQ(run.m_strErr, "La révision « no-such-revision » est inconnue dans le dépôt de " +
                                strChanged.toStdString() + ".\n");
}

TEST_F(BatchRunTest, ChangedSinceMarksAHiddenPortionThatChanged)
{
    // A line changed inside a "//--" portion: its notice is printed with a bar, and no notice
    // calls the changed line unchanged.
    const QString strRepo = m_home.Path(QStringLiteral("hidden"));
    ASSERT_TRUE(QDir().mkpath(strRepo));
    std::string strBase = "int a;\n//--\n";
    for (int i = 1; i <= 20; ++i)
        strBase += "int h" + std::to_string(i) + ";\n";
    strBase += "//++\n";
    for (int i = 1; i <= 20; ++i)
        strBase += "int v" + std::to_string(i) + ";\n";
    const QString strFile = MakeFile(QStringLiteral("hidden/h.c"), strBase);
    ASSERT_EQ(CommitAll(strRepo), 0);
    std::string strEdited = strBase;
    strEdited.replace(strEdited.find("h12;"), 4, "H12;");
    MakeFile(QStringLiteral("hidden/h.c"), strEdited);

    const CRun run =
        Brevoli({QStringLiteral("--text"), QStringLiteral("-"), QStringLiteral("--no-header"),
                 QStringLiteral("--no-footer"), QStringLiteral("--line-numbers"),
                 QStringLiteral("--changed-since"), QStringLiteral("HEAD"), strFile});
    EXPECT_EQ(run.m_nExitCode, 0) << run.m_strErr;
    EXPECT_EQ(run.m_strOut, "   1 int a;\n"
                            "|  2 //-- Brevoli : Portion non imprimée...\n"
                            "  24 //-- Brevoli : lignes 24 à 43 inchangées\n");
}

namespace
{
// Returns the standard output of a tool run on the arguments.
QByteArray RunTool(const QString& strTool, const QStringList& args)
{
    // The results of starting and waiting are not returned. A tool that cannot be started gives an
    // empty output, which the callers notice because the text they look for is not in it.
    QProcess process;
    process.start(strTool, args);
    process.waitForFinished(60000);
    return process.readAllStandardOutput();
}

// Returns the text of page nPage (from 1) of the PDF.
QString PageText(const QString& strPdf, int nPage)
{
    const QString strPage = QString::number(nPage);
    // Giving the same number as first and last page limits the output to that page. The layout
    // option keeps a contents entry on one row with its page number.
    return QString::fromUtf8(RunTool(QStringLiteral("pdftotext"),
                                     {QStringLiteral("-f"), strPage, QStringLiteral("-l"), strPage,
                                      QStringLiteral("-layout"), strPdf, QStringLiteral("-")}));
}

// A source of nFunctions functions of nBody lines each, with a comment above each.
std::string FunctionsSource(const std::string& strPrefix, int nFunctions, int nBody)
{
    std::string strSource = "#include <cstdio>\n\n";
    for (int i = 1; i <= nFunctions; ++i)
    {
        // Each function takes nBody + 6 lines: comment, head, opening brace, body, return, closing
        // brace and a blank line. With a body of 12 that is 18, the figure used where the line
        // count of the contents page is checked.
        strSource += "// Function " + std::to_string(i) + ".\n";
        strSource += "int " + strPrefix + std::to_string(i) + "(int n)\n{\n";
        for (int k = 0; k < nBody; ++k)
            strSource += "    n += " + std::to_string(k) + ";\n";
        strSource += "    return n;\n}\n\n";
    }
    return strSource;
}
} // namespace

// The PDF of what changed says so: its subject names the revision, its title the repository
// of the files named.
TEST_F(BatchRunTest, ChangedSincePdfNamesTheRevisionAndTheRepository)
{
    const QString strRepo = m_home.Path(QStringLiteral("depot"));
    ASSERT_TRUE(QDir().mkpath(strRepo + QStringLiteral("/src")));
    const QString strChanged = MakeFile(QStringLiteral("depot/src/a.cpp"), "int A()\n{\n}\n");
    const QString strSame = MakeFile(QStringLiteral("depot/src/b.cpp"), "int B()\n{\n}\n");
    ASSERT_EQ(CommitAll(strRepo), 0);
    MakeFile(QStringLiteral("depot/src/a.cpp"), "int A()\n{\n    return;\n}\n");
    const QString strPdf = m_home.Path(QStringLiteral("changes.pdf"));
    const CRun run = Brevoli({QStringLiteral("--pdf"), strPdf, QStringLiteral("--changed-since"),
                              QStringLiteral("HEAD"), strChanged, strSame});
    ASSERT_EQ(run.m_nExitCode, 0) << run.m_strErr;
    const QString strInfo = QString::fromUtf8(RunTool(QStringLiteral("pdfinfo"), {strPdf}));
    EXPECT_TRUE(strInfo.contains(QRegularExpression(QStringLiteral("Title: +depot\n"))))
        << strInfo.toStdString();
    EXPECT_TRUE(strInfo.contains(
        QRegularExpression(QStringLiteral(u"Subject: +Modifications depuis « HEAD »\n"))))
        << strInfo.toStdString();
}

TEST_F(BatchRunTest, OutlineAndContentsPagesPointWhereFilesAndFunctionsArePrinted)
{
    const QString strFirst = MakeFile(QStringLiteral("first.cpp"), FunctionsSource("Alpha", 5, 12));
    const QString strSecond =
        MakeFile(QStringLiteral("second.cpp"), FunctionsSource("Beta", 3, 30));
    const QString strPdf = m_home.Path(QStringLiteral("toc.pdf"));
    const CRun run =
        Brevoli({QStringLiteral("--pdf"), strPdf, QStringLiteral("--toc"),
                 QStringLiteral("--lines"), QStringLiteral("25"), QStringLiteral("--binding"),
                 QStringLiteral("inside"), strFirst, strSecond});
    ASSERT_EQ(run.m_nExitCode, 0) << run.m_strErr;

    // The outline, read back: the contents, then each file on its first page and its functions
    // on the pages that print their heads.
    const QJsonObject json =
        QJsonDocument::fromJson(
            RunTool(QStringLiteral("qpdf"),
                    {QStringLiteral("--json"), QStringLiteral("--json-key=outlines"), strPdf}))
            .object();
    const QJsonArray outline = json.value(QStringLiteral("outlines")).toArray();
    ASSERT_EQ(outline.size(), 3);
    std::vector<std::pair<std::string, int>> entries; // title, page from 1
    for (const QJsonValue& file : outline)
    {
        const QJsonObject item = file.toObject();
        const int nPage = item.value(QStringLiteral("destpageposfrom1")).toInt();
        const QString strTitle = item.value(QStringLiteral("title")).toString();
        entries.emplace_back(strTitle.toStdString(), nPage);
        if (strTitle != QStringLiteral(u"Table des matières"))
        {
            EXPECT_TRUE(PageText(strPdf, nPage).startsWith(strTitle)) << nPage;
        }
        for (const QJsonValue& kid : item.value(QStringLiteral("kids")).toArray())
        {
            const QJsonObject function = kid.toObject();
            const QString strName = function.value(QStringLiteral("title")).toString();
            const int nFunctionPage = function.value(QStringLiteral("destpageposfrom1")).toInt();
            entries.emplace_back(strName.toStdString(), nFunctionPage);
            EXPECT_TRUE(PageText(strPdf, nFunctionPage)
                            .contains(QStringLiteral("int ") + strName + QStringLiteral("(int n)")))
                << strName.toStdString() << " page " << nFunctionPage;
        }
    }
    ASSERT_EQ(entries.size(), 11u);
    EXPECT_EQ(entries[0], (std::pair<std::string, int>{"Table des matières", 1}));
    EXPECT_EQ(entries[1].first, "first.cpp");
    EXPECT_EQ(entries[7].first, "second.cpp");
    // An inside binding starts each file on an odd page.
    EXPECT_EQ(entries[1].second % 2, 1);
    EXPECT_EQ(entries[7].second % 2, 1);

    // The contents page names each place by its label, the file and the number its footer
    // prints, and the outline opens the page that prints that footer; each file's range ends
    // where the next begins.
    const QString strContents = PageText(strPdf, 1);
    for (std::size_t i = 1; i < entries.size(); ++i)
    {
        const auto& [strName, nPage] = entries[i];
        const QString strFile = i < 7 ? QStringLiteral("first.cpp") : QStringLiteral("second.cpp");
        const QRegularExpression entry(
            QRegularExpression::escape(QString::fromStdString(strName)) + QStringLiteral(" \\.+ ") +
            QRegularExpression::escape(strFile) + QStringLiteral(" (\\d+)"));
        const QRegularExpressionMatch match = entry.match(strContents);
        ASSERT_TRUE(match.hasMatch()) << strName << "\n" << strContents.toStdString();
        const QString strPage = PageText(strPdf, nPage);
        EXPECT_TRUE(strPage.startsWith(strFile)) << strName;
        EXPECT_TRUE(strPage.contains(QStringLiteral("- Page ") + match.captured(1) +
                                     QStringLiteral(" de ")))
            << strName << " page " << nPage;
    }
    const QRegularExpression range(
        QStringLiteral(u"first.cpp \\.+ first.cpp (\\d+) à (\\d+), (\\d+) lignes"));
    const QRegularExpressionMatch first = range.match(strContents);
    ASSERT_TRUE(first.hasMatch()) << strContents.toStdString();
    const int nLast = entries[1].second + first.captured(2).toInt() - first.captured(1).toInt();
    EXPECT_TRUE(PageText(strPdf, nLast).startsWith(QStringLiteral("first.cpp")));
    EXPECT_FALSE(PageText(strPdf, nLast + 1).startsWith(QStringLiteral("first.cpp")));
    EXPECT_EQ(first.captured(3).toInt(), 2 + 5 * 18); // the include, a blank, five functions
}

// The summary names the lines that run past the text's width: counted here from the text export
// (with line numbers, the number and its blank stand in the text as the gutter stands on the
// page), against the characters a page of that paper and binding holds in 9-point Liberation
// Mono. The font reduced to fit the pitch is said, to the tenth of a point.
TEST_F(BatchRunTest, SummaryNamesTheLongLinesAndAReducedFont)
{
    std::string strSource = "int a;\n";
    // 93 to 101 characters, as ASCII, as UTF-8 accents (more bytes than characters), as
    // Windows-1252 bytes, and through a tab; a hidden long line is not printed.
    for (int nWidth = 93; nWidth <= 101; ++nWidth)
        strSource += std::string(static_cast<std::size_t>(nWidth), 'x') + "\n";
    // 97 accented letters are 97 characters but 194 bytes, so a width measured in bytes would give
    // a wrong answer here.
    std::string strAccents;
    for (int i = 0; i < 97; ++i)
        strAccents += "\xC3\xA9";
    strSource += strAccents + "\n" + std::string(96, '\xE9') + "\n\t" + std::string(94, 'y') +
                 "\n//--\n" + std::string(300, 'z') + "\n//++\n" + std::string(400, 'w') +
                 "\nfin\n";
    const QString file = MakeFile(QStringLiteral("longues.cpp"), strSource);

    // One page format, given both as options for the program and as values for the reference
    // model. The two descriptions must stay in step, since nothing derives one from the other.
    struct CCase
    {
        const char* m_pszIntent;
        QStringList m_options;
        int m_nPaperWidth; // points
        int m_nBinding;
    };
    const std::vector<CCase> cases = {
        {"A4 portrait", {}, 595, BINDING_NONE},
        {"with line numbers", {"--line-numbers"}, 595, BINDING_NONE},
        {"binding left", {"--binding", "left"}, 595, BINDING_LEFT},
        {"inside binding and line numbers",
         {"--binding", "inside", "--line-numbers"},
         595,
         BINDING_INSIDE},
        {"Letter", {"--paper", "letter"}, 612, BINDING_NONE},
    };
    for (const CCase& c : cases)
    {
        // Line numbers are always asked for here, even in cases that do not use them, because the
        // reference needs the file line of each row. Where the case has none, the numbers are cut
        // off again below.
        CRun run = Brevoli(QStringList{QStringLiteral("--text"), QStringLiteral("-"),
                                       QStringLiteral("--no-header"), QStringLiteral("--no-footer"),
                                       QStringLiteral("--line-numbers")} +
                           c.m_options + QStringList{file});
        ASSERT_EQ(run.m_nExitCode, 0) << c.m_pszIntent << ": " << run.m_strErr;
        CLayoutSettings settings;
        settings.m_nBinding = c.m_nBinding;
        const bool bNumbers = c.m_options.contains(QStringLiteral("--line-numbers"));
        // The number of characters that fit depends on paper width and binding. The gutter is not
        // subtracted here, because with line numbers the rows kept in the listing still contain
        // it.
        const int nColumns = ReferenceColumns(settings, 1, c.m_nPaperWidth);
        CReferenceListing listing;
        std::istringstream in(run.m_strOut);
        for (std::string strLine; std::getline(in, strLine);)
        {
            // " 12 text": the file line's number, then the line with its gutter or without.
            const std::size_t nStart = strLine.find_first_not_of(' ');
            // For " 12 abc" the number starts at 1 and ends at 3, which gives 12 and the text
            // "abc" from position 4. A blank line has only its number, so nEnd is npos: the number
            // then runs to the end of the row and the text is empty.
            const std::size_t nEnd = strLine.find(' ', nStart);
            listing.m_fileLines.push_back(
                static_cast<std::uint32_t>(std::stoul(strLine.substr(nStart, nEnd - nStart))));
            listing.m_lines.push_back(
                bNumbers ? strLine
                         : (nEnd == std::string::npos ? std::string() : strLine.substr(nEnd + 1)));
        }
        const std::string strExpected = ReferenceLongLines(listing, nColumns);
        // An empty expectation would mean that the case has no long line, and the comparison after
        // it would then say nothing about how long lines are named.
        ASSERT_FALSE(strExpected.empty()) << c.m_pszIntent;

        run = Brevoli(QStringList{QStringLiteral("--summary")} + c.m_options + QStringList{file});
        ASSERT_EQ(run.m_nExitCode, 0) << c.m_pszIntent << ": " << run.m_strErr;
        EXPECT_TRUE(run.m_strOut.ends_with("\n" + strExpected + "\n"))
            << c.m_pszIntent << ":\n"
            << run.m_strOut << "expected: " << strExpected;
    }

    // Landscape: 66 lines at a pitch of 151 twips, where the 9-point face is 204 high; with
    // --lines 40 the pitch is wide enough again. A larger size is reduced the same way.
    const std::vector<std::pair<QStringList, std::string>> fonts = {
        {{"--landscape"}, "Police réduite à 6,6 points (au lieu de 9) pour tenir dans la page.\n"},
        {{"--landscape", "--paper", "letter", "--font-size", "12"},
         "Police réduite à 6,8 points (au lieu de 12) pour tenir dans la page.\n"},
        {{"--font-size", "12"},
         "Police réduite à 9,9 points (au lieu de 12) pour tenir dans la page.\n"},
        {{"--landscape", "--lines", "40"}, ""},
        {{"--font-size", "6", "--lines", "100"}, ""},
    };
    // This source has no long lines, so no sentence about them can come between the identification
    // text and the one about the font.
    const QString shortFile = MakeFile(QStringLiteral("court.cpp"), kSource);
    for (const auto& [options, strExpected] : fonts)
    {
        const CRun run =
            Brevoli(QStringList{QStringLiteral("--summary")} + options + QStringList{shortFile});
        ASSERT_EQ(run.m_nExitCode, 0) << run.m_strErr;
        // The match is tied to the end of the output, so an empty expectation proves that no font
        // sentence follows. The two cases with an empty text depend on this.
        EXPECT_TRUE(run.m_strOut.ends_with("personnelle...\n" + strExpected))
            << options.join(' ').toStdString() << ":\n"
            << run.m_strOut;
    }
}

// --wrap: the text export cuts each long line into rows of the characters an A4 page holds,
// the continuations marked and indented, the file line number on the first part only; joined again,
// the rows give back the export without wrapping, hidden portions and the filter as before; the
// summary counts the pages the export has and no longer names long lines.
TEST_F(BatchRunTest, WrappedLinesLoseNothingAndPaginateAsTheSummarySays)
{
    std::string strSource;
    for (int i = 0; i < 40; ++i)
    {
        // Braces in column 1: a function the filter leaves out; indented: one it keeps.
        const std::string strBrace = i % 2 == 0 ? "" : " ";
        strSource += "int f" + std::to_string(i) + "()\n" + strBrace + "{\n\treturn " +
                     std::string(static_cast<std::size_t>(30 + 17 * i), 'v') + ";\n" + strBrace +
                     "}\n";
        if (i % 7 == 3)
            strSource += "//--\n" + std::string(500, 'h') + "\n//++\n";
        if (i % 11 == 5)
            strSource += "////\n";
    }
    const QString file = MakeFile(QStringLiteral("large.cpp"), strSource);
    for (const QStringList& extra :
         {QStringList{}, QStringList{QStringLiteral("--omit-unmodified")},
          QStringList{QStringLiteral("--binding"), QStringLiteral("inside")}})
    {
        const QStringList text = {QStringLiteral("--text"), QStringLiteral("-"),
                                  QStringLiteral("--no-header"), QStringLiteral("--no-footer"),
                                  QStringLiteral("--line-numbers")};
        const CRun plain = Brevoli(text + extra + QStringList{file});
        const CRun wrapped = Brevoli(text + extra + QStringList{QStringLiteral("--wrap"), file});
        ASSERT_EQ(wrapped.m_nExitCode, 0) << wrapped.m_strErr;
        CLayoutSettings settings;
        settings.m_nBinding = extra.contains(QStringLiteral("inside")) ? BINDING_INSIDE : 0;
        // The numbers and their blank take the gutter's room on the page.
        const int nWidth = ReferenceColumns(settings, 1);
        std::vector<std::string> joined;
        int nPages = 1;
        std::istringstream in(wrapped.m_strOut);
        bool bContinued = false;
        for (std::string strLine; std::getline(in, strLine);)
        {
            if (strLine.starts_with('\f'))
            {
                ++nPages;
                strLine.erase(0, 1);
                // A page starts with a continuation only for a line longer than a page.
                EXPECT_FALSE(strLine.find("\xE2\x86\xAA") != std::string::npos &&
                             strLine.size() < 66 * 90)
                    << strLine;
            }
            EXPECT_LE(QString::fromStdString(strLine).size(), nWidth) << strLine;
            const std::size_t nMark = strLine.find("\xE2\x86\xAA ");
            if (nMark != std::string::npos && strLine.find_first_not_of(' ') == nMark)
            {
                // The continuation stands under its line's indentation (the tab's four
                // columns) plus two.
                ASSERT_FALSE(joined.empty());
                const std::string strRest = strLine.substr(nMark + 4);
                EXPECT_TRUE(strRest.starts_with("      ") && strRest[6] != ' ') << strLine;
                joined.back() += strRest.substr(6);
                bContinued = true;
            }
            else
                joined.push_back(strLine);
        }
        EXPECT_TRUE(bContinued);
        std::string strJoined;
        for (std::size_t i = 0; i < joined.size(); ++i)
            strJoined += joined[i] + "\n";
        std::string strPlain = plain.m_strOut;
        strPlain.erase(std::remove(strPlain.begin(), strPlain.end(), '\f'), strPlain.end());
        EXPECT_EQ(strJoined, strPlain) << extra.join(' ').toStdString();

        const CRun summary =
            Brevoli(QStringList{QStringLiteral("--summary"), QStringLiteral("--wrap"),
                                QStringLiteral("--line-numbers")} +
                    extra + QStringList{file});
        EXPECT_NE(summary.m_strOut.find("Nombre total de pages : " + std::to_string(nPages) + "\n"),
                  std::string::npos)
            << summary.m_strOut;
        EXPECT_EQ(summary.m_strOut.find("dépasse"), std::string::npos) << summary.m_strOut;
        EXPECT_NE(Brevoli(QStringList{QStringLiteral("--summary")} + extra + QStringList{file})
                      .m_strOut.find("lignes dépassent la largeur de la page"),
                  std::string::npos);
    }

    // The choice saved by the window holds for the batch, unless the run says otherwise.
    {
        CQtProfileStore store(SettingsPath());
        store.WriteProfileInt("Paramètres", "RenvoiLignes", 1);
    }
    const QByteArray before = ReadSettingsFile();
    EXPECT_EQ(Brevoli({QStringLiteral("--summary"), file}).m_strOut.find("dépasse"),
              std::string::npos);
    EXPECT_NE(Brevoli({QStringLiteral("--summary"), QStringLiteral("--no-wrap"), file})
                  .m_strOut.find("lignes dépassent"),
              std::string::npos);
    EXPECT_EQ(ReadSettingsFile(), before);
}

// --lines auto: the most lines the chosen size fits on the paper and orientation (one more
// and the font is drawn smaller), at least 40 (then the font is smaller), said in the
// summary; the stored settings are left as they were.
TEST_F(BatchRunTest, LinesAutoTakesTheMostTheFontSizeFits)
{
    std::string strSource;
    for (int i = 0; i < 300; ++i)
        strSource += "int v" + std::to_string(i) + ";\n";
    const QString file = MakeFile(QStringLiteral("auto.c"), strSource);
    const QByteArray before = ReadSettingsFile();
    // Returns the limit the summary says, -1 for none, and whether the font was made smaller.
    const auto summary = [&](const QStringList& options, bool& bReduced)
    {
        const CRun run =
            Brevoli(QStringList{QStringLiteral("--summary")} + options + QStringList{file});
        EXPECT_EQ(run.m_nExitCode, 0) << run.m_strErr;
        bReduced = run.m_strOut.find("Police réduite") != std::string::npos;
        const std::string strKey = "Nombre maximum de lignes par page : ";
        const std::size_t nAt = run.m_strOut.find(strKey);
        return nAt == std::string::npos ? -1
                                        : std::atoi(run.m_strOut.c_str() + nAt + strKey.size());
    };
    struct CCase
    {
        QStringList m_options;
        bool m_bAtLeast; // the paper holds fewer than 40: 40, the font smaller
    };
    const CCase cases[] = {
        {{}, false},
        {{QStringLiteral("--landscape")}, false},
        {{QStringLiteral("--font-size"), QStringLiteral("7")}, false},
        {{QStringLiteral("--paper"), QStringLiteral("letter"), QStringLiteral("--font-size"),
          QStringLiteral("11")},
         false},
        {{QStringLiteral("--landscape"), QStringLiteral("--font-size"), QStringLiteral("12")},
         true},
    };
    int nPortrait = 0;
    for (const CCase& c : cases)
    {
        const std::string strCase = c.m_options.join(' ').toStdString();
        bool bReduced = false;
        const int nLines = summary(
            c.m_options + QStringList{QStringLiteral("--lines"), QStringLiteral("auto")}, bReduced);
        if (c.m_options.isEmpty())
            nPortrait = nLines;
        if (c.m_bAtLeast)
        {
            EXPECT_EQ(nLines, 40) << strCase;
            EXPECT_TRUE(bReduced) << strCase;
            continue;
        }
        EXPECT_GT(nLines, 40) << strCase;
        EXPECT_FALSE(bReduced) << strCase;
        bool bMoreReduced = false;
        EXPECT_EQ(summary(c.m_options +
                              QStringList{QStringLiteral("--lines"), QString::number(nLines + 1)},
                          bMoreReduced),
                  nLines + 1);
        EXPECT_TRUE(bMoreReduced) << strCase << ": " << nLines + 1 << " lines still fit";
    }
    bool bReduced = false;
    EXPECT_LT(
        summary({QStringLiteral("--landscape"), QStringLiteral("--lines"), QStringLiteral("auto")},
                bReduced),
        nPortrait);
    // The text export paginates at the same limit: 300 lines at 73 or so a page.
    const CRun text = Brevoli({QStringLiteral("--text"), QStringLiteral("-"),
                               QStringLiteral("--lines"), QStringLiteral("auto"), file});
    EXPECT_EQ(std::count(text.m_strOut.begin(), text.m_strOut.end(), '\f'),
              (300 + nPortrait - 1) / nPortrait - 1);
    EXPECT_EQ(ReadSettingsFile(), before);
}
