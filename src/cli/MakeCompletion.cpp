// Writes the bash completion script of the program, made from its table of options, to the file
// named by its argument. Run by the build, so that the installed completion cannot drift from
// the options the program takes.
#include "cli/Options.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fputs("usage: brevoli_make_completion FILE\n", stderr);
        return 2;
    }
    const std::string strScript = BashCompletionScript();
    std::FILE* pFile = std::fopen(argv[1], "wb");
    if (pFile == nullptr)
        return 1;
    const bool bWritten =
        std::fwrite(strScript.data(), 1, strScript.size(), pFile) == strScript.size();
    return std::fclose(pFile) == 0 && bWritten ? 0 : 1;
}
