#include "ui/shell/BrevoliView.h"

#include "app/ListingJob.h"
#include "core/syntax/ListingSyntax.h"
#include <new>

#include "core/listing/BrevoliDoc.h"
#include "core/paging/PageDiagram.h"
#include "ui/dialogs/Resource.h"
#include "ui/platform/DialogUnits.h"
#include "ui/platform/PainterSurface.h"
#include "ui/platform/Printer.h"
#include "ui/shell/CommandIds.h"
#include "ui/shell/ListingLoad.h"
#include "ui/shell/PrintJob.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace
{
// The form's static texts: control, place and size in dialog units.
// A counter may need a second line for a long number: m_cyRoom is the height free down to the
// next control.
struct CFormControl
{
    int m_nId;
    int m_x, m_y, m_cx, m_cy;
    const char* m_pszName;
    int m_cyRoom;
};

constexpr CFormControl kFormControls[] = {
    {IDC_HEADER_FOOTER, 7, 89, 234, 37, "IDC_HEADER_FOOTER", 37},
    {IDC_SPECIFIED_BREAKS, 7, 7, 162, 8, "IDC_SPECIFIED_BREAKS", 18},
    {IDC_ADDED_BREAKS, 7, 25, 162, 10, "IDC_ADDED_BREAKS", 18},
    {IDC_LINES_PER_PAGE, 7, 43, 162, 18, "IDC_LINES_PER_PAGE", 28},
    {IDC_PAGE_COUNT, 7, 71, 162, 8, "IDC_PAGE_COUNT", 18},
};

// The form's size in dialog units and its font's point size.
constexpr int kFormWidth = 248;
constexpr int kFormHeight = 133;
constexpr int kFormFontPoints = 10;

// The client pixels the page diagram covers, binding strip included.
const QRect kDiagramRect(QPoint(365, 7), QPoint(500, 177));
} // namespace

CBrevoliView::CBrevoliView(const CShellContext& context, QWidget* pParent)
    : QWidget(pParent), m_layout(context.m_store), m_context(context)
{
    const QFont formFont = DialogFont(kFormFontPoints);
    setFont(formFont);
    setAutoFillBackground(true);
    const CDialogUnits units(formFont);
    setMinimumSize(std::max(units.X(kFormWidth), kDiagramRect.right() + 8),
                   std::max(units.Y(kFormHeight), kDiagramRect.bottom() + 8));
    for (const CFormControl& control : kFormControls)
    {
        auto* pLabel = new QLabel(this);
        pLabel->setObjectName(QString::fromLatin1(control.m_pszName));
        pLabel->setProperty("id", control.m_nId);
        pLabel->setProperty("roomHeight", units.Y(control.m_cyRoom));
        pLabel->setGeometry(units.Rect(control.m_x, control.m_y, control.m_cx, control.m_cy));
        pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        pLabel->setWordWrap(true);
        pLabel->setTextFormat(Qt::PlainText);
        switch (control.m_nId)
        {
        case IDC_HEADER_FOOTER:
            m_pHeaderFooter = pLabel;
            break;
        case IDC_SPECIFIED_BREAKS:
            m_pSpecifiedBreaks = pLabel;
            break;
        case IDC_ADDED_BREAKS:
            m_pAddedBreaks = pLabel;
            break;
        case IDC_LINES_PER_PAGE:
            m_pLinesPerPage = pLabel;
            break;
        case IDC_PAGE_COUNT:
            m_pPageCount = pLabel;
            break;
        default:
            break;
        }
    }
    // Below the form, only when the listing does not fit its paper as chosen: what the summary
    // says of a reduced font and of the lines that run past the text.
    m_pMeasures = new QLabel(this);
    m_pMeasures->setObjectName(QStringLiteral("summaryMeasures"));
    m_pMeasures->setGeometry(units.Rect(7, kFormHeight, 234, 20));
    m_pMeasures->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pMeasures->setWordWrap(true);
    m_pMeasures->setTextFormat(Qt::PlainText);
    m_pReading = new QLabel(this);
    m_pReading->setObjectName(QStringLiteral("readingNotice"));
    m_pReading->setGeometry(units.Rect(7, 7, 162, 72));
    m_pReading->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pReading->setWordWrap(true);
    m_pReading->setTextFormat(Qt::PlainText);
    m_pReading->hide();
    CreateFonts();
}

CBrevoliView::~CBrevoliView() = default;

void CBrevoliView::PrepareSyntax()
{
    m_layout.m_print.m_pSyntax = nullptr;
    if (m_layout.m_pDoc == nullptr || m_layout.m_settings.m_nEmphasis == EMPHASIS_NONE)
        return;
    try
    {
        if (!m_pSyntax)
        {
            auto pSyntax = std::make_unique<CListingSyntax>();
            pSyntax->Build(m_layout.m_pDoc->GetSourceBytes());
            m_pSyntax = std::move(pSyntax);
        }
        m_layout.m_print.m_pSyntax = m_pSyntax.get();
    }
    catch (const std::bad_alloc&)
    {
        // Without room for the syntax, the pages are printed plain.
    }
}

void CBrevoliView::ShowReading(const QString& strTitle)
{
    m_pReading->setText(strTitle.isEmpty() ? QString()
                                           : QStringLiteral("Lecture de %1…").arg(strTitle));
    m_pReading->setVisible(!strTitle.isEmpty());
}

QString CBrevoliView::ReadingText() const
{
    return m_pReading->isHidden() ? QString() : m_pReading->text();
}

void CBrevoliView::OnInitialUpdate(CBrevoliDoc* pDoc, CReadPages* pPages)
{
    ShowReading(QString());
    m_layout.m_pDoc = pDoc;
    m_layout.m_bUnfiltered = true;
    m_strChangedSince.clear();
    m_layout.m_print.m_strCompared.clear();
    m_layout.m_summary.m_strRevision.clear();
    // A new file, or the same one read again: its syntax is read when first printed.
    m_pSyntax.reset();
    m_layout.m_print.m_pSyntax = nullptr;
    // Wrapped lines are cut at the printer's columns, which the reading does not know.
    const CLayoutSettings& settings = m_layout.m_settings;
    if (pPages != nullptr && pPages->m_nLinesPerPage == settings.m_nLinesPerPage &&
        pPages->m_nBreakMode == settings.m_nBreakMode && settings.m_bWrap == 0)
    {
        m_layout.m_pages = std::move(pPages->m_table);
        pPages->m_table = CPageTable();
        m_layout.m_summary.Build(settings, m_layout.m_pages);
        m_layout.m_summary.SetTabWidth(pDoc != nullptr ? pDoc->m_nEditorConfigTabWidth : 0);
        ShowSummary();
        return;
    }
    UpdateSummary();
}

void CBrevoliView::UpdateSummary()
{
    m_layout.BuildSummary();
    ShowSummary();
}

void CBrevoliView::ShowSummary()
{
    // What the listing measures on the printer's paper: the characters of a row (wrapping
    // paginates again with them), a reduced font and the long lines.
    // The printer is made for it only when the lines wrap or follow the font's size; otherwise
    // its paper is measured once a print or a preview has made it.
    if (m_layout.m_print.m_fontCode != kNoFont &&
        (m_context.m_printer.IsMade() || m_layout.m_settings.m_bWrap != 0 ||
         m_layout.m_settings.m_bAutoLines != 0))
        MeasureLayoutOnPrinter(m_layout, m_context.m_printer.Printer(), m_fonts.Lookup());
    const CLayoutSummary& summary = m_layout.m_summary;
    m_pHeaderFooter->setText(QString::fromStdString(summary.m_strHeaderFooter));
    m_pSpecifiedBreaks->setText(QString::fromStdString(summary.m_strSpecifiedBreaks));
    m_pAddedBreaks->setText(QString::fromStdString(summary.m_strAddedBreaks));
    m_pLinesPerPage->setText(QString::fromStdString(summary.m_strLinesPerPage));
    m_pPageCount->setText(QString::fromStdString(summary.m_strPageCount));
    std::string strMeasures = summary.m_strRevision;
    for (const std::string* pText : {&summary.m_strTabWidth, &summary.m_strFontSize,
                                     &summary.m_strLongLines, &summary.m_strDeletedRows})
        if (!pText->empty())
            strMeasures += (strMeasures.empty() ? "" : "\n") + *pText;
    m_pMeasures->setText(QString::fromStdString(strMeasures));
    // The measures take the lines they need below the form: a revision's subject may wrap.
    if (!m_pMeasures->property("templateHeight").isValid())
        m_pMeasures->setProperty("templateHeight", m_pMeasures->height());
    m_pMeasures->resize(m_pMeasures->width(),
                        std::max(m_pMeasures->property("templateHeight").toInt(),
                                 m_pMeasures->heightForWidth(m_pMeasures->width())));
    // A count too long for its line goes on to the next one, in the room under the label.
    for (QLabel* pLabel : {m_pSpecifiedBreaks, m_pAddedBreaks, m_pLinesPerPage, m_pPageCount})
    {
        if (!pLabel->property("templateHeight").isValid())
            pLabel->setProperty("templateHeight", pLabel->height());
        const int nTemplate = pLabel->property("templateHeight").toInt();
        const int nNeeded = pLabel->heightForWidth(pLabel->width());
        const int nHeight = std::clamp(nNeeded, nTemplate,
                                       std::max(nTemplate, pLabel->property("roomHeight").toInt()));
        if (nHeight != pLabel->height())
            pLabel->resize(pLabel->width(), nHeight);
    }
    update(kDiagramRect);
}

bool CBrevoliView::OnCommand(int nId)
{
    switch (nId)
    {
    case ID_OPTIONS_PAGE_SETUP:
        OnOptionsPageSetup();
        return true;
    case ID_OPTIONS_AUTO_BREAKS:
        OnOptionsAutoBreaks();
        return true;
    case ID_OPTIONS_LINE_NUMBERS:
        OnOptionsLineNumbers();
        return true;
    case ID_OPTIONS_EMPHASIS:
        OnOptionsEmphasis();
        return true;
    case ID_OPTIONS_WRAP:
        OnOptionsWrap();
        return true;
    case ID_OPTIONS_FONT_SIZE:
        OnOptionsFontSize();
        return true;
    case ID_FILE_OMIT_UNMODIFIED:
        OmitUnmodifiedFunctions();
        return true;
    case ID_FILE_CHANGED_SINCE:
        PrintChangesSince();
        return true;
    case ID_FILE_PROPERTIES:
        OnFileProperties();
        return true;
    case ID_FILE_PRINT:
        OnFilePrint();
        return true;
    case ID_FILE_PRINT_DIRECT:
        OnFilePrintDirect();
        return true;
    case ID_FILE_PRINT_PREVIEW:
        OnFilePrintPreview();
        return true;
    default:
        return false;
    }
}

bool CBrevoliView::HandlesCommand(int nId) const
{
    return IsViewCommand(nId) && m_layout.m_pDoc != nullptr;
}

bool CBrevoliView::IsViewCommand(int nId)
{
    switch (nId)
    {
    case ID_OPTIONS_PAGE_SETUP:
    case ID_OPTIONS_AUTO_BREAKS:
    case ID_OPTIONS_LINE_NUMBERS:
    case ID_OPTIONS_EMPHASIS:
    case ID_OPTIONS_WRAP:
    case ID_OPTIONS_FONT_SIZE:
    case ID_FILE_OMIT_UNMODIFIED:
    case ID_FILE_CHANGED_SINCE:
    case ID_FILE_PROPERTIES:
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_DIRECT:
    case ID_FILE_PRINT_PREVIEW:
        return true;
    default:
        return false;
    }
}

bool CBrevoliView::IsCommandChecked(int nId) const
{
    if (nId == ID_OPTIONS_LINE_NUMBERS)
        return m_layout.m_settings.m_bLineNumbers != 0;
    if (nId == ID_OPTIONS_EMPHASIS)
        return m_layout.m_settings.m_nEmphasis != EMPHASIS_NONE;
    if (nId == ID_OPTIONS_WRAP)
        return m_layout.m_settings.m_bWrap != 0;
    return nId == ID_FILE_OMIT_UNMODIFIED && !m_layout.m_bUnfiltered && m_strChangedSince.isEmpty();
}

void CBrevoliView::paintEvent(QPaintEvent* pEvent)
{
    if (!pEvent->rect().intersects(kDiagramRect))
        return;
    QPainter painter(this);
    CPainterSurface surface(painter, m_fonts.Lookup());
    DrawPageDiagram(m_layout.m_settings, m_layout.m_print.m_fontDiagram, surface);
}
