#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QRect>
#include <QSize>

#include <functional>
#include <map>

class QPainter;
class QPrinter;

// The pages of a print preview, one or two side by side (1-2, 3-4 ...), shown as the printer
// would print them. Each page is composed by a callback on a painter that has the printer's
// resolution and its origin at the printable area, as on the printer itself. The current page
// is the first of the row most of whose upper half is in view; it stays the same when the
// zoom changes, and follows the scroll bar.
class CPreviewPages : public QAbstractScrollArea
{
public:
    // Composes page nPage (from 1) on the painter.
    using CPagePainter = std::function<void(QPainter& painter, int nPage)>;

    // Builds the view for nPageCount pages of the printer's paper (the printer must outlive
    // it), composed by paintPage; the view starts at page 1, fitted to the window.
    CPreviewPages(const QPrinter& printer, int nPageCount, CPagePainter paintPage,
                  QWidget* pParent = nullptr);

    // Shows the pages on the printer's paper turned a quarter (two listing pages a sheet).
    void TurnPaper();
    // Returns the number of pages.
    int PageCount() const { return m_nPageCount; }
    // Returns the current page: the first page of the current row.
    int CurrentPage() const;
    // Returns the last page shown beside the current one: itself, or the next one in two-page
    // mode when there is one.
    int LastCurrentPage() const;
    // Shows the row of page nPage (clamped to the pages) at the top of the view.
    void SetCurrentPage(int nPage);
    // Moves by nRows rows (a page, or two in two-page mode), forward or back.
    void Step(int nRows);
    // Returns whether two pages are shown side by side.
    bool TwoPages() const { return m_nColumns == 2; }
    // Shows one page or two side by side, fitted to the window, keeping the current page.
    void SetTwoPages(bool bTwoPages);
    // Magnifies the pages by the factor (below 1 shrinks them), keeping the current row at the
    // top of the view.
    void Zoom(double dFactor);
    // Returns the screen pixels per printer pixel.
    double Scale() const { return m_dScale; }
    // Returns whether the scale follows the window so that one row fits in it.
    bool FitsInView() const { return m_bFit; }
    // Fits one row in the window again.
    void FitInView();
    // Calls onChange after every change of the current page, of the mode or of the zoom.
    void SetOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int Rows() const;
    double PageWidth() const; // on the screen, in whole pixels
    double PageHeight() const;
    double RowHeight() const;
    double ContentWidth() const;
    double FitScale() const;
    void UpdateScrollBars();
    void ShowRow(int nRow);
    int CurrentRow() const;
    QRectF PageRect(int nPage) const;
    const QImage& PageImage(int nPage);
    void Changed();

    const QPrinter& m_printer;
    int m_nPageCount;
    CPagePainter m_paintPage;
    std::function<void()> m_onChange;
    QSize m_paper;        // in printer pixels
    QPoint m_printOrigin; // the printable area's corner, from the paper's, in printer pixels
    int m_nColumns = 1;
    double m_dScale = 0.1; // screen pixels per printer pixel
    bool m_bFit = true;
    std::map<int, QImage> m_images; // pages at m_dScale
};
