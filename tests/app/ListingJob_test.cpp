#include "app/ListingJob.h"

#include "core/listing/BrevoliDoc.h"
#include "core/paging/BrevoliLayout.h"
#include "core/settings/ProfileStore.h"
#include "pdf/PdfExport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Listings of 200 lines, every fifth one three rows long at 9 points on A4, wrapped.
class MeasureListingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string strBytes;
        for (int i = 1; i <= 200; ++i)
            strBytes +=
                "ligne " + std::to_string(i) + (i % 5 == 0 ? std::string(250, 'x') : "") + "\n";
        m_doc.Serialize(CSourceText(strBytes));
        m_doc.SetTitle("long.cpp");
    }

    // Returns a new wrapped layout of the listing, paginated, drawn in the fonts a window made.
    std::unique_ptr<CBrevoliLayout> Layout()
    {
        auto pLayout = std::make_unique<CBrevoliLayout>(m_store);
        pLayout->m_pDoc = &m_doc;
        pLayout->m_settings.m_bWrap = 1;
        pLayout->m_settings.m_nLinesPerPage = 66;
        pLayout->m_print.m_fontCode = kWindowCode;
        pLayout->m_print.m_fontHeader = kWindowHeader;
        pLayout->BuildSummary();
        return pLayout;
    }

    static constexpr FontHandle kWindowCode = 41;
    static constexpr FontHandle kWindowHeader = 42;
    CBrevoliDoc m_doc;
    CMemoryProfileStore m_store;
};
} // namespace

// The road's measure is the PDF writer's, on the paper asked: the rows wrap at the writer's
// columns and the pages are cut again with them; each layout keeps the fonts it draws with.
TEST_F(MeasureListingsTest, MeasuresAsThePdfWriterAndKeepsEachLayoutsFonts)
{
    const std::unique_ptr<CBrevoliLayout> pPortrait = Layout();
    const std::unique_ptr<CBrevoliLayout> pOther = Layout();
    pOther->m_print.m_fontCode = kWindowHeader;
    pOther->m_print.m_fontHeader = kWindowCode;
    const int nPagesUnmeasured = pPortrait->m_pages.m_nPageCount;
    CPdfExportOptions paper;
    ASSERT_TRUE(MeasureListings({pPortrait.get(), pOther.get()}, paper));

    const std::unique_ptr<CBrevoliLayout> pByWriter = Layout();
    ASSERT_EQ(MeasurePdfLayouts({pByWriter.get()}, paper), EPdfExportResult::Ok);
    EXPECT_GT(pPortrait->m_print.m_nWrapColumns, 0);
    EXPECT_EQ(pPortrait->m_print.m_nWrapColumns, pByWriter->m_print.m_nWrapColumns);
    EXPECT_EQ(pPortrait->m_pages.m_pageStart, pByWriter->m_pages.m_pageStart);
    EXPECT_EQ(pPortrait->m_summary.m_strPageCount, pByWriter->m_summary.m_strPageCount);
    EXPECT_NE(pPortrait->m_pages.m_nPageCount, nPagesUnmeasured) << "the rows paginate again";
    EXPECT_EQ(pOther->m_pages.m_pageStart, pByWriter->m_pages.m_pageStart);

    EXPECT_EQ(pPortrait->m_print.m_fontCode, kWindowCode);
    EXPECT_EQ(pPortrait->m_print.m_fontHeader, kWindowHeader);
    EXPECT_EQ(pOther->m_print.m_fontCode, kWindowHeader);
    EXPECT_EQ(pOther->m_print.m_fontHeader, kWindowCode);

    // The paper turned holds longer rows.
    const std::unique_ptr<CBrevoliLayout> pLandscape = Layout();
    paper.m_bLandscape = true;
    ASSERT_TRUE(MeasureListings({pLandscape.get()}, paper));
    EXPECT_GT(pLandscape->m_print.m_nWrapColumns, pPortrait->m_print.m_nWrapColumns);
}
