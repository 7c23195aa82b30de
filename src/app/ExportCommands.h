#pragma once

#include "app/PrintedFunctions.h"
#include "core/paging/JobPlan.h"
#include "pdf/PdfExport.h"

#include <string>
#include <vector>

class CBrevoliLayout;

// The exit statuses of a batch command: success, a file that cannot be read or written, a
// wrong command line.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// A batch job: the listings to write, each paginated and dated on its own, and the job's pages
// in order.
struct CExportJob
{
    std::vector<CBrevoliLayout*> m_layouts;
    std::vector<CJobPage> m_pages;
};

// Where a listing of a job lies among the job's pages (counted from 0; -1 where the job leaves
// them out): its first and last page, and the page of each function that it prints (that of
// its head, or of its first printed line when the head is left out).
struct CListingPlace
{
    struct CFunction
    {
        std::string m_strName;
        int m_nPage = -1;
        std::string m_strLabel;  // the entry's text: the name, with parameters for overloads
        int m_nListingLine = -1; // the listing line (from 0) the page was found by
        EFunctionChange m_eChange = EFunctionChange::None; // in a changes job
    };
    int m_nFirstPage = -1;
    int m_nLastPage = -1;
    std::vector<CFunction> m_functions;
};

// Returns the place of each listing of the job, in the order of its layouts; the functions are
// found in the listing's whole file by the function finder and kept when printed
// (FindPrintedFunctions).
std::vector<CListingPlace> JobPlaces(const CExportJob& job);

// Returns the outline of the job's PDF: an entry named by each listing's title on its first
// page, and under it an entry per function on the page that prints its head.
std::vector<CPdfOutlineItem> JobOutline(const CExportJob& job);

// Returns the job that writes every page of the one paginated layout.
CExportJob SingleLayoutJob(CBrevoliLayout& layout);

// Writes the job's pages as a PDF file on the given paper (OUT "-" is standard output), a blank
// page where the job has one; returns the process exit status and reports failures in French on
// standard error.
int ExportPdf(const CExportJob& job, const std::string& strOutPath,
              EPaperSize paper = EPaperSize::A4);

// Writes the job's pages as a PDF file on the paper of the options (its size, orientation and
// pages a sheet; the rest of the options is the export's own); otherwise as ExportPdf above.
int ExportPdf(const CExportJob& job, const std::string& strOutPath, const CPdfExportOptions& paper);

// Writes the job's pages as text (OUT "-" is standard output), a blank page as an empty page;
// returns the process exit status and reports failures in French on standard error.
int ExportText(const CExportJob& job, const std::string& strOutPath);

// Writes every page of the paginated layout, dated as its print setup says, as a PDF file (OUT
// "-" is standard output); returns the process exit status and reports failures in French on
// standard error.
int ExportPdf(CBrevoliLayout& layout, const std::string& strOutPath,
              EPaperSize paper = EPaperSize::A4);

// Writes every page of the paginated layout, dated as its print setup says, as text (OUT "-" is
// standard output); returns the process exit status and reports failures in French on standard
// error.
int ExportText(CBrevoliLayout& layout, const std::string& strOutPath);
