#pragma once

#include <string>

// Generates a C++ source of exactly nLines lines in the style the loader meets: tab-indented
// function bodies, runs of blank lines, banners of slashes with a "// " comment and a blank line,
// page-break markers and hidden portions.
inline std::string GenerateLoaderSource(int nLines)
{
    std::string text;
    text.reserve(static_cast<std::size_t>(nLines) * 34);
    int nLine = 0;
    auto add = [&](const std::string& line)
    {
        if (nLine < nLines)
        {
            text += line;
            text += '\n';
            ++nLine;
        }
    };
    for (int nBlock = 0; nLine < nLines; ++nBlock)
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
    return text;
}

// Generates a listing of nLines lines, already cleaned as the loader leaves it, holding
// nLines / 50 functions with braces in column 1 and as many with indented braces.
inline std::string GenerateFilterListing(int nLines)
{
    std::string text;
    text.reserve(static_cast<std::size_t>(nLines) * 24);
    int nLine = 0;
    auto add = [&](const std::string& line)
    {
        if (nLine < nLines)
        {
            text += line;
            text += '\n';
            ++nLine;
        }
    };
    for (int nBlock = 0; nLine < nLines; ++nBlock)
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
    return text;
}
