#pragma once

#include "core/paging/LayoutSummary.h"
#include "core/paging/PageComposer.h"
#include "core/paging/Paginate.h"
#include "core/settings/LayoutSettings.h"

class CBrevoliDoc;
class CProfileStore;

// A listing's layout apart from any window, made of named parts: the settings value (loaded
// from and saved to its store), the page table, what printing needs besides them, and the
// summary texts. The view owns one; the batch commands make their own.
class CBrevoliLayout
{
public:
    // Loads the settings from the store; the page table and the summary stay empty.
    explicit CBrevoliLayout(CProfileStore& store);

    CLayoutSettings m_settings;
    CPageTable m_pages;
    CPrintSetup m_print;
    CLayoutSummary m_summary;
    // The document laid out (not owned), or null before one is shown.
    CBrevoliDoc* m_pDoc = nullptr;
    // Whether the listing holds every line of the file (no function left out).
    bool m_bUnfiltered = true;

    // Returns the number of listing lines: the document's, 0 without a document.
    int LineCount() const;

    // Loads the settings from the store.
    void LoadLayoutSettings();
    // Saves identification, line limit, binding and flags word.
    void SaveLayoutSettings();
    // Saves the flags word alone.
    void SaveLayoutFlags();
    // Saves the line-number switch alone.
    void SaveLineNumbers();
    // Saves the wrapping switch alone.
    void SaveWrap();
    // Saves the listing font's size alone.
    void SaveFontSize();

    // Recomputes the page table from the document's listing and the settings.
    void Paginate();
    // Paginates, then rebuilds the description and the four counter texts.
    void BuildSummary();

    // Measures the listing on the surface's paper (MeasureListing), keeps the characters of a
    // row for wrapping (paginating again when the lines wrap) and adds what the summary says of
    // it: a font drawn smaller than chosen, the lines longer than the text's width. With the
    // limit following the font's size, first sets it to the lines the paper holds and
    // paginates with it.
    void MeasureSummary(CDrawSurface& dc);
    // Returns the geometry of the listing on the surface's paper: that of the first page, with
    // the fewer columns of the first two pages when a binding makes them differ.
    CListingGeometry MeasureListing(CDrawSurface& dc) const;

    // Returns the composer of this layout's pages; it refers to this layout.
    CPageComposer Composer() const;

    // Returns the store the settings are loaded from and saved to.
    CProfileStore& Store() const { return *m_pStore; }

private:
    CProfileStore* m_pStore;
};
