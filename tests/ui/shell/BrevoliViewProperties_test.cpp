/*
 * Checks the text that the view reports about its open file, read directly and through the message
 * box of the properties command. Each test writes a small file, starts the application with its
 * path and then asks for PropertiesText. The date and size follow the file system at that moment,
 * while the line counts and the description come from the loaded text and outlast the file itself.
 */
#include "app/qt/DateTime.h"
#include "core/listing/BrevoliDoc.h"
#include "core/settings/ProfileStore.h"
#include "support/ui/AppFixture.h"
#include "support/ui/ModalDriver.h"
#include "ui/shell/BrevoliApp.h"
#include "ui/shell/BrevoliView.h"
#include "ui/shell/CommandIds.h"
#include "ui/shell/MainFrame.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
class BrevoliViewPropertiesTest : public CAppFixture<>
{
protected:
    // The report's lines about the file, as the file system gives them now.
    static QString StatusLines(const QString& strPath)
    {
        // A new QFileInfo holds no cached values, so the date and size are those at the moment of
        // the call; the file still has to exist then.
        const QFileInfo info(strPath);
        return QStringLiteral("Modifié : ") + FormatLongDateTime(info.lastModified()) +
               QStringLiteral("\nTaille (fichier complet) : ") + QString::number(info.size()) +
               QStringLiteral(" octets\n");
    }
};

// Six lines, three of them the function; the last line feed does not start a seventh.
const QByteArray kSource = "// Démonstration du filtre\nvoid A::f()\n{\n}\n\nint x;\n";

TEST_F(BrevoliViewPropertiesTest, ReportsFileLinesAndDescription)
{
    const QString strPath = Write(QStringLiteral("props.cpp"), kSource);
    ASSERT_TRUE(m_app.InitInstance({strPath}));
    const QString strHead = QStringLiteral("Propriétés du fichier à imprimer :\n\nNom complet : ") +
                            strPath + QStringLiteral("\nNom pour en-tête : props.cpp\n");
    EXPECT_EQ(m_app.View()->PropertiesText(),
              strHead + StatusLines(strPath) +
                  QStringLiteral("Nombre de lignes à imprimer/total : 6/6\n"
                                 "Description : // Démonstration du filtre"));

    // Leaving functions out lowers the lines to print; the total stays that of the file.
    m_app.View()->OmitUnmodifiedFunctions();
    // Four of the six lines go: the three of A::f and one more.
    EXPECT_TRUE(m_app.View()->PropertiesText().contains(
        QStringLiteral("Nombre de lignes à imprimer/total : 2/6\n")));
}

TEST_F(BrevoliViewPropertiesTest, ModifiedDateIsTheFilesInTheLongForm)
{
    const QString strPath = Write(QStringLiteral("date.cpp"), kSource);
    {
        QFile file(strPath);
        // ReadWrite keeps the content, where WriteOnly alone would empty the file. setFileTime
        // needs the file open, and the block closes it before the application reads it.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2026, 12, 18), QTime(9, 36, 28)),
                                     QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(m_app.InitInstance({strPath}));
    // The default locale holds for the whole process, so it is French only while the report is
    // built and is then put back for the other tests.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    const QString strReport = m_app.View()->PropertiesText();
    QLocale::setDefault(previous);
    EXPECT_TRUE(
        strReport.contains(QStringLiteral(u"\nModifié : vendredi 18 décembre 2026 09:36:28\n")))
        << strReport.toStdString();
}

TEST_F(BrevoliViewPropertiesTest, DeletedFileGivesTheShortReport)
{
    const QString strPath = Write(QStringLiteral("gone.cpp"), kSource);
    ASSERT_TRUE(m_app.InitInstance({strPath}));
    ASSERT_TRUE(QFile::remove(strPath));
    // The date and size lines give way to a single notice, which stands after the line counts, not
    // before them.
    EXPECT_EQ(m_app.View()->PropertiesText(),
              QStringLiteral("Propriétés du fichier à imprimer :\n\nNom complet : ") + strPath +
                  QStringLiteral("\nNom pour en-tête : gone.cpp\n"
                                 "Nombre de lignes à imprimer/total : 6/6\n"
                                 "(informations supplémentaires non disponibles)\n"
                                 "Description : // Démonstration du filtre"));
}

TEST_F(BrevoliViewPropertiesTest, EmptyFileHasNoDescription)
{
    const QString strPath = Write(QStringLiteral("empty.cpp"), "");
    ASSERT_TRUE(m_app.InitInstance({strPath}));
    // The size line is still there; the report stops at the counts, with no line feed after them.
    EXPECT_TRUE(m_app.View()->PropertiesText().endsWith(
        QStringLiteral("octets\nNombre de lignes à imprimer/total : 0/0")));
}

TEST_F(BrevoliViewPropertiesTest, CutDescriptionDropsAPartialCharacter)
{
    // The 80th byte is the first of the two bytes of "é".
    const QByteArray line = "// " + QByteArray(76, 'x') + "é et la suite";
    const QString strPath = Write(QStringLiteral("long.cpp"), line + "\n");
    ASSERT_TRUE(m_app.InitInstance({strPath}));
    // 3 + 76 = 79 bytes come before the "é", so a cut after 80 bytes would keep half of it; the
    // expected text stops at the last x.
    EXPECT_TRUE(m_app.View()->PropertiesText().endsWith(QStringLiteral("\nDescription : // ") +
                                                        QString(76, QLatin1Char('x'))));
}

TEST_F(BrevoliViewPropertiesTest, CommandShowsAnInformationBoxCaptionedBrevoli)
{
    const QString strPath = Write(QStringLiteral("box.cpp"), kSource);
    ASSERT_TRUE(m_app.InitInstance({strPath}));
    QAction* pAction = m_app.MainFrame()->findChild<QAction*>(QStringLiteral("ID_FILE_PROPERTIES"));
    ASSERT_NE(pAction, nullptr);

    m_services.m_bShowReports = true;
    // Set up before the trigger, because the box's fields are read as soon as trigger() returns.
    const auto pBox = AnswerNextMessageBox(m_app.MainFrame());
    pAction->trigger();

    ASSERT_TRUE(pBox->m_bShown);
    EXPECT_EQ(pBox->m_strText, m_app.View()->PropertiesText());
    EXPECT_EQ(pBox->m_strTitle, QStringLiteral("Brevoli"));
    EXPECT_EQ(pBox->m_icon, QMessageBox::Information);
}
} // namespace
