#include "listing/BrevoliDoc.h"

#include "listing/LineReader.h"

#include <cstring>
#include <string>

namespace
{
inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view TrimEnd(std::string_view s)
{
    std::size_t n = s.size();
    while (n > 0 && IsBlank(s[n - 1]))
        --n;
    return s.substr(0, n);
}

std::string_view TrimStart(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    return s.substr(i);
}

// Replaces each tab by the spaces that reach the next stop, stops lying every four columns.
void ExpandTabs(std::string_view line, std::string& out)
{
    out.clear();
    out.reserve(line.size() + 16);
    for (char c : line)
    {
        if (c == '\t')
            out.append(4 - out.size() % 4, ' ');
        else
            out.push_back(c);
    }
}

constexpr std::string_view kBreakMarker = "////";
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
}

void CBrevoliDoc::Serialize(CSourceText&& text)
{
    std::string_view bytes = m_lines.AdoptSource(std::move(text));
    CLineReader reader(bytes);
    bool bVisible = true;
    bool bSuppressBlank = false;
    std::string expanded;
    std::string_view line;
    while (reader.ReadString(line))
    {
        ++m_nTotalLines;
        std::string_view stored = TrimEnd(line);
        std::string_view marker = TrimStart(stored);
        if (!bVisible)
        {
            if (marker == kShowMarker)
                bVisible = true;
            continue;
        }
        if (marker == kBreakMarker)
        {
            m_lines.AddView(kBreakMarker);
            bSuppressBlank = true;
        }
        else if (marker == kHideMarker)
        {
            m_lines.AddView(kHiddenPortionNotice);
            bVisible = false;
            bSuppressBlank = false;
        }
        else if (bSuppressBlank && stored.empty())
        {
            // A blank line after a blank line or a page break is dropped.
        }
        else
        {
            if (std::memchr(stored.data(), '\t', stored.size()) != nullptr)
            {
                ExpandTabs(stored, expanded);
                m_lines.Add(expanded);
            }
            else
            {
                m_lines.AddView(stored);
            }
            bSuppressBlank = stored.empty();
        }
    }

    while (!m_lines.IsEmpty() && m_lines[m_lines.GetSize() - 1].empty())
        m_lines.RemoveLast();

    // The blank line under a banner (a rule of slashes, then a "// " comment) becomes one space,
    // so that pagination does not take it for a place to break.
    const int n = m_lines.GetSize();
    for (int i = 3; i < n - 2; ++i)
    {
        if (m_lines[i].starts_with(kBannerRule) && m_lines[i + 1].starts_with(kBannerComment) &&
            m_lines[i + 2].empty())
            m_lines.SetAt(i + 2, kBannerBlank);
    }
}
