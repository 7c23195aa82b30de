#pragma once

// How the program and its window module meet. The window's code (the widget application, the
// main window, its dialogs and printing) is a shared module beside the program that is loaded
// only when a window or a printer is wanted, so that the batch commands never load the widget,
// print and print-system libraries.

// The entry of the window module: runs the window program on the command line and returns the
// process exit status.
using TWindowEntry = int (*)(int argc, char** argv);

// The name under which the window module exports its entry.
inline constexpr char kWindowEntryName[] = "BrevoliWindowMain";
