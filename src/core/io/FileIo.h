#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A path cut at its last slash.
struct CPathParts
{
    std::string m_strFolder; // "." when the path has no slash, "/" for a name at the root
    std::string m_strName;   // what follows the last slash (empty when the path ends with one)
};

// Returns the folder and the last name of a path, cut at its last slash.
CPathParts SplitPath(std::string_view path);

// Returns the path of strName inside the folder strFolder ("." and "/" included).
std::string JoinPath(std::string_view strFolder, std::string_view strName);

// Writes every byte of the buffer to the descriptor, again after an interruption or a short
// write; returns true, or false with the system's error number in nErr (EIO when the system
// wrote nothing and gave no error).
bool WriteAll(int nFd, const void* pData, std::size_t nSize, int& nErr);
