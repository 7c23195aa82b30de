/*
 * Runs the program without a window: it turns the command line into a CBatchOptions, then prints
 * the help, the version or layout summaries, or exports pages as PDF or text. RunBatchCommand
 * checks the usage first and the output's name next, then calls RunLoadedCommand, which loads,
 * filters and paginates each file before an export starts. Settings are read from the user's store
 * through a wrapper that refuses writes, and the options change only the layouts of this run.
 * Error messages go to standard error, and the exit status tells a wrong command line from a
 * failed read or write.
 */
#include "batch/BatchCommands.h"

#include "batch/DateTime.h"
#include "batch/ExportCommands.h"
#include "batch/OutputFile.h"
#include "batch/QtProfileStore.h"
#include "listing/BrevoliDoc.h"
#include "listing/FunctionFilter.h"
#include "listing/SourceFile.h"
#include "paging/BrevoliLayout.h"
#include "paging/Clock.h"
#include "paging/PageComposer.h"
#include "platform/Version.h"
#include "settings/LayoutSettings.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace
{
// The limits in this text are written out, not taken from constants such as
// kMaxAcceptedLinesPerPage and kMaxTabWidth. When one of those changes, this text and the messages
// in ParseBatchCommandLine must follow.
constexpr std::string_view kHelp =
    "Usage : brevoli [FICHIER]\n"
    "        brevoli --summary [options] FICHIER...\n"
    "        brevoli --pdf SORTIE.pdf [options] FICHIER...\n"
    "        brevoli --text SORTIE [options] FICHIER...\n"
    "        brevoli --help | --version\n"
    "\n"
    "Sans commande, Brevoli ouvre sa fenêtre sur FICHIER, ou demande le fichier à ouvrir.\n"
    "Une commande prend un ou plusieurs fichiers, chacun mis en pages à part, avec son en-tête\n"
    "et sa numérotation, à partir d'une nouvelle page (d'une page impaire avec la reliure\n"
    "intérieure) ; « - » lit l'entrée standard.\n"
    "\n"
    "Commandes (sans fenêtre) :\n"
    "  --summary          affiche le résumé de la mise en page : sauts de page spécifiés et\n"
    "                     ajoutés, lignes par page, nombre de pages, en-tête et pied de page\n"
    "  --pdf SORTIE       écrit les pages imprimées dans le fichier PDF SORTIE (« - » : la\n"
    "                     sortie standard)\n"
    "  --text SORTIE      écrit les pages en texte dans SORTIE (« - » : la sortie standard)\n"
    "  --help, -h         affiche cette aide\n"
    "  --version          affiche la version et la licence\n"
    "\n"
    "Options, pour cette exécution seulement (les réglages enregistrés ne changent pas) :\n"
    "  --lines N          nombre maximum de lignes par page, de 1 à 1000\n"
    "  --breaks M         sauts de page automatiques : 0 n'importe où ; 1 sur une ligne vide\n"
    "                     ou avant /**** ; 2 comme 1, ou de préférence avant /****, ///// ou\n"
    "                     un paragraphe ; 3 avant /**** seulement\n"
    "  --no-header        sans en-tête\n"
    "  --no-footer        sans pied de page\n"
    "  --binding MARGE    marge de reliure : none (aucune), left (à gauche) ou inside\n"
    "                     (intérieure)\n"
    "  --omit-unmodified  omet les fonctions non modifiées (accolades en colonne 1)\n"
    "  --line-numbers     numérote chaque ligne imprimée avec son numéro dans le fichier\n"
    "  --no-line-numbers  sans numéros de ligne\n"
    "  --tab-width N      taquets de tabulation toutes les N colonnes, de 1 à 16 (4 par défaut)\n"
    "  --pages PAGES      --pdf et --text : n'écrit que ces pages, par exemple 3-5 ou 1,4,7-\n"
    "                     (les pieds de page gardent la numérotation de tout le listing)\n"
    "  --title NOM        nom imprimé dans l'en-tête (« - » pour l'entrée standard)\n"
    "  --paper FORMAT     papier des pages PDF : a4 (par défaut) ou letter\n"
    "\n"
    "Une option et sa valeur s'écrivent --lines 60 ou --lines=60. Après --, chaque argument\n"
    "est un fichier, même s'il commence par un tiret.\n"
    "\n"
    "Code de sortie : 0 en cas de succès, 1 si un fichier source ne peut être lu (les autres\n"
    "sont écrits) ou la sortie écrite, 2 si la ligne de commande est incorrecte.\n";

constexpr std::string_view kVersion =
    "brevoli " BREVOLI_VERSION_TEXT "\n"
    "Licence MIT : ce logiciel est libre, vous pouvez le copier, le modifier et le\n"
    "redistribuer. Il est fourni sans aucune garantie.\n";

// Starts with a space because it is appended to a finished sentence.
constexpr const char* kSeeHelp = " Voir brevoli --help.";
constexpr std::string_view kStandardInput = "-";
constexpr const char* kStandardInputName = "l'entrée standard";
// Has no full stop at its end: PageRangeMessage and BadValue each add one.
constexpr const char* kPagesAccepted =
    "des numéros de page à partir de 1 et des intervalles séparés par des virgules, par exemple "
    "« 3-5 » ou « 1,4,7- »";
constexpr std::string_view kEndOfOptions = "--";
constexpr std::string_view kShortHelp = "-h";

// Reads the settings from the user's store and drops every write: a batch run never changes
// the stored settings, not even by converting an older flags value.
class CReadThroughProfileStore : public CProfileStore
{
public:
    explicit CReadThroughProfileStore(CProfileStore& store) : m_store(store) {}

    int GetProfileInt(std::string_view section, std::string_view entry, int nDefault) override
    {
        return m_store.GetProfileInt(section, entry, nDefault);
    }
    std::string GetProfileString(std::string_view section, std::string_view entry,
                                 std::string_view strDefault) override
    {
        return m_store.GetProfileString(section, entry, strDefault);
    }
    // False tells the caller that nothing was stored, the answer CQtProfileStore also gives when
    // its store cannot be written.
    bool WriteProfileInt(std::string_view, std::string_view, int) override { return false; }
    bool WriteProfileString(std::string_view, std::string_view, std::string_view) override
    {
        return false;
    }
    bool DeleteProfileValue(std::string_view, std::string_view) override { return false; }

private:
    // Borrowed: the wrapped store must outlive this object.
    CProfileStore& m_store;
};

std::string Quoted(std::string_view text)
{
    return "« " + std::string(text) + " »";
}

// The whole text must be a decimal integer: "60x", "+60" and " 60" are refused, as is a number too
// large for an int. Negative numbers pass, so callers check the range. nValue may be changed even
// on failure: "60x" leaves 60 in it.
bool ParseInt(std::string_view text, int& nValue)
{
    const char* pEnd = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), pEnd, nValue);
    return !text.empty() && ec == std::errc() && ptr == pEnd;
}

// Returns the usage message for a value an option refuses, with the reason when there is one.
std::string BadValue(std::string_view option, std::string_view value, std::string_view accepted,
                     std::string_view reason = {})
{
    return "Valeur incorrecte pour " + std::string(option) + " : " + Quoted(value) +
           std::string(reason) + ". Valeurs acceptées : " + std::string(accepted) + ".";
}

// Writes by length, since a string_view need not end with a null character. Write errors are not
// tested here; for standard output, FinishStandardOutput finds them in the stream's error flag.
void PrintLine(std::FILE* pFile, std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), pFile);
    std::fputc('\n', pFile);
}

// Flushes standard output; returns nStatus, or the failure status after saying why standard
// output could not be written (a full disk, a closed pipe).
int FinishStandardOutput(int nStatus = kExitOk)
{
    // Cleared so that a value left by some earlier call is not given as the cause. The stream's
    // error flag may come from an earlier write while this flush sets no errno; EIO is then
    // reported.
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return nStatus;
    PrintLine(stderr, COutputFile::CannotWriteText("-", errno != 0 ? errno : EIO));
    return kExitFailed;
}

// The options a value may not be: "--text --summary" is a forgotten output name, not a file.
bool IsOptionName(std::string_view text)
{
    // Only an exact match counts: "--title --draft" takes "--draft" as the title, and "-" remains
    // a value, as in "--pdf -".
    for (std::string_view option :
         {"--help", "-h", "--version", "--summary", "--pdf", "--text", "--lines", "--breaks",
          "--binding", "--no-header", "--no-footer", "--omit-unmodified", "--line-numbers",
          "--no-line-numbers", "--pages", "--tab-width", "--title", "--"})
    {
        if (text == option)
            return true;
    }
    return false;
}

// Loads the file ("-": standard input) into the document with the given tab width and title;
// returns an empty text, or the message of the open road.
std::string LoadDocument(const std::string& strPath, const CBatchOptions& options, CBrevoliDoc& doc)
{
    const bool bStandardInput = strPath == kStandardInput;
    CSourceText text;
    const EOpenError error =
        bStandardInput ? ReadSourceDescriptor(STDIN_FILENO, text) : ReadSourceFile(strPath, text);
    if (error != EOpenError::None)
        return FormatOpenError(error, bStandardInput ? kStandardInputName : strPath);
    // The document is touched only after the source was read, so a failed read returns before
    // this.
    doc.DeleteContents();
    if (const EOpenError loadError =
            doc.Serialize(std::move(text), options.m_nTabWidth.value_or(kDefaultTabWidth));
        loadError != EOpenError::None)
        return FormatOpenError(loadError, bStandardInput ? kStandardInputName : strPath);
    // Standard input gets no path name. For a file, the path as given is kept when the absolute
    // one cannot be formed.
    if (!bStandardInput)
    {
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(strPath, ec);
        doc.SetPathName(ec ? strPath : absolute.lexically_normal().string());
    }
    // The --title option wins; otherwise standard input is named "-" and a file by its last
    // component, so "src/io/a.c" gives "a.c".
    doc.SetTitle(options.m_strTitle ? *options.m_strTitle
                 : bStandardInput   ? std::string(kStandardInput)
                                    : std::filesystem::path(strPath).filename().string());
    return {};
}

// Returns the French message that refuses a text of page ranges.
std::string PageRangeMessage(const CPageRangeError& error)
{
    std::string strReason;
    // An empty list has no item to quote, so it gets a sentence of its own. The other errors quote
    // the item the parser reported, with a reason where the item alone may not explain the
    // refusal.
    switch (error.m_error)
    {
    case EPageRangeError::Empty:
        return std::string("L'option --pages attend des pages : ") + kPagesAccepted + "." +
               kSeeHelp;
    case EPageRangeError::Zero:
        strReason = " : les pages sont numérotées à partir de 1";
        break;
    case EPageRangeError::Reversed:
        strReason = " : la fin de l'intervalle précède son début";
        break;
    // No reason is added for text that is not a number. None is listed only to complete the
    // switch: the function is called after a failed parse.
    case EPageRangeError::NotANumber:
    case EPageRangeError::None:
        break;
    }
    return BadValue("--pages", error.m_strItem, kPagesAccepted, strReason) + kSeeHelp;
}

// Runs before BuildSummary, so that the summary and the pages follow the options. An option that
// was not given leaves the stored setting as it is; --no-header and --no-footer can only switch
// off.
void ApplyOverrides(const CBatchOptions& options, CBrevoliLayout& layout)
{
    if (options.m_nLinesPerPage)
        layout.m_settings.m_nLinesPerPage = *options.m_nLinesPerPage;
    if (options.m_nBreakMode)
        layout.m_settings.m_nBreakMode = *options.m_nBreakMode;
    if (options.m_nBinding)
        layout.m_settings.m_nBinding = *options.m_nBinding;
    if (options.m_bNoHeader)
        layout.m_settings.m_bHeader = 0;
    if (options.m_bNoFooter)
        layout.m_settings.m_bFooter = 0;
    // Three states: absent keeps the stored setting, true is --line-numbers and false is
    // --no-line-numbers.
    if (options.m_bLineNumbers)
        layout.m_settings.m_bLineNumbers = *options.m_bLineNumbers ? 1 : 0;
}

// Declared ahead because RunBatchCommand calls it, while its definition stands at the end.
int RunLoadedCommand(const CBatchOptions& options, const CClock& clock);

int RunExport(const CBatchOptions& options, const CExportJob& job, const CClock& clock)
{
    // Both exports run without a Qt application: the PDF writer finds its faces through
    // fontconfig, so neither a display nor a print system is contacted.
    // The headers show when the command ran, the same time for every file of the job.
    const std::string strDateTime = FormatLongDateTime(clock.Now()).toStdString();
    for (CBrevoliLayout* pLayout : job.m_layouts)
        pLayout->m_print.m_strDateTime = strDateTime;
    // Only Pdf and Text get here: help and version end in RunBatchCommand, and the summary returns
    // before the export. Anything that is not Pdf can therefore be taken as Text.
    return options.m_command == CBatchOptions::ECommand::Pdf
               ? ExportPdf(job, options.m_strOutPath, options.m_paper)
               : ExportText(job, options.m_strOutPath);
}
} // namespace

// One argument that starts with "--" is enough, even an unknown one, so a misspelt option gets a
// usage message rather than a window. The scan stops at "--": "brevoli -- --pdf" names a file,
// while "brevoli --summary -- a.c" has already answered true. A lone "-" does not count as an
// option.
bool IsBatchCommandLine(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view arg = argv[i];
        if (arg == kEndOfOptions)
            return false;
        if (arg.starts_with("--") || arg == kShortHelp)
            return true;
    }
    return false;
}

std::string ParseBatchCommandLine(int argc, char** argv, CBatchOptions& options)
{
    using ECommand = CBatchOptions::ECommand;
    options = CBatchOptions{};
    bool bOptionsEnded = false;
    for (int i = 1; i < argc; ++i)
    {
        std::string_view arg = argv[i];
        // The short form is rewritten first, so that the test for a leading "--" and the chain
        // below need to know only one spelling.
        if (!bOptionsEnded && arg == kShortHelp)
            arg = "--help";
        const bool bOption = !bOptionsEnded && arg.starts_with("--");
        // "--name=value" is "--name value": the value is taken from here instead of the next
        // argument, and an option that takes no value must not be given one.
        std::optional<std::string_view> joinedValue;
        if (bOption && arg != kEndOfOptions)
            if (const std::size_t nEqual = arg.find('='); nEqual != std::string_view::npos)
            {
                // The split is at the first equals sign: "--title=a=b" gives the title "a=b", and
                // "--title=" gives an empty value that still counts as given.
                joinedValue = arg.substr(nEqual + 1);
                arg = arg.substr(0, nEqual);
            }
        // A file name, which may begin with a single dash, such as "-x", or with two after "--".
        // Repeating a file is allowed, but standard input is used up by its first reading, so a
        // second "-" is refused.
        if (!bOption)
        {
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

        auto takeValue = [&](std::string_view& value) -> bool
        {
            // Resetting joinedValue marks it as used, which the test at the end of the turn relies
            // on. This form skips the check for option names, so "--title=--pdf" can give such a
            // value.
            if (joinedValue)
            {
                value = *joinedValue;
                joinedValue.reset();
                return true;
            }
            if (i + 1 >= argc || IsOptionName(argv[i + 1]))
                return false;
            // Moving i forward consumes the next argument, so the loop does not read it again as a
            // file.
            value = argv[++i];
            return true;
        };
        auto setCommand = [&](ECommand command) -> std::string
        {
            // Repeating the same command is accepted: "--pdf a.pdf --pdf b.pdf" keeps b.pdf.
            if (options.m_command != ECommand::None && options.m_command != command)
                return std::string("Une seule commande à la fois : --summary, --pdf, --text ou "
                                   "--help.") +
                       kSeeHelp;
            options.m_command = command;
            return {};
        };
        const std::string missingValue =
            "L'option " + std::string(arg) + " attend une valeur." + kSeeHelp;

        std::string strError;
        std::string_view value;
        if (arg == "--help")
            strError = setCommand(ECommand::Help);
        else if (arg == "--version")
            strError = setCommand(ECommand::Version);
        else if (arg == "--summary")
            strError = setCommand(ECommand::Summary);
        else if (arg == "--pdf" || arg == "--text")
        {
            strError = setCommand(arg == "--pdf" ? ECommand::Pdf : ECommand::Text);
            // When the command was refused, no value is taken and strError is returned after the
            // chain, before the empty output path can be used.
            if (strError.empty() && !takeValue(value))
                return "L'option " + std::string(arg) + " attend le fichier de sortie." + kSeeHelp;
            options.m_strOutPath = std::string(value);
        }
        else if (arg == "--lines")
        {
            int nValue = 0;
            if (!takeValue(value))
                return missingValue;
            if (!ParseInt(value, nValue) || nValue < kMinAcceptedLinesPerPage ||
                nValue > kMaxAcceptedLinesPerPage)
                return BadValue(arg, value, "un nombre entier de 1 à 1000");
            options.m_nLinesPerPage = nValue;
        }
        else if (arg == "--breaks")
        {
            int nValue = 0;
            if (!takeValue(value))
                return missingValue;
            // The range test relies on the break modes being consecutive, from BREAK_ANYWHERE to
            // BREAK_STAR_ONLY.
            if (!ParseInt(value, nValue) || nValue < BREAK_ANYWHERE || nValue > BREAK_STAR_ONLY)
                return BadValue(arg, value, "0, 1, 2 ou 3");
            options.m_nBreakMode = nValue;
        }
        else if (arg == "--binding")
        {
            if (!takeValue(value))
                return missingValue;
            if (value == "none")
                options.m_nBinding = BINDING_NONE;
            else if (value == "left")
                options.m_nBinding = BINDING_LEFT;
            else if (value == "inside")
                options.m_nBinding = BINDING_INSIDE;
            else
                return BadValue(arg, value, "none, left ou inside");
        }
        else if (arg == "--paper")
        {
            if (!takeValue(value))
                return missingValue;
            if (value == "a4")
                options.m_paper = EPaperSize::A4;
            else if (value == "letter")
                options.m_paper = EPaperSize::Letter;
            else
                return BadValue(arg, value, "a4 ou letter");
        }
        else if (arg == "--no-header")
            options.m_bNoHeader = true;
        else if (arg == "--no-footer")
            options.m_bNoFooter = true;
        else if (arg == "--omit-unmodified")
            options.m_bOmitUnmodified = true;
        else if (arg == "--line-numbers" || arg == "--no-line-numbers")
            options.m_bLineNumbers = arg == "--line-numbers";
        else if (arg == "--tab-width")
        {
            int nValue = 0;
            if (!takeValue(value))
                return missingValue;
            if (!ParseInt(value, nValue) || nValue < kMinTabWidth || nValue > kMaxTabWidth)
                return BadValue(arg, value, "un nombre entier de 1 à 16");
            options.m_nTabWidth = nValue;
        }
        else if (arg == "--pages")
        {
            if (!takeValue(value))
                return missingValue;
            CPageRanges ranges;
            CPageRangeError rangeError;
            // Only the text is checked here. Whether the pages exist is known after pagination,
            // when RunLoadedCommand plans the job.
            if (!ParsePageRanges(value, ranges, rangeError))
                return PageRangeMessage(rangeError);
            options.m_pages = ranges;
        }
        else if (arg == "--title")
        {
            if (!takeValue(value))
                return missingValue;
            options.m_strTitle = std::string(value);
        }
        else
            return "Option inconnue : " + Quoted(arg) + "." + kSeeHelp;
        if (!strError.empty())
            return strError;
        // A value still present was not taken by takeValue, so the option takes none:
        // "--no-header=1" is refused instead of being read as "--no-header".
        if (joinedValue)
            return "L'option " + std::string(arg) + " n'attend pas de valeur." + kSeeHelp;
    }

    // These two commands need no file, so they leave before the checks below. A wrong option on
    // the same line has already been refused.
    if (options.m_command == ECommand::Help || options.m_command == ECommand::Version)
        return {};
    if (options.m_command == ECommand::None)
        return std::string("Indiquez une commande : --summary, --pdf, --text ou --help.") +
               kSeeHelp;
    if (options.m_files.empty())
        return std::string("Indiquez le fichier source à lire.") + kSeeHelp;
    if (options.m_pages && options.m_command == ECommand::Summary)
        return std::string("L'option --pages ne vaut que pour --pdf et --text.") + kSeeHelp;
    return {};
}

// Returns the exit status of the process: kExitUsage for a wrong command line, kExitFailed when a
// source cannot be read or the output cannot be written, kExitOk otherwise. The clock is passed in
// and read only for an export.
int RunBatchCommand(int argc, char** argv, const CClock& clock)
{
    CBatchOptions options;
    const std::string strUsageError = ParseBatchCommandLine(argc, argv, options);
    if (!strUsageError.empty())
    {
        PrintLine(stderr, strUsageError);
        return kExitUsage;
    }
    if (options.m_command == CBatchOptions::ECommand::Help ||
        options.m_command == CBatchOptions::ECommand::Version)
    {
        const std::string_view text =
            options.m_command == CBatchOptions::ECommand::Help ? kHelp : kVersion;
        std::fwrite(text.data(), 1, text.size(), stdout);
        return FinishStandardOutput();
    }

    // The output is looked at before the sources are read: naming one of them, or an output
    // that cannot be resolved, is said at once. The export resolves it again when it writes.
    if (options.m_command == CBatchOptions::ECommand::Pdf ||
        options.m_command == CBatchOptions::ECommand::Text)
    {
        std::vector<std::string> sources;
        for (const std::string& strFile : options.m_files)
        {
            // Standard input has no path the output could name, so only real files are compared
            // with it.
            if (strFile != kStandardInput)
                sources.push_back(strFile);
        }
        COutputFile output;
        switch (output.Resolve(options.m_strOutPath, sources))
        {
        // Naming a source as the output is a mistake in the command line, hence the usage status
        // and the pointer to the help. An output that cannot be resolved counts as a failed write.
        case COutputFile::EResolve::IsSource:
            PrintLine(stderr, output.ErrorText() + kSeeHelp);
            return kExitUsage;
        case COutputFile::EResolve::Failed:
            PrintLine(stderr, output.ErrorText());
            return kExitFailed;
        case COutputFile::EResolve::Ok:
            break;
        }
    }

    try
    {
        return RunLoadedCommand(options, clock);
    }
    catch (const std::bad_alloc&)
    {
        // Memory ran out while loading, filtering, paginating or writing: the output's
        // temporary file is gone with its owner, and the old output is as it was.
        std::string strFiles;
        // Memory may have run out on any of the files, so the message names them all, for example
        // "a.c, l'entrée standard, b.c".
        for (const std::string& strFile : options.m_files)
        {
            strFiles += strFiles.empty() ? "" : ", ";
            strFiles += strFile == kStandardInput ? std::string(kStandardInputName) : strFile;
        }
        PrintLine(stderr, FormatOpenError(EOpenError::OutOfMemory, strFiles));
        return kExitFailed;
    }
}

namespace
{
int RunLoadedCommand(const CBatchOptions& options, const CClock& clock)
{
    // Each file is loaded and paginated on its own; one that cannot be read is reported and
    // left out, and the others are still done.
    CQtProfileStore userStore;
    // The wrapper refers to userStore and the layouts are built on the wrapper, so the three are
    // declared in this order and destroyed in the reverse one.
    CReadThroughProfileStore store(userStore);
    // Declared before the layouts, which point to the documents without owning them, so that the
    // documents are destroyed last.
    std::vector<std::unique_ptr<CBrevoliDoc>> docs;
    std::vector<std::unique_ptr<CBrevoliLayout>> layouts;
    bool bSomeFailed = false;
    for (const std::string& strFile : options.m_files)
    {
        auto pDoc = std::make_unique<CBrevoliDoc>();
        const std::string strOpenError = LoadDocument(strFile, options, *pDoc);
        if (!strOpenError.empty())
        {
            PrintLine(stderr, strOpenError);
            bSomeFailed = true;
            continue;
        }
        auto pLayout = std::make_unique<CBrevoliLayout>(store);
        CBrevoliLayout& layout = *pLayout;
        ApplyOverrides(options, layout);
        // A plain pointer to the document. It stays valid when the unique_ptr moves into docs
        // below, since the move does not displace the object itself.
        layout.m_pDoc = pDoc.get();
        layout.m_bUnfiltered = true;
        if (options.m_bOmitUnmodified)
        {
            // The lines are dropped before BuildSummary, so omitted functions take no room in the
            // page count. The flag records that the document is no longer complete.
            OmitUnmodifiedFunctions(pDoc->m_lines);
            layout.m_bUnfiltered = false;
        }
        // A hand-edited identification keeps the summary's description on its lines, as in the
        // text export: its control characters are shown as spaces.
        if (options.m_command == CBatchOptions::ECommand::Summary)
            layout.m_settings.m_strIdentification =
                ControlsAsSpaces(layout.m_settings.m_strIdentification);
        // Comes last because it works on what was set above: the settings with their overrides,
        // the document and its filtered lines.
        layout.BuildSummary();
        // Both vectors grow together and only for a loaded file, so an unreadable file leaves no
        // gap and equal indexes mean the same file.
        docs.push_back(std::move(pDoc));
        layouts.push_back(std::move(pLayout));
    }
    // No file could be loaded. Each has already been reported, and no output is begun.
    if (layouts.empty())
        return kExitFailed;
    // One unreadable file is enough for the failure status, even when the others are written in
    // full.
    const int nExitFiles = bSomeFailed ? kExitFailed : kExitOk;

    if (options.m_command == CBatchOptions::ECommand::Summary)
    {
        for (std::size_t i = 0; i < layouts.size(); ++i)
        {
            const CLayoutSummary& summary = layouts[i]->m_summary;
            // An empty line separates the summaries of two files, with none before the first.
            if (i > 0)
                PrintLine(stdout, "");
            PrintLine(stdout, summary.m_strSpecifiedBreaks);
            PrintLine(stdout, summary.m_strAddedBreaks);
            PrintLine(stdout, summary.m_strLinesPerPage);
            PrintLine(stdout, summary.m_strPageCount);
            PrintLine(stdout, summary.m_strHeaderFooter);
        }
        return FinishStandardOutput(nExitFiles);
    }

    // One sequence of pages for the whole job; with the alternating binding each file starts
    // on an odd page, so that no sheet printed on both sides holds two files.
    CExportJob job;
    std::vector<int> pageCounts;
    for (const auto& pLayout : layouts)
    {
        // The job borrows the layouts; the vector here owns them until the export has returned.
        job.m_layouts.push_back(pLayout.get());
        // A layout without pages is counted as one. The counts follow the order of job.m_layouts,
        // so an index means the same file in both.
        pageCounts.push_back(std::max(1, pLayout->m_pages.m_nPageCount));
    }
    // The layouts are built on the same store and given the same options, so the first one's
    // binding speaks for the job.
    const int nBinding = layouts.front()->m_settings.m_nBinding;
    // A binding that is neither none nor left counts as the alternating one. With it, a file that
    // follows one of 3 pages starts on page 5; otherwise it starts on page 4.
    job.m_pages = PlanJobPages(pageCounts, options.m_pages.value_or(CPageRanges()),
                               nBinding != BINDING_NONE && nBinding != BINDING_LEFT);
    // For "--pages 9-" on a file of 4 pages the plan is empty. The message then gives each file's
    // page count, so that a valid range can be chosen, and no output is written.
    if (job.m_pages.empty())
    {
        std::string strMessage = "Aucune des pages demandées n'existe : ";
        for (std::size_t i = 0; i < layouts.size(); ++i)
        {
            const int nCount = pageCounts[i];
            strMessage += (i > 0 ? ", " : "") + Quoted(layouts[i]->m_pDoc->GetTitle()) + " a " +
                          std::to_string(nCount) + (nCount > 1 ? " pages" : " page");
        }
        PrintLine(stderr, strMessage + "." + kSeeHelp);
        return kExitUsage;
    }
    const int nExitExport = RunExport(options, job, clock);
    // A failed export decides the status. After a successful one, a file that could not be read
    // still makes the run fail.
    return nExitExport != kExitOk ? nExitExport : nExitFiles;
}
} // namespace
