#pragma once

#include <string>

// The window's code (the widget application, the main window, its dialogs and printing) is a
// shared module beside the program that is loaded only when a window or a printer is wanted,
// so that the batch commands never load the widget, print and print-system libraries.

// The entry of the window module: runs the window program on the command line and returns the
// process exit status.
using TWindowEntry = int (*)(int argc, char** argv);

// The name under which the window module exports its entry.
inline constexpr char kWindowEntryName[] = "BrevoliWindowMain";

// Returns the path of the window module of the program file at strProgram: the module's path
// relative to the program's folder (strRelative) resolved against that folder.
std::string WindowModulePath(const std::string& strProgram, const std::string& strRelative);

// Loads the window module installed beside this program file and returns its entry; returns
// null after saying in French on standard error why the module cannot be loaded.
TWindowEntry LoadWindowEntry();
