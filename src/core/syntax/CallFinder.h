#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CLineArray;

// One call of a function in a listing: the listing line (from 0), where the called name stands
// in it (its first byte and its length), and the index the name was given.
struct CCallSite
{
    int m_nLine = 0;
    std::uint32_t m_nByte = 0;
    std::uint32_t m_nLength = 0;
    int m_nName = 0;

    bool operator==(const CCallSite&) const = default;
};

// Returns the unqualified part of a function's name, the part after its last "::" ("Load" of
// "CDoc::Load"); a call names a function by it.
std::string_view UnqualifiedName(std::string_view name);

// Returns the calls of the listing's lines to the names (unqualified, each with its index), in
// the order of the lines: an identifier followed by "(" (blanks between allowed) in code or in a
// directive, never in a comment or a literal, read by the C and C++ lexer from line to line. An
// identifier that follows a type (another identifier, a type keyword, or "*" or "&" after one)
// declares the function rather than calling it and is left out, as is a name followed by
// "(" right after "#define". One pass, linear in the size of the lines.
std::vector<CCallSite> FindCalls(const CLineArray& lines,
                                 const std::unordered_map<std::string_view, int>& names);
