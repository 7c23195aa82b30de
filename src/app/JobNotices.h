#pragma once

#include "app/ListingJob.h"
#include "pdf/PdfExport.h"

#include <string>
#include <vector>

// Measures the job's listings that do not wrap on the paper (MeasureListings) and returns what
// the batch commands say of those whose lines run past the page's width: a French line for each
// that has any, with the first few line numbers, naming the file when the job has several.
std::vector<std::string> LongLineNotices(CListingJob& job, const CPdfExportOptions& paper);

// Returns the French line that names the characters no face could draw in the job's PDF (empty
// when there is none): each as U+XXXX with the file line where it first stands on its page, and
// with its file when the job has several listings.
std::string MissingCharNotice(const CExportJob& job, const std::vector<CPdfMissingChar>& missing);
