#include "app/ExportCommands.h"
#include "cli/BatchCommands.h"
#include "core/paging/Clock.h"

#ifdef BREVOLI_WINDOW_LINKED
#include "ui/shell/BrevoliApp.h"
#else
#include "cli/WindowModule.h"
#endif

int main(int argc, char** argv)
{
    if (IsBatchCommandLine(argc, argv))
    {
        const CSystemClock clock;
        return RunBatchCommand(argc, argv, clock);
    }
#ifdef BREVOLI_WINDOW_LINKED
    return RunBrevoliGui(argc, argv);
#else
    // The batch commands need neither widgets nor printers: their libraries are loaded with the
    // window module, and only here.
    const TWindowEntry pWindowMain = LoadWindowEntry();
    if (pWindowMain == nullptr)
        return kExitFailed;
    return pWindowMain(argc, argv);
#endif
}
