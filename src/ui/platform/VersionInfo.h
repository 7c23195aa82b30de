#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Returns the ProductVersion text of the version information built into the program file at
// path (on Windows its version resource, elsewhere the block in its "brevoli_version" ELF
// section), or nothing when the file cannot be read or holds no such information.
std::optional<std::string> ReadFileProductVersion(const std::filesystem::path& path);

// Returns the ProductVersion entry of a version block (a marker, "key=value" entries each ending
// in a NUL, an empty entry at the end), or nothing when the bytes hold no complete block with it.
std::optional<std::string> ParseVersionBlock(std::string_view bytes);
