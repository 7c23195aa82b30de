/*
 * Turns the batch command line into a CBatchOptions, refusing bad input with a French message, and
 * produces the help text and the bash completion script. All three work from kOptions: each row
 * holds an option's spellings, its kind of value, its help and the function that stores it. The
 * parser finds the row, takes the value, calls the row's setter, and checks combinations of
 * options once every argument has been read. ApplyOverrides and PaperOptions then carry the parsed
 * result to the layout settings and the page output. Throughout parsing, an empty string means
 * success and any other string is the message to show.
 */
#include "cli/Options.h"

#include "app/OpenListing.h"
#include "core/listing/BrevoliDoc.h"
#include "core/settings/LayoutSettings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>

namespace
{
using ECommand = CBatchOptions::ECommand;

// Three functions must agree on this word: IsBatchCommandLine stops looking at it, IsOptionName
// keeps it from being taken as a value, and ParseBatchCommandLine treats what follows as files.
constexpr std::string_view kEndOfOptions = "--";
// A plain pointer and not a string_view, because PageRangeMessage joins it to a std::string with
// +, which a string_view does not support in C++20.
constexpr const char* kPagesAccepted =
    "des numéros de page à partir de 1 et des intervalles séparés par des virgules, par exemple "
    "« 3-5 » ou « 1,4,7- »";

// The column where the help of each option begins.
constexpr std::size_t kHelpColumn = 21;

// SetBreaks reads its value as a number, so these words serve the refusal message and the shell
// completion. They must be kept in step with the range that SetBreaks accepts.
constexpr std::array<std::string_view, 4> kBreakWords = {"0", "1", "2", "3"};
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

// Succeeds only when the whole text is a decimal number that fits an int. A leading minus is read,
// but a plus sign or a blank is refused. The caller must ignore nValue after a failure, as "12x"
// leaves 12 in it.
bool ParseInt(std::string_view text, int& nValue)
{
    const char* pEnd = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), pEnd, nValue);
    // The comparison with pEnd is what refuses trailing characters: from_chars reads "60x" as 60
    // without an error and stops at the x. A number too large for an int comes back with an error
    // code instead.
    return !text.empty() && ec == std::errc() && ptr == pEnd;
}

// Returns the words as a French list: "none, left ou inside".
std::string WordList(std::span<const std::string_view> words)
{
    std::string strList;
    for (std::size_t i = 0; i < words.size(); ++i)
    {
        // Before the last word the separator is " ou ", before the other words a comma, and before
        // the first nothing. The four break words give "0, 1, 2 ou 3", and a single word stands
        // alone.
        if (i > 0)
            strList += i + 1 == words.size() ? " ou " : ", ";
        strList += words[i];
    }
    return strList;
}

// Folds the letters A to Z only, whatever the locale, which is enough for the ASCII words of the
// table. Other bytes must match exactly.
bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // The sizes are compared first because this form of std::equal takes no end for b and would
    // read past it if b were shorter.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// Returns the usage message for a value an option refuses, with the reason when there is one.
std::string BadValue(std::string_view option, std::string_view value, std::string_view accepted,
                     std::string_view reason = {})
{
    // For "--lines" and "0" this gives "Valeur incorrecte pour --lines : « 0 ». Valeurs acceptées
    // : un nombre entier de 1 à 1000." The reason follows the quoted value directly, so it has to
    // bring its own " : ".
    return "Valeur incorrecte pour " + std::string(option) + " : " + Quoted(value) +
           std::string(reason) + ". Valeurs acceptées : " + std::string(accepted) + ".";
}

// Returns the place of value among the option's words, letter case aside, or -1 after setting
// the message that refuses it.
int WordIndex(const COptionRow& row, std::string_view value, std::string& strError)
{
    // The index returned is the meaning of the word: the setters turn it into a constant or an
    // enum value. Reordering an option's words therefore changes what they select, even though the
    // help still reads the same.
    for (std::size_t i = 0; i < row.m_words.size(); ++i)
    {
        if (SameIgnoringCase(value, row.m_words[i]))
            return static_cast<int>(i);
    }
    strError = BadValue(row.m_strName, value, WordList(row.m_words));
    return -1;
}

// Returns the value as an integer within nMin to nMax, or nothing after setting the message.
std::optional<int> IntValue(const COptionRow& row, std::string_view value, int nMin, int nMax,
                            std::string_view accepted, std::string& strError)
{
    int nValue = 0;
    // Text that is not a number and a number out of range get the same message. The bounds are
    // inclusive, and the accepted text is written by hand in each caller, so it has to change
    // together with nMin and nMax.
    if (!ParseInt(value, nValue) || nValue < nMin || nValue > nMax)
    {
        strError = BadValue(row.m_strName, value, accepted);
        return std::nullopt;
    }
    return nValue;
}

// Returns the French message that refuses a text of page ranges.
std::string PageRangeMessage(const CPageRangeError& error)
{
    std::string strReason;
    switch (error.m_eError)
    {
    case EPageRangeError::Empty:
        // Returned at once since there is no faulty item to quote, unlike the cases below, which
        // build on BadValue.
        return std::string("L'option --pages attend des pages : ") + kPagesAccepted + "." +
               kSeeHelp;
    case EPageRangeError::Zero:
        strReason = " : les pages sont numérotées à partir de 1";
        break;
    case EPageRangeError::Reversed:
        strReason = " : la fin de l'intervalle précède son début";
        break;
    // No extra reason here: the quoted item and the list of accepted forms say enough. None is
    // listed only so that the switch names it; ParseBatchCommandLine gets here through SetPages
    // after a failed parse.
    case EPageRangeError::NotANumber:
    case EPageRangeError::None:
        break;
    }
    return BadValue("--pages", error.m_strItem, kPagesAccepted, strReason) + kSeeHelp;
}

// What each row sets.
std::string SetCommand(const COptionRow& row, std::string_view value, CBatchOptions& options)
{
    // The command comes from the row, so one function serves every command except --print. Those
    // without a value, such as --summary, arrive with an empty value and leave the output path
    // empty.
    options.m_eCommand = row.m_eCommand;
    options.m_strOutPath = std::string(value);
    return {};
}

// The pattern of the numeric setters: IntValue gives either a number or nothing together with a
// message, and both are stored as they come. After a refusal the field is unset, and the parser
// stops on the returned message.
std::string SetLines(const COptionRow& row, std::string_view value, CBatchOptions& options)
{
    std::string strError;
    // The help row of --lines and this text both spell out 1 to 1000, so a change of the two
    // constants has to be made in three places.
    options.m_nLinesPerPage =
        IntValue(row, value, kMinAcceptedLinesPerPage, kMaxAcceptedLinesPerPage,
                 "un nombre entier de 1 à 1000", strError);
    return strError;
}

std::string SetBreaks(const COptionRow& row, std::string_view value, CBatchOptions& options)
{
    std::string strError;
    // Being read as a number, "03" is accepted here as 3, whereas an option read through WordIndex
    // takes just the spellings of its list.
    options.m_nBreakMode =
        IntValue(row, value, BREAK_ANYWHERE, BREAK_STAR_ONLY, WordList(row.m_words), strError);
    return strError;
}

std::string SetBinding(const COptionRow& row, std::string_view value, CBatchOptions& options)
{
    std::string strError;
    // Relies on the binding constants being consecutive from BINDING_NONE: "inside" has index 2
    // and gives BINDING_NONE + 2. On a refusal the index is -1 and the field keeps its former
    // value.
    if (const int nIndex = WordIndex(row, value, strError); nIndex >= 0)
        options.m_nBinding = BINDING_NONE + nIndex;
    return strError;
}

std::string SetPaper(const COptionRow& row, std::string_view value, CBatchOptions& options)
{
    std::string strError;
    if (const int nIndex = WordIndex(row, value, strError); nIndex >= 0)
    {
        // The cast holds as long as kPaperWords follows the order of EPaperSize from 0.
        options.m_ePaper = static_cast<EPaperSize>(nIndex);
        // m_ePaper has a value even without the option, so this flag is what tells an a4 that was
        // asked for from the default. The help gives --print another default, the paper of the
        // printer.
        options.m_bPaperChosen = true;
    }
    return strError;
}

// Separate from SetCommand because the value is a print queue and not an output path. An empty
// value, from --print alone, leaves the queue name empty, which the help describes as the default
// printer.
std::string SetPrint(const COptionRow& row, std::string_view value, CBatchOptions& options)
{
    options.m_eCommand = row.m_eCommand;
    options.m_strQueue = std::string(value);
    return {};
}

std::string SetCopies(const COptionRow& row, std::string_view value, CBatchOptions& options)
{
    std::string strError;
    // The 9999 of the message is written by hand and goes with kMaxCopies. Leaving the option out
    // keeps the field unset, which is how the parser later knows whether --copies was used.
    options.m_nCopies =
        IntValue(row, value, 1, kMaxCopies, "un nombre entier de 1 à 9999", strError);
    return strError;
}

std::string SetSides(const COptionRow& row, std::string_view value, CBatchOptions& options)
{
    std::string strError;
    // Stores the spelling of the table and not the one typed: "Two-Sided-Long-Edge" is kept as
    // "two-sided-long-edge", the form the print system knows.
    if (const int nIndex = WordIndex(row, value, strError); nIndex >= 0)
        options.m_strSides = std::string(row.m_words[static_cast<std::size_t>(nIndex)]);
    return strError;
}

std::string SetEmphasis(const COptionRow& row, std::string_view value, CBatchOptions& options)
{
    std::string strError;
    // As with the binding, the emphasis constants have to be consecutive from EMPHASIS_NONE:
    // "color" is index 2.
    if (const int nIndex = WordIndex(row, value, strError); nIndex >= 0)
        options.m_nEmphasis = EMPHASIS_NONE + nIndex;
    return strError;
}

std::string SetNoHeader(const COptionRow&, std::string_view, CBatchOptions& options)
{
    options.m_bNoHeader = true;
    return {};
}

std::string SetNoFooter(const COptionRow&, std::string_view, CBatchOptions& options)
{
    options.m_bNoFooter = true;
    return {};
}

std::string SetOmitUnmodified(const COptionRow&, std::string_view, CBatchOptions& options)
{
    options.m_bOmitUnmodified = true;
    return {};
}

std::string SetChangedSince(const COptionRow& row, std::string_view value, CBatchOptions& options)
{
    // The parser catches a missing argument, but "--changed-since=" or an empty quoted argument
    // still gets here with an empty value. It is refused with the same wording as a missing one.
    if (value.empty())
        return "L'option " + std::string(row.m_strName) + " attend " +
               std::string(row.m_strMissing) + "." + kSeeHelp;
    options.m_strChangedSince = std::string(value);
    return {};
}

std::string SetContents(const COptionRow&, std::string_view, CBatchOptions& options)
{
    options.m_bContents = true;
    return {};
}

std::string SetLineNumbers(const COptionRow&, std::string_view, CBatchOptions& options)
{
    // The field has three states: unset keeps the saved setting, true and false replace it. When
    // both --line-numbers and --no-line-numbers are given, the last one wins.
    options.m_bLineNumbers = true;
    return {};
}

std::string SetNoLineNumbers(const COptionRow&, std::string_view, CBatchOptions& options)
{
    options.m_bLineNumbers = false;
    return {};
}

std::string SetTabWidth(const COptionRow& row, std::string_view value, CBatchOptions& options)
{
    std::string strError;
    // The 1 to 16 of this message repeats kMinTabWidth and kMaxTabWidth, as does the help of the
    // option.
    options.m_nTabWidth =
        IntValue(row, value, kMinTabWidth, kMaxTabWidth, "un nombre entier de 1 à 16", strError);
    return strError;
}

std::string SetLandscape(const COptionRow&, std::string_view, CBatchOptions& options)
{
    options.m_bLandscape = true;
    return {};
}

std::string SetSheets(const COptionRow& row, std::string_view value, CBatchOptions& options)
{
    std::string strError;
    // The index counts from 0 and the sheets from 1: "2" is found at index 1 and stored as 2.
    if (const int nIndex = WordIndex(row, value, strError); nIndex >= 0)
        options.m_nSheets = nIndex + 1;
    return strError;
}

std::string SetWrap(const COptionRow&, std::string_view, CBatchOptions& options)
{
    options.m_bWrap = true;
    return {};
}

std::string SetNoWrap(const COptionRow&, std::string_view, CBatchOptions& options)
{
    // Stores false instead of leaving the field unset, so that ApplyOverrides turns off a wrap
    // that the saved settings have on.
    options.m_bWrap = false;
    return {};
}

std::string SetFontSize(const COptionRow& row, std::string_view value, CBatchOptions& options)
{
    std::string strError;
    options.m_nFontSize =
        IntValue(row, value, kMinFontSize, kMaxFontSize, "un nombre entier de 6 à 12", strError);
    return strError;
}

std::string SetPages(const COptionRow&, std::string_view value, CBatchOptions& options)
{
    // Parsed into a local object so that m_pages is set by a valid text alone; the parser later
    // takes a set m_pages to mean that --pages was used.
    CPageRanges ranges;
    CPageRangeError rangeError;
    if (!ParsePageRanges(value, ranges, rangeError))
        return PageRangeMessage(rangeError);
    options.m_pages = ranges;
    return {};
}

std::string SetTitle(const COptionRow&, std::string_view value, CBatchOptions& options)
{
    // An empty title is accepted: "--title=" stores an empty string here.
    options.m_strTitle = std::string(value);
    return {};
}

// Completes the sentence "L'option --lines attend …" when the value is missing, hence the article.
constexpr std::string_view kAValue = "une valeur";
constexpr EOptionKind kCommand = EOptionKind::Command;
constexpr EOptionKind kWindow = EOptionKind::WindowSwitch;

// Adding an option means adding a row. The order of the rows is their order in the help and in the
// completion. A row without m_strValueName takes no value, and one with a mandatory value needs
// m_strMissing for the message. m_pfnSet is required except for window switches: the parser calls
// it without a test. The initializers must follow the order in which COptionRow declares its
// fields.
const COptionRow kOptions[] = {
    {.m_eKind = kCommand,
     .m_eCommand = ECommand::Summary,
     .m_strName = "--summary",
     .m_strHelp = "affiche le résumé de la mise en page : sauts de page spécifiés et\n"
                  "ajoutés, lignes par page, nombre de pages, en-tête et pied de page",
     .m_pfnSet = SetCommand},
    {.m_eKind = kCommand,
     .m_eCommand = ECommand::Pdf,
     .m_strName = "--pdf",
     .m_strValueName = "SORTIE",
     .m_strMissing = "le fichier de sortie",
     .m_bFileValue = true,
     .m_strHelp = "écrit les pages imprimées dans le fichier PDF SORTIE (« - » : la\n"
                  "sortie standard)",
     .m_pfnSet = SetCommand},
    {.m_eKind = kCommand,
     .m_eCommand = ECommand::Text,
     .m_strName = "--text",
     .m_strValueName = "SORTIE",
     .m_strMissing = "le fichier de sortie",
     .m_bFileValue = true,
     .m_strHelp = "écrit les pages en texte dans SORTIE (« - » : la sortie standard)",
     .m_pfnSet = SetCommand},
    {.m_eKind = kCommand,
     .m_eCommand = ECommand::Print,
     .m_strName = "--print",
     .m_strAlias = "-P",
     .m_strValueName = "[IMPRIMANTE]",
     .m_strMissing = "une imprimante",
     .m_bOptionalValue = true,
     .m_strHelp = "imprime les pages sur IMPRIMANTE (une file d'impression), ou sur\n"
                  "celle par défaut, sans fenêtre ni affichage ; l'argument qui suit\n"
                  "est IMPRIMANTE, sauf une option, « - » ou le seul fichier",
     .m_pfnSet = SetPrint},
    {.m_eKind = kCommand,
     .m_eCommand = ECommand::Help,
     .m_strName = "--help",
     .m_strAlias = "-h",
     .m_strHelp = "affiche cette aide",
     .m_pfnSet = SetCommand},
    {.m_eKind = kCommand,
     .m_eCommand = ECommand::Version,
     .m_strName = "--version",
     .m_strHelp = "affiche la version et la licence",
     .m_pfnSet = SetCommand},
    {.m_strName = "--lines",
     .m_strValueName = "N",
     .m_strMissing = kAValue,
     .m_strHelp = "nombre maximum de lignes par page, de 1 à 1000",
     .m_pfnSet = SetLines},
    {.m_strName = "--breaks",
     .m_strValueName = "M",
     .m_strMissing = kAValue,
     .m_words = kBreakWords,
     .m_strHelp = "sauts de page automatiques : 0 n'importe où ; 1 sur une ligne vide\n"
                  "ou avant /**** ; 2 comme 1, ou de préférence avant /****, ///// ou\n"
                  "un paragraphe ; 3 avant /**** seulement",
     .m_pfnSet = SetBreaks},
    {.m_strName = "--no-header", .m_strHelp = "sans en-tête", .m_pfnSet = SetNoHeader},
    {.m_strName = "--no-footer", .m_strHelp = "sans pied de page", .m_pfnSet = SetNoFooter},
    {.m_strName = "--binding",
     .m_strValueName = "MARGE",
     .m_strMissing = kAValue,
     .m_words = kBindingWords,
     .m_strHelp = "marge de reliure : none (aucune), left (à gauche) ou inside\n"
                  "(intérieure)",
     .m_pfnSet = SetBinding},
    {.m_strName = "--omit-unmodified",
     .m_strHelp = "omet les fonctions non modifiées (accolades en colonne 1)",
     .m_pfnSet = SetOmitUnmodified},
    {.m_strName = "--changed-since",
     .m_strValueName = "REV",
     .m_strMissing = "une révision",
     .m_strHelp = "n'imprime que ce qui a changé depuis la révision git REV (HEAD, main~3…) :\n"
                  "les fonctions modifiées entières, les autres changements avec trois\n"
                  "lignes de contexte, une barre dans la marge sur chaque ligne modifiée",
     .m_pfnSet = SetChangedSince},
    {.m_strName = "--toc",
     .m_strHelp = "--pdf, --text et --print : commence par une table des matières : chaque\n"
                  "fichier avec ses pages et son nombre de lignes, ses fonctions avec leur page",
     .m_pfnSet = SetContents},
    {.m_strName = "--line-numbers",
     .m_strHelp = "numérote chaque ligne imprimée avec son numéro dans le fichier",
     .m_pfnSet = SetLineNumbers},
    {.m_strName = "--no-line-numbers",
     .m_strHelp = "sans numéros de ligne",
     .m_pfnSet = SetNoLineNumbers},
    {.m_strName = "--emphasis",
     .m_strValueName = "STYLE",
     .m_strMissing = kAValue,
     .m_words = kEmphasisWords,
     .m_strHelp = "--pdf et --print : mise en évidence de la syntaxe C et C++ : none (aucune,\n"
                  "par défaut), bold (mots-clés et directives en gras, commentaires en\n"
                  "italique) ou color (de même, en couleurs sombres)",
     .m_pfnSet = SetEmphasis},
    {.m_strName = "--tab-width",
     .m_strValueName = "N",
     .m_strMissing = kAValue,
     .m_strHelp = "taquets de tabulation toutes les N colonnes, de 1 à 16 (4 par défaut)",
     .m_pfnSet = SetTabWidth},
    {.m_strName = "--pages",
     .m_strValueName = "PAGES",
     .m_strMissing = kAValue,
     .m_strHelp = "--pdf, --text et --print : seulement ces pages, par exemple 3-5 ou\n"
                  "1,4,7- "
                  "(les pieds de page gardent la numérotation de tout le listing)",
     .m_pfnSet = SetPages},
    {.m_strName = "--title",
     .m_strValueName = "NOM",
     .m_strMissing = kAValue,
     .m_strHelp = "nom imprimé dans l'en-tête (« - » pour l'entrée standard)",
     .m_pfnSet = SetTitle},
    {.m_strName = "--paper",
     .m_strValueName = "FORMAT",
     .m_strMissing = kAValue,
     .m_words = kPaperWords,
     .m_strHelp = "papier des pages : a4 ou letter (par défaut : a4 pour --pdf, celui\n"
                  "de l'imprimante pour --print)",
     .m_pfnSet = SetPaper},
    {.m_strName = "--copies",
     .m_strValueName = "N",
     .m_strMissing = kAValue,
     .m_strHelp = "--print : nombre d'exemplaires, de 1 à 9999",
     .m_pfnSet = SetCopies},
    {.m_strName = "--sides",
     .m_strValueName = "FACES",
     .m_strMissing = kAValue,
     .m_words = kSidesWords,
     .m_strHelp = "--print : one-sided (recto), two-sided-long-edge (recto verso,\n"
                  "reliure sur le grand côté) ou two-sided-short-edge (sur le petit\n"
                  "côté) ; par défaut, le réglage de l'imprimante",
     .m_pfnSet = SetSides},
    {.m_strName = "--landscape",
     .m_strHelp = "--pdf, --print et --summary : le papier en paysage (le pas des\n"
                  "lignes se resserre, la police du listing est réduite s'il le faut)",
     .m_pfnSet = SetLandscape},
    {.m_strName = "--font-size",
     .m_strValueName = "N",
     .m_strMissing = kAValue,
     .m_strHelp = "taille de la police du listing, de 6 à 12 points (9 par défaut ;\n"
                  "réduite si elle ne tient pas dans le pas des lignes)",
     .m_pfnSet = SetFontSize},
    {.m_strName = "--sheets",
     .m_strValueName = "N",
     .m_strMissing = kAValue,
     .m_words = kSheetWords,
     .m_strHelp = "--pdf et --print : pages du listing par feuille, 1 (par défaut) ou 2\n"
                  "côte à côte sur la feuille tournée, chacune réduite avec son en-tête\n"
                  "et son pied de page",
     .m_pfnSet = SetSheets},
    {.m_strName = "--wrap",
     .m_strHelp = "renvoie à la ligne suivante la fin d'une ligne plus large que la page,\n"
                  "marquée ↪ ; les lignes par page comptent les lignes imprimées",
     .m_pfnSet = SetWrap},
    {.m_strName = "--no-wrap",
     .m_strHelp = "sans renvoi des lignes longues, quel que soit le choix enregistré",
     .m_pfnSet = SetNoWrap},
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

// The usage lines are written by hand and do not come from the table. A new command also has to be
// added here and to the two messages of ParseBatchCommandLine that list the commands.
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

// These exit statuses are those RunBatchCommand returns, so the two descriptions have to change
// together.
constexpr std::string_view kHelpTail =
    "Une option et sa valeur s'écrivent --lines 60 ou --lines=60. Après --, chaque argument\n"
    "est un fichier, même s'il commence par un tiret.\n"
    "\n"
    "Code de sortie : 0 en cas de succès, 1 si un fichier source ne peut être lu (les autres\n"
    "sont écrits), la sortie écrite ou le travail imprimé, 2 si la ligne de commande est\n"
    "incorrecte.\n";

// Pairs a kind of option with its title in the help.
struct CHelpSection
{
    EOptionKind m_eKind;
    std::string_view m_strTitle;
};

// The sections are printed in this order. A kind with no entry here would have its options left
// out of the help without any error.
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
    std::string strLabel("  ");
    strLabel += row.m_strName;
    if (!row.m_strAlias.empty())
        strLabel.append(", ").append(row.m_strAlias);
    if (!row.m_strValueName.empty())
        strLabel.append(" ").append(row.m_strValueName);
    strHelp += strLabel;
    // At least two blanks must separate the label from its text. "  --omit-unmodified" has 19
    // characters, and 19 + 2 is not above 21, so its text stays on the line; with 20 characters it
    // would go to the next one. Sizes are counted in bytes, so the columns line up only for ASCII
    // spellings and value names.
    if (strLabel.size() + 2 > kHelpColumn)
        strHelp.append("\n").append(kHelpColumn, ' ');
    else
        strHelp += std::string(kHelpColumn - strLabel.size(), ' ');
    std::string_view text = row.m_strHelp;
    for (;;)
    {
        // Each line break of the table's text starts a new line indented to the help column. The
        // last line gets its newline here, so a text must not end with one: that would add a line
        // of blanks.
        const std::size_t nEnd = text.find('\n');
        strHelp += text.substr(0, nEnd);
        strHelp += '\n';
        if (nEnd == std::string_view::npos)
            break;
        text.remove_prefix(nEnd + 1);
        strHelp += std::string(kHelpColumn, ' ');
    }
}

// Window switches are in the table for the help alone. The batch parser and the completion both
// leave them out through this test.
bool IsBatchRow(const COptionRow& row)
{
    return row.m_eKind != EOptionKind::WindowSwitch;
}

// Returns the words separated by blanks, for the shell.
std::string ShellWords(std::span<const std::string_view> words)
{
    std::string strWords;
    // Bash splits the list at blanks and the script puts it between single quotes, so a word of
    // the table may contain neither a blank nor a single quote.
    for (std::string_view word : words)
        strWords.append(strWords.empty() ? "" : " ").append(word);
    return strWords;
}
} // namespace

std::string Quoted(std::string_view text)
{
    return "« " + std::string(text) + " »";
}

// The span refers to the static table, so it stays valid for the whole run, as do the row pointers
// FindOption returns.
std::span<const COptionRow> OptionTable()
{
    return kOptions;
}

// Wants the exact spelling, letter case included: -P is an alias while -p is not known. The text
// must already be without its "=value" part. Returns nullptr when no batch option matches, which
// is also the answer for /p and /pt.
const COptionRow* FindOption(std::string_view text)
{
    for (const COptionRow& row : kOptions)
    {
        // Without the test for an empty alias, an empty argument would match the first row that
        // has none, --summary.
        if (IsBatchRow(row) &&
            (text == row.m_strName || (!row.m_strAlias.empty() && text == row.m_strAlias)))
            return &row;
    }
    return nullptr;
}

// Tells the parser whether the next argument may be taken as a value. Just the known options
// count: in "--title --pdf" the title is missing, whereas "--title --draft" takes "--draft" as the
// title.
bool IsOptionName(std::string_view text)
{
    if (text == kEndOfOptions)
        return true;
    // Cuts "--lines=60" down to "--lines" before the search. The short aliases have no joined
    // form, so "-P=x" is left whole and is not an option name.
    if (const std::size_t nEqual = text.find('=');
        text.starts_with("--") && nEqual != std::string_view::npos)
        text = text.substr(0, nEqual);
    return FindOption(text) != nullptr;
}

// Decides between the batch commands and the window, without checking that the line is correct: an
// unknown "--xyz" counts as batch, so that the parser can refuse it with a message. With "brevoli
// -- --pdf" the search stops at "--" and the answer is false.
bool IsBatchCommandLine(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view arg = argv[i];
        if (arg == kEndOfOptions)
            return false;
        if (arg.starts_with("--") || FindOption(arg) != nullptr)
            return true;
    }
    return false;
}

// Reads the arguments from left to right and stops at the first error. After a message the options
// are partly filled and must not be used.
std::string ParseBatchCommandLine(int argc, char** argv, CBatchOptions& options)
{
    options = CBatchOptions{};
    bool bOptionsEnded = false;
    // --print took the argument after it as its queue: that argument is the file after all when
    // the command line names no other.
    bool bQueueFromNextArgument = false;
    for (int i = 1; i < argc; ++i)
    {
        std::string_view arg = argv[i];
        // An unknown word with two dashes is treated as an option, to be refused below, while an
        // unknown one with a single dash, such as "-x", is a file name.
        const bool bOption =
            !bOptionsEnded && (arg.starts_with("--") || FindOption(arg) != nullptr);
        if (!bOption)
        {
            // Standard input can be consumed once, so a second "-" is refused, even after "--". An
            // ordinary file may be named several times.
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
        // Split at the first equals sign, so "--title=a=b" gives the value "a=b". An optional
        // keeps "--title=", an empty value, apart from "--title", where the value is still to
        // come.
        if (const std::size_t nEqual = arg.find('='); nEqual != std::string_view::npos)
        {
            joinedValue = arg.substr(nEqual + 1);
            arg = arg.substr(0, nEqual);
        }
        const COptionRow* pRow = FindOption(arg);
        if (pRow == nullptr)
            return "Option inconnue : " + Quoted(arg) + "." + kSeeHelp;
        const std::string strName(pRow->m_strName);

        if (pRow->m_eKind == EOptionKind::Command)
        {
            // The same command may be repeated, in which case its last value is kept; two
            // different ones are refused. The row's setter has not run yet, so m_eCommand still
            // holds the earlier command.
            if (options.m_eCommand != ECommand::None && options.m_eCommand != pRow->m_eCommand)
                return std::string("Une seule commande à la fois : --summary, --pdf, --text, "
                                   "--print ou --help.") +
                       kSeeHelp;
        }
        std::string_view value;
        if (!pRow->m_strValueName.empty())
        {
            // A joined value is taken as it is, without the IsOptionName test, so "--title=--pdf"
            // is the way to give a value that looks like an option.
            if (joinedValue)
                value = *joinedValue;
            else if (pRow->m_bOptionalValue)
            {
                // "-" is left for the loop to read as a file: "--print -" prints standard input
                // with an empty queue name. Not finding a value here is no error.
                if (i + 1 < argc && !IsOptionName(argv[i + 1]) && argv[i + 1] != kStandardInput)
                {
                    // Advancing i keeps the loop from reading the value again as a file.
                    value = argv[++i];
                    bQueueFromNextArgument = true;
                }
            }
            else if (i + 1 < argc && !IsOptionName(argv[i + 1]))
                value = argv[++i];
            else
                return "L'option " + strName + " attend " + std::string(pRow->m_strMissing) + "." +
                       kSeeHelp;
        }
        else if (joinedValue)
            return "L'option " + strName + " n'attend pas de valeur." + kSeeHelp;
        // Checks that depend on the value alone belong in the setter; those that involve several
        // options wait until the end of the loop, so that the order of the options does not
        // matter.
        if (std::string strError = pRow->m_pfnSet(*pRow, value, options); !strError.empty())
            return strError;
    }

    if (options.m_eCommand == ECommand::Help || options.m_eCommand == ECommand::Version)
        return {};
    if (options.m_eCommand == ECommand::None)
        return std::string("Indiquez une commande : --summary, --pdf, --text, --print ou "
                           "--help.") +
               kSeeHelp;
    // "--print a.c" has stored "a.c" as the queue; with no file named, it becomes the file and the
    // queue is emptied. "--print laser a.c" has a file and keeps "laser". A joined "--print=laser"
    // does not set the flag, so without a file it ends in the error below. This must come before
    // the test for an empty list.
    if (bQueueFromNextArgument && options.m_files.empty())
    {
        options.m_files.push_back(options.m_strQueue);
        options.m_strQueue.clear();
    }
    if (options.m_files.empty())
        return std::string("Indiquez le fichier source à lire.") + kSeeHelp;
    if (options.m_pages && options.m_eCommand == ECommand::Summary)
        return std::string("L'option --pages ne vaut que pour --pdf, --text et --print.") +
               kSeeHelp;
    // When both options are present, the message names --copies alone.
    if (options.m_eCommand != ECommand::Print && (options.m_nCopies || options.m_strSides))
        return std::string("L'option ") + (options.m_nCopies ? "--copies" : "--sides") +
               " ne vaut que pour --print." + kSeeHelp;
    if (options.m_bContents && options.m_eCommand == ECommand::Summary)
        return std::string("L'option --toc ne vaut que pour --pdf, --text et --print.") + kSeeHelp;
    if (options.m_strChangedSince && options.m_bOmitUnmodified)
        return std::string("Les options --changed-since et --omit-unmodified ne vont pas "
                           "ensemble.") +
               kSeeHelp;
    return {};
}

std::string HelpText()
{
    std::string strHelp(kHelpHead);
    for (const CHelpSection& section : kHelpSections)
    {
        strHelp.append("\n").append(section.m_strTitle).append("\n");
        // Goes through the whole table for each section, so the rows of one kind need not be next
        // to each other.
        for (const COptionRow& row : kOptions)
        {
            if (row.m_eKind == section.m_eKind)
                AppendHelpRow(row, strHelp);
        }
    }
    return strHelp.append("\n").append(kHelpTail);
}

// Sorts the options that take a value into three groups: a fixed list of words, a file, or free
// text for which nothing is proposed. The script looks for "--" before it looks at the previous
// word, so that a file called --paper after "--" is not taken for the option.
std::string BashCompletionScript()
{
    std::string strOptions;
    std::string strValueCases;
    std::string strFileOptions;
    std::string strFreeOptions;
    for (const COptionRow& row : kOptions)
    {
        if (!IsBatchRow(row))
            continue;
        // Both spellings are proposed to the user, but the cases on the previous word below use
        // m_strName alone.
        for (std::string_view name : {row.m_strName, row.m_strAlias})
        {
            if (!name.empty())
                strOptions.append(strOptions.empty() ? "" : " ").append(name);
        }
        if (row.m_strValueName.empty())
            continue;
        const std::string strName(row.m_strName);
        // For --paper this adds a case that runs compgen -W 'a4 letter'. The list of words takes
        // precedence over m_bFileValue.
        if (!row.m_words.empty())
            strValueCases += "        " + strName + ")\n            COMPREPLY=($(compgen -W '" +
                             ShellWords(row.m_words) + "' -- \"$cur\"))\n            return ;;\n";
        else if (row.m_bFileValue)
            strFileOptions.append(strFileOptions.empty() ? "" : "|").append(strName);
        else
            strFreeOptions.append(strFreeOptions.empty() ? "" : "|").append(strName);
    }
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

// Called on a layout that already holds the saved settings: an option that was not given leaves
// its setting alone. For the optional fields the test asks whether a value is present, not whether
// it is true or other than zero.
void ApplyOverrides(const CBatchOptions& options, CBrevoliLayout& layout)
{
    if (options.m_nLinesPerPage)
        layout.m_settings.m_nLinesPerPage = *options.m_nLinesPerPage;
    if (options.m_nBreakMode)
        layout.m_settings.m_nBreakMode = *options.m_nBreakMode;
    if (options.m_nBinding)
        layout.m_settings.m_nBinding = *options.m_nBinding;
    // Header and footer can only be switched off from the command line, so a plain bool is enough:
    // false means not asked.
    if (options.m_bNoHeader)
        layout.m_settings.m_bHeader = 0;
    if (options.m_bNoFooter)
        layout.m_settings.m_bFooter = 0;
    // With --no-line-numbers the field is set and holds false: the test passes and 0 is written
    // over the saved setting.
    if (options.m_bLineNumbers)
        layout.m_settings.m_bLineNumbers = *options.m_bLineNumbers ? 1 : 0;
    if (options.m_nEmphasis)
        layout.m_settings.m_nEmphasis = *options.m_nEmphasis;
    if (options.m_nFontSize)
        layout.m_settings.m_nFontSize = *options.m_nFontSize;
    if (options.m_bWrap)
        layout.m_settings.m_bWrap = *options.m_bWrap ? 1 : 0;
}

// m_bPaperChosen is not carried over, so a caller that has to tell a chosen paper from the default
// must read it from the options.
CPdfExportOptions PaperOptions(const CBatchOptions& options)
{
    CPdfExportOptions paper;
    paper.m_ePaper = options.m_ePaper;
    paper.m_bLandscape = options.m_bLandscape;
    paper.m_nSheets = options.m_nSheets;
    return paper;
}
