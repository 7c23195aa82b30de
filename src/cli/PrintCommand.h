#pragma once

#include "app/print/PrintJob.h"
#include "cli/Options.h"

#include <memory>
#include <string>
#include <vector>

// The road of --print: the queue is opened before the sources are read, the pages are made by
// the same PDF export as --pdf into a temporary file, and that file is sent as one job.
class CBatchPrint
{
public:
    CBatchPrint() = default;
    ~CBatchPrint();
    CBatchPrint(const CBatchPrint&) = delete;
    CBatchPrint& operator=(const CBatchPrint&) = delete;

    // Loads the print module, opens the queue the options name and chooses the job's settings;
    // returns kExitOk, or the failure status after saying why in French on standard error.
    int Open(const CBatchOptions& options);
    // Returns the job's settings (its paper, whether it prints on both sides).
    const CJobSettings& Settings() const { return m_settings; }
    // Returns the temporary file where the pages are to be written.
    const std::string& PdfPath() const { return m_strPdfPath; }
    // Sends the pages written at PdfPath() as one job named after the files; returns the exit
    // status, after saying on standard output which job was made or on standard error why
    // nothing was printed.
    int Send(const std::vector<std::string>& names, int nPages);

private:
    std::unique_ptr<CPrintQueue> m_pQueue;
    CJobSettings m_settings;
    std::string m_strFolder;
    std::string m_strPdfPath;
};
