#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The listing markers a source file may carry, each alone on its line with blanks around it:
// "////" breaks the page, "//--" opens a portion left out of the listing and "//++" closes it.
// The loader, the listing's syntax and the document read a line's marker through MarkerOf
// alone, so that they cannot disagree on which lines are markers.

// The line that stands in the listing for an explicit page break, whatever blanks the source
// line had around its marker.
inline constexpr std::string_view kBreakMarker = "////";
// The line that opens a portion left out of the listing.
inline constexpr std::string_view kHideMarker = "//--";
// The line that closes a portion left out of the listing.
inline constexpr std::string_view kShowMarker = "//++";

// The start of the lines the program writes into a listing in place of lines it leaves out.
inline constexpr std::string_view kNoticePrefix = "//-- Brevoli : ";
// The line that stands in the listing for a portion hidden between "//--" and "//++".
inline constexpr std::string_view kHiddenPortionNotice = "//-- Brevoli : Portion non imprimée...";
static_assert(kHiddenPortionNotice.starts_with(kNoticePrefix));

enum class EMarker : std::uint8_t
{
    None,
    Break, // "////"
    Hide,  // "//--"
    Show,  // "//++"
};

// Returns true for the blanks that may stand around a marker: space, tab, line feed, vertical
// tab, form feed and carriage return; no byte above 0x7F.
inline bool IsMarkerBlank(char c)
{
    return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}

// Returns the line without the blanks at its end.
inline std::string_view TrimBlanksAtEnd(std::string_view line)
{
    std::size_t n = line.size();
    while (n > 0 && IsMarkerBlank(line[n - 1]))
        --n;
    return line.substr(0, n);
}

// Returns the marker of a line already trimmed of the blanks at its end: the line is blanks
// then the four bytes of a marker. Most lines are told apart by two of their last bytes alone.
inline EMarker MarkerOfTrimmed(std::string_view trimmed)
{
    const std::size_t n = trimmed.size();
    if (n < 4 || trimmed[n - 4] != '/' || trimmed[n - 3] != '/')
        return EMarker::None;
    for (std::size_t i = 0; i + 4 < n; ++i)
    {
        if (!IsMarkerBlank(trimmed[i]))
            return EMarker::None;
    }
    const std::string_view tail = trimmed.substr(n - 4);
    if (tail == kBreakMarker)
        return EMarker::Break;
    if (tail == kHideMarker)
        return EMarker::Hide;
    if (tail == kShowMarker)
        return EMarker::Show;
    return EMarker::None;
}

// Returns the marker of a source line: blanks, then the four bytes of a marker, then blanks.
inline EMarker MarkerOf(std::string_view line)
{
    return MarkerOfTrimmed(TrimBlanksAtEnd(line));
}
