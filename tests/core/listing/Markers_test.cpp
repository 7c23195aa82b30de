/*
 * Runs a table of lines through both ways of recognising a marker, the whole line at once and the
 * line trimmed at its end first, and requires the same answer from each.
 */
#include "core/listing/Markers.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

namespace
{
struct CMarkerCase
{
    const char* m_pszIntent;
    // A view with its own length, so the row holding a NUL keeps all 5 bytes through its sv
    // literal; built from a plain literal it would stop at the NUL and pass as an empty line.
    std::string_view m_line;
    EMarker m_expected;
};

// Prints the row by its intent, so that a failing row names itself rather than its bytes.
void PrintTo(const CMarkerCase& row, std::ostream* pOut)
{
    *pOut << row.m_pszIntent;
}

using namespace std::string_view_literals;

// The line as the loader reads it (without its terminator) and the marker it is.
const CMarkerCase kMarkerCases[] = {
    {"break alone", "////", EMarker::Break},
    {"hide alone", "//--", EMarker::Hide},
    {"show alone", "//++", EMarker::Show},
    {"spaces and tabs around", " \t ////\t  ", EMarker::Break},
    {"every blank byte around", "\t\n\v\f\r //--\r\f\v\n\t ", EMarker::Hide},
    {"a word after is a comment", "//-- old", EMarker::None},
    {"a word before is code", "x //++", EMarker::None},
    {"joined to a word", "//++x", EMarker::None},
    {"five slashes are a separator", "/////", EMarker::None},
    {"three slashes", "///", EMarker::None},
    {"a blank inside", "// --", EMarker::None},
    {"mixed tail", "//-+", EMarker::None},
    {"a no-break space is not blank", "\xA0////", EMarker::None},
    {"a NUL byte is not blank", "\0//--"sv, EMarker::None},
    {"empty line", "", EMarker::None},
    {"blanks only", "  \t ", EMarker::None},
    {"the hidden portion's notice is no marker", kHiddenPortionNotice, EMarker::None},
};

class MarkerCases : public ::testing::TestWithParam<CMarkerCase>
{
};

TEST_P(MarkerCases, TellsTheMarkerOfALine)
{
    const CMarkerCase& c = GetParam();
    EXPECT_EQ(MarkerOf(c.m_line), c.m_expected);
    // EXPECT rather than ASSERT, so both routes report: " \t ////\t  " must give Break here too,
    // blanks in front included.
    EXPECT_EQ(MarkerOfTrimmed(TrimBlanksAtEnd(c.m_line)), c.m_expected);
}

// Makes one test per row, named by its index, so a row inserted midway renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Lines, MarkerCases, ::testing::ValuesIn(kMarkerCases));
} // namespace
