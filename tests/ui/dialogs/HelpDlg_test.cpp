/*
 * Checks the help dialog's wording, its read-only look and its keyboard handling. The text tests
 * compare HelpText() and what the dialog's edit control shows, first as exact UTF-8 bytes, then
 * line by line as a structure. The keyboard tests send key events to the close button and look at
 * the scroll bar, the focus and the dialog's visibility. Only the closing test runs the dialog
 * modally; it arms its key press before exec() blocks.
 */
#include "ui/dialogs/HelpDlg.h"

#include "support/ui/ModalDriver.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace
{
// Delivers a press and then a release through sendEvent, which returns once the target has handled
// each of them, so a caller can check the effect on its next line. The target receives the keys
// whether or not it has the focus.
void SendKey(QWidget* pTarget, int nKey)
{
    QKeyEvent press(QEvent::KeyPress, nKey, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &press);
    QKeyEvent release(QEvent::KeyRelease, nKey, Qt::NoModifier);
    QApplication::sendEvent(pTarget, &release);
}

TEST(HelpDlg, FirstSectionByteForByte)
{
    // A hex escape swallows every hex digit that follows it, so the literal is cut wherever an
    // accented letter stands before a letter such as "b" or "e". Joining "\xa9" and "but" would
    // change the bytes.
    const QByteArray expected = "CODES DANS LES FICHIERS\n"
                                "\n"
                                "////\tprovoque un saut de page.\n"
                                "//--\tindique le d\xc3\xa9"
                                "but d'une portion qui ne doit pas \xc3\xaatre imprim\xc3\xa9"
                                "e.\n"
                                "//++\tindique la fin d'une portion qui ne doit pas \xc3\xaatre "
                                "imprim\xc3\xa9"
                                "e.\n"
                                "\t(La portion non imprim\xc3\xa9"
                                "e est remplac\xc3\xa9"
                                "e par un commentaire explicatif.)\n"
                                "\n"
                                "OP\xc3\x89RATIONS\n";
    CHelpDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Aide sur Brevoli"));
    const QByteArray shown = dialog.HelpEdit()->toPlainText().toUtf8();
    EXPECT_EQ(shown.left(expected.size()), expected);
    EXPECT_EQ(shown, HelpText().toUtf8());
}

// The rest keeps the structure: four menu sections, entries as tab, name, " :", then
// descriptions indented by two tabs, and a closing remark after two empty lines.
TEST(HelpDlg, SectionsFollowTheSameStructure)
{
    const QStringList lines = HelpText().split(QLatin1Char('\n'));
    const QStringList headings = {QStringLiteral("Menu Fichier"), QStringLiteral("Menu Options"),
                                  QStringLiteral("Menu Affichage"), QStringLiteral("Menu ?")};
    // A missing heading gives index -1, which is not greater than this start value, so one
    // comparison catches both an absent heading and one out of order.
    qsizetype nLast = -1;
    for (const QString& strHeading : headings)
    {
        const qsizetype n = lines.indexOf(strHeading);
        ASSERT_GT(n, nLast) << strHeading.toStdString();
        nLast = n;
    }
    EXPECT_EQ(lines[lines.indexOf(QStringLiteral("Menu Options")) - 1], QString());
    EXPECT_NE(lines[lines.indexOf(QStringLiteral("Menu Affichage")) - 1], QString());
    EXPECT_TRUE(
        lines[lines.indexOf(QStringLiteral("OPÉRATIONS")) + 2].startsWith(QStringLiteral("N.B.")));
    EXPECT_TRUE(lines[lines.indexOf(QStringLiteral("OPÉRATIONS")) + 3].startsWith(
        QStringLiteral("    \t")));
    for (const char* pszEntry :
         {"Ouvrir", "Ne pas imprimer les fonctions non modifiées", "Imprimer",
          "Aperçu avant impression", "Configuration de l'impression", "Propriétés", "Mise en page",
          "Sauts de page automatiques", "Barre d'outils", "Barre d'état", "Aide générale",
          "À propos de Brevoli"})
    {
        // The list is searched for a whole line, not a part of one, so "Imprimer" cannot be
        // satisfied by another entry that merely contains the word.
        const qsizetype n =
            lines.indexOf(QLatin1Char('\t') + QString::fromUtf8(pszEntry) + QStringLiteral(" :"));
        ASSERT_GE(n, 0) << pszEntry;
        EXPECT_TRUE(lines[n + 1].startsWith(QStringLiteral("\t\t"))) << pszEntry;
    }
    // Guards the two indexes counted back from the end.
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[lines.size() - 3], QString());
    EXPECT_EQ(lines[lines.size() - 4], QString());
}

TEST(HelpDlg, ReadOnlyBlackOnWhiteWithoutCaret)
{
    CHelpDlg dialog;
    QPlainTextEdit* pEdit = dialog.HelpEdit();
    EXPECT_TRUE(pEdit->isReadOnly());
    EXPECT_EQ(pEdit->textInteractionFlags(), Qt::NoTextInteraction);
    EXPECT_EQ(pEdit->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(pEdit->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(pEdit->palette().color(QPalette::Text), QColor(Qt::black));
    EXPECT_FALSE(pEdit->textCursor().hasSelection());
}

TEST(HelpDlg, ArrowKeysScrollWhileTheFocusStaysOnFermer)
{
    CHelpDlg dialog;
    dialog.show();
    dialog.activateWindow();
    // Activation goes through the window system and may come later than the call, so the focus is
    // checked only once the window is active.
    ASSERT_TRUE(WaitUntil([&] { return dialog.isActiveWindow(); }));
    QPushButton* pClose = dialog.CloseButton();
    EXPECT_EQ(pClose->text(), QStringLiteral("Fermer"));
    ASSERT_EQ(dialog.focusWidget(), pClose);
    QScrollBar* pBar = dialog.HelpEdit()->verticalScrollBar();
    // Two presses of Down must be able to reach 2; a shorter text would stop the bar at its
    // maximum and hide a missing step.
    ASSERT_GT(pBar->maximum(), 2) << "the text must be longer than the box";
    ASSERT_EQ(pBar->value(), 0);

    SendKey(pClose, Qt::Key_Down);
    SendKey(pClose, Qt::Key_Down);
    EXPECT_EQ(pBar->value(), 2);
    SendKey(pClose, Qt::Key_Up);
    EXPECT_EQ(pBar->value(), 1);
    EXPECT_EQ(dialog.focusWidget(), pClose);
    EXPECT_TRUE(dialog.isVisible());

    // A click into the text does not keep the focus there.
    dialog.HelpEdit()->setFocus();
    // Runs the events still pending, so that a focus handed back by a posted event is seen too.
    QApplication::processEvents();
    EXPECT_EQ(dialog.focusWidget(), pClose);
}

TEST(HelpDlg, EnterAndEscapeClose)
{
    for (int nKey : {int(Qt::Key_Return), int(Qt::Key_Escape)})
    {
        SCOPED_TRACE(nKey);
        CHelpDlg dialog;
        // Armed before exec(), which does not return until the dialog ends. The key goes to the
        // button in both rounds, so Escape has to get from there to the dialog.
        auto pKey = OnNextModal([&](QWidget*) { SendKey(dialog.CloseButton(), nKey); });
        dialog.exec();
        EXPECT_TRUE(pKey->Ran());
        EXPECT_FALSE(dialog.isVisible());
    }
}
} // namespace
