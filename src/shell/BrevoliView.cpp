/*
 * Shows the layout's summary as a column of labels. OnInitialUpdate() ties the view to a document,
 * then UpdateSummary() has the strings rebuilt and copies them to the labels.
 */
#include "shell/BrevoliView.h"

#include "listing/BrevoliDoc.h"
#include "shell/Resource.h"

#include <QLabel>
#include <QPaintEvent>
#include <QVBoxLayout>

CBrevoliView::CBrevoliView(CProfileStore& store, QWidget* pParent)
    : QWidget(pParent), CBrevoliLayout(store)
{
    auto* pLayout = new QVBoxLayout(this);
    // The order of this list is the order of the labels from top to bottom; the view owns them as
    // their parent.
    for (QLabel** ppLabel : {&m_pSpecifiedBreaks, &m_pAddedBreaks, &m_pLinesPerPage, &m_pPageCount,
                             &m_pHeaderFooter})
    {
        *ppLabel = new QLabel(this);
        pLayout->addWidget(*ppLabel);
    }
    CreateFonts();
}

CBrevoliView::~CBrevoliView() = default;

void CBrevoliView::OnInitialUpdate(CBrevoliDoc* pDoc)
{
    m_pDoc = pDoc;
    m_nLineCount = pDoc->m_lines.GetSize();
    m_bUnfiltered = true;
    UpdateSummary();
}

void CBrevoliView::UpdateSummary()
{
    // Must come first: the labels take copies of the strings, so later changes to these show only
    // after another call.
    BuildSummary();
    m_pSpecifiedBreaks->setText(QString::fromStdString(m_strSpecifiedBreaks));
    m_pAddedBreaks->setText(QString::fromStdString(m_strAddedBreaks));
    m_pLinesPerPage->setText(QString::fromStdString(m_strLinesPerPage));
    m_pPageCount->setText(QString::fromStdString(m_strPageCount));
    m_pHeaderFooter->setText(QString::fromStdString(m_strHeaderFooter));
    update();
}

bool CBrevoliView::OnCommand(int)
{
    return false;
}

bool CBrevoliView::HandlesCommand(int) const
{
    return false;
}

// Only the omit command can carry a check mark, and only while m_bUnfiltered is false;
// OnInitialUpdate() therefore clears it.
bool CBrevoliView::IsCommandChecked(int nId) const
{
    return nId == ID_FILE_OMIT_UNMODIFIED && !m_bUnfiltered;
}

void CBrevoliView::paintEvent(QPaintEvent*)
{
}
