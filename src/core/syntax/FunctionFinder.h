#pragma once

#include "core/listing/SourceFunctions.h"

class CLineArray;

#include <string_view>
#include <vector>

// Returns the function definitions of a C or C++ source, in the order of their heads: every
// definition with a body at namespace scope (in no function, class, structure, union or
// enumeration; namespaces and extern "C" blocks are namespace scope), so member functions
// defined outside their class and not those defined inside it. The source is read by the C and
// C++ lexer, in lines split as the loader splits them: braces and parentheses count only in
// code, outside comments, string and character literals (raw strings included) and
// preprocessor lines. A brace opens a body when the text
// since the last ";", "{" or "}" of its scope holds a parenthesised parameter list, begins with
// none of class, struct, union, enum, typedef, using or namespace (after a template<...> and
// attributes), and has no "=" before that list (an initialiser, a lambda); the braces of a
// constructor's member initialisers after "name" or "name<...>" stay part of the head. The
// comment block is the run of lines that hold only comments right above the head, up to a
// blank line or a line with code. One pass, linear in the size of the source.
std::vector<CSourceFunction> FindSourceFunctions(std::string_view source);

// Returns the function definitions found as FindSourceFunctions finds them, on the lines of a
// listing as they are printed (hidden portions left out), the line numbers being listing lines
// counted from 1 (listing line i is number i + 1).
std::vector<CSourceFunction> FindListingFunctions(const CLineArray& lines);

// Returns what FindSourceFunctions returns, every line classed by the lexer byte by byte: a
// slower reading that FindSourceFunctions must always agree with, for tests and the lexer's
// fuzz target.
std::vector<CSourceFunction> FindSourceFunctionsClassingEveryLine(std::string_view source);
