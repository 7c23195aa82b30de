#pragma once

#include "paging/DrawSurface.h"
#include "paging/Geometry.h"
#include "paging/Paginate.h"
#include "paging/PrintInfo.h"
#include "settings/LayoutSettings.h"

#include <string>

class CBrevoliDoc;
class CProfileStore;

// The view's state and logic apart from any window: its copy of the layout settings, the page
// table, the summary texts, and the composition of printed pages and of the page diagram.
// The Qt view and the batch commands both build on it.
class CBrevoliLayout : public CLayoutSettings, public CPageTable
{
public:
    // Sets the margins, loads the settings from the store and leaves the counters at 0.
    explicit CBrevoliLayout(CProfileStore& store);
    virtual ~CBrevoliLayout() = default;

    CRect m_rcMargins{720, 720, 720, 720};
    std::string m_strHeaderFooter;
    std::string m_strSpecifiedBreaks;
    std::string m_strAddedBreaks;
    std::string m_strLinesPerPage;
    std::string m_strPageCount;
    CBrevoliDoc* m_pDoc = nullptr;
    int m_nLineCount = 0;
    FontHandle m_fontHeader = kNoFont;
    FontHandle m_fontCode = kNoFont;
    std::string m_strDateTime;
    FontHandle m_fontDiagram = kNoFont;
    bool m_bUnfiltered = true;

    // Loads the settings members from the store.
    void LoadLayoutSettings();
    // Saves identification, line limit, binding and flags word.
    void SaveLayoutSettings();
    // Saves the flags word alone.
    void SaveLayoutFlags();

    // Recomputes the page table from the document's listing and the settings.
    void Paginate();
    // Returns the description of the header, footer and binding, one to three lines.
    std::string DescribeHeaderFooter() const;
    // Rebuilds the description and the four counter texts, paginating in between.
    void BuildSummary();

    // Writes the printable rectangle for the given margins (twips) into info.m_rectDraw.
    void ComputePrintRect(CRect margins, CDrawSurface& dc, CPrintInfo& info) const;
    // Draws the header and the footer and shrinks info.m_rectDraw to the space between them.
    void DrawHeaderFooter(CDrawSurface& dc, CPrintInfo& info) const;
    // Composes page info.m_nCurPage: margins, binding shift, header, footer and listing lines.
    void PrintPage(CDrawSurface& dc, CPrintInfo& info) const;
    // Draws the summary's page diagram in client pixels.
    void DrawPageDiagram(CDrawSurface& dc) const;

    // Returns the store the settings are loaded from and saved to.
    CProfileStore& Store() const { return *m_pStore; }

private:
    CProfileStore* m_pStore;
};
