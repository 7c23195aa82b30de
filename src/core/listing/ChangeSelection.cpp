#include "core/listing/ChangeSelection.h"

#include "core/listing/BrevoliDoc.h"
#include "core/listing/Markers.h"

#include <algorithm>
#include <cstddef>

namespace
{
std::string LineSpan(int nFirst, int nLast)
{
    if (nFirst == nLast)
        return "ligne " + std::to_string(nFirst);
    return "lignes " + std::to_string(nFirst) + " à " + std::to_string(nLast);
}

// Returns a deleted line as the loader stores a line: blanks at its end trimmed, each tab
// replaced by the spaces that reach the next stop of nWidth columns.
std::string AsListingLine(std::string_view line, int nWidth)
{
    line = TrimBlanksAtEnd(line);
    const auto nStop = static_cast<std::size_t>(std::max(1, nWidth));
    std::string strLine;
    strLine.reserve(line.size());
    for (const char c : line)
    {
        if (c == '\t')
            strLine.append(nStop - strLine.size() % nStop, ' ');
        else
            strLine += c;
    }
    return strLine;
}

// Places the deleted runs of changes before the lines of the rewritten listing that they stood
// above, and takes out the ticks of the deletions they show.
void PlaceDeletedRows(CBrevoliDoc& doc, const CFileChanges& changes,
                      const std::vector<bool>& bChanged)
{
    const CLineArray& lines = doc.m_lines;
    const int nCount = lines.GetSize();
    const int nFileLines = doc.m_nTotalLines;
    auto fileLine = [&](int i) { return static_cast<int>(lines.GetFileLine(i)); };
    // The first listing line whose file line is at least nLine, or nCount.
    auto firstFrom = [&](int nLine)
    {
        int nLow = 0;
        int nHigh = nCount;
        while (nLow < nHigh)
        {
            const int nMid = nLow + (nHigh - nLow) / 2;
            if (fileLine(nMid) < nLine)
                nLow = nMid + 1;
            else
                nHigh = nMid;
        }
        return nLow;
    };
    for (const CDeletedRows& run : changes.m_deletedText)
    {
        if (run.m_lines.empty())
            continue;
        const int nLine = run.m_nLine;
        int k = nCount;
        if (nLine <= nFileLines)
        {
            k = firstFrom(nLine);
            // The line that holds nLine when the loader merged it into a blank above (or into a
            // hidden portion's notice).
            const int nHolder = k < nCount && fileLine(k) == nLine ? k : k - 1;
            if (nHolder >= 0 && fileLine(nHolder) < nLine && lines[nHolder] == kHiddenPortionNotice)
                continue; // the portion's notice says that its hidden lines changed
            // Lines replaced by a line that the loader merged into a changed blank above stand
            // above that blank, whose row shows the new line; merged into an unchanged one,
            // they stand after it, where they were in the old file.
            const bool bReplaced = nLine >= 1 && bChanged[static_cast<std::size_t>(nLine)];
            if (bReplaced && nHolder >= 0 &&
                bChanged[static_cast<std::size_t>(std::max(0, fileLine(nHolder)))])
                k = nHolder;
        }
        CDeletedRows rows{k, run.m_nOldFirst, {}};
        rows.m_lines.reserve(run.m_lines.size());
        for (const std::string& strLine : run.m_lines)
            rows.m_lines.push_back(AsListingLine(strLine, doc.m_nTabWidth));
        doc.m_deletedRows.push_back(std::move(rows));
        // The rows show the deletion: its tick would only repeat them.
        if (k < nCount)
            doc.m_lineMarks[static_cast<std::size_t>(k)] &=
                static_cast<std::uint8_t>(~kMarkDeletedAbove);
        else
            for (std::uint8_t& mark : doc.m_lineMarks)
                mark &= static_cast<std::uint8_t>(~kMarkDeletedBelow);
    }
}
} // namespace

std::string ChangeNotice(int nFunctions, int nFirst, int nLast)
{
    const std::string strLines = LineSpan(nFirst, nLast);
    if (nFunctions <= 0)
        return std::string(kNoticePrefix) + strLines +
               (nFirst == nLast ? " inchangée" : " inchangées");
    return std::string(kNoticePrefix) + std::to_string(nFunctions) +
           (nFunctions == 1 ? " fonction inchangée, " : " fonctions inchangées, ") + strLines;
}

// Makes one mark per line held at the time of the call, so the listing must already be loaded.
void MarkAllChanged(CBrevoliDoc& doc)
{
    doc.m_lineMarks.assign(static_cast<std::size_t>(doc.m_lines.GetSize()), kMarkChanged);
}

int SelectChangedLines(CBrevoliDoc& doc, const CFileChanges& changes,
                       std::span<const CSourceFunction> functions, bool bDeletedRows)
{
    const int nFileLines = doc.m_nTotalLines;
    const auto nSlots = static_cast<std::size_t>(nFileLines) + 2;
    std::vector<bool> bKeep(nSlots, false);
    std::vector<bool> bChanged(nSlots, false);
    std::vector<bool> bInTouched(nSlots, false); // inside a function printed whole
    auto keepRange = [&](int nFirst, int nLast)
    {
        for (int k = std::max(1, nFirst); k <= std::min(nFileLines, nLast); ++k)
            bKeep[static_cast<std::size_t>(k)] = true;
    };
    for (int nLine : changes.m_changedLines)
    {
        if (nLine >= 1 && nLine <= nFileLines)
            bChanged[static_cast<std::size_t>(nLine)] = true;
    }

    // A function is printed whole when a changed line or a deletion lies inside it (its comment
    // block included).
    const auto& changed = changes.m_changedLines;
    const auto& deleted = changes.m_deletedBefore;
    for (const CSourceFunction& function : functions)
    {
        const auto itChange =
            std::lower_bound(changed.begin(), changed.end(), function.m_nFirstLine);
        const auto itDelete =
            std::lower_bound(deleted.begin(), deleted.end(), function.m_nFirstLine + 1);
        const bool bTouched = (itChange != changed.end() && *itChange <= function.m_nLastLine) ||
                              (itDelete != deleted.end() && *itDelete <= function.m_nLastLine);
        if (!bTouched)
            continue;
        keepRange(function.m_nFirstLine, function.m_nLastLine);
        for (int k = std::max(1, function.m_nFirstLine);
             k <= std::min(nFileLines, function.m_nLastLine); ++k)
            bInTouched[static_cast<std::size_t>(k)] = true;
    }
    // Changes outside those functions, with their context.
    for (int nLine : changed)
    {
        if (nLine >= 1 && nLine <= nFileLines && !bInTouched[static_cast<std::size_t>(nLine)])
            keepRange(nLine - kChangeContextLines, nLine + kChangeContextLines);
    }
    for (int nLine : deleted)
    {
        if (nLine > nFileLines || !bInTouched[static_cast<std::size_t>(std::max(1, nLine))])
            keepRange(nLine - kChangeContextLines, nLine + kChangeContextLines - 1);
    }

    // The listing is changed in place, so that its lines stay views into the file's bytes: a
    // run left out keeps its first line, which becomes the notice, and loses the others.
    CLineArray& lines = doc.m_lines;
    const int nCount = lines.GetSize();
    auto fileLine = [&](int i)
    { return std::clamp(static_cast<int>(lines.GetFileLine(i)), 0, nFileLines + 1); };
    // A listing line stands for its own file line and for the lines the loader left out after
    // it: a hidden portion's notice for the portion, a blank line for the blank lines dropped
    // under it, the last line for the blank lines at the end (and for a deletion there). A change
    // or a deletion among those lines keeps the line, and no notice then starts before the next
    // listing line, so that none calls them unchanged; a hidden portion's notice is marked
    // changed besides, so that the reader learns that its author's hidden lines changed.
    std::vector<int> changedThrough(nSlots, 0); // changed lines up to each file line
    for (std::size_t k = 1; k < nSlots; ++k)
        changedThrough[k] = changedThrough[k - 1] + (bChanged[k] ? 1 : 0);
    auto spanEnd = [&](int i)
    { return std::max(fileLine(i), i + 1 < nCount ? fileLine(i + 1) - 1 : nFileLines); };
    std::vector<bool> bDirtySpan(static_cast<std::size_t>(nCount), false);
    std::vector<bool> bDirtyHidden(static_cast<std::size_t>(nCount), false);
    for (int k = 0; k < nCount; ++k)
    {
        const int nFile = fileLine(k);
        const int nEnd = spanEnd(k);
        const auto itDelete = std::upper_bound(deleted.begin(), deleted.end(), nFile);
        const bool bDirty =
            changedThrough[static_cast<std::size_t>(nEnd)] >
                changedThrough[static_cast<std::size_t>(nFile)] ||
            (itDelete != deleted.end() && *itDelete <= (k + 1 < nCount ? nEnd : nEnd + 1));
        bDirtySpan[static_cast<std::size_t>(k)] = bDirty;
        bDirtyHidden[static_cast<std::size_t>(k)] =
            bDirty && nEnd > nFile && lines.GetRaw(k) == kHiddenPortionNotice;
    }
    auto kept = [&](int i) {
        return bKeep[static_cast<std::size_t>(fileLine(i))] ||
               bDirtySpan[static_cast<std::size_t>(i)];
    };

    std::vector<bool> bRemove(static_cast<std::size_t>(nCount), false);
    std::vector<std::uint8_t> allMarks(static_cast<std::size_t>(nCount), 0);
    std::size_t nNextDeletion = 0;
    int nLastKeptFile = 0;
    int nLastKept = -1;
    bool bLastDirty = false; // the last line kept stands for lines that hold a change
    int nNotices = 0;
    int i = 0;
    while (i < nCount)
    {
        if (kept(i))
        {
            const int nFile = fileLine(i);
            // A line stands for the blank lines merged under it too: a change among them is
            // its change.
            const int nSpanEnd = spanEnd(i);
            std::uint8_t mark =
                changedThrough[static_cast<std::size_t>(nSpanEnd)] >
                        changedThrough[static_cast<std::size_t>(std::max(nFile, 1) - 1)]
                    ? kMarkChanged
                    : 0;
            while (nNextDeletion < deleted.size() && deleted[nNextDeletion] <= nFile)
            {
                if (deleted[nNextDeletion] > nLastKeptFile)
                    mark |= kMarkDeletedAbove;
                ++nNextDeletion;
            }
            nLastKeptFile = nFile;
            if (bDirtyHidden[static_cast<std::size_t>(i)])
            {
                // The deletions inside the portion are told by its change mark.
                mark |= kMarkChanged;
                nLastKeptFile = spanEnd(i);
                while (nNextDeletion < deleted.size() && deleted[nNextDeletion] <= nLastKeptFile)
                    ++nNextDeletion;
            }
            bLastDirty = bDirtySpan[static_cast<std::size_t>(i)];
            allMarks[static_cast<std::size_t>(i)] = mark;
            nLastKept = i;
            ++i;
            continue;
        }
        int j = i;
        bool bAllEmpty = true;
        while (j < nCount && !kept(j))
        {
            bAllEmpty = bAllEmpty && lines.GetRaw(j).empty();
            ++j;
        }
        // A notice for one line, or for empty lines only, would save nothing: they stay, and
        // a deletion just above one of them is ticked there as above a line kept.
        if (bAllEmpty || j - i == 1)
        {
            for (int k = i; k < j; ++k)
            {
                const int nFile = fileLine(k);
                for (; nNextDeletion < deleted.size() && deleted[nNextDeletion] <= nFile;
                     ++nNextDeletion)
                    if (deleted[nNextDeletion] > nLastKeptFile)
                        allMarks[static_cast<std::size_t>(k)] |= kMarkDeletedAbove;
                nLastKeptFile = nFile;
            }
            nLastKept = j - 1;
            i = j;
            continue;
        }
        // A deletion just above the lines a notice stands for is ticked above the notice.
        for (; nNextDeletion < deleted.size() && deleted[nNextDeletion] <= fileLine(i);
             ++nNextDeletion)
            if (deleted[nNextDeletion] > nLastKeptFile)
                allMarks[static_cast<std::size_t>(i)] |= kMarkDeletedAbove;
        const int nFirst = bLastDirty ? fileLine(i) : nLastKeptFile + 1;
        const int nLast = j < nCount ? fileLine(j) - 1 : nFileLines;
        auto it =
            std::lower_bound(functions.begin(), functions.end(), nFirst,
                             [](const CSourceFunction& f, int n) { return f.m_nFirstLine < n; });
        int nFunctions = 0;
        for (; it != functions.end() && it->m_nLastLine <= nLast; ++it)
            ++nFunctions;
        lines.SetAt(i, ChangeNotice(nFunctions, nFirst, std::max(nFirst, nLast)));
        for (int k = i + 1; k < j; ++k)
            bRemove[static_cast<std::size_t>(k)] = true;
        ++nNotices;
        nLastKeptFile = std::max(nLastKeptFile, nLast);
        bLastDirty = false;
        i = j;
    }
    if (nNextDeletion < deleted.size() && nLastKept >= 0)
        allMarks[static_cast<std::size_t>(nLastKept)] |= kMarkDeletedBelow;

    std::vector<std::uint8_t> marks;
    marks.reserve(static_cast<std::size_t>(nCount));
    for (int k = 0; k < nCount; ++k)
        if (!bRemove[static_cast<std::size_t>(k)])
            marks.push_back(allMarks[static_cast<std::size_t>(k)]);
    lines.RemoveFlagged(bRemove);
    doc.m_lineMarks = std::move(marks);
    doc.m_deletedRows.clear();
    if (bDeletedRows)
        PlaceDeletedRows(doc, changes, bChanged);
    return nNotices;
}

bool IsSourcePath(std::string_view path)
{
    static constexpr std::string_view kExtensions[] = {
        "c", "cc", "cpp", "cxx", "c++", "h", "hh", "hpp", "hxx", "h++", "ipp", "tcc", "inl"};
    const std::size_t nSlash = path.find_last_of('/');
    const std::string_view name = nSlash == std::string_view::npos ? path : path.substr(nSlash + 1);
    const std::size_t nDot = name.find_last_of('.');
    if (nDot == std::string_view::npos || nDot == 0)
        return false;
    std::string extension(name.substr(nDot + 1));
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return std::find(std::begin(kExtensions), std::end(kExtensions), extension) !=
           std::end(kExtensions);
}
