#pragma once

#include <algorithm>
#include <utility>
#include <vector>

// The top of each line's first row on a page, as page composition draws the rows, kept in
// little memory: a line whose row stands one pitch below the previous line's is not stored, so
// a page of unwrapped lines holds one entry, however many rows it has.
class CLineTops
{
public:
    // Starts the page again: its rows stand nPitch apart (twips, negative downward).
    void Start(int nPitch)
    {
        m_nPitch = nPitch;
        m_breaks.clear();
        m_nLastLine = -1;
    }
    // Records that the first row of listing line nLine has its top at nTop; lines come in order.
    void Add(int nLine, int nTop)
    {
        if (m_nLastLine < 0 || nLine != m_nLastLine + 1 || nTop != m_nLastTop + m_nPitch)
            m_breaks.emplace_back(nLine, nTop);
        m_nLastLine = nLine;
        m_nLastTop = nTop;
    }
    // Returns true, with its top in nTop, when line nLine has its first row on the page.
    bool TopOf(int nLine, int& nTop) const
    {
        if (m_breaks.empty() || nLine < m_breaks.front().first || nLine > m_nLastLine)
            return false;
        const auto it = std::upper_bound(
            m_breaks.begin(), m_breaks.end(), std::pair<int, int>{nLine, m_breaks.front().second},
            [](const auto& a, const auto& b) { return a.first < b.first; });
        const std::pair<int, int>& from = *(it - 1);
        nTop = from.second + (nLine - from.first) * m_nPitch;
        return true;
    }

    // Returns the distance between two rows.
    int Pitch() const { return m_nPitch; }
    // Returns the lines whose first row breaks the pitch, with their tops, in order; the first
    // is the page's first line.
    const std::vector<std::pair<int, int>>& Breaks() const { return m_breaks; }
    // Returns the last line recorded, or -1.
    int LastLine() const { return m_nLastLine; }

private:
    int m_nPitch = 0;
    std::vector<std::pair<int, int>> m_breaks; // line, top: where the rows break the pitch
    int m_nLastLine = -1;
    int m_nLastTop = 0;
};
