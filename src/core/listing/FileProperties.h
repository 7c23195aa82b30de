#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class CLineArray;

// What the file system reports about the opened file.
struct CFileStatus
{
    std::string m_strModified; // last modification time, already in the user's long format
    std::uint64_t m_nSize = 0; // size in bytes (64 bits, so files beyond 4 GB are shown whole)
};

// What the properties report tells about the opened file.
struct CPropertiesInfo
{
    std::string m_strPathName;           // full path name
    std::string m_strTitle;              // name shown in the page header
    std::optional<CFileStatus> m_status; // empty when the file's status could not be read
    int m_nLineCount = 0;                // listing lines to print
    int m_nTotalLines = 0;               // lines read from the file
};

// The report in two parts: the text about the file, and the description taken from the first
// line of the listing (with its leading line break), empty when there is none. The listing's
// bytes are kept apart because they need not be in the same encoding as the path.
struct CPropertiesReport
{
    std::string m_strReport;
    std::string m_strDescription;
    bool m_bDescriptionCut = false; // the first line was longer than the description shows

    // Returns the whole report text.
    std::string Text() const { return m_strReport + m_strDescription; }
};

// Returns the path shortened to 80 bytes when longer: its first 20 bytes, "..." and its last 57.
std::string ElidePathName(std::string_view strPath);

// Returns the description line for a listing whose first line opens a "// " or "/* " comment
// and is longer than the opener: "\nDescription : " and the line's first 80 bytes; else "".
std::string DescribeListing(const CLineArray& lines, int nLineCount);

// Builds the properties report of the opened file.
CPropertiesReport BuildPropertiesReport(const CPropertiesInfo& info, const CLineArray& lines);
