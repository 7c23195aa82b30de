// Loads arbitrary bytes as a source file and checks what a loaded listing guarantees, then
// compares the listing with a plain, line-by-line model of the loading rules.
#include "FuzzCheck.h"

#include "listing/BrevoliDoc.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace
{
constexpr std::string_view kBreak = "////";
constexpr std::string_view kRule = "////////////////////";

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Counts the lines of the file the way a reader must: a line feed, a carriage return, or both
// in that order end one line, and bytes after the last terminator make one more line.
int CountLines(std::string_view bytes)
{
    int nLines = 0;
    std::size_t i = 0;
    bool bOpen = false;
    while (i < bytes.size())
    {
        if (bytes[i] == '\r')
        {
            ++nLines;
            bOpen = false;
            i += (i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
        }
        else if (bytes[i] == '\n')
        {
            ++nLines;
            bOpen = false;
            ++i;
        }
        else
        {
            bOpen = true;
            ++i;
        }
    }
    return nLines + (bOpen ? 1 : 0);
}

// The loading rules written out plainly, one string at a time, for comparison.
std::vector<std::string> ModelLoad(std::string_view bytes)
{
    std::vector<std::string> raw;
    std::string current;
    bool bOpen = false;
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        char c = bytes[i];
        if (c == '\n' || c == '\r')
        {
            raw.push_back(current);
            current.clear();
            bOpen = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        }
        else
        {
            current.push_back(c);
            bOpen = true;
        }
    }
    if (bOpen)
        raw.push_back(current);

    std::vector<std::string> out;
    bool bVisible = true;
    bool bSuppress = false;
    for (std::string line : raw)
    {
        while (!line.empty() && IsSpace(line.back()))
            line.pop_back();
        std::size_t nLead = 0;
        while (nLead < line.size() && IsSpace(line[nLead]))
            ++nLead;
        std::string marker = line.substr(nLead);
        if (!bVisible)
        {
            if (marker == "//++")
                bVisible = true;
            continue;
        }
        if (marker == kBreak)
        {
            out.emplace_back(kBreak);
            bSuppress = true;
        }
        else if (marker == "//--")
        {
            out.emplace_back(kHiddenPortionNotice);
            bVisible = false;
            bSuppress = false;
        }
        else if (bSuppress && line.empty())
        {
        }
        else
        {
            std::size_t p;
            while ((p = line.find('\t')) != std::string::npos)
            {
                line[p] = ' ';
                ++p;
                while (p % 4 != 0)
                    line.insert(p++, 1, ' ');
            }
            bSuppress = line.empty();
            out.push_back(line);
        }
    }
    while (!out.empty() && out.back().empty())
        out.pop_back();
    const std::size_t n = out.size();
    for (std::size_t i = 3; i + 2 < n; ++i)
    {
        if (out[i].starts_with(kRule) && out[i + 1].starts_with("// ") && out[i + 2].empty())
            out[i + 2] = " ";
    }
    return out;
}

void CheckListing(const CBrevoliDoc& doc, std::string_view bytes)
{
    const CLineArray& lines = doc.m_lines;
    const int n = lines.GetSize();
    FUZZ_CHECK(doc.m_nTotalLines == CountLines(bytes), "the total is the number of lines read");
    FUZZ_CHECK(n <= doc.m_nTotalLines, "the listing has no more lines than the file");
    FUZZ_CHECK(n == 0 || !lines[n - 1].empty(), "the last line is not empty");
    for (int i = 0; i < n; ++i)
    {
        std::string_view line = lines[i];
        FUZZ_CHECK(line.find('\t') == std::string_view::npos, "no line holds a tab");
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string_view::npos,
                   "no line holds a terminator");
        if (line == " ")
        {
            FUZZ_CHECK(i >= 5 && lines[i - 2].starts_with(kRule) && lines[i - 1].starts_with("// "),
                       "a line of one space stands under a banner");
        }
        else
        {
            FUZZ_CHECK(line.empty() || !IsSpace(line.back()), "no line ends in white space");
        }
        if (line.empty() && i > 0)
        {
            FUZZ_CHECK(!lines[i - 1].empty(), "no empty line follows an empty line");
            FUZZ_CHECK(lines[i - 1] != kBreak, "no empty line follows a page break");
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    std::string_view bytes(reinterpret_cast<const char*>(pData), nSize);
    CBrevoliDoc doc;
    doc.DeleteContents();
    doc.Serialize(CSourceText(bytes));
    CheckListing(doc, bytes);
    FUZZ_CHECK(doc.m_lines.ToVector() == ModelLoad(bytes), "the listing follows the loading rules");

    // A second load after emptying gives the same listing: no state survives DeleteContents.
    const std::vector<std::string> first = doc.m_lines.ToVector();
    doc.DeleteContents();
    FUZZ_CHECK(doc.m_lines.IsEmpty() && doc.m_nTotalLines == 0, "emptying clears the document");
    doc.Serialize(CSourceText(bytes));
    FUZZ_CHECK(doc.m_lines.ToVector() == first, "a reload gives the same listing");
    return 0;
}
