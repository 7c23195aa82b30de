/*
 * Checks how CLineReader cuts a buffer into lines at LF, CR or CRLF, along with its line estimate
 * and its byte search. Split collects what the reader returns, and SplitByteByByte does the same
 * job in the plainest way, as the yardstick for random buffers. Fixed cases cover the mixed line
 * ends and a CRLF placed around multiples of 64 bytes.
 */
#include "core/listing/LineReader.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

Lines Split(std::string_view bytes)
{
    CLineReader reader(bytes);
    Lines lines;
    std::string_view line;
    while (reader.ReadString(line))
        lines.emplace_back(line);
    return lines;
}

// The line ends as a reader of one byte at a time sees them.
Lines SplitByteByByte(std::string_view bytes)
{
    Lines lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] == '\n' || bytes[i] == '\r')
        {
            // CRLF is one line end, so its LF is skipped. LF followed by CR is two, with an empty
            // line between them.
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            lines.push_back(line);
            line.clear();
        }
        else
        {
            line += bytes[i];
        }
    }
    // A last line without a terminator still counts, but a terminator at the very end adds no
    // empty line: "a\n" gives one line.
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

TEST(LineReader, MixedTerminatorsSplitOnce)
{
    EXPECT_EQ(Split(""), Lines{});
    EXPECT_EQ(Split("\n"), Lines{""});
    EXPECT_EQ(Split("\r\n"), Lines{""});
    EXPECT_EQ(Split("\r"), Lines{""});
    // The empty string between "d" and "e" comes from "\n\r", which is not a pair.
    EXPECT_EQ(Split("a\r\n\r\nb\n\nc\r\rd\n\re"), (Lines{"a", "", "b", "", "c", "", "d", "", "e"}));
    EXPECT_EQ(Split("x\ny\rz\r\n"), (Lines{"x", "y", "z"}));
}

TEST(LineReader, CrLfAcrossTheScanBoundaryIsOneLineEnd)
{
    // With 63, the CR is byte 63 and the LF byte 64, on either side of the boundary; the other
    // lengths place the pair just before or after one.
    for (std::size_t nAt : {62u, 63u, 64u, 127u, 128u})
    {
        std::string bytes(nAt, 'a');
        bytes += "\r\nb\n";
        EXPECT_EQ(Split(bytes), (Lines{std::string(nAt, 'a'), "b"})) << nAt;
    }
}

TEST(LineReader, AgreesWithAByteByByteReaderOnRandomBuffers)
{
    const char pool[] = {'a', 'b', '\n', '\r', '\t', '\0', ' ', '\xff'};
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(0, 7);
    std::uniform_int_distribution<int> length(0, 300);
    for (int nRound = 0; nRound < 5000; ++nRound)
    {
        std::string bytes(static_cast<std::size_t>(length(rng)), 'a');
        // Mostly plain bytes, so that long lines and long runs without a terminator occur.
        for (char& c : bytes)
            c = pick(rng) < 5 ? 'x' : pool[pick(rng)];
        ASSERT_EQ(Split(bytes), SplitByteByByte(bytes)) << "round " << nRound;
        std::size_t nTerminators = 0;
        for (char c : bytes)
            nTerminators += c == '\n' || c == '\r';
        // An upper bound, not the exact number: CR and LF are counted singly, so "\r\n" gives 3
        // although it holds one line.
        ASSERT_EQ(CLineReader::CountLinesAtMost(bytes), nTerminators + 1);
    }
}

TEST(LineReader, FindGivesTheFirstByteOrTheSize)
{
    EXPECT_EQ(CLineReader::Find("", '\t'), 0u);
    EXPECT_EQ(CLineReader::Find("abc", '\t'), 3u);
    EXPECT_EQ(CLineReader::Find("\tabc", '\t'), 0u);
    for (std::size_t nAt = 0; nAt < 40; ++nAt)
    {
        std::string line(40, 'x');
        line[nAt] = '\t';
        // A second tab at the end makes sure that the first one is reported, not the last.
        line[39] = '\t';
        EXPECT_EQ(CLineReader::Find(line, '\t'), nAt);
    }
}
} // namespace
