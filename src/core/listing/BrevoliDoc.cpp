#include "core/listing/BrevoliDoc.h"

#include "core/io/ShareWork.h"
#include "core/listing/LineReader.h"
#include "core/listing/Markers.h"
#include "core/listing/TabExpansion.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr std::string_view kBannerRule = "////////////////////";
constexpr std::string_view kBannerComment = "// ";
constexpr std::string_view kBannerBlank = " ";
// The expanded bytes of a line's start that the loader's tests read: the banner's rule and
// comment, the ELineStart flags; a longer prefix tells the same as the whole line.
constexpr std::size_t kStartPrefix = 32;
static_assert(kBannerRule.size() < kStartPrefix);
} // namespace

void CBrevoliDoc::DeleteContents()
{
    m_lines.RemoveAll();
    m_lines.SetGrowBy(300);
    m_nTotalLines = 0;
    m_nEditorConfigTabWidth = 0;
    m_lineMarks.clear();
    m_deletedRows.clear();
    m_sourceBytes = {};
}

void CBrevoliDoc::TakeListing(CBrevoliDoc& other)
{
    DeleteContents();
    m_lines = std::move(other.m_lines);
    m_nTotalLines = other.m_nTotalLines;
    m_nEditorConfigTabWidth = other.m_nEditorConfigTabWidth;
    m_lineMarks = std::move(other.m_lineMarks);
    m_deletedRows = std::move(other.m_deletedRows);
    m_nTabWidth = other.m_nTabWidth;
    m_sourceBytes = other.m_sourceBytes;
    other.DeleteContents();
}

EOpenError CBrevoliDoc::Serialize(CSourceText&& text, int nTabWidth, int nMaxLines)
{
    const CLoadSplit split = DefaultSplit(text.View().size());
    return Serialize(std::move(text), nTabWidth, nMaxLines, split);
}

EOpenError CBrevoliDoc::Serialize(CSourceText&& text, int nTabWidth, int nMaxLines,
                                  const CLoadSplit& split)
{
    try
    {
        if (Load(std::move(text), nTabWidth, nMaxLines, split))
            return EOpenError::None;
        DeleteContents();
        return EOpenError::TooManyLines;
    }
    catch (const std::bad_alloc&)
    {
        DeleteContents();
        return EOpenError::OutOfMemory;
    }
}

namespace
{
constexpr std::size_t kNoShow = static_cast<std::size_t>(-1);

// The state of a reading of lines, and what a piece of the file read apart reports for the
// joining of the pieces.
struct CScan
{
    bool m_bVisible = true;
    bool m_bSuppressBlank = false;
    // The number of lines stored up to and including the piece's first line marked "//++"
    // (whether it was read inside a hidden portion or not), or kNoShow.
    std::size_t m_nThroughFirstShow = kNoShow;
    // The lines stored empty under a banner's two lines, by their index in the lines stored.
    std::vector<int> m_bannerBlanks;
};

// Reads the lines of bytes into lines, from the state in scan, and counts them in nTotalLines;
// returns false when that count would pass nMaxLines. The mapped pages passed are let go every
// nReleaseStep bytes through owner. A piece read apart (bPiece) records its first "//++" line
// and takes a banner's blank line from its third stored line on; the whole file from the sixth.
template <bool bPiece>
bool ScanLines(std::string_view bytes, std::size_t nWidth, int nMaxLines, int& nTotalLines,
               CLineArray& lines, const CLineArray& owner, std::size_t nReleaseStep, CScan& scan)
{
    CLineReader reader(bytes);
    const char* pReleased = bytes.data();
    bool bVisible = scan.m_bVisible;
    bool bSuppressBlank = scan.m_bSuppressBlank;
    constexpr int nMinBannerIndex = bPiece ? 2 : 5;

    // The banner rule is decided while the lines are stored, when their bytes are at hand: the
    // two lines stored before an empty line tell whether it closes a banner. The end of the
    // listing is not known yet, so the candidates are applied once the trailing blanks are gone.
    bool bRuleBefore1 = false;    // the last line stored begins with the rule of slashes
    bool bRuleBefore2 = false;    // the line stored before it does
    bool bCommentBefore1 = false; // the last line stored begins with "// "
    std::vector<int>& bannerBlanks = scan.m_bannerBlanks;
    auto store = [&](std::string_view text)
    {
        const int nIndex = lines.GetSize();
        if (text.empty() && nIndex >= nMinBannerIndex && bCommentBefore1 && bRuleBefore2)
            bannerBlanks.push_back(nIndex);
        const bool bSlash = !text.empty() && text[0] == '/';
        bRuleBefore2 = bRuleBefore1;
        bRuleBefore1 = bSlash && text.starts_with(kBannerRule);
        bCommentBefore1 = bSlash && text.starts_with(kBannerComment);
    };

    std::string_view line;
    bool bTab = false;
    while (reader.ReadLine(line, bTab))
    {
        if (nTotalLines >= nMaxLines)
            return false;
        ++nTotalLines;
        const auto nFileLine = static_cast<std::uint32_t>(nTotalLines);
        if (static_cast<std::size_t>(line.data() - pReleased) >= nReleaseStep) [[unlikely]]
        {
            owner.ReleaseResident(
                std::string_view(pReleased, static_cast<std::size_t>(line.data() - pReleased)));
            pReleased = line.data();
        }
        std::string_view stored = TrimBlanksAtEnd(line);
        const EMarker marker = MarkerOfTrimmed(stored);
        if (!bVisible)
        {
            if (marker == EMarker::Show)
            {
                bVisible = true;
                if (bPiece && scan.m_nThroughFirstShow == kNoShow)
                    scan.m_nThroughFirstShow = static_cast<std::size_t>(lines.GetSize());
            }
            continue;
        }
        if (marker == EMarker::Break)
        {
            store(kBreakMarker);
            lines.AddView(kBreakMarker, nFileLine);
            bSuppressBlank = true;
        }
        else if (marker == EMarker::Hide)
        {
            store(kHiddenPortionNotice);
            lines.AddView(kHiddenPortionNotice, nFileLine);
            bVisible = false;
            bSuppressBlank = false;
        }
        else if (bSuppressBlank && stored.empty())
        {
            // A blank line after a blank line or a page break is dropped.
        }
        else
        {
            const std::size_t nTab = bTab ? CLineReader::Find(stored, '\t') : stored.size();
            if (nTab < stored.size())
            {
                // Kept with its tabs; what is read of its start is read expanded.
                char prefix[kStartPrefix];
                std::size_t nExpandedSize = 0;
                const std::string_view start(
                    prefix, ExpandedPrefix(stored, nWidth, prefix, sizeof prefix, nExpandedSize));
                store(start);
                lines.AddTabbed(stored, LineStartOf(start), nExpandedSize, nFileLine);
            }
            else
            {
                store(stored);
                lines.AddView(stored, nFileLine);
            }
            bSuppressBlank = stored.empty();
            if (bPiece && marker == EMarker::Show && scan.m_nThroughFirstShow == kNoShow)
                scan.m_nThroughFirstShow = static_cast<std::size_t>(lines.GetSize());
        }
    }
    scan.m_bVisible = bVisible;
    scan.m_bSuppressBlank = bSuppressBlank;
    return true;
}

// Cuts bytes into pieces of about nPieceBytes that each end after a line's terminator (a
// carriage return and its line feed stay together) or at the end; returns where each begins.
std::vector<std::size_t> CutPieces(std::string_view bytes, std::size_t nPieceBytes)
{
    std::vector<std::size_t> starts{0};
    const std::size_t n = bytes.size();
    nPieceBytes = std::max<std::size_t>(nPieceBytes, 1);
    std::size_t nStart = 0;
    while (n - nStart > nPieceBytes)
    {
        std::size_t t = nStart + nPieceBytes - 1;
        while (t < n && bytes[t] != '\n' && bytes[t] != '\r')
            ++t;
        if (t >= n)
            break;
        nStart = bytes[t] == '\r' && t + 1 < n && bytes[t + 1] == '\n' ? t + 2 : t + 1;
        if (nStart >= n)
            break;
        starts.push_back(nStart);
    }
    return starts;
}

// A piece of the file read apart, on whichever thread took it.
struct CPiece
{
    std::string_view m_bytes;
    CLineArray m_lines;
    CScan m_scan;
    int m_nLines = 0;
    std::size_t m_nDrop = 0; // the first lines, read in the wrong state, left out when joining
    bool m_bWithinLimit = true;
    std::exception_ptr m_error;
    CLineArray::CAppendSlot m_slot; // its room in the listing
    int m_nJoinedAt = 0;            // the listing line its first line kept became
    int m_nKept = 0;                // the lines kept
};

// Below this size a file is read on the calling thread alone: starting threads would cost
// more than they save.
constexpr std::size_t kMinSplitBytes = std::size_t{4} << 20;
// The pieces of a large file: small enough to share the work evenly and to keep the joining's
// extra memory (the piece being appended, besides the whole index) a few megabytes.
constexpr std::size_t kPieceBytes = std::size_t{2} << 20;
constexpr unsigned kMaxLoadThreads = 8;
// A mapped file's pages that the scan has passed are let go every few megabytes, so that the
// load does not hold the whole file resident besides the index; a piece, read beside others,
// lets them go sooner.
constexpr std::size_t kReleaseStep = std::size_t{8} << 20;
constexpr std::size_t kPieceReleaseStep = std::size_t{1} << 20;

// Reads a file cut at starts (two pieces at least) into lines, which adopted it, and counts its
// lines in nTotalLines; returns false when they pass nMaxLines. The first piece is read from the
// state in scan, which is left as the whole file's, with the banner blanks of every piece.
bool LoadPieces(std::string_view bytes, const std::vector<std::size_t>& starts, std::size_t nWidth,
                int nMaxLines, unsigned nThreads, CLineArray& listing, int& nTotalLines,
                CScan& scan)
{
    // Every piece but the first is read from the state at the start of a file (visible, no
    // blank dropped) into lines of its own, numbered from 1; the first is read into the listing
    // itself. Joined in order, a piece's lines are then corrected for the state the pieces
    // before it really left.
    std::vector<CPiece> pieces(starts.size() - 1);
    for (std::size_t i = 0; i < pieces.size(); ++i)
    {
        const std::size_t nEnd = i + 2 < starts.size() ? starts[i + 2] : bytes.size();
        pieces[i].m_bytes = bytes.substr(starts[i + 1], nEnd - starts[i + 1]);
        pieces[i].m_lines.ShareSourceOf(listing);
    }
    auto readPiece = [&](std::size_t i)
    {
        CPiece& piece = pieces[i];
        try
        {
            piece.m_bWithinLimit =
                ScanLines<true>(piece.m_bytes, nWidth, nMaxLines, piece.m_nLines, piece.m_lines,
                                listing, kPieceReleaseStep, piece.m_scan);
            // The piece's last pages too: the pieces together would otherwise hold a page step
            // each.
            listing.ReleaseResident(piece.m_bytes);
        }
        catch (...)
        {
            piece.m_error = std::current_exception();
        }
    };
    bool bWithinLimit = true;
    ShareWork(
        nThreads, pieces.size(),
        [&]
        {
            bWithinLimit = ScanLines<false>(bytes.substr(0, starts[1]), nWidth, nMaxLines,
                                            nTotalLines, listing, listing, kPieceReleaseStep, scan);
            listing.ReleaseResident(bytes.substr(0, starts[1]));
        },
        readPiece);
    if (!bWithinLimit)
        return false;

    int nRead = nTotalLines;
    for (CPiece& piece : pieces)
    {
        if (piece.m_error)
            std::rethrow_exception(piece.m_error);
        if (!piece.m_bWithinLimit || piece.m_nLines > nMaxLines - nRead)
            return false;
        nRead += piece.m_nLines;
    }
    // The piece's first lines that the state before it changes: inside a hidden portion,
    // everything up to its first "//++" line (after which both readings are visible and drop no
    // blank); after a blank line or a page break, a first line read blank. The index is then
    // made room for once, so that joining the pieces moves it at most once.
    std::size_t nJoined = static_cast<std::size_t>(listing.GetSize());
    for (CPiece& piece : pieces)
    {
        const CLineArray& lines = piece.m_lines;
        if (!scan.m_bVisible)
        {
            if (piece.m_scan.m_nThroughFirstShow == kNoShow)
            {
                piece.m_nDrop = static_cast<std::size_t>(lines.GetSize());
                piece.m_scan.m_bVisible = false;
                piece.m_scan.m_bSuppressBlank = false;
            }
            else
                piece.m_nDrop = piece.m_scan.m_nThroughFirstShow;
        }
        else if (scan.m_bSuppressBlank && !lines.IsEmpty() &&
                 (lines.GetStart(0) & kStartBlank) != 0 && lines.GetFileLine(0) == 1)
            piece.m_nDrop = 1;
        scan.m_bVisible = piece.m_scan.m_bVisible;
        scan.m_bSuppressBlank = piece.m_scan.m_bSuppressBlank;
        nJoined += static_cast<std::size_t>(lines.GetSize()) - piece.m_nDrop;
    }
    listing.Reserve(nJoined);

    for (CPiece& piece : pieces)
    {
        const std::size_t nDrop = piece.m_nDrop;
        const CLineArray& lines = piece.m_lines;
        // Banner blanks found with both lines above them kept in the piece hold; the first two
        // lines kept are decided over the joined listing.
        const int nBase = listing.GetSize();
        const auto nKept = static_cast<int>(static_cast<std::size_t>(lines.GetSize()) - nDrop);
        const int nShift = nBase - static_cast<int>(nDrop);
        for (int nIndex : piece.m_scan.m_bannerBlanks)
        {
            if (nIndex - static_cast<int>(nDrop) >= 2 && nIndex + nShift >= 5)
                scan.m_bannerBlanks.push_back(nIndex + nShift);
        }
        piece.m_slot =
            listing.ReserveAppend(piece.m_lines, nDrop, static_cast<std::uint32_t>(nTotalLines));
        nTotalLines += piece.m_nLines;
        piece.m_nJoinedAt = nBase;
        piece.m_nKept = nKept;
    }
    // The lines are written into their room on the threads, each piece's index let go as soon as
    // it is copied.
    ShareWork(
        nThreads, pieces.size(), [] {},
        [&](std::size_t i) { listing.FillAppended(pieces[i].m_slot, pieces[i].m_lines); });
    std::string strAbove1;
    std::string strAbove2;
    for (const CPiece& piece : pieces)
    {
        const int nBase = piece.m_nJoinedAt;
        for (int nIndex = std::max(nBase, 5); nIndex < nBase + std::min(piece.m_nKept, 2); ++nIndex)
        {
            if (listing.GetRaw(nIndex).empty() &&
                listing.Read(nIndex - 1, strAbove1).starts_with(kBannerComment) &&
                listing.Read(nIndex - 2, strAbove2).starts_with(kBannerRule))
                scan.m_bannerBlanks.push_back(nIndex);
        }
    }
    return true;
}
} // namespace

CLoadSplit CBrevoliDoc::DefaultSplit(std::size_t nBytes)
{
    if (nBytes < kMinSplitBytes)
        return {};
    const unsigned nCores = std::thread::hardware_concurrency();
    if (nCores < 2)
        return {};
    return {kPieceBytes, std::min(nCores, kMaxLoadThreads)};
}

bool CBrevoliDoc::Load(CSourceText&& text, int nTabWidth, int nMaxLines, const CLoadSplit& split)
{
    const std::size_t nWidth = nTabWidth >= kMinTabWidth && nTabWidth <= kMaxTabWidth
                                   ? static_cast<std::size_t>(nTabWidth)
                                   : static_cast<std::size_t>(kDefaultTabWidth);
    std::string_view bytes = m_lines.AdoptSource(std::move(text));
    m_lines.SetTabWidth(static_cast<int>(nWidth));
    m_sourceBytes = bytes;
    m_nTabWidth = static_cast<int>(nWidth);
    // The index grows by doubling as lines come (realloc moves it by the page tables), so the
    // bytes are passed over once, not counted first.
    CScan scan;
    std::vector<std::size_t> starts;
    if (split.m_nPieceBytes != 0 && m_lines.IsEmpty() && m_nTotalLines == 0)
        starts = CutPieces(bytes, split.m_nPieceBytes);
    if (starts.size() <= 1)
    {
        if (!ScanLines<false>(bytes, nWidth, nMaxLines, m_nTotalLines, m_lines, m_lines,
                              kReleaseStep, scan))
            return false;
    }
    else if (!LoadPieces(bytes, starts, nWidth, nMaxLines, split.m_nThreads, m_lines, m_nTotalLines,
                         scan))
        return false;

    while (!m_lines.IsEmpty() && m_lines.GetRaw(m_lines.GetSize() - 1).empty())
        m_lines.RemoveLast();

    // The blank line under a banner (a rule of slashes, then a "// " comment, from line 3 on)
    // becomes one space, so that pagination does not take it for a place to break.
    for (int nIndex : scan.m_bannerBlanks)
    {
        if (nIndex < m_lines.GetSize())
            m_lines.SetAt(nIndex, kBannerBlank);
    }
    return true;
}
