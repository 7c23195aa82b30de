#include "ui/platform/DataExchange.h"

#include "ui/platform/GroupFrame.h"
#include "ui/platform/MessageBox.h"
#include "ui/platform/MultiLineRadio.h"
#include "ui/platform/PainterSurface.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

#include <algorithm>
#include <climits>

namespace
{
// The dynamic properties of the controls: the identifier, and the length check of an edit.
constexpr char kControlIdProperty[] = "controlId";
constexpr char kMaxCharsProperty[] = "maxChars";
} // namespace

QString ParseIntMessage()
{
    return QStringLiteral("Tapez un nombre entier.");
}

QString IntRangeMessage(int nMin, int nMax)
{
    return QStringLiteral("Tapez un nombre entier compris entre %1 et %2.").arg(nMin).arg(nMax);
}

QString MaxCharsMessage(int nChars)
{
    return QStringLiteral("Tapez %1 caractères au maximum.").arg(nChars);
}

bool ParseDialogInt(const QString& strText, int& nValue)
{
    auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype i = 0;
    const qsizetype n = strText.size();
    while (i < n && isBlank(strText[i]))
        ++i;
    bool bNegative = false;
    if (i < n && (strText[i] == u'+' || strText[i] == u'-'))
        bNegative = strText[i++] == u'-';
    const qsizetype nFirstDigit = i;
    long long nMagnitude = 0;
    for (; i < n && strText[i] >= u'0' && strText[i] <= u'9'; ++i)
    {
        // Saturate well above the 32-bit range so a long run of digits cannot overflow.
        nMagnitude = std::min(nMagnitude * 10 + (strText[i].unicode() - u'0'), 1LL << 40);
    }
    if (i == nFirstDigit)
        return false;
    while (i < n && isBlank(strText[i]))
        ++i;
    if (i != n)
        return false;
    const long long nSigned = bNegative ? -nMagnitude : nMagnitude;
    nValue = static_cast<int>(std::clamp<long long>(nSigned, INT_MIN, INT_MAX));
    return true;
}

CDataExchange::CDataExchange(CModalDialog& dlg, bool bSaveAndValidate)
    : m_dlg(dlg), m_bSaveAndValidate(bSaveAndValidate)
{
}

void CDataExchange::Fail(const QString& strMessage)
{
    m_dlg.Messages().ShowMessage(&m_dlg, strMessage);
    m_bFailed = true;
    SelectLastControl();
}

void CDataExchange::SelectLastControl()
{
    if (m_pLastControl == nullptr)
        return;
    m_pLastControl->setFocus(Qt::OtherFocusReason);
    if (auto* pEdit = qobject_cast<QLineEdit*>(m_pLastControl))
        pEdit->selectAll();
}

namespace
{
// Limits what the user may type into the edit to nChars characters, or to the length of a
// longer text already there, keeping the cursor where it was.
void LimitEdit(QLineEdit* pEdit, int nChars)
{
    const int nLimit = std::max<int>(nChars, static_cast<int>(pEdit->text().size()));
    if (pEdit->maxLength() == nLimit)
        return;
    const int nCursor = pEdit->cursorPosition();
    pEdit->setMaxLength(nLimit);
    pEdit->setCursorPosition(nCursor);
}

template <class T> T* Control(CDataExchange& dx, int nId)
{
    auto* pControl = qobject_cast<T*>(dx.m_dlg.GetDlgItem(nId));
    Q_ASSERT(pControl != nullptr);
    dx.m_pLastControl = pControl;
    return pControl;
}
} // namespace

void DDX_Check(CDataExchange& dx, int nId, int& bValue)
{
    if (dx.m_bFailed)
        return;
    auto* pBox = Control<QAbstractButton>(dx, nId);
    if (dx.m_bSaveAndValidate)
        bValue = pBox->isChecked() ? 1 : 0;
    else
        pBox->setChecked(bValue != 0);
}

void DDX_Text(CDataExchange& dx, int nId, std::string& strValue)
{
    if (dx.m_bFailed)
        return;
    auto* pEdit = Control<QLineEdit>(dx, nId);
    if (dx.m_bSaveAndValidate)
    {
        // A text left as shown keeps its bytes, whatever their encoding; an edited one is UTF-8.
        const QString strText = pEdit->text();
        if (strText != DecodeLineBytes(strValue))
            strValue = strText.toStdString();
        return;
    }
    const QString strText = DecodeLineBytes(strValue);
    // A text longer than the edit's limit is shown whole; the limit only stops typing.
    if (strText.size() > pEdit->maxLength())
        pEdit->setMaxLength(static_cast<int>(strText.size()));
    pEdit->setText(strText);
    // Show the start of a long text, as an edit does before it is scrolled.
    pEdit->setCursorPosition(0);
}

void DDX_Text(CDataExchange& dx, int nId, int& nValue)
{
    if (dx.m_bFailed)
        return;
    auto* pEdit = Control<QLineEdit>(dx, nId);
    if (!dx.m_bSaveAndValidate)
    {
        pEdit->setText(QString::number(nValue));
        return;
    }
    int nParsed = 0;
    if (!ParseDialogInt(pEdit->text(), nParsed))
    {
        dx.Fail(ParseIntMessage());
        return;
    }
    nValue = nParsed;
}

void DDX_Radio(CDataExchange& dx, int nFirstId, int& nValue)
{
    if (dx.m_bFailed)
        return;
    QButtonGroup* pGroup = dx.m_dlg.GetRadioGroup(nFirstId);
    Q_ASSERT(pGroup != nullptr);
    dx.m_pLastControl = dx.m_dlg.GetDlgItem(nFirstId);
    if (dx.m_bSaveAndValidate)
    {
        nValue = pGroup->checkedId();
        return;
    }
    if (QAbstractButton* pButton = pGroup->button(nValue))
    {
        pButton->setChecked(true);
        return;
    }
    // No button has that position: clear them all, which an exclusive group refuses.
    pGroup->setExclusive(false);
    for (QAbstractButton* pButton : pGroup->buttons())
        pButton->setChecked(false);
    pGroup->setExclusive(true);
}

void DDV_MaxChars(CDataExchange& dx, const std::string& strValue, int nChars)
{
    if (dx.m_bFailed)
        return;
    const qsizetype nLength = DecodeLineBytes(strValue).size();
    if (dx.m_bSaveAndValidate && nLength > nChars)
    {
        dx.Fail(MaxCharsMessage(nChars));
        return;
    }
    auto* pEdit = qobject_cast<QLineEdit*>(dx.m_pLastControl);
    if (pEdit == nullptr)
        return;
    // The limit stops typing beyond nChars; a longer text already there may only shrink.
    pEdit->setProperty(kMaxCharsProperty, nChars);
    LimitEdit(pEdit, nChars);
}

void DDV_MinMaxInt(CDataExchange& dx, int nValue, int nMin, int nMax)
{
    if (dx.m_bFailed || !dx.m_bSaveAndValidate)
        return;
    if (nValue < nMin || nValue > nMax)
        dx.Fail(IntRangeMessage(nMin, nMax));
}

CModalDialog::CModalDialog(int nDialogId, const QString& strCaption, QRect rectTemplate,
                           CMessageSink& messages, QWidget* pParent)
    : QDialog(pParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_units(DialogFont(8)), m_rectTemplate(rectTemplate), m_messages(messages)
{
    setObjectName(QStringLiteral("IDD_%1").arg(nDialogId));
    setProperty("dialogId", nDialogId);
    setWindowTitle(strCaption);
    setFont(DialogFont(8));
    setFixedSize(m_units.X(rectTemplate.width()), m_units.Y(rectTemplate.height()));
}

int CModalDialog::DoModal()
{
    // The template position is counted from the top left of the owner's window.
    if (QWidget* pOwner = parentWidget())
    {
        QWidget* pWindow = pOwner->window();
        move(pWindow->mapToGlobal(
            QPoint(m_units.X(m_rectTemplate.x()), m_units.Y(m_rectTemplate.y()))));
    }
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

bool CModalDialog::UpdateData(bool bSaveAndValidate)
{
    CDataExchange dx(*this, bSaveAndValidate);
    DoDataExchange(dx);
    return !dx.m_bFailed;
}

QWidget* CModalDialog::GetDlgItem(int nId) const
{
    auto it = m_controls.find(nId);
    return it == m_controls.end() ? nullptr : it->second;
}

QButtonGroup* CModalDialog::GetRadioGroup(int nFirstId) const
{
    auto it = m_radioGroups.find(nFirstId);
    return it == m_radioGroups.end() ? nullptr : it->second;
}

void CModalDialog::accept()
{
    if (UpdateData(true))
        QDialog::accept();
}

void CModalDialog::OnInitDialog()
{
    UpdateData(false);
    for (QWidget* pWidget = nextInFocusChain(); pWidget != this;
         pWidget = pWidget->nextInFocusChain())
    {
        if ((pWidget->focusPolicy() & Qt::TabFocus) && pWidget->isEnabled() &&
            isAncestorOf(pWidget))
        {
            pWidget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void CModalDialog::showEvent(QShowEvent* pEvent)
{
    if (!m_bInitialised)
    {
        m_bInitialised = true;
        FitTexts();
        OnInitDialog();
    }
    QDialog::showEvent(pEvent);
}

void CModalDialog::Place(int nId, QWidget* pControl, QRect rectUnits, bool bTabStop,
                         bool bGroupStart)
{
    pControl->setParent(this);
    pControl->setGeometry(
        m_units.Rect(rectUnits.x(), rectUnits.y(), rectUnits.width(), rectUnits.height()));
    pControl->setProperty(kControlIdProperty, nId);
    pControl->setProperty("tabStop", bTabStop);
    pControl->setProperty("groupStart", bGroupStart);
    if (nId != IDC_STATIC)
    {
        pControl->setObjectName(QStringLiteral("IDC_%1").arg(nId));
        m_controls[nId] = pControl;
    }
    // Only tab-stop controls are reached by Tab; the others still take focus when clicked.
    if (pControl->focusPolicy() != Qt::NoFocus && !bTabStop)
        pControl->setFocusPolicy(Qt::ClickFocus);
    // Edits limited by a length check may lose characters but never grow past the limit,
    // even when they were loaded with a longer text.
    if (auto* pEdit = qobject_cast<QLineEdit*>(pControl))
    {
        connect(pEdit, &QLineEdit::textEdited, pEdit,
                [pEdit]
                {
                    const QVariant maxChars = pEdit->property(kMaxCharsProperty);
                    if (maxChars.isValid())
                        LimitEdit(pEdit, maxChars.toInt());
                });
    }
}

QLabel* CModalDialog::AddLabel(int nId, const QString& strText, QRect rectUnits, QWidget* pBuddy)
{
    auto* pLabel = AddControl(nId, new QLabel(strText), rectUnits);
    pLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A label wraps only where its template leaves room for a second line.
    pLabel->setWordWrap(pLabel->height() >= 2 * pLabel->fontMetrics().height());
    if (pBuddy != nullptr)
        pLabel->setBuddy(pBuddy);
    return pLabel;
}

QButtonGroup* CModalDialog::AddRadioGroup(std::initializer_list<QAbstractButton*> buttons,
                                          QLabel* pLabel)
{
    auto* pGroup = new QButtonGroup(this);
    pGroup->setExclusive(true);
    int nPosition = 0;
    for (QAbstractButton* pButton : buttons)
        pGroup->addButton(pButton, nPosition++);
    m_radioGroups[(*buttons.begin())->property(kControlIdProperty).toInt()] = pGroup;

    // Tab enters the group at its checked button, as the arrow keys move the check within it.
    auto updateTabStop = [pGroup, pLabel]
    {
        QAbstractButton* pStop = pGroup->checkedButton();
        if (pStop == nullptr)
            pStop = pGroup->button(0);
        for (QAbstractButton* pButton : pGroup->buttons())
            pButton->setFocusPolicy(pButton == pStop ? Qt::StrongFocus : Qt::ClickFocus);
        if (pLabel != nullptr)
            pLabel->setBuddy(pStop);
    };
    connect(pGroup, &QButtonGroup::buttonToggled, this, updateTabStop);
    updateTabStop();
    return pGroup;
}

void CModalDialog::AddOkCancel(QRect rectOk, QRect rectCancel, bool bOkStartsGroup)
{
    auto* pOk =
        AddControl(IDOK, new QPushButton(QStringLiteral("OK")), rectOk, true, bOkStartsGroup);
    auto* pCancel =
        AddControl(IDCANCEL, new QPushButton(QStringLiteral("Annuler")), rectCancel, true);
    pOk->setDefault(true);
    connect(pOk, &QPushButton::clicked, this, &CModalDialog::accept);
    connect(pCancel, &QPushButton::clicked, this, &CModalDialog::reject);
}

void CModalDialog::FitTexts()
{
    // The template was measured with another font: a one-line text that needs a little more
    // room takes it from the free space on its right, up to the next control or the edge of
    // the frame around it.
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* pControl : children)
    {
        const bool bOneLineButton = (qobject_cast<QCheckBox*>(pControl) != nullptr ||
                                     qobject_cast<QRadioButton*>(pControl) != nullptr) &&
                                    qobject_cast<CMultiLineRadioButton*>(pControl) == nullptr;
        auto* pLabel = qobject_cast<QLabel*>(pControl);
        if (!bOneLineButton && (pLabel == nullptr || pLabel->wordWrap()))
            continue;
        const QRect rect = pControl->geometry();
        const int nNeeded = pControl->sizeHint().width();
        if (nNeeded <= rect.width())
            continue;
        int nLimit = width() - 1;
        for (QWidget* pOther : children)
        {
            const QRect other = pOther->geometry();
            if (pOther == pControl)
                continue;
            if (qobject_cast<CGroupFrame*>(pOther) != nullptr)
            {
                if (other.contains(rect.topLeft()))
                    nLimit = std::min(nLimit, other.right() - m_units.X(2));
                continue;
            }
            if (other.left() > rect.left() && other.top() <= rect.bottom() &&
                other.bottom() >= rect.top())
                nLimit = std::min(nLimit, other.left() - 1);
        }
        pControl->resize(std::max(rect.width(), std::min(nNeeded, nLimit - rect.left() + 1)),
                         rect.height());
    }
}
