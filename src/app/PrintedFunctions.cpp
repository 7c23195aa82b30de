/*
 * Finds which functions of a source file a listing prints, classes each as unchanged, modified or
 * added, and labels it. FindPrintedFunctions walks the functions and the listing lines side by
 * side, compared by file line number, then labels what it kept in two passes: the first counts the
 * labels, the second rebuilds those that collide. OverloadLabel makes a label from the parameter
 * text, which the helpers before it split at top-level commas and reduce to types.
 */
#include "app/PrintedFunctions.h"

#include "core/listing/BrevoliDoc.h"
#include "core/listing/ChangeSelection.h"
#include "core/listing/Markers.h"
#include "core/syntax/FunctionFinder.h"

#include <cstddef>
#include <string>
#include <unordered_map>

namespace
{
constexpr std::size_t kLabelBytes = 40; // the longest label of an overload, its "…" aside
} // namespace

namespace
{
bool IsIdentByte(char c)
{
    // Where char is signed, a byte of a UTF-8 sequence is negative, so the test against 0x80 needs
    // the unsigned value. Such bytes count as part of an identifier, which keeps accented names
    // whole.
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           u >= 0x80;
}

// Returns whether word names a type by itself, so that it is never taken for a parameter's name.
bool IsTypeWord(std::string_view word)
{
    // Without this list, "unsigned int" would lose its "int" as if that were the parameter's name.
    for (std::string_view type :
         {"int", "char", "short", "long", "float", "double", "bool", "void", "signed", "unsigned",
          "const", "volatile", "auto", "wchar_t", "char8_t", "char16_t", "char32_t"})
    {
        if (word == type)
            return true;
    }
    return false;
}

// Returns the type of one parameter: its default value and its name left out, "T *" as "T*".
std::string ParameterType(std::string_view parameter)
{
    // The default value: after an "=" at depth 0.
    int nDepth = 0;
    for (std::size_t i = 0; i < parameter.size(); ++i)
    {
        const char c = parameter[i];
        if (c == '(' || c == '<' || c == '[' || c == '{')
            ++nDepth;
        else if ((c == ')' || c == '>' || c == ']' || c == '}') && nDepth > 0)
            --nDepth;
        else if (c == '=' && nDepth == 0)
        {
            parameter = parameter.substr(0, i);
            break;
        }
    }
    // Cutting "int a = 5" at the "=" leaves "int a ", and the name scan below starts from the last
    // byte, so trailing spaces must go first.
    while (!parameter.empty() && parameter.back() == ' ')
        parameter.remove_suffix(1);
    while (!parameter.empty() && parameter.front() == ' ')
        parameter.remove_prefix(1);
    // The name: a last identifier after a type (a word, "*", "&", ">" or "]" before it).
    std::size_t nName = parameter.size();
    while (nName > 0 && IsIdentByte(parameter[nName - 1]))
        --nName;
    const std::string_view name = parameter.substr(nName);
    std::size_t nBefore = nName;
    while (nBefore > 0 && parameter[nBefore - 1] == ' ')
        --nBefore;
    // An unnamed parameter stays whole: in "Foo" nothing precedes the word, and in "std::string" a
    // ":" does. "const char *p" loses its "p" and ends as "const char*".
    if (!name.empty() && nBefore > 0 && !IsTypeWord(name) &&
        (IsIdentByte(parameter[nBefore - 1]) || parameter[nBefore - 1] == '*' ||
         parameter[nBefore - 1] == '&' || parameter[nBefore - 1] == '>'))
        parameter = parameter.substr(0, nBefore);
    std::string strType;
    for (std::size_t i = 0; i < parameter.size(); ++i)
    {
        const char c = parameter[i];
        if (c == ' ' && i + 1 < parameter.size() &&
            (parameter[i + 1] == '*' || parameter[i + 1] == '&'))
            continue;
        strType += c;
    }
    return strType;
}
} // namespace

namespace
{
// Returns the types of the function's parameters, in order.
std::vector<std::string> ParameterTypes(const CSourceFunction& function)
{
    std::vector<std::string> types;
    const std::string_view parameters = function.m_strParameters;
    int nDepth = 0;
    std::size_t nStart = 0;
    for (std::size_t i = 0; i <= parameters.size(); ++i)
    {
        // One step past the end reads as a comma, so the last parameter is pushed by the same
        // branch as the others. Commas inside brackets are passed over: "std::map<int, int> m,
        // bool b" gives two types.
        const char c = i < parameters.size() ? parameters[i] : ',';
        if (c == '(' || c == '<' || c == '[' || c == '{')
            ++nDepth;
        else if ((c == ')' || c == '>' || c == ']' || c == '}') && nDepth > 0)
            --nDepth;
        else if (c == ',' && nDepth == 0)
        {
            types.push_back(ParameterType(parameters.substr(nStart, i - nStart)));
            nStart = i + 1;
        }
    }
    // An empty list still yields one empty type through that final comma; clearing it makes the
    // label "f()" with no parameters.
    if (types.size() == 1 && types.front().empty())
        types.clear();
    return types;
}

// Returns "name(…, types)": the last types that fit in nMaxBytes, or empty when none does.
std::string TailLabel(const std::string& strName, const std::vector<std::string>& types,
                      std::size_t nMaxBytes)
{
    std::string strTail;
    // Stops before types[0], since a tail holding every type would leave nothing for the "…" to
    // stand for. A function with fewer than two parameters therefore gets an empty result.
    for (std::size_t k = types.size(); k-- > 1;)
    {
        std::string strLonger = ", " + types[k] + strTail;
        // The 5 is in bytes: "(" and ")" take one each, "…" three in UTF-8. For "Draw" with types
        // std::string, int, bool and a limit of 20, ", int, bool" is 11 bytes, and 4 + 11 + 5 = 20
        // still fits.
        if (strName.size() + strLonger.size() + 5 > nMaxBytes) // "(…" and ")"
            break;
        strTail = std::move(strLonger);
    }
    return strTail.empty() ? std::string() : strName + "(…" + strTail + ")";
}
} // namespace

std::string OverloadLabel(const CSourceFunction& function, std::size_t nMaxBytes, bool bTail)
{
    const std::vector<std::string> types = ParameterTypes(function);
    std::string strLabel = function.m_strName + "(";
    for (std::size_t k = 0; k < types.size(); ++k)
        strLabel += (k > 0 ? ", " : "") + types[k];
    strLabel += ")";
    if (strLabel.size() <= nMaxBytes)
        return strLabel;
    if (bTail)
    {
        std::string strTail = TailLabel(function.m_strName, types, nMaxBytes);
        if (!strTail.empty())
            return strTail;
    }
    // A name that nearly fills the limit by itself is returned with its full list, uncut.
    // Otherwise at most nMaxBytes - 1 bytes are kept and "…)" adds 4, so a limit of 40 can give 43
    // bytes.
    if (nMaxBytes > function.m_strName.size() + 2)
    {
        // Cut on a character's first byte, never inside one.
        std::size_t nCut = nMaxBytes - 1;
        while (nCut > 0 && (static_cast<unsigned char>(strLabel[nCut]) & 0xC0) == 0x80)
            --nCut;
        strLabel.resize(nCut);
        strLabel += "…)";
    }
    return strLabel;
}

std::vector<CPrintedFunction> FindPrintedFunctions(const CBrevoliDoc& doc)
{
    const CLineArray& lines = doc.m_lines;
    const std::string_view bytes = doc.GetSourceBytes();
    const bool bWholeFile = !bytes.empty();
    const std::vector<CSourceFunction> functions =
        bWholeFile ? FindSourceFunctionsWithParameters(bytes) : FindListingFunctions(lines);
    // The file line of listing line i: listing lines are their own numbers without the file.
    auto fileLine = [&](int i)
    { return bWholeFile ? static_cast<int>(lines.GetFileLine(i)) : i + 1; };
    auto isNotice = [&](int i) { return bWholeFile && lines[i].starts_with(kNoticePrefix); };
    // Marks are used only when there is exactly one per listing line; otherwise every line counts
    // as unmarked and every function as None.
    const bool bMarks = doc.m_lineMarks.size() == static_cast<std::size_t>(lines.GetSize());

    std::unordered_map<std::string_view, int> nameCounts;
    std::unordered_map<std::string, int> labelCounts;
    // Counts over the whole file, not just the printed functions, so an overload keeps its
    // parameters in the label even when its siblings are not printed. The keys view strings owned
    // by functions, which must outlive the map.
    for (const CSourceFunction& function : functions)
        ++nameCounts[function.m_strName];

    // Functions and listing lines both go up the file: one walk over each.
    std::vector<CPrintedFunction> printed;
    const int nLines = lines.GetSize();
    int i = 0;
    for (const CSourceFunction& function : functions)
    {
        while (i < nLines && fileLine(i) < function.m_nFirstLine)
            ++i;
        int nFirstPrinted = -1;
        bool bChanged = false;
        bool bAllAdded = true;
        // A separate index scans the body while i stays at the function's start, so a following
        // function that shares or overlaps these lines still sees them.
        int k = i;
        for (; k < nLines && fileLine(k) <= function.m_nLastLine; ++k)
        {
            const int nFileLine = fileLine(k);
            const std::uint8_t nMarks = bMarks ? doc.m_lineMarks[static_cast<std::size_t>(k)] : 0;
            // A deletion above the first line lies outside the function and does not count. Lines
            // before the head are tested too, so a change there makes the function Modified or
            // Added even though they cannot make it printed.
            if ((nMarks & kMarkChanged) != 0 ||
                ((nMarks & kMarkDeletedAbove) != 0 && nFileLine > function.m_nFirstLine))
                bChanged = true;
            if (nFileLine < function.m_nHeadLine)
                continue;
            if (isNotice(k))
            {
                // A notice stands for lines not shown, so the function cannot be called wholly
                // added.
                bAllAdded = false;
                continue;
            }
            if (nFirstPrinted < 0)
                nFirstPrinted = k;
            if ((nMarks & kMarkChanged) == 0)
                bAllAdded = false;
        }
        // Only notices, lines before the head, or nothing at all fell in the function's range.
        if (nFirstPrinted < 0)
            continue;
        CPrintedFunction entry;
        entry.m_function = function;
        entry.m_nListingLine = nFirstPrinted;
        entry.m_strLabel = nameCounts[function.m_strName] > 1 ? OverloadLabel(function, kLabelBytes)
                                                              : function.m_strName;
        ++labelCounts[entry.m_strLabel];
        entry.m_eChange = !bChanged   ? EFunctionChange::None
                          : bAllAdded ? EFunctionChange::Added
                                      : EFunctionChange::Modified;
        printed.push_back(std::move(entry));
    }
    // Overloads whose first types are alike and long are told apart by their last ones.
    for (CPrintedFunction& entry : printed)
    {
        // The counts are not updated as labels change, so every member of a colliding group is
        // rebuilt, not all but the last. Labels short enough to fit come back the same.
        if (labelCounts[entry.m_strLabel] > 1 && nameCounts[entry.m_function.m_strName] > 1)
            entry.m_strLabel = OverloadLabel(entry.m_function, kLabelBytes, true);
    }
    return printed;
}
