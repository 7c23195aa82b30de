#include "shell/BatchCommands.h"
#include "shell/BrevoliApp.h"

int main(int argc, char** argv)
{
    if (IsBatchCommandLine(argc, argv))
        return RunBatchCommand(argc, argv);
    return RunBrevoliGui(argc, argv);
}
