// Loads arbitrary bytes as a source file and checks what a loaded listing guarantees, then
// compares the listing with the plain, line-by-line model of the loading rules; the same bytes
// also go through the line limit and the stream reader.
#include "FuzzCheck.h"

#include "core/listing/BrevoliDoc.h"
#include "core/listing/SourceFile.h"
#include "support/core/ReferenceLoad.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr std::string_view kBreak = "////";
constexpr std::string_view kRule = "////////////////////";

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void CheckListing(const CBrevoliDoc& doc, const CReferenceListing& model)
{
    const CLineArray& lines = doc.m_lines;
    const int n = lines.GetSize();
    FUZZ_CHECK(doc.m_nTotalLines == model.m_nTotalLines, "the total is the number of lines read");
    FUZZ_CHECK(n <= doc.m_nTotalLines, "the listing has no more lines than the file");
    FUZZ_CHECK(n == 0 || !lines[n - 1].empty(), "the last line is not empty");
    for (int i = 0; i < n; ++i)
    {
        std::string_view line = lines[i];
        FUZZ_CHECK(line.find('\t') == std::string_view::npos, "no line holds a tab");
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string_view::npos,
                   "no line holds a terminator");
        if (line == " ")
        {
            FUZZ_CHECK(i >= 5 && lines[i - 2].starts_with(kRule) && lines[i - 1].starts_with("// "),
                       "a line of one space stands under a banner");
        }
        else
        {
            FUZZ_CHECK(line.empty() || !IsSpace(line.back()), "no line ends in white space");
        }
        if (line.empty() && i > 0)
        {
            FUZZ_CHECK(!lines[i - 1].empty(), "no empty line follows an empty line");
            FUZZ_CHECK(lines[i - 1] != kBreak, "no empty line follows a page break");
        }
    }
}
} // namespace

namespace
{
// Returns true when the start flags kept beside every line are those of its text, which the
// pagination reads instead of the text.
bool StartsFollowText(const CLineArray& lines)
{
    for (int i = 0; i < lines.GetSize(); ++i)
    {
        if (lines.GetStart(i) != LineStartOf(lines[i]))
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize)
{
    std::string_view bytes(reinterpret_cast<const char*>(pData), nSize);
    CBrevoliDoc doc;
    doc.DeleteContents();
    doc.Serialize(CSourceText(bytes));
    const CReferenceListing model = ReferenceLoad(bytes);
    CheckListing(doc, model);
    FUZZ_CHECK(doc.m_lines.ToVector() == model.m_lines, "the listing follows the loading rules");
    FUZZ_CHECK(doc.m_lines.FileLinesToVector() == model.m_fileLines,
               "each line keeps the number of the file line it came from");
    FUZZ_CHECK(StartsFollowText(doc.m_lines), "each line's start flags are those of its text");

    // Read in pieces, as a large file is, the listing is the same: the pieces' size (from one
    // byte) and whether threads read them are chosen by the input's first byte.
    if (nSize > 0)
    {
        const CLoadSplit split{1 + pData[0] % 32u, pData[0] & 0x80 ? 3u : 1u};
        CBrevoliDoc pieces;
        pieces.DeleteContents();
        pieces.Serialize(CSourceText(bytes), kDefaultTabWidth, kMaxSourceLines, split);
        FUZZ_CHECK(pieces.m_lines.ToVector() == model.m_lines &&
                       pieces.m_lines.FileLinesToVector() == model.m_fileLines &&
                       pieces.m_nTotalLines == model.m_nTotalLines &&
                       StartsFollowText(pieces.m_lines),
                   "a load in pieces gives the listing of a load in one");
    }

    // Another tab width, chosen by the input's size, follows the same rules.
    const int nTabWidth = 1 + static_cast<int>(nSize % 16);
    CBrevoliDoc other;
    other.DeleteContents();
    other.Serialize(CSourceText(bytes), nTabWidth);
    const CReferenceListing otherModel = ReferenceLoad(bytes, nTabWidth);
    FUZZ_CHECK(other.m_lines.ToVector() == otherModel.m_lines &&
                   other.m_lines.FileLinesToVector() == otherModel.m_fileLines,
               "any tab width follows the loading rules");

    // A second load after emptying gives the same listing: no state survives DeleteContents.
    const std::vector<std::string> first = doc.m_lines.ToVector();
    doc.DeleteContents();
    FUZZ_CHECK(doc.m_lines.IsEmpty() && doc.m_nTotalLines == 0, "emptying clears the document");
    doc.Serialize(CSourceText(bytes));
    FUZZ_CHECK(doc.m_lines.ToVector() == first, "a reload gives the same listing");

    // A file of one line more than the limit is refused whole and leaves nothing.
    const int nLines = model.m_nTotalLines;
    if (nLines > 0)
    {
        CBrevoliDoc limited;
        limited.DeleteContents();
        FUZZ_CHECK(limited.Serialize(CSourceText(bytes), kDefaultTabWidth, nLines - 1) ==
                       EOpenError::TooManyLines,
                   "a file over the line limit is refused");
        FUZZ_CHECK(limited.m_lines.IsEmpty() && limited.m_nTotalLines == 0,
                   "a refused file leaves an empty document");
    }

    // The stream road: the bytes read from a descriptor with a size hint and a limit that the
    // input's first and last bytes choose, as a pipe or a growing file gives them.
    const int fd = ::memfd_create("loader-fuzz", MFD_CLOEXEC);
    if (fd >= 0)
    {
        std::size_t nDone = 0;
        while (nDone < nSize)
        {
            const ssize_t n = ::write(fd, pData + nDone, nSize - nDone);
            if (n <= 0)
                break;
            nDone += static_cast<std::size_t>(n);
        }
        ::lseek(fd, 0, SEEK_SET);
        const std::size_t nLimit = nSize == 0 ? 0 : (pData[0] & 1 ? nSize : nSize / 2);
        const std::size_t nHint = nSize == 0 ? 0 : pData[nSize - 1] % 3 * nSize / 2;
        CSourceText streamed("before");
        const EOpenError error = ReadSourceStream(fd, streamed, nHint, nLimit);
        ::close(fd);
        if (nDone == nSize && nSize <= nLimit)
        {
            FUZZ_CHECK(error == EOpenError::None && streamed.View() == bytes,
                       "a stream within the limit is read whole");
            CBrevoliDoc fromStream;
            fromStream.DeleteContents();
            fromStream.Serialize(std::move(streamed));
            FUZZ_CHECK(fromStream.m_lines.ToVector() == first, "a stream loads as the file does");
        }
        else if (nDone == nSize)
        {
            FUZZ_CHECK(error == EOpenError::NoEnd && streamed.View() == "before",
                       "a stream over the limit is refused and changes nothing");
        }
    }
    return 0;
}
