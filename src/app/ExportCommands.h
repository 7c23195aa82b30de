#pragma once

#include "app/PrintedFunctions.h"
#include "core/paging/JobPlan.h"
#include "pdf/PdfExport.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CBrevoliDoc;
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

    // A link between two places of the job's listings: over bytes m_nByte to m_nByte +
    // m_nLength of line m_nLine of listing m_nListing (m_nLength 0: over the line's row), to the
    // row of line m_nToLine of listing m_nToListing (-1: the listing's first page in the job).
    struct CLink
    {
        int m_nListing = 0;
        int m_nLine = 0;
        std::size_t m_nByte = 0;
        std::size_t m_nLength = 0;
        int m_nToListing = 0;
        int m_nToLine = -1;
    };
    std::vector<CLink> m_links;
    int m_nContentsListing = -1; // the contents' listing, its pages numbered in roman numerals
    int m_nIndexListing = -1;    // the index's listing
    // The document's title (empty: the first listing's), author and subject (empty: none).
    std::string m_strTitle;
    std::string m_strAuthor;
    std::string m_strSubject;
    // The functions each file's listing prints (FindPrintedFunctions), by its document, once
    // FindJobFunctions found them for the contents, the index and the outline to share; null:
    // each finds its own. The copies of the job share them.
    std::shared_ptr<const std::unordered_map<const CBrevoliDoc*, std::vector<CPrintedFunction>>>
        m_pFunctions;
};

// Finds on threads the functions that every file listing of the job prints and keeps them on
// the job, where JobPlaces, JobOutline and the index read them.
void FindJobFunctions(CExportJob& job);

// Returns the functions that the listing's document prints: those the job keeps, else those
// found now into found.
const std::vector<CPrintedFunction>& JobFunctionsOf(const CExportJob& job, const CBrevoliDoc& doc,
                                                    std::vector<CPrintedFunction>& found);

// Where a listing of a job lies among the job's pages (counted from 0; -1 where the job leaves
// them out): its first and last page, and the page of each function that it prints (that of
// its head, or of its first printed line when the head is left out).
struct CListingPlace
{
    struct CFunction
    {
        std::string m_strName;
        int m_nPage = -1;
        int m_nLine = -1;       // the listing line of its head (from 0), or its first printed
        int m_nFileNumber = 0;  // the number its page's footer prints (the listing's page)
        std::string m_strLabel; // the entry's text: the name, with parameters for overloads
        EFunctionChange m_eChange = EFunctionChange::None; // in a changes job
    };
    int m_nFirstPage = -1;
    int m_nLastPage = -1;
    std::vector<CFunction> m_functions;
    // The numbers the footers of the first and last page print (the listing's pages).
    int m_nFirstNumber = 0;
    int m_nLastNumber = 0;
};

// Returns the place of each listing of the job, in the order of its layouts; the functions are
// found in the listing's whole file by the function finder and kept when printed
// (FindPrintedFunctions).
std::vector<CListingPlace> JobPlaces(const CExportJob& job);

// Returns the job's links as the PDF writer places them, on the job's pages, in their order;
// a link whose place or target the job's pages leave out is left out.
std::vector<CPdfLink> JobLinks(const CExportJob& job);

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
