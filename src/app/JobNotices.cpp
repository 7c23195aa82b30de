#include "app/JobNotices.h"

#include "app/AppTexts.h"
#include "core/paging/PageComposer.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>

namespace
{
constexpr std::size_t kMissingCharsNamed = 5;

// Returns the text with its first field (a "%d" or "%s") replaced by strValue.
std::string Fill(std::string_view format, const std::string& strValue)
{
    std::string strText(format);
    const std::size_t nAt = strText.find('%');
    if (nAt != std::string::npos && nAt + 1 < strText.size())
        strText.replace(nAt, 2, strValue);
    return strText;
}

// Returns a listing's title as a notice names it, on one line.
std::string NoticeTitle(const CBrevoliLayout& layout)
{
    return layout.m_pDoc != nullptr ? ControlsAsSpaces(layout.m_pDoc->GetTitle()) : std::string();
}

// Returns c's UTF-8 bytes.
std::string Utf8Of(char32_t c)
{
    std::string strBytes;
    if (c < 0x80)
        strBytes += static_cast<char>(c);
    else if (c < 0x800)
    {
        strBytes += static_cast<char>(0xC0 | (c >> 6));
        strBytes += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        strBytes += static_cast<char>(0xE0 | (c >> 12));
        strBytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        strBytes += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        strBytes += static_cast<char>(0xF0 | (c >> 18));
        strBytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        strBytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        strBytes += static_cast<char>(0x80 | (c & 0x3F));
    }
    return strBytes;
}

// Returns the file line of the first listing line of the page (from 1) that holds c, else of the
// listing's first line that does; 0 when none does (the character stood in the header).
int FileLineOf(const CBrevoliLayout& layout, int nPage, char32_t c)
{
    if (layout.m_pDoc == nullptr)
        return 0;
    const CLineArray& lines = layout.m_pDoc->m_lines;
    const std::string strBytes = Utf8Of(c);
    const std::vector<int>& starts = layout.m_pages.m_pageStart;
    const auto nIndex = static_cast<std::size_t>(nPage - 1);
    const int nFirst = nPage >= 1 && nIndex < starts.size() ? starts[nIndex] : 0;
    const int nEnd = nIndex + 1 < starts.size() ? starts[nIndex + 1] : lines.GetSize();
    for (const auto& [nFrom, nTo] : {std::pair{nFirst, nEnd}, std::pair{0, lines.GetSize()}})
        for (int i = std::max(0, nFrom); i < nTo && i < lines.GetSize(); ++i)
            if (lines.GetRaw(i).find(strBytes) !=
                std::string_view::npos) // tabs change nothing here
                return static_cast<int>(lines.GetFileLine(i));
    return 0;
}
} // namespace

std::vector<std::string> LongLineNotices(CListingJob& job, const CPdfExportOptions& paper)
{
    std::vector<std::string> notices;
    // A wrapped listing cuts no line; measuring it would paginate it again.
    std::vector<CBrevoliLayout*> unwrapped;
    for (const auto& pLayout : job.m_layouts)
        if (pLayout->m_settings.m_bWrap == 0)
            unwrapped.push_back(pLayout.get());
    if (unwrapped.empty() || !MeasureListings(unwrapped, paper))
        return notices;
    for (const CBrevoliLayout* pLayout : unwrapped)
    {
        const CLayoutSummary::CLongLines& longLines = pLayout->m_summary.m_longLines;
        if (longLines.m_nCount <= 0)
            continue;
        std::string strNumbers;
        for (const int nLine : longLines.m_fileLines)
            strNumbers += (strNumbers.empty() ? "" : ", ") + std::to_string(nLine);
        if (static_cast<std::size_t>(longLines.m_nCount) > longLines.m_fileLines.size())
            strNumbers += kMoreLines;
        std::string strNotice =
            longLines.m_nCount == 1
                ? Fill(kLongLineNotice, strNumbers)
                : Fill(Fill(kLongLinesNotice, std::to_string(longLines.m_nCount)), strNumbers);
        if (job.m_layouts.size() > 1)
            strNotice = Fill(kNoticeInFile, NoticeTitle(*pLayout)) + strNotice;
        notices.push_back(std::move(strNotice));
    }
    return notices;
}

std::string MissingCharNotice(const CExportJob& job, const std::vector<CPdfMissingChar>& missing)
{
    if (missing.empty())
        return {};
    std::string strNotice = missing.size() == 1
                                ? std::string(kMissingCharNotice)
                                : Fill(kMissingCharsNotice, std::to_string(missing.size()));
    for (std::size_t i = 0; i < missing.size() && i < kMissingCharsNamed; ++i)
    {
        const CPdfMissingChar& item = missing[i];
        char szCode[16];
        std::snprintf(szCode, sizeof szCode, "U+%04X", static_cast<unsigned>(item.m_c));
        strNotice += (i > 0 ? ", " : "") + std::string(szCode);
        if (item.m_nListing < 0 ||
            static_cast<std::size_t>(item.m_nListing) >= job.m_layouts.size())
            continue;
        const CBrevoliLayout& layout = *job.m_layouts[static_cast<std::size_t>(item.m_nListing)];
        if (const int nLine = FileLineOf(layout, item.m_nPage, item.m_c); nLine > 0)
            strNotice += Fill(kMissingCharLine, std::to_string(nLine));
        if (job.m_layouts.size() > 1)
            strNotice += Fill(kMissingCharInFile, NoticeTitle(layout));
    }
    if (missing.size() > kMissingCharsNamed)
        strNotice += kMoreLines;
    return strNotice;
}
