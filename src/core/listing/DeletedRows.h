#pragma once

#include <string>
#include <vector>

// A run of lines that a revision had and the file no longer has, printed in the listing as rows
// of their own before listing line m_nLine (the line count: after the last line).
struct CDeletedRows
{
    int m_nLine = 0;
    int m_nOldFirst = 0;              // the revision's number of the first of them
    std::vector<std::string> m_lines; // their bytes as the listing holds its own: tabs expanded
};
