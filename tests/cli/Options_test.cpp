/*
 * Checks the program's command line in process: how arguments are parsed, when they ask for a
 * batch run, what the option table and the help must hold, and what the bash completion offers.
 * Two helpers build a C-style argv from strings; the parser fills a CBatchOptions and returns a
 * message, which is empty when the line is accepted. Tables of rows cover refused and accepted
 * lines. Other tests walk through OptionTable() itself, so an option added there is checked
 * against the parser, the help and the completion without a row of its own.
 */
#include "cli/Options.h"

#include "core/settings/LayoutSettings.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace
{
// Parses the arguments (after the program's name) as the program would; returns the message.
std::string Parse(std::vector<std::string> args, CBatchOptions& options)
{
    // The program's name goes in before any pointer is taken, because an insertion moves the
    // strings and would leave argv pointing at their old places. The vector is a copy, so the
    // parser gets writable text that belongs to this call.
    args.insert(args.begin(), "brevoli");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    // A null pointer ends argv as it does in main, and the count leaves it out: for --summary
    // a.cpp the count is 3 and argv has four entries.
    argv.push_back(nullptr);
    return ParseBatchCommandLine(static_cast<int>(args.size()), argv.data(), options);
}

// Builds argv as Parse does, with the same need to insert the name first, but asks only whether
// the line calls for a batch run.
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

TEST(OptionParser, WrongCommandLinesSayWhatIsAccepted)
{
    struct CCase
    {
        const char* m_szIntent;
        std::vector<std::string> m_args;
        // A fragment leaves the rest of the sentence free to change; it may be the accepted range
        // or the refused value between « ».
        const char* m_szExpected; // part of the message
    };
    // Ranges are tried just outside their ends: 0 and 1001 for lines per page, 0 and 17 for tab
    // widths, 5 and 13 for font sizes. An option is not taken as the value of the one before it:
    // in --pdf --paper letter a.cpp the output counts as missing, not as a file called --paper,
    // while a lone - is accepted after --text. A new row needs a command and a file besides the
    // mistake it tests, since the lack of either has its own message.
    const std::vector<CCase> cases = {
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
        {"standard input twice", {"--summary", "-", "a.cpp", "-"}, "ne se lit qu'une fois"},
        {"tab width zero", {"--text", "-", "--tab-width", "0", "a.cpp"}, "de 1 à 16"},
        {"tab width too large", {"--text", "-", "--tab-width", "17", "a.cpp"}, "de 1 à 16"},
        {"tab width not a number", {"--text", "-", "--tab-width", "huit", "a.cpp"}, "« huit »"},
        {"tab width missing", {"--text", "-", "a.cpp", "--tab-width"}, "--tab-width attend"},
        {"font size too small", {"--pdf", "o.pdf", "--font-size", "5", "a.cpp"}, "de 6 à 12"},
        {"font size too large", {"--summary", "--font-size", "13", "a.cpp"}, "« 13 »"},
        {"font size in points and tenths",
         {"--summary", "--font-size", "9.5", "a.cpp"},
         "de 6 à 12"},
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
    };
    for (const CCase& c : cases)
    {
        CBatchOptions options;
        const std::string strError = Parse(c.m_args, options);
        // An accepted line returns an empty message, in which the fragment cannot be found, so a
        // mistake that gets through fails its row.
        EXPECT_NE(strError.find(c.m_szExpected), std::string::npos)
            << c.m_szIntent << ": " << strError;
    }
}

// Puts each batch option, by name and by alias, where --title wants its value. With --lines, the
// line --title --lines a.cpp must report the title as missing, neither taking --lines as the title
// nor complaining about the limit.
TEST(OptionParser, EveryOptionGivenWhereAValueIsExpectedIsAForgottenValue)
{
    for (const COptionRow& row : OptionTable())
    {
        if (row.m_eKind == EOptionKind::WindowSwitch)
            continue;
        for (std::string_view name : {row.m_strName, row.m_strAlias})
        {
            // An option without an alias has an empty one here; passed on, it would give --title
            // an empty value, which is another case.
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

TEST(OptionParser, RightCommandLinesSetWhatTheyAskFor)
{
    struct CCase
    {
        const char* m_szIntent;
        std::vector<std::string> m_args;
        // Returns a single yes or no for the row, so a failure names the intent but not the field
        // that differs.
        std::function<bool(const CBatchOptions&)> m_check;
    };
    using ECommand = CBatchOptions::ECommand;
    // Values may be joined with = or given as the next argument, and words such as A4 or INSIDE
    // match in any case. When a switch and its opposite both appear, the later one counts: --wrap
    // --no-wrap ends without wrapping. Rows that leave out paper, copies or font size check what
    // the options hold when the line does not set them.
    const std::vector<CCase> cases = {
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
             return o.m_eCommand == ECommand::Summary && o.m_nLinesPerPage == 60 &&
                    o.m_nBreakMode == BREAK_ANYWHERE && o.m_nTabWidth == 8;
         }},
        {"-h is --help",
         {"-h"},
         [](const CBatchOptions& o) { return o.m_eCommand == ECommand::Help; }},
        {"the last line-number choice holds",
         {"--text", "-", "--line-numbers", "--no-line-numbers", "a.cpp"},
         [](const CBatchOptions& o) { return o.m_bLineNumbers == false; }},
        {"files in order, standard input among them, a dash file after --",
         {"--pdf", "-", "b.cpp", "-", "--", "-x.cpp", "--summary"},
         [](const CBatchOptions& o)
         {
             // The first - follows --pdf and is the output; the second is a source file in its
             // turn. After -- nothing is an option any more, so -x.cpp and --summary are files
             // too.
             return o.m_strOutPath == "-" &&
                    o.m_files == std::vector<std::string>{"b.cpp", "-", "-x.cpp", "--summary"};
         }},
        {"a revision",
         {"--text", "-", "--changed-since", "main~3", "a.cpp"},
         [](const CBatchOptions& o) { return o.m_strChangedSince == "main~3"; }},
        {"a title and pages",
         {"--text", "out", "--title", "mon nom", "--pages", "1,4-", "a.cpp"},
         [](const CBatchOptions& o) { return o.m_strTitle == "mon nom" && o.m_pages.has_value(); }},
        {"print on the default queue, the one argument being the file",
         {"--print", "a.cpp"},
         [](const CBatchOptions& o)
         {
             // The argument after --print may be a queue or a file. When it is the only one, as
             // here, it is the file, and the empty queue stands for the default one. With files
             // after it, or a file earlier on the line as in a.cpp -P Bureau, it is the queue.
             return o.m_eCommand == ECommand::Print && o.m_strQueue.empty() &&
                    o.m_files == std::vector<std::string>{"a.cpp"};
         }},
        {"print on a queue followed by the files",
         {"--print", "Bureau", "a.cpp", "b.cpp", "--copies", "2", "--sides", "ONE-SIDED"},
         [](const CBatchOptions& o)
         {
             // Two files follow Bureau, so it is the queue and not a third file. The sides were
             // given in capitals and are stored in lower case.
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
             // Giving --print twice is not refused as two commands. An option follows the first
             // and - the second; neither can be a queue, so the queue stays empty and - is the
             // file.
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
         [](const CBatchOptions& o)
         { return o.m_bNoHeader && o.m_bNoFooter && o.m_bOmitUnmodified; }},
    };
    for (const CCase& c : cases)
    {
        CBatchOptions options;
        // An empty message means that the line was accepted. The check runs even if it was not, so
        // both failures can show for one row.
        EXPECT_EQ(Parse(c.m_args, options), "") << c.m_szIntent;
        EXPECT_TRUE(c.m_check(options)) << c.m_szIntent;
    }
}

TEST(OptionParser, BatchOrWindowIsDecidedBeforeTheEndOfOptions)
{
    struct CCase
    {
        const char* m_szIntent;
        std::vector<std::string> m_args;
        bool m_bBatch;
    };
    // The whole line is searched, so a command after the file counts, but the search stops at --:
    // in -- --summary the last word is a file name. Case matters in the short switches: -P is the
    // batch print, while -p and -PT belong to the window.
    const std::vector<CCase> cases = {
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
    for (const CCase& c : cases)
        EXPECT_EQ(IsBatch(c.m_args), c.m_bBatch) << c.m_szIntent;
}

TEST(OptionTable, EachRowIsWholeAndInTheHelp)
{
    const std::string strHelp = HelpText();
    std::set<std::string_view> names;
    for (const COptionRow& row : OptionTable())
    {
        const std::string strName(row.m_strName);
        // The second member of the result tells whether the name was new, so a repeated row fails
        // here. Aliases are not entered in the set.
        EXPECT_TRUE(names.insert(row.m_strName).second) << strName << " twice";
        const bool bWindow = row.m_eKind == EOptionKind::WindowSwitch;
        EXPECT_TRUE(row.m_strName.starts_with(bWindow ? "/" : "--")) << strName;
        // Both sides are booleans: a window switch must have no setter, and any other row must
        // have one.
        EXPECT_EQ(row.m_pfnSet == nullptr, bWindow) << strName;
        EXPECT_FALSE(row.m_strHelp.empty()) << strName;
        // An option that takes a value needs the text shown when that value is left out.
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
    // The condition moves nEnd to the next newline before each pass, and the text up to it is
    // measured. A QString is used for the length because a letter such as é takes two bytes in
    // UTF-8 but one unit there, like the one column it fills.
    for (std::size_t nEnd; (nEnd = strHelp.find('\n', nStart)) != std::string::npos;
         nStart = nEnd + 1)
        EXPECT_LE(QString::fromStdString(strHelp.substr(nStart, nEnd - nStart)).size(), 100);
}

TEST(BashCompletion, CompletesOptionsTheirValuesAndFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Bash needs a file to source. Closing it flushes the text before the first bash starts.
    const QString strScript = dir.filePath(QStringLiteral("brevoli"));
    QFile script(strScript);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QByteArray::fromStdString(BashCompletionScript()));
    script.close();
    // An empty file is enough, since only its name is completed; no other entry of the directory
    // begins with "de".
    QFile source(dir.filePath(QStringLiteral("demo.cpp")));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.close();

    // Asks the completion function for the last word of the line, as bash does on Tab.
    auto complete = [&](const QString& strLine)
    {
        QProcess bash;
        bash.setWorkingDirectory(dir.path());
        // After -c and its commands the next argument becomes $0, so strScript is $1 and the line
        // is $2. Splitting with read drops a blank at the end, so an empty word is added for the
        // one not yet begun: "brevoli --pdf o.pdf --paper " gives four words and then the empty
        // one, and COMP_CWORD is 4.
        bash.start(QStringLiteral("bash"),
                   {QStringLiteral("--norc"), QStringLiteral("-c"),
                    QStringLiteral("source \"$1\"; read -ra COMP_WORDS <<< \"$2\"; "
                                   "[[ $2 == *' ' ]] && COMP_WORDS+=(''); "
                                   "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _brevoli; "
                                   "printf '%s\\n' \"${COMPREPLY[@]}\""),
                    QStringLiteral("bash"), strScript, strLine});
        EXPECT_TRUE(bash.waitForFinished(10000));
        // With an empty COMPREPLY printf still writes one blank line; SkipEmptyParts drops it, so
        // having nothing to offer gives an empty list.
        return QString::fromUtf8(bash.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    };
    EXPECT_EQ(complete(QStringLiteral("brevoli --pap")), QStringList{QStringLiteral("--paper")});
    EXPECT_EQ(complete(QStringLiteral("brevoli --pdf o.pdf --paper ")),
              (QStringList{QStringLiteral("a4"), QStringLiteral("letter")}));
    EXPECT_EQ(complete(QStringLiteral("brevoli --summary --binding i")),
              QStringList{QStringLiteral("inside")});
    // One offer for each break mode, 0 to 3.
    EXPECT_EQ(complete(QStringLiteral("brevoli --summary --breaks ")).size(), 4);
    EXPECT_EQ(complete(QStringLiteral("brevoli --summary de")),
              QStringList{QStringLiteral("demo.cpp")});
    EXPECT_EQ(complete(QStringLiteral("brevoli --pdf de")),
              QStringList{QStringLiteral("demo.cpp")});
    // The limit is a free number, so nothing is offered, not even the file names that would
    // otherwise match an empty word.
    EXPECT_TRUE(complete(QStringLiteral("brevoli --summary --lines ")).isEmpty());
    // Every batch option of the table is offered after a dash.
    const QStringList all = complete(QStringLiteral("brevoli -"));
    for (const COptionRow& row : OptionTable())
    {
        if (row.m_eKind != EOptionKind::WindowSwitch)
        {
            // A string_view need not end with a null character, so its length is passed with the
            // pointer.
            EXPECT_TRUE(all.contains(QString::fromUtf8(
                row.m_strName.data(), static_cast<qsizetype>(row.m_strName.size()))))
                << row.m_strName;
        }
    }
}
