#pragma once

#include "core/paging/BrevoliLayout.h"
#include "core/paging/PageRanges.h"
#include "pdf/PdfExport.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// What a batch command line asks for.
// The value an integer option's word (COptionRow::m_strAutoWord) sets: below every range.
inline constexpr int kAutoValue = 0;

struct CBatchOptions
{
    enum class ECommand
    {
        None,
        Summary,
        Pdf,
        Text,
        Print,
        Help,
        Version,
    };
    ECommand m_eCommand = ECommand::None;
    std::string m_strOutPath;           // --pdf and --text: where the pages go
    std::string m_strQueue;             // --print: the print queue; empty: the default one
    std::vector<std::string> m_files;   // the source files to read, in order; "-": standard input
    std::optional<int> m_nLinesPerPage; // kAutoValue: as many as the font size fits (--lines auto)
    std::optional<int> m_nBreakMode;
    std::optional<int> m_nBinding;
    bool m_bNoHeader = false;
    bool m_bNoFooter = false;
    bool m_bOmitUnmodified = false;
    std::optional<bool> m_bLineNumbers;
    std::optional<int> m_nEmphasis; // EMPHASIS_NONE, EMPHASIS_BOLD or EMPHASIS_COLOR
    std::optional<int> m_nTabWidth;
    std::optional<CPageRanges> m_pages; // --pdf and --text: the pages to write
    std::optional<std::string> m_strTitle;
    EPaperSize m_ePaper = EPaperSize::A4;  // --pdf: the paper of the pages
    bool m_bPaperChosen = false;           // --paper was given (--print: else the queue's paper)
    std::optional<int> m_nCopies;          // --print: the copies the job asks for
    std::optional<std::string> m_strSides; // --print: "one-sided", "two-sided-long-edge", ...
    std::optional<std::string> m_strChangedSince; // the revision whose changes are printed
    bool m_bNoDeleted = false; // with m_strChangedSince: deleted lines only ticked, not printed
    bool m_bContents = false;  // --pdf and --text: contents pages first
    bool m_bIndex = false;     // --pdf and --text: an index at the end
    bool m_bLandscape = false; // --pdf and --summary: the paper turned
    std::optional<int> m_nFontSize;          // the listing font's size, in points
    std::optional<bool> m_bWrap;             // long lines go on over the next rows
    int m_nSheets = 1;                       // --pdf: listing pages a sheet
    std::optional<std::string> m_strChanges; // the range A..B whose end is printed, from git
};

// What a row of the option table stands for.
enum class EOptionKind
{
    Command,      // a batch command: one per command line
    Option,       // changes the layout or the output of a batch command, for that run only
    WindowSwitch, // a switch of the window program, which the window reads; listed for the help
};

// A set of batch commands, one bit each (CommandBit).
using TCommandSet = unsigned;

// Returns the bit of the command in a set of commands.
constexpr TCommandSet CommandBit(CBatchOptions::ECommand eCommand)
{
    return 1u << static_cast<unsigned>(eCommand);
}

// The commands that lay out listings: an option is for all of them unless its row says less.
inline constexpr TCommandSet kListingCommands =
    CommandBit(CBatchOptions::ECommand::Summary) | CommandBit(CBatchOptions::ECommand::Pdf) |
    CommandBit(CBatchOptions::ECommand::Text) | CommandBit(CBatchOptions::ECommand::Print);

// How an option's value is read.
enum class EOptionValue
{
    None,    // no value: a switch; its member takes the row's m_bSwitchValue
    Integer, // a whole number from m_nMin to m_nMax
    Word,    // one of m_words, letter case aside: a text member takes the word as the row
             // spells it, a number member m_nFirstValue plus the word's place
    Text,    // any text, which its member takes
    Custom,  // read and set by the row's m_pfnSet
};

// The member of CBatchOptions that an option sets; empty for the window's switches and for the
// commands that take no value.
using TOptionMember =
    std::variant<std::monostate, bool CBatchOptions::*, std::optional<bool> CBatchOptions::*,
                 int CBatchOptions::*, std::optional<int> CBatchOptions::*,
                 std::string CBatchOptions::*, std::optional<std::string> CBatchOptions::*>;

struct COptionRow;

// Sets in options what an option of EOptionValue::Custom asks for, with its value; returns an
// empty text, or the French message that refuses the value.
using TSetOption = std::string (*)(const COptionRow& row, std::string_view value,
                                   CBatchOptions& options);

// One option of the command line. The table of these rows is the one description of the
// command line: the parser, the help text, the messages that refuse a value or a command, the
// check that a value is no option, the man page's test and the shell's completion are all read
// from it.
struct COptionRow
{
    EOptionKind m_eKind = EOptionKind::Option;
    // The command a Command row stands for.
    CBatchOptions::ECommand m_eCommand = CBatchOptions::ECommand::None;
    // "--lines", "/p"
    std::string_view m_strName = {};
    // Another spelling ("-h"), or empty.
    std::string_view m_strAlias = {};
    // Its value as the help names it ("N"); empty when it takes none.
    std::string_view m_strValueName = {};
    // What the message of a missing value asks for.
    std::string_view m_strMissing = "une valeur";
    // The value may be left out: it is joined ("--print=QUEUE") or the next argument, unless
    // that argument is an option, standard input or the only file of the command line.
    bool m_bOptionalValue = false;
    EOptionValue m_eValue = EOptionValue::None;
    // The member it sets.
    TOptionMember m_member = {};
    // What a switch sets its member to.
    bool m_bSwitchValue = true;
    // Integer: the values it takes.
    int m_nMin = 0;
    int m_nMax = 0;
    // Integer: the help, the messages and the completion list each value instead of the range.
    bool m_bListValues = false;
    // Integer: a word it takes besides its range, which sets the member to kAutoValue.
    std::string_view m_strAutoWord = {};
    // Word: the only values it takes.
    std::span<const std::string_view> m_words = {};
    // Word: the value a number member takes for the first word.
    int m_nFirstValue = 0;
    // Text: an empty value is refused as a missing one.
    bool m_bEmptyRefused = false;
    // Its value names a file (for completion).
    bool m_bFileValue = false;
    // The commands it is for, which its help names first when they are not all of them.
    TCommandSet m_commands = kListingCommands;
    // Given with another command, it is refused; otherwise it is accepted there and does nothing.
    bool m_bRefusedElsewhere = false;
    // Another option that cannot be given with this one, or empty.
    std::string_view m_strExcludes = {};
    // Another option without which this one is refused, or empty; m_strRequiresElse, when set,
    // is another that does as well.
    std::string_view m_strRequires = {};
    std::string_view m_strRequiresElse = {};
    // What it does, lines separated by line feeds; "{}" stands for the range of an Integer row.
    std::string_view m_strHelp = {};
    // Custom: what reads and sets its value.
    TSetOption m_pfnSet = nullptr;
};

// Returns the rows of the option table, in the order of the help text.
std::span<const COptionRow> OptionTable();

// Returns the row of the batch command or option named text (its name or its alias), or null.
const COptionRow* FindOption(std::string_view text);

// Returns true when text is a batch command or option, alone or with a joined value
// ("--lines=60"), or "--": such a text given where a value is expected is a forgotten value,
// not a file or a title.
bool IsOptionName(std::string_view text);

// Returns true when the command line asks for a batch command, that is when an argument before
// a lone "--" begins with "--" (--summary, --pdf, --text, --help, --version and their options)
// or is "-h"; such a run opens no window. After "--" every argument is a file.
bool IsBatchCommandLine(int argc, char** argv);

// Reads the batch command line into options; returns an empty text on success, otherwise the
// French message that says what is wrong and what is accepted. An option's value may follow it
// ("--lines 60") or be joined to it ("--lines=60"); "-h" is "--help"; "--" ends the options.
std::string ParseBatchCommandLine(int argc, char** argv, CBatchOptions& options);

// Returns the text of brevoli --help.
std::string HelpText();

// Returns the bash completion script of the program: its options, their fixed values and file
// names.
std::string BashCompletionScript();

// Returns the text between French quotation marks, as the messages quote a name or a value.
std::string Quoted(std::string_view text);

// The sentence that ends every usage message.
inline constexpr const char* kSeeHelp = " Voir brevoli --help.";

// Sets on the layout, read from the stored settings, the layout options given on the command
// line for this run only.
void ApplyOverrides(const CBatchOptions& options, CBrevoliLayout& layout);

// Returns the paper of the PDF export and of the summary's measures: size, orientation and
// listing pages per sheet.
CPdfExportOptions PaperOptions(const CBatchOptions& options);
