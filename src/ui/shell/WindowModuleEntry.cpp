// The window module: the window program (widget application, main window, dialogs, printing),
// loaded by the program only when a window or a printer is wanted.
#include "app/WindowEntry.h"
#include "ui/shell/BrevoliApp.h"

#include <type_traits>

extern "C" [[gnu::visibility("default")]] int BrevoliWindowMain(int argc, char** argv)
{
    return RunBrevoliGui(argc, argv);
}

static_assert(std::is_same_v<decltype(&BrevoliWindowMain), TWindowEntry>,
              "the entry has the type the program expects");
