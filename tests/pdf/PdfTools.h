#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/wait.h>

// What the PDF writer's tests share: running the PDF tools of the machine and reading files.

// Runs a shell command and returns its standard output; the exit status goes to *pStatus.
inline std::string RunTool(const std::string& strCommand, int* pStatus = nullptr)
{
    std::string strOut;
    std::FILE* pPipe = ::popen(strCommand.c_str(), "r");
    if (pPipe == nullptr)
        return strOut;
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pPipe)) > 0)
        strOut.append(buffer, n);
    const int nStatus = ::pclose(pPipe);
    if (pStatus != nullptr)
        *pStatus = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    return strOut;
}

// Returns true when the shell finds the tool.
inline bool HaveTool(const char* pszTool)
{
    int nStatus = -1;
    RunTool(std::string("command -v ") + pszTool + " >/dev/null 2>&1", &nStatus);
    return nStatus == 0;
}

// Returns the path quoted for the shell.
inline std::string Quote(const std::filesystem::path& path)
{
    return "'" + path.string() + "'";
}

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
