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

constexpr std::uint8_t kCode = 1;      // the line holds code (a directive counts as code)
constexpr std::uint8_t kComment = 2;   // the line holds a comment
constexpr std::uint8_t kInComment = 4; // the line begins inside a comment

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

// The kind of a head at namespace scope, and the name and parameters of a function's.
struct CHeadKind
{
    EScope m_eScope = EScope::Other;
    std::string m_strName;
    std::string m_strParameters;
};

// Returns whether word, before a parenthesised list, stands for an attribute or a specifier
// whose list holds no parameters.
bool IsAttributeWord(std::string_view word)
{
    if (word.size() < 3 || (word[0] != '_' && word[0] != 'a' && word[0] != 'n' && word[0] != 't' &&
                            word[0] != 'd' && word[0] != 's'))
        return false;
    for (std::string_view known :
         {"__attribute__", "__attribute", "__declspec", "alignas", "_Alignas", "__asm__", "__asm",
          "asm", "noexcept", "throw", "decltype", "__typeof__", "typeof", "sizeof"})
    {
        if (word == known)
            return true;
    }
    return false;
}

// Returns whether word is written as a macro's name: capitals, digits and underscores with a
// capital among them.
bool IsMacroWord(std::string_view word)
{
    bool bCapital = false;
    for (char c : word)
    {
        if (c >= 'A' && c <= 'Z')
            bCapital = true;
        else if (!(c >= '0' && c <= '9') && c != '_')
            return false;
    }
    return bCapital;
}

// Returns the identifier that ends just before position nEnd (spaces skipped), or empty.
std::string_view WordBefore(std::string_view text, std::size_t nBegin, std::size_t nEnd)
{
    while (nEnd > nBegin && text[nEnd - 1] == ' ')
        --nEnd;
    std::size_t nWord = nEnd;
    while (nWord > nBegin && IsIdent(text[nWord - 1]))
        --nWord;
    return text.substr(nWord, nEnd - nWord);
}

// Returns the position of the parenthesis that opens the parameter list of a head, from nPos
// on: the first list at depth 0 that follows no attribute word, nor a macro's name when a
// named list comes after it (REDIS_NO_SANITIZE("x") int f(void), JEMALLOC_ALIGNED(64) ...).
std::size_t FindParameterList(std::string_view text, std::size_t nPos)
{
    std::size_t nCandidate = std::string_view::npos;
    bool bCandidateMacro = false;
    for (std::size_t p = text.find('(', nPos); p != std::string_view::npos;)
    {
        const std::string_view word = WordBefore(text, nPos, p);
        if (nCandidate != std::string_view::npos)
        {
            // A list after a macro's: the macro's was a prefix when this one follows a name
            // (not an attribute word, as in "F(x) noexcept(true)").
            if (!bCandidateMacro || word.empty() || IsAttributeWord(word))
                return nCandidate;
            nCandidate = std::string_view::npos;
        }
        if (!IsAttributeWord(word))
        {
            nCandidate = p;
            bCandidateMacro = IsMacroWord(word);
        }
        const std::size_t nClose = SkipBalanced(text, p, '(', ')');
        if (nClose == std::string_view::npos)
            break;
        p = text.find('(', nClose);
    }
    return nCandidate;
}

// Returns whether the head holds an "=" at depth 0 between nBegin and nEnd, other than in a
// comparison: the head of an initialiser, never of a function.
bool HasAssignment(std::string_view text, std::size_t nBegin, std::size_t nEnd)
{
    // Most heads hold no "=" at all.
    const std::size_t nFirst = text.find('=', nBegin);
    if (nFirst >= nEnd)
        return false;
    int nDepth = 0;
    for (std::size_t i = nBegin; i < nEnd; ++i)
    {
        const char c = text[i];
        if (c == '(' || c == '[')
            ++nDepth;
        else if ((c == ')' || c == ']') && nDepth > 0)
            --nDepth;
        else if (c == '=' && nDepth == 0)
        {
            const char cBefore = i > 0 ? text[i - 1] : ' ';
            const bool bComparison = cBefore == '=' || cBefore == '!' || cBefore == '<' ||
                                     cBefore == '>' || (i + 1 < nEnd && text[i + 1] == '=');
            if (!bComparison)
                return true;
        }
    }
    return false;
}

// Returns whether a head that begins with class, struct, union or enum (the keyword ending at
// nAfter) is a function returning such a type ("struct state *ReadState(void)"): a list comes
// after two names or a pointer, and no base clause before it.
bool IsTypeReturningHead(std::string_view text, std::size_t nAfter)
{
    const std::size_t nParen = text.find('(', nAfter);
    if (nParen == std::string_view::npos)
        return false;
    int nWords = 0;
    bool bPointer = false;
    for (std::size_t i = nAfter; i < nParen; ++i)
    {
        const char c = text[i];
        if (c == ':')
        {
            if (i + 1 < nParen && text[i + 1] == ':')
                ++i;
            else
                return false;
        }
        else if (c == '*' || c == '&')
            bPointer = true;
        else if (IsIdent(c) && !IsIdent(text[i - 1]))
            ++nWords;
    }
    return nWords >= 2 || (bPointer && nWords >= 1);
}

// Returns what the head of a brace at namespace scope opens; a function's parameter text too
// when bParameters.
CHeadKind ClassifyHead(std::string_view text, bool bParameters)
{
    std::size_t nPos = HeadStart(text);
    for (std::string_view word : {"export", "inline"})
    {
        if (WordAt(text, nPos, word) &&
            WordAt(text, SkipSpaces(text, nPos + word.size()), "namespace"))
            nPos = SkipSpaces(text, nPos + word.size());
    }
    if (WordAt(text, nPos, "namespace"))
        return {EScope::Namespace, {}, {}};
    // Macros without a list before a namespace ("_GLIBCXX_BEGIN_NAMESPACE_VERSION namespace
    // __detail", the first one standing for a namespace opened in a header).
    for (std::size_t p = text.find("namespace", nPos); p != std::string_view::npos;
         p = text.find("namespace", p + 1))
    {
        if (!WordAt(text, p, "namespace"))
            continue;
        if (std::all_of(text.begin() + static_cast<std::ptrdiff_t>(nPos),
                        text.begin() + static_cast<std::ptrdiff_t>(p),
                        [](char c) { return IsIdent(c) || c == ' '; }))
            return {EScope::Namespace, {}, {}};
        break;
    }
    if (WordAt(text, nPos, "extern"))
    {
        const std::size_t nQuote = SkipSpaces(text, nPos + 6);
        if (text.substr(nQuote, 2) == "\"\"" && SkipSpaces(text, nQuote + 2) == text.size())
            return {EScope::Namespace, {}, {}};
    }
    for (std::string_view word : {"typedef", "using"})
    {
        if (WordAt(text, nPos, word))
            return {};
    }
    for (std::string_view word : {"class", "struct", "union", "enum"})
    {
        if (WordAt(text, nPos, word) && !IsTypeReturningHead(text, nPos + word.size()))
            return {};
    }

    // The parameter list: the first parenthesis, or the one after an operator's symbol.
    std::size_t nOperator = std::string_view::npos;
    for (std::size_t p = text.find("operator", nPos); p != std::string_view::npos;
         p = text.find("operator", p + 1))
    {
        // An operator named in a macro's arguments ("DEFINE(operator+=, plus)") names nothing.
        if (WordAt(text, p, "operator") &&
            std::count(text.begin() + static_cast<std::ptrdiff_t>(nPos),
                       text.begin() + static_cast<std::ptrdiff_t>(p),
                       '(') == std::count(text.begin() + static_cast<std::ptrdiff_t>(nPos),
                                          text.begin() + static_cast<std::ptrdiff_t>(p), ')'))
        {
            nOperator = p;
            break;
        }
    }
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
        if (nParen == std::string_view::npos || HasAssignment(text, nPos, nOperator))
            return {};
    }
    else
    {
        nParen = FindParameterList(text, nPos);
        if (nParen == std::string_view::npos || HasAssignment(text, nPos, text.size()))
            return {};
    }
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
    std::string strName;
    if (nOperator != std::string_view::npos)
    {
        // A qualifier is the operator's class ("CPoint::"), never the return type before it.
        const std::string_view qualifier = text.substr(nBegin, nEnd - nBegin);
        if (qualifier.ends_with("::"))
            strName = qualifier;
        strName += text.substr(nOperator, nParen - nOperator);
    }
    else
        strName = text.substr(nBegin, nEnd - nBegin);
    while (!strName.empty() && strName.back() == ' ')
        strName.pop_back();
    if (strName.empty())
        strName.push_back('?');
    // The parameters: the list's text between its parentheses, blanks trimmed.
    std::string strParameters;
    const std::size_t nClose =
        bParameters ? SkipBalanced(text, nParen, '(', ')') : std::string_view::npos;
    if (nClose != std::string_view::npos)
    {
        std::size_t nFirst = SkipSpaces(text, nParen + 1);
        std::size_t nLast = nClose - 1;
        while (nLast > nFirst && text[nLast - 1] == ' ')
            --nLast;
        strParameters.assign(text.substr(nFirst, nLast - nFirst));
    }
    return {EScope::Function, std::move(strName), std::move(strParameters)};
}

// Returns the end of the parameter list of a head whose next ";" may end a parameter
// declaration of an old-style definition ("int f(a, b) int a; {"), or npos: its list holds
// only names and commas, a declaration that names a type follows it, and nothing is assigned.
std::size_t OldStyleListEnd(std::string_view text)
{
    const std::size_t nStart = HeadStart(text);
    const std::size_t nParen = FindParameterList(text, nStart);
    if (nParen == std::string_view::npos || WordBefore(text, nStart, nParen).empty())
        return std::string_view::npos;
    const std::size_t nClose = SkipBalanced(text, nParen, '(', ')');
    if (nClose == std::string_view::npos)
        return std::string_view::npos;
    bool bName = false;
    int nWords = 0; // the names of the parameter being read: one each
    for (std::size_t i = nParen + 1; i + 1 < nClose; ++i)
    {
        const char c = text[i];
        if (IsIdent(c))
        {
            if (!IsIdent(text[i - 1]) && ++nWords > 1)
                return std::string_view::npos;
            bName = true;
        }
        else if (c == ',')
            nWords = 0;
        else if (c != ' ')
            return std::string_view::npos;
    }
    const std::size_t nDeclaration = SkipSpaces(text, nClose);
    if (!bName || nDeclaration >= text.size() || !IsIdent(text[nDeclaration]) ||
        HasAssignment(text, nStart, text.size()))
        return std::string_view::npos;
    return nClose;
}

// The text at namespace scope since the last ";", "{" or "}": the head of whatever a brace
// opens. Literals are kept as empty pairs of quotes, blanks and comments as one space. After
// the parameter list of an old-style definition, the head goes on over the ";" of its
// parameter declarations: m_nListEnd ends the list, and the segment since the last ";" is
// what follows, read as a head of its own when a brace comes after a declaration of
// something else.
struct CHead
{
    std::string m_strText;
    int m_nLine = 0;
    int m_nParen = 0;
    bool m_bParamsClosed = false;
    bool m_bMemberInit = false;
    bool m_bWordAfterList = false;              // a name follows the closed parameter list
    std::size_t m_nListEnd = std::string::npos; // the end of an old-style parameter list
    std::size_t m_nSegment = 0;                 // where the text since the last ";" begins
    int m_nSegmentLine = 0;                     // the line of the segment's first byte

    void Clear()
    {
        m_strText.clear();
        m_nLine = 0;
        m_nParen = 0;
        m_bParamsClosed = false;
        m_bMemberInit = false;
        m_bWordAfterList = false;
        m_nListEnd = std::string::npos;
        m_nSegment = 0;
        m_nSegmentLine = 0;
    }
    void Add(char c, int nLine)
    {
        if (m_strText.size() == m_nSegment)
            Begin(nLine);
        if (m_bParamsClosed && m_nParen == 0 && IsIdent(c))
            m_bWordAfterList = true;
        m_strText += c;
    }
    // Adds the bytes of run, as Add adds them one by one.
    void Append(std::string_view run, int nLine)
    {
        if (m_strText.size() == m_nSegment)
            Begin(nLine);
        if (m_bParamsClosed && m_nParen == 0 && !m_bWordAfterList)
            m_bWordAfterList = std::any_of(run.begin(), run.end(), IsIdent);
        m_strText += run;
    }
    void Space()
    {
        if (!m_strText.empty() && m_strText.back() != ' ')
            m_strText += ' ';
    }
    // Starts a segment after a parameter declaration's ";".
    void NextSegment()
    {
        Space();
        m_nSegment = m_strText.size();
        m_nSegmentLine = 0;
        m_nParen = 0;
        m_bParamsClosed = false;
        m_bMemberInit = false;
        m_bWordAfterList = false;
    }
    // Returns whether the segment since the last ";" holds nothing but blanks.
    bool SegmentEmpty() const
    {
        return m_strText.find_first_not_of(' ', m_nSegment) == std::string::npos;
    }
    // Keeps the segment alone, as the head of what follows.
    void KeepSegment()
    {
        m_strText.erase(0, m_nSegment);
        m_nLine = m_nSegmentLine;
        m_nListEnd = std::string::npos;
        m_nSegment = 0;
    }

private:
    void Begin(int nLine)
    {
        if (m_strText.empty())
            m_nLine = nLine;
        m_nSegmentLine = nLine;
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
    bool m_bClose = false; // a closing parenthesis
    std::size_t m_nLastSemicolon = std::string_view::npos;
};

constexpr std::uint8_t kScanLexed = 1; // a byte that only the lexer can read
constexpr std::uint8_t kScanBrace = 2;
constexpr std::uint8_t kScanSemicolon = 4;
constexpr std::uint8_t kScanClose = 8;

constexpr std::array<std::uint8_t, 256> MakeScanTable()
{
    std::array<std::uint8_t, 256> table{};
    for (char c : {'"', '\'', '/', '\\'})
        table[static_cast<unsigned char>(c)] = kScanLexed;
    table['{'] = table['}'] = kScanBrace;
    table[';'] = kScanSemicolon;
    table[')'] = kScanClose;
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
        else if (nKind == kScanClose)
            scan.m_bClose = true;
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
            if ((static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(')')))) &
                 nNew) != 0)
                scan.m_bClose = true;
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

// Reads the ";" that ends a declaration at namespace scope: the head starts again, but for the
// parameter declarations of an old-style definition, over which it goes on while each reads as
// a declaration. Out of line, as it is seldom more than a few stores.
[[gnu::noinline]] void EndDeclaration(CHead& head)
{
    if (head.m_nListEnd != std::string::npos)
    {
        if (head.SegmentEmpty() ||
            HasAssignment(head.m_strText, head.m_nSegment, head.m_strText.size()))
            head.Clear();
        else
            head.NextSegment();
    }
    else if (head.m_bWordAfterList && head.m_nParen == 0 &&
             (head.m_nListEnd = OldStyleListEnd(head.m_strText)) != std::string::npos)
        head.NextSegment();
    else
        head.Clear();
}

// Reads the "{" after an old-style head: returns true when it opens the definition's body (or
// what the head's list stands for), pushed on scopes with the function in open; false when a
// declaration of something else came between, the head being that segment alone then.
[[gnu::noinline]] bool OpenOldStyleBody(CHead& head, CSourceFunction& open,
                                        std::vector<EScope>& scopes, bool bParameters)
{
    if (!head.SegmentEmpty())
    {
        head.KeepSegment();
        return false;
    }
    CHeadKind kind =
        ClassifyHead(std::string_view(head.m_strText).substr(0, head.m_nListEnd), bParameters);
    if (kind.m_eScope == EScope::Function)
        open = {0, head.m_nLine, 0, std::move(kind.m_strName), std::move(kind.m_strParameters)};
    scopes.push_back(kind.m_eScope);
    head.Clear();
    return true;
}

// Returns whether a ")" of line is followed, past blanks, by a name: what begins the parameter
// declarations of an old-style definition.
bool CloseBeforeWord(std::string_view line)
{
    for (std::size_t i = line.find(')'); i != std::string_view::npos; i = line.find(')', i + 1))
    {
        std::size_t j = i + 1;
        while (j < line.size() && IsSpace(line[j]))
            ++j;
        if (j < line.size() && IsIdent(line[j]))
            return true;
    }
    return false;
}

// The finder's pass over lines that pfnNext gives one by one (false after the last). A line of
// code from a clear state that holds no quote, apostrophe, slash or backslash and starts no
// directive is read without the lexer: all its bytes are code, and it leaves the state clear.
// With bClassEveryLine, every line is classed by the lexer and read byte by byte.
// Flattened: the helpers it calls on every line and head (CHead, ClassifyHead, ScanLine) are
// past what the compiler inlines by itself in a function this size, and called apart they
// cost a third more time on a source of small functions.
template <bool bClassEveryLine, bool bParameters = false, class TNext>
[[gnu::flatten]] std::vector<CSourceFunction> FindFunctions(std::size_t nLinesHint, TNext&& pfnNext)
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

    // The conditionals open around the line. Each branch of an #if is read from the state the
    // #if found, and the state after its #endif is the one its first branch left: a brace
    // written in each branch opens one scope, and the definitions of every branch are found.
    struct CState
    {
        std::vector<EScope> m_scopes;
        CHead m_head;
        CSourceFunction m_open;
        char m_cPrevious = 0;
    };
    struct CConditional
    {
        CState m_atIf;
        CState m_afterFirst;
        bool m_bLater = false; // past the first branch
        int m_nBranchLine = 0; // the line of the directive that began the branch
    };
    std::vector<CConditional> conditionals;
    std::size_t nConditionals = 0; // the open ones, at the front of conditionals
    auto save = [&](CState& to)
    {
        to.m_scopes = scopes;
        to.m_head = head;
        to.m_open = open;
        to.m_cPrevious = cPrevious;
    };
    auto restore = [&](const CState& from)
    {
        scopes = from.m_scopes;
        head = from.m_head;
        open = from.m_open;
        cPrevious = from.m_cPrevious;
    };
    // Returns whether a body whose head is on line nHead was open when the branch being read
    // began, past a first branch that read its end already.
    auto closedInFirstBranch = [&](int nHead)
    {
        for (std::size_t k = nConditionals; k-- > 0;)
        {
            if (conditionals[k].m_bLater)
                return nHead < conditionals[k].m_nBranchLine;
        }
        return false;
    };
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
            // Braces in a parenthesis of the head: a default argument's "T{ }", a lambda
            // given to a macro; part of the head, as a constructor's member initialisers.
            if (atNamespaceScope() && head.m_nParen > 0)
            {
                scopes.push_back(EScope::Member);
                return;
            }
            if (!atNamespaceScope())
            {
                scopes.push_back(scopes.back() == EScope::Member ? EScope::Member : EScope::Other);
                return;
            }
            if (head.m_nListEnd != std::string::npos &&
                OpenOldStyleBody(head, open, scopes, bParameters))
            {
                cPrevious = 0;
                return;
            }
            CHeadKind kind = ClassifyHead(head.m_strText, bParameters);
            if (kind.m_eScope == EScope::Function && head.m_bMemberInit &&
                (IsIdent(cPrevious) || cPrevious == '>'))
            {
                scopes.push_back(EScope::Member);
                return;
            }
            if (kind.m_eScope == EScope::Function)
                open = {0, head.m_nLine != 0 ? head.m_nLine : nLine, 0, std::move(kind.m_strName),
                        std::move(kind.m_strParameters)};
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
                if (!closedInFirstBranch(open.m_nHeadLine))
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
            EndDeclaration(head);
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

    auto readDirective = [&](std::string_view line, std::size_t nFirstByte, int nLine)
    {
        std::size_t i = nFirstByte + (line[nFirstByte] == '%' ? 2 : 1);
        while (i < line.size() && IsSpace(line[i]))
            ++i;
        std::size_t nEnd = i;
        while (nEnd < line.size() && IsIdent(line[nEnd]))
            ++nEnd;
        const std::string_view word = line.substr(i, nEnd - i);
        if (word == "if" || word == "ifdef" || word == "ifndef")
        {
            if (nConditionals == conditionals.size())
                conditionals.emplace_back();
            CConditional& conditional = conditionals[nConditionals++];
            save(conditional.m_atIf);
            conditional.m_bLater = false;
        }
        else if (word.starts_with("el") && nConditionals > 0)
        {
            CConditional& conditional = conditionals[nConditionals - 1];
            if (!conditional.m_bLater)
                save(conditional.m_afterFirst);
            conditional.m_bLater = true;
            conditional.m_nBranchLine = nLine;
            restore(conditional.m_atIf);
        }
        else if (word == "endif" && nConditionals > 0)
        {
            CConditional& conditional = conditionals[--nConditionals];
            if (conditional.m_bLater)
                restore(conditional.m_afterFirst);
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
                    // at namespace scope the head starts again after the last semicolon,
                    // unless a parameter list closed before the line or a name follows a ")"
                    // on it (an old-style definition's declarations may follow).
                    if (!atNamespaceScope())
                        continue;
                    if (scan.m_nLastSemicolon != std::string_view::npos &&
                        head.m_nListEnd == std::string::npos && !head.m_bParamsClosed &&
                        (!scan.m_bClose || !CloseBeforeWord(line)))
                    {
                        // A head holds nothing but its text: an empty one is clear already.
                        if (!head.m_strText.empty())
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
        // A line that begins inside a comment belongs to it, blank or not.
        if (state.m_eOpen == CLexState::BlockComment || state.m_eOpen == CLexState::LineComment)
            flags |= kComment | kInComment;
        state = lexer.Classify(state, line, classes.data());
        // Nothing of a directive counts, not even its literals ("#include <x>").
        const bool bOpensDirective = !bContinuesDirective && nFirstByte < line.size() &&
                                     classes[nFirstByte] == ESyntaxClass::Preprocessor;
        const bool bDirective = bContinuesDirective || bOpensDirective;
        if (bOpensDirective)
            readDirective(line, nFirstByte, nLine);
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

    // A definition of a later branch was found before one whose body closed after the #endif.
    if (!std::is_sorted(functions.begin(), functions.end(),
                        [](const CSourceFunction& a, const CSourceFunction& b)
                        { return a.m_nHeadLine < b.m_nHeadLine; }))
        std::stable_sort(functions.begin(), functions.end(),
                         [](const CSourceFunction& a, const CSourceFunction& b)
                         { return a.m_nHeadLine < b.m_nHeadLine; });

    // The comment block just above each head: whole comments, a block comment from the line
    // of its "/*" (its blank lines included), never the end of one that begins after code.
    for (CSourceFunction& function : functions)
    {
        int nFirst = function.m_nHeadLine;
        while (nFirst > 1 &&
               (lineFlags[static_cast<std::size_t>(nFirst - 1)] & (kCode | kComment)) == kComment)
            --nFirst;
        while (nFirst < function.m_nHeadLine &&
               (lineFlags[static_cast<std::size_t>(nFirst)] & kInComment) != 0)
            ++nFirst;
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

std::vector<CSourceFunction> FindSourceFunctionsWithParameters(std::string_view source)
{
    CLineReader reader(source);
    return FindFunctions<false, true>(CLineReader::CountLinesAtMost(source),
                                      [&](std::string_view& line)
                                      { return reader.ReadString(line); });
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
