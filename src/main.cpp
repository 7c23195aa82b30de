#include "paging/Clock.h"
#include "shell/BatchCommands.h"
#include "shell/BrevoliApp.h"

int main(int argc, char** argv)
{
    if (IsBatchCommandLine(argc, argv))
    {
        const CSystemClock clock;
        return RunBatchCommand(argc, argv, clock);
    }
    return RunBrevoliGui(argc, argv);
}
