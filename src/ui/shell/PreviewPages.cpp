/*
 * Lays out print preview pages in rows of one or two, paints the ones in view and turns scroll bar
 * positions into a current row. The paper size, the scale and the column count determine every
 * rectangle, so a change to one of them is followed by UpdateScrollBars. The vertical scroll bar
 * is the only record of the current row: code that changes the scale reads the row or page first
 * and shows it again afterwards. Painting asks PageImage for each visible page, which composes it
 * through the callback or takes it from a small cache that holds images of the present scale only.
 */
#include "ui/shell/PreviewPages.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kGap = 16.0;      // screen pixels around and between the pages
constexpr double kMinScale = 0.01; // screen pixels per printer pixel
constexpr double kMaxScale = 2.0;
// Limits the memory held by page images; PageImage drops one before it would exceed this number.
constexpr std::size_t kKeptImages = 8;
constexpr double kMetresPerInch = 0.0254;
} // namespace

// At least one page is assumed, so Rows() is never below 1 and the clamps to Rows() - 1 keep a
// valid range.
CPreviewPages::CPreviewPages(const QPrinter& printer, int nPageCount, CPagePainter paintPage,
                             QWidget* pParent)
    : QAbstractScrollArea(pParent), m_printer(printer), m_nPageCount(std::max(1, nPageCount)),
      m_paintPage(std::move(paintPage))
{
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    // FitScale and PageImage divide by these sizes, so neither may be zero.
    m_paper = paper.size().expandedTo(QSize(1, 1));
    m_printOrigin = page.topLeft() - paper.topLeft();
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    // This first scale uses the viewport's size at construction; as m_bFit starts true,
    // resizeEvent fits the pages again when the size changes.
    m_dScale = FitScale();
    UpdateScrollBars();
}

// Swaps the axes of the paper and of its printable corner together, so a corner at (100, 150)
// becomes (150, 100). Cached images have the old proportions and must go. A second call turns the
// paper back.
void CPreviewPages::TurnPaper()
{
    m_paper.transpose();
    m_printOrigin = QPoint(m_printOrigin.y(), m_printOrigin.x());
    m_images.clear();
    m_dScale = FitScale();
    UpdateScrollBars();
    viewport()->update();
}

int CPreviewPages::Rows() const
{
    // Rounds up so that a last, incomplete row counts: 5 pages in 2 columns give (5 + 1) / 2 = 3
    // rows.
    return (m_nPageCount + m_nColumns - 1) / m_nColumns;
}

double CPreviewPages::PageHeight() const
{
    // Whole pixels make the rectangle on the screen as large as the image made by PageImage, which
    // is then drawn without rescaling.
    return std::round(m_paper.height() * m_dScale);
}

double CPreviewPages::PageWidth() const
{
    return std::round(m_paper.width() * m_dScale);
}

double CPreviewPages::RowHeight() const
{
    return PageHeight() + kGap;
}

double CPreviewPages::ContentWidth() const
{
    return m_nColumns * (PageWidth() + kGap) + kGap;
}

// Takes the smaller of the two scales that fit the width and the height, gaps left out. With one
// column, a view of 832 x 1032 and paper of 4000 x 6000, the width gives 800 / 4000 = 0.2 and the
// height 1000 / 6000 = 0.167, so 0.167 is used.
double CPreviewPages::FitScale() const
{
    const QSize room = viewport()->size();
    const double dWidth = (room.width() - (m_nColumns + 1) * kGap) / (m_nColumns * m_paper.width());
    const double dHeight = (room.height() - 2 * kGap) / m_paper.height();
    return std::clamp(std::min(dWidth, dHeight), kMinScale, kMaxScale);
}

void CPreviewPages::UpdateScrollBars()
{
    const QSize room = viewport()->size();
    // One row past the last one's top is enough to show any row at the top of the view.
    const double dHeight =
        (Rows() - 1) * RowHeight() + std::max<double>(RowHeight() + kGap, room.height());
    // The maximum is (Rows() - 1) * RowHeight() when a row fits in the view, and larger when it
    // does not, so that the foot of the last row can still be reached.
    verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(dHeight) - room.height()));
    verticalScrollBar()->setPageStep(room.height());
    verticalScrollBar()->setSingleStep(std::max(1, static_cast<int>(RowHeight() / 20)));
    horizontalScrollBar()->setRange(0,
                                    std::max(0, static_cast<int>(ContentWidth()) - room.width()));
    horizontalScrollBar()->setPageStep(room.width());
}

int CPreviewPages::CurrentRow() const
{
    // Adding half a row moves the change to the middle of a row: with rows of 1000 pixels, a
    // position of 499 is still row 0 and 500 is row 1.
    const double dRow = (verticalScrollBar()->value() + RowHeight() / 2) / RowHeight();
    return std::clamp(static_cast<int>(std::floor(dRow)), 0, Rows() - 1);
}

int CPreviewPages::CurrentPage() const
{
    return CurrentRow() * m_nColumns + 1;
}

int CPreviewPages::LastCurrentPage() const
{
    return std::min(m_nPageCount, CurrentPage() + m_nColumns - 1);
}

void CPreviewPages::ShowRow(int nRow)
{
    nRow = std::clamp(nRow, 0, Rows() - 1);
    verticalScrollBar()->setValue(static_cast<int>(std::lround(nRow * RowHeight())));
    // Called even if the scroll bar did not move, because the zoom or the mode may have changed
    // while the row stayed at the same position.
    Changed();
}

void CPreviewPages::SetCurrentPage(int nPage)
{
    ShowRow((std::clamp(nPage, 1, m_nPageCount) - 1) / m_nColumns);
}

void CPreviewPages::Step(int nRows)
{
    ShowRow(CurrentRow() + nRows);
}

void CPreviewPages::SetTwoPages(bool bTwoPages)
{
    // The page is kept rather than the row, whose number depends on the columns: page 5 is in row
    // 4 with one column and in row 2 with two. From page 6, two-page mode makes 5 the current
    // page, the first of its row.
    const int nPage = CurrentPage();
    m_nColumns = bTwoPages ? 2 : 1;
    m_bFit = true;
    m_dScale = FitScale();
    m_images.clear();
    UpdateScrollBars();
    SetCurrentPage(nPage);
    viewport()->update();
}

void CPreviewPages::Zoom(double dFactor)
{
    // Must be read before the scale changes, since the scroll position is counted in pixels of the
    // old scale.
    const int nRow = CurrentRow();
    m_bFit = false;
    m_dScale = std::clamp(m_dScale * dFactor, kMinScale, kMaxScale);
    m_images.clear();
    UpdateScrollBars();
    ShowRow(nRow);
    viewport()->update();
}

void CPreviewPages::FitInView()
{
    const int nRow = CurrentRow();
    m_bFit = true;
    m_dScale = FitScale();
    m_images.clear();
    UpdateScrollBars();
    ShowRow(nRow);
    viewport()->update();
}

// Gives the page's place in viewport coordinates, scroll position included. In two columns page 4
// has index 3, hence row 1 and column 1.
QRectF CPreviewPages::PageRect(int nPage) const
{
    const int nIndex = nPage - 1;
    const int nRow = nIndex / m_nColumns;
    const int nColumn = nIndex % m_nColumns;
    const double dPageWidth = PageWidth();
    // Rows narrower than the view are centred in it.
    const double dLeft = std::max(0.0, (viewport()->width() - ContentWidth()) / 2);
    return {dLeft + kGap + nColumn * (dPageWidth + kGap) - horizontalScrollBar()->value(),
            kGap + nRow * RowHeight() - verticalScrollBar()->value(), dPageWidth, PageHeight()};
}

// The reference stays good only until the image is dropped by a later call or by a change of
// scale, so use it at once, as paintEvent does.
const QImage& CPreviewPages::PageImage(int nPage)
{
    auto it = m_images.find(nPage);
    if (it != m_images.end())
        return it->second;
    if (m_images.size() >= kKeptImages)
    {
        // Drop the page farthest from this one: the others are the ones in view.
        auto farthest =
            std::max_element(m_images.begin(), m_images.end(),
                             [nPage](const auto& a, const auto& b)
                             { return std::abs(a.first - nPage) < std::abs(b.first - nPage); });
        m_images.erase(farthest);
    }
    const QSize size(std::max(1, static_cast<int>(PageWidth())),
                     std::max(1, static_cast<int>(PageHeight())));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The image has the printer's resolution, so that fonts and their measures are the
    // printer's; the painter scales the printer's pixels down to the screen's.
    const int nDotsPerMetre =
        static_cast<int>(std::lround(m_printer.resolution() / kMetresPerInch));
    image.setDotsPerMeterX(nDotsPerMetre);
    image.setDotsPerMeterY(nDotsPerMetre);
    {
        // The inner block ends the painter before the image is moved into the map.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(static_cast<double>(size.width()) / m_paper.width(),
                      static_cast<double>(size.height()) / m_paper.height());
        // Comes after the scaling, so the offset is counted in printer pixels.
        painter.translate(m_printOrigin);
        if (m_paintPage)
            m_paintPage(painter, nPage);
    }
    return m_images.emplace(nPage, std::move(image)).first->second;
}

void CPreviewPages::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QSize view = viewport()->size();
    // Starts at the last row whose top is at or above the view's top; the rows before it end a gap
    // higher and cannot be seen.
    const int nFirstRow =
        std::max(0, static_cast<int>((verticalScrollBar()->value() - kGap) / RowHeight()));
    for (int nPage = nFirstRow * m_nColumns + 1; nPage <= m_nPageCount; ++nPage)
    {
        const QRectF rect = PageRect(nPage);
        // Pages come in row order, so once one starts below the view the rest do too.
        if (rect.top() >= view.height())
            break;
        if (rect.bottom() <= 0 || rect.right() <= 0 || rect.left() >= view.width())
            continue;
        painter.fillRect(rect.translated(3, 3), palette().color(QPalette::Shadow));
        painter.drawImage(rect.topLeft(), PageImage(nPage));
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(rect);
    }
}

void CPreviewPages::resizeEvent(QResizeEvent* pEvent)
{
    // Read before fitting, while the scroll position still matches the old row height.
    const int nRow = CurrentRow();
    QAbstractScrollArea::resizeEvent(pEvent);
    if (m_bFit)
    {
        m_dScale = FitScale();
        m_images.clear();
    }
    UpdateScrollBars();
    ShowRow(nRow);
}

void CPreviewPages::keyPressEvent(QKeyEvent* pEvent)
{
    switch (pEvent->key())
    {
    case Qt::Key_PageDown:
        Step(1);
        return;
    case Qt::Key_PageUp:
        Step(-1);
        return;
    case Qt::Key_Home:
        ShowRow(0);
        return;
    case Qt::Key_End:
        ShowRow(Rows() - 1);
        return;
    default:
        QAbstractScrollArea::keyPressEvent(pEvent);
    }
}

void CPreviewPages::scrollContentsBy(int, int)
{
    // PageRect works from the scroll bars' values, so moving them only needs a repaint, not a
    // shift of the pixels.
    viewport()->update();
    Changed();
}

void CPreviewPages::Changed()
{
    if (m_onChange)
        m_onChange();
}
