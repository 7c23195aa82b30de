#pragma once

#include <optional>
#include <string>

// Returns the tab width that the .editorconfig files applying to the file at strAbsolutePath
// give it (EditorConfig's rules: the nearest files up to one with "root = true", their glob
// sections), or none when they give none, give one outside kMinTabWidth to kMaxTabWidth, or
// cannot be read. The width is tab_width; indent_size when indent_style is "tab" and no
// tab_width is written. A relative path gives none.
std::optional<int> EditorConfigTabWidth(const std::string& strAbsolutePath);
