#pragma once

#include "core/listing/BrevoliDoc.h"
#include "core/listing/SourceFile.h"

#include <optional>
#include <string>
#include <string_view>

// The name that stands for standard input among the files of a command line.
inline constexpr std::string_view kStandardInput = "-";

// How a listing is opened.
struct COpenOptions
{
    int m_nTabWidth = kDefaultTabWidth;
    // The .editorconfig files that apply to the file set its tab width in place of
    // m_nTabWidth when they give one (never for standard input).
    bool m_bEditorConfig = true;
    ESourceOpen m_eOpen = ESourceOpen::AnyInput;
    std::optional<std::string> m_strTitle; // the title in place of the file's name
};

// The one road by which a listing is opened, for the command line and the window alike: reads
// the file at strPath ("-": standard input, for the command line) whole, loads it into doc
// with the options' tab width (or its .editorconfig's, recorded in doc), sets doc's path (the
// file's absolute path; none for standard input) and its title (the options' title, else the last
// name of strPath, "-" for standard input). Returns an empty text, or the French message that says
// why the file cannot be opened, doc then holding no listing.
std::string OpenListing(const std::string& strPath, const COpenOptions& options, CBrevoliDoc& doc);

// Returns the name by which messages speak of strPath: "l'entrée standard" for "-".
std::string SourceNameInMessages(const std::string& strPath);
