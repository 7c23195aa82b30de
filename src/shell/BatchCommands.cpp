/*
 * Answers false for every command line; running one returns status 2.
 */
#include "shell/BatchCommands.h"

bool IsBatchCommandLine(int, char**)
{
    return false;
}

int RunBatchCommand(int, char**)
{
    return 2;
}
