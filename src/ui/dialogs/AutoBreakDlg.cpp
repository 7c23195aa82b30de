/*
 * Lays out the choice of automatic page breaks as one group of four radio buttons and exchanges
 * the checked one with m_nBreakMode. The constructor builds the controls and joins the buttons
 * into a group; DoDataExchange() then names the group by its first button.
 */
#include "ui/dialogs/AutoBreakDlg.h"

#include "ui/dialogs/Resource.h"
#include "ui/platform/GroupFrame.h"
#include "ui/platform/MultiLineRadio.h"

#include <QRadioButton>

CAutoBreakDlg::CAutoBreakDlg(CMessageSink& messages, QWidget* pParent)
    : CModalDialog(IDD_AUTO_BREAKS, QStringLiteral("Sauts de page automatiques"),
                   QRect(10, 20, 256, 117), messages, pParent)
{
    // Controls in tab order; positions and sizes in dialog units.
    auto* pFrame = new CGroupFrame(QStringLiteral("Ajouter des sauts de page"));
    pFrame->setObjectName(QStringLiteral("IDC_STATIC_ADD_BREAKS"));
    AddControl(IDC_STATIC, pFrame, QRect(7, 7, 189, 101));
    auto* pAnywhere = AddControl(IDC_BREAK_ANYWHERE,
                                 new QRadioButton(QStringLiteral("à &n'importe quelle ligne")),
                                 QRect(11, 23, 144, 10), true, true);
    // This label and the next are too long for one line, which is all a QRadioButton draws; hence
    // the other button class and the taller rectangles.
    auto* pBlankOrStar =
        AddControl(IDC_BREAK_BLANK_OR_STAR,
                   new CMultiLineRadioButton(QStringLiteral(
                       "après une ligne &blanche ou au début d'une fonction commentée par /****")),
                   QRect(11, 38, 175, 22));
    auto* pBlankOrStarOrSlash = AddControl(
        IDC_BREAK_BLANK_OR_STAR_OR_SLASH,
        new CMultiLineRadioButton(QStringLiteral("après une ligne blanche ou au début d'une "
                                                 "&fonction commentée par /**** ou /////...")),
        QRect(11, 65, 177, 19));
    auto* pStarOnly = AddControl(
        IDC_BREAK_STAR_ONLY,
        new QRadioButton(QStringLiteral("au &début d'une fonction commentée avec /*****")),
        QRect(11, 89, 179, 10));
    // The order here gives each button its position, and so the break mode it stands for. The IDs
    // cannot serve: they run 1010, 1012, 1027, 1011. A button moved in this list would select
    // another mode.
    AddRadioGroup({pAnywhere, pBlankOrStar, pBlankOrStarOrSlash, pStarOnly});
    AddOkCancel(QRect(209, 7, 40, 14), QRect(209, 24, 40, 14));
}

void CAutoBreakDlg::DoDataExchange(CDataExchange& dx)
{
    DDX_Radio(dx, IDC_BREAK_ANYWHERE, m_nBreakMode);
}
