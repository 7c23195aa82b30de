/*
 * Checks how an output file is resolved, written and committed without harm to the source or to an
 * older output. The calls follow one order: Resolve compares the target with the source, Open
 * prepares the writing, then the bytes come through Write or through the path given to an engine,
 * and Commit puts the result in place. Until Commit succeeds, the target keeps its old content or
 * stays absent. The fixture supplies a temporary folder with one source file in it.
 */
#include "app/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string ReadAll(const std::string& strPath)
{
    QFile file(QString::fromStdString(strPath));
    // An unreadable file gives an empty string, which differs from the contents the tests expect.
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

class OutputFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_strSource = Path("demo.cpp");
        Write(m_strSource, "int x;\n");
    }

    std::string Path(const char* pszName) const
    {
        return m_dir.filePath(QString::fromUtf8(pszName)).toStdString();
    }

    static void Write(const std::string& strPath, const std::string& strBytes)
    {
        QFile file(QString::fromStdString(strPath));
        // A failed assertion here returns from Write only; the calling test goes on, marked as
        // failed.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(strBytes.data(), static_cast<qint64>(strBytes.size()));
    }

    QTemporaryDir m_dir;
    std::string m_strSource;
};
} // namespace

TEST_F(OutputFileTest, TheSourceIsFoundWhateverTheSpelling)
{
    ASSERT_EQ(::symlink(m_strSource.c_str(), Path("link.cpp").c_str()), 0);
    // A hard link is a second name for the same file, with no link to follow, so comparing
    // resolved paths would not reveal it.
    ASSERT_EQ(::link(m_strSource.c_str(), Path("hard.cpp").c_str()), 0);
    // The folder must exist for "sub/../demo.cpp" to lead to the source.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("sub")));
    Write(Path("other.pdf"), "%PDF");
    struct CRow
    {
        std::string m_strOut;
        COutputFile::EResolve m_expected;
    };
    // The first five rows reach the source by different names. Then come another existing file and
    // a new one, both accepted, and two targets that name no file: a folder and an empty path.
    const CRow rows[] = {
        {m_strSource, COutputFile::EResolve::IsSource},
        {Path("link.cpp"), COutputFile::EResolve::IsSource},
        {Path("hard.cpp"), COutputFile::EResolve::IsSource},
        {Path("sub/../demo.cpp"), COutputFile::EResolve::IsSource},
        {Path("./demo.cpp"), COutputFile::EResolve::IsSource},
        {Path("other.pdf"), COutputFile::EResolve::Ok},
        {Path("new.pdf"), COutputFile::EResolve::Ok},
        {Path("sub/"), COutputFile::EResolve::Failed},
        {"", COutputFile::EResolve::Failed},
    };
    for (const CRow& row : rows)
    {
        COutputFile output;
        EXPECT_EQ(output.Resolve(row.m_strOut, m_strSource), row.m_expected) << row.m_strOut;
    }
    COutputFile output;
    EXPECT_EQ(output.Resolve(Path("link.cpp"), m_strSource), COutputFile::EResolve::IsSource);
    // The message quotes the path as the caller gave it, not the file the link leads to.
    EXPECT_EQ(output.ErrorText(), COutputFile::OutputIsSourceText(Path("link.cpp")));
    EXPECT_EQ(COutputFile::OutputIsSourceText("/a/demo.cpp"),
              "Le fichier de sortie « /a/demo.cpp » est le fichier source : Brevoli n'écrit "
              "jamais dans le fichier source.");
}

TEST_F(OutputFileTest, AnAbandonedOutputLeavesTheOldFile)
{
    const std::string strOut = Path("pages.txt");
    Write(strOut, "ancien");
    {
        COutputFile output;
        ASSERT_EQ(output.Resolve(strOut, m_strSource), COutputFile::EResolve::Ok);
        ASSERT_TRUE(output.Open());
        ASSERT_TRUE(output.Write("nouveau", 7));
        EXPECT_TRUE(output.ReplacesTarget());
        // Dropped without Commit, as when an export fails half-way.
    }
    EXPECT_EQ(ReadAll(strOut), "ancien");
    // The two files are demo.cpp and pages.txt; a temporary file left behind would be a third.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    COutputFile output;
    ASSERT_EQ(output.Resolve(strOut, m_strSource), COutputFile::EResolve::Ok);
    ASSERT_TRUE(output.Open());
    ASSERT_TRUE(output.Write("nouveau", 7));
    // A writer's closing mark that is missing fails the commit.
    EXPECT_FALSE(output.Commit("%%EOF"));
    EXPECT_EQ(ReadAll(strOut), "ancien");
    // The error text must say that the data was not written whole, not merely that the commit
    // failed.
    EXPECT_NE(output.ErrorText().find("pas pu être écrites en entier"), std::string::npos)
        << output.ErrorText();
}

TEST_F(OutputFileTest, AnEngineWritesThroughThePathItIsGiven)
{
    const std::string strOut = Path("pages.pdf");
    COutputFile output;
    ASSERT_EQ(output.Resolve(strOut, m_strSource), COutputFile::EResolve::Ok);
    ASSERT_TRUE(output.Open());
    const std::string strEngine = output.PathForEngine();
    ASSERT_FALSE(strEngine.empty());
    // Stands in for the engine: it opens the path by name and writes there without using the
    // COutputFile. A line end follows the closing mark, and Commit must still find the mark.
    Write(strEngine, "%PDF-1.4\n...\n%%EOF\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(strOut))) << "nothing before the commit";
    ASSERT_TRUE(output.Commit("%%EOF")) << output.ErrorText();
    EXPECT_EQ(ReadAll(strOut), "%PDF-1.4\n...\n%%EOF\n");
}
