#pragma once

#include <string>
#include <string_view>
#include <vector>

// One function definition of a source, in file lines counted from 1.
struct CSourceFunction
{
    int m_nFirstLine =
        0;               // the first line of the comment block just above the head, else the head's
    int m_nHeadLine = 0; // the line where the head begins (its template line, its return type)
    int m_nLastLine = 0; // the line of the closing brace
    std::string m_strName; // the qualified name before the parameters ("CDoc::Load", "operator==")

    bool operator==(const CSourceFunction&) const = default;
};

// Returns the function definitions of a C or C++ source, in the order of their heads: every
// definition with a body at namespace scope (in no function, class, structure, union or
// enumeration; namespaces and extern "C" blocks are namespace scope), so member functions
// defined outside their class and not those defined inside it. The source is read as the
// compiler reads it: braces and parentheses count outside comments, string and character
// literals (raw strings included) and preprocessor lines. A brace opens a body when the text
// since the last ";", "{" or "}" of its scope holds a parenthesised parameter list, begins with
// none of class, struct, union, enum, typedef, using or namespace (after a template<...> and
// attributes), and has no "=" before that list (an initialiser, a lambda); the braces of a
// constructor's member initialisers after "name" or "name<...>" stay part of the head. The
// comment block is the run of lines that hold only comments right above the head, up to a
// blank line or a line with code. One pass, linear in the size of the source.
std::vector<CSourceFunction> FindSourceFunctions(std::string_view source);
