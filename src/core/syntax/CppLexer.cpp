#include "core/syntax/CppLexer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// The byte table: identifier characters (letters, '_', '$', every byte above 0x7F), digits
// (which are identifier characters too) and the blanks a line may hold.
enum : std::uint8_t
{
    kIdent = 1,
    kDigit = 2,
    kBlank = 4,
    kDot = 8,
    kStateByte = 16, // a quote, an apostrophe or a slash
};

constexpr std::array<std::uint8_t, 256> MakeByteTable()
{
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c)
    {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || c >= 0x80)
            table[static_cast<std::size_t>(c)] = kIdent;
        else if (c >= '0' && c <= '9')
            table[static_cast<std::size_t>(c)] = kIdent | kDigit;
        else if (c == ' ' || c == '\t' || c == '\f' || c == '\v')
            table[static_cast<std::size_t>(c)] = kBlank;
        else if (c == '.')
            table[static_cast<std::size_t>(c)] = kDot;
        else if (c == '"' || c == '\'' || c == '/')
            table[static_cast<std::size_t>(c)] = kStateByte;
    }
    return table;
}
constexpr std::array<std::uint8_t, 256> kBytes = MakeByteTable();

inline std::uint8_t ByteKind(char c)
{
    return kBytes[static_cast<unsigned char>(c)];
}

// The keywords of C++20 and C23, with the alternative tokens and the literals that are
// keywords; those that name a fundamental type are told apart.
constexpr std::string_view kKeywords[] = {
    "alignas", "alignof", "asm", "break", "case", "catch", "class", "concept", "const", "consteval",
    "constexpr", "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield",
    "decltype", "default", "delete", "do", "dynamic_cast", "else", "enum", "explicit", "export",
    "extern", "false", "for", "friend", "goto", "if", "inline", "mutable", "namespace", "new",
    "noexcept", "nullptr", "operator", "private", "protected", "public", "register",
    "reinterpret_cast", "requires", "return", "sizeof", "static", "static_assert", "static_cast",
    "struct", "switch", "template", "this", "thread_local", "throw", "true", "try", "typedef",
    "typeid", "typename", "union", "using", "virtual", "volatile", "while",
    // alternative tokens
    "and", "and_eq", "bitand", "bitor", "compl", "not", "not_eq", "or", "or_eq", "xor", "xor_eq",
    // C only
    "restrict", "typeof", "typeof_unqual", "_Alignas", "_Alignof", "_Atomic", "_Generic",
    "_Noreturn", "_Static_assert", "_Thread_local"};

constexpr std::string_view kTypeKeywords[] = {
    "auto",    "bool",       "char",       "char8_t",    "char16_t", "char32_t",
    "wchar_t", "short",      "int",        "long",       "signed",   "unsigned",
    "float",   "double",     "void",       "_Bool",      "_Complex", "_Imaginary",
    "_BitInt", "_Decimal32", "_Decimal64", "_Decimal128"};

constexpr std::size_t kMinKeyword = 2;
constexpr std::size_t kMaxKeyword = 16;
constexpr std::size_t kKeywordSlots = 512; // a power of two, about five times the keywords

// A keyword as two 8-byte numbers, its first eight bytes (zeros after a shorter word) and its
// last eight (zero for a word of eight bytes or fewer), byte k at bits 8k: a word is compared
// in two loads instead of a byte loop.
struct CKeywordEntry
{
    std::uint64_t m_nFirst = 0;
    std::uint64_t m_nLast = 0;
    std::uint8_t m_nLength = 0; // 0: an empty slot
    ESyntaxClass m_eClass = ESyntaxClass::Plain;
};

constexpr std::uint64_t PackBytes(std::string_view bytes)
{
    std::uint64_t nPacked = 0;
    for (std::size_t k = 0; k < bytes.size(); ++k)
        nPacked |= std::uint64_t{static_cast<unsigned char>(bytes[k])} << (8 * k);
    return nPacked;
}

// The slot of a word from its length and first eight bytes: a multiplication and a shift.
constexpr std::size_t KeywordHash(std::uint64_t nFirst, std::size_t nLength)
{
    return static_cast<std::size_t>(((nFirst ^ (nLength << 59)) * 0x9E3779B97F4A7C15ull) >> 55) &
           (kKeywordSlots - 1);
}

using CKeywordTable = std::array<CKeywordEntry, kKeywordSlots>;

constexpr void InsertKeyword(CKeywordTable& table, std::string_view word, ESyntaxClass eClass)
{
    CKeywordEntry entry;
    entry.m_nFirst = PackBytes(word.substr(0, 8));
    entry.m_nLast = word.size() > 8 ? PackBytes(word.substr(word.size() - 8)) : 0;
    entry.m_nLength = static_cast<std::uint8_t>(word.size());
    entry.m_eClass = eClass;
    std::size_t h = KeywordHash(entry.m_nFirst, word.size());
    while (table[h].m_nLength != 0)
        h = (h + 1) & (kKeywordSlots - 1);
    table[h] = entry;
}

constexpr CKeywordTable MakeKeywordTable()
{
    CKeywordTable table{};
    for (std::string_view word : kKeywords)
        InsertKeyword(table, word, ESyntaxClass::Keyword);
    for (std::string_view word : kTypeKeywords)
        InsertKeyword(table, word, ESyntaxClass::TypeKeyword);
    return table;
}
constexpr CKeywordTable kKeywordTable = MakeKeywordTable();

// For each first byte, a bit for each length of keyword that begins with it: most identifiers
// are told to be no keyword by this one look-up.
constexpr std::array<std::uint32_t, 256> MakeKeywordLengths()
{
    std::array<std::uint32_t, 256> lengths{};
    for (std::string_view word : kKeywords)
        lengths[static_cast<unsigned char>(word[0])] |= 1u << word.size();
    for (std::string_view word : kTypeKeywords)
        lengths[static_cast<unsigned char>(word[0])] |= 1u << word.size();
    return lengths;
}
constexpr std::array<std::uint32_t, 256> kKeywordLengths = MakeKeywordLengths();

constexpr std::size_t npos = std::string_view::npos;

// Returns the position of the backslash that splices the line to the next one (the last byte
// but blanks, as compilers take it), or npos.
inline std::size_t SplicePosition(const char* p, std::size_t n)
{
    while (n > 0 && (ByteKind(p[n - 1]) & kBlank))
        --n;
    return n > 0 && p[n - 1] == '\\' ? n - 1 : npos;
}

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

// Returns the position just past the ")delim\"" that closes a raw string, searched from i, or
// npos.
inline std::size_t FindRawEnd(const char* p, std::size_t i, std::size_t n, std::string_view delim)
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
            return j + nClose;
        i = j + 1;
    }
    return npos;
}

// Returns the position past the identifier characters from i.
inline std::size_t SkipIdentifier(const char* p, std::size_t i, std::size_t n)
{
    while (i < n && (ByteKind(p[i]) & kIdent))
        ++i;
    return i;
}

// Returns the position past the user-defined suffix of a literal that ends at i (an identifier:
// it does not begin with a digit), i itself when there is none.
inline std::size_t SkipSuffix(const char* p, std::size_t i, std::size_t n)
{
    if (i < n && (ByteKind(p[i]) & (kIdent | kDigit)) == kIdent)
        return SkipIdentifier(p, i + 1, n);
    return i;
}

// Returns the position past the blanks from i; the long runs of spaces of an indentation are
// passed 16 at a time.
inline std::size_t SkipBlanks(const char* p, std::size_t i, std::size_t n)
{
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(' ');
    while (i + 16 <= n)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const unsigned nOther =
            ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, space))) & 0xFFFFu;
        if (nOther != 0)
        {
            i += static_cast<std::size_t>(std::countr_zero(nOther));
            break;
        }
        i += 16;
    }
#endif
    while (i < n && (ByteKind(p[i]) & kBlank))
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

// The end of a quoted literal's body on one line.
struct CQuotedEnd
{
    std::size_t m_nEnd; // past the closing quote, or the line's size
    bool m_bClosed;
    bool m_bContinued; // not closed, and spliced to the next line
    bool m_bEscape;    // continued, the next line's first byte escaped
};

// Scans the body of a literal closed by quote from i; bEscape: the byte at i is escaped.
inline CQuotedEnd ScanQuoted(const char* p, std::size_t i, std::size_t n, char quote,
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
            return {i + 1, true, false, false};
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

// Returns the position of the first quote, apostrophe or slash from i, or n: the only bytes of
// a line of code, outside a directive, that can change what the line leaves open.
inline std::size_t FindStateByte(const char* p, std::size_t i, std::size_t n)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i apostrophe = _mm_set1_epi8('\'');
    const __m128i slash = _mm_set1_epi8('/');
    while (i + 16 <= n)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, apostrophe)),
                         _mm_cmpeq_epi8(v, slash));
        const auto nMask = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if (nMask != 0)
            return i + static_cast<std::size_t>(std::countr_zero(nMask));
        i += 16;
    }
#endif
    while (i < n && p[i] != '"' && p[i] != '\'' && p[i] != '/')
        ++i;
    return i;
}

// The bytes of up to 64 bytes of a line, a bit each (bit k for the k-th byte, none past the
// end): the words, numbers and state bytes of a chunk are then found by bit tricks instead of
// a branch on every byte.
struct CChunkMasks
{
    std::uint64_t m_nIdent = 0;     // identifier characters, digits included
    std::uint64_t m_nNumber = 0;    // digits, and the dots a digit follows: where numbers begin
    std::uint64_t m_nStateByte = 0; // quotes, apostrophes, slashes
    std::uint64_t m_nDot = 0;
    std::uint64_t m_nText = 0; // no blanks: only for the first 16 bytes of a line
};

#if defined(__SSE2__)
// Adds the bits of the 16 bytes of v, of which the first nSkip are dropped, at bit nAt; with
// bText, those of the bytes that are no blanks too.
template <bool bText = false>
inline void AddVectorMasks(CChunkMasks& masks, __m128i v, unsigned nSkip, std::size_t nAt)
{
    // Letters: (c | 0x20) in 'a'..'z'; digits: c in '0'..'9', both as signed compares of
    // shifted bytes. Bytes above 0x7F are identifier characters: their sign bit.
    const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));
    const __m128i letter =
        _mm_cmplt_epi8(_mm_add_epi8(lower, _mm_set1_epi8(0x80 - 'a')), _mm_set1_epi8(-128 + 26));
    const __m128i digit =
        _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(0x80 - '0')), _mm_set1_epi8(-128 + 10));
    const __m128i other =
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('_')), _mm_cmpeq_epi8(v, _mm_set1_epi8('$')));
    const __m128i ident = _mm_or_si128(_mm_or_si128(letter, digit), other);
    const __m128i state = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\''))),
        _mm_cmpeq_epi8(v, _mm_set1_epi8('/')));
    auto bits = [nSkip, nAt](__m128i m) {
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(m)) >> nSkip)
               << nAt;
    };
    masks.m_nIdent |=
        bits(ident) |
        (static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v)) >> nSkip) << nAt);
    masks.m_nNumber |= bits(digit);
    masks.m_nStateByte |= bits(state);
    masks.m_nDot |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('.')));
    if constexpr (bText)
    {
        const __m128i blank = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')),
                                                        _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))),
                                           _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\f')),
                                                        _mm_cmpeq_epi8(v, _mm_set1_epi8('\v'))));
        masks.m_nText |= ~bits(blank);
    }
}

template <bool bText = false>
inline void AddBlockMasks(CChunkMasks& masks, const char* p, unsigned nSkip, std::size_t nAt)
{
    AddVectorMasks<bText>(masks, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), nSkip, nAt);
}

// Returns the nCount bytes at p (1 to 15) in the first lanes of a vector, zeros after them (a
// zero byte is of no kind), read by loads that overlap inside the bytes.
inline __m128i LoadShort(const char* p, std::size_t nCount)
{
    std::uint64_t nLow = 0;
    std::uint64_t nHigh = 0;
    if (nCount >= 8)
    {
        std::memcpy(&nLow, p, 8);
        if (nCount > 8)
        {
            std::memcpy(&nHigh, p + nCount - 8, 8);
            nHigh >>= 8 * (16 - nCount);
        }
    }
    else if (nCount >= 4)
    {
        std::uint32_t nFirst = 0;
        std::uint32_t nLast = 0;
        std::memcpy(&nFirst, p, 4);
        std::memcpy(&nLast, p + nCount - 4, 4);
        nLow = nFirst | (std::uint64_t{nLast} << (8 * (nCount - 4)));
    }
    else
    {
        // Lanes 0, nCount / 2 and nCount - 1 cover one to three bytes.
        nLow = static_cast<unsigned char>(p[0]) |
               (std::uint64_t{static_cast<unsigned char>(p[nCount / 2])} << (8 * (nCount / 2))) |
               (std::uint64_t{static_cast<unsigned char>(p[nCount - 1])} << (8 * (nCount - 1)));
    }
    return _mm_set_epi64x(static_cast<long long>(nHigh), static_cast<long long>(nLow));
}
#else
// Adds the bits of the bytes p[0, nCount), for targets without SSE2.
inline void AddScalarMasks(CChunkMasks& masks, const char* p, std::size_t nCount)
{
    for (std::size_t k = 0; k < nCount; ++k)
    {
        const std::uint64_t t = ByteKind(p[k]);
        masks.m_nIdent |= (t & kIdent) << k;
        masks.m_nNumber |= ((t & kDigit) >> 1) << k;
        masks.m_nDot |= ((t & kDot) >> 3) << k;
        masks.m_nStateByte |= ((t & kStateByte) >> 4) << k;
        masks.m_nText |= std::uint64_t{k < 16 && (t & kBlank) == 0} << k;
    }
}
#endif

// Returns the masks of the bytes of p from i, at most 64 of them (nCount), the line holding n;
// bHead: the chunk that begins the line, whose first 16 bytes' blanks are wanted too.
template <bool bHead = false>
inline CChunkMasks ChunkMasks(const char* p, std::size_t i, std::size_t nCount, std::size_t n)
{
    CChunkMasks masks;
#if defined(__SSE2__)
    if (i + nCount >= 16)
    {
        std::size_t k = 0;
        if (nCount >= 16)
        {
            AddBlockMasks<bHead>(masks, p + i, 0, 0);
            k = 16;
        }
        for (; k + 16 <= nCount; k += 16)
            AddBlockMasks(masks, p + i + k, 0, k);
        if (k < nCount)
        {
            // The last bytes, from a block that ends with them (it begins inside the line).
            const auto nSkip = static_cast<unsigned>(16 - (nCount - k));
            AddBlockMasks(masks, p + i + nCount - 16, nSkip, k);
        }
    }
    else if (nCount > 0)
        AddVectorMasks<bHead>(masks, LoadShort(p + i, nCount), 0, 0);
#else
    AddScalarMasks(masks, p + i, nCount);
#endif
    // A dot begins a number when a digit follows it, maybe the byte past the chunk.
    std::uint64_t nDotDigit = masks.m_nDot & (masks.m_nNumber >> 1);
    if (nCount == 64 && i + 64 < n && (masks.m_nDot >> 63) != 0 && (ByteKind(p[i + 64]) & kDigit))
        nDotDigit |= std::uint64_t{1} << 63;
    masks.m_nNumber |= nDotDigit;
    return masks;
}

// Writes eClass over nCount classes, at most 64, in stores of fixed sizes that overlap when
// nCount is no power of two: no loop (which the compiler would make a memset call) and no call.
inline void FillRun(ESyntaxClass* pClasses, std::size_t nCount, ESyntaxClass eClass)
{
    const std::uint64_t nPattern = 0x0101010101010101ull * static_cast<std::uint8_t>(eClass);
    auto store = [nPattern](ESyntaxClass* pAt, std::size_t nBytes)
    { std::memcpy(pAt, &nPattern, nBytes); };
    if (nCount >= 16)
    {
        // [0, 32) and [nCount - 32, nCount) cover the run when it is longer than 32 bytes.
        store(pClasses, 8);
        store(pClasses + 8, 8);
        store(pClasses + nCount - 16, 8);
        store(pClasses + nCount - 8, 8);
        if (nCount > 32)
        {
            store(pClasses + 16, 8);
            store(pClasses + 24, 8);
            store(pClasses + nCount - 32, 8);
            store(pClasses + nCount - 24, 8);
        }
    }
    else if (nCount >= 8)
    {
        store(pClasses, 8);
        store(pClasses + nCount - 8, 8);
    }
    else if (nCount >= 4)
    {
        store(pClasses, 4);
        store(pClasses + nCount - 4, 4);
    }
    else if (nCount >= 2)
    {
        store(pClasses, 2);
        store(pClasses + nCount - 2, 2);
    }
    else if (nCount == 1)
        pClasses[0] = eClass;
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

bool IsIncludeName(std::string_view name)
{
    return name == "include" || name == "include_next" || name == "import" || name == "embed";
}

// Returns the kind of literal an identifier opens when a quote follows it: 1 an encoding prefix
// of a string or character literal, 2 the prefix of a raw string, 0 none.
int LiteralPrefix(std::string_view word, char quote)
{
    if (word == "u8" || word == "u" || word == "U" || word == "L")
        return 1;
    if (quote == '"' &&
        (word == "R" || word == "u8R" || word == "uR" || word == "UR" || word == "LR"))
        return 2;
    return 0;
}

// Returns the length of a raw string's delimiter when p[i] (past the quote) begins a valid
// "delim(", or npos.
std::size_t RawDelimiterLength(const char* p, std::size_t i, std::size_t n)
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
} // namespace

namespace
{
// Returns the class of a word of nLength bytes packed as the table's entries are: a keyword
// class or Plain.
inline ESyntaxClass LookUpKeyword(std::uint64_t nFirst, std::uint64_t nLast, std::size_t nLength)
{
    std::size_t h = KeywordHash(nFirst, nLength);
    for (;;)
    {
        const CKeywordEntry& entry = kKeywordTable[h];
        if (entry.m_nLength == 0)
            return ESyntaxClass::Plain;
        if (entry.m_nLength == nLength && entry.m_nFirst == nFirst && entry.m_nLast == nLast)
            return entry.m_eClass;
        h = (h + 1) & (kKeywordSlots - 1);
    }
}

// Returns whether a word of nLength bytes beginning with c may be a keyword.
inline bool MayBeKeyword(char c, std::size_t nLength)
{
    return nLength >= kMinKeyword && nLength <= kMaxKeyword &&
           (kKeywordLengths[static_cast<unsigned char>(c)] & (1u << nLength)) != 0;
}

// Returns the class of an identifier: a keyword class or Plain.
inline ESyntaxClass WordClass(std::string_view word)
{
    const std::size_t n = word.size();
    if (n == 0 || !MayBeKeyword(word[0], n))
        return ESyntaxClass::Plain;
    return LookUpKeyword(PackBytes(word.substr(0, 8)), n > 8 ? PackBytes(word.substr(n - 8)) : 0,
                         n);
}

inline std::uint64_t Load8(const char* p)
{
    std::uint64_t n = 0;
    std::memcpy(&n, p, 8);
    if constexpr (std::endian::native == std::endian::big)
        n = __builtin_bswap64(n);
    return n;
}

// Returns the class of the identifier p[s, e) of a line of n bytes, as WordClass does, its
// bytes read by 8-byte loads inside the line.
inline ESyntaxClass WordClassAt(const char* p, std::size_t s, std::size_t e, std::size_t n)
{
    const std::size_t nLength = e - s;
    if (!MayBeKeyword(p[s], nLength))
        return ESyntaxClass::Plain;
    std::uint64_t nFirst = 0;
    std::uint64_t nLast = 0;
    if (nLength >= 8)
    {
        nFirst = Load8(p + s);
        if (nLength > 8)
            nLast = Load8(p + e - 8);
    }
    else if (s + 8 <= n)
        nFirst = Load8(p + s) & ((std::uint64_t{1} << (8 * nLength)) - 1);
    else if (e >= 8)
        nFirst = Load8(p + e - 8) >> (8 * (8 - nLength));
    else
        nFirst = PackBytes(std::string_view(p + s, nLength));
    return LookUpKeyword(nFirst, nLast, nLength);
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
    auto mark = [pClasses](std::size_t nFrom, std::size_t nTo, ESyntaxClass eClass)
    {
        if (nTo > nFrom)
            std::memset(pClasses + nFrom, static_cast<int>(eClass), nTo - nFrom);
    };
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
        mark(0, i, ESyntaxClass::Plain);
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
                    mark(s, e, ESyntaxClass::Number);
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
                mark(b + 64, e, ESyntaxClass::Plain);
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
            if (j + 1 < n && p[j + 1] == '/')
            {
                mark(j, n, ESyntaxClass::Comment);
                return {};
            }
            if (j + 1 < n && p[j + 1] == '*')
            {
                const std::size_t nEnd = FindCommentEnd(p, j + 2, n);
                if (nEnd == npos)
                    return Run<true>(state, line, pClasses);
                mark(j, nEnd, ESyntaxClass::Comment);
                i = nEnd;
                continue;
            }
            i = j + 1;
            continue;
        }
        // A literal, with the encoding prefix that ends right before it.
        std::size_t k = j;
        while (k > 0 && j - k < 4 && (ByteKind(p[k - 1]) & kIdent))
            --k;
        std::size_t nFrom = j;
        if (k < j && k >= nNumberEnd && (k == 0 || !(ByteKind(p[k - 1]) & kIdent)))
        {
            const int nPrefix = LiteralPrefix(std::string_view(p + k, j - k), c);
            if (nPrefix == 2)
                return Run<true>(state, line, pClasses);
            if (nPrefix == 1)
                nFrom = k;
        }
        const CQuotedEnd end = ScanQuoted(p, j + 1, n, c, npos, false);
        const std::size_t nEnd = end.m_bClosed ? SkipSuffix(p, end.m_nEnd, n) : end.m_nEnd;
        mark(nFrom, nEnd, ESyntaxClass::Literal);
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
            if (j + 1 < n && p[j + 1] == '/')
                return {};
            if (j + 1 < n && p[j + 1] == '*')
            {
                const std::size_t nEnd = FindCommentEnd(p, j + 2, n);
                if (nEnd == npos)
                    return Run<false>(state, line, nullptr);
                i = nEnd;
                continue;
            }
            i = j + 1;
            continue;
        }
        if (c == '\'')
        {
            const std::size_t nNumberEnd = DigitSeparator(p, i, j, n);
            if (nNumberEnd == npos)
                return Run<false>(state, line, nullptr);
            if (nNumberEnd > 0)
            {
                i = nNumberEnd;
                continue;
            }
            i = ScanQuoted(p, j + 1, n, '\'', npos, false).m_nEnd;
            continue;
        }
        // A quote: a raw string when a prefix ends right before it.
        std::size_t k = j;
        while (k > 0 && j - k < 4 && (ByteKind(p[k - 1]) & kIdent))
            --k;
        const bool bWordStart = k == 0 || !(ByteKind(p[k - 1]) & kIdent);
        if (bWordStart && LiteralPrefix(std::string_view(p + k, j - k), '"') == 2)
            return Run<false>(state, line, nullptr);
        i = ScanQuoted(p, j + 1, n, '"', npos, false).m_nEnd;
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
        {
            if (nTo > nFrom)
                std::memset(pClasses + nFrom, static_cast<int>(eClass), nTo - nFrom);
        }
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

    // Scans a quoted literal whose body begins at i (its opening quote and prefix at nFrom).
    auto quoted = [&](std::size_t nFrom, std::size_t i, char quote, bool bEscape,
                      std::size_t& nEnd) -> bool
    {
        const CQuotedEnd end = ScanQuoted(p, i, n, quote, nSplice, bEscape);
        nEnd = end.m_nEnd;
        if (end.m_bClosed)
            nEnd = SkipSuffix(p, nEnd, n);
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
        return nSplice == npos ? CLexState{} : open(CLexState::LineComment, 0, false);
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
        const std::size_t nEnd = FindRawEnd(p, 0, n, RawDelimiter(state));
        if (nEnd == npos)
        {
            mark(0, n, ESyntaxClass::Literal);
            state.m_nFlags = static_cast<std::uint8_t>(state.m_nFlags & CLexState::Directive) |
                             CLexState::Joined;
            return state;
        }
        i = SkipSuffix(p, nEnd, n);
        mark(0, i, ESyntaxClass::Literal);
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
        if (nKind & kDigit)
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
                const int nPrefix = LiteralPrefix(word, p[j]);
                if (nPrefix == 2)
                {
                    const std::size_t nDelim = RawDelimiterLength(p, j + 1, n);
                    if (nDelim != npos)
                    {
                        const std::string_view delim(p + j + 1, nDelim);
                        const std::size_t nEnd = FindRawEnd(p, j + 2 + nDelim, n, delim);
                        bToken = true;
                        if (nEnd == npos)
                        {
                            mark(i, n, ESyntaxClass::Literal);
                            CLexState next =
                                open(CLexState::RawString, InternDelimiter(delim), false);
                            next.m_nFlags |= CLexState::Joined;
                            return next;
                        }
                        const std::size_t nSuffix = SkipSuffix(p, nEnd, n);
                        mark(i, nSuffix, ESyntaxClass::Literal);
                        i = nSuffix;
                        continue;
                    }
                    // Not a valid raw string: R is an identifier and a plain string follows.
                }
                else if (nPrefix == 1)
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
            if (i + 1 < n && p[i + 1] == '/')
            {
                mark(i, n, ESyntaxClass::Comment);
                return nSplice == npos ? CLexState{} : open(CLexState::LineComment, 0, false);
            }
            if (i + 1 < n && p[i + 1] == '*')
            {
                const std::size_t nEnd = FindCommentEnd(p, i + 2, n);
                if (nEnd == npos)
                {
                    mark(i, n, ESyntaxClass::Comment);
                    return open(CLexState::BlockComment, 0, false);
                }
                mark(i, nEnd, ESyntaxClass::Comment);
                i = nEnd;
                continue;
            }
            break;
        case '.':
            if (i + 1 < n && (ByteKind(p[i + 1]) & kDigit))
            {
                const std::size_t j = SkipNumber(p, i, n);
                if (!bDirective)
                    mark(i, j, ESyntaxClass::Number);
                bToken = true;
                i = j;
                continue;
            }
            break;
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
