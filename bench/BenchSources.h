#pragma once

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

// Collects lines, each ended by a line feed, up to a given count; lines past it are dropped.
class CLineCollector
{
public:
    // Makes room for nLines lines of about nBytesPerLine bytes.
    CLineCollector(int nLines, int nBytesPerLine) : m_nLeft(nLines)
    {
        m_text.reserve(static_cast<std::size_t>(nLines) * static_cast<std::size_t>(nBytesPerLine));
    }
    // Adds the line while the count is not reached.
    void Add(const std::string& line)
    {
        if (m_nLeft <= 0)
            return;
        m_text += line;
        m_text += '\n';
        --m_nLeft;
    }
    // Returns whether the count is reached.
    bool Full() const { return m_nLeft <= 0; }
    // Returns the collected text.
    std::string Take() { return std::move(m_text); }

private:
    std::string m_text;
    int m_nLeft;
};

// Generates a C++ source of exactly nLines lines in the style the loader meets: tab-indented
// function bodies, runs of blank lines, banners of slashes with a "// " comment and a blank line,
// page-break markers and hidden portions.
inline std::string GenerateLoaderSource(int nLines)
{
    CLineCollector text(nLines, 34);
    auto add = [&](const std::string& line) { text.Add(line); };
    for (int nBlock = 0; !text.Full(); ++nBlock)
    {
        const std::string n = std::to_string(nBlock);
        if (nBlock % 4 == 0)
        {
            add(std::string(60, '/'));
            add("// Section " + n + ": computes the totals of the ledger and checks them");
            add("");
        }
        add("int CLedger::Total" + n + "(int nFirst, int nLast, const CRange& range) const");
        add("{");
        add("\tint nSum = 0;   ");
        add("\tfor (int i = nFirst; i < nLast; ++i)");
        add("\t{");
        add("\t\tif (range.Contains(m_values[i]))\t// only the values in range");
        add("\t\t\tnSum += m_values[i] * m_weights[i];");
        add("\t}");
        add("");
        add("");
        add("    \t");
        add("\tm_nLastTotal = nSum;");
        add("\treturn Clamp(nSum, range.Low(), range.High());");
        add("}");
        add("");
        if (nBlock % 10 == 3)
            add("    ////");
        if (nBlock % 25 == 7)
        {
            add("//--");
            add("\tOldTotal(" + n + ", m_values);");
            add("  //++  ");
        }
    }
    return text.Take();
}

// Generates a listing of nLines lines, already cleaned as the loader leaves it, holding
// nLines / 50 functions with braces in column 1 and as many with indented braces.
inline std::string GenerateFilterListing(int nLines)
{
    CLineCollector text(nLines, 24);
    auto add = [&](const std::string& line) { text.Add(line); };
    for (int nBlock = 0; !text.Full(); ++nBlock)
    {
        const std::string n = std::to_string(nBlock);
        add("// Adds the values " + n);
        add("int CLedger::Add" + n + "(int a,");
        add("                  int b)");
        add("{");
        for (int i = 0; i < 18; ++i)
            add("    a += b * " + std::to_string(i) + ";");
        add("}");
        add("");
        add("// Changed: scales the values " + n);
        add("int CLedger::Scale" + n + "(int a) const");
        add("    {");
        for (int i = 0; i < 21; ++i)
            add("    a *= " + std::to_string(i + 2) + ";");
        add("    }");
        add("");
    }
    return text.Take();
}

// Generates the source that bench/make_large_source.sh writes, line for line: nLines lines of
// about 30 bytes of declarations, calls, comments, banners, blank lines and some "////" markers,
// all at namespace scope.
inline std::string GenerateLargeSource(int nLines)
{
    CLineCollector text(nLines, 30);
    for (int i = 0; i < nLines; ++i)
    {
        const std::string n = std::to_string(i);
        switch (i % 20)
        {
        case 0:
            text.Add("/**** Bloc " + n + " ****************/");
            break;
        case 5:
            text.Add("");
            break;
        case 9:
            text.Add("// commentaire de la ligne " + n);
            break;
        case 13:
            text.Add("\tvaleur[" + n + "] = calcul(" + n + ", x);   ");
            break;
        default:
            text.Add(i % 1999 == 0 ? std::string("////") : "    int var" + n + " = " + n + " * 3;");
            break;
        }
    }
    return text.Take();
}

// Where a benchmark's source comes from: generated (the lines above) or real code.
enum class EBenchSource
{
    Generated,
    RealCode,
};

// The lines of real code that a benchmark reads first: the libstdc++ headers of the machine
// concatenated in path order, as `find /usr/include/c++/N -type f | LC_ALL=C sort | xargs cat |
// head -n 200000` makes them (6.3 MB on Debian 12, GNU style: tab-indented, long comments,
// strings), N the newest version there.
inline constexpr int kRealCodeLines = 200'000;

// Returns the first kRealCodeLines lines of the real code, each ended by a line feed, read once;
// empty when the machine has no libstdc++ headers.
inline const std::string& RealCodeHeaders()
{
    static const std::string s_text = []
    {
        namespace fs = std::filesystem;
        std::error_code error;
        std::vector<fs::path> versions;
        for (const fs::directory_entry& entry : fs::directory_iterator("/usr/include/c++", error))
            if (entry.is_directory(error) && !entry.path().filename().string().empty() &&
                entry.path().filename().string()[0] >= '0' &&
                entry.path().filename().string()[0] <= '9')
                versions.push_back(entry.path());
        if (versions.empty())
            return std::string();
        // The newest version: by number, 12 after 9.
        const fs::path root = *std::max_element(
            versions.begin(), versions.end(),
            [](const fs::path& a, const fs::path& b)
            { return std::stoi(a.filename().string()) < std::stoi(b.filename().string()); });
        std::vector<std::string> files;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root, error))
            if (entry.is_regular_file(error) && !entry.is_symlink(error))
                files.push_back(entry.path().string());
        std::sort(files.begin(), files.end()); // byte order, as LC_ALL=C sort
        std::string strText;
        int nLines = 0;
        for (const std::string& strPath : files)
        {
            std::ifstream in(strPath, std::ios::binary);
            const std::string strFile{std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>()};
            // cat joins the files as they are: a file without a final line feed runs on into
            // the next one's first line.
            for (const char c : strFile)
            {
                strText += c;
                if (c == '\n' && ++nLines == kRealCodeLines)
                    return strText;
            }
        }
        return strText;
    }();
    return s_text;
}

// Returns nLines lines of real code: the headers' lines repeated as often as it takes, as the
// measuring scripts repeat the file to 2M and 4M lines; empty without the headers.
inline std::string RealCodeSource(int nLines)
{
    const std::string& strHeaders = RealCodeHeaders();
    if (strHeaders.empty() || nLines <= 0)
        return std::string();
    const int nRepeats = (nLines + kRealCodeLines - 1) / kRealCodeLines;
    std::string strText;
    strText.reserve(strHeaders.size() * static_cast<std::size_t>(nRepeats));
    for (int i = 0; i + 1 < nRepeats; ++i)
        strText += strHeaders;
    // The last repetition up to the count.
    const int nLast = nLines - (nRepeats - 1) * kRealCodeLines;
    std::size_t nEnd = 0;
    for (int i = 0; i < nLast && nEnd < strHeaders.size(); ++i)
    {
        const std::size_t nFeed = strHeaders.find('\n', nEnd);
        nEnd = nFeed == std::string::npos ? strHeaders.size() : nFeed + 1;
    }
    strText.append(strHeaders, 0, nEnd);
    return strText;
}

// Returns the source of a benchmark: the generated one of pfnGenerate(nLines), or nLines lines
// of real code.
template <class F> std::string BenchSourceText(EBenchSource source, int nLines, F&& pfnGenerate)
{
    return source == EBenchSource::RealCode ? RealCodeSource(nLines) : pfnGenerate(nLines);
}
