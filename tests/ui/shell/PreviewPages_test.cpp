#include "ui/shell/PreviewPages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <set>

namespace
{
// Seven A4 pages in a window of a fixed size; each page paints its number's worth of marks, and
// the test records which pages were composed and on what device.
class PreviewPagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_printer.setOutputFormat(QPrinter::PdfFormat);
        m_printer.setPageSize(QPageSize(QPageSize::A4));
        m_pPages = std::make_unique<CPreviewPages>(m_printer, 7,
                                                   [this](QPainter& painter, int nPage)
                                                   {
                                                       m_painted.insert(nPage);
                                                       m_nDeviceDpi =
                                                           painter.device()->logicalDpiY();
                                                   });
        m_pPages->SetOnChange([this] { ++m_nChanges; });
        m_pPages->resize(900, 700);
        m_pPages->show();
        QApplication::processEvents();
    }

    // Presses and releases the key on the view.
    void Press(Qt::Key key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(m_pPages.get(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(m_pPages.get(), &release);
    }

    // Paints the view as the screen would, which composes the pages in view that were not
    // composed at this scale yet.
    void Paint()
    {
        m_painted.clear();
        m_pPages->viewport()->grab();
    }

    QPrinter m_printer{QPrinter::HighResolution};
    std::unique_ptr<CPreviewPages> m_pPages;
    std::set<int> m_painted;
    int m_nDeviceDpi = 0;
    int m_nChanges = 0;
};
} // namespace

TEST_F(PreviewPagesTest, OnePageFitsAndPagesAreComposedAtThePrintersResolution)
{
    EXPECT_EQ(m_pPages->PageCount(), 7);
    EXPECT_EQ(m_pPages->CurrentPage(), 1);
    EXPECT_EQ(m_pPages->LastCurrentPage(), 1);
    EXPECT_TRUE(m_pPages->FitsInView());
    // Showing the view composed the first page, and only it: one page fits.
    EXPECT_EQ(m_painted, std::set<int>({1}));
    // Fonts are measured as on the printer, whatever the scale on the screen.
    EXPECT_EQ(m_nDeviceDpi, m_printer.resolution());

    m_pPages->Step(1);
    EXPECT_EQ(m_pPages->CurrentPage(), 2);
    Paint();
    EXPECT_EQ(m_painted, std::set<int>({2}));
    m_pPages->SetCurrentPage(99);
    EXPECT_EQ(m_pPages->CurrentPage(), 7);
    m_pPages->Step(-10);
    EXPECT_EQ(m_pPages->CurrentPage(), 1);
}

TEST_F(PreviewPagesTest, TwoPagesShowOddAndEvenSideBySide)
{
    m_pPages->SetCurrentPage(4);
    m_pPages->SetTwoPages(true);
    // Page 4 is the right-hand page of the row 3-4.
    EXPECT_EQ(m_pPages->CurrentPage(), 3);
    EXPECT_EQ(m_pPages->LastCurrentPage(), 4);
    Paint();
    EXPECT_TRUE(m_painted.count(3) == 1 && m_painted.count(4) == 1);
    EXPECT_TRUE(m_painted.count(1) == 0 && m_painted.count(2) == 0);

    m_pPages->SetCurrentPage(1);
    EXPECT_EQ(m_pPages->LastCurrentPage(), 2);
    m_pPages->Step(1);
    EXPECT_EQ(m_pPages->CurrentPage(), 3);
    // The last row holds page 7 alone.
    m_pPages->Step(5);
    EXPECT_EQ(m_pPages->CurrentPage(), 7);
    EXPECT_EQ(m_pPages->LastCurrentPage(), 7);
    Paint();
    EXPECT_EQ(m_painted.count(7), 1U);

    m_pPages->SetTwoPages(false);
    EXPECT_EQ(m_pPages->CurrentPage(), 7);
}

TEST_F(PreviewPagesTest, ZoomKeepsTheCurrentPageAndScrollingMovesIt)
{
    m_pPages->SetTwoPages(true);
    m_pPages->SetCurrentPage(3);
    const double dFitted = m_pPages->Scale();
    const int nChanges = m_nChanges;
    for (int i = 0; i < 3; ++i)
    {
        m_pPages->Zoom(1.25);
        EXPECT_EQ(m_pPages->CurrentPage(), 3) << "zoom " << i + 1;
    }
    EXPECT_GT(m_nChanges, nChanges);
    EXPECT_FALSE(m_pPages->FitsInView());
    EXPECT_NEAR(m_pPages->Scale(), dFitted * 1.25 * 1.25 * 1.25, 1e-9);

    // Scrolling a little leaves the row current; past half of it, the next row is current.
    QScrollBar* pBar = m_pPages->verticalScrollBar();
    const int nRowTop = pBar->value();
    const double dRowHeight =
        m_printer.paperRect(QPrinter::DevicePixel).height() * m_pPages->Scale();
    pBar->setValue(nRowTop + static_cast<int>(dRowHeight * 0.4));
    EXPECT_EQ(m_pPages->CurrentPage(), 3);
    pBar->setValue(nRowTop + static_cast<int>(dRowHeight * 0.6) + 16);
    EXPECT_EQ(m_pPages->CurrentPage(), 5);
    Paint();
    EXPECT_TRUE(m_painted.count(5) == 1 && m_painted.count(6) == 1);

    m_pPages->Zoom(0.5);
    EXPECT_EQ(m_pPages->CurrentPage(), 5);
    m_pPages->FitInView();
    EXPECT_TRUE(m_pPages->FitsInView());
    EXPECT_NEAR(m_pPages->Scale(), dFitted, 1e-9);
    EXPECT_EQ(m_pPages->CurrentPage(), 5);
}

TEST_F(PreviewPagesTest, PageKeysMoveByARow)
{
    m_pPages->setFocus();
    Press(Qt::Key_PageDown);
    EXPECT_EQ(m_pPages->CurrentPage(), 2);
    Press(Qt::Key_End);
    EXPECT_EQ(m_pPages->CurrentPage(), 7);
    Press(Qt::Key_PageUp);
    EXPECT_EQ(m_pPages->CurrentPage(), 6);
    Press(Qt::Key_Home);
    EXPECT_EQ(m_pPages->CurrentPage(), 1);
}
