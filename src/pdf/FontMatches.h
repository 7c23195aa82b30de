#pragma once

#include <optional>
#include <string>
#include <vector>

// A face that fontconfig chose: its file and the index of the face in it.
struct CFaceFile
{
    std::string m_strPath;
    int m_nIndex = 0;

    bool operator==(const CFaceFile&) const = default;
};

// The faces fontconfig chose for the layout's families, remembered between runs in a small file
// of the user's cache, so that a short export need not load fontconfig's whole configuration
// (most of its start-up). The record holds what the choice depended on: fontconfig's version,
// the environment variables it reads, and the state (device, inode, size, times) of every
// configuration file and folder it read, of the user's configuration places even where they do
// not exist, of every font folder and of the faces' own files. A record is used only when all of
// that is unchanged, so adding a font, editing a configuration or changing the locale gives
// fontconfig's choice again.

// Returns the file of the record: "brevoli/font-matches" in $XDG_CACHE_HOME, else in
// $HOME/.cache; empty when neither is set to an absolute folder.
std::string FontMatchesPath();

// Returns the faces recorded at strFile for the families, in their order, when the record is
// whole, was made for those families and nothing it depends on has changed; nothing otherwise
// (no record, unreadable, damaged or stale).
std::optional<std::vector<CFaceFile>> ReadFontMatches(const std::string& strFile,
                                                      const std::vector<std::string>& families);

// Records the faces chosen for the families under a fontconfig configuration (an FcConfig*),
// replacing the file whole; the folder is made (private to the user) when missing. Returns
// false when it could not be written, which costs only the next run's time.
bool WriteFontMatches(const std::string& strFile, void* pConfig,
                      const std::vector<std::string>& families,
                      const std::vector<CFaceFile>& faces);
