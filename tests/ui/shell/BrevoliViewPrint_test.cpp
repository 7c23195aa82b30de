#include "app/qt/DateTime.h"
#include "core/listing/BrevoliDoc.h"
#include "core/settings/ProfileStore.h"
#include "support/ui/AppFixture.h"
#include "support/ui/ModalDriver.h"
#include "ui/platform/Printer.h"
#include "ui/shell/BrevoliApp.h"
#include "ui/shell/BrevoliView.h"
#include "ui/shell/CommandIds.h"
#include "ui/shell/LayoutFonts.h"
#include "ui/shell/MainFrame.h"
#include "ui/shell/PreviewPages.h"
#include "ui/shell/PrintJob.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Returns the text pdftotext reads from a PDF, pages separated by form feeds.
QString PdfText(const QString& strPdf)
{
    // The tool's result is read from its standard output, which the "-" argument selects instead
    // of a text file. The "-layout" option keeps words in their columns, so callers can match a
    // line number and its line on the same row.
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), strPdf, QStringLiteral("-")});
    // Blocks for up to 30 seconds. If the tool cannot be started the text is empty, and splitting
    // it gives no pages at all.
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A main window showing a listing of 150 numbered lines, with the run's printer writing a PDF
// in a temporary folder.
class ViewPrintTest : public CAppFixture<>
{
protected:
    // The order counts: the document is filled and the page length set before OnInitialUpdate
    // hands the document to the view, and the tests rely on the page count that follows. At 66
    // lines a page, 150 lines do not fit on two pages (132), hence the 3 pages expected
    // throughout.
    void SetUp() override
    {
        CAppFixture::SetUp();
        std::string strBytes;
        for (int i = 1; i <= 150; ++i)
            strBytes += "ligne " + std::to_string(i) + "\n";
        m_doc.DeleteContents();
        m_doc.Serialize(CSourceText(strBytes));
        m_doc.SetTitle("essai.cpp");
        m_frame.View()->m_layout.m_settings.m_nLinesPerPage = 66;
        m_frame.View()->OnInitialUpdate(&m_doc);

        QPrinter& printer = m_app.Printer().Printer();
        // From here a print job needs no physical printer. Each print writes to the same file
        // name, so a test that prints twice reads the latest job.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_dir.filePath(QStringLiteral("sortie.pdf")));
    }

    // Returns the application's context for the frame, with a font maker that counts.
    CShellContext CountingContext()
    {
        // Runs while the fixture is still being constructed, from the initialiser of m_frame, so
        // it may use only the base class and the members declared before the frame. The lambda
        // keeps the fixture's address and must not be called after the fixture is gone.
        CShellContext context = Context();
        context.m_makeFont = [this](FontHandle font)
        {
            ++m_nFontsMade;
            return CreateBrevoliFont(font);
        };
        return context;
    }

    // Must stay declared before m_frame. Members are initialised in declaration order, so placed
    // after the frame this zero would wipe out the fonts already counted while the frame was
    // built.
    int m_nFontsMade = 0;
    // Declared before the frame, and so destroyed after it: the view is given this document's
    // address in SetUp.
    CBrevoliDoc m_doc;
    CMainFrame m_frame{CountingContext()};
};
} // namespace

// Covers the shortest path, a print without a dialog, and checks both the composed text and that
// the user was told nothing.
TEST_F(ViewPrintTest, DirectPrintComposesEveryPage)
{
    CBrevoliView& view = *m_frame.View();
    // The later loop and indexes depend on exactly three pages, so the test stops here if
    // pagination differs.
    ASSERT_EQ(view.m_layout.m_pages.m_nPageCount, 3);
    view.OnFilePrintDirect();
    EXPECT_TRUE(m_services.m_messages.isEmpty())
        << m_services.m_messages.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(view.m_layout.m_print.m_strDateTime.empty());

    // pdftotext ends the last page with a form feed too. Skipping empty parts drops the empty
    // piece after it, which would otherwise make the count 4.
    const QStringList pages = PdfText(m_dir.filePath(QStringLiteral("sortie.pdf")))
                                  .split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(pages[i].contains(QStringLiteral("essai.cpp"))) << i;
        // Footers count from 1 while the list counts from 0: pages[0] must hold "- Page 1 de 3 -".
        EXPECT_TRUE(pages[i].contains(QStringLiteral("- Page %1 de 3 -").arg(i + 1))) << i;
    }
    // The newline is part of the match; without it "ligne 10" would satisfy the check as well.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("ligne 1\n")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("ligne 150")));
}

// Follows one option through its whole cycle: off by default, on, off, then on again so that a
// second window can find it saved.
TEST_F(ViewPrintTest, LineNumbersItemIsSavedAndNumbersThePrintedLines)
{
    CBrevoliView& view = *m_frame.View();
    QAction* pItem = m_frame.Action(ID_OPTIONS_LINE_NUMBERS);
    ASSERT_NE(pItem, nullptr);
    m_frame.UpdateCommandUI(); // as opening the menu does
    ASSERT_TRUE(pItem->isEnabled());
    EXPECT_FALSE(pItem->isChecked());
    // The default is not written at start-up; the key appears only once the user has made a
    // choice.
    EXPECT_FALSE(m_store.Contains("Paramètres", "NumerosLigne"));

    pItem->trigger();
    EXPECT_TRUE(pItem->isChecked());
    // Comparing the whole list of writes proves that the toggle saved this one key and touched no
    // other setting.
    const std::vector<CMemoryProfileStore::CWrite> expected = {
        {"int", "Paramètres", "NumerosLigne"}};
    EXPECT_EQ(m_store.m_writes, expected);
    // The fallback of -1 differs from both valid values, so a missing key cannot pass for a saved
    // 0 or 1.
    EXPECT_EQ(m_store.GetProfileInt("Paramètres", "NumerosLigne", -1), 1);
    // Numbers take room beside the lines, not extra rows, so the pagination must not move.
    EXPECT_EQ(view.m_layout.m_pages.m_nPageCount, 3);

    view.OnFilePrintDirect();
    const QStringList pages = PdfText(m_dir.filePath(QStringLiteral("sortie.pdf")))
                                  .split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 3);
    // The gap between number and text depends on the layout, hence " +". The word boundary keeps
    // the 1 from being the end of a longer number such as 11, and the newline excludes "ligne 10".
    EXPECT_TRUE(pages[0].contains(QRegularExpression(QStringLiteral("\\b1 +ligne 1\n"))))
        << pages[0].toStdString();
    EXPECT_TRUE(pages[2].contains(QRegularExpression(QStringLiteral("150 +ligne 150\\b"))))
        << pages[2].toStdString();
    EXPECT_TRUE(pages[2].contains(QStringLiteral("- Page 3 de 3 -")));

    // Off again: saved, and the pages print as before.
    pItem->trigger();
    EXPECT_FALSE(pItem->isChecked());
    EXPECT_EQ(m_store.GetProfileInt("Paramètres", "NumerosLigne", -1), 0);
    view.OnFilePrintDirect();
    const QString strPlain = PdfText(m_dir.filePath(QStringLiteral("sortie.pdf")));
    // The text must begin its row directly: a row such as "1  ligne 1" has a number before it and
    // does not match.
    EXPECT_TRUE(strPlain.contains(QRegularExpression(QStringLiteral("(^|\n)ligne 1\n"))))
        << strPlain.toStdString();

    // A view made later over the same settings starts with the saved choice.
    pItem->trigger();
    // Built from the plain context, so its fonts are not counted, but over the same store, where
    // the third trigger has just left the value 1.
    CMainFrame other{Context()};
    EXPECT_EQ(other.View()->m_layout.m_settings.m_bLineNumbers, 1);
}

// The emphasis item is saved as the line numbers are; the printed pages then use the bold and
// italic faces of the listing's family, with the same words in the same places.
TEST_F(ViewPrintTest, EmphasisItemIsSavedAndPrintsInTheFacesOfTheFamily)
{
    CBrevoliView& view = *m_frame.View();
    // The numbered listing has nothing to emphasise. This source offers a directive, a comment
    // spanning two lines, a keyword and a comment at the end of a line.
    const std::string strSource = "#include <vector>\n/* bloc\n   suite */\nint f(); // fin\n";
    m_doc.DeleteContents();
    m_doc.Serialize(CSourceText(strSource));
    view.OnInitialUpdate(&m_doc);
    const QString strPdf = m_dir.filePath(QStringLiteral("sortie.pdf"));
    // Runs pdffonts afresh at each call, so the answer describes the PDF of the most recent print.
    auto fontsOf = [&strPdf]
    {
        QProcess process;
        process.start(QStringLiteral("pdffonts"), {strPdf});
        process.waitForFinished(30000);
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    view.OnFilePrintDirect();
    // Kept as the reference for the emphasised print, which must give the same text.
    const QString strPlainText = PdfText(strPdf);
    EXPECT_FALSE(fontsOf().contains(QStringLiteral("Bold"))) << fontsOf().toStdString();

    QAction* pItem = m_frame.Action(ID_OPTIONS_EMPHASIS);
    ASSERT_NE(pItem, nullptr);
    m_frame.UpdateCommandUI();
    ASSERT_TRUE(pItem->isEnabled());
    EXPECT_FALSE(pItem->isChecked());
    pItem->trigger();
    EXPECT_TRUE(pItem->isChecked());
    const std::vector<CMemoryProfileStore::CWrite> expected = {
        {"int", "Paramètres", "MiseEnEvidence"}};
    EXPECT_EQ(m_store.m_writes, expected);
    // What is stored is the emphasis constant, not a plain on/off flag, so changing the constant's
    // value changes what saved settings mean.
    EXPECT_EQ(m_store.GetProfileInt("Paramètres", "MiseEnEvidence", -1), EMPHASIS_BOLD);

    view.OnFilePrintDirect();
    const QString strFonts = fontsOf();
    EXPECT_TRUE(strFonts.contains(QStringLiteral("Bold"))) << strFonts.toStdString();
    EXPECT_TRUE(strFonts.contains(QStringLiteral("Italic"))) << strFonts.toStdString();
    // Because the text is extracted with its layout, equality covers the columns as well as the
    // words: bold and italic faces must not shift anything.
    EXPECT_EQ(PdfText(strPdf), strPlainText);

    pItem->trigger();
    EXPECT_EQ(m_store.GetProfileInt("Paramètres", "MiseEnEvidence", -1), EMPHASIS_NONE);
}

// Calls the preparation step alone, without a print job, to see what it fills in: the page range
// and the date text.
TEST_F(ViewPrintTest, PrepareSetsTheLastPageAndTheDateFirst)
{
    // A default-constructed QLocale is a copy of the current default, kept here so that it can be
    // put back.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    CBrevoliView& view = *m_frame.View();
    CPrintInfo info;
    // No answer to a dialog is registered in this test, so the job has to be a direct one.
    info.m_bDirect = true;
    const bool bPrepared = view.OnPreparePrinting(info);
    // Restored before any assertion: a failing ASSERT leaves the function at once and would let
    // the French locale leak into later tests.
    QLocale::setDefault(previous);
    ASSERT_TRUE(bPrepared);
    EXPECT_EQ(info.m_nMinPage, 1);
    EXPECT_EQ(info.m_nMaxPage, 3);
    EXPECT_EQ(info.m_nToPage, 3);
    // The date is the clock's, in the long form of the locale.
    EXPECT_EQ(view.m_layout.m_print.m_strDateTime, "vendredi 18 décembre 2026 09:36:28");
}

// A view that shows no document yet still prepares its one empty page.
TEST_F(ViewPrintTest, PrepareWithoutADocumentPlansOnePage)
{
    CBrevoliView view(Context());
    CPrintInfo info;
    info.m_bDirect = true;
    view.OnPreparePrinting(info);
    EXPECT_EQ(info.m_nMaxPage, 1);
    EXPECT_EQ(info.m_nToPage, 1);
}

TEST_F(ViewPrintTest, CancelledPrintDialogPrintsNothingButKeepsTheDate)
{
    bool bDialogSeen = false;
    // Registered before OnFilePrint, which stays inside the dialog's own event loop until this
    // callback closes it.
    auto pAnswer = OnNextModal(
        [&](QWidget* pModal)
        {
            if (auto* pDialog = qobject_cast<QPrintDialog*>(pModal))
            {
                bDialogSeen = true;
                // The dialog already offers pages 1 to 3, so the pages were counted before it
                // opened.
                EXPECT_EQ(pDialog->minPage(), 1);
                EXPECT_EQ(pDialog->maxPage(), 3);
            }
            // Outside the type check on purpose: some other modal window is closed as well instead
            // of blocking the run, and bDialogSeen then reports the failure.
            pModal->close();
        });
    m_frame.View()->OnFilePrint();
    EXPECT_TRUE(bDialogSeen);
    // The date is set during preparation, before the user answers, so cancelling does not undo it.
    EXPECT_FALSE(m_frame.View()->m_layout.m_print.m_strDateTime.empty());
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("sortie.pdf"))));
}

TEST_F(ViewPrintTest, UnknownPrinterPrintsNothingAndSaysSo)
{
    // Whatever printers the system has, a job for an unknown name goes to none of them.
    m_app.Printer().Printer().setOutputFileName(QString());
    // The PDF output set in SetUp has to be switched off first, since it would give the job a file
    // to go to whatever the printer's name.
    m_app.Printer().Printer().setOutputFormat(QPrinter::NativeFormat);
    m_app.Printer().SelectNamed(QStringLiteral("ImprimanteInconnue"));
    m_frame.View()->OnFilePrintDirect();
    // Stops unless there is exactly one message, which also makes the index below valid.
    ASSERT_EQ(m_services.m_messages.size(), 1);
    EXPECT_EQ(m_services.m_messages[0],
              QStringLiteral(u"L'imprimante « ImprimanteInconnue » n'est pas disponible."));
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("sortie.pdf"))));
}

// The preview maximises the frame and must put it back as it found it, so the same steps run from
// both starting states.
TEST_F(ViewPrintTest, PreviewMaximisesThenRestoresOnlyANormalWindow)
{
    for (bool bMaximisedBefore : {false, true})
    {
        if (bMaximisedBefore)
            m_frame.showMaximized();
        else
            m_frame.showNormal();
        // Lets the window system's state change reach the frame before the preview records it.
        QApplication::processEvents();

        m_frame.View()->OnFilePrintPreview();
        ASSERT_NE(m_frame.Preview(), nullptr);
        EXPECT_TRUE(m_frame.isMaximized());
        // This flag is static, shared by all views, and is what closing the preview has to go by;
        // the second pass shows that it is set anew each time.
        EXPECT_EQ(CBrevoliView::s_bFrameWasMaximized, bMaximisedBefore);
        auto* pPages = m_frame.Preview()->findChild<CPreviewPages*>();
        ASSERT_NE(pPages, nullptr);
        EXPECT_EQ(pPages->PageCount(), 3);
        auto* pNext = m_frame.Preview()->findChild<QAction*>(QStringLiteral("previewNext"));
        auto* pPrevious = m_frame.Preview()->findChild<QAction*>(QStringLiteral("previewPrevious"));
        ASSERT_TRUE(pNext != nullptr && pPrevious != nullptr);
        EXPECT_EQ(pNext->text(), QStringLiteral("Page suivante"));
        // The preview opens on page 1, where there is nothing to go back to.
        EXPECT_FALSE(pPrevious->isEnabled());
        // Two steps lead from page 1 to page 3, the last, where the next command must switch
        // itself off.
        pNext->trigger();
        pNext->trigger();
        EXPECT_EQ(pPages->CurrentPage(), 3);
        EXPECT_FALSE(pNext->isEnabled());
        EXPECT_TRUE(pPrevious->isEnabled());
        EXPECT_EQ(m_frame.Preview()->findChild<QLabel*>(QStringLiteral("previewPage"))->text(),
                  QStringLiteral("Page 3 sur 3"));

        auto* pClose = m_frame.Preview()->findChild<QAction*>(QStringLiteral("previewClose"));
        ASSERT_NE(pClose, nullptr);
        EXPECT_EQ(pClose->text(), QStringLiteral("Fermer"));
        pClose->trigger();
        // Gives any deferred part of the closing a chance to run before the frame is examined.
        QApplication::processEvents();
        EXPECT_EQ(m_frame.Preview(), nullptr);
        EXPECT_EQ(m_frame.isMaximized(), bMaximisedBefore)
            << "maximised before: " << bMaximisedBefore;
    }
    // The preview printed nothing on the printer.
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("sortie.pdf"))));
}

// Checks that paging moves by the pages in view, that the label and commands keep up, and that the
// keyboard closes the preview.
TEST_F(ViewPrintTest, PreviewShowsTwoPagesSideBySideAndClosesWithEscape)
{
    m_frame.showNormal();
    QApplication::processEvents();
    m_frame.View()->OnFilePrintPreview();
    QWidget* pPreview = m_frame.Preview();
    ASSERT_NE(pPreview, nullptr);
    auto* pPages = pPreview->findChild<CPreviewPages*>();
    auto* pTwoPages = pPreview->findChild<QAction*>(QStringLiteral("previewTwoPages"));
    auto* pNext = pPreview->findChild<QAction*>(QStringLiteral("previewNext"));
    auto* pZoomIn = pPreview->findChild<QAction*>(QStringLiteral("previewZoomIn"));
    auto* pLabel = pPreview->findChild<QLabel*>(QStringLiteral("previewPage"));
    // One assertion guards all the pointers, since every one is dereferenced below.
    ASSERT_TRUE(pPages != nullptr && pTwoPages != nullptr && pNext != nullptr &&
                pZoomIn != nullptr && pLabel != nullptr);

    // Two pages: the first two side by side, then the third alone; the commands follow.
    EXPECT_EQ(pTwoPages->text(), QStringLiteral("Deux pages"));
    pTwoPages->trigger();
    EXPECT_TRUE(pPages->TwoPages());
    EXPECT_EQ(pTwoPages->text(), QStringLiteral("Une page"));
    EXPECT_EQ(pLabel->text(), QStringLiteral("Pages 1 et 2 sur 3"));
    // With pages 1 and 2 in view, one step goes to page 3, which has no partner; the label
    // therefore returns to the singular form.
    pNext->trigger();
    EXPECT_EQ(pLabel->text(), QStringLiteral("Page 3 sur 3"));
    EXPECT_FALSE(pNext->isEnabled());
    // A zoom keeps the pages in view, and the indicator says so.
    pZoomIn->trigger();
    pZoomIn->trigger();
    EXPECT_EQ(pPages->CurrentPage(), 3);
    EXPECT_EQ(pLabel->text(), QStringLiteral("Page 3 sur 3"));
    // Moving the pages directly, not through an action, must update the label too.
    pPages->SetCurrentPage(1);
    EXPECT_EQ(pLabel->text(), QStringLiteral("Pages 1 et 2 sur 3"));

    // Escape, from the pages that have the focus, closes the preview as "Fermer" does.
    pPages->setFocus();
    m_frame.activateWindow();
    // Activation and focus may arrive later through the event loop. The key events go to whichever
    // widget has the focus, so sending them earlier could miss the pages or find no widget.
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == pPages; }));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &release);
    // Polls rather than checks at once, so the preview may be removed after the key event has
    // returned.
    EXPECT_TRUE(WaitUntil([&] { return m_frame.Preview() == nullptr; }));
    EXPECT_FALSE(m_frame.isMaximized());
}

TEST_F(ViewPrintTest, WithoutPrinterPrintOpensTheDialogOnPrintToFile)
{
    // The window tests run with no print system: the run's printer starts as Qt's
    // print-to-file printer with no file chosen yet, as for a user without a printer.
    ASSERT_FALSE(CPrinterSetting::HasAnyPrinter());
    m_app.Printer().Printer().setOutputFileName(QString());
    const QString strChosen = m_dir.filePath(QStringLiteral("pages.pdf"));
    QString strSuggested;
    QString strPrinter;
    // Finds the fields by the object names inside the print dialog. The suggested name is read
    // before it is replaced, and the strings stay empty if a field is not found.
    auto pAnswer = OnNextModal(
        [&](QWidget* pModal)
        {
            if (auto* pPrinters = pModal->findChild<QComboBox*>(QStringLiteral("printers")))
                strPrinter = pPrinters->currentText();
            if (auto* pFile = pModal->findChild<QLineEdit*>(QStringLiteral("filename")))
            {
                strSuggested = pFile->text();
                pFile->setText(strChosen);
            }
            if (auto* pDialog = qobject_cast<QDialog*>(pModal))
                pDialog->accept();
        });
    m_frame.View()->OnFilePrint();
    // Without this check, a dialog that never opened would show up only as puzzling empty strings
    // below.
    ASSERT_TRUE(pAnswer->Ran());
    EXPECT_TRUE(m_services.m_messages.isEmpty())
        << m_services.m_messages.join(QLatin1Char('|')).toStdString();
    // Compared through the same translation lookup as the dialog's own text, so the test does not
    // depend on the language loaded.
    EXPECT_EQ(strPrinter, QCoreApplication::translate("QPrintDialog", "Print to File (PDF)"));
    EXPECT_EQ(QFileInfo(strSuggested).fileName(), QStringLiteral("essai.pdf"));
    EXPECT_EQ(PdfText(strChosen).split(QLatin1Char('\f'), Qt::SkipEmptyParts).size(), 3);

    // Printing without the dialog has nowhere to go and says so.
    m_app.Printer().Printer().setOutputFileName(QString());
    // The file accepted in the dialog has just been cleared again, so this job has no printer and
    // no file.
    m_frame.View()->OnFilePrintDirect();
    ASSERT_EQ(m_services.m_messages.size(), 1);
    EXPECT_TRUE(m_services.m_messages[0].startsWith(
        QStringLiteral(u"Aucune imprimante n'est disponible.")));
}

TEST_F(ViewPrintTest, PrintToFileProposesTheShownFilesName)
{
    // The file chosen for a listing stays while it is shown; another listing opened after it
    // is proposed under its own name, not the first one's.
    ASSERT_FALSE(CPrinterSetting::HasAnyPrinter());
    m_app.Printer().Printer().setOutputFileName(QString());
    const QString strChosen = m_dir.filePath(QStringLiteral("choisi.pdf"));
    // Opens the print dialog, answers strAnswer (cancels when empty) and returns the file it
    // proposed.
    auto printAnswering = [&](const QString& strAnswer)
    {
        QString strProposed;
        auto pAnswer = OnNextModal(
            [&](QWidget* pModal)
            {
                if (auto* pFile = pModal->findChild<QLineEdit*>(QStringLiteral("filename")))
                {
                    strProposed = pFile->text();
                    if (!strAnswer.isEmpty())
                        pFile->setText(strAnswer);
                }
                if (auto* pDialog = qobject_cast<QDialog*>(pModal))
                    strAnswer.isEmpty() ? pDialog->reject() : pDialog->accept();
            });
        m_frame.View()->OnFilePrint();
        EXPECT_TRUE(pAnswer->Ran());
        return strProposed;
    };
    EXPECT_EQ(QFileInfo(printAnswering(strChosen)).fileName(), QStringLiteral("essai.pdf"));
    EXPECT_TRUE(QFileInfo::exists(strChosen));
    EXPECT_EQ(printAnswering({}), strChosen);

    CBrevoliDoc other;
    other.Serialize(CSourceText(std::string("int x;\n")));
    other.SetTitle("autre.hpp");
    m_frame.View()->OnInitialUpdate(&other);
    EXPECT_EQ(printAnswering({}), SuggestedPdfPath(QStringLiteral("autre.hpp")));
    // Back on the first listing, its own name is proposed again, not the file chosen earlier.
    m_frame.View()->OnInitialUpdate(&m_doc);
    EXPECT_EQ(printAnswering({}), SuggestedPdfPath(QStringLiteral("essai.cpp")));
}

// Setup only records the destination; the file must not appear until a print is asked for.
TEST_F(ViewPrintTest, WithoutPrinterSetupChoosesTheFileAndPrintsNothing)
{
    ASSERT_FALSE(CPrinterSetting::HasAnyPrinter());
    m_app.Printer().Printer().setOutputFileName(QString());
    const QString strChosen = m_dir.filePath(QStringLiteral("plus-tard.pdf"));
    QString strTitle;
    auto pAnswer = OnNextModal(
        [&](QWidget* pModal)
        {
            strTitle = pModal->windowTitle();
            if (auto* pFile = pModal->findChild<QLineEdit*>(QStringLiteral("filename")))
                pFile->setText(strChosen);
            if (auto* pDialog = qobject_cast<QDialog*>(pModal))
                pDialog->accept();
        });
    // Returns true because the callback accepts the dialog. The callback has already run by the
    // time the call returns.
    EXPECT_TRUE(RunPrinterSetup(m_app.Printer(), &m_frame, QStringLiteral("essai.cpp")));
    ASSERT_TRUE(pAnswer->Ran());
    EXPECT_EQ(strTitle, QStringLiteral("Configuration de l'impression"));
    EXPECT_FALSE(QFileInfo::exists(strChosen));
    EXPECT_EQ(m_app.Printer().Printer().outputFormat(), QPrinter::PdfFormat);
    // The choice lives in the shared printer object, which is how the later direct print finds it
    // without a dialog.
    EXPECT_EQ(m_app.Printer().Printer().outputFileName(), strChosen);

    // The next print writes there.
    m_frame.View()->OnFilePrintDirect();
    EXPECT_TRUE(m_services.m_messages.isEmpty())
        << m_services.m_messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(QFileInfo::exists(strChosen));
}

TEST_F(ViewPrintTest, SuggestedPdfIsTheTitleWithPdfInTheWorkingOrHomeFolder)
{
    const QString strHome = QDir::homePath();
    const QString strName = QFileInfo(SuggestedPdfPath(QStringLiteral("essai.cpp"))).fileName();
    EXPECT_EQ(strName, QStringLiteral("essai.pdf"));
    // Only the last suffix is replaced: "archive.tar.gz" gives "archive.tar.pdf", not
    // "archive.pdf".
    EXPECT_EQ(QFileInfo(SuggestedPdfPath(QStringLiteral("archive.tar.gz"))).fileName(),
              QStringLiteral("archive.tar.pdf"));
    // An empty title has no name to build on, so a fixed one is used.
    EXPECT_EQ(QFileInfo(SuggestedPdfPath(QString())).fileName(), QStringLiteral("brevoli.pdf"));
    const QString strFolder = QFileInfo(SuggestedPdfPath(QStringLiteral("essai.cpp"))).path();
    // Either folder is accepted, because which one is suggested depends on where the tests are
    // run.
    EXPECT_TRUE(strFolder == strHome || strFolder == QDir::currentPath())
        << strFolder.toStdString();
}

// Fonts belong to the view and are addressed by handle; printing and previewing must reuse them
// rather than make their own.
TEST_F(ViewPrintTest, FontsAreCreatedOnce)
{
    const CBrevoliView& view = *m_frame.View();
    EXPECT_EQ(view.m_layout.m_print.m_fontCode, kFontCode);
    EXPECT_EQ(view.m_layout.m_print.m_fontHeader, kFontHeader);
    EXPECT_EQ(view.m_layout.m_print.m_fontDiagram, kFontDiagram);
    ASSERT_NE(view.Font(kFontCode), nullptr);
    EXPECT_EQ(view.Font(kFontCode)->pointSize(), 9);
    EXPECT_EQ(view.Font(kFontHeader)->pointSize(), 8);
    // The diagram font is sized in pixels, the other two in points, so the two kinds of size are
    // not interchangeable here.
    EXPECT_EQ(view.Font(kFontDiagram)->pixelSize(), 8);
    // The "no font" handle is a valid argument and yields a null pointer, which callers have to
    // expect.
    EXPECT_EQ(view.Font(kNoFont), nullptr);
    EXPECT_TRUE(m_services.m_messages.isEmpty());

    // Two print jobs and a preview use the fonts made with the view.
    EXPECT_EQ(m_nFontsMade, 3);
    const QFont* pCode = view.Font(kFontCode);
    m_frame.View()->OnFilePrintDirect();
    m_frame.View()->OnFilePrintDirect();
    m_frame.View()->OnFilePrintPreview();
    m_frame.View()->OnEndPrintPreview();
    EXPECT_EQ(m_nFontsMade, 3);
    // The same address as before the jobs: the font object was not replaced, which the counter
    // alone would not show if it were remade by another route.
    EXPECT_EQ(view.Font(kFontCode), pCode);
    EXPECT_TRUE(m_services.m_messages.isEmpty());
}

// Needs no window, so it uses no fixture: the instant and the locale are both passed in.
TEST(LongDateTime, FrenchFormIsWeekdayDayMonthYearAndTime)
{
    const QDateTime when(QDate(2026, 12, 18), QTime(9, 36, 28));
    EXPECT_EQ(FormatLongDateTime(when, QLocale(QLocale::French, QLocale::France)),
              QStringLiteral(u"vendredi 18 décembre 2026 09:36:28"));
    const QString strEnglish =
        FormatLongDateTime(when, QLocale(QLocale::English, QLocale::UnitedStates));
    // Only the beginning is compared, leaving open what the locale puts after the seconds. The
    // hour is 9 here but 09 in the French form.
    EXPECT_TRUE(strEnglish.startsWith(QStringLiteral("Friday, December 18, 2026 9:36:28")))
        << strEnglish.toStdString();
}

// "Renvoyer les lignes longues": saved on its own like the line numbers; the pages are cut again
// for the printed rows on the printer's paper, and the printed pages carry the wrapped rows with
// their continuation marks. Off, the summary names the long lines and the pages are as before.
TEST_F(ViewPrintTest, WrapItemIsSavedAndTheWindowPrintsTheWrappedRows)
{
    std::string strBytes;
    for (int i = 1; i <= 150; ++i)
        strBytes +=
            "ligne " + std::to_string(i) + (i % 10 == 0 ? " " + std::string(200, 'x') : "") + "\n";
    m_doc.DeleteContents();
    m_doc.Serialize(CSourceText(strBytes));
    CBrevoliView& view = *m_frame.View();
    view.OnInitialUpdate(&m_doc);
    // Without wrapping a long line still counts as one row, so the listing paginates like the
    // plain one.
    ASSERT_EQ(view.m_layout.m_pages.m_nPageCount, 3);

    QAction* pItem = m_frame.Action(ID_OPTIONS_WRAP);
    ASSERT_NE(pItem, nullptr);
    m_frame.UpdateCommandUI();
    ASSERT_TRUE(pItem->isEnabled());
    EXPECT_FALSE(pItem->isChecked());
    pItem->trigger();
    m_frame.UpdateCommandUI();
    EXPECT_TRUE(pItem->isChecked());
    const std::vector<CMemoryProfileStore::CWrite> expected = {
        {"int", "Paramètres", "RenvoiLignes"}};
    EXPECT_EQ(m_store.m_writes, expected);
    EXPECT_EQ(m_store.GetProfileInt("Paramètres", "RenvoiLignes", -1), 1);
    // Fifteen lines of three rows: 180 rows, still three pages of 66 at most.
    EXPECT_GT(view.m_layout.m_print.m_nWrapColumns, 60);
    EXPECT_EQ(view.m_layout.m_pages.m_nPageCount, 3);
    const QLabel* pMeasures = view.findChild<QLabel*>(QStringLiteral("summaryMeasures"));
    ASSERT_NE(pMeasures, nullptr);
    // Wrapped lines no longer overrun the page, so there is nothing to warn about.
    EXPECT_EQ(pMeasures->text(), QString());

    view.OnFilePrintDirect();
    const QString strWrapped = PdfText(m_dir.filePath(QStringLiteral("sortie.pdf")));
    // Only continuation rows carry the mark, not the first row of a line: 15 lines with 2
    // continuations each make 30.
    EXPECT_EQ(strWrapped.count(QString::fromUtf8("\xE2\x86\xAA")), 30) << strWrapped.toStdString();
    EXPECT_TRUE(strWrapped.contains(QStringLiteral("- Page 3 de 3 -")));

    pItem->trigger();
    EXPECT_EQ(m_store.GetProfileInt("Paramètres", "RenvoiLignes", -1), 0);
    EXPECT_EQ(view.m_layout.m_pages.m_nPageCount, 3);
    // The message gives the full count but names only the first five lines before the ellipsis.
    EXPECT_TRUE(pMeasures->text().startsWith(
        QStringLiteral("15 lignes dépassent la largeur de la page : 10, 20, 30, 40, 50, …")))
        << pMeasures->text().toStdString();
    pItem->trigger();
    CMainFrame other{Context()};
    EXPECT_EQ(other.View()->m_layout.m_settings.m_bWrap, 1);
}

// "Taille de la police...": a small dialog of its own asks 6 to 12 points; the size is saved,
// and a size too large for the pitch is drawn smaller, as the summary says.
TEST_F(ViewPrintTest, FontSizeItemAsksSavesAndTheSummarySaysWhenItIsReduced)
{
    CBrevoliView& view = *m_frame.View();
    QAction* pItem = m_frame.Action(ID_OPTIONS_FONT_SIZE);
    ASSERT_NE(pItem, nullptr);
    view.OnFilePrintDirect(); // the printer is made: the summary measures its paper
    m_frame.UpdateCommandUI();
    ASSERT_TRUE(pItem->isEnabled());
    auto pAnswer = OnNextModal(
        [](QWidget* pDialog)
        {
            auto* pSize = pDialog->findChild<QSpinBox*>(QStringLiteral("fontSize"));
            auto* pAuto = pDialog->findChild<QCheckBox*>(QStringLiteral("autoLines"));
            ASSERT_NE(pSize, nullptr);
            ASSERT_NE(pAuto, nullptr);
            EXPECT_EQ(pSize->value(), 9);
            EXPECT_EQ(pSize->minimum(), 6);
            EXPECT_EQ(pSize->maximum(), 12);
            EXPECT_FALSE(pAuto->isChecked());
            pSize->setValue(12);
            qobject_cast<QDialog*>(pDialog)->accept();
        });
    pItem->trigger();
    ASSERT_TRUE(pAnswer->Ran());
    EXPECT_EQ(view.m_layout.m_settings.m_nFontSize, 12);
    EXPECT_EQ(m_store.GetProfileInt("Paramètres", "TaillePolice", -1), 12);
    const QLabel* pMeasures = view.findChild<QLabel*>(QStringLiteral("summaryMeasures"));
    ASSERT_NE(pMeasures, nullptr);
    EXPECT_TRUE(pMeasures->text().startsWith(QStringLiteral("Police réduite à ")))
        << pMeasures->text().toStdString();
    EXPECT_TRUE(pMeasures->text().contains(QStringLiteral("(au lieu de 12)")));

    // Cancelled, nothing changes.
    m_store.m_writes.clear();
    auto pCancel = OnNextModal([](QWidget* pDialog) { qobject_cast<QDialog*>(pDialog)->reject(); });
    pItem->trigger();
    ASSERT_TRUE(pCancel->Ran());
    EXPECT_TRUE(m_store.m_writes.empty());
    EXPECT_EQ(view.m_layout.m_settings.m_nFontSize, 12);

    // The lines follow the size: as many as the page holds at 12 points, the font no longer
    // reduced; the switch is saved beside the limit, which stays as it was stored.
    const int nStoredLimit = m_store.GetProfileInt("Paramètres", "LignesParPage", 66);
    const auto setAuto = [&](bool bOn)
    {
        auto pAuto = OnNextModal(
            [bOn](QWidget* pDialog)
            {
                auto* pBox = pDialog->findChild<QCheckBox*>(QStringLiteral("autoLines"));
                ASSERT_NE(pBox, nullptr);
                EXPECT_NE(pBox->isChecked(), bOn);
                pBox->setChecked(bOn);
                qobject_cast<QDialog*>(pDialog)->accept();
            });
        pItem->trigger();
        ASSERT_TRUE(pAuto->Ran());
    };
    setAuto(true);
    EXPECT_EQ(m_store.GetProfileInt("Paramètres", "LignesSelonPolice", 0), 1);
    EXPECT_EQ(m_store.GetProfileInt("Paramètres", "LignesParPage", 66), nStoredLimit);
    EXPECT_GE(view.m_layout.m_settings.m_nLinesPerPage, 40);
    EXPECT_LT(view.m_layout.m_settings.m_nLinesPerPage, 66);
    EXPECT_FALSE(pMeasures->text().startsWith(QStringLiteral("Police réduite à ")))
        << pMeasures->text().toStdString();
    const QLabel* pLines = view.findChild<QLabel*>(QStringLiteral("IDC_LINES_PER_PAGE"));
    ASSERT_NE(pLines, nullptr);
    EXPECT_TRUE(pLines->text().contains(QStringLiteral(" (auto)"))) << pLines->text().toStdString();
    setAuto(false);
    EXPECT_EQ(m_store.GetProfileInt("Paramètres", "LignesSelonPolice", 1), 0);
    EXPECT_EQ(view.m_layout.m_settings.m_nLinesPerPage, nStoredLimit);
    EXPECT_TRUE(pMeasures->text().startsWith(QStringLiteral("Police réduite à ")));
}

// « Pages par feuille » in the print dialog: with 2, the three pages print on two sheets of the
// paper turned a quarter, each page whole with its header and footer, on its half of the sheet;
// the printer's orientation is as it was afterwards.
TEST_F(ViewPrintTest, TwoPagesASheetChosenInThePrintDialog)
{
    // A reference to the run's own printer, so the later orientation checks see what the print job
    // and the preview leave behind.
    QPrinter& printer = m_app.Printer().Printer();
    const QPageLayout::Orientation eBefore = printer.pageLayout().orientation();
    bool bChosen = false;
    auto pAnswer = OnNextModal(
        [&](QWidget* pModal)
        {
            auto* pSheets = pModal->findChild<QComboBox*>(QStringLiteral("pagesPerSheet"));
            ASSERT_NE(pSheets, nullptr);
            EXPECT_EQ(pSheets->currentText(), QStringLiteral("1"));
            // The second entry stands for two pages a sheet; the entry "1" was current until now.
            pSheets->setCurrentIndex(1);
            bChosen = true;
            qobject_cast<QDialog*>(pModal)->accept();
        });
    m_frame.View()->OnFilePrint();
    // Set only after the combo box was found, so this confirms both that the dialog opened and
    // that the choice was made.
    ASSERT_TRUE(bChosen);
    EXPECT_EQ(printer.pageLayout().orientation(), eBefore);

    const QString strPdf = m_dir.filePath(QStringLiteral("sortie.pdf"));
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {strPdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString strInfo = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(strInfo.contains(QRegularExpression(QStringLiteral("Pages: +2\n"))))
        << strInfo.toStdString();
    // Captures the sheet's width and height; a width greater than the height means the paper was
    // turned.
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size: +([0-9.]+) x ([0-9.]+)")).match(strInfo);
    ASSERT_TRUE(size.hasMatch()) << strInfo.toStdString();
    EXPECT_GT(size.captured(1).toDouble(), size.captured(2).toDouble()) << "a landscape sheet";

    const QStringList sheets = PdfText(strPdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    // Form feeds now separate sheets, not listing pages: three pages give two parts, the first
    // holding pages 1 and 2.
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_TRUE(sheets[0].contains(QStringLiteral("- Page 1 de 3 -")));
    EXPECT_TRUE(sheets[0].contains(QStringLiteral("- Page 2 de 3 -")));
    EXPECT_TRUE(sheets[1].contains(QStringLiteral("- Page 3 de 3 -")));
    EXPECT_TRUE(sheets[0].contains(QStringLiteral("ligne 1")));
    EXPECT_TRUE(sheets[1].contains(QStringLiteral("ligne 150")));

    // Each page stays on its half: page 1's words left of the middle, page 2's right of it.
    QProcess bbox;
    bbox.start(QStringLiteral("pdftotext"),
               {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                QStringLiteral("-l"), QStringLiteral("1"), strPdf, QStringLiteral("-")});
    ASSERT_TRUE(bbox.waitForFinished(30000));
    const QString strBoxes = QString::fromUtf8(bbox.readAllStandardOutput());
    // The word boxes use the same unit as the page size, so half the width is the fold: 421 for a
    // sheet 842 wide.
    const double dMiddle = size.captured(1).toDouble() / 2;
    // Captures a word's left edge, its right edge and its text; the vertical position is matched
    // but not kept.
    const QRegularExpression word(
        QStringLiteral("xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>([^<]*)<"));
    int nLeft = 0;
    int nRight = 0;
    for (auto it = word.globalMatch(strBoxes); it.hasNext();)
    {
        const QRegularExpressionMatch m = it.next();
        // A word counts as left when its right edge is before the middle. Otherwise its left edge
        // must be past the middle, so a word lying across the fold fails.
        const bool bLeft = m.captured(2).toDouble() <= dMiddle;
        EXPECT_TRUE(bLeft || m.captured(1).toDouble() >= dMiddle) << m.captured(3).toStdString();
        (bLeft ? nLeft : nRight) += 1;
    }
    // A full page of 66 lines has two words a line, about 132, so more than 60 on each side shows
    // that both halves really carry a page.
    EXPECT_GT(nLeft, 60);
    EXPECT_GT(nRight, 60);

    // The preview then shows the sheets: two of them, each page drawn on its half.
    m_frame.View()->OnFilePrintPreview();
    ASSERT_NE(m_frame.Preview(), nullptr);
    auto* pPages = m_frame.Preview()->findChild<CPreviewPages*>();
    ASSERT_NE(pPages, nullptr);
    // The choice made in the dialog still holds after the job, so the preview counts sheets: 2,
    // not 3.
    EXPECT_EQ(pPages->PageCount(), 2);
    // Grabbing the viewport makes it paint, which runs the drawing of the sheet.
    const QImage shown = pPages->viewport()->grab().toImage();
    EXPECT_FALSE(shown.isNull());
    m_frame.View()->OnEndPrintPreview();
    // The preview may not leave the printer turned either, or the next single-page job would come
    // out sideways.
    EXPECT_EQ(printer.pageLayout().orientation(), eBefore);
}

namespace
{
// The print dialog answered by a callback that sees it, then accepted; fails the test when no
// dialog ran.
void PrintThroughTheDialog(CBrevoliView& view, const std::function<void(QWidget*)>& fChoose)
{
    auto pAnswer = OnNextModal(
        [&](QWidget* pModal)
        {
            fChoose(pModal);
            qobject_cast<QDialog*>(pModal)->accept();
        });
    view.OnFilePrint();
    EXPECT_TRUE(pAnswer->Ran());
}

// Returns the page count pdfinfo reads from a PDF, 0 when it cannot.
int PdfPageCount(const QString& strPdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {strPdf});
    info.waitForFinished(30000);
    const QRegularExpressionMatch pages =
        QRegularExpression(QStringLiteral("Pages: +([0-9]+)\n"))
            .match(QString::fromUtf8(info.readAllStandardOutput()));
    return pages.hasMatch() ? pages.captured(1).toInt() : 0;
}
} // namespace

// « Index des fonctions » in the print dialog: the print and the preview end with the index
// pages of the listing shown, as --print --index prints them (the function, the label of its
// definition, the pages that call it); the choice holds for the next prints of the run, and
// once taken away the print is the listing's pages alone again.
TEST_F(ViewPrintTest, IndexChosenInThePrintDialogEndsThePrintAndThePreview)
{
    std::string strBytes = "static int carre(int x)\n{\n    return x * x;\n}\n\n";
    for (int i = 1; i <= 120; ++i)
        strBytes += "/* ligne " + std::to_string(i) + " */\n";
    strBytes += "\nint somme(int n)\n{\n    int s = 0;\n    for (int i = 0; i < n; ++i)\n"
                "        s += carre(i);\n    return s;\n}\n";
    m_doc.DeleteContents();
    m_doc.Serialize(CSourceText(strBytes));
    m_doc.SetTitle("essai.cpp");
    CBrevoliView& view = *m_frame.View();
    view.OnInitialUpdate(&m_doc);
    ASSERT_EQ(view.m_layout.m_pages.m_nPageCount, 3);
    const QString strPdf = m_dir.filePath(QStringLiteral("sortie.pdf"));

    bool bWasChecked = true;
    PrintThroughTheDialog(view,
                          [&](QWidget* pModal)
                          {
                              auto* pIndex =
                                  pModal->findChild<QCheckBox*>(QStringLiteral("printIndex"));
                              ASSERT_NE(pIndex, nullptr);
                              EXPECT_EQ(pIndex->text(), QStringLiteral("Index des fonctions"));
                              bWasChecked = pIndex->isChecked();
                              pIndex->setChecked(true);
                          });
    EXPECT_FALSE(bWasChecked);
    EXPECT_TRUE(view.Index());
    EXPECT_TRUE(m_services.m_messages.isEmpty())
        << m_services.m_messages.join(QLatin1Char('|')).toStdString();
    QStringList pages = PdfText(strPdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 4);
    EXPECT_TRUE(pages[2].contains(QStringLiteral("- Page 3 de 3 -")));
    const QString& strIndex = pages[3];
    EXPECT_TRUE(strIndex.contains(QRegularExpression(QStringLiteral("carre \\.+ essai\\.cpp 1\n"))))
        << strIndex.toStdString();
    EXPECT_TRUE(strIndex.contains(QRegularExpression(QStringLiteral(u"appelée : essai\\.cpp 2\n"))))
        << strIndex.toStdString();
    EXPECT_TRUE(strIndex.contains(QRegularExpression(QStringLiteral("somme \\.+ essai\\.cpp 2\n"))))
        << strIndex.toStdString();
    // The index page has its own header and footer, dated as the listing's pages.
    EXPECT_TRUE(strIndex.contains(QStringLiteral("- Page 1 de 1 -")));
    EXPECT_TRUE(strIndex.contains(QString::fromStdString(view.m_layout.m_print.m_strDateTime)));
    EXPECT_FALSE(strIndex.contains(QStringLiteral("ligne")));

    // The choice holds: the dialog offers the index's page, a print without the dialog and
    // the preview end with it.
    int nMaxPage = 0;
    PrintThroughTheDialog(view,
                          [&](QWidget* pModal)
                          {
                              auto* pIndex =
                                  pModal->findChild<QCheckBox*>(QStringLiteral("printIndex"));
                              ASSERT_NE(pIndex, nullptr);
                              bWasChecked = pIndex->isChecked();
                              nMaxPage = qobject_cast<QPrintDialog*>(pModal)->maxPage();
                          });
    EXPECT_TRUE(bWasChecked);
    EXPECT_EQ(nMaxPage, 4);
    view.OnFilePrintDirect();
    EXPECT_EQ(PdfPageCount(strPdf), 4);
    view.OnFilePrintPreview();
    ASSERT_NE(m_frame.Preview(), nullptr);
    auto* pPages = m_frame.Preview()->findChild<CPreviewPages*>();
    ASSERT_NE(pPages, nullptr);
    EXPECT_EQ(pPages->PageCount(), 4);
    view.OnEndPrintPreview();

    // Two pages a sheet: the index shares the second sheet with the listing's last page.
    PrintThroughTheDialog(
        view, [&](QWidget* pModal)
        { pModal->findChild<QComboBox*>(QStringLiteral("pagesPerSheet"))->setCurrentIndex(1); });
    pages = PdfText(strPdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[1].contains(QStringLiteral("- Page 3 de 3 -")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("somme .")));

    // Unchecked, the print is the listing's three pages alone.
    PrintThroughTheDialog(
        view,
        [&](QWidget* pModal)
        {
            pModal->findChild<QComboBox*>(QStringLiteral("pagesPerSheet"))->setCurrentIndex(0);
            pModal->findChild<QCheckBox*>(QStringLiteral("printIndex"))->setChecked(false);
        });
    EXPECT_FALSE(view.Index());
    EXPECT_EQ(PdfPageCount(strPdf), 3);
}

// With an inside binding every listing starts on an odd page, the index too: a blank page
// stands between the listing's three pages and the index's, and a range of pages counts it.
TEST_F(ViewPrintTest, IndexAfterAnInsideBindingStartsOnAnOddPage)
{
    CBrevoliView& view = *m_frame.View();
    view.m_layout.m_settings.m_nBinding = BINDING_INSIDE;
    view.UpdateSummary();
    ASSERT_EQ(view.m_layout.m_pages.m_nPageCount, 3);
    const QString strPdf = m_dir.filePath(QStringLiteral("sortie.pdf"));
    PrintThroughTheDialog(
        view, [&](QWidget* pModal)
        { pModal->findChild<QCheckBox*>(QStringLiteral("printIndex"))->setChecked(true); });
    EXPECT_EQ(PdfPageCount(strPdf), 5);
    const QStringList pages = PdfText(strPdf).split(QLatin1Char('\f'));
    ASSERT_GE(pages.size(), 5);
    EXPECT_TRUE(pages[3].trimmed().isEmpty()) << pages[3].toStdString();
    EXPECT_TRUE(pages[4].contains(QStringLiteral("Index")));

    // Pages 5 to 5 of the dialog: the index's page alone.
    PrintThroughTheDialog(view,
                          [&](QWidget* pModal)
                          {
                              auto* pRange =
                                  pModal->findChild<QRadioButton*>(QStringLiteral("printRange"));
                              auto* pFrom = pModal->findChild<QSpinBox*>(QStringLiteral("from"));
                              auto* pTo = pModal->findChild<QSpinBox*>(QStringLiteral("to"));
                              ASSERT_TRUE(pRange != nullptr && pFrom != nullptr && pTo != nullptr);
                              EXPECT_EQ(pTo->maximum(), 5);
                              pRange->setChecked(true);
                              pTo->setValue(5);
                              pFrom->setValue(5);
                          });
    EXPECT_EQ(PdfPageCount(strPdf), 1);
    EXPECT_TRUE(PdfText(strPdf).contains(QStringLiteral("- Page 1 de 1 -")));
}
