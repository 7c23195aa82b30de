/*
 * Builds the page setup dialog and keeps its header options consistent while the user clicks.
 * DoDataExchange() is the single list that ties controls to members, used both to fill the dialog
 * and to read it. EnableHeaderControls() works from the members alone, so they must be up to date
 * before it runs: OnInitDialog() calls it on opening, and OnClickHeaderPart() reads the controls
 * first.
 */
#include "ui/dialogs/PageSetupDlg.h"

#include "ui/dialogs/Resource.h"
#include "ui/platform/GroupFrame.h"
#include "ui/platform/UpDownCtrl.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace
{
// Longest personal identification accepted, in characters; checked during the data exchange, not
// by the edit control while typing.
constexpr int kMaxIdentification = 50;
// The line limits the dialog offers; a store edited by hand may hold others, within the
// accepted range (kMinAcceptedLinesPerPage to kMaxAcceptedLinesPerPage).
constexpr int kMinOfferedLinesPerPage = 40;
constexpr int kMaxOfferedLinesPerPage = 100;
} // namespace

CPageSetupDlg::CPageSetupDlg(CMessageSink& messages, QWidget* pParent)
    : CModalDialog(IDD_PAGE_SETUP, QStringLiteral("Mise en page"), QRect(10, 20, 289, 172),
                   messages, pParent)
{
    // Controls in tab order; positions and sizes in dialog units.
    auto* pFrame = new CGroupFrame(QStringLiteral("En-tête et pied de page"));
    pFrame->setObjectName(QStringLiteral("IDC_STATIC_HEADER_FOOTER"));
    AddControl(IDC_STATIC, pFrame, QRect(6, 7, 222, 112));
    auto* pHeader =
        AddControl(IDC_PRINT_HEADER, new QCheckBox(QStringLiteral("Imprimer l'&en-tête")),
                   QRect(13, 17, 67, 10), true, true);
    AddControl(IDC_PRINT_FILE_NAME,
               new QCheckBox(QStringLiteral("Imprimer le nom du &fichier (à gauche)")),
               QRect(29, 31, 131, 10), true);
    AddControl(IDC_PRINT_DATE_TIME,
               new QCheckBox(QStringLiteral("Imprimer la da&te et l'heure (au centre)")),
               QRect(29, 49, 132, 10), true);
    auto* pIdentification = AddControl(
        IDC_PRINT_IDENTIFICATION,
        new QCheckBox(QStringLiteral("Imprimer l'&identification personnelle (à droite)")),
        QRect(29, 67, 153, 10), true);
    auto* pIdLabel =
        AddLabel(IDC_IDENTIFICATION_LABEL, QStringLiteral("I&dentification personnelle :"),
                 QRect(42, 82, 83, 14));
    auto* pIdEdit = AddControl(IDC_IDENTIFICATION, new QLineEdit, QRect(127, 81, 96, 14), true);
    // A label cannot take the focus itself; as its buddy, the edit field gets it when the label's
    // mnemonic is pressed. No two captions written out in this constructor share a mnemonic
    // letter, which new ones must respect for Alt shortcuts to stay unambiguous.
    pIdLabel->setBuddy(pIdEdit);
    AddControl(IDC_PRINT_FOOTER,
               new QCheckBox(QStringLiteral("Imprimer le &pied de page (numéro de page centré)")),
               QRect(12, 103, 172, 10), true, true);
    auto* pLinesLabel = AddLabel(IDC_STATIC, QStringLiteral("&Nombre maximum de lignes par page :"),
                                 QRect(13, 129, 120, 8));
    pLinesLabel->setObjectName(QStringLiteral("IDC_STATIC_LINES_PER_PAGE"));
    auto* pLines = AddControl(IDC_LINE_LIMIT, new QLineEdit, QRect(136, 127, 26, 14), true, true);
    pLinesLabel->setBuddy(pLines);
    m_pSpin = AddControl(IDC_LINE_LIMIT_SPIN, new CUpDownCtrl, QRect(163, 128, 11, 14));
    m_pSpin->SetBuddy(pLines);
    AddLabel(IDC_STATIC, QStringLiteral("(en-tête et pied de page non compris)"),
             QRect(13, 139, 118, 8))
        ->setObjectName(QStringLiteral("IDC_STATIC_NOT_COUNTED"));
    auto* pBindingLabel =
        AddLabel(IDC_STATIC, QStringLiteral("&Marge de reliure :"), QRect(12, 154, 56, 8));
    pBindingLabel->setObjectName(QStringLiteral("IDC_STATIC_BINDING"));
    auto* pNone = AddControl(IDC_BINDING_NONE, new QRadioButton(QStringLiteral("&Aucune")),
                             QRect(72, 155, 41, 10), true, true);
    auto* pLeft = AddControl(IDC_BINDING_LEFT, new QRadioButton(QStringLiteral("&Gauche")),
                             QRect(118, 155, 41, 10));
    auto* pInside = AddControl(IDC_BINDING_INSIDE, new QRadioButton(QStringLiteral("Inté&rieure")),
                               QRect(164, 155, 45, 10));
    // The order none, left, inside fixes the positions that DDX_Radio exchanges with m_nBinding,
    // so it must match the meaning of that member's values.
    AddRadioGroup({pNone, pLeft, pInside}, pBindingLabel);
    AddOkCancel(QRect(237, 7, 45, 14), QRect(237, 24, 45, 14), true);

    // Only these two boxes decide whether other controls are enabled. The clicked signal comes
    // from the user's action and not from setChecked(), so writing the boxes back in
    // OnClickHeaderPart() does not call the handler again.
    connect(pHeader, &QCheckBox::clicked, this, &CPageSetupDlg::OnClickHeaderPart);
    connect(pIdentification, &QCheckBox::clicked, this, &CPageSetupDlg::OnClickHeaderPart);
}

// Each DDV check directly follows the DDX line of the field it checks, so that a failure points to
// that field; keep the pairs together. The two boxes that EnableHeaderControls() depends on are
// exchanged before the first check.
void CPageSetupDlg::DoDataExchange(CDataExchange& dx)
{
    DDX_Check(dx, IDC_PRINT_HEADER, m_bHeader);
    DDX_Check(dx, IDC_PRINT_FILE_NAME, m_bFileName);
    DDX_Check(dx, IDC_PRINT_IDENTIFICATION, m_bIdentification);
    DDX_Text(dx, IDC_IDENTIFICATION, m_strIdentification);
    DDV_MaxChars(dx, m_strIdentification, kMaxIdentification);
    DDX_Check(dx, IDC_PRINT_FOOTER, m_bFooter);
    DDX_Text(dx, IDC_LINE_LIMIT, m_nLinesPerPage);
    // Uses the same bounds as the spin control, because a number typed into the field does not
    // pass through the spin control: 40 and 100 are within the range, 39 and 101 outside.
    DDV_MinMaxInt(dx, m_nLinesPerPage, kMinOfferedLinesPerPage, kMaxOfferedLinesPerPage);
    DDX_Radio(dx, IDC_BINDING_NONE, m_nBinding);
    DDX_Check(dx, IDC_PRINT_DATE_TIME, m_bDateTime);
}

void CPageSetupDlg::OnInitDialog()
{
    CModalDialog::OnInitDialog();
    m_pSpin->SetRange(kMinOfferedLinesPerPage, kMaxOfferedLinesPerPage);
    EnableHeaderControls();
}

// The identification field needs both boxes checked. With the header off and identification on,
// all five controls are disabled; with the header on and identification off, the three boxes are
// enabled but the field and its label are not. Disabling changes no member, so checking the header
// again brings back the earlier choices.
void CPageSetupDlg::EnableHeaderControls()
{
    const bool bHeader = m_bHeader == 1;
    const bool bIdentification = bHeader && m_bIdentification == 1;
    GetDlgItem(IDC_PRINT_FILE_NAME)->setEnabled(bHeader);
    GetDlgItem(IDC_PRINT_IDENTIFICATION)->setEnabled(bHeader);
    GetDlgItem(IDC_PRINT_DATE_TIME)->setEnabled(bHeader);
    GetDlgItem(IDC_IDENTIFICATION)->setEnabled(bIdentification);
    GetDlgItem(IDC_IDENTIFICATION_LABEL)->setEnabled(bIdentification);
}

void CPageSetupDlg::OnClickHeaderPart()
{
    // Runs the exchange directly, keeping dx at hand: its failure flag and last control are needed
    // after the controls have been updated. The complete exchange runs, so a click on a box also
    // checks the text fields, and the enabling goes ahead even if one of them fails.
    CDataExchange dx(*this, true);
    DoDataExchange(dx);
    EnableHeaderControls();
    UpdateData(false);
    // Showing the members again replaced the text of a field that failed; select it again.
    if (dx.m_bFailed)
        dx.SelectLastControl();
}
