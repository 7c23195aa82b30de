// Composes pages of arbitrary listings on a recording surface, with arbitrary settings, devices
// and font sizes, and checks that each page draws exactly the lines of its range (less a
// skipped first "////" or blank line) inside the space between header and footer, draws nothing
// outside the page vertically, and that the text form holds the same lines. With a damaged page
// table or a document emptied under the view it must still read nothing outside the listing.
#include "FuzzCheck.h"

#include "core/listing/BrevoliDoc.h"
#include "core/paging/BrevoliLayout.h"
#include "core/paging/PageComposer.h"
#include "core/settings/ProfileStore.h"
#include "support/core/GeneratedSources.h"
#include "support/core/RecordingSurface.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace
{
constexpr int kTwipsPerInch = 1440;

int PickLimit(unsigned char c)
{
    static constexpr int kOdd[] = {0, -1, -5, INT_MIN, INT_MAX, 100000, 1, 2};
    if (c >= 248)
        return kOdd[c - 248];
    return 1 + c % 110;
}

// A text of up to nMax bytes of any value (title, date, identification): a hand-edited
// identification can hold line feeds, form feeds and escapes.
std::string TakeText(fuzz::CInput& input, std::size_t nMax)
{
    const std::size_t nLength = input.TakeByte() % (nMax + 1);
    std::string text;
    for (std::size_t i = 0; i < nLength; ++i)
        text.push_back(static_cast<char>(input.TakeByte()));
    return text;
}

// A printer: one of a few sheets at one of a few resolutions, with unprintable borders of up to
// half an inch on each side.
CDeviceCaps TakeDevice(fuzz::CInput& input)
{
    static constexpr int kDpi[] = {72, 96, 150, 300, 600, 1200};
    // Sheets in hundredths of an inch: letter, A4, A5 upright, legal, tabloid.
    static constexpr int kSheet[][2] = {
        {850, 1100}, {827, 1169}, {583, 827}, {850, 1400}, {1100, 1700}};
    const int nDpiX = kDpi[input.TakeByte() % 6];
    const int nDpiY = kDpi[input.TakeByte() % 6];
    const auto& sheet = kSheet[input.TakeByte() % 5];
    CDeviceCaps caps;
    caps.m_nLogPixelsX = nDpiX;
    caps.m_nLogPixelsY = nDpiY;
    caps.m_nPhysicalWidth = sheet[0] * nDpiX / 100;
    caps.m_nPhysicalHeight = sheet[1] * nDpiY / 100;
    const auto border = [&](int nDpi) { return input.TakeByte() * nDpi / 2 / 255; };
    caps.m_nPhysicalOffsetX = border(nDpiX);
    caps.m_nPhysicalOffsetY = border(nDpiY);
    caps.m_nHorzRes = caps.m_nPhysicalWidth - caps.m_nPhysicalOffsetX - border(nDpiX);
    caps.m_nVertRes = caps.m_nPhysicalHeight - caps.m_nPhysicalOffsetY - border(nDpiY);
    return caps;
}

// The lines page nPage must print, worked out from the table alone, and their file line numbers.
std::vector<std::string> ExpectedLines(const CBrevoliDoc& doc, const CPageTable& table, int nPage,
                                       std::vector<std::string>* pNumbers = nullptr)
{
    const int nLines = doc.m_lines.GetSize();
    int nFirst = table.m_pageStart[static_cast<std::size_t>(nPage) - 1];
    const int nEnd = std::min(table.m_pageStart[static_cast<std::size_t>(nPage)], nLines);
    std::vector<std::string> lines;
    if (nFirst >= nLines)
        return lines;
    if (doc.m_lines[nFirst] == "////" || doc.m_lines[nFirst].empty())
        ++nFirst;
    for (int i = nFirst; i < nEnd; ++i)
    {
        lines.emplace_back(doc.m_lines[i]);
        if (pNumbers != nullptr)
            pNumbers->push_back(std::to_string(doc.m_lines.GetFileLine(i)));
    }
    return lines;
}

struct CPageCheck
{
    const CBrevoliLayout& m_layout;
    const CDeviceCaps& m_caps;
    bool m_bCodeFont;
};

void CheckPage(const CPageCheck& check, int nPage, bool bTableSound)
{
    const CBrevoliLayout& layout = check.m_layout;
    CRecordingSurface dc(check.m_caps);
    dc.SetFontMetrics(kFontCode, {120, 180});
    dc.SetFontMetrics(kFontHeader, {100, 160});
    if (!check.m_bCodeFont)
        dc.MarkFontMissing(kFontCode);
    CPrintInfo info;
    info.m_nCurPage = nPage;
    info.m_nMaxPage = layout.m_pages.m_nPageCount;
    layout.Composer().PrintPage(dc, info);

    // Everything drawn lies on the page, whose printable area runs from y = 0 down; a damaged
    // table can put any number of lines on a page, so there only the header and footer count.
    const int nPageBottom = -static_cast<int>(static_cast<long long>(check.m_caps.m_nVertRes) *
                                              kTwipsPerInch / check.m_caps.m_nLogPixelsY);
    for (const CDrawOp& op : dc.Ops())
    {
        const bool bListingLine = op.m_kind == CDrawOp::EKind::TextOut && op.m_font != kFontHeader;
        if (bTableSound || !bListingLine)
            FUZZ_CHECK(op.y <= 0 && op.y >= nPageBottom - 1,
                       "nothing is drawn outside the page vertically");
    }

    // Header and footer come first, then the page's lines.
    const std::vector<CDrawOp> texts = dc.TextOps();
    const std::string strFooter = FormatPageFooter(nPage, layout.m_pages.m_nPageCount);
    std::size_t nHeader = 0;
    while (nHeader < texts.size() && nHeader < 4 &&
           (texts[nHeader].m_font == kFontHeader || !check.m_bCodeFont))
    {
        // The header is drawn on one line: its control characters as spaces.
        const std::string& text = texts[nHeader].m_strText;
        // A title too wide for its room is shortened from its start: « …/dir/name », « …me », « … »
        // alone for a title that ends with a folder's slash.
        const std::string strTitle = ControlsAsSpaces(layout.m_pDoc->GetTitle());
        constexpr std::string_view kCut = "\u2026";
        const bool bShortenedTitle = text.starts_with(kCut) &&
                                     strTitle.ends_with(std::string_view(text).substr(kCut.size()));
        const bool bHeaderText =
            (layout.m_settings.m_bHeader &&
             (text == strTitle || bShortenedTitle ||
              text == ControlsAsSpaces(layout.m_print.m_strDateTime) ||
              text == ControlsAsSpaces(layout.m_settings.m_strIdentification))) ||
            (layout.m_settings.m_bFooter && text == strFooter);
        if (!bHeaderText)
            break;
        ++nHeader;
    }
    if (!check.m_bCodeFont)
    {
        // Without the code font nothing tells the header apart from lines of the same text.
        const std::size_t nExpectedHeader =
            (layout.m_settings.m_bHeader ? (layout.m_settings.m_bFileName ? 1 : 0) +
                                               (layout.m_settings.m_bDateTime ? 1 : 0) +
                                               (layout.m_settings.m_bIdentification ? 1 : 0)
                                         : 0) +
            (layout.m_settings.m_bFooter ? 1 : 0);
        nHeader = std::min(nExpectedHeader, texts.size());
    }
    // With line numbers each line comes after its number, drawn right-aligned at the edge of
    // the gutter; the line itself stands a blank further.
    const bool bNumbers = layout.m_settings.m_bLineNumbers != 0;
    std::vector<CDrawOp> lineOps;
    std::vector<std::string> numbers;
    for (std::size_t i = nHeader; i < texts.size(); ++i)
    {
        if (check.m_bCodeFont)
            FUZZ_CHECK(texts[i].m_font == kFontCode, "listing lines are drawn in the code font");
        if (bNumbers && (i - nHeader) % 2 == 0)
        {
            const CDrawOp& number = texts[i];
            FUZZ_CHECK(i + 1 < texts.size(), "every number has its line");
            FUZZ_CHECK(number.m_nAlign == (TA_RIGHT | TA_TOP), "numbers are right-aligned");
            FUZZ_CHECK(!number.m_strText.empty() &&
                           number.m_strText.find_first_not_of("0123456789") == std::string::npos,
                       "a number is digits");
            FUZZ_CHECK(number.y == texts[i + 1].y && number.x < texts[i + 1].x,
                       "a line stands right of its number, at its height");
            FUZZ_CHECK(numbers.empty() || number.x == texts[nHeader].x,
                       "every number ends at the gutter's edge");
            numbers.push_back(number.m_strText);
            continue;
        }
        FUZZ_CHECK(texts[i].m_nAlign == (TA_LEFT | TA_TOP), "lines are aligned left and top");
        FUZZ_CHECK(lineOps.empty() || texts[i].x == lineOps.front().x,
                   "every line starts at the same place");
        lineOps.push_back(texts[i]);
    }
    std::vector<std::string> drawn;
    for (const CDrawOp& op : lineOps)
        drawn.push_back(op.m_strText);

    const int nLines = layout.m_pDoc->m_lines.GetSize();
    if (!bTableSound)
    {
        // A damaged table: whatever is drawn must still be lines of the listing.
        std::set<std::string_view> listing;
        for (int i = 0; i < nLines; ++i)
            listing.insert(layout.m_pDoc->m_lines[i]);
        for (const std::string& line : drawn)
            FUZZ_CHECK(listing.count(line) != 0, "only listing lines are drawn");
        return;
    }

    std::vector<std::string> expectedNumbers;
    FUZZ_CHECK(drawn == ExpectedLines(*layout.m_pDoc, layout.m_pages, nPage, &expectedNumbers),
               "a page draws the lines of its range, less a skipped first line");
    if (bNumbers)
        FUZZ_CHECK(numbers == expectedNumbers, "each line carries the number of its file line");
    if (layout.m_settings.m_nLinesPerPage >= 1)
        FUZZ_CHECK(static_cast<int>(drawn.size()) <= layout.m_settings.m_nLinesPerPage,
                   "no page prints more than the line limit");
    const CRect& area = info.m_rectDraw; // the space left between header and footer
    int nPreviousY = INT_MAX;
    for (const CDrawOp& op : lineOps)
    {
        FUZZ_CHECK(op.y <= area.top && op.y >= area.bottom, "lines stay between header and footer");
        FUZZ_CHECK(op.y <= nPreviousY, "lines go down the page");
        // Each line owns one slot of the height divided by the line limit, all of it above the
        // footer.
        if (layout.m_settings.m_nLinesPerPage >= 1)
            FUZZ_CHECK(op.y - (area.top - area.bottom) / layout.m_settings.m_nLinesPerPage >=
                           area.bottom,
                       "a line's slot ends above the footer");
        nPreviousY = op.y;
    }

    // The text form of the same page holds the same lines between its header and footer.
    std::string strText;
    layout.Composer().AppendPageText(nPage, strText);
    std::string_view page = strText;
    if (nPage > 1)
    {
        FUZZ_CHECK(page.starts_with('\f'), "a page after the first begins a new sheet");
        page.remove_prefix(1);
    }
    FUZZ_CHECK(page.empty() || page.back() == '\n', "every text line ends with a line feed");
    std::vector<std::string> textLines = fuzz::SplitAtLineFeeds(page);
    const std::size_t nSkip = layout.m_settings.m_bHeader ? 2 : 0;
    const std::size_t nDrop = layout.m_settings.m_bFooter ? 1 : 0;
    FUZZ_CHECK(textLines.size() >= nSkip + nDrop, "the text form has its header and footer");
    textLines.erase(textLines.end() - static_cast<std::ptrdiff_t>(nDrop), textLines.end());
    textLines.erase(textLines.begin(), textLines.begin() + static_cast<std::ptrdiff_t>(nSkip));
    // Listing lines may hold line feeds only in a listing not made by the loader; those are
    // split again here, so compare the joined text.
    std::string strJoined, strExpected;
    for (const std::string& line : textLines)
        strJoined += line + '\n';
    const int nDigits = LineNumberDigits(layout.m_pDoc);
    for (std::size_t i = 0; i < drawn.size(); ++i)
    {
        if (bNumbers)
        {
            strExpected.append(static_cast<std::size_t>(
                                   std::max(0, nDigits - static_cast<int>(numbers[i].size()))),
                               ' ');
            strExpected += numbers[i];
            if (!drawn[i].empty())
                strExpected += ' ';
        }
        // The text form is UTF-8: each line decoded as the printed page decodes it.
        strExpected += DecodedLine(drawn[i]) + '\n';
    }
    FUZZ_CHECK(strJoined == strExpected, "the text form prints the same lines");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    fuzz::CInput input(pData, nSize);
    CMemoryProfileStore store;
    CBrevoliLayout layout(store);
    layout.m_settings.m_nLinesPerPage = PickLimit(input.TakeByte());
    layout.m_settings.m_nBreakMode = input.TakeByte() % 16;
    const unsigned char cBinding = input.TakeByte();
    layout.m_settings.m_nBinding = cBinding < 250 ? cBinding % 3 : cBinding - 243;
    const unsigned char cSwitches = input.TakeByte();
    layout.m_settings.m_bHeader = cSwitches & 1;
    layout.m_settings.m_bFileName = (cSwitches >> 1) & 1;
    layout.m_settings.m_bDateTime = (cSwitches >> 2) & 1;
    layout.m_settings.m_bIdentification = (cSwitches >> 3) & 1;
    layout.m_settings.m_bFooter = (cSwitches >> 4) & 1;
    const bool bCodeFont = ((cSwitches >> 5) & 1) == 0;
    layout.m_settings.m_bLineNumbers = (cSwitches >> 6) & 1;
    const unsigned char cDamage = input.TakeByte();
    const CDeviceCaps caps = TakeDevice(input);
    layout.m_print.m_fontCode = kFontCode;
    layout.m_print.m_fontHeader = kFontHeader;

    CBrevoliDoc doc;
    doc.DeleteContents();
    doc.SetTitle(TakeText(input, 40));
    layout.m_print.m_strDateTime = TakeText(input, 40);
    layout.m_settings.m_strIdentification = TakeText(input, 80);
    // The lines are mostly a loaded listing, sometimes any bytes cut at line feeds.
    if (cDamage % 4 != 3)
        doc.Serialize(CSourceText(input.Rest()));
    else
        fuzz::FillListing(doc.m_lines, fuzz::SplitAtLineFeeds(input.Rest()));
    layout.m_pDoc = &doc;
    layout.Paginate();

    bool bTableSound = true;
    if (cDamage >= 250)
    {
        // The document emptied under the table computed for it: every index is bounded by it.
        doc.DeleteContents();
        bTableSound = false;
    }
    else if (cDamage >= 240)
    {
        // A table that no computation made.
        for (std::size_t i = 0; i < layout.m_pages.m_pageStart.size(); ++i)
            layout.m_pages.m_pageStart[i] = static_cast<int>(input.TakeU32());
        bTableSound = false;
    }

    const CPageCheck check{layout, caps, bCodeFont};
    const int nPages = layout.m_pages.m_nPageCount;
    if (nPages <= 6)
    {
        for (int p = 1; p <= nPages; ++p)
            CheckPage(check, p, bTableSound);
    }
    else
    {
        CheckPage(check, 1, bTableSound);
        CheckPage(check, 2, bTableSound);
        CheckPage(check, 1 + static_cast<int>(cDamage) % nPages, bTableSound);
        CheckPage(check, nPages, bTableSound);
    }
    return 0;
}
