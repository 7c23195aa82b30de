#pragma once

#include <cstddef>
#include <string>
#include <utility>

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
