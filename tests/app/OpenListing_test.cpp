#include "app/OpenListing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
class OpenListingTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    std::string Write(const char* pszName, const QByteArray& bytes)
    {
        const QString strPath = m_dir.filePath(QString::fromUtf8(pszName));
        QFile file(strPath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return strPath.toStdString();
    }

    QTemporaryDir m_dir;
};
} // namespace

TEST_F(OpenListingTest, AFileGetsItsAbsolutePathAndItsNameAsTitle)
{
    const std::string strPath = Write("essai.cpp", "int a;\n\tint b;\n");
    // Reached through a relative path with "..": the path kept is absolute and normal.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("sous")));
    const QString strWorking = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    CBrevoliDoc doc;
    const std::string strError = OpenListing("sous/../essai.cpp", COpenOptions(), doc);
    QDir::setCurrent(strWorking);
    EXPECT_EQ(strError, "");
    EXPECT_EQ(doc.GetPathName(), strPath);
    EXPECT_EQ(doc.GetTitle(), "essai.cpp");
    ASSERT_EQ(doc.m_lines.GetSize(), 2);
    EXPECT_EQ(doc.m_lines[1], "    int b;");

    COpenOptions options;
    options.m_nTabWidth = 2;
    options.m_strTitle = "autre nom";
    EXPECT_EQ(OpenListing(strPath, options, doc), "");
    EXPECT_EQ(doc.GetTitle(), "autre nom");
    EXPECT_EQ(doc.m_lines[1], "  int b;");
}

TEST_F(OpenListingTest, AFileThatCannotBeOpenedLeavesNoListingAndSaysWhy)
{
    CBrevoliDoc doc;
    ASSERT_EQ(OpenListing(Write("essai.cpp", "int a;\n"), COpenOptions(), doc), "");
    const std::string strMissing = m_dir.filePath(QStringLiteral("absent.cpp")).toStdString();
    const std::string strError = OpenListing(strMissing, COpenOptions(), doc);
    EXPECT_EQ(strError, FormatOpenError(EOpenError::NotFound, strMissing));
    EXPECT_EQ(doc.m_lines.GetSize(), 0);

    // The window opens regular files only, and never waits on a pipe.
    const std::string strFifo = m_dir.filePath(QStringLiteral("tube")).toStdString();
    ASSERT_EQ(::mkfifo(strFifo.c_str(), 0600), 0);
    COpenOptions regularOnly;
    regularOnly.m_eOpen = ESourceOpen::RegularOnly;
    EXPECT_EQ(OpenListing(strFifo, regularOnly, doc),
              FormatOpenError(EOpenError::NotAFile, strFifo));
}
