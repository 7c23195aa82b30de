/*
 * Checks how the About box turns the version block of a program file into its version line.
 * Temporary files are built with and without a usable block, a dialog is opened on each path, and
 * the text it keeps is compared with the expected line and with its label. The last test reads the
 * real program binary, so the block that the built program carries is covered too.
 */
#include "app/Version.h"
#include "ui/dialogs/AboutDlg.h"

#include "support/ui/ElfFixture.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{
// Uses EXPECT because a fatal ASSERT cannot stand in a function that returns a value. The file is
// closed when the QFile goes out of scope, so the bytes are written out before the caller opens
// the path.
QString WriteFile(const QTemporaryDir& dir, const char* pszName, const QByteArray& bytes)
{
    const QString strPath = dir.filePath(QString::fromLatin1(pszName));
    QFile file(strPath);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return strPath;
}

// A program file whose version section holds the block of the given entries.
QByteArray Block(const QByteArray& entries)
{
    // The length 19 is the marker without its terminator. The NUL after it is added separately,
    // and two more NULs close the list of entries.
    const QByteArray block =
        QByteArray("BREVOLI-VERSIONINFO", 19) + QByteArray(1, '\0') + entries + QByteArray(2, '\0');
    const std::string bytes = ElfWithSection("brevoli_version", block.toStdString());
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

TEST(AboutDlg, VersionFromTheFilesBlock)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The length 48 counts the inner NUL, at which the array would otherwise end. The 9s in
    // FileVersion would show up if the wrong entry were read.
    const QByteArray full("FileVersion=9, 9, 9, 9\0ProductVersion=2, 4, 0, 0", 48);
    struct CCase
    {
        const char* m_pszIntent;
        QString m_strFile;
        const char* m_pszShown;
    };
    // A part that cannot be read stays X: "3, " ends before the second number, so it gives 3.X.
    const CCase cases[] = {
        {"block present", WriteFile(dir, "full", Block(full)), "Brevoli, version 2.4"},
        {"no such file", dir.filePath(QStringLiteral("absent")), "Brevoli, version X.X"},
        {"file without a block", WriteFile(dir, "plain", "just bytes"), "Brevoli, version X.X"},
        {"block without ProductVersion", WriteFile(dir, "nokey", Block("FileVersion=2, 4, 0, 0")),
         "Brevoli, version X.X"},
        {"one character", WriteFile(dir, "one", Block("ProductVersion=3")), "Brevoli, version 3.X"},
        {"three characters", WriteFile(dir, "three", Block("ProductVersion=3, ")),
         "Brevoli, version 3.X"},
        {"empty version", WriteFile(dir, "empty", Block("ProductVersion=")),
         "Brevoli, version X.X"},
        {"a block outside the version section",
         WriteFile(dir, "loose", QByteArray("BREVOLI-VERSIONINFO\0ProductVersion=2, 4\0\0", 42)),
         "Brevoli, version X.X"},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszIntent);
        CAboutDlg dialog(c.m_strFile, nullptr);
        EXPECT_EQ(dialog.m_strVersion, QString::fromUtf8(c.m_pszShown));
        QLabel* pVersion = dialog.findChild<QLabel*>(QStringLiteral("IDC_VERSION"));
        ASSERT_NE(pVersion, nullptr);
        EXPECT_EQ(pVersion->text(), dialog.m_strVersion);
    }
}

TEST(AboutDlg, TheProgramCarriesItsVersionBlock)
{
    EXPECT_EQ(ReadProductVersion(QStringLiteral(BREVOLI_BINARY)),
              std::string(BREVOLI_VERSION_STRING));
    CAboutDlg dialog(QStringLiteral(BREVOLI_BINARY), nullptr);
    EXPECT_EQ(dialog.m_strVersion, QStringLiteral("Brevoli, version " BREVOLI_VERSION_SHORT));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("À propos de Brevoli"));
    QLabel* pIcon = dialog.findChild<QLabel*>(QStringLiteral("IDC_ABOUT_ICON"));
    ASSERT_NE(pIcon, nullptr);
    EXPECT_FALSE(pIcon->pixmap().isNull());
}
} // namespace
