#include "core/listing/BrevoliDoc.h"

#include "core/listing/LineReader.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace
{
// Space, tab, line feed, vertical tab, form feed and carriage return; no byte above 0x7F.
inline bool IsBlank(char c)
{
    return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}

std::string_view TrimEnd(std::string_view s)
{
    std::size_t n = s.size();
    while (n > 0 && IsBlank(s[n - 1]))
        --n;
    return s.substr(0, n);
}

// Returns the marker form of a line already trimmed at its end (the line without its leading
// white space) when that form could be one of the four-character markers, and an empty view
// otherwise; most lines are thus told apart by their last bytes alone.
std::string_view MarkerForm(std::string_view stored)
{
    const std::size_t n = stored.size();
    if (n < 4 || stored[n - 4] != '/' || stored[n - 3] != '/')
        return {};
    for (std::size_t i = 0; i + 4 < n; ++i)
    {
        if (!IsBlank(stored[i]))
            return {};
    }
    return stored.substr(n - 4);
}

// Copies nSize bytes; the short segments between tabs are copied inline, by words that may
// overlap, rather than by a call.
inline void CopySegment(char* pOut, const char* pIn, std::size_t nSize)
{
    if (nSize >= 16 && nSize <= 32)
    {
        std::memcpy(pOut, pIn, 16);
        std::memcpy(pOut + nSize - 16, pIn + nSize - 16, 16);
    }
    else if (nSize >= 8 && nSize < 16)
    {
        std::memcpy(pOut, pIn, 8);
        std::memcpy(pOut + nSize - 8, pIn + nSize - 8, 8);
    }
    else if (nSize < 8)
    {
        for (std::size_t i = 0; i < nSize; ++i)
            pOut[i] = pIn[i];
    }
    else
        std::memcpy(pOut, pIn, nSize);
}

// Writes the line with each tab replaced by the spaces that reach the next stop, stops lying
// every nWidth columns, into pOut, which has room for nWidth bytes per byte of the line; returns
// the size written. nFirstTab is the position of the line's first tab. Inlined, so that the
// usual width of four is a constant and its remainder a mask.
inline std::size_t ExpandTabs(std::string_view line, std::size_t nFirstTab, std::size_t nWidth,
                              char* pOut)
{
    char* const pBegin = pOut;
    std::size_t nTab = nFirstTab;
    for (;;)
    {
        CopySegment(pOut, line.data(), nTab);
        pOut += nTab;
        if (nTab == line.size())
            break;
        // A whole stop of spaces is written, which there is always room for, and the stop kept.
        std::memset(pOut, ' ', nWidth);
        pOut += nWidth - static_cast<std::size_t>(pOut - pBegin) % nWidth;
        line.remove_prefix(nTab + 1);
        nTab = CLineReader::Find(line, '\t');
    }
    return static_cast<std::size_t>(pOut - pBegin);
}

constexpr std::string_view kHideMarker = "//--";
constexpr std::string_view kShowMarker = "//++";
constexpr std::string_view kBannerRule = "////////////////////";
constexpr std::string_view kBannerComment = "// ";
constexpr std::string_view kBannerBlank = " ";
} // namespace

void CBrevoliDoc::DeleteContents()
{
    m_lines.RemoveAll();
    m_lines.SetGrowBy(300);
    m_nTotalLines = 0;
    m_lineMarks.clear();
    m_sourceBytes = {};
}

void CBrevoliDoc::TakeListing(CBrevoliDoc& other)
{
    DeleteContents();
    m_lines = std::move(other.m_lines);
    m_nTotalLines = other.m_nTotalLines;
    m_lineMarks = std::move(other.m_lineMarks);
    m_sourceBytes = other.m_sourceBytes;
    other.DeleteContents();
}

EOpenError CBrevoliDoc::Serialize(CSourceText&& text, int nTabWidth, int nMaxLines)
{
    try
    {
        if (Load(std::move(text), nTabWidth, nMaxLines))
            return EOpenError::None;
        DeleteContents();
        return EOpenError::TooManyLines;
    }
    catch (const std::bad_alloc&)
    {
        DeleteContents();
        return EOpenError::OutOfMemory;
    }
}

bool CBrevoliDoc::Load(CSourceText&& text, int nTabWidth, int nMaxLines)
{
    const std::size_t nWidth = nTabWidth >= kMinTabWidth && nTabWidth <= kMaxTabWidth
                                   ? static_cast<std::size_t>(nTabWidth)
                                   : static_cast<std::size_t>(kDefaultTabWidth);
    std::string_view bytes = m_lines.AdoptSource(std::move(text));
    m_sourceBytes = bytes;
    // The index grows by doubling as lines come (realloc moves it by the page tables), so the
    // bytes are passed over once, not counted first.
    CLineReader reader(bytes);
    // A mapped file's pages that the scan has passed are let go every few megabytes, so that the
    // load does not hold the whole file resident besides the index.
    constexpr std::size_t kReleaseStep = std::size_t{8} << 20;
    const char* pReleased = bytes.data();
    bool bVisible = true;
    bool bSuppressBlank = false;

    // The banner rule is decided while the lines are stored, when their bytes are at hand: the
    // two lines stored before an empty line tell whether it closes a banner. The end of the
    // listing is not known yet, so the candidates are applied once the trailing blanks are gone.
    bool bRuleBefore1 = false;    // the last line stored begins with the rule of slashes
    bool bRuleBefore2 = false;    // the line stored before it does
    bool bCommentBefore1 = false; // the last line stored begins with "// "
    std::vector<int> bannerBlanks;
    auto store = [&](std::string_view text)
    {
        const int nIndex = m_lines.GetSize();
        if (text.empty() && nIndex >= 5 && bCommentBefore1 && bRuleBefore2)
            bannerBlanks.push_back(nIndex);
        const bool bSlash = !text.empty() && text[0] == '/';
        bRuleBefore2 = bRuleBefore1;
        bRuleBefore1 = bSlash && text.starts_with(kBannerRule);
        bCommentBefore1 = bSlash && text.starts_with(kBannerComment);
    };

    std::string_view line;
    bool bTab = false;
    while (reader.ReadLine(line, bTab))
    {
        if (m_nTotalLines >= nMaxLines)
            return false;
        ++m_nTotalLines;
        const auto nFileLine = static_cast<std::uint32_t>(m_nTotalLines);
        if (static_cast<std::size_t>(line.data() - pReleased) >= kReleaseStep) [[unlikely]]
        {
            m_lines.ReleaseResident(
                std::string_view(pReleased, static_cast<std::size_t>(line.data() - pReleased)));
            pReleased = line.data();
        }
        std::string_view stored = TrimEnd(line);
        std::string_view marker = MarkerForm(stored);
        if (!bVisible)
        {
            if (marker == kShowMarker)
                bVisible = true;
            continue;
        }
        if (marker == kBreakMarker)
        {
            store(kBreakMarker);
            m_lines.AddView(kBreakMarker, nFileLine);
            bSuppressBlank = true;
        }
        else if (marker == kHideMarker)
        {
            store(kHiddenPortionNotice);
            m_lines.AddView(kHiddenPortionNotice, nFileLine);
            bVisible = false;
            bSuppressBlank = false;
        }
        else if (bSuppressBlank && stored.empty())
        {
            // A blank line after a blank line or a page break is dropped.
        }
        else
        {
            const std::size_t nTab = bTab ? CLineReader::Find(stored, '\t') : stored.size();
            if (nTab < stored.size())
            {
                char* pRoom = m_lines.BeginWrite(stored.size() * nWidth);
                const std::size_t nSize = nWidth == kDefaultTabWidth
                                              ? ExpandTabs(stored, nTab, kDefaultTabWidth, pRoom)
                                              : ExpandTabs(stored, nTab, nWidth, pRoom);
                store(std::string_view(pRoom, nSize));
                m_lines.AddWritten(nSize, nFileLine);
            }
            else
            {
                store(stored);
                m_lines.AddView(stored, nFileLine);
            }
            bSuppressBlank = stored.empty();
        }
    }

    while (!m_lines.IsEmpty() && m_lines[m_lines.GetSize() - 1].empty())
        m_lines.RemoveLast();

    // The blank line under a banner (a rule of slashes, then a "// " comment, from line 3 on)
    // becomes one space, so that pagination does not take it for a place to break.
    for (int nIndex : bannerBlanks)
    {
        if (nIndex < m_lines.GetSize())
            m_lines.SetAt(nIndex, kBannerBlank);
    }
    return true;
}
