/*
 * Shows the built-in help in a fixed-size box that is worked from the keyboard without the text
 * ever needing the focus. The constructor lays out the text control and the closing button, then
 * leaves the focus on the button. Since key presses therefore arrive at the button, the dialog
 * filters the events of both controls and turns Up and Down into scroll bar steps through
 * ScrollForKey. Arrow presses that reach the dialog itself take the same route from keyPressEvent.
 */
#include "ui/dialogs/HelpDlg.h"

#include "ui/dialogs/Resource.h"
#include "ui/platform/DialogUnits.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

namespace
{
constexpr const char* kHelpCaption = "Aide sur Brevoli";
constexpr const char* kCloseText = "Fermer";

// The tabs set the indentation: one before a command, two before its description. They line up by
// the tab stop distance set on the control, not by spaces.
constexpr const char* kHelpText =
    "CODES DANS LES FICHIERS\n"
    "\n"
    "////\tprovoque un saut de page.\n"
    "//--\tindique le début d'une portion qui ne doit pas être imprimée.\n"
    "//++\tindique la fin d'une portion qui ne doit pas être imprimée.\n"
    "\t(La portion non imprimée est remplacée par un commentaire explicatif.)\n"
    "\n"
    "OPÉRATIONS\n"
    "\n"
    "N.B. La plupart des opérations peuvent aussi être faites à l'aide de la\n"
    "    \tbarre d'outils.\n"
    "\n"
    "Menu Fichier\n"
    "\tOuvrir :\n"
    "\t\tOuvre un nouveau fichier à imprimer. Un fichier .editorconfig qui\n"
    "\t\tdonne la largeur des tabulations du fichier est suivi.\n"
    "\tNe pas imprimer les fonctions non modifiées :\n"
    "\t\tRetire du listage les fonctions dont les accolades sont en\n"
    "\t\tcolonne 1, sans modifier le fichier sur le disque.\n"
    "\tImprimer les modifications depuis :\n"
    "\t\tDemande une révision git et n'imprime que ce qui a changé depuis,\n"
    "\t\tavec les fonctions qui l'entourent et des barres dans la marge.\n"
    "\tImprimer :\n"
    "\t\tImprime tout ou partie du fichier. L'onglet Disposition choisit\n"
    "\t\tune ou deux pages par feuille, et s'il faut finir par un index\n"
    "\t\tdes fonctions avec les pages de leur définition et de leurs appels.\n"
    "\tAperçu avant impression :\n"
    "\t\tMontre à l'écran ce qui serait imprimé.\n"
    "\tConfiguration de l'impression :\n"
    "\t\tPermet de choisir l'imprimante et ses paramètres.\n"
    "\tPropriétés :\n"
    "\t\tAffiche des informations sur le fichier à imprimer.\n"
    "\tQuitter :\n"
    "\t\tFerme Brevoli.\n"
    "\n"
    "Menu Options\n"
    "\tMise en page :\n"
    "\t\tIndique si un en-tête et un pied de page doivent être imprimés,\n"
    "\t\tet le nombre de lignes par page.\n"
    "\tSauts de page automatiques :\n"
    "\t\tIndique de quelle façon les sauts de page automatiques sont ajoutés.\n"
    "\tNuméros de ligne :\n"
    "\t\tImprime devant chaque ligne son numéro dans le fichier.\n"
    "\tMise en évidence de la syntaxe :\n"
    "\t\tImprime les mots-clés et les directives en gras, les commentaires\n"
    "\t\ten italique.\n"
    "\tRenvoyer les lignes longues :\n"
    "\t\tContinue sur les lignes suivantes une ligne plus large que la page,\n"
    "\t\tau lieu de la couper au bord du papier.\n"
    "\tTaille de la police :\n"
    "\t\tChange la taille des caractères du listing, de 6 à 12 points.\n"
    "\t\t(Ces quatre choix sont conservés d'une fois sur l'autre.)\n"
    "Menu Affichage\n"
    "\tBarre d'outils :\n"
    "\t\tAffiche ou masque la barre d'outils.\n"
    "\tBarre d'état :\n"
    "\t\tAffiche ou masque la barre d'état.\n"
    "Menu ?\n"
    "\tAide générale :\n"
    "\t\tAffiche cette aide.\n"
    "\tÀ propos de Brevoli :\n"
    "\t\tAffiche des informations sur le programme et son numéro de version.\n"
    "\n"
    "\n"
    "Nous nous excusons de cette aide simplifiée ; elle est toutefois nécessaire\n"
    "pour certaines installations.";
} // namespace

// Decodes the literal as UTF-8, which its accented letters need, and builds a new string at each
// call.
QString HelpText()
{
    return QString::fromUtf8(kHelpText);
}

CHelpDlg::CHelpDlg(QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QStringLiteral("IDD_HELP"));
    setWindowTitle(QString::fromUtf8(kHelpCaption));
    const QFont font = DialogFont(8);
    setFont(font);
    // The units come from the same font as the dialog's, so the box and its controls keep their
    // proportions to the text. Across, 7 + 319 leaves a margin of 7 out of 333; down, the button
    // ends at 218 + 14 = 232, again 7 short of 239.
    const CDialogUnits units(font);
    setFixedSize(units.X(333), units.Y(239));

    m_strHelp = HelpText();
    m_pEditHelp = new QPlainTextEdit(this);
    m_pEditHelp->setObjectName(QStringLiteral("IDC_HELP_TEXT"));
    m_pEditHelp->setProperty("id", int(IDC_HELP_TEXT));
    m_pEditHelp->setGeometry(units.Rect(7, 7, 319, 199));
    m_pEditHelp->setReadOnly(true);
    // Neither keyboard nor mouse can place a caret or select: the text is only looked at.
    m_pEditHelp->setTextInteractionFlags(Qt::NoTextInteraction);
    // The viewport is the child that receives the clicks, so it refuses the focus as well as the
    // edit.
    m_pEditHelp->setFocusPolicy(Qt::NoFocus);
    m_pEditHelp->viewport()->setFocusPolicy(Qt::NoFocus);
    m_pEditHelp->setContextMenuPolicy(Qt::NoContextMenu);
    // A bar that is always there keeps the width for wrapping constant.
    m_pEditHelp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pEditHelp->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab stops every 32 horizontal dialog units, as a multi-line edit control has them.
    m_pEditHelp->setTabStopDistance(units.X(32));
    QPalette palette = m_pEditHelp->palette();
    // The colours are set for every group, so the text stays black on white when the window is
    // inactive or the control disabled, whatever the desktop theme.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    {
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::Text, Qt::black);
    }
    m_pEditHelp->setPalette(palette);
    m_pEditHelp->setPlainText(m_strHelp);
    m_pEditHelp->installEventFilter(this);

    m_pClose = new QPushButton(QString::fromUtf8(kCloseText), this);
    m_pClose->setObjectName(QStringLiteral("IDOK"));
    m_pClose->setGeometry(units.Rect(141, 218, 50, 14));
    m_pClose->setDefault(true);
    m_pClose->setAutoDefault(true);
    // The focused button gets the key presses, so scrolling depends on this filter rather than on
    // the one of the edit.
    m_pClose->installEventFilter(this);
    connect(m_pClose, &QPushButton::clicked, this, &QDialog::accept);
    m_pClose->setFocus();
}

// Moves the text through its scroll bar, which stops at its own ends. Returns true for Up and Down
// even when the text cannot move further, so the key counts as used and does not go on to shift
// the focus.
bool CHelpDlg::ScrollForKey(int nKey)
{
    QScrollBar* pBar = m_pEditHelp->verticalScrollBar();
    if (nKey == Qt::Key_Down)
        pBar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    else if (nKey == Qt::Key_Up)
        pBar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else
        return false;
    return true;
}

// Returning true ends the event here; returning false or calling the base class lets the watched
// control have it.
bool CHelpDlg::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pEditHelp && pEvent->type() == QEvent::FocusIn)
    {
        // Should the focus reach the edit all the same, it is handed back to the button; the edit
        // still processes its own event.
        m_pClose->setFocus();
        return false;
    }
    // Up and Down scroll the text before the button can take them to move the focus.
    if (pEvent->type() == QEvent::KeyPress || pEvent->type() == QEvent::ShortcutOverride)
    {
        // The cast holds because both event types tested above are delivered as QKeyEvent.
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        // Arrows of the numeric keypad carry KeypadModifier and count as plain ones; with Shift or
        // Ctrl the key keeps its usual handling.
        if (pKey->modifiers() == Qt::NoModifier || pKey->modifiers() == Qt::KeypadModifier)
        {
            if (pEvent->type() == QEvent::ShortcutOverride)
            {
                if (pKey->key() == Qt::Key_Up || pKey->key() == Qt::Key_Down)
                {
                    // Qt sends ShortcutOverride ahead of the key press, and accepting it claims
                    // the key as ordinary input instead of a shortcut. Scrolling waits for the
                    // KeyPress that follows; doing it here too would move two lines for one press.
                    pEvent->accept();
                    return true;
                }
            }
            else if (ScrollForKey(pKey->key()))
                return true;
        }
    }
    return QDialog::eventFilter(pWatched, pEvent);
}

// Keys other than the arrows must go on to QDialog, which closes the box on Escape and clicks the
// default button on Enter.
void CHelpDlg::keyPressEvent(QKeyEvent* pEvent)
{
    if (!ScrollForKey(pEvent->key()))
        QDialog::keyPressEvent(pEvent);
}
