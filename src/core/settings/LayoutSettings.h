#pragma once

#include <cstdint>
#include <string>

class CProfileStore;

// Automatic page-break strategies; stored values 4 to 15 paginate as BREAK_BLANK_OR_STAR.
enum : int
{
    BREAK_ANYWHERE = 0,
    BREAK_BLANK_OR_STAR = 1,
    BREAK_BLANK_OR_STAR_OR_SLASH = 2,
    BREAK_STAR_ONLY = 3,
};

// Binding margin modes.
enum : int
{
    BINDING_NONE = 0,
    BINDING_LEFT = 1,
    BINDING_INSIDE = 2,
};

// Syntax emphasis of the listing: none, faces for black-and-white paper (keywords and
// directives bold, comments italic), or those faces with a restrained palette.
enum : int
{
    EMPHASIS_NONE = 0,
    EMPHASIS_BOLD = 1,
    EMPHASIS_COLOR = 2,
};

// The line limits the program takes from a hand-edited store or the command line; the page
// setup offers 40 to 100.
inline constexpr int kMinAcceptedLinesPerPage = 1;
inline constexpr int kMaxAcceptedLinesPerPage = 1000;
// The fewest lines a page takes when the limit follows the font's size: the page setup's least.
inline constexpr int kMinAutoLinesPerPage = 40;

// The sizes of the listing's font, in points: the nominal size may be chosen from 6 to 12;
// composition draws it smaller when its line height does not fit the line pitch.
inline constexpr int kMinFontSize = 6;
inline constexpr int kMaxFontSize = 12;
inline constexpr int kDefaultFontSize = 9;

// The layout options of the view: line limit, break strategy, binding, header and footer.
struct CLayoutSettings
{
    int m_nLinesPerPage = 66;
    int m_nBreakMode = BREAK_STAR_ONLY;
    int m_nBinding = BINDING_NONE;
    int m_bHeader = 1;
    int m_bFileName = 1;
    int m_bDateTime = 1;
    int m_bIdentification = 0;
    int m_bFooter = 1;
    std::string m_strIdentification;
    int m_bLineNumbers = 0; // each printed line carries the number of its file line
    int m_nEmphasis = EMPHASIS_NONE;
    int m_nFontSize = kDefaultFontSize; // the listing font's nominal size, in points
    int m_bWrap = 0; // a line wider than the text goes on over the next printed rows
    // The line limit is as many lines as the font's size fits on the paper (at least
    // kMinAutoLinesPerPage), worked out where the listing is measured into m_nLinesPerPage.
    int m_bAutoLines = 0;

    bool operator==(const CLayoutSettings&) const = default;
};

// Returns the layout flags word ("EntetePied") of the given settings.
std::uint32_t ComposeLayoutFlags(const CLayoutSettings& settings);

// Sets the switches and the break mode from a layout flags word; the identification switch is
// on only when its bit is set and the identification text (already loaded) is not empty.
void DecodeLayoutFlags(std::uint32_t nFlags, CLayoutSettings& settings);

// Loads every setting from the store, converting an older "Flags" value once.
void LoadLayoutSettings(CLayoutSettings& settings, CProfileStore& store);

// Writes the identification, the line limit, the binding and the flags word, in that order.
void SaveLayoutSettings(const CLayoutSettings& settings, CProfileStore& store);

// Writes the flags word alone.
void SaveLayoutFlags(const CLayoutSettings& settings, CProfileStore& store);

// Writes the listing font's size alone.
void SaveFontSize(const CLayoutSettings& settings, CProfileStore& store);

// Writes the wrapping switch alone, as SaveLineNumbers does its own.
void SaveWrap(const CLayoutSettings& settings, CProfileStore& store);

// Writes the line-number switch alone; the other saves leave it out, so that settings that
// never had it keep to the values they always held.
void SaveLineNumbers(const CLayoutSettings& settings, CProfileStore& store);

// Writes the switch of the line limit that follows the font's size alone, in a value of its own
// beside the limit, which programs that do not know it go on reading.
void SaveAutoLines(const CLayoutSettings& settings, CProfileStore& store);

// Writes the emphasis alone, as the line-number switch is written.
void SaveEmphasis(const CLayoutSettings& settings, CProfileStore& store);
