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

void MarkAllChanged(CBrevoliDoc& doc)
{
    doc.m_lineMarks.assign(static_cast<std::size_t>(doc.m_lines.GetSize()), kMarkChanged);
}

int SelectChangedLines(CBrevoliDoc& doc, const CFileChanges& changes,
                       std::span<const CSourceFunction> functions)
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
            std::uint8_t mark = bChanged[static_cast<std::size_t>(nFile)] ? kMarkChanged : 0;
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
        // A notice for one line, or for empty lines only, would save nothing: they stay.
        if (bAllEmpty || j - i == 1)
        {
            nLastKept = j - 1;
            i = j;
            continue;
        }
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
    return nNotices;
}
