#pragma once

#include <string>
#include <vector>

class CLineArray;
struct CListingGeometry;

struct CLayoutSettings;
struct CPageTable;

// The texts of the layout summary: the description of header, footer and binding, and the four
// counters, as the summary form and the batch summary show them.
struct CLayoutSummary
{
    // The lines of a listing wider than its text, as the summary names them.
    struct CLongLines
    {
        int m_nCount = 0;
        std::vector<int> m_fileLines; // the file line numbers of the first few, in order
    };

    std::string m_strHeaderFooter;
    std::string m_strSpecifiedBreaks;
    std::string m_strAddedBreaks;
    std::string m_strLinesPerPage;
    std::string m_strPageCount;
    // Said only when there is something to say, empty otherwise: the listing's font drawn
    // smaller than chosen, and the lines that run past the text's width.
    std::string m_strFontSize;
    std::string m_strLongLines;
    // Said only when the source's .editorconfig set the tab width, empty otherwise.
    std::string m_strTabWidth;
    // The long lines that m_strLongLines names, for the batch commands' notice.
    CLongLines m_longLines;
    // In a changes job, the revision compared with (set by the job, kept by Build); empty
    // otherwise.
    std::string m_strRevision;
    // The deleted lines printed as rows of their own, or empty when there are none.
    std::string m_strDeletedRows;

    // Rewrites every text from the settings and the page table (already paginated); the two
    // measured texts are emptied until AddMeasures.
    void Build(const CLayoutSettings& settings, const CPageTable& pages);
    // Writes the two measured texts from the listing's geometry on its paper and its long lines.
    void AddMeasures(const CListingGeometry& geometry, const CLongLines& longLines);
    // Writes the tab width's text: the width an .editorconfig set (nEditorConfigTabWidth), or
    // nothing for 0.
    void SetTabWidth(int nEditorConfigTabWidth);
    // Writes the text of the nRows deleted lines printed (empty for none).
    void SetDeletedRows(int nRows);
};

// Returns the description of the header, footer and binding, one to three lines.
std::string DescribeHeaderFooter(const CLayoutSettings& settings);

// Returns the listing lines that show more than nColumns characters (DisplayWidth), naming the
// first five by their file line numbers; deleted lines (CDeletedRows) are no listing lines and
// are not counted.
CLayoutSummary::CLongLines FindLongLines(const CLineArray& lines, int nColumns);
