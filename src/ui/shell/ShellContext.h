#pragma once

#include "ui/platform/NumLockState.h"
#include "ui/shell/LayoutFonts.h"

#include <functional>
#include <optional>

class CAppCommands;
class CClock;
class CPrinterSetting;
class CProfileStore;
class CUserServices;

// What the main window and the view are handed when they are made, in place of anything
// process-wide: the settings store, the services that talk to the user, the run's printer
// setting, the clock of the page headers, the application's commands (null for a window made
// on its own, which then opens nothing), the maker of the layout's fonts, and the reader of the
// Num Lock state that the status bar shows.
struct CShellContext
{
    CProfileStore& m_store;
    CUserServices& m_services;
    CPrinterSetting& m_printer;
    const CClock& m_clock;
    CAppCommands* m_pApp = nullptr;
    CFontMaker m_makeFont = CreateBrevoliFont;
    std::function<std::optional<bool>()> m_readNumLock = NumLockState;
};
