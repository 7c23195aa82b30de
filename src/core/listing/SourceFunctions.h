#pragma once

#include <string>

// One function definition of a source, in file lines counted from 1, as the function finder of
// core/syntax (FindSourceFunctions) gives them.
struct CSourceFunction
{
    int m_nFirstLine =
        0;               // the first line of the comment block just above the head, else the head's
    int m_nHeadLine = 0; // the line where the head begins (its template line, its return type)
    int m_nLastLine = 0; // the line of the closing brace
    std::string m_strName; // the qualified name before the parameters ("CDoc::Load", "operator==")
    std::string m_strParameters; // the text between the list's parentheses, blanks collapsed,
                                 // when the finder is asked for it

    bool operator==(const CSourceFunction&) const = default;
};
