// Every message that the batch commands print for a wrong input, each row a wrong input as a
// user gives it and the whole message it must get: the message names the true cause (a folder
// is a folder, a loop of links a loop, a value out of range the accepted values), whoever runs
// the test (root reads every file, so the unreadable file's row needs another user).
#include "support/ui/ProcessRun.h"
#include "support/ui/TempHome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Runs the real program once for each row of a table and compares its exit status and the whole of
// standard error with what the row expects. A row first fills a new home, then its arguments run
// there, so the relative names in the arguments and in the messages refer to files the row has
// just made. The expected French texts are written out in the table, and a change of wording in
// the program needs the same change here.
constexpr const char* kSeeHelp = " Voir brevoli --help.";

// One wrong input: what the home holds (made by m_make), the arguments (run in the home), and
// the status and standard error the run must end with.
struct CMessageRow
{
    // Also the last part of the test's name, so it must be unique in the table and hold only
    // characters GoogleTest accepts there.
    const char* m_pszName;
    // Called before the program starts; it sets up files only and cannot alter the arguments.
    std::function<void(const CTempHome&)> m_make;
    QStringList m_args;
    // 1 where a file cannot be read or written, 2 where the command line itself is wrong, which
    // includes naming the source as the output or asking for page 9 of a one-page listing.
    int m_nStatus;
    // The test adds the "\n" itself; a row that ended with one would fail.
    std::string m_strError; // the whole of standard error, less its line end
    // Last and defaulted, so that only a row relying on file permissions has to set it.
    bool m_bNotRoot = false;
};

// GoogleTest finds this overload through the row's type and shows the name when a test fails,
// instead of the raw bytes of the struct.
void PrintTo(const CMessageRow& row, std::ostream* pOut)
{
    *pOut << row.m_pszName;
}

// Used directly as m_make by the rows that need nothing but a readable source.
void Source(const CTempHome& home)
{
    // A single line, hence the "1 page" that PagesBeyondTheListing expects.
    home.Write(QStringLiteral("ok.c"), "int x;\n");
}

// The target is stored as text and resolved from the link's own folder, without a check that it
// exists. So "boucle.c" pointing to "boucle.c" makes a loop, and "nulle-part.c", which no one
// creates, leaves a dangling link.
void Link(const CTempHome& home, const char* pszTarget, const char* pszName)
{
    // ok.c stands beside the link, but the link rows never name it.
    Source(home);
    // ASSERT_EQ returns from the enclosing function, which must therefore return void.
    ASSERT_EQ(
        ::symlink(pszTarget, QFile::encodeName(home.Path(QString::fromUtf8(pszName))).constData()),
        0);
}

// For messages that end by pointing to the help. Not every row with status 2 does: a wrong
// --lines, --breaks, --binding, --tab-width or --paper lists the accepted values and stops there,
// while a wrong --pages does both.
std::string Usage(const std::string& strMessage)
{
    return strMessage + kSeeHelp;
}

// 302 bytes, above the 255 that common Linux file systems allow for one name. It must stay defined
// before kRows, which copies it while being initialized in order of definition.
const std::string kLongName = std::string(300, 'n') + ".c";

// Limits are tried just outside their range: 0 and 1001 for --lines, which takes 1 to 1000, and 0
// for --tab-width, which takes 1 to 16.
const CMessageRow kRows[] = {
    // The source.
    {"Folder",
     [](const CTempHome& h) { QDir(h.Path({})).mkpath(QStringLiteral("dossier.c")); },
     {"--summary", "dossier.c"},
     1,
     "Impossible de lire dossier.c : c'est un dossier, non un fichier."},
    {"FolderToPdf",
     [](const CTempHome& h) { QDir(h.Path({})).mkpath(QStringLiteral("dossier.c")); },
     {"--pdf", "out.pdf", "dossier.c"},
     1,
     "Impossible de lire dossier.c : c'est un dossier, non un fichier."},
    {"FolderToText",
     [](const CTempHome& h) { QDir(h.Path({})).mkpath(QStringLiteral("dossier.c")); },
     {"--text", "-", "dossier.c"},
     1,
     "Impossible de lire dossier.c : c'est un dossier, non un fichier."},
    {"MissingFile", Source, {"--summary", "absent.c"}, 1, "Impossible de trouver absent.c."},
    {"MissingFolder", Source, {"--summary", "absent/a.c"}, 1, "Impossible de trouver absent/a.c."},
    {"BelowAFile", Source, {"--summary", "ok.c/a.c"}, 1, "Impossible de trouver ok.c/a.c."},
    {"DanglingLink",
     [](const CTempHome& h) { Link(h, "nulle-part.c", "lien.c"); },
     {"--summary", "lien.c"},
     1,
     "Impossible d'ouvrir lien.c : c'est un lien symbolique vers un fichier qui n'existe pas."},
    {"LoopOfLinks",
     [](const CTempHome& h) { Link(h, "boucle.c", "boucle.c"); },
     {"--summary", "boucle.c"},
     1,
     "Impossible d'ouvrir boucle.c : trop de liens symboliques à suivre (une boucle de liens ?)."},
    {"NameTooLong",
     Source,
     {"--summary", QString::fromStdString(kLongName)},
     1,
     "Impossible d'ouvrir " + kLongName + " : le nom est trop long pour le système de fichiers."},
    {"EndlessInput",
     Source,
     {"--summary", "/dev/zero"},
     1,
     "La lecture de /dev/zero a été arrêtée : l'entrée dépasse 1 Gio sans finir (une entrée sans "
     "fin, comme /dev/zero ?)."},
    {"UnreadableFile",
     [](const CTempHome& h)
     {
         // Written before the chmod, since mode 0 would then refuse the write to an ordinary user.
         h.Write(QStringLiteral("secret.c"), "int x;\n");
         ::chmod(QFile::encodeName(h.Path(QStringLiteral("secret.c"))).constData(), 0);
     },
     {"--summary", "secret.c"},
     1,
     "L'accès à secret.c a été refusé.",
     true},
    // The command line.
    {"NoCommand",
     Source,
     {"--lines", "5"},
     2,
     Usage("Indiquez une commande : --summary, --pdf, --text, --print ou --help.")},
    {"NoSource", Source, {"--summary"}, 2, Usage("Indiquez le fichier source à lire.")},
    {"NoSourceAfterOutput",
     Source,
     {"--pdf", "out.pdf"},
     2,
     Usage("Indiquez le fichier source à lire.")},
    {"NoOutput", Source, {"--pdf"}, 2, Usage("L'option --pdf attend le fichier de sortie.")},
    {"CommandForOutput",
     Source,
     {"--text", "--summary", "ok.c"},
     2,
     Usage("L'option --text attend le fichier de sortie.")},
    {"TwoCommands",
     Source,
     {"--summary", "--text", "-", "ok.c"},
     2,
     Usage("Une seule commande à la fois : --summary, --pdf, --text, --print ou --help.")},
    {"UnknownOption",
     Source,
     {"--frob", "--summary", "ok.c"},
     2,
     Usage("Option inconnue : « --frob ».")},
    {"ValueOfASwitch",
     Source,
     {"--no-header=1", "--summary", "ok.c"},
     2,
     Usage("L'option --no-header n'attend pas de valeur.")},
    {"NoValue",
     Source,
     {"--summary", "ok.c", "--lines"},
     2,
     Usage("L'option --lines attend une valeur.")},
    {"LinesZero",
     Source,
     {"--lines", "0", "--summary", "ok.c"},
     2,
     "Valeur incorrecte pour --lines : « 0 ». Valeurs acceptées : un nombre entier de 1 à 1000 "
     "ou auto."},
    {"LinesNotANumber",
     Source,
     {"--lines", "x", "--summary", "ok.c"},
     2,
     "Valeur incorrecte pour --lines : « x ». Valeurs acceptées : un nombre entier de 1 à 1000 "
     "ou auto."},
    {"LinesTooMany",
     Source,
     {"--lines=1001", "--summary", "ok.c"},
     2,
     "Valeur incorrecte pour --lines : « 1001 ». Valeurs acceptées : un nombre entier de 1 à "
     "1000 ou auto."},
    {"Breaks",
     Source,
     {"--breaks", "9", "--summary", "ok.c"},
     2,
     "Valeur incorrecte pour --breaks : « 9 ». Valeurs acceptées : 0, 1, 2 ou 3."},
    {"Binding",
     Source,
     {"--binding", "droite", "--summary", "ok.c"},
     2,
     "Valeur incorrecte pour --binding : « droite ». Valeurs acceptées : none, left ou inside."},
    {"TabWidth",
     Source,
     {"--tab-width", "0", "--summary", "ok.c"},
     2,
     "Valeur incorrecte pour --tab-width : « 0 ». Valeurs acceptées : un nombre entier de 1 à 16."},
    {"Paper",
     Source,
     {"--paper", "a5", "--pdf", "out.pdf", "ok.c"},
     2,
     "Valeur incorrecte pour --paper : « a5 ». Valeurs acceptées : a4 ou letter."},
    {"PagesNotPages",
     Source,
     {"--pages", "x", "--text", "-", "ok.c"},
     2,
     Usage("Valeur incorrecte pour --pages : « x ». Valeurs acceptées : des numéros de page à "
           "partir de 1 et des intervalles séparés par des virgules, par exemple « 3-5 » ou "
           "« 1,4,7- ».")},
    {"PagesBackwards",
     Source,
     {"--pages", "3-1", "--text", "-", "ok.c"},
     2,
     Usage("Valeur incorrecte pour --pages : « 3-1 » : la fin de l'intervalle précède son début. "
           "Valeurs acceptées : des numéros de page à partir de 1 et des intervalles séparés par "
           "des virgules, par exemple « 3-5 » ou « 1,4,7- ».")},
    {"PagesBeyondTheListing",
     Source,
     {"--pages", "9", "--text", "-", "ok.c"},
     2,
     Usage("Aucune des pages demandées n'existe : « ok.c » a 1 page.")},
    {"PagesOfASummary",
     Source,
     {"--summary", "--pages", "1", "ok.c"},
     2,
     Usage("L'option --pages ne vaut que pour --pdf, --text et --print.")},
    {"StandardInputTwice",
     Source,
     {"--summary", "-", "-"},
     2,
     Usage("L'entrée standard (« - ») ne se lit qu'une fois.")},
    // The output.
    {"OutputIsTheSource",
     Source,
     {"--text", "ok.c", "ok.c"},
     2,
     Usage("Le fichier de sortie « ok.c » est le fichier source : Brevoli n'écrit jamais dans le "
           "fichier source.")},
    {"OutputIsAFolder",
     [](const CTempHome& h)
     {
         // With a readable source in place, the output folder is the only thing wrong.
         Source(h);
         // mkpath resolves the name against this QDir, not against the test's working directory.
         QDir(h.Path({})).mkpath("sortie");
     },
     {"--text", "sortie", "ok.c"},
     1,
     "Impossible d'écrire le fichier « sortie » : c'est un dossier."},
    {"OutputInAMissingFolder",
     Source,
     {"--pdf", "absent/out.pdf", "ok.c"},
     1,
     "Impossible d'écrire le fichier « absent/out.pdf » : le dossier n'existe pas."},
};

// Holds no state: the test body builds the home itself, after the check that may skip the row.
class BatchMessages : public ::testing::TestWithParam<CMessageRow>
{
};
} // namespace

// The steps run in a fixed order: skip if root would spoil the row, make the home, fill it, run,
// then compare.
TEST_P(BatchMessages, SayTheTrueCause)
{
    const CMessageRow& row = GetParam();
    // Root opens a file of mode 0, so the refusal would never come. The other rows still run as
    // root.
    if (row.m_bNotRoot && ::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    // A new home for each row keeps leftovers apart: three rows make dossier.c, and several name
    // out.pdf.
    CTempHome home;
    row.m_make(home);
    // Thirty seconds at most; the /dev/zero row must stop by itself, at its 1 Gio limit, within
    // that time.
    const CProcessRun run = home.Brevoli(row.m_args, 30000);
    // Stops here on a timeout, as the status and output of an unfinished run prove nothing.
    ASSERT_TRUE(run.m_bFinished);
    // Standard error is added to the failure, since it usually tells why the status differs.
    EXPECT_EQ(run.m_nExitCode, row.m_nStatus) << run.m_strErr;
    // Full equality, so an extra warning or a second line fails the row too.
    EXPECT_EQ(run.m_strErr, row.m_strError + "\n");
}

// Gives names such as Rows/BatchMessages.SayTheTrueCause/LinesZero, so one row can be picked with
// a test filter.
INSTANTIATE_TEST_SUITE_P(Rows, BatchMessages, ::testing::ValuesIn(kRows),
                         [](const auto& testInfo)
                         { return std::string(testInfo.param.m_pszName); });
