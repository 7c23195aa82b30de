#include "core/syntax/CppLexer.h"

#include "core/syntax/CppKeywords.h"
#include "core/syntax/CppLexScan.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

// The grammar of C and C++ is read here once, token by token: the comments, the literals with
// their encoding prefixes and user-defined suffixes, the raw strings with their delimiters.
// Three routes call these scanners: the whole reading (Run, every token, directives and what a
// line leaves open), the state-only pass (Skip, by the quotes and slashes of a line of code)
// and the classes pass (Classify, by the bit masks of a line of code); the two fast routes
// only choose where to look and hand a line they cannot finish to the whole reading.

namespace
{
using CppKeywords::WordClass;
using CppKeywords::WordClassAt;
using CppLexScan::ByteKind;
using CppLexScan::CChunkMasks;
using CppLexScan::ChunkMasks;
using CppLexScan::FillRun;
using CppLexScan::FindStateByte;
using CppLexScan::kBlank;
using CppLexScan::kDigit;
using CppLexScan::kIdent;
using CppLexScan::SkipBlanks;

constexpr std::size_t npos = std::string_view::npos;

// Writes eClass over the classes [nFrom, nTo).
inline void MarkClasses(ESyntaxClass* pClasses, std::size_t nFrom, std::size_t nTo,
                        ESyntaxClass eClass)
{
    if (nTo > nFrom)
        std::memset(pClasses + nFrom, static_cast<int>(eClass), nTo - nFrom);
}

// Returns the position of the backslash that splices the line to the next one (the last byte
// but blanks, as compilers take it), or npos.
inline std::size_t SplicePosition(const char* p, std::size_t n)
{
    while (n > 0 && (ByteKind(p[n - 1]) & kBlank))
        --n;
    return n > 0 && p[n - 1] == '\\' ? n - 1 : npos;
}

// Returns the position past the identifier characters from i.
inline std::size_t SkipIdentifier(const char* p, std::size_t i, std::size_t n)
{
    while (i < n && (ByteKind(p[i]) & kIdent))
        ++i;
    return i;
}

// Returns the position past the preprocessing number that begins at i.
inline std::size_t SkipNumber(const char* p, std::size_t i, std::size_t n)
{
    ++i;
    while (i < n)
    {
        const char c = p[i];
        if ((ByteKind(c) & kIdent) || c == '.')
        {
            if ((c == 'e' || c == 'E' || c == 'p' || c == 'P') && i + 1 < n &&
                (p[i + 1] == '+' || p[i + 1] == '-'))
                i += 2;
            else
                ++i;
        }
        else if (c == '\'' && i + 1 < n && (ByteKind(p[i + 1]) & kIdent))
            i += 2; // a digit separator
        else
            break;
    }
    return i;
}

// Tells whether the apostrophe at j separates digits, reading its word again from where it
// begins (identifiers, numbers, dots, not before nFrom, where the last token read ended):
// returns the end of the number it lies in, 0 when it opens a character literal, npos when the
// word is one that only the whole line can tell.
inline std::size_t DigitSeparator(const char* p, std::size_t nFrom, std::size_t j, std::size_t n)
{
    // The word, back to its start: an exponent's sign is part of it.
    std::size_t k = j;
    while (k > nFrom)
    {
        const char c = p[k - 1];
        const bool bSign =
            (c == '+' || c == '-') && k >= 2 &&
            (p[k - 2] == 'e' || p[k - 2] == 'E' || p[k - 2] == 'p' || p[k - 2] == 'P');
        if (!(ByteKind(c) & kIdent) && c != '.' && c != '\'' && !bSign)
            break;
        --k;
    }
    std::size_t i = k;
    while (i < j)
    {
        if ((ByteKind(p[i]) & kDigit) ||
            (p[i] == '.' && i + 1 < n && (ByteKind(p[i + 1]) & kDigit)))
        {
            i = SkipNumber(p, i, n);
            if (i > j)
                return i;
        }
        else if (ByteKind(p[i]) & kIdent)
            i = SkipIdentifier(p, i, n);
        else if (p[i] == '.')
            ++i;
        else
            return npos;
    }
    return 0;
}

// ---- Comments

// Returns the position just past the "*/" that closes a block comment, searched from i, or npos.
inline std::size_t FindCommentEnd(const char* p, std::size_t i, std::size_t n)
{
    while (i + 1 < n)
    {
        const void* pStar = std::memchr(p + i, '*', n - 1 - i);
        if (pStar == nullptr)
            return npos;
        const std::size_t j = static_cast<std::size_t>(static_cast<const char*>(pStar) - p);
        if (p[j + 1] == '/')
            return j + 2;
        i = j + 1;
    }
    return npos;
}

// What a slash begins.
enum class EComment : std::uint8_t
{
    None,      // a slash that opens no comment
    Line,      // a "//" comment, to the line's end
    Block,     // a block comment closed on the line
    BlockOpen, // a block comment left open for the next line
};

struct CCommentScan
{
    EComment m_eKind;
    std::size_t m_nEnd; // past the comment (the line's size when it runs to the end), or past
                        // the slash when it opens none
};

// Returns the comment that the slash at i opens, and where it ends on the line.
inline CCommentScan ScanComment(const char* p, std::size_t i, std::size_t n)
{
    if (i + 1 < n)
    {
        if (p[i + 1] == '/')
            return {EComment::Line, n};
        if (p[i + 1] == '*')
        {
            const std::size_t nEnd = FindCommentEnd(p, i + 2, n);
            return nEnd == npos ? CCommentScan{EComment::BlockOpen, n}
                                : CCommentScan{EComment::Block, nEnd};
        }
    }
    return {EComment::None, i + 1};
}

// ---- Quoted literals

// Returns the position past the user-defined suffix of a literal that ends at i (an identifier:
// it does not begin with a digit), i itself when there is none.
inline std::size_t SkipSuffix(const char* p, std::size_t i, std::size_t n)
{
    if (i < n && (ByteKind(p[i]) & (kIdent | kDigit)) == kIdent)
        return SkipIdentifier(p, i + 1, n);
    return i;
}

// The end of a quoted literal on one line.
struct CQuotedEnd
{
    std::size_t m_nEnd; // past the closing quote and the suffix, or the line's size
    bool m_bClosed;
    bool m_bContinued; // not closed, and spliced to the next line
    bool m_bEscape;    // continued, the next line's first byte escaped
};

// Scans the body of a literal closed by quote from i, and its suffix once closed; nSplice: the
// position of the line's splice (npos for none); bEscape: the byte at i is escaped.
inline CQuotedEnd ScanLiteral(const char* p, std::size_t i, std::size_t n, char quote,
                              std::size_t nSplice, bool bEscape)
{
    if (bEscape)
    {
        if (i == nSplice)
            return {n, false, true, true};
        if (i < n)
            ++i;
    }
    while (i < n)
    {
        const char c = p[i];
        if (c == quote)
            return {SkipSuffix(p, i + 1, n), true, false, false};
        if (c == '\\')
        {
            if (i == nSplice)
                return {n, false, true, false};
            if (i + 1 == nSplice)
                return {n, false, true, true};
            i += 2;
            continue;
        }
        ++i;
    }
    return {n, false, false, false};
}

// ---- Encoding prefixes

// What an identifier right before a quote makes of the literal.
enum class EPrefix : std::uint8_t
{
    None,     // no prefix: the identifier stands on its own
    Encoding, // u8, u, U, L before a string or character literal
    Raw,      // R, u8R, uR, UR, LR before a string: a raw string, when its delimiter is valid
};

// Returns the prefix that word makes of the literal opened by quote right after it.
inline EPrefix LiteralPrefix(std::string_view word, char quote)
{
    if (word == "u8" || word == "u" || word == "U" || word == "L")
        return EPrefix::Encoding;
    if (quote == '"' &&
        (word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR"))
        return EPrefix::Raw;
    return EPrefix::None;
}

struct CPrefixScan
{
    EPrefix m_eKind;
    std::size_t m_nFrom; // where the literal begins: its prefix, or the quote
};

// Returns the prefix that ends right before the quote or apostrophe at j, searched back for the
// route that meets the quote before the word: a whole word that begins at or after nFloor (the
// end of the last number, whose letters are no prefix).
inline CPrefixScan PrefixBefore(const char* p, std::size_t nFloor, std::size_t j)
{
    std::size_t k = j;
    while (k > 0 && j - k < 4 && (ByteKind(p[k - 1]) & kIdent))
        --k;
    if (k < j && k >= nFloor && (k == 0 || !(ByteKind(p[k - 1]) & kIdent)))
    {
        const EPrefix ePrefix = LiteralPrefix(std::string_view(p + k, j - k), p[j]);
        if (ePrefix != EPrefix::None)
            return {ePrefix, k};
    }
    return {EPrefix::None, j};
}

// ---- Raw strings

// Returns the length of a raw string's delimiter when p[i] (past the quote) begins a valid
// "delim(", or npos.
inline std::size_t RawDelimiterLength(const char* p, std::size_t i, std::size_t n)
{
    for (std::size_t k = 0; k <= 16 && i + k < n; ++k)
    {
        const char c = p[i + k];
        if (c == '(')
            return k;
        if (c == ')' || c == '\\' || c == '"' || (ByteKind(c) & kBlank))
            return npos;
    }
    return npos;
}

// Returns the position past the ")delim\"" that closes a raw string searched from i, and past
// the suffix after it, or npos when the line does not close it.
inline std::size_t CloseRawString(const char* p, std::size_t i, std::size_t n,
                                  std::string_view delim)
{
    const std::size_t nClose = delim.size() + 2;
    while (i + nClose <= n)
    {
        const void* pParen = std::memchr(p + i, ')', n - i - (nClose - 1));
        if (pParen == nullptr)
            return npos;
        const std::size_t j = static_cast<std::size_t>(static_cast<const char*>(pParen) - p);
        if (std::memcmp(p + j + 1, delim.data(), delim.size()) == 0 &&
            p[j + 1 + delim.size()] == '"')
            return SkipSuffix(p, j + nClose, n);
        i = j + 1;
    }
    return npos;
}

struct CRawScan
{
    std::string_view m_delim; // between the quote and the parenthesis
    bool m_bValid;            // false: no valid "delim(", the quote opens a plain string
    std::size_t m_nEnd;       // past the closing quote and suffix, or npos: left open
};

// Returns the raw string that the quote at j opens (its prefix read before it).
inline CRawScan ScanRawString(const char* p, std::size_t j, std::size_t n)
{
    const std::size_t nDelim = RawDelimiterLength(p, j + 1, n);
    if (nDelim == npos)
        return {{}, false, npos};
    const std::string_view delim(p + j + 1, nDelim);
    return {delim, true, CloseRawString(p, j + 2 + nDelim, n, delim)};
}

// ---- Directives

// Returns whether a directive of this name is followed by a header name.
inline bool IsIncludeName(std::string_view name)
{
    return name == "include" || name == "include_next" || name == "import" || name == "embed";
}
} // namespace

ESyntaxClass CCppLexer::KeywordClass(std::string_view word)
{
    return WordClass(word);
}

std::string_view CCppLexer::RawDelimiter(const CLexState& state) const
{
    if (state.m_eOpen != CLexState::RawString || state.m_nRaw >= m_delimiters.size())
        return {};
    return m_delimiters[state.m_nRaw];
}

std::uint16_t CCppLexer::InternDelimiter(std::string_view delimiter)
{
    for (std::size_t i = 0; i < m_delimiters.size(); ++i)
    {
        if (m_delimiters[i] == delimiter)
            return static_cast<std::uint16_t>(i);
    }
    // Past 65,536 different delimiters in one lexer's life (never seen in a real source), the
    // last slot is reused: a raw string then closes on the newest delimiter.
    if (m_delimiters.size() > std::numeric_limits<std::uint16_t>::max())
    {
        m_delimiters.back() = std::string(delimiter);
        return std::numeric_limits<std::uint16_t>::max();
    }
    m_delimiters.emplace_back(delimiter);
    return static_cast<std::uint16_t>(m_delimiters.size() - 1);
}

CLexState CCppLexer::Classify(CLexState state, std::string_view line, ESyntaxClass* pClasses)
{
    // A line of code that opens nothing for the next (most lines) is read as the state-only pass
    // reads it, by its quotes, apostrophes and slashes, the words between them classed on their
    // own; all of them are found as bit masks of 64 bytes at a time. A directive, a splice, a
    // comment before the first token, a raw string and a block comment left open go the whole
    // way.
    if (state.m_eOpen != CLexState::None || state.m_nFlags != 0)
        return Run<true>(state, line, pClasses);
    const char* const p = line.data();
    const std::size_t n = line.size();
    // The line is read 64 bytes at a time (the chunk at b, m bytes): the words before its
    // first state byte, then that byte's token. Each chunk is written Plain when it is read,
    // and only the tokens of another class are written again; everything before i is written.
    std::size_t b = 0;
    std::size_t m = std::min<std::size_t>(n, 64);
    // The first token from the first 16 bytes' blanks; the last byte but blanks (a splice?)
    // from them too when the line is no longer.
    CChunkMasks masks = ChunkMasks<true>(p, 0, m, n);
    const std::uint64_t nText =
        masks.m_nText & ((std::uint64_t{1} << std::min<std::size_t>(n, 16)) - 1);
    std::size_t i = nText != 0 ? static_cast<std::size_t>(std::countr_zero(nText))
                               : SkipBlanks(p, std::min<std::size_t>(n, 16), n);
    if (i < n && (p[i] == '#' || p[i] == '%' || (p[i] == '/' && i + 1 < n && p[i + 1] == '*')))
        return Run<true>(state, line, pClasses);
    if (n <= 16
            ? nText != 0 && p[63 - std::countl_zero(nText)] == '\\'
            : p[n - 1] == '\\' || ((ByteKind(p[n - 1]) & kBlank) && SplicePosition(p, n) != npos))
        return Run<true>(state, line, pClasses);
    if (i <= m)
        FillRun(pClasses, m, ESyntaxClass::Plain);
    else
    {
        // More than a chunk of blanks: they are Plain, and the chunk is read again from i.
        MarkClasses(pClasses, 0, i, ESyntaxClass::Plain);
        m = 0;
    }
    std::size_t nNumberEnd = 0; // the end of the last number, whose letters are no prefix
    for (;;)
    {
        if (i >= b + m)
        {
            if (i >= n)
                return {};
            b = i;
            m = std::min<std::size_t>(n - i, 64);
            masks = ChunkMasks(p, b, m, n);
            FillRun(pClasses + b, m, ESyntaxClass::Plain);
        }
        const std::uint64_t nLive = ~std::uint64_t{0} << (i - b);
        const std::uint64_t nState = masks.m_nStateByte & nLive;
        // The words and numbers before the state byte: an identifier character after none, or
        // a dot before a digit.
        const std::uint64_t nBefore = nState == 0 ? ~std::uint64_t{0} : (nState & (0 - nState)) - 1;
        const std::uint64_t nStarts = masks.m_nIdent & ~(masks.m_nIdent << 1);
        std::uint64_t nEvents = (nStarts | (masks.m_nNumber & masks.m_nDot)) & nLive & nBefore;
        while (nEvents != 0)
        {
            const auto nBit = static_cast<unsigned>(std::countr_zero(nEvents));
            nEvents &= nEvents - 1;
            const std::size_t s = b + nBit;
            if ((masks.m_nNumber >> nBit) & 1)
            {
                const std::size_t e = SkipNumber(p, s, n);
                if (e - s <= 64)
                    FillRun(pClasses + s, e - s, ESyntaxClass::Number);
                else
                    MarkClasses(pClasses, s, e, ESyntaxClass::Number);
                i = nNumberEnd = e;
                // The number's own digits and dots begin nothing.
                nEvents = e - b < 64 ? nEvents & (~std::uint64_t{0} << (e - b)) : 0;
                continue;
            }
            const std::uint64_t nRest = ~masks.m_nIdent >> nBit;
            std::size_t e = s + static_cast<std::size_t>(std::countr_zero(nRest));
            if (nRest == 0)
            {
                // The word runs on past the chunk: its bytes there are written here.
                e = SkipIdentifier(p, b + 64, n);
                MarkClasses(pClasses, b + 64, e, ESyntaxClass::Plain);
            }
            const ESyntaxClass eWord = WordClassAt(p, s, e, n);
            if (eWord != ESyntaxClass::Plain)
                FillRun(pClasses + s, e - s, eWord); // a keyword: 16 bytes at most
            i = e;
        }
        if (nState == 0)
        {
            i = std::max(i, b + m);
            continue;
        }
        const std::size_t j = b + static_cast<std::size_t>(std::countr_zero(nState));
        if (i > j)
            continue; // a number ran on over it, past a digit separator
        const char c = p[j];
        if (c == '/')
        {
            const CCommentScan comment = ScanComment(p, j, n);
            if (comment.m_eKind == EComment::BlockOpen)
                return Run<true>(state, line, pClasses);
            if (comment.m_eKind != EComment::None)
                MarkClasses(pClasses, j, comment.m_nEnd, ESyntaxClass::Comment);
            if (comment.m_eKind == EComment::Line)
                return {};
            i = comment.m_nEnd;
            continue;
        }
        const CPrefixScan prefix = PrefixBefore(p, nNumberEnd, j);
        if (prefix.m_eKind == EPrefix::Raw)
            return Run<true>(state, line, pClasses);
        const std::size_t nEnd = ScanLiteral(p, j + 1, n, c, npos, false).m_nEnd;
        MarkClasses(pClasses, prefix.m_nFrom, nEnd, ESyntaxClass::Literal);
        i = nEnd;
    }
}

CLexState CCppLexer::Skip(CLexState state, std::string_view line)
{
    // Most lines are code that opens and closes what it opens: only its quotes and slashes
    // can leave something open, and they are found 16 bytes at a time. A directive, a splice,
    // and a block comment or raw string left open (whose state depends on every token) go the
    // whole way.
    if (state.m_eOpen != CLexState::None || state.m_nFlags != 0)
        return Run<false>(state, line, nullptr);
    const char* const p = line.data();
    const std::size_t n = line.size();
    std::size_t i = SkipBlanks(p, 0, n);
    if (i < n && (p[i] == '#' || p[i] == '%'))
        return Run<false>(state, line, nullptr);
    if (SplicePosition(p, n) != npos)
        return Run<false>(state, line, nullptr);
    for (;;)
    {
        const std::size_t j = FindStateByte(p, i, n);
        if (j >= n)
            return {};
        const char c = p[j];
        if (c == '/')
        {
            const CCommentScan comment = ScanComment(p, j, n);
            if (comment.m_eKind == EComment::Line)
                return {};
            if (comment.m_eKind == EComment::BlockOpen)
                return Run<false>(state, line, nullptr);
            i = comment.m_nEnd;
            continue;
        }
        if (c == '\'')
        {
            // No prefix changes where a character literal ends; a digit separator opens none.
            const std::size_t nNumberEnd = DigitSeparator(p, i, j, n);
            if (nNumberEnd == npos)
                return Run<false>(state, line, nullptr);
            if (nNumberEnd > 0)
            {
                i = nNumberEnd;
                continue;
            }
        }
        else if (PrefixBefore(p, 0, j).m_eKind == EPrefix::Raw)
            return Run<false>(state, line, nullptr);
        i = ScanLiteral(p, j + 1, n, c, npos, false).m_nEnd;
    }
}

template <bool bWrite>
CLexState CCppLexer::Run(CLexState state, std::string_view line, ESyntaxClass* pClasses)
{
    const char* const p = line.data();
    const std::size_t n = line.size();
    auto mark = [&](std::size_t nFrom, std::size_t nTo, ESyntaxClass eClass)
    {
        if constexpr (bWrite)
            MarkClasses(pClasses, nFrom, nTo, eClass);
    };

    bool bDirective = (state.m_nFlags & CLexState::Directive) != 0;
    // A token stands on the logical line already, so that a '#' opens no directive.
    bool bToken = (state.m_nFlags & (CLexState::Joined | CLexState::Directive)) != 0;
    const std::size_t nSplice = SplicePosition(p, n);

    // The state for the next line once this one ends inside something still open.
    auto open = [&](std::uint8_t eOpen, std::uint16_t nRaw, bool bEscape)
    {
        CLexState next;
        next.m_eOpen = eOpen;
        next.m_nRaw = nRaw;
        next.m_nFlags = static_cast<std::uint8_t>((bDirective ? CLexState::Directive : 0) |
                                                  (bToken ? CLexState::Joined : 0) |
                                                  (bEscape ? CLexState::Escape : 0));
        return next;
    };
    // The state after a line that ends in code.
    auto closed = [&]()
    {
        if (nSplice == npos)
            return CLexState{};
        return open(CLexState::None, 0, false);
    };
    // The state after a "//" comment.
    auto lineComment = [&]()
    { return nSplice == npos ? CLexState{} : open(CLexState::LineComment, 0, false); };

    // Scans a quoted literal whose body begins at i (its opening quote and prefix at nFrom);
    // returns false when it runs on to the next line, state then holding what it leaves open.
    auto quoted = [&](std::size_t nFrom, std::size_t i, char quote, bool bEscape,
                      std::size_t& nEnd) -> bool
    {
        const CQuotedEnd end = ScanLiteral(p, i, n, quote, nSplice, bEscape);
        nEnd = end.m_nEnd;
        mark(nFrom, nEnd, ESyntaxClass::Literal);
        bToken = true;
        if (end.m_bContinued)
        {
            state = open(quote == '"' ? CLexState::String : CLexState::Character, 0, end.m_bEscape);
            return false;
        }
        return true;
    };

    std::size_t i = 0;
    switch (state.m_eOpen)
    {
    case CLexState::BlockComment:
    {
        const std::size_t nEnd = FindCommentEnd(p, 0, n);
        if (nEnd == npos)
        {
            mark(0, n, ESyntaxClass::Comment);
            return open(CLexState::BlockComment, 0, false);
        }
        mark(0, nEnd, ESyntaxClass::Comment);
        i = nEnd;
        break;
    }
    case CLexState::LineComment:
        mark(0, n, ESyntaxClass::Comment);
        return lineComment();
    case CLexState::String:
    case CLexState::Character:
    {
        const char quote = state.m_eOpen == CLexState::String ? '"' : '\'';
        if (!quoted(0, 0, quote, (state.m_nFlags & CLexState::Escape) != 0, i))
            return state;
        break;
    }
    case CLexState::RawString:
    {
        const std::size_t nEnd = CloseRawString(p, 0, n, RawDelimiter(state));
        if (nEnd == npos)
        {
            mark(0, n, ESyntaxClass::Literal);
            state.m_nFlags = static_cast<std::uint8_t>(state.m_nFlags & CLexState::Directive) |
                             CLexState::Joined;
            return state;
        }
        mark(0, nEnd, ESyntaxClass::Literal);
        i = nEnd;
        break;
    }
    default:
        break;
    }

    // The code's class is written over the rest of the line at once; only the tokens of
    // another class are written again, which keeps most short tokens free of any write.
    ESyntaxClass eCode = bDirective ? ESyntaxClass::Preprocessor : ESyntaxClass::Plain;
    mark(i, n, eCode);
    while (i < n)
    {
        const char c = p[i];
        const std::uint8_t nKind = ByteKind(c);
        if (nKind & kBlank)
        {
            i = SkipBlanks(p, i + 1, n);
            continue;
        }
        if ((nKind & kDigit) || (c == '.' && i + 1 < n && (ByteKind(p[i + 1]) & kDigit)))
        {
            const std::size_t j = SkipNumber(p, i, n);
            if (!bDirective)
                mark(i, j, ESyntaxClass::Number);
            bToken = true;
            i = j;
            continue;
        }
        if (nKind & kIdent)
        {
            const std::size_t j = SkipIdentifier(p, i + 1, n);
            const std::string_view word(p + i, j - i);
            if (j < n && (p[j] == '"' || p[j] == '\'') && j - i <= 3)
            {
                const EPrefix ePrefix = LiteralPrefix(word, p[j]);
                if (ePrefix == EPrefix::Raw)
                {
                    const CRawScan raw = ScanRawString(p, j, n);
                    if (raw.m_bValid)
                    {
                        bToken = true;
                        if (raw.m_nEnd == npos)
                        {
                            mark(i, n, ESyntaxClass::Literal);
                            CLexState next =
                                open(CLexState::RawString, InternDelimiter(raw.m_delim), false);
                            next.m_nFlags |= CLexState::Joined;
                            return next;
                        }
                        mark(i, raw.m_nEnd, ESyntaxClass::Literal);
                        i = raw.m_nEnd;
                        continue;
                    }
                    // Not a valid raw string: R is an identifier and a plain string follows.
                }
                else if (ePrefix == EPrefix::Encoding)
                {
                    std::size_t nEnd = 0;
                    if (!quoted(i, j + 1, p[j], false, nEnd))
                        return state;
                    i = nEnd;
                    continue;
                }
            }
            if (!bDirective)
            {
                const ESyntaxClass eWord = WordClass(word);
                if (eWord != ESyntaxClass::Plain)
                    mark(i, j, eWord);
            }
            bToken = true;
            i = j;
            continue;
        }
        switch (c)
        {
        case '"':
        case '\'':
        {
            std::size_t nEnd = 0;
            if (!quoted(i, i + 1, c, false, nEnd))
                return state;
            i = nEnd;
            continue;
        }
        case '/':
        {
            const CCommentScan comment = ScanComment(p, i, n);
            if (comment.m_eKind == EComment::None)
                break;
            mark(i, comment.m_nEnd, ESyntaxClass::Comment);
            if (comment.m_eKind == EComment::Line)
                return lineComment();
            if (comment.m_eKind == EComment::BlockOpen)
                return open(CLexState::BlockComment, 0, false);
            i = comment.m_nEnd;
            continue;
        }
        case '#':
        case '%':
            if (!bToken && (c == '#' || (i + 1 < n && p[i + 1] == ':')))
            {
                // A directive: its introducer, its name and, for an inclusion, the header name.
                bDirective = true;
                bToken = true;
                eCode = ESyntaxClass::Preprocessor;
                std::size_t j = i + (c == '#' ? 1 : 2);
                while (j < n && (ByteKind(p[j]) & kBlank))
                    ++j;
                const std::size_t nName = j;
                j = SkipIdentifier(p, j, n);
                const bool bInclude = IsIncludeName(std::string_view(p + nName, j - nName));
                if (bInclude)
                {
                    while (j < n && (ByteKind(p[j]) & kBlank))
                        ++j;
                }
                mark(i, n, ESyntaxClass::Preprocessor);
                i = j;
                if (bInclude && i < n && p[i] == '<')
                {
                    const void* pClose = std::memchr(p + i + 1, '>', n - i - 1);
                    const std::size_t nEnd =
                        pClose == nullptr
                            ? n
                            : static_cast<std::size_t>(static_cast<const char*>(pClose) - p) + 1;
                    mark(i, nEnd, ESyntaxClass::Literal);
                    i = nEnd;
                }
                continue;
            }
            break;
        case '\\':
            if (i == nSplice)
            {
                // The splice is no token: a '#' at the start of the next line still opens a
                // directive when nothing came before it.
                return closed();
            }
            break;
        default:
            break;
        }
        bToken = true;
        ++i;
    }
    return closed();
}

template CLexState CCppLexer::Run<true>(CLexState, std::string_view, ESyntaxClass*);
template CLexState CCppLexer::Run<false>(CLexState, std::string_view, ESyntaxClass*);
