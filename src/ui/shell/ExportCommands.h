#pragma once

#include <string>

class CBrevoliLayout;

// The exit statuses of a batch command: success, a file that cannot be read or written, a
// wrong command line.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Writes every page of the paginated layout, dated as its print setup says, as a PDF file (OUT
// may not be "-"); returns the process exit status and reports failures in French on standard
// error.
int ExportPdf(CBrevoliLayout& layout, const std::string& strOutPath);

// Writes every page of the paginated layout, dated as its print setup says, as text (OUT "-" is
// standard output); returns the process exit status and reports failures in French on standard
// error.
int ExportText(CBrevoliLayout& layout, const std::string& strOutPath);
