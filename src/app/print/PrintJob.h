#pragma once

#include "pdf/PdfExport.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// What a print job sent from the command line is made of, and how its failures are told: the
// plain part of printing without a window, which needs no print system.

// A job option as the print system names it: "copies" = "2", "sides" = "one-sided", ...
using TPrintOption = std::pair<std::string, std::string>;

// What the command line asks of a print job.
struct CPrintRequest
{
    std::optional<EPaperSize> m_paper = {};     // --paper; else the queue's paper
    std::optional<int> m_nCopies = {};          // --copies; else the user's or the queue's
    std::optional<std::string> m_strSides = {}; // --sides; else the user's or the queue's
};

// What the print system says of a queue, read before the pages are made.
struct CQueueFacts
{
    std::string m_strName;         // the queue's name, with its instance ("name/instance")
    std::string m_strDefaultMedia; // the paper it prints on by default: "na_letter_8.5x11in"
    int m_nMediaWidth = 0;         // that paper's width in hundredths of a millimetre; 0: unknown
    int m_nMediaLength = 0;        // its length
    std::string m_strDefaultSides; // its default sides; empty when it has none
    // The options of the destination: the user's printer options over the queue's own, as
    // every job on this queue starts from.
    std::vector<TPrintOption> m_options;
};

// How a job is to be printed, chosen from the request and the queue.
struct CJobSettings
{
    EPaperSize m_ePaper = EPaperSize::A4; // the paper of the pages
    // The queue's paper is neither A4 nor Letter: the pages are made on A4 instead.
    bool m_bQueuePaperUnusable = false;
    bool m_bTwoSided = false;            // the sheets are printed on both sides
    std::vector<TPrintOption> m_options; // the job's options, as sent
};

// Returns the paper of the given size in hundredths of a millimetre (portrait or landscape),
// within a millimetre, or nothing when it is neither A4 nor Letter.
std::optional<EPaperSize> PaperOfMediaSize(int nWidth, int nLength);

// Returns the print system's name of the paper: "iso_a4_210x297mm", "na_letter_8.5x11in".
const char* MediaKeyword(EPaperSize ePaper);

// Returns the job's settings: the destination's options, then the paper (the request's, else
// the queue's when it is A4 or Letter, else A4), the sides (the request's, else the
// destination's, else the queue's default) and the copies of the request over them.
CJobSettings ChooseJobSettings(const CQueueFacts& queue, const CPrintRequest& request);

// Returns the job's name made of the names of its files, separated by commas (once when they
// are all the same) and cut on a character's boundary to the 255 bytes a job name may have.
std::string JobName(const std::vector<std::string>& names);

// What went wrong on the way to the printer.
enum class EPrintError
{
    None,
    NoSuchQueue,          // the named queue is not known to the print system
    NoDefaultQueue,       // no queue named, and no default one
    SchedulerUnavailable, // the print system does not answer
    NoPdf,                // the queue does not take PDF documents
    Refused,              // the print system refused the job
    SendFailed,           // the job was made, but its document could not be sent
    BadQueueName,         // the name given cannot be a queue's (see IsQueueName)
};

// A failure, with what the message says of it.
struct CPrintError
{
    EPrintError m_eError = EPrintError::None;
    std::string m_strQueue = {};              // the queue concerned; empty for the default one
    std::string m_strDetail = {};             // the print system's own words, or the server's name
    std::vector<std::string> m_accepted = {}; // NoPdf: what the queue takes; else the known queues
    int m_nJobId = 0;                         // SendFailed: the job that was made
    bool m_bCancelled = false;                // SendFailed: the job was cancelled
    bool m_bQueueIsAFile = false;             // NoSuchQueue, BadQueueName: the name is a file's
    // NoSuchQueue, BadQueueName: the environment variable that named the queue (LPDEST,
    // PRINTER); empty when the command line or the user's settings named it.
    std::string m_strVariable = {};
};

// Returns whether strQueue can name a queue: a name, or a name and an instance separated by
// one '/', each of 1 to 127 bytes of printable characters other than space, '/', '\\' and '#'.
bool IsQueueName(const std::string& strQueue);

// An environment variable that names the default queue, and its value.
struct CQueueVariable
{
    std::string m_strName;  // "LPDEST" or "PRINTER"
    std::string m_strValue; // the queue it names
};

// Returns the variable that names the default queue, given the values of LPDEST and PRINTER
// (null when unset): LPDEST, else PRINTER unless it is "lp"; nothing when neither names one.
std::optional<CQueueVariable> DefaultQueueVariable(const char* pszLpdest, const char* pszPrinter);

// Returns the French message that says what went wrong and whether anything was printed.
std::string PrintErrorText(const CPrintError& error);

// Returns the French line that says a job was sent: its number, queue, pages and copies.
std::string JobSentText(const std::string& strQueue, int nJobId, int nPages,
                        std::optional<int> nCopies);

// Returns the French warning given when the queue's paper is neither A4 nor Letter.
std::string UnusablePaperText(const CQueueFacts& queue);

// A print queue of the print system, opened for one job.
class CPrintQueue
{
public:
    virtual ~CPrintQueue() = default;
    // Returns what the print system says of the queue.
    virtual const CQueueFacts& Facts() const = 0;
    // Sends the PDF document read from nFd as one job named strJobName with the settings'
    // options; returns the job's number, or 0 after filling error (a job made but not sent is
    // cancelled).
    virtual int SubmitPdf(int nFd, const std::string& strJobName, const CJobSettings& settings,
                          CPrintError& error) = 0;
};

// The entry of the print module: opens the named queue (empty or null: the default one) and
// returns it, to be deleted by the caller, or returns null after filling error. The print
// system's library is loaded with the module, only when a job is printed.
using TOpenPrintQueue = CPrintQueue* (*)(const char* pszQueue, CPrintError* pError);

// The name under which the print module exports its entry.
inline constexpr char kPrintEntryName[] = "BrevoliOpenPrintQueue";
