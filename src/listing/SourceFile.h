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

// Returns the French message that tells the user why strPath could not be opened.
std::string FormatOpenError(EOpenError error, const std::string& strPath);
