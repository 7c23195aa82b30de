#pragma once

#include <string>

struct git_repository;

// What went wrong in the last read of an object that libgit2 reports only by a code: the cause
// that the messages name.
enum class EObjectFault
{
    None,
    Damaged,  // an object cut short or not what its name says, a pack that does not match its index
    Denied,   // a file or folder of the repository that this user may not read
    NoMemory, // too little memory (or address space) to read or map it
};

// Gives pRepo an object database that reads loose objects itself, with every zlib stream checked
// to its end (libgit2 1.5 inflates a loose object cut short forever), and packs and alternates as
// libgit2 does, with faults recorded in *pFault. Returns 0, or a libgit2 error code.
int UseCheckedObjects(git_repository* pRepo, EObjectFault* pFault);

// Looks over the object folder of pRepo for what would make an object look missing: a folder that
// cannot be read, a pack cut short or that cannot be mapped. Returns the fault found, None if none;
// strPath is set to the file or folder at fault.
EObjectFault DiagnoseObjects(git_repository* pRepo, std::string& strPath);
