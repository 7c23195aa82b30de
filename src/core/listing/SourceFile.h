#pragma once

#include "listing/SourceText.h"

#include <string>

// Why a source file could not be read.
enum class EOpenError
{
    None,
    NotFound,
    AccessDenied,
    SharingViolation,
    ReadFailed,
    OutOfMemory,
    Generic,
};

// Reads the whole file at strPath into text; returns EOpenError::None on success. The file is
// opened for reading only and never changed.
EOpenError ReadSourceFile(const std::string& strPath, CSourceText& text);

// Reads everything that can still be read from the open descriptor fd (a file, a pipe, standard
// input) into text, to its end; returns EOpenError::None on success. The descriptor is left open.
EOpenError ReadSourceDescriptor(int fd, CSourceText& text);

// Returns true when strOutPath names the file strSourcePath itself, also through a link: writing
// pages there would replace the source by its listing.
bool NamesTheSourceFile(const std::string& strOutPath, const std::string& strSourcePath);

// Returns the French message that refuses to write pages over the source file strOutPath.
std::string FormatOutputIsSourceError(const std::string& strOutPath);

// Returns the French message that tells the user why strPath could not be opened.
std::string FormatOpenError(EOpenError error, const std::string& strPath);
