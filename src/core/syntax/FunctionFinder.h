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
// preprocessor lines. Each branch of an #if, #ifdef or #ifndef is read from the state before
// it, and after its #endif the reading goes on from where the first branch left it, so a brace
// opened in each branch opens one scope. A brace opens a body when the text since the last
// ";", "{" or "}" of its scope holds a parameter list: the first parenthesised list that does
// not follow an attribute word (__attribute__, __declspec, alignas, noexcept, decltype, ...)
// nor a macro's name followed by a named list (REDIS_NO_SANITIZE("x") int f(void)). The text
// begins with none of typedef, using or namespace (after a template<...> and [[...]]), nor
// with class, struct, union or enum unless two names or a pointer come before the list and no
// base clause ("struct state *ReadState(void)"); it holds no "=" outside parentheses (an
// initialiser, a lambda). An old-style definition's parameter declarations, after a list of
// names alone, stay part of its head ("int f(a, b) int a; char *b; {"); the braces of a
// constructor's member initialisers after "name" or "name<...>" too, and braces inside the
// head's parentheses (a default argument "S{ }"). Words without a list may stand before
// "namespace" (a macro that opens one). The comment block is the
// run of lines that hold only comments right above the head, up to a blank line or a line
// with code: whole comments, a block comment from the line of its "/*" with the blank lines
// inside it. One pass, linear in the size of the source.
std::vector<CSourceFunction> FindSourceFunctions(std::string_view source);

// Returns what FindSourceFunctions returns, each function with the text of its parameter list
// (m_strParameters, left empty by the other readings), for the labels of contents and outline.
std::vector<CSourceFunction> FindSourceFunctionsWithParameters(std::string_view source);

// Returns the function definitions found as FindSourceFunctions finds them, on the lines of a
// listing as they are printed (hidden portions left out), the line numbers being listing lines
// counted from 1 (listing line i is number i + 1).
std::vector<CSourceFunction> FindListingFunctions(const CLineArray& lines);

// Returns what FindSourceFunctions returns, every line classed by the lexer byte by byte: a
// slower reading that FindSourceFunctions must always agree with, for tests and the lexer's
// fuzz target.
std::vector<CSourceFunction> FindSourceFunctionsClassingEveryLine(std::string_view source);
