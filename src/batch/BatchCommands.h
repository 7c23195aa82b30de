#pragma once

#include "paging/PageRanges.h"
#include "pdf/PdfExport.h"

#include <optional>
#include <string>
#include <vector>

class CClock;

// What a batch command line asks for.
struct CBatchOptions
{
    enum class ECommand
    {
        None,
        Summary,
        Pdf,
        Text,
        Help,
        Version,
    };
    ECommand m_command = ECommand::None;
    std::string m_strOutPath;         // --pdf and --text: where the pages go
    std::vector<std::string> m_files; // the source files to read, in order; "-": standard input
    std::optional<int> m_nLinesPerPage;
    std::optional<int> m_nBreakMode;
    std::optional<int> m_nBinding;
    bool m_bNoHeader = false;
    bool m_bNoFooter = false;
    bool m_bOmitUnmodified = false;
    std::optional<bool> m_bLineNumbers;
    std::optional<int> m_nTabWidth;
    std::optional<CPageRanges> m_pages; // --pdf and --text: the pages to write
    std::optional<std::string> m_strTitle;
    EPaperSize m_paper = EPaperSize::A4; // --pdf: the paper of the pages
};

// Returns true when the command line asks for a batch command, that is when an argument before
// a lone "--" begins with "--" (--summary, --pdf, --text, --help, --version and their options)
// or is "-h"; such a run opens no window. After "--" every argument is a file.
bool IsBatchCommandLine(int argc, char** argv);

// Reads the batch command line into options; returns an empty text on success, otherwise the
// French message that says what is wrong and what is accepted. An option's value may follow it
// ("--lines 60") or be joined to it ("--lines=60"); "-h" is "--help"; "--" ends the options.
std::string ParseBatchCommandLine(int argc, char** argv, CBatchOptions& options);

// Runs the batch command of the command line and returns the process exit status: 0 on
// success, 1 when a source file cannot be read (the others are still written) or the output
// cannot be written, 2 when the command line is wrong. Every command runs without a Qt
// application and without a display. The pages are dated by the clock.
int RunBatchCommand(int argc, char** argv, const CClock& clock);
