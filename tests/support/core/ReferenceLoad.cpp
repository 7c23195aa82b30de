#include "support/core/ReferenceLoad.h"

#include "core/listing/BrevoliDoc.h"

#include <utility>

namespace
{
// White space for trimming: the six characters of the C locale, no byte above 0x7F.
bool IsWhiteSpace(char c)
{
    return std::string_view(" \t\n\v\f\r").find(c) != std::string_view::npos;
}

// Returns the line with each tab replaced by a space and then more spaces up to the next
// position that is a multiple of the width, positions counted after the tabs before it expanded.
std::string ExpandTabs(const std::string& line, std::size_t nWidth)
{
    if (line.find('\t') == std::string::npos)
        return line;
    std::string out;
    for (const char c : line)
    {
        if (c != '\t')
        {
            out += c;
            continue;
        }
        out += ' ';
        while (out.size() % nWidth != 0)
            out += ' ';
    }
    return out;
}

// The state carried from one file line to the next while loading.
struct CLoadState
{
    bool m_bVisible = true;
    bool m_bSuppressBlank = false;
    std::size_t m_nTabWidth = 4;
};

// Adds a listing line that came from the file line read last.
void Store(std::string line, CReferenceListing& out)
{
    out.m_lines.push_back(std::move(line));
    out.m_fileLines.push_back(static_cast<std::uint32_t>(out.m_nTotalLines));
}

// Applies the rules of one file line to the listing.
void TakeLine(std::string line, CLoadState& state, CReferenceListing& out)
{
    ++out.m_nTotalLines;
    while (!line.empty() && IsWhiteSpace(line.back()))
        line.pop_back();
    std::size_t nLead = 0;
    while (nLead < line.size() && IsWhiteSpace(line[nLead]))
        ++nLead;
    const std::string marker = line.substr(nLead);

    if (!state.m_bVisible)
    {
        if (marker == "//++")
            state.m_bVisible = true;
        return;
    }
    if (marker == "////")
    {
        Store("////", out);
        state.m_bSuppressBlank = true;
    }
    else if (marker == "//--")
    {
        Store(std::string(kHiddenPortionNotice), out);
        state.m_bVisible = false;
        state.m_bSuppressBlank = false;
    }
    else if (state.m_bSuppressBlank && line.empty())
    {
        // A blank line after a blank line or a page break is dropped.
    }
    else
    {
        state.m_bSuppressBlank = line.empty();
        Store(ExpandTabs(line, state.m_nTabWidth), out);
    }
}
} // namespace

CReferenceListing ReferenceLoad(std::string_view bytes, int nTabWidth)
{
    CReferenceListing out;
    CLoadState state;
    state.m_nTabWidth = static_cast<std::size_t>(nTabWidth);
    // A line ends at a line feed, at a carriage return, or at both in that order; bytes after the
    // last terminator make one more line.
    std::size_t nStart = 0;
    while (nStart < bytes.size())
    {
        const std::size_t nEnd = bytes.find_first_of("\r\n", nStart);
        if (nEnd == std::string_view::npos)
        {
            TakeLine(std::string(bytes.substr(nStart)), state, out);
            break;
        }
        TakeLine(std::string(bytes.substr(nStart, nEnd - nStart)), state, out);
        nStart = nEnd + 1;
        if (bytes[nEnd] == '\r' && nStart < bytes.size() && bytes[nStart] == '\n')
            ++nStart;
    }

    std::vector<std::string>& lines = out.m_lines;
    while (!lines.empty() && lines.back().empty())
    {
        lines.pop_back();
        out.m_fileLines.pop_back();
    }
    // The blank line under a banner (a rule of twenty slashes, then a "// " line) from line 3 on.
    const std::string rule(20, '/');
    const std::size_t n = lines.size();
    for (std::size_t i = 3; i + 2 < n; ++i)
    {
        if (lines[i].starts_with(rule) && lines[i + 1].starts_with("// ") && lines[i + 2].empty())
            lines[i + 2].push_back(' '); // the empty line becomes one space
    }
    return out;
}
