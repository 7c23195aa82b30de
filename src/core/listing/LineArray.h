#pragma once

#include "core/listing/SourceText.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The listing: an ordered array of 8-bit text lines without terminators, indexed from 0.
// Lines are views; a line taken unchanged from a source file points into that file's bytes,
// which the array keeps alive, and any other line is copied into storage the array owns.
// Beside each line the array keeps the number of the file line it came from (counted from 1),
// which removals carry along; a line added without a number takes the number after the last
// line's. Copying an array copies the lines' text.
class CLineArray
{
public:
    CLineArray() = default;
    CLineArray(const CLineArray& other);
    CLineArray& operator=(const CLineArray& other);
    CLineArray(CLineArray&& other) noexcept;
    CLineArray& operator=(CLineArray&& other) noexcept;

    // Returns the number of lines.
    int GetSize() const { return static_cast<int>(m_index.size()); }
    // Returns true when there is no line.
    bool IsEmpty() const { return m_index.empty(); }
    // Returns line i (0 <= i < GetSize()).
    std::string_view operator[](int i) const { return m_index[static_cast<std::size_t>(i)]; }
    // Returns line i (0 <= i < GetSize()).
    std::string_view GetAt(int i) const { return (*this)[i]; }
    // Returns the number of the file line that line i came from (0 <= i < GetSize()).
    std::uint32_t GetFileLine(int i) const { return m_fileLines[static_cast<std::size_t>(i)]; }

    // Appends a copy of the given text as a new last line, numbered after the last line.
    void Add(std::string_view line) { Add(line, NextFileLine()); }
    // Appends a copy of the given text as a new last line that came from file line nFileLine.
    void Add(std::string_view line, std::uint32_t nFileLine);
    // Appends a line that lies inside a source text adopted by this array, or in static storage,
    // numbered after the last line.
    void AddView(std::string_view line) { AddView(line, NextFileLine()); }
    // Appends a line that lies inside a source text adopted by this array, or in static storage,
    // that came from file line nFileLine.
    void AddView(std::string_view line, std::uint32_t nFileLine)
    {
        if (m_index.size() == m_index.capacity())
            Grow();
        m_index.push_back(line);
        m_fileLines.push_back(nFileLine);
    }
    // Returns room to write a new line of at most nMaxSize bytes into; AddWritten then appends
    // the first nSize of them as the new last line. Nothing else may change the array between.
    char* BeginWrite(std::size_t nMaxSize);
    // Appends the nSize bytes written since BeginWrite as the new last line, which came from
    // file line nFileLine.
    void AddWritten(std::size_t nSize, std::uint32_t nFileLine);
    // Appends the nSize bytes written since BeginWrite as the new last line, numbered after the
    // last line.
    void AddWritten(std::size_t nSize) { AddWritten(nSize, NextFileLine()); }
    // Replaces line i by a copy of the given text; the line keeps its file line number.
    void SetAt(int i, std::string_view line);
    // Removes the last line.
    void RemoveLast()
    {
        m_index.pop_back();
        m_fileLines.pop_back();
    }
    // Removes the lines for which bRemove[i] is true, keeping the others in order; linear.
    void RemoveFlagged(const std::vector<bool>& bRemove);
    // Removes every line and releases all storage.
    void RemoveAll();
    // Makes room for at least nLines lines in all, so that filling up to there moves nothing.
    // The room is only a hint: when it cannot be had, the array grows step by step instead.
    void Reserve(std::size_t nLines);
    // Sets the least number of lines by which the index grows when it is full.
    void SetGrowBy(int nGrowBy) { m_nGrowBy = nGrowBy < 1 ? 1 : nGrowBy; }
    // Keeps the bytes of a source text alive for as long as lines may point into it, and returns
    // them.
    std::string_view AdoptSource(CSourceText&& text);

    // Returns a copy of every line, for comparisons in tests and tools.
    std::vector<std::string> ToVector() const;
    // Returns the file line number of every line, for comparisons in tests and tools.
    std::vector<std::uint32_t> FileLinesToVector() const { return m_fileLines; }

private:
    void Grow();
    // Returns the number after the last line's, or 1 when there is no line.
    std::uint32_t NextFileLine() const { return m_fileLines.empty() ? 1 : m_fileLines.back() + 1; }
    std::string_view Store(std::string_view line);

    std::vector<std::string_view> m_index;
    std::vector<std::uint32_t> m_fileLines; // one per line of the index
    std::vector<CSourceText> m_sources;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_pBlockFree = nullptr;
    std::size_t m_nBlockLeft = 0;
    char* m_pWrite = nullptr; // the room given by BeginWrite
    bool m_bWriteOwn = false; // that room is a block of its own, not the shared block's free part
    int m_nGrowBy = 300;
};
