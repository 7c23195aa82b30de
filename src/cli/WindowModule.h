#pragma once

#include "app/WindowEntry.h"
#include "app/print/PrintJob.h"

#include <string>

// Returns the path of the window module of the program file at strProgram: the module's path
// relative to the program's folder (strRelative) resolved against that folder.
std::string WindowModulePath(const std::string& strProgram, const std::string& strRelative);

// Loads the window module installed beside this program file and returns its entry; returns
// null after saying in French on standard error why the module cannot be loaded.
TWindowEntry LoadWindowEntry();

// Loads the print module installed beside this program file and returns its entry; returns null
// after saying in French on standard error why the module cannot be loaded.
TOpenPrintQueue LoadPrintEntry();
