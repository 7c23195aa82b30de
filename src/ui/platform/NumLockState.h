#pragma once

#include <optional>

// Returns whether Num Lock is on, or nothing where the windowing system does not tell (an X11
// display is asked through the X library loaded at run time, Windows through its key state).
std::optional<bool> NumLockState();
