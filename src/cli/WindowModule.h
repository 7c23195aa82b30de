#pragma once

#include "app/WindowEntry.h"
#include "app/print/PrintJob.h"
#include "app/vcs/ChangeReader.h"
#include "app/vcs/RangeReader.h"

#include <string>

// Returns the path of the window module of the program file at strProgram: the module's path
// relative to the program's folder (strRelative) resolved against that folder.
std::string WindowModulePath(const std::string& strProgram, const std::string& strRelative);

// Returns an empty text when the file open at nFd can be handed to the dynamic loader: a
// regular file, a shared library of this machine (class, byte order, architecture) whose program
// headers, section headers and the bytes they describe lie within its size; otherwise the French
// cause.
std::string WindowModuleFileProblem(int nFd);

// Loads the window module installed beside this program file and returns its entry; returns
// null after saying in French on standard error why the module cannot be loaded.
TWindowEntry LoadWindowEntry();

// Loads the print module installed beside this program file and returns its entry; returns null
// after saying in French on standard error why the module cannot be loaded.
TOpenPrintQueue LoadPrintEntry();

// Loads the comparison module installed beside this program file and returns its entry; returns
// null after saying in French on standard error why the module cannot be loaded.
TCompareFiles LoadCompareEntry();

// Loads the comparison module as above and returns its reading of a range; returns null after
// saying in French on standard error why the module cannot be loaded.
TReadRangeEntry LoadRangeEntry();
