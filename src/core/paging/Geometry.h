#pragma once

// A point in logical or device units.
struct CPoint
{
    int x = 0;
    int y = 0;
    bool operator==(const CPoint&) const = default;
};

// A width and a height in logical or device units.
struct CSize
{
    int cx = 0;
    int cy = 0;
    bool operator==(const CSize&) const = default;
};

// A rectangle by its four edges; in twips with y growing upward, top is greater than bottom.
struct CRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const CRect&) const = default;
};
