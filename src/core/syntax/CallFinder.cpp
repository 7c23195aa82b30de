#include "core/syntax/CallFinder.h"

#include "core/listing/LineArray.h"
#include "core/syntax/CppLexer.h"

#include <cstring>

namespace
{
bool IsIdentifierStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

bool IsIdentifierByte(unsigned char c)
{
    return IsIdentifierStart(c) || (c >= '0' && c <= '9');
}

// Returns true for the bytes of code: all but comments and literals (keywords and numbers are
// classed apart, and are code).
bool IsCode(ESyntaxClass syntax)
{
    return syntax != ESyntaxClass::Comment && syntax != ESyntaxClass::Literal;
}

// A cheap hash of a word from its length and three of its bytes, for the filter of the names
// that a word is looked up in only when it may be one of them: hashing every identifier of the
// lines whole cost more than the rest of the search.
std::uint32_t QuickHash(std::string_view word)
{
    const auto at = [&](std::size_t i)
    { return static_cast<std::uint32_t>(static_cast<unsigned char>(word[i])); };
    const std::size_t n = word.size();
    std::uint32_t h = static_cast<std::uint32_t>(n) * 0x9E3779B1u;
    h ^= at(0) * 0x85EBCA77u;
    h ^= at(n - 1) * 0xC2B2AE3Du;
    h ^= at(n / 2) * 0x27D4EB2Fu;
    return (h ^ (h >> 15)) & 0xFFFFu;
}

// What came before an identifier, as far as telling a call from a declaration needs.
enum class EBefore
{
    Other,      // an operator, a punctuation, a keyword such as return: what precedes a call
    Type,       // an identifier or a type keyword: what precedes a declared name
    TypePointer // "*" or "&" right after a type: "char *strdup(" declares
};
// Returns true when the line after nLine begins, after its blanks, with "(": the parenthesis
// of a call whose name ends line nLine.
bool NextStartsWithParenthesis(const CLineArray& lines, int nLine)
{
    if (nLine + 1 >= lines.GetSize())
        return false;
    std::string strNext;
    const std::string_view next = lines.Read(nLine + 1, strNext);
    const std::size_t nFirst = next.find_first_not_of(" \t");
    return nFirst != std::string_view::npos && next[nFirst] == '(';
}

// Returns true when the line holds a "(" or a "/": two scans of the whole line for one byte
// each, where a search for either byte tests every byte against both.
bool HasParenthesisOrSlash(std::string_view line)
{
    return std::memchr(line.data(), '(', line.size()) != nullptr ||
           std::memchr(line.data(), '/', line.size()) != nullptr;
}

// Returns what the end of a line says of a name at the start of the next: after a type's
// name, a type keyword or "*" ("static int", "char *"), a declaration; after anything else (a
// keyword such as else or return, an operator, a punctuation), a call. Read without the
// lexer's classes: a comment's last word counts as code, which a line ending a declaration's
// return type seldom has.
EBefore LastWordBefore(std::string_view line)
{
    std::size_t nEnd = line.size();
    while (nEnd > 0 && (line[nEnd - 1] == ' ' || line[nEnd - 1] == '\t' || line[nEnd - 1] == '\r'))
        --nEnd;
    if (nEnd == 0)
        return EBefore::Other;
    const auto last = static_cast<unsigned char>(line[nEnd - 1]);
    if (last == '*' || last == '&')
        return EBefore::TypePointer;
    if (!IsIdentifierByte(last))
        return EBefore::Other;
    std::size_t nStart = nEnd;
    while (nStart > 0 && IsIdentifierByte(static_cast<unsigned char>(line[nStart - 1])))
        --nStart;
    const std::string_view word = line.substr(nStart, nEnd - nStart);
    if (!IsIdentifierStart(static_cast<unsigned char>(word.front())))
        return EBefore::Other;
    const ESyntaxClass keyword = CCppLexer::KeywordClass(word);
    return keyword == ESyntaxClass::Plain || keyword == ESyntaxClass::TypeKeyword ? EBefore::Type
                                                                                  : EBefore::Other;
}
} // namespace

std::string_view UnqualifiedName(std::string_view name)
{
    const std::size_t nColons = name.rfind("::");
    return nColons == std::string_view::npos ? name : name.substr(nColons + 2);
}

std::vector<CCallSite> FindCalls(const CLineArray& lines,
                                 const std::unordered_map<std::string_view, int>& names)
{
    std::vector<CCallSite> calls;
    if (names.empty())
        return calls;
    // The words that may be names: a bit for each quick hash of a name.
    std::vector<std::uint64_t> mayBe(1 << 10, 0);
    for (const auto& [name, nIndex] : names)
        if (!name.empty())
        {
            const std::uint32_t h = QuickHash(name);
            mayBe[h >> 6] |= std::uint64_t(1) << (h & 63);
        }
    CCppLexer lexer;
    CLexState state;
    std::vector<ESyntaxClass> classes;
    // The state before an identifier is carried over line ends: a return type on the line above
    // its function's name still makes the name a declaration.
    EBefore before = EBefore::Other;
    // A "(" may follow its name on the next line.
    struct CPending
    {
        bool m_bSet = false;
        CCallSite m_site;
    } pending;
    // Lines are read into a buffer of our own, so that lines kept with their tabs in the file
    // are not expanded and kept whole.
    std::string strLine;
    for (int nLine = 0; nLine < lines.GetSize(); ++nLine)
    {
        const std::string_view line = lines.Read(nLine, strLine);
        const bool bDirectiveStart = state.IsClear() && line.find('#') != std::string_view::npos;
        // A line without a parenthesis holds no call: it is only read for the state it leaves,
        // and for what its last word says of a name at the start of the next line.
        // A line with a comment's delimiter is read whole: its last word may be a comment's.
        if (!pending.m_bSet && !HasParenthesisOrSlash(line) &&
            !NextStartsWithParenthesis(lines, nLine))
        {
            const bool bInComment = state.m_eOpen == CLexState::BlockComment;
            state = lexer.Skip(state, line);
            // A line inside a block comment is a comment, which changes nothing.
            if (!bInComment)
                before = LastWordBefore(line);
            if ((state.m_nFlags & CLexState::Directive) == 0 && bDirectiveStart)
                before = EBefore::Other;
            continue;
        }
        classes.resize(line.size());
        state = lexer.Classify(state, line, classes.data());
        bool bAfterDefine = false;
        std::size_t i = 0;
        while (i < line.size())
        {
            const auto c = static_cast<unsigned char>(line[i]);
            if (!IsCode(classes[i]))
            {
                // A comment between a name and its parenthesis keeps them together; a literal
                // is an operand.
                if (classes[i] != ESyntaxClass::Comment)
                {
                    pending.m_bSet = false;
                    before = EBefore::Other;
                }
                ++i;
                continue;
            }
            if (c == ' ' || c == '\t' || c == '\f' || c == '\v' || c == '\r')
            {
                ++i;
                continue;
            }
            if (IsIdentifierStart(c))
            {
                std::size_t nEnd = i + 1;
                while (nEnd < line.size() &&
                       IsIdentifierByte(static_cast<unsigned char>(line[nEnd])))
                    ++nEnd;
                const std::string_view word = line.substr(i, nEnd - i);
                pending.m_bSet = false;
                const ESyntaxClass keyword = CCppLexer::KeywordClass(word);
                const std::uint32_t h = QuickHash(word);
                if (before == EBefore::Other && !bAfterDefine &&
                    (mayBe[h >> 6] >> (h & 63) & 1) != 0 && keyword == ESyntaxClass::Plain)
                {
                    const auto it = names.find(word);
                    if (it != names.end())
                        pending = {true,
                                   {nLine, static_cast<std::uint32_t>(i),
                                    static_cast<std::uint32_t>(word.size()), it->second}};
                }
                bAfterDefine =
                    bDirectiveStart && word == "define" && classes[i] == ESyntaxClass::Preprocessor;
                if (keyword == ESyntaxClass::TypeKeyword || keyword == ESyntaxClass::Plain)
                    before = word == "defined" ? EBefore::Other : EBefore::Type;
                else
                    before = word == "struct" || word == "union" || word == "enum" ||
                                     word == "class" || word == "typename"
                                 ? EBefore::Type
                                 : EBefore::Other;
                i = nEnd;
                continue;
            }
            if (c == '(' && pending.m_bSet)
                calls.push_back(pending.m_site);
            pending.m_bSet = false;
            if ((c == '*' || c == '&') &&
                (before == EBefore::Type || before == EBefore::TypePointer))
                before = EBefore::TypePointer;
            else if (c == ':' && i + 1 < line.size() && line[i + 1] == ':')
            {
                // A qualified name: what follows "::" is the same name's part, not a declared one.
                before = EBefore::Other;
                ++i;
            }
            else
                before = EBefore::Other;
            if (bAfterDefine && c != '(')
                bAfterDefine = false;
            ++i;
        }
        // A directive ends with its line (unless continued): what follows is new code.
        if ((state.m_nFlags & CLexState::Directive) == 0 && bDirectiveStart)
            before = EBefore::Other;
    }
    return calls;
}
