/*
 * Checks that Qt's print dialogs appear in French when Qt's own translation is joined by a
 * supplement for the words it leaves in English. The fixture installs both translators for each
 * test and removes them afterwards. One test opens the real print dialog and its properties
 * dialog, gathers their texts through callbacks that run while each is up, and compares them with
 * lists of English and French words; the other asks the supplement directly.
 */
#include "support/ui/ModalDriver.h"
#include "ui/platform/QtFrench.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTranslator>
#include <gtest/gtest.h>

namespace
{
// Every text a dialog shows: its title, labels, buttons, group titles and tab names.
QStringList Texts(const QWidget& dialog)
{
    QStringList texts = {dialog.windowTitle()};
    // findChildren searches the whole tree below the dialog, so widgets nested in tabs and groups
    // are found too.
    for (const QLabel* pLabel : dialog.findChildren<QLabel*>())
        texts.append(pLabel->text());
    for (const QAbstractButton* pButton : dialog.findChildren<QAbstractButton*>())
        texts.append(pButton->text());
    for (const QGroupBox* pGroup : dialog.findChildren<QGroupBox*>())
        texts.append(pGroup->title());
    for (const QTabWidget* pTabs : dialog.findChildren<QTabWidget*>())
        for (int i = 0; i < pTabs->count(); ++i)
            texts.append(pTabs->tabText(i));
    return texts;
}

// Qt's French translation and the supplement, installed as the program installs them.
class QtFrenchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!m_qt.load(QStringLiteral("qtbase_fr"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            GTEST_SKIP() << "Qt's French translation is not installed (qt6-translations-l10n)";
        // Qt asks the translator installed last first. The supplement therefore goes in second: it
        // answers for its own words, and the rest fall through to Qt's translation.
        QCoreApplication::installTranslator(&m_qt);
        QCoreApplication::installTranslator(&m_supplement);
    }
    void TearDown() override
    {
        QCoreApplication::removeTranslator(&m_supplement);
        QCoreApplication::removeTranslator(&m_qt);
    }

    // Both translators are members so that they live as long as they are installed.
    QTranslator m_qt;
    CQtFrenchSupplement m_supplement;
};

// The English words that Qt's French translation leaves in its print dialogs.
const char* const kEnglish[] = {"Printer Properties",    "Advanced",
                                "Double Sided Printing", "Off",
                                "Long side binding",     "Short side binding"};
} // namespace

TEST_F(QtFrenchTest, PrintDialogAndPrinterPropertiesSpeakFrench)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    QPrintDialog dialog(&printer);
    QStringList texts;
    // The callback must be registered before exec(), which does not return until the dialog is
    // closed. The handle it gives back tells afterwards whether the callback ran.
    auto pProperties = OnNextModal(
        [&](QWidget* pModal)
        {
            // The print dialog first: open its printer properties from there.
            texts += Texts(*pModal);
            auto pInner = OnNextModal(
                [&](QWidget* pPropertiesDialog)
                {
                    texts += Texts(*pPropertiesDialog);
                    pPropertiesDialog->close();
                },
                pModal);
            // The click opens the second dialog, whose callback closes it again, so Ran() can be
            // checked as soon as click() returns. If the button is not found, that check fails.
            if (auto* pButton = pModal->findChild<QPushButton*>(QStringLiteral("properties")))
                pButton->click();
            EXPECT_TRUE(pInner->Ran());
            pModal->close();
        });
    dialog.exec();
    // Without this stop, an empty list of texts would pass the search for English words below.
    ASSERT_TRUE(pProperties->Ran());

    // contains() compares whole entries, so "Off" matches only a text that is exactly that word.
    for (const char* pszEnglish : kEnglish)
        EXPECT_FALSE(texts.contains(QString::fromLatin1(pszEnglish))) << pszEnglish;
    for (const char* pszFrench : {"Propriétés de l'imprimante", "Impression recto verso",
                                  "Recto seulement", "Reliure sur le grand côté", "Imprimer"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(pszFrench))) << pszFrench;
}

TEST_F(QtFrenchTest, SupplementAnswersOnlyForItsOwnWords)
{
    EXPECT_EQ(m_supplement.translate("QPrintPropertiesWidget", "Advanced"),
              QStringLiteral(u"Avancé"));
    // Same word, another class: not the supplement's.
    EXPECT_TRUE(m_supplement.translate("QFileDialog", "Advanced").isEmpty());
    EXPECT_TRUE(m_supplement.translate("QPrintDialog", "&Print").isEmpty());
    // Qt's own translation still answers for the rest.
    EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "&Print"), QStringLiteral("Im&primer"));
}
