/*
 * Builds the text of the properties report by filling one of two fixed French texts with values
 * already turned into strings. Whether the file's status is present chooses the text, and the
 * description is taken separately from the first listing line. All lengths here are counted in
 * bytes.
 */
#include "core/listing/FileProperties.h"

#include "core/listing/LineArray.h"

#include <initializer_list>

namespace
{
// The order of the conversions here must match the value lists in BuildPropertiesReport, as values
// are placed by position and the conversion letters are not checked.
constexpr std::string_view kReportWithStatus =
    "Propriétés du fichier à imprimer :\n\nNom complet : %s\nNom pour en-tête : %s\nModifié : "
    "%s\nTaille (fichier complet) : %lu octets\nNombre de lignes à imprimer/total : %d/%d";
constexpr std::string_view kReportWithoutStatus =
    "Propriétés du fichier à imprimer :\n\nNom complet : %s\nNom pour en-tête : %s\nNombre de "
    "lignes à imprimer/total : %d/%d\n(informations supplémentaires non disponibles)";
constexpr std::string_view kElision = "...";
constexpr std::string_view kLineComment = "// ";
constexpr std::string_view kBlockComment = "/* ";
constexpr std::string_view kDescriptionPrefix = "\nDescription : ";

constexpr std::size_t kMaxPathBytes = 80;
constexpr std::size_t kPathHeadBytes = 20;
constexpr std::size_t kPathTailBytes = 57;
constexpr std::size_t kMaxDescriptionBytes = 80;

// Replaces the conversions of a report text (%s, %lu, %d), in order, by the given values; the
// values are inserted as they are, so no byte of a path or a line is taken for a conversion.
std::string FillConversions(std::string_view format, std::initializer_list<std::string_view> values)
{
    std::string text;
    text.reserve(format.size() + 256);
    auto it = values.begin();
    for (std::size_t i = 0; i < format.size(); ++i)
    {
        // Once the values are used up, a further percent sign is copied as ordinary text.
        if (format[i] != '%' || it == values.end())
        {
            text += format[i];
            continue;
        }
        // Skips any length letters, leaving nEnd on the conversion letter; for %lu that is the u,
        // and the loop's own step then moves past it.
        std::size_t nEnd = i + 1;
        while (nEnd < format.size() && format[nEnd] == 'l')
            ++nEnd;
        text += *it++;
        i = nEnd;
    }
    return text;
}
} // namespace

std::string ElidePathName(std::string_view strPath)
{
    // The head, the dots and the tail make 20 + 3 + 57 = 80 bytes, so a path of 81 bytes loses 4
    // from its middle and gains 3 dots. Beyond this test the tail's start cannot go below zero.
    if (strPath.size() <= kMaxPathBytes)
        return std::string(strPath);
    std::string strShort(strPath.substr(0, kPathHeadBytes));
    strShort += kElision;
    strShort += strPath.substr(strPath.size() - kPathTailBytes);
    return strShort;
}

std::string DescribeListing(const CLineArray& lines, int nLineCount)
{
    if (nLineCount <= 0 || lines.IsEmpty())
        return {};
    const std::string_view first = lines[0];
    // A bare opener of 3 bytes gives no description, since there would be no text to show.
    if (first.size() <= kLineComment.size() ||
        !(first.starts_with(kLineComment) || first.starts_with(kBlockComment)))
        return {};
    std::string strDescription(kDescriptionPrefix);
    strDescription += first.substr(0, kMaxDescriptionBytes);
    return strDescription;
}

CPropertiesReport BuildPropertiesReport(const CPropertiesInfo& info, const CLineArray& lines)
{
    const std::string strName = ElidePathName(info.m_strPathName);
    const std::string strLineCount = std::to_string(info.m_nLineCount);
    const std::string strTotal = std::to_string(info.m_nTotalLines);
    CPropertiesReport report;
    if (info.m_status)
    {
        const std::string strSize = std::to_string(info.m_status->m_nSize);
        report.m_strReport = FillConversions(kReportWithStatus, {strName, info.m_strTitle,
                                                                 info.m_status->m_strModified,
                                                                 strSize, strLineCount, strTotal});
    }
    else
    {
        report.m_strReport = FillConversions(kReportWithoutStatus,
                                             {strName, info.m_strTitle, strLineCount, strTotal});
    }
    report.m_strDescription = DescribeListing(lines, info.m_nLineCount);
    report.m_bDescriptionCut =
        !report.m_strDescription.empty() && lines[0].size() > kMaxDescriptionBytes;
    return report;
}
