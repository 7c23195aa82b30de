#include "core/listing/LineArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

// Tells the two ways of adding apart: one by changing the original afterwards, the other by
// comparing addresses.
TEST(LineArray, AddCopiesAndAddViewPointsIntoTheSource)
{
    CLineArray lines;
    // The array now owns the text, and the view returned is the one to cut lines from.
    std::string_view source = lines.AdoptSource(CSourceText("abc\ndef"));
    std::string temp = "copied";
    lines.Add(temp);
    temp = "changed";
    // Offset 4 skips "abc" and its line break.
    lines.AddView(source.substr(4, 3));
    lines.Add("");
    EXPECT_EQ(lines.ToVector(), (Lines{"copied", "def", ""}));
    EXPECT_EQ(lines[1].data(), source.data() + 4);
    lines.SetAt(1, "set");
    EXPECT_EQ(lines.GetAt(1), "set");
}

// The copy is read only after the original, its source and its blocks are destroyed, so a copy
// that still pointed into them would be reading freed memory.
TEST(LineArray, CopyOwnsItsText)
{
    Lines expected;
    CLineArray copy;
    {
        CLineArray lines;
        std::string_view source = lines.AdoptSource(CSourceText("one\ntwo"));
        lines.AddView(source.substr(0, 3));
        // Long enough to need a block of its own, so the copy has to cope with that kind of
        // storage as well as with views.
        lines.Add(std::string(20000, 'y'));
        lines.AddView(source.substr(4, 3));
        expected = lines.ToVector();
        copy = lines;
    }
    EXPECT_EQ(copy.ToVector(), expected);
}

// Covers move construction and move assignment. In both cases the two arrays are written to
// afterwards, since a shared block would let one overwrite the other's text.
TEST(LineArray, MovedFromArrayIsEmptyAndUsable)
{
    CLineArray lines;
    lines.Add("first");
    CLineArray moved(std::move(lines));
    lines.Add("other"); // must not write into the block that now belongs to moved
    moved.Add("second");
    EXPECT_EQ(moved.ToVector(), (Lines{"first", "second"}));
    EXPECT_EQ(lines.ToVector(), Lines{"other"});
    CLineArray assigned;
    assigned = std::move(moved);
    moved.Add("again");
    assigned.Add("third");
    EXPECT_EQ(assigned.ToVector(), (Lines{"first", "second", "third"}));
    EXPECT_EQ(moved.ToVector(), Lines{"again"});
}

TEST(LineArray, RemoveFlaggedKeepsOrder)
{
    CLineArray lines;
    for (const char* psz : {"0", "1", "2", "3", "4"})
        lines.Add(psz);
    // Four flags for five lines: a line beyond the end of the flags is kept, so "4" stays. An
    // empty list of flags therefore removes nothing.
    lines.RemoveFlagged({true, false, true, true});
    EXPECT_EQ(lines.ToVector(), (Lines{"1", "4"}));
    lines.RemoveFlagged({});
    EXPECT_EQ(lines.GetSize(), 2);
}

// A line added without a number gets the last line's number plus one, or 1 in an empty array. The
// numbers must then stay with their lines through every change below.
TEST(LineArray, FileLineNumbersFollowTheirLines)
{
    using Numbers = std::vector<std::uint32_t>;
    CLineArray lines;
    std::string_view source = lines.AdoptSource(CSourceText("abc"));
    lines.Add("first");     // 1: the first line without a number
    lines.Add("second", 7); // numbered by the caller
    lines.AddView(source, 9);
    // BeginWrite only provides room for up to 4 bytes; the line exists once AddWritten says how
    // many were used.
    char* pRoom = lines.BeginWrite(4);
    std::memcpy(pRoom, "wxyz", 4);
    lines.AddWritten(4); // 10: one more than the last line's
    lines.Add("last");   // 11
    EXPECT_EQ(lines.FileLinesToVector(), (Numbers{1, 7, 9, 10, 11}));
    EXPECT_EQ(lines.GetFileLine(2), 9u);

    // Replacing the text keeps the number, since the line still stands for the same place in the
    // file.
    lines.SetAt(1, "replaced");
    EXPECT_EQ(lines.GetFileLine(1), 7u);
    // Of 1, 7, 9, 10, 11 the second and fourth go, and the unflagged fifth stays.
    lines.RemoveFlagged({false, true, false, true});
    EXPECT_EQ(lines.ToVector(), (Lines{"first", "abc", "last"}));
    EXPECT_EQ(lines.FileLinesToVector(), (Numbers{1, 9, 11}));
    // Takes 11 away, so the next number is counted from 9 and gives 10, not 12.
    lines.RemoveLast();
    lines.Add("again"); // after 9
    EXPECT_EQ(lines.FileLinesToVector(), (Numbers{1, 9, 10}));

    const CLineArray copy(lines);
    CLineArray moved(std::move(lines));
    EXPECT_EQ(copy.FileLinesToVector(), (Numbers{1, 9, 10}));
    EXPECT_EQ(moved.FileLinesToVector(), (Numbers{1, 9, 10}));
    // After a move the numbers are gone along with the lines, so counting starts again at 1, as it
    // does after RemoveAll.
    EXPECT_TRUE(lines.FileLinesToVector().empty());
    lines.Add("fresh");
    EXPECT_EQ(lines.GetFileLine(0), 1u);
    moved.RemoveAll();
    moved.Add("after removal");
    EXPECT_EQ(moved.FileLinesToVector(), Numbers{1});
}

TEST(LineArray, LongLinesAndManySmallOnesStayIntact)
{
    CLineArray lines;
    Lines expected;
    for (int i = 0; i < 5000; ++i)
    {
        std::string line(static_cast<std::size_t>(i % 7 == 0 ? 17000 + i : i % 50),
                         static_cast<char>('a' + i % 26));
        lines.Add(line);
        expected.push_back(line);
    }
    EXPECT_EQ(lines.ToVector(), expected);
}
} // namespace

TEST(LineArray, WrittenLinesKeepTheirBytesInBothKindsOfRoom)
{
    CLineArray lines;
    Lines expected;
    for (int i = 0; i < 3000; ++i)
    {
        // Mostly short lines in the shared blocks, now and then one large enough for its own.
        const std::size_t nMax = i % 500 == 0 ? 20000 : 40;
        // Never longer than the room asked for: at most 36 bytes of 40, or 19000 + 36 of 20000.
        const std::string text(static_cast<std::size_t>(i % 37) + (nMax > 40 ? 19000 : 0),
                               static_cast<char>('a' + i % 26));
        // The room is usually larger than what gets written, so AddWritten must be given the true
        // length.
        char* pRoom = lines.BeginWrite(nMax);
        std::memcpy(pRoom, text.data(), text.size());
        lines.AddWritten(text.size());
        expected.push_back(text);
        // An ordinary copy straight after each written line shows whether the next line overwrites
        // the bytes just written.
        lines.Add("between");
        expected.push_back("between");
    }
    EXPECT_EQ(lines.ToVector(), expected);
}

// Every kind of entry of the index gives back the view it was given: lines of the last source,
// of a source adopted before it, copies, empty views (their own address too) and static text.
TEST(LineArray, EveryKindOfLineKeepsItsViewAcrossSources)
{
    CLineArray lines;
    const std::string_view first = lines.AdoptSource(CSourceText("alpha\nbeta"));
    lines.AddView(first.substr(0, 5));
    // Has to outlive the checks below, because the array keeps only its address.
    const std::string empty;
    lines.AddView(std::string_view(empty.data(), 0));
    static constexpr std::string_view kStatic = "////";
    lines.AddView(kStatic);
    const std::string_view second = lines.AdoptSource(CSourceText("gamma"));
    lines.AddView(second);
    lines.Add("copied");
    lines.AddView(first.substr(6, 4)); // the earlier source, after the later one
    EXPECT_EQ(lines.ToVector(), (Lines{"alpha", "", "////", "gamma", "copied", "beta"}));
    // Equal text is not enough here: a view that was silently copied would pass the comparison
    // above and fail on its address.
    EXPECT_EQ(lines[0].data(), first.data());
    EXPECT_EQ(lines[1].data(), empty.data());
    EXPECT_EQ(lines[2].data(), kStatic.data());
    EXPECT_EQ(lines[3].data(), second.data());
    EXPECT_EQ(lines[5].data(), first.data() + 6);
    // Letting go of resident pages changes no line, whatever the range.
    lines.ReleaseResident(0, lines.GetSize());
    lines.ReleaseResident(first);
    EXPECT_EQ(lines.ToVector(), (Lines{"alpha", "", "////", "gamma", "copied", "beta"}));
    EXPECT_TRUE(lines.SourcesIntact());
}

// Lines filled apart into an array sharing the listing's source, then appended: views into the
// source, copies in blocks (shared and long lines' own), views apart and empty lines all keep
// their text, their place and their file line numbers (raised by the offset), from line nFrom on;
// the appended array is left empty, and the listing keeps writing into its own shared block.
TEST(LineArray, AppendedLinesKeepTheirTextAndNumbers)
{
    CLineArray listing;
    const std::string_view source = listing.AdoptSource(CSourceText("one\ntwo\nthree\nfour"));
    listing.AddView(source.substr(0, 3), 1);
    listing.Add("copied first", 2);

    static constexpr std::string_view kStatic = "////";
    const std::string strLong(std::size_t{1} << 20, 'L');
    CLineArray piece;
    piece.ShareSourceOf(listing);
    piece.AddView(source.substr(4, 3), 1); // left out below
    piece.AddView(source.substr(8, 5), 2);
    piece.Add("copied in the piece", 3);
    piece.AddView(kStatic, 4);
    piece.Add(strLong, 5);
    piece.AddView(source.substr(13, 0), 6);
    char* pRoom = piece.BeginWrite(8);
    std::memcpy(pRoom, "written", 7);
    piece.AddWritten(7, 7);
    piece.AddView(source.substr(14, 4), 8);

    listing.AppendFrom(std::move(piece), 1, 10);
    EXPECT_TRUE(piece.IsEmpty());
    listing.Add("after", 20);
    const Lines expected{"one",  "copied first", "three", "copied in the piece",
                         "////", strLong,        "",      "written",
                         "four", "after"};
    EXPECT_EQ(listing.ToVector(), expected);
    EXPECT_EQ(listing.FileLinesToVector(),
              (std::vector<std::uint32_t>{1, 2, 12, 13, 14, 15, 16, 17, 18, 20}));
    EXPECT_EQ(listing[2].data(), source.data() + 8);
    EXPECT_EQ(listing[4].data(), kStatic.data());
    EXPECT_EQ(listing[8].data(), source.data() + 14);

    // Appending nothing, or from past the end, changes nothing and still empties the other.
    CLineArray none;
    none.ShareSourceOf(listing);
    none.Add("x", 1);
    listing.AppendFrom(std::move(none), 5, 0);
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(listing.GetSize(), static_cast<int>(expected.size()));
}

namespace
{
// The flags of a line's start, as the page break tests read them, by what each one means.
struct CStartCase
{
    std::string_view m_line;
    std::uint8_t m_nFlags;
};
constexpr CStartCase kStartCases[] = {
    {"", kStartBlank},
    {" ", kStartIndented},
    {"  // indented comment", kStartIndented},
    {"x", 0},
    {"/", 0},
    {"/ *", 0},
    {"//", kStartComment},
    {"///", kStartComment},
    {"////", kStartComment | kStartBreak},
    {"//// ", kStartComment},
    {"/////", kStartComment | kStartSeparator},
    {"////////////////////", kStartComment | kStartSeparator},
    {"/***", 0},
    {"/****", kStartBanner},
    {"/******** banner */", kStartBanner},
};

std::vector<std::uint8_t> Starts(const CLineArray& lines)
{
    std::vector<std::uint8_t> starts;
    for (int i = 0; i < lines.GetSize(); ++i)
        starts.push_back(lines.GetStart(i));
    return starts;
}

TEST(LineArray, EveryLineKeepsTheFlagsOfItsStartWhateverAddedOrMovedIt)
{
    std::string strSource;
    std::vector<std::uint8_t> expected;
    for (const CStartCase& c : kStartCases)
    {
        EXPECT_EQ(LineStartOf(c.m_line), c.m_nFlags) << c.m_line;
        strSource.append(c.m_line).push_back('\n');
        expected.push_back(c.m_nFlags);
    }
    // Each line added in each of the ways a listing is filled: a view into the source, a copy,
    // a line written in place.
    CLineArray lines;
    const std::string_view source = lines.AdoptSource(CSourceText(strSource));
    std::size_t nPos = 0;
    for (const CStartCase& c : kStartCases)
    {
        lines.AddView(source.substr(nPos, c.m_line.size()));
        lines.Add(c.m_line);
        char* pRoom = lines.BeginWrite(c.m_line.size());
        if (!c.m_line.empty())
            std::memcpy(pRoom, c.m_line.data(), c.m_line.size());
        lines.AddWritten(c.m_line.size());
        nPos += c.m_line.size() + 1;
    }
    std::vector<std::uint8_t> tripled;
    for (const std::uint8_t n : expected)
        tripled.insert(tripled.end(), {n, n, n});
    EXPECT_EQ(Starts(lines), tripled);

    // Replaced, removed, copied, moved, appended from an array sharing the source and from one
    // that does not.
    lines.SetAt(0, "////");
    tripled[0] = kStartComment | kStartBreak;
    std::vector<bool> bRemove(tripled.size(), false);
    bRemove[1] = bRemove[5] = true;
    lines.RemoveFlagged(bRemove);
    tripled.erase(tripled.begin() + 5);
    tripled.erase(tripled.begin() + 1);
    EXPECT_EQ(Starts(lines), tripled);
    const CLineArray copy(lines);
    EXPECT_EQ(Starts(copy), tripled);
    CLineArray moved(std::move(lines));
    EXPECT_EQ(Starts(moved), tripled);

    CLineArray shared;
    shared.ShareSourceOf(moved);
    shared.AddView(source.substr(0, 0));
    shared.Add("/****");
    CLineArray apart;
    apart.Add("  x");
    apart.Add("/////");
    moved.AppendFrom(std::move(shared), 0, 0);
    moved.AppendFrom(std::move(apart), 1, 0);
    tripled.insert(tripled.end(), {kStartBlank, kStartBanner, kStartComment | kStartSeparator});
    EXPECT_EQ(Starts(moved), tripled);
}
// A line with tabs kept in the source reads expanded through every accessor, whatever its
// tabs add (past what the index keeps of it too), and a line too long to be kept so is
// copied expanded; both keep their start flags and read the same in a copy of the array.
struct CTabbedRow
{
    const char* m_szIntent;
    std::string m_strLine;
    int m_nWidth;
    std::string m_strExpanded;
    bool m_bKept; // stays a view into the source
};

void PrintTo(const CTabbedRow& row, std::ostream* pOut)
{
    *pOut << row.m_szIntent;
}

class LineArrayTabbed : public ::testing::TestWithParam<CTabbedRow>
{
};

TEST_P(LineArrayTabbed, ReadsExpandedEveryWay)
{
    const CTabbedRow& row = GetParam();
    CLineArray lines;
    lines.SetTabWidth(row.m_nWidth);
    const std::string_view source = lines.AdoptSource(CSourceText("x\n" + row.m_strLine));
    lines.AddView(source.substr(0, 1));
    lines.AddTabbed(source.substr(2), LineStartOf(row.m_strExpanded), 7);

    EXPECT_EQ(lines[1], row.m_strExpanded);
    std::string strBuffer = "left over from a longer line before";
    EXPECT_EQ(lines.Read(1, strBuffer), row.m_strExpanded);
    EXPECT_EQ(lines.GetLineSize(1), row.m_strExpanded.size());
    EXPECT_EQ(lines.HasTabs(1), row.m_bKept);
    EXPECT_EQ(lines.GetRaw(1), row.m_bKept ? row.m_strLine : row.m_strExpanded);
    if (row.m_bKept)
    {
        EXPECT_EQ(lines.GetRaw(1).data(), source.data() + 2);
    }
    EXPECT_EQ(lines.GetStart(1), LineStartOf(row.m_strExpanded));
    EXPECT_EQ(lines.GetFileLine(1), 7u);
    // What operator[] gave stays valid while the array is unchanged, whatever is read meanwhile.
    const std::string_view given = lines[1];
    EXPECT_EQ(lines.Read(0, strBuffer), "x");
    EXPECT_EQ(lines[1].data(), given.data());
    EXPECT_EQ(given, row.m_strExpanded);

    const CLineArray copy(lines);
    EXPECT_EQ(copy.ToVector(), (Lines{"x", row.m_strExpanded}));
    EXPECT_FALSE(copy.HasTabs(1));
    EXPECT_EQ(copy.GetLineSize(1), row.m_strExpanded.size());
}

std::string TabRun(std::size_t nTabs, const std::string& strAfter)
{
    return std::string(nTabs, '\t') + strAfter;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LineArrayTabbed,
    ::testing::Values(
        CTabbedRow{"nominal: a leading tab", "\tint x;", 4, "    int x;", true},
        CTabbedRow{"nominal: tabs inside the line, each to the next stop", "a\tbc\td\te", 4,
                   "a   bc  d   e", true},
        CTabbedRow{"nominal: a tab right after a stop takes a whole stop", "abcd\tx", 4,
                   "abcd    x", true},
        CTabbedRow{"width: eight columns", "\t\tx", 8, std::string(16, ' ') + "x", true},
        CTabbedRow{"width: one column, a space a tab", "a\t\tb", 1, "a  b", true},
        CTabbedRow{"start: a tab after // reads as a comment of the banner form", "//\tTitle", 4,
                   "//  Title", true},
        CTabbedRow{"boundary: tabs that add 254 bytes, the most the index keeps",
                   "x" + TabRun(85, "y"), 4, "x" + std::string(339, ' ') + "y", true},
        CTabbedRow{"boundary: tabs that add 255 bytes, measured when asked", TabRun(85, "x"), 4,
                   std::string(340, ' ') + "x", true},
        CTabbedRow{"boundary: tabs that add far more", TabRun(100, "x"), 4,
                   std::string(400, ' ') + "x", true},
        CTabbedRow{"boundary: a line too long to be kept with its tabs is copied expanded",
                   "\t" + std::string(70000, 'y'), 4, "    " + std::string(70000, 'y'), false}),
    [](const ::testing::TestParamInfo<CTabbedRow>& testInfo)
    { return "row" + std::to_string(testInfo.index); });

// Lines kept with their tabs stay right when the array moves on: a second source adopted (their
// offsets no longer count from it), a new tab width (they keep the width they were read with),
// appending from an array that shares the source and from one with a source of its own, and
// several threads reading the same lines through operator[] at once.
TEST(LineArray, TabbedLinesKeepTheirTextWhateverFollows)
{
    CLineArray lines;
    const std::string_view first = lines.AdoptSource(CSourceText("\ta\nb\tc"));
    lines.AddTabbed(first.substr(0, 2), kStartIndented, 1);
    lines.SetTabWidth(8);
    lines.AddTabbed(first.substr(3, 3), 0, 2);
    EXPECT_EQ(lines.ToVector(), (Lines{"    a", "b       c"}));

    CLineArray piece;
    piece.ShareSourceOf(lines);
    piece.AddTabbed(first.substr(3, 3), 0, 1);
    lines.AppendFrom(std::move(piece), 0, 2);
    CLineArray other;
    const std::string_view otherSource = other.AdoptSource(CSourceText("\t\tz"));
    other.SetTabWidth(2);
    other.AddTabbed(otherSource, kStartIndented, 1);
    lines.AppendFrom(std::move(other), 0, 3);
    EXPECT_EQ(lines.ToVector(), (Lines{"    a", "b       c", "b       c", "    z"}));

    const std::string_view second = lines.AdoptSource(CSourceText("\td"));
    lines.AddTabbed(second, kStartIndented, 5);
    const Lines expected{"    a", "b       c", "b       c", "    z", "        d"};
    EXPECT_EQ(lines.ToVector(), expected);
    for (int i = 0; i < lines.GetSize(); ++i)
        EXPECT_EQ(lines.GetLineSize(i), expected[static_cast<std::size_t>(i)].size()) << i;
    EXPECT_EQ(lines.FileLinesToVector(), (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
    lines.ReleaseResident(0, lines.GetSize());
    EXPECT_EQ(lines.ToVector(), expected);

    std::vector<std::vector<std::string_view>> seen(4);
    std::vector<std::thread> threads;
    for (auto& views : seen)
        threads.emplace_back(
            [&lines, &views]
            {
                for (int nPass = 0; nPass < 200; ++nPass)
                    for (int i = 0; i < lines.GetSize(); ++i)
                        views.push_back(lines[i]);
            });
    for (std::thread& thread : threads)
        thread.join();
    for (const auto& views : seen)
        for (std::size_t k = 0; k < views.size(); ++k)
        {
            const auto i = static_cast<int>(k % static_cast<std::size_t>(lines.GetSize()));
            ASSERT_EQ(views[k], expected[static_cast<std::size_t>(i)]);
            ASSERT_EQ(views[k].data(), lines[i].data());
        }
}
} // namespace
