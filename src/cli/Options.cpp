/*
 * Turns one constexpr table of options into the batch command line's parser, its help text and its
 * bash completion, and applies the parsed values to a page layout. Each row of kOptions names the
 * CBatchOptions member it sets; a compile-time check proves that row and member fit, so the parser
 * looks rows up and stores values without testing them again. ParseBatchCommandLine reads the
 * arguments in one pass and then checks the combinations, which depend on the whole line.
 * ApplyOverrides and PaperOptions take its result afterwards, so they expect options that parsed
 * without a message.
 */
#include "cli/Options.h"

#include "app/OpenListing.h"
#include "core/listing/BrevoliDoc.h"
#include "core/settings/LayoutSettings.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <charconv>
#include <cstddef>

namespace
{
using ECommand = CBatchOptions::ECommand;

// After this argument everything is a file name. IsOptionName, IsBatchCommandLine and the parser
// all compare with it, so the three agree on where the options stop.
constexpr std::string_view kEndOfOptions = "--";
// Both messages of PageRangeMessage use this text. It is a plain char pointer because it is added
// to a std::string with +.
constexpr const char* kPagesAccepted =
    "des numéros de page à partir de 1 et des intervalles séparés par des virgules, par exemple "
    "« 3-5 » ou « 1,4,7- »";

// The column where the help of each option begins.
constexpr std::size_t kHelpColumn = 21;

// In the order of the binding values: BINDING_NONE, BINDING_LEFT, BINDING_INSIDE.
constexpr std::array<std::string_view, 3> kBindingWords = {"none", "left", "inside"};
// In the order of EPaperSize.
constexpr std::array<std::string_view, 2> kPaperWords = {"a4", "letter"};
// The print system's own words for the sides of a job.
constexpr std::array<std::string_view, 3> kSidesWords = {"one-sided", "two-sided-long-edge",
                                                         "two-sided-short-edge"};
// The print system takes at most this many copies of a job.
constexpr int kMaxCopies = 9999;
// In the order of the emphasis values: EMPHASIS_NONE, EMPHASIS_BOLD, EMPHASIS_COLOR.
constexpr std::array<std::string_view, 3> kEmphasisWords = {"none", "bold", "color"};
// The listing pages of a sheet, from 1.
constexpr std::array<std::string_view, 2> kSheetWords = {"1", "2"};

// The order in which a list of commands names them.
constexpr ECommand kCommandOrder[] = {ECommand::Pdf, ECommand::Text, ECommand::Print,
                                      ECommand::Summary};

// Returns true only when the whole text is one decimal int. The value may have been written even
// when the result is false, so callers look at the result first.
bool ParseInt(std::string_view text, int& nValue)
{
    const char* pEnd = text.data() + text.size();
    // from_chars takes no leading blank or plus sign and reports a number too large for an int
    // through ec. It stops at the first character that is not a digit and still succeeds, so
    // comparing ptr with the end is what refuses "60x".
    auto [ptr, ec] = std::from_chars(text.data(), pEnd, nValue);
    return !text.empty() && ec == std::errc() && ptr == pEnd;
}

// Returns the items as a French list joined by the conjunction: "none, left ou inside".
std::string JoinList(std::span<const std::string> items, std::string_view conjunction)
{
    std::string strList;
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        // The conjunction replaces the comma before the last item. With three items, i = 1 adds ",
        // " and i = 2 adds " ou ". A single item gets no separator, and an empty list gives an
        // empty text.
        if (i > 0)
            strList.append(i + 1 == items.size() ? conjunction : ", ");
        strList += items[i];
    }
    return strList;
}

// Returns the values a row names one by one: its words, or each number of a listed range.
std::vector<std::string> ListedValues(const COptionRow& row)
{
    // A row has words or a listed range. For other rows the result stays empty, which
    // BashCompletionScript reads as "no fixed values to propose".
    std::vector<std::string> values(row.m_words.begin(), row.m_words.end());
    if (row.m_eValue == EOptionValue::Integer && row.m_bListValues)
    {
        // Both bounds are included, so the row of --breaks yields each mode from BREAK_ANYWHERE to
        // BREAK_STAR_ONLY.
        for (int n = row.m_nMin; n <= row.m_nMax; ++n)
            values.push_back(std::to_string(n));
    }
    return values;
}

// Returns the range of an integer row as the help and the messages say it: "de 1 à 1000".
std::string RangeText(const COptionRow& row)
{
    return "de " + std::to_string(row.m_nMin) + " à " + std::to_string(row.m_nMax);
}

// Returns what the row accepts, as its message of a wrong value says it.
std::string AcceptedValues(const COptionRow& row)
{
    // A range that is not listed is described by its bounds, then by its automatic word if it has
    // one: --copies gives "un nombre entier de 1 à 9999", and --lines ends with " ou auto". Words
    // and listed ranges are spelled out instead.
    if (row.m_eValue == EOptionValue::Integer && !row.m_bListValues)
        return "un nombre entier " + RangeText(row) +
               (row.m_strAutoWord.empty() ? std::string()
                                          : " ou " + std::string(row.m_strAutoWord));
    return JoinList(ListedValues(row), " ou ");
}

// Compares option values without regard to case, for ASCII letters only, so the result does not
// depend on the locale. Option names are compared exactly, by FindRow.
bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // The sizes are compared first because this form of std::equal reads as many characters from b
    // as a holds, and would run past the end of a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// Returns the usage message for a value an option refuses, with the reason when there is one.
std::string BadValue(std::string_view option, std::string_view value, std::string_view accepted,
                     std::string_view reason = {})
{
    // The reason follows the quoted value directly, so a reason has to bring its own separator, as
    // the " : " texts of PageRangeMessage do.
    return "Valeur incorrecte pour " + std::string(option) + " : " + Quoted(value) +
           std::string(reason) + ". Valeurs acceptées : " + std::string(accepted) + ".";
}

// Returns the usage message for an option given without its value.
std::string MissingValue(const COptionRow& row)
{
    return "L'option " + std::string(row.m_strName) + " attend " + std::string(row.m_strMissing) +
           "." + kSeeHelp;
}

// Returns the French message that refuses a text of page ranges.
std::string PageRangeMessage(const CPageRangeError& error)
{
    std::string strReason;
    // The reason stays empty for an item that is not a number, where quoting it and listing what
    // is accepted says enough.
    switch (error.m_eError)
    {
    // An empty text leaves no item to quote, so it gets a message of its own instead of going
    // through BadValue.
    case EPageRangeError::Empty:
        return std::string("L'option --pages attend des pages : ") + kPagesAccepted + "." +
               kSeeHelp;
    case EPageRangeError::Zero:
        strReason = " : les pages sont numérotées à partir de 1";
        break;
    case EPageRangeError::Reversed:
        strReason = " : la fin de l'intervalle précède son début";
        break;
    case EPageRangeError::NotANumber:
    case EPageRangeError::None:
        break;
    }
    return BadValue("--pages", error.m_strItem, kPagesAccepted, strReason) + kSeeHelp;
}

// The two options whose value a row's members cannot say.
std::string SetPaper(const COptionRow& row, std::string_view value, CBatchOptions& options)
{
    // The position of the word becomes the EPaperSize value: "Letter" matches at i = 1 and gives
    // the second paper. A paper added to the enumeration therefore needs its word at the same
    // place in kPaperWords.
    for (std::size_t i = 0; i < row.m_words.size(); ++i)
    {
        if (SameIgnoringCase(value, row.m_words[i]))
        {
            options.m_ePaper = static_cast<EPaperSize>(i);
            // Records that the paper was asked for, which the paper's value alone cannot tell when
            // the user names the one already set. This second member is also why --paper needs a
            // callback instead of a plain word row.
            options.m_bPaperChosen = true;
            return {};
        }
    }
    return BadValue(row.m_strName, value, AcceptedValues(row));
}

// Callback of the --pages row. It has the signature the table's m_pfnSet expects, and does not
// need the row because the messages name the option themselves.
std::string SetPages(const COptionRow&, std::string_view value, CBatchOptions& options)
{
    // The ranges are parsed into a local value, so a refused text leaves options.m_pages as it
    // was.
    CPageRanges ranges;
    CPageRangeError rangeError;
    if (!ParsePageRanges(value, ranges, rangeError))
        return PageRangeMessage(rangeError);
    options.m_pages = ranges;
    return {};
}

// Short names that keep the rows of the table readable.
constexpr EOptionKind kCommand = EOptionKind::Command;
constexpr EOptionKind kWindow = EOptionKind::WindowSwitch;
constexpr EOptionValue kInteger = EOptionValue::Integer;
constexpr EOptionValue kWord = EOptionValue::Word;
constexpr EOptionValue kText = EOptionValue::Text;
constexpr EOptionValue kCustom = EOptionValue::Custom;
// Sets of one command each, joined with | in a row's m_commands and tested with & against the bit
// of the command that runs.
constexpr TCommandSet kForPdf = CommandBit(ECommand::Pdf);
constexpr TCommandSet kForText = CommandBit(ECommand::Text);
constexpr TCommandSet kForPrint = CommandBit(ECommand::Print);
constexpr TCommandSet kForSummary = CommandBit(ECommand::Summary);

// The single description of every option. Row order matters: the help lists rows in this order,
// the parser reports the first conflict it meets in it, and a row's index is its bit in the set of
// options given. The m_commands of a row only adds a prefix to its help unless m_bRefusedElsewhere
// is set: --landscape is accepted with --text, but --copies is refused there. "{}" in a help text
// stands for the row's range. Two rows may share a member, as --wrap and --no-wrap do, and the
// later argument then wins.
constexpr COptionRow kOptions[] = {
    {.m_eKind = kCommand,
     .m_eCommand = ECommand::Summary,
     .m_strName = "--summary",
     .m_strHelp = "affiche le résumé de la mise en page : sauts de page spécifiés et\n"
                  "ajoutés, lignes par page, nombre de pages, en-tête et pied de page"},
    {.m_eKind = kCommand,
     .m_eCommand = ECommand::Pdf,
     .m_strName = "--pdf",
     .m_strValueName = "SORTIE",
     .m_strMissing = "le fichier de sortie",
     .m_eValue = kText,
     .m_member = &CBatchOptions::m_strOutPath,
     .m_bFileValue = true,
     .m_strHelp = "écrit les pages imprimées dans le fichier PDF SORTIE (« - » : la\n"
                  "sortie standard)"},
    {.m_eKind = kCommand,
     .m_eCommand = ECommand::Text,
     .m_strName = "--text",
     .m_strValueName = "SORTIE",
     .m_strMissing = "le fichier de sortie",
     .m_eValue = kText,
     .m_member = &CBatchOptions::m_strOutPath,
     .m_bFileValue = true,
     .m_strHelp = "écrit les pages en texte dans SORTIE (« - » : la sortie standard)"},
    {.m_eKind = kCommand,
     .m_eCommand = ECommand::Print,
     .m_strName = "--print",
     .m_strAlias = "-P",
     .m_strValueName = "[IMPRIMANTE]",
     .m_strMissing = "une imprimante",
     .m_bOptionalValue = true,
     .m_eValue = kText,
     .m_member = &CBatchOptions::m_strQueue,
     .m_strHelp = "imprime les pages sur IMPRIMANTE (une file d'impression), ou sur\n"
                  "celle par défaut, sans fenêtre ni affichage ; l'argument qui suit\n"
                  "est IMPRIMANTE, sauf une option, « - » ou le seul fichier"},
    {.m_eKind = kCommand,
     .m_eCommand = ECommand::Help,
     .m_strName = "--help",
     .m_strAlias = "-h",
     .m_strHelp = "affiche cette aide"},
    {.m_eKind = kCommand,
     .m_eCommand = ECommand::Version,
     .m_strName = "--version",
     .m_strHelp = "affiche la version et la licence"},
    {.m_strName = "--lines",
     .m_strValueName = "N",
     .m_eValue = kInteger,
     .m_member = &CBatchOptions::m_nLinesPerPage,
     .m_nMin = kMinAcceptedLinesPerPage,
     .m_nMax = kMaxAcceptedLinesPerPage,
     .m_strAutoWord = "auto",
     .m_strHelp = "nombre maximum de lignes par page, {} ; auto : autant que la\n"
                  "taille de la police en tient sur le papier (au moins 40)"},
    {.m_strName = "--breaks",
     .m_strValueName = "M",
     .m_eValue = kInteger,
     .m_member = &CBatchOptions::m_nBreakMode,
     .m_nMin = BREAK_ANYWHERE,
     .m_nMax = BREAK_STAR_ONLY,
     .m_bListValues = true,
     .m_strHelp = "sauts de page automatiques : 0 n'importe où ; 1 sur une ligne vide\n"
                  "ou avant /**** ; 2 comme 1, ou de préférence avant /****, ///// ou\n"
                  "un paragraphe ; 3 avant /**** seulement"},
    {.m_strName = "--no-header",
     .m_member = &CBatchOptions::m_bNoHeader,
     .m_strHelp = "sans en-tête"},
    {.m_strName = "--no-footer",
     .m_member = &CBatchOptions::m_bNoFooter,
     .m_strHelp = "sans pied de page"},
    {.m_strName = "--binding",
     .m_strValueName = "MARGE",
     .m_eValue = kWord,
     .m_member = &CBatchOptions::m_nBinding,
     .m_words = kBindingWords,
     .m_nFirstValue = BINDING_NONE,
     .m_strHelp = "marge de reliure : none (aucune), left (à gauche) ou inside\n"
                  "(intérieure)"},
    {.m_strName = "--omit-unmodified",
     .m_member = &CBatchOptions::m_bOmitUnmodified,
     .m_strExcludes = "--changes",
     .m_strHelp = "omet les fonctions non modifiées (accolades en colonne 1)"},
    {.m_strName = "--changed-since",
     .m_strValueName = "REV",
     .m_strMissing = "une révision",
     .m_eValue = kText,
     .m_member = &CBatchOptions::m_strChangedSince,
     .m_bEmptyRefused = true,
     .m_strExcludes = "--omit-unmodified",
     .m_strHelp = "n'imprime que ce qui a changé depuis la révision git REV (HEAD, main~3…) :\n"
                  "les fonctions modifiées entières, les autres changements avec trois\n"
                  "lignes de contexte, une barre dans la marge sur chaque ligne modifiée"},
    {.m_strName = "--no-deleted",
     .m_member = &CBatchOptions::m_bNoDeleted,
     .m_strRequires = "--changed-since",
     .m_strRequiresElse = "--changes",
     .m_strHelp = "avec --changed-since ou --changes : sans les lignes supprimées, dont\n"
                  "seule la place est marquée d'un petit trait"},
    {.m_strName = "--toc",
     .m_member = &CBatchOptions::m_bContents,
     .m_commands = kForPdf | kForText | kForPrint,
     .m_bRefusedElsewhere = true,
     .m_strHelp = "commence par une table des matières : chaque\n"
                  "fichier avec ses pages et son nombre de lignes, ses fonctions avec leur page"},
    {.m_strName = "--line-numbers",
     .m_member = &CBatchOptions::m_bLineNumbers,
     .m_strHelp = "numérote chaque ligne imprimée avec son numéro dans le fichier"},
    {.m_strName = "--no-line-numbers",
     .m_member = &CBatchOptions::m_bLineNumbers,
     .m_bSwitchValue = false,
     .m_strHelp = "sans numéros de ligne"},
    // Accepted with --summary and --text, which draw no styles.
    {.m_strName = "--emphasis",
     .m_strValueName = "STYLE",
     .m_eValue = kWord,
     .m_member = &CBatchOptions::m_nEmphasis,
     .m_words = kEmphasisWords,
     .m_nFirstValue = EMPHASIS_NONE,
     .m_commands = kForPdf | kForPrint,
     .m_strHelp = "mise en évidence de la syntaxe C et C++ : none (aucune,\n"
                  "par défaut), bold (mots-clés et directives en gras, commentaires en\n"
                  "italique) ou color (de même, en couleurs sombres)"},
    {.m_strName = "--tab-width",
     .m_strValueName = "N",
     .m_eValue = kInteger,
     .m_member = &CBatchOptions::m_nTabWidth,
     .m_nMin = kMinTabWidth,
     .m_nMax = kMaxTabWidth,
     .m_strHelp = "taquets de tabulation toutes les N colonnes, {} (4 par défaut)"},
    {.m_strName = "--pages",
     .m_strValueName = "PAGES",
     .m_eValue = kCustom,
     .m_commands = kForPdf | kForText | kForPrint,
     .m_bRefusedElsewhere = true,
     .m_strHelp = "seulement ces pages, par exemple 3-5 ou\n"
                  "1,4,7- "
                  "(les pieds de page gardent la numérotation de tout le listing)",
     .m_pfnSet = SetPages},
    {.m_strName = "--title",
     .m_strValueName = "NOM",
     .m_eValue = kText,
     .m_member = &CBatchOptions::m_strTitle,
     .m_strHelp = "nom imprimé dans l'en-tête (« - » pour l'entrée standard)"},
    // Accepted with every command: the summary measures its pages on this paper.
    {.m_strName = "--paper",
     .m_strValueName = "FORMAT",
     .m_eValue = kCustom,
     .m_words = kPaperWords,
     .m_strHelp = "papier des pages : a4 ou letter (par défaut : a4 pour --pdf, celui\n"
                  "de l'imprimante pour --print)",
     .m_pfnSet = SetPaper},
    {.m_strName = "--copies",
     .m_strValueName = "N",
     .m_eValue = kInteger,
     .m_member = &CBatchOptions::m_nCopies,
     .m_nMin = 1,
     .m_nMax = kMaxCopies,
     .m_commands = kForPrint,
     .m_bRefusedElsewhere = true,
     .m_strHelp = "nombre d'exemplaires, {}"},
    {.m_strName = "--sides",
     .m_strValueName = "FACES",
     .m_eValue = kWord,
     .m_member = &CBatchOptions::m_strSides,
     .m_words = kSidesWords,
     .m_commands = kForPrint,
     .m_bRefusedElsewhere = true,
     .m_strHelp = "one-sided (recto), two-sided-long-edge (recto verso,\n"
                  "reliure sur le grand côté) ou two-sided-short-edge (sur le petit\n"
                  "côté) ; par défaut, le réglage de l'imprimante"},
    // Accepted with --text, whose wrapped lines are measured on the paper.
    {.m_strName = "--landscape",
     .m_member = &CBatchOptions::m_bLandscape,
     .m_commands = kForPdf | kForPrint | kForSummary,
     .m_strHelp = "le papier en paysage (le pas des\n"
                  "lignes se resserre, la police du listing est réduite s'il le faut)"},
    {.m_strName = "--font-size",
     .m_strValueName = "N",
     .m_eValue = kInteger,
     .m_member = &CBatchOptions::m_nFontSize,
     .m_nMin = kMinFontSize,
     .m_nMax = kMaxFontSize,
     .m_strHelp = "taille de la police du listing, {} points (9 par défaut ;\n"
                  "réduite si elle ne tient pas dans le pas des lignes)"},
    // Accepted with --summary and --text, whose wrapped lines are measured on the sheet.
    {.m_strName = "--sheets",
     .m_strValueName = "N",
     .m_eValue = kWord,
     .m_member = &CBatchOptions::m_nSheets,
     .m_words = kSheetWords,
     .m_nFirstValue = 1,
     .m_commands = kForPdf | kForPrint,
     .m_strHelp = "pages du listing par feuille, 1 (par défaut) ou 2\n"
                  "côte à côte sur la feuille tournée, chacune réduite avec son en-tête\n"
                  "et son pied de page"},
    {.m_strName = "--wrap",
     .m_member = &CBatchOptions::m_bWrap,
     .m_strHelp = "renvoie à la ligne suivante la fin d'une ligne plus large que la page,\n"
                  "marquée ↪ ; les lignes par page comptent les lignes imprimées"},
    {.m_strName = "--no-wrap",
     .m_member = &CBatchOptions::m_bWrap,
     .m_bSwitchValue = false,
     .m_strHelp = "sans renvoi des lignes longues, quel que soit le choix enregistré"},
    {.m_strName = "--changes",
     .m_strValueName = "A..B",
     .m_strMissing = "un intervalle de révisions",
     .m_eValue = kText,
     .m_member = &CBatchOptions::m_strChanges,
     .m_bEmptyRefused = true,
     .m_strExcludes = "--changed-since",
     .m_strHelp = "imprime les fichiers tels qu'à la révision B, lus dans le dépôt git,\n"
                  "comparés à A (A...B : à leur ancêtre commun), comme --changed-since ;\n"
                  "sans fichier nommé, les fichiers C et C++ que l'intervalle change"},
    {.m_strName = "--index",
     .m_member = &CBatchOptions::m_bIndex,
     .m_commands = kForPdf | kForText | kForPrint,
     .m_bRefusedElsewhere = true,
     .m_strHelp = "finit par un index des\n"
                  "fonctions : la page de chacune et celles qui l'appellent ; dans le PDF,\n"
                  "chaque appel mène à la fonction appelée"},
    {.m_eKind = kWindow,
     .m_strName = "/p",
     .m_strValueName = "FICHIER",
     .m_strHelp = "imprime FICHIER sur l'imprimante par défaut sans montrer la fenêtre,\n"
                  "puis demande le fichier à ouvrir"},
    {.m_eKind = kWindow,
     .m_strName = "/pt",
     .m_strValueName = "FICHIER IMPRIMANTE PILOTE PORT",
     .m_strHelp = "de même sur l'imprimante IMPRIMANTE (vide : celle par défaut)"},
};

// Returns true when the member is a T or an optional T.
template <typename T> constexpr bool MemberIs(const TOptionMember& member)
{
    // Both forms count as the same type because Store writes either. The optional form lets later
    // code tell "not given" from a value such as false or 0.
    return std::holds_alternative<T CBatchOptions::*>(member) ||
           std::holds_alternative<std::optional<T> CBatchOptions::*>(member);
}

// Returns the batch row called name (its name or its alias), or null.
constexpr const COptionRow* FindRow(std::string_view name)
{
    // A linear search that returns a pointer into kOptions, so subtracting kOptions from it gives
    // the row's index. It is constexpr because IsWhole calls it at compile time.
    for (const COptionRow& row : kOptions)
    {
        // Window switches are passed over, so the batch parser sees "/p" as a file name. An empty
        // alias must not be compared: without that test an empty name would match the first row
        // that has no alias.
        if (row.m_eKind != kWindow &&
            (name == row.m_strName || (!row.m_strAlias.empty() && name == row.m_strAlias)))
            return &row;
    }
    return nullptr;
}

// Returns true when the row's value, member and callback go together, so that the parser never
// meets a row it cannot set.
constexpr bool IsWhole(const COptionRow& row)
{
    // The value name does more than serve the help: the parser takes a value for a row exactly
    // when this name is not empty, so each case below ties it to the kind of value.
    const bool bValue = !row.m_strValueName.empty();
    const bool bNoMember = std::holds_alternative<std::monostate>(row.m_member);
    // These rules hold for every kind of row. A callback goes with a custom value and with nothing
    // else, and a command row names a real command. The names in m_strExcludes, m_strRequires and
    // m_strRequiresElse must be found, because the parser computes an index from FindRow's result
    // without testing it for null. "{}" must appear exactly where there is an unlisted range to
    // put in its place.
    if (row.m_strHelp.empty() || (row.m_pfnSet != nullptr) != (row.m_eValue == kCustom) ||
        (row.m_eKind == kCommand && row.m_eCommand == ECommand::None) ||
        (row.m_bRefusedElsewhere && (row.m_commands & ~kListingCommands) != 0) ||
        (!row.m_strExcludes.empty() && FindRow(row.m_strExcludes) == nullptr) ||
        (!row.m_strRequires.empty() && FindRow(row.m_strRequires) == nullptr) ||
        (!row.m_strRequiresElse.empty() && FindRow(row.m_strRequiresElse) == nullptr) ||
        (row.m_strHelp.find("{}") != std::string_view::npos) !=
            (row.m_eValue == kInteger && !row.m_bListValues))
        return false;
    // Window switches are listed for the help alone. The batch parser cannot reach them, so they
    // may name no member and no kind of value.
    if (row.m_eKind == kWindow)
        return bNoMember && row.m_eValue == EOptionValue::None;
    switch (row.m_eValue)
    {
    case EOptionValue::None:
        // A switch sets a bool. Only a command may do without a member, since choosing the command
        // is then its whole effect, as for --help.
        return !bValue && (MemberIs<bool>(row.m_member) || (row.m_eKind == kCommand && bNoMember));
    case EOptionValue::Integer:
        // The lowest number must lie above kAutoValue. Otherwise a typed number could equal the
        // value stored for the automatic word, and ApplyOverrides could not tell them apart.
        return bValue && MemberIs<int>(row.m_member) && row.m_nMin <= row.m_nMax &&
               (row.m_strAutoWord.empty() || row.m_nMin > kAutoValue);
    case EOptionValue::Word:
        // A word is stored as a number counted from m_nFirstValue or as its own text, so the
        // member may be an int or a string. Without words the row would refuse every value.
        return bValue && !row.m_words.empty() &&
               (MemberIs<int>(row.m_member) || MemberIs<std::string>(row.m_member));
    case EOptionValue::Text:
        return bValue && MemberIs<std::string>(row.m_member);
    case EOptionValue::Custom:
        // The callback decides what to set, so a member named here would never be written.
        return bValue && bNoMember;
    }
    // Every enumerator returns above; a value outside the enumeration makes the row invalid.
    return false;
}

// A row that breaks a rule of IsWhole stops the build, which is what allows SetOption and the
// checks after parsing to use the rows without error paths for a malformed one.
static_assert(std::all_of(std::begin(kOptions), std::end(kOptions), IsWhole),
              "every row of the option table sets a member of its value's type");

// Sets the row's member, a T or an optional T, to the value.
template <typename T> void Store(const TOptionMember& member, T value, CBatchOptions& options)
{
    // ppMember points to the pointer to member held by the variant, hence the two stars: one
    // reaches the pointer to member, the other applies it to options. T comes from the value's
    // type, so the caller must pass exactly the type of the member. When the row holds neither
    // form of T nothing is stored, which is what a command without a member relies on.
    if (auto* ppMember = std::get_if<T CBatchOptions::*>(&member))
        options.** ppMember = std::move(value);
    else if (auto* ppOptional = std::get_if<std::optional<T> CBatchOptions::*>(&member))
        options.** ppOptional = std::move(value);
}

// Sets in options what the row asks for with its value (empty for a row that takes none);
// returns an empty text, or the French message that refuses the value.
std::string SetOption(const COptionRow& row, std::string_view value, CBatchOptions& options)
{
    // The command is recorded before the value is handled, because one row can give both: "--pdf
    // out.pdf" selects the PDF export and stores its output path.
    if (row.m_eKind == kCommand)
        options.m_eCommand = row.m_eCommand;
    switch (row.m_eValue)
    {
    case EOptionValue::None:
        // m_bSwitchValue is what separates the paired switches: --no-wrap stores false in the
        // member where --wrap stores true. For --summary, --help and --version there is no member
        // and this stores nothing.
        Store(row.m_member, row.m_bSwitchValue, options);
        return {};
    case EOptionValue::Integer:
    {
        int nValue = 0;
        // The automatic word is tried before the number, since ParseInt would refuse it. It is
        // stored as kAutoValue, which IsWhole keeps below the row's range.
        if (!row.m_strAutoWord.empty() && SameIgnoringCase(value, row.m_strAutoWord))
        {
            Store(row.m_member, kAutoValue, options);
            return {};
        }
        // The range is checked only after the text has parsed in full: "--copies 0" and "--copies
        // 10000" are refused for their value, "--copies 2x" for its form, all with the same
        // message.
        if (!ParseInt(value, nValue) || nValue < row.m_nMin || nValue > row.m_nMax)
            return BadValue(row.m_strName, value, AcceptedValues(row));
        Store(row.m_member, nValue, options);
        return {};
    }
    case EOptionValue::Word:
        for (std::size_t i = 0; i < row.m_words.size(); ++i)
        {
            if (!SameIgnoringCase(value, row.m_words[i]))
                continue;
            // A string member receives the table's spelling, not the user's, so "ONE-SIDED" is
            // stored as "one-sided". An int member receives the position added to m_nFirstValue:
            // "--sheets 2" matches at i = 1 and stores 1 + 1 = 2.
            if (MemberIs<std::string>(row.m_member))
                Store(row.m_member, std::string(row.m_words[i]), options);
            else
                Store(row.m_member, row.m_nFirstValue + static_cast<int>(i), options);
            return {};
        }
        return BadValue(row.m_strName, value, AcceptedValues(row));
    case EOptionValue::Text:
        // "--changed-since=" does give a value, but an empty one, and it is refused like a missing
        // value. Rows without m_bEmptyRefused store the empty text, as --print does when no
        // printer is named.
        if (value.empty() && row.m_bEmptyRefused)
            return MissingValue(row);
        Store(row.m_member, std::string(value), options);
        return {};
    case EOptionValue::Custom:
        return row.m_pfnSet(row, value, options);
    }
    return {};
}

// Returns the French list of the commands of the set, in the order of kCommandOrder:
// "--pdf, --text et --print".
std::string CommandList(TCommandSet commands)
{
    std::vector<std::string> names;
    // The outer loop follows kCommandOrder and not the table, where --summary comes first. Each
    // command of the set is then looked up in the table for its name.
    for (ECommand eCommand : kCommandOrder)
    {
        if ((commands & CommandBit(eCommand)) == 0)
            continue;
        for (const COptionRow& row : kOptions)
        {
            if (row.m_eKind == kCommand && row.m_eCommand == eCommand)
                names.emplace_back(row.m_strName);
        }
    }
    return JoinList(names, " et ");
}

// The lines are broken by hand, since nothing wraps them. HelpText adds the blank line that
// follows.
constexpr std::string_view kHelpHead =
    "Usage : brevoli [FICHIER]\n"
    "        brevoli --summary [options] FICHIER...\n"
    "        brevoli --pdf SORTIE.pdf [options] FICHIER...\n"
    "        brevoli --text SORTIE [options] FICHIER...\n"
    "        brevoli --print [IMPRIMANTE] [options] FICHIER...\n"
    "        brevoli --help | --version\n"
    "\n"
    "Sans commande, Brevoli ouvre sa fenêtre sur FICHIER, ou demande le fichier à ouvrir.\n"
    "Une commande prend un ou plusieurs fichiers, chacun mis en pages à part, avec son en-tête\n"
    "et sa numérotation, à partir d'une nouvelle page (d'une page impaire avec la reliure\n"
    "intérieure) ; « - » lit l'entrée standard.\n";

// The exit codes told here have to stay in step with what RunBatchCommand returns.
constexpr std::string_view kHelpTail =
    "Une option et sa valeur s'écrivent --lines 60 ou --lines=60. Après --, chaque argument\n"
    "est un fichier, même s'il commence par un tiret.\n"
    "\n"
    "Code de sortie : 0 en cas de succès, 1 si un fichier source ne peut être lu (les autres\n"
    "sont écrits), la sortie écrite ou le travail imprimé, 2 si la ligne de commande est\n"
    "incorrecte.\n";

// A heading of the help and the kind of row listed under it.
struct CHelpSection
{
    EOptionKind m_eKind;
    std::string_view m_strTitle;
};

// The sections appear in this order, and a row is printed only under its own kind, so a new kind
// of option needs a section here to be seen in the help.
constexpr CHelpSection kHelpSections[] = {
    {EOptionKind::Command, "Commandes (sans fenêtre) :"},
    {EOptionKind::Option,
     "Options, pour cette exécution seulement (les réglages enregistrés ne changent pas) :"},
    {EOptionKind::WindowSwitch, "Impression par la fenêtre (il faut un affichage graphique) :"},
};

// Appends the option's lines of the help: its spellings and value, then what it does from the
// help column, on the next line when the spellings reach it.
void AppendHelpRow(const COptionRow& row, std::string& strHelp)
{
    // The label's size in bytes serves as its width on the screen, which holds as long as names,
    // aliases and value names are ASCII.
    std::string strLabel("  ");
    strLabel += row.m_strName;
    if (!row.m_strAlias.empty())
        strLabel.append(", ").append(row.m_strAlias);
    if (!row.m_strValueName.empty())
        strLabel.append(" ").append(row.m_strValueName);
    strHelp += strLabel;
    // At least two blanks must separate the label from its text. "  --pages PAGES" has 15
    // characters and is padded with 6 to reach column 21. "  --changed-since REV" has 21, so its
    // text starts on the next line, after 21 blanks.
    if (strLabel.size() + 2 > kHelpColumn)
        strHelp.append("\n").append(kHelpColumn, ' ');
    else
        strHelp += std::string(kHelpColumn - strLabel.size(), ' ');
    // The commands it is for, when they are not all of them, and its range in the text.
    std::string strText;
    // --copies gets "--print : " before its text. Commands and window switches are left out, as
    // the prefix says which commands accept an option.
    if (row.m_eKind == EOptionKind::Option && row.m_commands != kListingCommands)
        strText = CommandList(row.m_commands) + " : ";
    strText += row.m_strHelp;
    // Only the first "{}" is replaced; for --copies it becomes "de 1 à 9999".
    if (const std::size_t nRange = strText.find("{}"); nRange != std::string::npos)
        strText.replace(nRange, 2, RangeText(row));
    std::string_view text = strText;
    // Copies the text line by line and indents each line after the first to the help column. The
    // last line has no line feed, so find returns npos, substr takes all that is left, and the
    // loop ends after adding the final line feed.
    for (;;)
    {
        const std::size_t nEnd = text.find('\n');
        strHelp += text.substr(0, nEnd);
        strHelp += '\n';
        if (nEnd == std::string_view::npos)
            break;
        text.remove_prefix(nEnd + 1);
        strHelp += std::string(kHelpColumn, ' ');
    }
}

// Tells the rows a batch command line can use from the window's switches, which the completion
// must not propose.
bool IsBatchRow(const COptionRow& row)
{
    return row.m_eKind != EOptionKind::WindowSwitch;
}

// Returns the words separated by blanks, for the shell.
std::string ShellWords(const std::vector<std::string>& words)
{
    std::string strWords;
    // Nothing is quoted here. The result goes between single quotes in the completion script, so a
    // word of the table may hold neither a blank nor a single quote.
    for (const std::string& word : words)
        strWords.append(strWords.empty() ? "" : " ").append(word);
    return strWords;
}
} // namespace

std::string Quoted(std::string_view text)
{
    // The text is inserted as it stands, control characters included; a caller that needs a single
    // line has to replace them first.
    return "« " + std::string(text) + " »";
}

std::span<const COptionRow> OptionTable()
{
    // The span refers to the static table, so it stays valid for the whole run.
    return kOptions;
}

// Expects the name alone: a joined "=value" has to be cut off first, as IsOptionName and the
// parser do. Window switches give null, like unknown names.
const COptionRow* FindOption(std::string_view text)
{
    return FindRow(text);
}

// Decides whether the next argument may serve as an option's value. Known options and "--" may
// not, so "--pdf --toc" is reported as a missing output file. A lone "-" is not an option name,
// which lets "--pdf -" write to standard output.
bool IsOptionName(std::string_view text)
{
    if (text == kEndOfOptions)
        return true;
    // "--lines=60" is cut to "--lines" before the lookup. Only texts that begin with "--" are cut,
    // so a file name that contains "=" is looked up whole.
    if (const std::size_t nEqual = text.find('=');
        text.starts_with("--") && nEqual != std::string_view::npos)
        text = text.substr(0, nEqual);
    return FindOption(text) != nullptr;
}

bool IsBatchCommandLine(int argc, char** argv)
{
    // Starts at 1 because argv[0] is the program itself.
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view arg = argv[i];
        if (arg == kEndOfOptions)
            return false;
        // An unknown name such as "--foo" counts as well, so that the parser reports it instead of
        // a window opening. The test is the one the parser uses to tell options from files, and
        // the two must change together.
        if (arg.starts_with("--") || FindOption(arg) != nullptr)
            return true;
    }
    return false;
}

std::string ParseBatchCommandLine(int argc, char** argv, CBatchOptions& options)
{
    // Starts from the defaults, so nothing stays from an earlier call. After a refusal options
    // holds whatever was set before the error, and is not meant to be used.
    options = CBatchOptions{};
    bool bOptionsEnded = false;
    // --print took the argument after it as its queue: that argument is the file after all when
    // the command line names no other.
    bool bQueueFromNextArgument = false;
    // The rows given, by their place in the table.
    std::bitset<std::size(kOptions)> given;
    for (int i = 1; i < argc; ++i)
    {
        std::string_view arg = argv[i];
        // Once "--" has been seen every argument is a file, including a second "--". A lone "-" is
        // no option either, and enters the list of files as standard input.
        const bool bOption =
            !bOptionsEnded && (arg.starts_with("--") || FindOption(arg) != nullptr);
        if (!bOption)
        {
            // Standard input is used up by its first reading, so it may be named once only. An
            // ordinary file may be repeated and is then listed twice.
            if (arg == kStandardInput && std::find(options.m_files.begin(), options.m_files.end(),
                                                   arg) != options.m_files.end())
                return std::string("L'entrée standard (« - ») ne se lit qu'une fois.") + kSeeHelp;
            options.m_files.emplace_back(arg);
            continue;
        }
        if (arg == kEndOfOptions)
        {
            bOptionsEnded = true;
            continue;
        }

        // "--name=value" is "--name value": the value is taken from here instead of the next
        // argument, and an option that takes no value must not be given one.
        std::optional<std::string_view> joinedValue;
        // The first "=" splits the argument, so "--title=a=b" gives the title "a=b". "--title="
        // gives a value that is present but empty, which the optional keeps apart from no joined
        // value at all.
        if (const std::size_t nEqual = arg.find('='); nEqual != std::string_view::npos)
        {
            joinedValue = arg.substr(nEqual + 1);
            arg = arg.substr(0, nEqual);
        }
        const COptionRow* pRow = FindOption(arg);
        if (pRow == nullptr)
            return "Option inconnue : " + Quoted(arg) + "." + kSeeHelp;
        // Messages use the main name even when the alias was typed.
        const std::string strName(pRow->m_strName);

        if (pRow->m_eKind == EOptionKind::Command)
        {
            // The same command may be repeated, and its last value wins. Two different ones are
            // refused, --help included: "--pdf out.pdf --help" is an error and does not print the
            // help.
            if (options.m_eCommand != ECommand::None && options.m_eCommand != pRow->m_eCommand)
                return std::string("Une seule commande à la fois : --summary, --pdf, --text, "
                                   "--print ou --help.") +
                       kSeeHelp;
        }
        // Stays empty for a switch, and for --print when no printer follows it.
        std::string_view value;
        if (!pRow->m_strValueName.empty())
        {
            if (joinedValue)
                value = *joinedValue;
            else if (pRow->m_bOptionalValue)
            {
                // Another option or "-" after --print is left for the next turn of the loop, and
                // the queue stays empty. Anything else is taken as the queue for now; whether it
                // was the source file can be told only once the whole line has been read.
                if (i + 1 < argc && !IsOptionName(argv[i + 1]) && argv[i + 1] != kStandardInput)
                {
                    // The increment consumes the argument, so the loop does not read it again as a
                    // file.
                    value = argv[++i];
                    bQueueFromNextArgument = true;
                }
            }
            else if (i + 1 < argc && !IsOptionName(argv[i + 1]))
                value = argv[++i];
            else
                return MissingValue(*pRow);
        }
        else if (joinedValue)
            return "L'option " + strName + " n'attend pas de valeur." + kSeeHelp;
        // The first refused value ends the parsing, so the user sees one message at a time, for
        // the leftmost error.
        if (std::string strError = SetOption(*pRow, value, options); !strError.empty())
            return strError;
        // An option given by its name or by its alias marks the same bit. The checks after the
        // loop rely on these marks, since a member holding its default does not show whether its
        // option was given.
        given.set(static_cast<std::size_t>(pRow - kOptions));
    }

    // Help and version need no source file and skip the checks of combinations. Unknown options
    // and wrong values have already been refused in the loop.
    if (options.m_eCommand == ECommand::Help || options.m_eCommand == ECommand::Version)
        return {};
    if (options.m_eCommand == ECommand::None)
        return std::string("Indiquez une commande : --summary, --pdf, --text, --print ou "
                           "--help.") +
               kSeeHelp;
    // "--print main.cpp" first stored main.cpp as the queue; with no other file it moves to the
    // files, and the cleared queue means the default printer. "--print laser main.cpp" keeps laser
    // as the queue. This must come before the test for a missing file, which would otherwise
    // refuse the first form.
    if (bQueueFromNextArgument && options.m_files.empty())
    {
        options.m_files.push_back(options.m_strQueue);
        options.m_strQueue.clear();
    }
    // With --changes the list may be empty, because the range itself then says which files to
    // read.
    if (options.m_files.empty() && !options.m_strChanges)
        return std::string("Indiquez le fichier source à lire.") + kSeeHelp;
    if (options.m_strChanges && std::find(options.m_files.begin(), options.m_files.end(),
                                          kStandardInput) != options.m_files.end())
        return std::string("Avec --changes, les fichiers sont lus dans le dépôt, pas sur "
                           "l'entrée standard (« - »).") +
               kSeeHelp;
    // An option for other commands than this one, then two options that exclude each other.
    // Of several options given with the wrong command, one with a value is named before a
    // switch (--pages before --toc), as the message has always named them.
    for (const bool bValue : {true, false})
    {
        for (std::size_t i = 0; i < std::size(kOptions); ++i)
        {
            const COptionRow& row = kOptions[i];
            // The first pass looks at the options that take a value, the second at the switches.
            // An option is refused when the bit of the running command is not in its set:
            // "--summary --copies 2" fails because --copies holds only the bit of --print.
            if (given[i] && row.m_bRefusedElsewhere && row.m_strValueName.empty() != bValue &&
                (row.m_commands & CommandBit(options.m_eCommand)) == 0)
                return "L'option " + std::string(row.m_strName) + " ne vaut que pour " +
                       CommandList(row.m_commands) + "." + kSeeHelp;
        }
    }
    for (std::size_t i = 0; i < std::size(kOptions); ++i)
    {
        const COptionRow& row = kOptions[i];
        // Each pair needs to be declared by one of its two rows only, since every given row is
        // examined. --omit-unmodified excludes --changes, --changed-since excludes
        // --omit-unmodified and --changes excludes --changed-since, so any two of the three are
        // refused.
        if (given[i] && !row.m_strExcludes.empty() &&
            given[static_cast<std::size_t>(FindRow(row.m_strExcludes) - kOptions)])
            return "Les options " + std::string(row.m_strName) + " et " +
                   std::string(row.m_strExcludes) + " ne vont pas ensemble." + kSeeHelp;
        // The empty name is tested first: FindRow returns null for it, and no index could be
        // computed from that.
        const auto isGiven = [&given](std::string_view strName) {
            return !strName.empty() && given[static_cast<std::size_t>(FindRow(strName) - kOptions)];
        };
        // One of the two required options is enough: --no-deleted is accepted with --changed-since
        // or with --changes. Without a second name, isGiven returns false for it and the first
        // alone decides.
        if (given[i] && !row.m_strRequires.empty() && !isGiven(row.m_strRequires) &&
            !isGiven(row.m_strRequiresElse))
            return "L'option " + std::string(row.m_strName) + " ne vaut qu'avec " +
                   std::string(row.m_strRequires) +
                   (row.m_strRequiresElse.empty() ? ""
                                                  : " ou " + std::string(row.m_strRequiresElse)) +
                   "." + kSeeHelp;
    }
    return {};
}

std::string HelpText()
{
    std::string strHelp(kHelpHead);
    for (const CHelpSection& section : kHelpSections)
    {
        strHelp.append("\n").append(section.m_strTitle).append("\n");
        // The table is read once for each section, so the rows keep their table order under each
        // heading even though commands, options and window switches could be mixed in it.
        for (const COptionRow& row : kOptions)
        {
            if (row.m_eKind == section.m_eKind)
                AppendHelpRow(row, strHelp);
        }
    }
    return strHelp.append("\n").append(kHelpTail);
}

std::string BashCompletionScript()
{
    // The options that take a value are sorted into three groups by what can be proposed after
    // them: fixed values, file names or nothing. strOptions collects all the names, for a word
    // that begins with a dash.
    std::string strOptions;
    std::string strValueCases;
    std::string strFileOptions;
    std::string strFreeOptions;
    for (const COptionRow& row : kOptions)
    {
        if (!IsBatchRow(row))
            continue;
        for (std::string_view name : {row.m_strName, row.m_strAlias})
        {
            if (!name.empty())
                strOptions.append(strOptions.empty() ? "" : " ").append(name);
        }
        // A switch needs no case in the script: the word after it is completed like any other, as
        // an option or a file.
        if (row.m_strValueName.empty())
            continue;
        const std::string strName(row.m_strName);
        // Fixed values come first, so --paper and --breaks each get a case with their own list.
        // --pdf and --text then fall in the group completed with file names, and options such as
        // --title or --lines in the one that proposes nothing.
        if (const std::vector<std::string> values = ListedValues(row); !values.empty())
            strValueCases += "        " + strName + ")\n            COMPREPLY=($(compgen -W '" +
                             ShellWords(values) + "' -- \"$cur\"))\n            return ;;\n";
        else if (row.m_bFileValue)
            strFileOptions.append(strFileOptions.empty() ? "" : "|").append(strName);
        else
            strFreeOptions.append(strFreeOptions.empty() ? "" : "|").append(strName);
    }
    // strFileOptions and strFreeOptions are lists joined by "|" that serve as case patterns.
    // Neither may be empty, as a case with no pattern is a syntax error in bash; --pdf and --title
    // are among the rows that fill them. The script looks for "--" before it considers the
    // previous word, in the same way as the parser stops reading options there.
    return "# bash completion for brevoli, made from the program's table of options.\n"
           "_brevoli()\n"
           "{\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} i\n"
           "    # After \"--\" every word is a file.\n"
           "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
           "        if [[ ${COMP_WORDS[i]} == -- ]]; then\n"
           "            COMPREPLY=($(compgen -f -- \"$cur\"))\n"
           "            return\n"
           "        fi\n"
           "    done\n"
           "    case $prev in\n" +
           strValueCases + "        " + strFileOptions +
           ")\n"
           "            COMPREPLY=($(compgen -f -- \"$cur\"))\n"
           "            return ;;\n"
           "        " +
           strFreeOptions +
           ")\n"
           "            COMPREPLY=()\n"
           "            return ;;\n"
           "    esac\n"
           "    if [[ $cur == -* ]]; then\n"
           "        COMPREPLY=($(compgen -W '" +
           strOptions +
           "' -- \"$cur\"))\n"
           "        return\n"
           "    fi\n"
           "    COMPREPLY=($(compgen -f -- \"$cur\"))\n"
           "}\n"
           "complete -o filenames -F _brevoli brevoli\n";
}

// Changes only the settings whose option was given, so the others keep the values the layout came
// with. It works on the layout's settings in memory and stores nothing.
void ApplyOverrides(const CBatchOptions& options, CBrevoliLayout& layout)
{
    if (options.m_nLinesPerPage)
    {
        // A number clears the automatic flag, as a stored automatic choice would otherwise remain
        // beside it. "--lines auto" sets the flag and leaves the stored number alone, because
        // kAutoValue is a marker and not a count of lines.
        layout.m_settings.m_bAutoLines = *options.m_nLinesPerPage == kAutoValue ? 1 : 0;
        if (*options.m_nLinesPerPage != kAutoValue)
            layout.m_settings.m_nLinesPerPage = *options.m_nLinesPerPage;
    }
    if (options.m_nBreakMode)
        layout.m_settings.m_nBreakMode = *options.m_nBreakMode;
    if (options.m_nBinding)
        layout.m_settings.m_nBinding = *options.m_nBinding;
    // This switch works one way: it can remove the header for a run, but no option brings back one
    // that the settings leave out. The same holds for the footer.
    if (options.m_bNoHeader)
        layout.m_settings.m_bHeader = 0;
    if (options.m_bNoFooter)
        layout.m_settings.m_bFooter = 0;
    // The first test asks whether either switch was given, the second which one. --no-line-numbers
    // holds false and so writes 0 over a stored 1, while giving neither leaves the setting alone.
    // The wrap setting works in the same way.
    if (options.m_bLineNumbers)
        layout.m_settings.m_bLineNumbers = *options.m_bLineNumbers ? 1 : 0;
    if (options.m_nEmphasis)
        layout.m_settings.m_nEmphasis = *options.m_nEmphasis;
    if (options.m_nFontSize)
        layout.m_settings.m_nFontSize = *options.m_nFontSize;
    if (options.m_bWrap)
        layout.m_settings.m_bWrap = *options.m_bWrap ? 1 : 0;
}

// Gathers the paper choices in one value for the export, the layout request and the notices about
// long lines, so that all three measure the same page. For --print, RunBatchCommand puts the
// queue's paper into options first, so a call made before that would describe another sheet.
CPdfExportOptions PaperOptions(const CBatchOptions& options)
{
    CPdfExportOptions paper;
    paper.m_ePaper = options.m_ePaper;
    paper.m_bLandscape = options.m_bLandscape;
    paper.m_nSheets = options.m_nSheets;
    return paper;
}
