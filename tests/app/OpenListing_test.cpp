#include "app/OpenListing.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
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

// A file changed on disk while it is being opened, again and again: each open gives either
// one whole form of the file, when the file is replaced by another, or a clean reading of what
// it held, when it is rewritten in place; never a fault, nor zeros from a part cut away.
TEST_F(OpenListingTest, AFileChangedWhileItIsOpenedGivesOneFormOrAReadingOfIt)
{
    // Lines of eight bytes, so that any mix of the two forms by whole pages is whole lines.
    const QByteArray formA = QByteArray("aaaaaaa\n").repeated(8192);
    const QByteArray formB = QByteArray("bbbbbbb\n").repeated(4096);
    for (const bool bReplace : {true, false})
    {
        const std::string strPath = Write("change.cpp", formA);
        const std::string strOther = m_dir.filePath(QStringLiteral("autre.tmp")).toStdString();
        std::atomic<bool> bStop{false};
        std::thread writer(
            [&]
            {
                for (int i = 0; !bStop; ++i)
                {
                    const QByteArray& form = i % 2 == 0 ? formB : formA;
                    const std::string& strWritten = bReplace ? strOther : strPath;
                    std::ofstream(strWritten, std::ios::binary | std::ios::trunc)
                        .write(form.data(), form.size());
                    // Dated back, each time to another instant, so that the file is mapped the
                    // next time and, rewritten in place, only its change time tells the change.
                    std::error_code ec;
                    std::filesystem::last_write_time(strWritten,
                                                     std::filesystem::file_time_type::clock::now() -
                                                         std::chrono::hours(1) -
                                                         std::chrono::seconds(i),
                                                     ec);
                    if (bReplace)
                        std::rename(strOther.c_str(), strPath.c_str());
                }
            });
        for (int nOpen = 0; nOpen < 200; ++nOpen)
        {
            CBrevoliDoc doc;
            ASSERT_EQ(OpenListing(strPath, COpenOptions(), doc), "");
            const int nLines = doc.m_lines.GetSize();
            bool bOnlyA = true, bOnlyB = true, bClean = true;
            for (int i = 0; i < nLines; ++i)
            {
                const std::string_view line = doc.m_lines[i];
                bOnlyA = bOnlyA && line == "aaaaaaa";
                bOnlyB = bOnlyB && line == "bbbbbbb";
                bClean = bClean && line.size() <= 7 &&
                         line.find_first_not_of("ab") == std::string_view::npos;
            }
            if (bReplace)
                EXPECT_TRUE((bOnlyA && nLines == 8192) || (bOnlyB && nLines == 4096))
                    << "replaced: a listing of " << nLines << " lines";
            else
                EXPECT_TRUE(bClean) << "rewritten in place: a listing of " << nLines << " lines";
        }
        bStop = true;
        writer.join();
    }
}
