/*
 * Checks the French summary texts that BuildSummary puts in m_summary from the settings, the
 * document and the page breaks. Most tests set the layout's fields directly, call BuildSummary and
 * compare whole strings, so a changed space or line feed fails them. The last one covers the store
 * instead: the constructor reads settings from it and SaveLayoutFlags writes them back.
 */
#include "core/paging/BrevoliLayout.h"

#include "core/listing/BrevoliDoc.h"
#include "core/settings/ProfileStore.h"

#include <gtest/gtest.h>

#include <string>

TEST(LayoutSummary, DescriptionCombinations)
{
    struct CCase
    {
        const char* m_pszIntent;
        int m_bHeader;
        int m_bIdentification;
        const char* m_szIdentification;
        int m_bFooter;
        int m_nBinding;
        const char* m_szExpected;
    };
    // The expected text joins up to three parts with line feeds, in the order header, footer,
    // binding. A footer that is on and BINDING_NONE add no part, and no line feed either. The
    // identification needs its header, its switch and a text; its leading blanks are kept, hence
    // three spaces after the colon for "  J. Dupont".
    const CCase cases[] = {
        {"defaults", 1, 0, "", 1, BINDING_NONE, "En-tête sans identification personnelle..."},
        {"identification shown", 1, 1, "  J. Dupont", 1, BINDING_NONE,
         "Identification personnelle :   J. Dupont"},
        {"identification switch without text", 1, 1, "", 1, BINDING_NONE,
         "En-tête sans identification personnelle..."},
        {"text without switch", 1, 0, "JD", 1, BINDING_NONE,
         "En-tête sans identification personnelle..."},
        {"header off hides the identification", 0, 1, "JD", 1, BINDING_NONE, "En-tête désactivé."},
        {"footer off", 1, 0, "", 0, BINDING_NONE,
         "En-tête sans identification personnelle...\nPied de page désactivé."},
        {"left binding", 0, 0, "", 1, BINDING_LEFT,
         "En-tête désactivé.\nMarge de reliure à gauche."},
        {"footer off and inside binding", 1, 1, "JD", 0, BINDING_INSIDE,
         "Identification personnelle : JD\nPied de page désactivé.\nMarge de reliure intérieure."},
        {"unknown binding adds nothing", 0, 0, "", 0, 3,
         "En-tête désactivé.\nPied de page désactivé."},
    };
    // Shared by all cases and left empty, so each layout starts from the defaults and the check
    // after the loop proves that no case wrote a setting.
    CMemoryProfileStore store;
    for (const CCase& c : cases)
    {
        CBrevoliLayout layout(store);
        layout.m_settings.m_bHeader = c.m_bHeader;
        layout.m_settings.m_bIdentification = c.m_bIdentification;
        layout.m_settings.m_strIdentification = c.m_szIdentification;
        layout.m_settings.m_bFooter = c.m_bFooter;
        layout.m_settings.m_nBinding = c.m_nBinding;
        // The file name and date switches never show in the description.
        layout.m_settings.m_bFileName = 0;
        layout.m_settings.m_bDateTime = 0;
        layout.BuildSummary();
        EXPECT_EQ(layout.m_summary.m_strHeaderFooter, c.m_szExpected) << c.m_pszIntent;
    }
    EXPECT_TRUE(store.m_writes.empty());
}

TEST(LayoutSummary, CounterTextsFollowThePagination)
{
    CBrevoliDoc doc;
    doc.DeleteContents();
    doc.Serialize(CSourceText("a\nb\n////\nc\nd\ne\nf\n"));
    CMemoryProfileStore store;
    CBrevoliLayout layout(store);
    layout.m_settings.m_nLinesPerPage = 2;
    layout.m_settings.m_nBreakMode = BREAK_ANYWHERE;
    layout.m_pDoc = &doc;
    // Also paginates: m_pages is filled below without a separate call.
    layout.BuildSummary();
    EXPECT_EQ(layout.m_summary.m_strSpecifiedBreaks,
              "Nombre de sauts de page spécifiés avec //// : 1");
    EXPECT_EQ(layout.m_summary.m_strAddedBreaks, "Nombre de sauts de page ajoutés : 1");
    EXPECT_EQ(layout.m_summary.m_strLinesPerPage,
              "Nombre maximum de lignes par page : 2\n(en-tête et pied de page non compris)");
    EXPECT_EQ(layout.m_summary.m_strPageCount, "Nombre total de pages : 3");
    // Indexes of each page's first line, closed by the line count, 7. The second page starts on
    // the "////" line (2), which takes no room: c and d still fit under the limit of 2. The added
    // break falls before e (5).
    EXPECT_EQ(layout.m_pages.m_pageStart, (std::vector<int>{0, 2, 5, 7}));
}

TEST(LayoutSummary, NoDocumentShowsOneEmptyPage)
{
    CMemoryProfileStore store;
    CBrevoliLayout layout(store);
    // With m_pDoc never set, the counters still give one page, and 66 is the default limit, as the
    // store is empty.
    layout.BuildSummary();
    EXPECT_EQ(layout.m_summary.m_strSpecifiedBreaks,
              "Nombre de sauts de page spécifiés avec //// : 0");
    EXPECT_EQ(layout.m_summary.m_strAddedBreaks, "Nombre de sauts de page ajoutés : 0");
    EXPECT_EQ(layout.m_summary.m_strLinesPerPage,
              "Nombre maximum de lignes par page : 66\n(en-tête et pied de page non compris)");
    EXPECT_EQ(layout.m_summary.m_strPageCount, "Nombre total de pages : 1");
}

TEST(LayoutSummary, LayoutLoadsAndSavesThroughItsStore)
{
    CMemoryProfileStore store;
    // Must be stored before the layout is built, since the constructor does the reading.
    store.m_values[{"Paramètres", "LignesParPage"}] = {true, 44, {}};
    CBrevoliLayout layout(store);
    EXPECT_EQ(layout.m_settings.m_nLinesPerPage, 44);
    layout.m_settings.m_nBreakMode = BREAK_ANYWHERE;
    layout.SaveLayoutFlags();
    // The flags go out as one number, and the lines per page loaded above are not written again.
    ASSERT_EQ(store.m_writes.size(), 1u);
    EXPECT_EQ(store.m_values.at({"Paramètres", "EntetePied"}).m_nValue, 0x111100);
}
