/*
 * Checks how command lines are parsed: lists of words become an argv, the parser runs on it in
 * process, and its returned message, empty on success, is compared along with the options it
 * filled. Tables of rows feed the parametrized tests, one table each for refused lines, accepted
 * lines, the choice between batch and window, options against commands, and integer ranges. Other
 * tests compare those tables with the program's own option table, so an option or integer option
 * added there without a row here fails. The last tests run the generated completion script in a
 * real bash and apply parsed options to a layout. Each case starts from fresh options, so rows do
 * not depend on their order.
 */
#include "cli/Options.h"

#include "core/paging/BrevoliLayout.h"
#include "core/settings/LayoutSettings.h"
#include "core/settings/ProfileStore.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
// Parses the arguments (after the program's name) as the program would; returns the message.
std::string Parse(std::vector<std::string> args, CBatchOptions& options)
{
    // The name takes the place of argv[0]. It must go in before the pointers are taken below,
    // since an insertion can move the strings and leave earlier pointers dangling. The vector is a
    // copy, so the caller's row stays as it was.
    args.insert(args.begin(), "brevoli");
    std::vector<char*> argv;
    // The loop must bind by reference: data() of a per-iteration copy would point into a string
    // already destroyed when the parser runs.
    for (std::string& arg : args)
        argv.push_back(arg.data());
    // A C program finds a null pointer at argv[argc], so the list ends with one here too.
    argv.push_back(nullptr);
    // The count comes from args, not argv, so the closing null is not counted: two arguments give
    // argc 3 and an argv of four pointers. An empty message means that the line was accepted.
    return ParseBatchCommandLine(static_cast<int>(args.size()), argv.data(), options);
}

// Builds argv in the same way as Parse but asks only whether the line belongs to the batch
// commands. No options are filled and no message comes back, so a line can count as batch and
// still be refused by the parser.
bool IsBatch(std::vector<std::string> args)
{
    args.insert(args.begin(), "brevoli");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return IsBatchCommandLine(static_cast<int>(args.size()), argv.data());
}
} // namespace

namespace
{
// A command line that must be refused. The expected text is only a fragment, so a row pins the
// part that matters, such as the refused value or the accepted range, and leaves the rest of the
// wording free.
struct CWrongCase
{
    const char* m_pszIntent;
    std::vector<std::string> m_args;
    const char* m_szExpected; // part of the message
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay in the same
// one as the type. Without it a failing row would be shown as raw bytes instead of its intent.
void PrintTo(const CWrongCase& c, std::ostream* pOut)
{
    *pOut << c.m_pszIntent;
}

// Some rows hold two faults, to fix which one is reported. With --summary both --toc and --pages
// are refused, and the message must name --pages, the one with a value. The row with --copies puts
// --toc last instead of first, so the position on the line cannot be what decides. Likewise
// "--text --lines=60 a.cpp" must complain of the missing output and not take "--lines=60" as a
// file name.
const CWrongCase kWrongCases[] = {
    {"limit not a number", {"--summary", "--lines", "abc", "a.cpp"}, "de 1 à 1000"},
    {"limit zero", {"--summary", "--lines", "0", "a.cpp"}, "« 0 »"},
    {"limit too large", {"--summary", "--lines", "1001", "a.cpp"}, "de 1 à 1000"},
    {"limit missing", {"--summary", "a.cpp", "--lines"}, "--lines attend une valeur"},
    {"break mode out of range", {"--summary", "--breaks", "4", "a.cpp"}, "0, 1, 2 ou 3"},
    {"break mode with a sign", {"--summary", "--breaks", "+1", "a.cpp"}, "0, 1, 2 ou 3"},
    {"unknown binding", {"--summary", "--binding", "top", "a.cpp"}, "none, left ou inside"},
    {"unknown paper", {"--pdf", "o.pdf", "--paper", "a3", "a.cpp"}, "a4 ou letter"},
    {"unknown emphasis",
     {"--pdf", "o.pdf", "--emphasis", "italic", "a.cpp"},
     "none, bold ou color"},
    {"unknown option", {"--summary", "--colour", "a.cpp"}, "Option inconnue : « --colour »"},
    {"no command", {"--lines", "50", "a.cpp"}, "Indiquez une commande"},
    {"two commands", {"--summary", "--text", "-", "a.cpp"}, "Une seule commande"},
    {"no file", {"--summary"}, "Indiquez le fichier source"},
    {"revision empty",
     {"--summary", "--changed-since=", "a.cpp"},
     "--changed-since attend une révision"},
    {"changes and the column-1 filter together",
     {"--pdf", "o.pdf", "--changed-since", "HEAD", "--omit-unmodified", "a.cpp"},
     "--changed-since et --omit-unmodified ne vont pas ensemble"},
    {"a range and a revision together",
     {"--pdf", "o.pdf", "--changes", "main...HEAD", "--changed-since", "HEAD"},
     "--changes et --changed-since ne vont pas ensemble"},
    {"a range and the column-1 filter together",
     {"--pdf", "o.pdf", "--changes", "main..HEAD", "--omit-unmodified"},
     "--omit-unmodified et --changes ne vont pas ensemble"},
    {"a range read from standard input",
     {"--text", "out", "--changes", "main..HEAD", "-"},
     "pas sur l'entrée standard"},
    {"range empty", {"--summary", "--changes="}, "--changes attend un intervalle de révisions"},
    {"deleted lines left out without a revision",
     {"--pdf", "o.pdf", "--no-deleted", "a.cpp"},
     "L'option --no-deleted ne vaut qu'avec --changed-since ou --changes"},
    {"standard input twice", {"--summary", "-", "a.cpp", "-"}, "ne se lit qu'une fois"},
    {"tab width zero", {"--text", "-", "--tab-width", "0", "a.cpp"}, "de 1 à 16"},
    {"tab width too large", {"--text", "-", "--tab-width", "17", "a.cpp"}, "de 1 à 16"},
    {"tab width not a number", {"--text", "-", "--tab-width", "huit", "a.cpp"}, "« huit »"},
    {"tab width missing", {"--text", "-", "a.cpp", "--tab-width"}, "--tab-width attend"},
    {"font size too small", {"--pdf", "o.pdf", "--font-size", "5", "a.cpp"}, "de 6 à 12"},
    {"font size too large", {"--summary", "--font-size", "13", "a.cpp"}, "« 13 »"},
    {"font size in points and tenths", {"--summary", "--font-size", "9.5", "a.cpp"}, "de 6 à 12"},
    {"three pages a sheet", {"--pdf", "o.pdf", "--sheets", "3", "a.cpp"}, "1 ou 2"},
    {"landscape given a value",
     {"--summary", "--landscape=yes", "a.cpp"},
     "--landscape n'attend pas de valeur"},
    {"pages empty", {"--text", "-", "--pages", "", "a.cpp"}, "--pages attend des pages"},
    {"pages not a number", {"--text", "-", "--pages", "1,trois", "a.cpp"}, "« trois »"},
    {"page zero", {"--pdf", "out.pdf", "--pages", "0-2", "a.cpp"}, "à partir de 1"},
    {"pages reversed", {"--text", "-", "--pages", "5-3", "a.cpp"}, "la fin de l'intervalle"},
    {"pages missing", {"--text", "-", "a.cpp", "--pages"}, "--pages attend une valeur"},
    {"pages with summary", {"--summary", "--pages", "1", "a.cpp"}, "--pdf, --text et --print"},
    {"print and pdf", {"--print", "--pdf", "o.pdf", "a.cpp"}, "Une seule commande"},
    {"text and print", {"--text", "-", "-P", "q", "a.cpp"}, "Une seule commande"},
    {"copies without print", {"--pdf", "o.pdf", "--copies", "2", "a.cpp"}, "--copies ne vaut"},
    {"sides without print", {"--summary", "--sides", "one-sided", "a.cpp"}, "--sides ne vaut"},
    {"copies zero", {"--print", "--copies", "0", "a.cpp"}, "de 1 à 9999"},
    {"copies too many", {"--print", "--copies=10000", "a.cpp"}, "de 1 à 9999"},
    {"unknown sides",
     {"--print", "--sides", "duplex", "a.cpp"},
     "one-sided, two-sided-long-edge ou two-sided-short-edge"},
    {"print without a file", {"--print"}, "Indiquez le fichier source"},
    {"title missing", {"--text", "-", "a.cpp", "--title"}, "--title attend une valeur"},
    {"pdf without output", {"--pdf"}, "--pdf attend le fichier de sortie"},
    {"paper taken for the output",
     {"--pdf", "--paper", "letter", "a.cpp"},
     "--pdf attend le fichier de sortie"},
    {"paper taken for the title",
     {"--text", "out", "--title", "--paper", "a.cpp"},
     "--title attend une valeur"},
    {"a joined option taken for the output",
     {"--text", "--lines=60", "a.cpp"},
     "--text attend le fichier de sortie"},
    {"joined value out of range", {"--summary", "--lines=0", "a.cpp"}, "« 0 »"},
    {"joined value empty", {"--summary", "--lines=", "a.cpp"}, "de 1 à 1000"},
    {"joined unknown binding", {"--summary", "--binding=top", "a.cpp"}, "none, left ou inside"},
    {"switch given a value",
     {"--summary", "--no-header=1", "a.cpp"},
     "--no-header n'attend pas de valeur"},
    {"command given a value", {"--summary=oui", "a.cpp"}, "--summary n'attend pas de valeur"},
    {"unknown joined option",
     {"--summary", "--colour=red", "a.cpp"},
     "Option inconnue : « --colour »"},
    {"-h and another command", {"-h", "--summary", "a.cpp"}, "Une seule commande"},
    {"version and another command", {"--version", "--summary", "a.cpp"}, "Une seule commande"},
    {"toc and pages with summary: the option with a value is named",
     {"--summary", "--toc", "--pages", "1", "a.cpp"},
     "L'option --pages ne vaut"},
    {"toc and copies with summary: the option with a value is named",
     {"--summary", "--copies", "2", "--toc", "a.cpp"},
     "L'option --copies ne vaut"},
};
} // namespace

// The fixture has no state and only carries the type of the row to the tests.
class WrongCommandLine : public ::testing::TestWithParam<CWrongCase>
{
};

// What the parser left in the options after a refusal is not looked at; only the message counts.
TEST_P(WrongCommandLine, SaysWhatIsAccepted)
{
    CBatchOptions options;
    const std::string strError = Parse(GetParam().m_args, options);
    // A line accepted by mistake fails here too: its message is empty, and no row expects an empty
    // fragment.
    EXPECT_NE(strError.find(GetParam().m_szExpected), std::string::npos) << strError;
}

// GoogleTest numbers the rows from 0 in table order, as in
// Rows/WrongCommandLine.SaysWhatIsAccepted/0. A row put in the middle shifts the numbers after it,
// so the intent is the steadier way to recognise a case.
INSTANTIATE_TEST_SUITE_P(Rows, WrongCommandLine, ::testing::ValuesIn(kWrongCases));

// Puts each spelling of the table where the title should be. "--text out.txt --title --paper
// a.cpp" must say that --title lacks its value, and not take "--paper" as the title. As the loop
// reads the table itself, a new option is covered without a row here.
TEST(OptionParser, EveryOptionGivenWhereAValueIsExpectedIsAForgottenValue)
{
    for (const COptionRow& row : OptionTable())
    {
        // Window switches start with a slash, not a dash, and are outside this rule.
        if (row.m_eKind == EOptionKind::WindowSwitch)
            continue;
        for (std::string_view name : {row.m_strName, row.m_strAlias})
        {
            // A row without an alias holds an empty one. Passed on, it would be an empty title and
            // not a forgotten value.
            if (name.empty())
                continue;
            CBatchOptions options;
            const std::string strError =
                Parse({"--text", "out.txt", "--title", std::string(name), "a.cpp"}, options);
            EXPECT_NE(strError.find("--title attend une valeur"), std::string::npos)
                << name << ": " << strError;
        }
    }
}

namespace
{
using ECommand = CBatchOptions::ECommand;

// A command line that must be accepted, with a predicate on the options it fills. A predicate that
// fails reports only false, so the intent is what tells the reader which expectation broke.
struct CRightCase
{
    const char* m_pszIntent;
    std::vector<std::string> m_args;
    std::function<bool(const CBatchOptions&)> m_check;
};

void PrintTo(const CRightCase& c, std::ostream* pOut)
{
    *pOut << c.m_pszIntent;
}

// The integer options are optional values: "!o.m_nCopies" means that none was given, which differs
// from a given number. The rows also fix that an option may come before its command, that words
// are matched in any case, and that the later of two opposite switches wins.
const CRightCase kRightCases[] = {
    {"paper in capitals",
     {"--pdf", "o.pdf", "--paper", "A4", "a.cpp"},
     [](const CBatchOptions& o) { return o.m_ePaper == EPaperSize::A4; }},
    {"paper letter in any case, joined",
     {"--pdf", "o.pdf", "--paper=Letter", "a.cpp"},
     [](const CBatchOptions& o) { return o.m_ePaper == EPaperSize::Letter; }},
    {"emphasis words in any case, joined",
     {"--pdf", "o.pdf", "--emphasis=Color", "a.cpp"},
     [](const CBatchOptions& o) { return o.m_nEmphasis == EMPHASIS_COLOR; }},
    {"emphasis none",
     {"--pdf", "o.pdf", "--emphasis", "none", "a.cpp"},
     [](const CBatchOptions& o) { return o.m_nEmphasis == EMPHASIS_NONE; }},
    {"binding words in any case",
     {"--summary", "--binding", "INSIDE", "a.cpp"},
     [](const CBatchOptions& o) { return o.m_nBinding == BINDING_INSIDE; }},
    {"values joined and separate",
     {"--lines=60", "--summary", "--breaks", "0", "--tab-width=8", "a.cpp"},
     [](const CBatchOptions& o)
     {
         // Here --lines=60 stands before --summary, and joined and separate values are mixed on
         // the same line; all must arrive.
         return o.m_eCommand == ECommand::Summary && o.m_nLinesPerPage == 60 &&
                o.m_nBreakMode == BREAK_ANYWHERE && o.m_nTabWidth == 8;
     }},
    {"-h is --help", {"-h"}, [](const CBatchOptions& o) { return o.m_eCommand == ECommand::Help; }},
    {"the last line-number choice holds",
     {"--text", "-", "--line-numbers", "--no-line-numbers", "a.cpp"},
     [](const CBatchOptions& o) { return o.m_bLineNumbers == false; }},
    {"files in order, standard input among them, a dash file after --",
     {"--pdf", "-", "b.cpp", "-", "--", "-x.cpp", "--summary"},
     [](const CBatchOptions& o)
     {
         // The first "-" is the value of --pdf and so the output path; the second is an input and
         // keeps its place among the files. After "--" words are files whatever they look like, so
         // "--summary" adds a file and does not clash with --pdf.
         return o.m_strOutPath == "-" &&
                o.m_files == std::vector<std::string>{"b.cpp", "-", "-x.cpp", "--summary"};
     }},
    {"a revision",
     {"--text", "-", "--changed-since", "main~3", "a.cpp"},
     [](const CBatchOptions& o) { return o.m_strChangedSince == "main~3"; }},
    {"a range needs no file: the range names them",
     {"--pdf", "pr.pdf", "--changes", "main...feature"},
     [](const CBatchOptions& o)
     { return o.m_strChanges == "main...feature" && o.m_files.empty(); }},
    {"a title and pages",
     {"--text", "out", "--title", "mon nom", "--pages", "1,4-", "a.cpp"},
     [](const CBatchOptions& o) { return o.m_strTitle == "mon nom" && o.m_pages.has_value(); }},
    {"print on the default queue, the one argument being the file",
     {"--print", "a.cpp"},
     [](const CBatchOptions& o)
     {
         // A lone word after --print is the file and not the queue, otherwise this line would have
         // nothing to print. The queue stays empty, which stands for the default one.
         return o.m_eCommand == ECommand::Print && o.m_strQueue.empty() &&
                o.m_files == std::vector<std::string>{"a.cpp"};
     }},
    {"print on a queue followed by the files",
     {"--print", "Bureau", "a.cpp", "b.cpp", "--copies", "2", "--sides", "ONE-SIDED"},
     [](const CBatchOptions& o)
     {
         // With other files on the line, the word after --print is the queue: "Bureau" is taken
         // out and the two sources remain. "ONE-SIDED" is accepted in capitals and kept in lower
         // case.
         return o.m_strQueue == "Bureau" &&
                o.m_files == std::vector<std::string>{"a.cpp", "b.cpp"} && o.m_nCopies == 2 &&
                o.m_strSides == "one-sided";
     }},
    {"print's queue after the files, and -P",
     {"a.cpp", "-P", "Bureau"},
     [](const CBatchOptions& o)
     { return o.m_strQueue == "Bureau" && o.m_files == std::vector<std::string>{"a.cpp"}; }},
    {"print's queue joined",
     {"--print=Bureau/recto", "a.cpp"},
     [](const CBatchOptions& o) { return o.m_strQueue == "Bureau/recto"; }},
    {"print before an option or standard input takes no queue",
     {"--print", "--paper", "letter", "--print", "-"},
     [](const CBatchOptions& o)
     {
         // The word after the first --print is an option and the word after the second is standard
         // input, so neither is taken as a queue. Repeating the same command is no error.
         return o.m_strQueue.empty() && o.m_files == std::vector<std::string>{"-"} &&
                o.m_bPaperChosen && o.m_ePaper == EPaperSize::Letter;
     }},
    {"no paper chosen",
     {"--print", "a.cpp"},
     [](const CBatchOptions& o) { return !o.m_bPaperChosen && !o.m_nCopies && !o.m_strSides; }},
    {"landscape and a font size",
     {"--pdf", "o.pdf", "--landscape", "--font-size=12", "a.cpp"},
     [](const CBatchOptions& o) { return o.m_bLandscape && o.m_nFontSize == 12; }},
    {"two pages a sheet, wrapped",
     {"--pdf", "o.pdf", "--sheets=2", "--wrap", "a.cpp"},
     [](const CBatchOptions& o) { return o.m_nSheets == 2 && o.m_bWrap == true; }},
    {"the last wrapping choice holds",
     {"--text", "-", "--wrap", "--no-wrap", "a.cpp"},
     [](const CBatchOptions& o) { return o.m_bWrap == false; }},
    {"portrait and the stored size by default",
     {"--summary", "a.cpp"},
     [](const CBatchOptions& o)
     { return !o.m_bLandscape && !o.m_nFontSize && o.m_nSheets == 1 && !o.m_bWrap; }},
    {"layout switches",
     {"--summary", "--no-header", "--no-footer", "--omit-unmodified", "a.cpp"},
     [](const CBatchOptions& o) { return o.m_bNoHeader && o.m_bNoFooter && o.m_bOmitUnmodified; }},
};
} // namespace

class RightCommandLine : public ::testing::TestWithParam<CRightCase>
{
};

// The message is compared in full with the empty string, so any complaint fails the row and is
// printed. The predicate still runs after such a failure, which shows what was parsed as well.
TEST_P(RightCommandLine, SetsWhatItAsksFor)
{
    CBatchOptions options;
    EXPECT_EQ(Parse(GetParam().m_args, options), "");
    EXPECT_TRUE(GetParam().m_check(options));
}

INSTANTIATE_TEST_SUITE_P(Rows, RightCommandLine, ::testing::ValuesIn(kRightCases));

namespace
{
// A command line and the side it belongs to: true for the batch commands, false for the window.
struct CFrontEndCase
{
    const char* m_pszIntent;
    std::vector<std::string> m_args;
    bool m_bBatch;
};

void PrintTo(const CFrontEndCase& c, std::ostream* pOut)
{
    *pOut << c.m_pszIntent;
}

// Case matters for the short form: -P is the batch print wherever it stands, while -p, -PT and /p
// stay with the window. The search stops at "--", so "-- --summary" names a file and opens the
// window, but "--summary -- -x.cpp" is batch because the command comes first.
const CFrontEndCase kFrontEndCases[] = {
    {"no argument", {}, false},
    {"a file", {"a.cpp"}, false},
    {"print switch", {"/p", "a.cpp"}, false},
    {"batch print", {"-P", "q", "a.cpp"}, true},
    {"-P after the file is the batch print too", {"a.cpp", "-P"}, true},
    {"-p and -PT stay the window's", {"-p", "a.cpp", "-PT"}, false},
    {"a command after the file", {"a.cpp", "--summary"}, true},
    {"version", {"--version"}, true},
    {"-h", {"-h"}, true},
    {"-- then a dash file", {"--", "-x.cpp"}, false},
    {"-- then what looks like a command", {"--", "--summary"}, false},
    {"a command before --", {"--summary", "--", "-x.cpp"}, true},
    {"-h after --", {"--", "-h"}, false},
};
} // namespace

class FrontEnd : public ::testing::TestWithParam<CFrontEndCase>
{
};

// Only the decision is tested. The row "a.cpp -P" is batch although it gives -P nothing after it;
// judging the line itself is left to the parser.
TEST_P(FrontEnd, IsDecidedBeforeTheEndOfOptions)
{
    EXPECT_EQ(IsBatch(GetParam().m_args), GetParam().m_bBatch);
}

INSTANTIATE_TEST_SUITE_P(Rows, FrontEnd, ::testing::ValuesIn(kFrontEndCases));

namespace
{
// The commands an option is tried with, and the arguments that ask for each.
const std::pair<ECommand, std::vector<std::string>> kCommandArgs[] = {
    {ECommand::Summary, {"--summary"}}, {ECommand::Pdf, {"--pdf", "o.pdf"}},
    {ECommand::Text, {"--text", "-"}},  {ECommand::Print, {"--print", "Bureau"}},
    {ECommand::Help, {"--help"}},       {ECommand::Version, {"--version"}},
};

// Gives failure messages a readable command in place of a number. The switch has no default label,
// so a compiler that warns about unhandled enumerators points here when a command is added.
const char* CommandName(ECommand eCommand)
{
    switch (eCommand)
    {
    case ECommand::Summary:
        return "--summary";
    case ECommand::Pdf:
        return "--pdf";
    case ECommand::Text:
        return "--text";
    case ECommand::Print:
        return "--print";
    case ECommand::Help:
        return "--help";
    case ECommand::Version:
        return "--version";
    case ECommand::None:
        break;
    }
    return "(none)";
}

// Returns the text of the option's entry in the help, after its spellings and value.
std::string HelpEntry(std::string_view name)
{
    // The name must be followed by a space to match. An option with an alias is followed by a
    // comma in the help, so it is not found here and the result is empty; the callers' tables must
    // name options without an alias.
    const std::string strHelp = HelpText();
    const std::size_t nStart = strHelp.find("\n  " + std::string(name) + " ");
    if (nStart == std::string::npos)
        return {};
    // The search starts one past the match, because the entry itself begins with the same pattern.
    // For the last entry nEnd is npos; the length is then huge and substr cuts it at the end of
    // the text.
    const std::size_t nEnd = strHelp.find("\n  -", nStart + 1);
    std::string strEntry = strHelp.substr(nStart + 1, nEnd - nStart - 1);
    // Drops the left column, at most 21 characters, with min guarding an entry shorter than that.
    // Spellings and a value running past the column would stay at the front of the result.
    strEntry.erase(0, std::min<std::size_t>(21, strEntry.size()));
    // Also skips a line break, for a description that starts on the line below. If nothing but
    // blanks is left, the position is npos and the whole string is erased, so a blank entry comes
    // back empty, as a missing one does.
    return strEntry.erase(0, strEntry.find_first_not_of(" \n"));
}

// An option, a value it takes, and the commands it goes with, as the user guide describes them.
struct COptionUse
{
    // Must be spelled as in the option table and have no alias, or HelpEntry does not find it.
    const char* m_szName;
    // It is simply added as the next argument, which lets the --no-deleted row put a whole second
    // option here.
    const char* m_szValue; // null for a switch
    // The commands its help names first and its refusal lists; null when it is for all.
    const char* m_szFor;
    // Empty means accepted with every command, even when m_szFor is set: --sheets is described for
    // --pdf and --print but refused nowhere. Whenever this set has members m_szFor must not be
    // null, because the expected refusal is built from it.
    std::set<ECommand> m_refusedWith;
};

void PrintTo(const COptionUse& use, std::ostream* pOut)
{
    *pOut << use.m_szName
          << (use.m_refusedWith.empty() ? ", accepted with every command"
                                        : ", refused with some commands");
}

// To add an option, give it a row here with a valid value: a bad value would be refused with
// another message, and the option would seem not to go with its command. --help and --version are
// in no refused set, so each option must pass beside them.
const COptionUse kOptionUses[] = {
    {"--lines", "60", nullptr, {}},
    {"--breaks", "2", nullptr, {}},
    {"--no-header", nullptr, nullptr, {}},
    {"--no-footer", nullptr, nullptr, {}},
    {"--binding", "left", nullptr, {}},
    {"--omit-unmodified", nullptr, nullptr, {}},
    {"--changed-since", "HEAD", nullptr, {}},
    // Tried with the option it needs, written joined as the value's place allows.
    {"--no-deleted", "--changed-since=HEAD", nullptr, {}},
    {"--toc", nullptr, "--pdf, --text et --print", {ECommand::Summary}},
    {"--line-numbers", nullptr, nullptr, {}},
    {"--no-line-numbers", nullptr, nullptr, {}},
    // Accepted with --summary and --text, where it changes nothing.
    {"--emphasis", "bold", "--pdf et --print", {}},
    {"--tab-width", "8", nullptr, {}},
    {"--pages", "1", "--pdf, --text et --print", {ECommand::Summary}},
    {"--title", "nom", nullptr, {}},
    {"--paper", "letter", nullptr, {}},
    {"--copies", "2", "--print", {ECommand::Summary, ECommand::Pdf, ECommand::Text}},
    {"--sides", "one-sided", "--print", {ECommand::Summary, ECommand::Pdf, ECommand::Text}},
    {"--landscape", nullptr, "--pdf, --print et --summary", {}},
    {"--font-size", "12", nullptr, {}},
    {"--sheets", "2", "--pdf et --print", {}},
    {"--wrap", nullptr, nullptr, {}},
    {"--no-wrap", nullptr, nullptr, {}},
    {"--changes", "HEAD~1..HEAD", nullptr, {}},
    {"--index", nullptr, "--pdf, --text et --print", {ECommand::Summary}},
};
} // namespace

class OptionWithCommand : public ::testing::TestWithParam<COptionUse>
{
};

// Tries the option with each command in turn. For --copies, "--summary --copies 2 a.cpp" must give
// exactly "L'option --copies ne vaut que pour --print. Voir brevoli --help.", while "--print
// Bureau --copies 2 a.cpp" must give no message.
TEST_P(OptionWithCommand, IsRefusedOnlyWhereItDoesNotGo)
{
    const COptionUse& use = GetParam();
    for (const auto& [eCommand, commandArgs] : kCommandArgs)
    {
        std::vector<std::string> args = commandArgs;
        args.emplace_back(use.m_szName);
        if (use.m_szValue != nullptr)
            args.emplace_back(use.m_szValue);
        // The file is needed for the commands that refuse a line without one. For --print it also
        // makes "Bureau" the queue, as that word is no longer the only one.
        args.emplace_back("a.cpp");
        CBatchOptions options;
        const std::string strError = Parse(args, options);
        if (use.m_refusedWith.contains(eCommand))
            EXPECT_EQ(strError, std::string("L'option ") + use.m_szName + " ne vaut que pour " +
                                    use.m_szFor + ". Voir brevoli --help.")
                << CommandName(eCommand);
        else
            EXPECT_EQ(strError, "") << CommandName(eCommand);
    }
}

// Ties the help to the same row as the refusal, so the two cannot drift apart. An option for all
// commands must not open its help with "--", which catches a restriction written in the help and
// not in the row.
TEST_P(OptionWithCommand, HelpNamesTheCommandsItIsFor)
{
    const COptionUse& use = GetParam();
    const std::string strEntry = HelpEntry(use.m_szName);
    // Stops the test here, since an empty entry would pass the last check below without proving
    // anything.
    ASSERT_FALSE(strEntry.empty());
    if (use.m_szFor != nullptr)
        EXPECT_TRUE(strEntry.starts_with(std::string(use.m_szFor) + " : ")) << strEntry;
    else
        EXPECT_FALSE(strEntry.starts_with("--")) << strEntry;
}

INSTANTIATE_TEST_SUITE_P(Rows, OptionWithCommand, ::testing::ValuesIn(kOptionUses));

// Compares both ways: an option of the table without a row fails, and so does a row whose option
// has left the table. Commands and window switches are of other kinds and are left out. This test
// is listed under OptionWithCommand and the rows under Rows/OptionWithCommand, so a filter on the
// plain name does not run the rows.
TEST(OptionWithCommand, EveryOptionOfTheTableIsTried)
{
    std::set<std::string_view> tried;
    for (const COptionUse& use : kOptionUses)
        tried.insert(use.m_szName);
    std::set<std::string_view> options;
    for (const COptionRow& row : OptionTable())
    {
        if (row.m_eKind == EOptionKind::Option)
            options.insert(row.m_strName);
    }
    EXPECT_EQ(tried, options);
}

// Goes through each ordered pair of the six commands: 6 pairs repeat a command and must pass, the
// other 30 must be refused with the same message, whichever comes first. --help and --version get
// no exception.
TEST(OptionWithCommand, OneCommandALine)
{
    for (const auto& [eFirst, firstArgs] : kCommandArgs)
    {
        for (const auto& [eSecond, secondArgs] : kCommandArgs)
        {
            std::vector<std::string> args = firstArgs;
            // Each command brings its own argument, so "--pdf o.pdf --text - a.cpp" is refused for
            // having two commands and not for a missing output.
            args.insert(args.end(), secondArgs.begin(), secondArgs.end());
            args.emplace_back("a.cpp");
            CBatchOptions options;
            const std::string strError = Parse(args, options);
            if (eFirst == eSecond)
            {
                EXPECT_EQ(strError, "") << CommandName(eFirst) << " twice";
                // An empty message is not enough: the repeated command must also be the one that
                // was kept.
                EXPECT_EQ(options.m_eCommand, eFirst);
            }
            else
                EXPECT_EQ(strError, "Une seule commande à la fois : --summary, --pdf, --text, "
                                    "--print ou --help. Voir brevoli --help.")
                    << CommandName(eFirst) << " then " << CommandName(eSecond);
        }
    }
}

namespace
{
// An option that takes a whole number, with the ends of its range.
struct CRangeCase
{
    const char* m_szName;
    // A command the option is accepted with, as --copies is refused without --print. It must be
    // one of kCommandArgs, because the test looks it up there without checking the result.
    ECommand m_eCommand;
    int m_nMin;
    int m_nMax;
    const char* m_szAccepted;  // as the message of a value out of range says it
    const char* m_szHelpRange; // as its help says it; null when it lists its values
    // Points to the member that the option fills, so one test body can read a different field for
    // each row.
    std::optional<int> CBatchOptions::*m_pMember;
};

void PrintTo(const CRangeCase& c, std::ostream* pOut)
{
    *pOut << c.m_szName << " from " << c.m_nMin << " to " << c.m_nMax;
}

const CRangeCase kRangeCases[] = {
    {"--lines", ECommand::Summary, 1, 1000, "un nombre entier de 1 à 1000 ou auto", "de 1 à 1000",
     &CBatchOptions::m_nLinesPerPage},
    {"--breaks", ECommand::Summary, 0, 3, "0, 1, 2 ou 3", nullptr, &CBatchOptions::m_nBreakMode},
    {"--tab-width", ECommand::Text, 1, 16, "un nombre entier de 1 à 16", "de 1 à 16",
     &CBatchOptions::m_nTabWidth},
    {"--copies", ECommand::Print, 1, 9999, "un nombre entier de 1 à 9999", "de 1 à 9999",
     &CBatchOptions::m_nCopies},
    {"--font-size", ECommand::Pdf, 6, 12, "un nombre entier de 6 à 12", "de 6 à 12",
     &CBatchOptions::m_nFontSize},
};
} // namespace

class IntegerOption : public ::testing::TestWithParam<CRangeCase>
{
};

// Tries four values a row: both ends and the number just outside each. For --font-size, 6 and 12
// are stored, 5 and 13 refused. For --breaks the value below the range is -1, which must be
// reported as a wrong value although it starts with a dash.
TEST_P(IntegerOption, TakesTheEndsOfItsRangeAndNothingBeyond)
{
    const CRangeCase& c = GetParam();
    // Takes a copy of the command's arguments. The search result is used at once, so a row whose
    // command is not in the table would read past its end.
    const auto commandArgs =
        std::find_if(std::begin(kCommandArgs), std::end(kCommandArgs),
                     [&](const auto& command) { return command.first == c.m_eCommand; })
            ->second;
    auto parse = [&](int nValue, CBatchOptions& options)
    {
        std::vector<std::string> args = commandArgs;
        args.insert(args.end(), {c.m_szName, std::to_string(nValue), "a.cpp"});
        return Parse(args, options);
    };
    for (int nValue : {c.m_nMin, c.m_nMax})
    {
        CBatchOptions options;
        EXPECT_EQ(parse(nValue, options), "") << nValue;
        // An optional that was never set does not equal any number, so an option accepted but not
        // stored fails here.
        EXPECT_EQ(options.*c.m_pMember, nValue);
    }
    for (int nValue : {c.m_nMin - 1, c.m_nMax + 1})
    {
        CBatchOptions options;
        // The message is compared whole: it names the option, repeats the value as typed and says
        // what is accepted.
        EXPECT_EQ(parse(nValue, options), std::string("Valeur incorrecte pour ") + c.m_szName +
                                              " : « " + std::to_string(nValue) +
                                              " ». Valeurs acceptées : " + c.m_szAccepted + ".");
    }
    // --breaks has no range to look for, as its help lists the values one by one.
    if (c.m_szHelpRange != nullptr)
    {
        EXPECT_NE(HelpEntry(c.m_szName).find(c.m_szHelpRange), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, IntegerOption, ::testing::ValuesIn(kRangeCases));

// Works in one direction only: an integer option of the table without a range row fails, but a
// range row left behind by an option that is no longer an integer goes unnoticed.
TEST(IntegerOption, EveryIntegerRowHasItsRangeTried)
{
    std::set<std::string_view> tried;
    for (const CRangeCase& c : kRangeCases)
        tried.insert(c.m_szName);
    for (const COptionRow& row : OptionTable())
    {
        if (row.m_eValue == EOptionValue::Integer)
        {
            EXPECT_TRUE(tried.contains(row.m_strName)) << row.m_strName;
        }
    }
}

// Checks the table that the other tests rely on, so that a row added with a part missing is named
// here.
TEST(OptionTable, EachRowIsWholeAndInTheHelp)
{
    const std::string strHelp = HelpText();
    std::set<std::string_view> names;
    for (const COptionRow& row : OptionTable())
    {
        const std::string strName(row.m_strName);
        // Inserting into the set returns false for a name already there, which is how a duplicate
        // shows.
        EXPECT_TRUE(names.insert(row.m_strName).second) << strName << " twice";
        const bool bWindow = row.m_eKind == EOptionKind::WindowSwitch;
        EXPECT_TRUE(row.m_strName.starts_with(bWindow ? "/" : "--")) << strName;
        EXPECT_FALSE(row.m_strHelp.empty()) << strName;
        // An option that takes a value needs the text shown when the value is forgotten. Window
        // switches are exempt from this.
        if (!bWindow && !row.m_strValueName.empty())
        {
            EXPECT_FALSE(row.m_strMissing.empty()) << strName;
        }
        // The help names the option at the start of its row, and its fixed values.
        EXPECT_NE(strHelp.find("\n  " + strName + (row.m_strAlias.empty() ? " " : ",")),
                  std::string::npos)
            << strName;
        for (std::string_view word : row.m_words)
            EXPECT_NE(strHelp.find(word), std::string::npos) << strName << " " << word;
    }
    // Every help line fits a terminal of 100 columns.
    std::size_t nStart = 0;
    // The condition both finds the end of the line and stops the loop, so text after the last line
    // break is not measured. The length is taken from a QString because the help is French UTF-8:
    // "é" is two bytes in a std::string but counts as one here.
    for (std::size_t nEnd; (nEnd = strHelp.find('\n', nStart)) != std::string::npos;
         nStart = nEnd + 1)
        EXPECT_LE(QString::fromStdString(strHelp.substr(nStart, nEnd - nStart)).size(), 100);
}

// Needs bash on the machine. The generated script is saved to a file and sourced by a new shell
// for each question, so no reply is left over from the one before.
TEST(BashCompletion, CompletesOptionsTheirValuesAndFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strScript = dir.filePath(QStringLiteral("brevoli"));
    QFile script(strScript);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QByteArray::fromStdString(BashCompletionScript()));
    // Closing writes out what is still buffered; bash opens the file later by its name and would
    // otherwise find it short.
    script.close();
    QFile source(dir.filePath(QStringLiteral("demo.cpp")));
    // Opening for writing is enough to create the file, which stays empty. It is the only name in
    // the directory starting with "de", so completing "de" has a single answer.
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.close();

    // Asks the completion function for the last word of the line, as bash does on Tab.
    auto complete = [&](const QString& strLine)
    {
        QProcess bash;
        // File names are completed relative to the current directory, so the shell must run where
        // demo.cpp is.
        bash.setWorkingDirectory(dir.path());
        // The arguments after the command text become $0, $1 and $2: "bash", the script and the
        // line. read splits the line into words and drops a final blank, so an empty word is added
        // when the line ends with one. "brevoli --pap" asks for word 1, "--pap"; "brevoli --pdf
        // o.pdf --paper " asks for word 4, which is empty. Splitting is on blanks alone, so a
        // quoted argument with a space cannot be tested this way.
        bash.start(QStringLiteral("bash"),
                   {QStringLiteral("--norc"), QStringLiteral("-c"),
                    QStringLiteral("source \"$1\"; read -ra COMP_WORDS <<< \"$2\"; "
                                   "[[ $2 == *' ' ]] && COMP_WORDS+=(''); "
                                   "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _brevoli; "
                                   "printf '%s\\n' \"${COMPREPLY[@]}\""),
                    QStringLiteral("bash"), strScript, strLine});
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // lambda that returns one.
        EXPECT_TRUE(bash.waitForFinished(10000));
        // With no reply printf still writes one line break. Skipping the empty parts turns that
        // into an empty list, which the check on --lines relies on.
        return QString::fromUtf8(bash.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    };
    EXPECT_EQ(complete(QStringLiteral("brevoli --pap")), QStringList{QStringLiteral("--paper")});
    // The order counts in this comparison, so the words must be offered as a4, then letter.
    EXPECT_EQ(complete(QStringLiteral("brevoli --pdf o.pdf --paper ")),
              (QStringList{QStringLiteral("a4"), QStringLiteral("letter")}));
    EXPECT_EQ(complete(QStringLiteral("brevoli --summary --binding i")),
              QStringList{QStringLiteral("inside")});
    EXPECT_EQ(complete(QStringLiteral("brevoli --summary --breaks ")).size(), 4);
    EXPECT_EQ(complete(QStringLiteral("brevoli --summary de")),
              QStringList{QStringLiteral("demo.cpp")});
    // The word after --pdf is the output path, so file names are offered there as well.
    EXPECT_EQ(complete(QStringLiteral("brevoli --pdf de")),
              QStringList{QStringLiteral("demo.cpp")});
    // A number cannot be completed, and file names must not be offered in its place.
    EXPECT_TRUE(complete(QStringLiteral("brevoli --summary --lines ")).isEmpty());
    // Every batch option of the table is offered after a dash.
    const QStringList all = complete(QStringLiteral("brevoli -"));
    for (const COptionRow& row : OptionTable())
    {
        if (row.m_eKind != EOptionKind::WindowSwitch)
        {
            // The length is passed along because a string_view need not end with a null character.
            EXPECT_TRUE(all.contains(QString::fromUtf8(
                row.m_strName.data(), static_cast<qsizetype>(row.m_strName.size()))))
                << row.m_strName;
        }
    }
}

// "--lines auto" makes the limit follow the font's size and keeps the stored limit, in any case
// of letters; a number given after it takes the limit back.
TEST(LinesOption, AutoFollowsTheFontSizeUntilANumberIsGiven)
{
    // Shared by all the cases and kept in memory. It records writes, which lets the end of the
    // test show that nothing was saved.
    CMemoryProfileStore store;
    struct CCase
    {
        std::vector<std::string> m_args;
        int m_bAuto;
        int m_nLines;
    };
    // No number is stored, so 66 is the limit the layout has by itself. In the third row the later
    // 50 wins and turns auto off; in the last, auto comes later and discards the 50, giving 66
    // again rather than 50.
    const CCase cases[] = {
        {{"--lines", "auto"}, 1, 66},
        {{"--lines=AUTO"}, 1, 66},
        {{"--lines", "auto", "--lines", "50"}, 0, 50},
        {{"--lines", "50", "--lines", "auto"}, 1, 66},
    };
    for (const CCase& c : cases)
    {
        std::vector<std::string> args = {"--summary"};
        args.insert(args.end(), c.m_args.begin(), c.m_args.end());
        args.push_back("a.cpp");
        CBatchOptions options;
        // Stops at a refused line, since options from a failed parse would make the checks below
        // meaningless.
        ASSERT_EQ(Parse(args, options), "") << c.m_args.back();
        // A new layout for each case, so that the override of one row does not carry over to the
        // next.
        CBrevoliLayout layout(store);
        ApplyOverrides(options, layout);
        EXPECT_EQ(layout.m_settings.m_bAutoLines, c.m_bAuto) << c.m_args.back();
        EXPECT_EQ(layout.m_settings.m_nLinesPerPage, c.m_nLines) << c.m_args.back();
    }
    // Overrides hold for one run only: applying them to the layout must leave the user's stored
    // settings alone.
    EXPECT_TRUE(store.m_writes.empty());
}
