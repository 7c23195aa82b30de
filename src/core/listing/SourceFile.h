#pragma once

#include "core/listing/SourceText.h"

#include <cstddef>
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
    Directory,    // a folder given for a file
    DanglingLink, // a symbolic link to nothing
    LinkLoop,     // too many symbolic links to follow (a loop of links)
    NameTooLong,  // a name longer than the file system takes
    NotAFile,     // a pipe or device, where only regular files are opened
    NoEnd,        // more than kMaxStreamBytes beyond the file's size: an input without end
    TooManyLines, // more lines than the listing counts
    Closed,       // a descriptor handed over that is not open (standard input closed)
    Generic,
};

// The most bytes read from an input beyond the size it has when opened: a pipe or device is
// read to its end up to 1 GiB, a regular file up to its size and 1 GiB that it grows by
// meanwhile; past that the input is taken for one without end (/dev/zero).
inline constexpr std::size_t kMaxStreamBytes = std::size_t{1} << 30;

// How a source may be opened.
enum class ESourceOpen
{
    AnyInput,    // regular files, and pipes and devices read as a stream to their end
    RegularOnly, // regular files only; opening never waits (the window, which reads files again)
};

// Whether a regular file may be mapped instead of copied.
enum class ESourceRead
{
    // A regular file that is not empty is mapped where the system and its file system allow
    // (see CMappedFile: the listing then shows the file as it is on disk, and the caller checks
    // CSourceText::IsIntact once it is loaded); anything else is read.
    MapWhereSafe,
    // Everything is read into memory of the text's own: a copy that no later change of the file
    // reaches.
    Copy,
};

// Reads the whole file at strPath into text; returns EOpenError::None on success. The file is
// opened for reading only and never changed. Where only regular files are opened (the window,
// which keeps the listing shown whatever happens to the file), the file is always copied.
EOpenError ReadSourceFile(const std::string& strPath, CSourceText& text,
                          ESourceOpen open = ESourceOpen::AnyInput,
                          ESourceRead read = ESourceRead::MapWhereSafe);

// Reads everything that can still be read from the open descriptor fd (a file, a pipe, standard
// input) into text, to its end, within kMaxStreamBytes beyond its size; returns
// EOpenError::None on success. The descriptor is left open.
EOpenError ReadSourceDescriptor(int fd, CSourceText& text);

// Reads the descriptor to its end into text, at most nLimit bytes (an input with more gives
// NoEnd); nSizeHint is the size expected, 0 when unknown.
EOpenError ReadSourceStream(int fd, CSourceText& text, std::size_t nSizeHint, std::size_t nLimit);

// Returns the French message that tells the user why strPath could not be opened.
std::string FormatOpenError(EOpenError error, const std::string& strPath);
