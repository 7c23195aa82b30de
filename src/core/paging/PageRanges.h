#pragma once

#include <string>
#include <string_view>
#include <vector>

// Pages chosen by number, counted from 1: a union of closed ranges, some open at their end.
class CPageRanges
{
public:
    // One range of pages, from m_nFirst to m_nLast inclusive.
    struct CRange
    {
        int m_nFirst = 1;
        int m_nLast = kOpenEnd;

        bool operator==(const CRange&) const = default;
    };
    // The last page of a range that runs to the end of the listing ("7-").
    static constexpr int kOpenEnd = 0x7FFFFFFF;

    // Returns the ranges as they were written, in order (empty: every page).
    const std::vector<CRange>& Ranges() const { return m_ranges; }
    // Returns true when page nPage is chosen; with no range at all, every page is.
    bool Contains(int nPage) const;
    // Returns the number of pages chosen among pages 1 to nPageCount.
    int CountIn(int nPageCount) const;
    // Adds a range of pages.
    void Add(CRange range) { m_ranges.push_back(range); }

private:
    std::vector<CRange> m_ranges;
};

// Why a text of page ranges was refused.
enum class EPageRangeError
{
    None,
    Empty,      // nothing, or nothing between two commas
    NotANumber, // a page number that is not a whole number of at most ten digits
    Zero,       // page 0: pages are counted from 1
    Reversed,   // a range whose end comes before its start, such as "5-3"
};

// What ParsePageRanges found wrong: the reason and the item of the text that holds the fault.
struct CPageRangeError
{
    EPageRangeError m_eError = EPageRangeError::None;
    std::string m_strItem;
};

// Reads page ranges written as comma-separated items, each a page ("4"), a range ("3-5"), a
// range to the last page ("7-") or from the first ("-3"); blanks around items and numbers are
// allowed. Returns true and fills ranges, or returns false with the reason in error.
bool ParsePageRanges(std::string_view text, CPageRanges& ranges, CPageRangeError& error);
