#include "core/syntax/FunctionFinder.h"

#include "core/listing/LineArray.h"
#include "core/listing/LineReader.h"
#include "core/syntax/CppLexer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// What a pair of braces stands for.
enum class EScope : std::uint8_t
{
    Namespace, // a namespace or an extern "C" block: namespace scope goes on inside
    Function,  // the body of a function defined at namespace scope
    Other,     // a class, an initialiser, a block inside a function: nothing inside counts
    Member,    // the braces of a member initialiser in a constructor's head
};

constexpr std::uint8_t kCode = 1;    // the line holds code (a directive counts as code)
constexpr std::uint8_t kComment = 2; // the line holds a comment

bool IsIdent(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           u >= 0x80;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Returns whether a byte of class eClass is read as code: neither comment nor literal nor
// directive.
bool IsCodeClass(ESyntaxClass eClass)
{
    return eClass != ESyntaxClass::Comment && eClass != ESyntaxClass::Literal &&
           eClass != ESyntaxClass::Preprocessor;
}

// Returns whether text holds the word at position nPos (not inside a longer identifier).
bool WordAt(std::string_view text, std::size_t nPos, std::string_view word)
{
    return text.substr(nPos, word.size()) == word && (nPos == 0 || !IsIdent(text[nPos - 1])) &&
           (nPos + word.size() >= text.size() || !IsIdent(text[nPos + word.size()]));
}

std::size_t SkipSpaces(std::string_view text, std::size_t nPos)
{
    while (nPos < text.size() && text[nPos] == ' ')
        ++nPos;
    return nPos;
}

// Returns the position after a balanced pair of open/close starting at nPos, or npos.
std::size_t SkipBalanced(std::string_view text, std::size_t nPos, char open, char close)
{
    int nDepth = 0;
    for (; nPos < text.size(); ++nPos)
    {
        if (text[nPos] == open)
            ++nDepth;
        else if (text[nPos] == close && --nDepth == 0)
            return nPos + 1;
    }
    return std::string_view::npos;
}

// Returns the position of the first word of a head, past template<...> and [[...]] prefixes.
std::size_t HeadStart(std::string_view text)
{
    std::size_t nPos = SkipSpaces(text, 0);
    for (;;)
    {
        if (WordAt(text, nPos, "template"))
        {
            const std::size_t nAngle = SkipSpaces(text, nPos + 8);
            if (nAngle >= text.size() || text[nAngle] != '<')
                return nPos;
            const std::size_t nEnd = SkipBalanced(text, nAngle, '<', '>');
            if (nEnd == std::string_view::npos)
                return nPos;
            nPos = SkipSpaces(text, nEnd);
        }
        else if (text.substr(nPos, 2) == "[[")
        {
            const std::size_t nEnd = text.find("]]", nPos);
            if (nEnd == std::string_view::npos)
                return nPos;
            nPos = SkipSpaces(text, nEnd + 2);
        }
        else
            return nPos;
    }
}

// The kind of a head at namespace scope, and the name of a function's.
struct CHeadKind
{
    EScope m_eScope = EScope::Other;
    std::string m_strName;
};

CHeadKind ClassifyHead(std::string_view text)
{
    std::size_t nPos = HeadStart(text);
    for (std::string_view word : {"export", "inline"})
    {
        if (WordAt(text, nPos, word) &&
            WordAt(text, SkipSpaces(text, nPos + word.size()), "namespace"))
            nPos = SkipSpaces(text, nPos + word.size());
    }
    if (WordAt(text, nPos, "namespace"))
        return {EScope::Namespace, {}};
    if (WordAt(text, nPos, "extern"))
    {
        const std::size_t nQuote = SkipSpaces(text, nPos + 6);
        if (text.substr(nQuote, 2) == "\"\"" && SkipSpaces(text, nQuote + 2) == text.size())
            return {EScope::Namespace, {}};
    }
    for (std::string_view word : {"class", "struct", "union", "enum", "typedef", "using"})
    {
        if (WordAt(text, nPos, word))
            return {};
    }

    // The parameter list: the first parenthesis, or the one after an operator's symbol.
    std::size_t nOperator = std::string_view::npos;
    for (std::size_t p = text.find("operator", nPos); p != std::string_view::npos;
         p = text.find("operator", p + 1))
    {
        if (WordAt(text, p, "operator"))
        {
            nOperator = p;
            break;
        }
    }
    std::size_t nBeforeName = nOperator != std::string_view::npos ? nOperator : text.size();
    std::size_t nParen;
    if (nOperator != std::string_view::npos)
    {
        std::size_t nSymbol = SkipSpaces(text, nOperator + 8);
        if (text.substr(nSymbol, 1) == "(")
        {
            const std::size_t nClose = SkipSpaces(text, nSymbol + 1);
            nSymbol = text.substr(nClose, 1) == ")" ? nClose + 1 : nSymbol;
        }
        nParen = text.find('(', nSymbol);
    }
    else
    {
        nParen = text.find('(', nPos);
        nBeforeName = nParen;
    }
    if (nParen == std::string_view::npos)
        return {};
    if (text.substr(nPos, nBeforeName - nPos).find('=') != std::string_view::npos)
        return {};
    // A head wrapped in a macro, "int __NTH (atoi (const char* p))": a list that begins with a
    // name and its own list holds no parameters, so the function is that name.
    if (nOperator == std::string_view::npos)
    {
        std::size_t nInner = SkipSpaces(text, nParen + 1);
        std::size_t nInnerEnd = nInner;
        while (nInnerEnd < text.size() && (IsIdent(text[nInnerEnd]) || text[nInnerEnd] == ':'))
            ++nInnerEnd;
        const std::size_t nInnerParen = SkipSpaces(text, nInnerEnd);
        if (nInnerEnd > nInner && nInnerParen < text.size() && text[nInnerParen] == '(' &&
            SkipBalanced(text, nParen, '(', ')') ==
                SkipSpaces(text, SkipBalanced(text, nInnerParen, '(', ')')) + 1)
        {
            nPos = nInner;
            nParen = nInnerParen;
        }
    }

    // The name: the qualified identifier before the list (or before "operator").
    std::size_t nEnd = nOperator != std::string_view::npos ? nOperator : nParen;
    while (nEnd > nPos && text[nEnd - 1] == ' ')
        --nEnd;
    std::size_t nBegin = nEnd;
    while (nBegin > nPos)
    {
        const char c = text[nBegin - 1];
        if (IsIdent(c) || c == ':' || c == '~')
            --nBegin;
        else if (c == '>')
        {
            // Template arguments of a qualifier: CList<T>::Add.
            int nDepth = 0;
            std::size_t k = nBegin;
            while (k > nPos)
            {
                --k;
                if (text[k] == '>')
                    ++nDepth;
                else if (text[k] == '<' && --nDepth == 0)
                    break;
            }
            if (nDepth != 0)
                break;
            nBegin = k;
        }
        else
            break;
    }
    std::string strName(
        text.substr(nBegin, nOperator != std::string_view::npos ? nParen - nBegin : nEnd - nBegin));
    while (!strName.empty() && strName.back() == ' ')
        strName.pop_back();
    if (strName.empty())
        strName.push_back('?');
    return {EScope::Function, std::move(strName)};
}

// The text at namespace scope since the last ";", "{" or "}": the head of whatever a brace
// opens. Literals are kept as empty pairs of quotes, blanks and comments as one space.
struct CHead
{
    std::string m_strText;
    int m_nLine = 0;
    int m_nParen = 0;
    bool m_bParamsClosed = false;
    bool m_bMemberInit = false;

    void Clear()
    {
        m_strText.clear();
        m_nLine = 0;
        m_nParen = 0;
        m_bParamsClosed = false;
        m_bMemberInit = false;
    }
    void Add(char c, int nLine)
    {
        if (m_strText.empty())
            m_nLine = nLine;
        m_strText += c;
    }
    // Adds the bytes of run, as Add adds them one by one.
    void Append(std::string_view run, int nLine)
    {
        if (m_strText.empty())
            m_nLine = nLine;
        m_strText += run;
    }
    void Space()
    {
        if (!m_strText.empty() && m_strText.back() != ' ')
            m_strText += ' ';
    }
};
} // namespace

namespace
{
// What a line of code holds that the finder looks at, when it can be read without the lexer.
struct CLineScan
{
    bool m_bPlain = true;  // no quote, apostrophe, slash or backslash: nothing the lexer classes
                           // as a comment or a literal, and nothing left open for the next line
    bool m_bBrace = false; // a brace
    std::size_t m_nLastSemicolon = std::string_view::npos;
};

constexpr std::uint8_t kScanLexed = 1; // a byte that only the lexer can read
constexpr std::uint8_t kScanBrace = 2;
constexpr std::uint8_t kScanSemicolon = 4;

constexpr std::array<std::uint8_t, 256> MakeScanTable()
{
    std::array<std::uint8_t, 256> table{};
    for (char c : {'"', '\'', '/', '\\'})
        table[static_cast<unsigned char>(c)] = kScanLexed;
    table['{'] = table['}'] = kScanBrace;
    table[';'] = kScanSemicolon;
    return table;
}
constexpr std::array<std::uint8_t, 256> kScanBytes = MakeScanTable();

// The bytes that do more to a head at namespace scope than being added to it: blanks, braces,
// parentheses, semicolons and colons.
constexpr std::array<bool, 256> MakeHeadStops()
{
    std::array<bool, 256> table{};
    for (char c : {' ', '\t', '\r', '\f', '\v', '{', '}', '(', ')', ';', ':'})
        table[static_cast<unsigned char>(c)] = true;
    return table;
}
constexpr std::array<bool, 256> kHeadStops = MakeHeadStops();

// Scans the bytes of line from nFrom one by one into scan; false at a byte only the lexer reads.
bool ScanBytes(std::string_view line, std::size_t nFrom, CLineScan& scan)
{
    for (std::size_t i = nFrom; i < line.size(); ++i)
    {
        const std::uint8_t nKind = kScanBytes[static_cast<unsigned char>(line[i])];
        if (nKind == 0)
            continue;
        if (nKind == kScanLexed)
            return false;
        if (nKind == kScanBrace)
            scan.m_bBrace = true;
        else
            scan.m_nLastSemicolon = i;
    }
    return true;
}

// Returns what the line holds; m_bPlain false stops the scan at the first byte only the lexer
// reads. Sixteen bytes at a time where there is SSE2, the last sixteen of the line read over
// those before them rather than past its end.
CLineScan ScanLine(std::string_view line)
{
    CLineScan scan;
    const std::size_t n = line.size();
#if defined(__SSE2__)
    if (n >= 16)
    {
        const char* const p = line.data();
        for (std::size_t i = 0;; i += 16)
        {
            const std::size_t nAt = std::min(i, n - 16);
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + nAt));
            const __m128i lexed =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')),
                                          _mm_cmpeq_epi8(v, _mm_set1_epi8('\''))),
                             _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('/')),
                                          _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))));
            const __m128i brace = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('{')),
                                               _mm_cmpeq_epi8(v, _mm_set1_epi8('}')));
            // The bytes before i were read already.
            const unsigned nNew = 0xFFFFU << (i - nAt);
            if ((static_cast<unsigned>(_mm_movemask_epi8(lexed)) & nNew) != 0)
            {
                scan.m_bPlain = false;
                return scan;
            }
            if ((static_cast<unsigned>(_mm_movemask_epi8(brace)) & nNew) != 0)
                scan.m_bBrace = true;
            const unsigned nSemicolons =
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(';')))) &
                nNew;
            if (nSemicolons != 0)
                scan.m_nLastSemicolon =
                    nAt + 31 - static_cast<std::size_t>(std::countl_zero(nSemicolons));
            if (nAt + 16 >= n)
                return scan;
        }
    }
#endif
    scan.m_bPlain = ScanBytes(line, 0, scan);
    return scan;
}

// The finder's pass over lines that pfnNext gives one by one (false after the last). A line of
// code from a clear state that holds no quote, apostrophe, slash or backslash and starts no
// directive is read without the lexer: all its bytes are code, and it leaves the state clear.
// With bClassEveryLine, every line is classed by the lexer and read byte by byte.
template <bool bClassEveryLine, class TNext>
std::vector<CSourceFunction> FindFunctions(std::size_t nLinesHint, TNext&& pfnNext)
{
    std::vector<CSourceFunction> functions;
    std::vector<std::uint8_t> lineFlags(nLinesHint + 2, 0);
    std::vector<EScope> scopes;
    std::vector<ESyntaxClass> classes;
    CCppLexer lexer;
    CLexState state;
    CHead head;
    CSourceFunction open; // the function whose body is open
    char cPrevious = 0;   // the last character added to the head
    auto atNamespaceScope = [&] { return scopes.empty() || scopes.back() == EScope::Namespace; };

    // Reads byte i of line, of class eClass (pClasses: the line's classes, or null when they
    // are all code), on line nLine.
    auto step = [&](std::string_view line, std::size_t i, ESyntaxClass eClass, bool bDirective,
                    const ESyntaxClass* pClasses, int nLine)
    {
        const char c = line[i];
        if (eClass == ESyntaxClass::Comment || IsSpace(c))
        {
            if (atNamespaceScope())
                head.Space();
            return;
        }
        if (bDirective || eClass == ESyntaxClass::Preprocessor)
            return;
        if (eClass == ESyntaxClass::Literal)
        {
            // A literal is kept in the head as an empty pair of quotes, once.
            if (atNamespaceScope() && (i == 0 || pClasses[i - 1] != ESyntaxClass::Literal))
            {
                head.Add('"', nLine);
                head.Add('"', nLine);
                cPrevious = '"';
            }
            return;
        }

        if (c == '{')
        {
            if (!atNamespaceScope())
            {
                scopes.push_back(scopes.back() == EScope::Member ? EScope::Member : EScope::Other);
                return;
            }
            CHeadKind kind = ClassifyHead(head.m_strText);
            if (kind.m_eScope == EScope::Function && head.m_bMemberInit &&
                (IsIdent(cPrevious) || cPrevious == '>'))
            {
                scopes.push_back(EScope::Member);
                return;
            }
            if (kind.m_eScope == EScope::Function)
                open = {0, head.m_nLine != 0 ? head.m_nLine : nLine, 0, std::move(kind.m_strName)};
            scopes.push_back(kind.m_eScope);
            head.Clear();
            cPrevious = 0;
            return;
        }
        if (c == '}')
        {
            if (scopes.empty())
                return;
            const EScope closed = scopes.back();
            scopes.pop_back();
            if (closed == EScope::Function)
            {
                open.m_nLastLine = nLine;
                functions.push_back(std::move(open));
                open = {};
            }
            if (atNamespaceScope())
            {
                if (closed == EScope::Member)
                {
                    cPrevious = '}';
                    head.Add('}', nLine);
                }
                else
                {
                    head.Clear();
                    cPrevious = 0;
                }
            }
            return;
        }
        if (!atNamespaceScope())
            return;
        if (c == ';')
        {
            head.Clear();
            cPrevious = 0;
            return;
        }
        if (c == '(')
            ++head.m_nParen;
        else if (c == ')' && head.m_nParen > 0 && --head.m_nParen == 0)
            head.m_bParamsClosed = true;
        else if (c == ':' && head.m_nParen == 0 && head.m_bParamsClosed && cPrevious != ':' &&
                 (i + 1 >= line.size() || line[i + 1] != ':'))
            head.m_bMemberInit = true;
        head.Add(c, nLine);
        cPrevious = c;
    };

    // Reads line from byte i on (pClasses and bDirective as for step). Outside namespace scope
    // only the braces of code count; at namespace scope a comment reads as one blank, and a
    // directive as nothing: the blank it may add was added at the start of the line.
    auto readLine = [&](std::string_view line, std::size_t i, const ESyntaxClass* pClasses,
                        bool bDirective, int nLine)
    {
        if (bDirective)
            return;
        const std::size_t n = line.size();
        while (i < n)
        {
            if (!atNamespaceScope())
            {
                while (i < n && ((line[i] != '{' && line[i] != '}') ||
                                 (pClasses != nullptr && !IsCodeClass(pClasses[i]))))
                    ++i;
                if (i >= n)
                    return;
            }
            else if (pClasses != nullptr && pClasses[i] == ESyntaxClass::Comment)
            {
                head.Space();
                while (++i < n && pClasses[i] == ESyntaxClass::Comment)
                {
                }
                continue;
            }
            else
            {
                // A run of code bytes that change nothing but the head is added at once.
                std::size_t j = i;
                while (j < n && !kHeadStops[static_cast<unsigned char>(line[j])] &&
                       (pClasses == nullptr || IsCodeClass(pClasses[j])))
                    ++j;
                if (j > i)
                {
                    head.Append(line.substr(i, j - i), nLine);
                    cPrevious = line[j - 1];
                    i = j;
                    continue;
                }
            }
            step(line, i, pClasses != nullptr ? pClasses[i] : ESyntaxClass::Plain, bDirective,
                 pClasses, nLine);
            ++i;
        }
    };

    std::string_view line;
    int nLine = 0;
    while (pfnNext(line))
    {
        ++nLine;
        if (static_cast<std::size_t>(nLine) >= lineFlags.size())
            lineFlags.resize(static_cast<std::size_t>(nLine) + 1, 0);
        std::uint8_t& flags = lineFlags[static_cast<std::size_t>(nLine)];
        std::size_t nFirstByte = 0;
        while (nFirstByte < line.size() && IsSpace(line[nFirstByte]))
            ++nFirstByte;
        if (atNamespaceScope())
            head.Space();
        if (!bClassEveryLine && state.IsClear())
        {
            if (nFirstByte == line.size())
                continue; // blanks only: nothing to read
            const CLineScan scan = line[nFirstByte] == '#' || line[nFirstByte] == '%'
                                       ? CLineScan{false}
                                       : ScanLine(line);
            if (scan.m_bPlain)
            {
                flags = kCode;
                std::size_t nFrom = 0;
                if (!scan.m_bBrace)
                {
                    // No scope opens or closes: outside namespace scope nothing counts, and
                    // at namespace scope the head starts again after the last semicolon.
                    if (!atNamespaceScope())
                        continue;
                    if (scan.m_nLastSemicolon != std::string_view::npos)
                    {
                        head.Clear();
                        cPrevious = 0;
                        nFrom = scan.m_nLastSemicolon + 1;
                    }
                }
                readLine(line, nFrom, nullptr, false, nLine);
                continue;
            }
        }

        classes.resize(line.size());
        const bool bContinuesDirective = (state.m_nFlags & CLexState::Directive) != 0;
        state = lexer.Classify(state, line, classes.data());
        // Nothing of a directive counts, not even its literals ("#include <x>").
        const bool bDirective =
            bContinuesDirective ||
            (nFirstByte < line.size() && classes[nFirstByte] == ESyntaxClass::Preprocessor);
        if constexpr (bClassEveryLine)
        {
            for (std::size_t i = 0; i < line.size(); ++i)
            {
                if (classes[i] == ESyntaxClass::Comment)
                    flags |= kComment;
                else if (!IsSpace(line[i]))
                    flags |= kCode;
                step(line, i, classes[i], bDirective, classes.data(), nLine);
            }
        }
        else
        {
            // A comment somewhere; code: a byte that is neither blank nor comment.
            if (std::memchr(classes.data(), static_cast<int>(ESyntaxClass::Comment), line.size()) !=
                nullptr)
                flags |= kComment;
            for (std::size_t i = nFirstByte; i < line.size(); ++i)
            {
                if (classes[i] != ESyntaxClass::Comment && !IsSpace(line[i]))
                {
                    flags |= kCode;
                    break;
                }
            }
            readLine(line, 0, classes.data(), bDirective, nLine);
        }
    }

    // The comment block just above each head.
    for (CSourceFunction& function : functions)
    {
        int nFirst = function.m_nHeadLine;
        while (nFirst > 1 && lineFlags[static_cast<std::size_t>(nFirst - 1)] == kComment)
            --nFirst;
        function.m_nFirstLine = nFirst;
    }
    return functions;
}
} // namespace

std::vector<CSourceFunction> FindSourceFunctions(std::string_view source)
{
    CLineReader reader(source);
    return FindFunctions<false>(CLineReader::CountLinesAtMost(source),
                                [&](std::string_view& line) { return reader.ReadString(line); });
}

std::vector<CSourceFunction> FindListingFunctions(const CLineArray& lines)
{
    // The file's pages of the lines read are let go now and then, so that a large mapped file
    // is not held resident whole.
    constexpr int kReleaseLines = 1 << 16;
    int i = 0;
    std::string strLine;
    return FindFunctions<false>(static_cast<std::size_t>(lines.GetSize()),
                                [&](std::string_view& line)
                                {
                                    if (i >= lines.GetSize())
                                        return false;
                                    if (i % kReleaseLines == 0 && i > 0)
                                        lines.ReleaseResident(i - kReleaseLines, i);
                                    line = lines.Read(i++, strLine);
                                    return true;
                                });
}

std::vector<CSourceFunction> FindSourceFunctionsClassingEveryLine(std::string_view source)
{
    CLineReader reader(source);
    return FindFunctions<true>(CLineReader::CountLinesAtMost(source),
                               [&](std::string_view& line) { return reader.ReadString(line); });
}
