#pragma once

// The keyword table of the C and C++ lexer: the keywords of C++20 and C23 packed as two 8-byte
// numbers each in an open-addressed table built at compile time, so that an identifier is told
// to be a keyword, a type keyword or neither in two loads and a few compares.

#include "core/syntax/CppLexer.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace CppKeywords
{
// The keywords of C++20 and C23, with the alternative tokens and the literals that are
// keywords; those that name a fundamental type are told apart.
inline constexpr std::string_view kKeywords[] = {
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

inline constexpr std::string_view kTypeKeywords[] = {
    "auto",    "bool",       "char",       "char8_t",    "char16_t", "char32_t",
    "wchar_t", "short",      "int",        "long",       "signed",   "unsigned",
    "float",   "double",     "void",       "_Bool",      "_Complex", "_Imaginary",
    "_BitInt", "_Decimal32", "_Decimal64", "_Decimal128"};

inline constexpr std::size_t kMinKeyword = 2;
inline constexpr std::size_t kMaxKeyword = 16;
inline constexpr std::size_t kKeywordSlots = 512; // a power of two, about five times the keywords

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

// Returns the bytes (at most eight) packed as the table's entries are, byte k at bits 8k.
constexpr std::uint64_t PackBytes(std::string_view bytes)
{
    std::uint64_t nPacked = 0;
    for (std::size_t k = 0; k < bytes.size(); ++k)
        nPacked |= std::uint64_t{static_cast<unsigned char>(bytes[k])} << (8 * k);
    return nPacked;
}

// Returns the slot of a word from its length and first eight bytes: a multiplication and a
// shift.
constexpr std::size_t KeywordHash(std::uint64_t nFirst, std::size_t nLength)
{
    return static_cast<std::size_t>(((nFirst ^ (nLength << 59)) * 0x9E3779B97F4A7C15ull) >> 55) &
           (kKeywordSlots - 1);
}

using CKeywordTable = std::array<CKeywordEntry, kKeywordSlots>;

// Puts a word into the first free slot from its hash.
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

// Returns the table of every keyword with its class.
constexpr CKeywordTable MakeKeywordTable()
{
    CKeywordTable table{};
    for (std::string_view word : kKeywords)
        InsertKeyword(table, word, ESyntaxClass::Keyword);
    for (std::string_view word : kTypeKeywords)
        InsertKeyword(table, word, ESyntaxClass::TypeKeyword);
    return table;
}
inline constexpr CKeywordTable kKeywordTable = MakeKeywordTable();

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
inline constexpr std::array<std::uint32_t, 256> kKeywordLengths = MakeKeywordLengths();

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

// Returns the eight bytes at p packed as the table's entries are, whatever the byte order.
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
} // namespace CppKeywords
