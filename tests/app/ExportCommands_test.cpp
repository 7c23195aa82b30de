/*
 * Checks the text and PDF exports against a small paginated listing made in memory. The fixture
 * fills the document, attaches it to the layout and paginates; each test then exports into a
 * temporary folder and reads the result back. The text form is compared with the lines that page
 * composition draws on a recording surface, and the PDF is read with pdfinfo and pdftotext, which
 * must be installed. Page counts are taken from the fixture's layout, not written as numbers.
 */
#include "app/ExportCommands.h"

#include "core/listing/BrevoliDoc.h"
#include "core/paging/BrevoliLayout.h"
#include "core/settings/ProfileStore.h"
#include "support/core/GeneratedSources.h"
#include "support/core/RecordingSurface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

namespace
{
// Runs a program and returns its standard output; the exit code goes to *pExitCode.
QByteArray RunProgram(const QString& strProgram, const QStringList& args, int* pExitCode = nullptr,
                      const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(strProgram, args);
    // Waits up to two minutes (120000 ms); the output is read only after this wait.
    process.waitForFinished(120000);
    // An exit code has a meaning only after a normal exit, so a crash is given as -1.
    if (pExitCode != nullptr)
        *pExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

QByteArray ReadAll(const QString& strPath)
{
    QFile file(strPath);
    // A file that cannot be opened reads as empty, so the caller's checks on the content fail.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A paginated layout over a listing of 150 lines with explicit breaks, blank lines that open
// pages, a line that only begins with "////" and Windows-1252 bytes.
class ExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        std::string strBytes;
        for (int i = 1; i <= 150; ++i)
        {
            // Each seventh line (7, 14, ... 147) ends with the single byte E9, the Windows-1252
            // "é". The literal must close right after it, since a hex escape takes in the hex
            // digits that follow.
            strBytes += "ligne " + std::to_string(i) + (i % 7 == 0 ? " caf\xE9" : "") + "\n";
            if (i == 40)
                strBytes += "////\n";
            if (i == 90)
                strBytes += "////  suite\n";
        }
        m_doc.DeleteContents();
        m_doc.Serialize(CSourceText(strBytes));
        m_doc.SetTitle("essai.cpp");
        // The layout is given the address of m_doc, which is declared before it and so is
        // destroyed after it.
        m_layout.m_pDoc = &m_doc;
        m_layout.m_settings.m_nLinesPerPage = 45;
        m_layout.m_print.m_strDateTime = "vendredi 18 décembre 2026 09:36:28";
        // Comes last, because the page count depends on the listing and on the lines per page set
        // above.
        m_layout.Paginate();
    }

    // Returns the pages exactly as page composition draws their listing lines, in the text form.
    std::string LinesAsComposed()
    {
        std::string strText;
        for (int nPage = 1; nPage <= m_layout.m_pages.m_nPageCount; ++nPage)
        {
            // The form feed stands between pages, not after the last one: four pages give three.
            if (nPage > 1)
                strText += '\f';
            // A new surface for each page, so that TextOps holds the drawing of this page alone.
            CRecordingSurface surface;
            // The font is what tells listing lines from the rest of the page: below, only text
            // drawn in kFontCode is kept, so a header or footer in another font is left out.
            m_layout.m_print.m_fontCode = kFontCode;
            CPrintInfo info;
            info.m_nCurPage = nPage;
            m_layout.Composer().PrintPage(surface, info);
            for (const CDrawOp& op : surface.TextOps())
                if (op.m_font == kFontCode)
                    strText += DecodedLine(op.m_strText) + "\n"; // in UTF-8, as printed
        }
        return strText;
    }

    QString Path(const char* pszName) const { return m_dir.filePath(QString::fromLatin1(pszName)); }

    // The order of these members matters: m_layout is built from m_store, which must exist first.
    QTemporaryDir m_dir;
    CMemoryProfileStore m_store;
    CBrevoliDoc m_doc;
    CBrevoliLayout m_layout{m_store};
};
} // namespace

TEST_F(ExportTest, TextWithoutHeaderAndFooterIsExactlyTheComposedLines)
{
    ASSERT_GE(m_layout.m_pages.m_nPageCount, 4);
    // Without header and footer the file should hold listing lines only, which is what
    // LinesAsComposed returns.
    m_layout.m_settings.m_bHeader = 0;
    m_layout.m_settings.m_bFooter = 0;
    const QString strOut = Path("pages.txt");
    ASSERT_EQ(ExportText(m_layout, strOut.toStdString()), 0);
    const QByteArray text = ReadAll(strOut);
    EXPECT_EQ(text.toStdString(), LinesAsComposed());
    EXPECT_FALSE(text.contains("\n////\n")); // the marker opening a page is not printed
    EXPECT_TRUE(text.contains("////  suite\n"));
    EXPECT_TRUE(text.contains("ligne 7 caf\xC3\xA9\n")); // a Windows-1252 line in UTF-8
    // Counts the separators: one fewer than the pages, so there is none at the end of the file.
    EXPECT_EQ(text.count('\f'), m_layout.m_pages.m_nPageCount - 1);
}

TEST_F(ExportTest, TextPagesCarryHeaderRuleAndFooter)
{
    // Turns on the identification text, which must then close the header line.
    m_layout.m_settings.m_bIdentification = 1;
    m_layout.m_settings.m_strIdentification = "Ardo";
    const QString strOut = Path("pages.txt");
    ASSERT_EQ(ExportText(m_layout, strOut.toStdString()), 0);
    // The number of pieces is one more than the number of form feeds, so a feed after the last
    // page would make the size check below fail.
    const QList<QByteArray> pages = ReadAll(strOut).split('\f');
    ASSERT_EQ(pages.size(), m_layout.m_pages.m_nPageCount);
    for (int i = 0; i < pages.size(); ++i)
    {
        const QList<QByteArray> lines = pages[i].split('\n');
        // Header, rule, footer and the empty piece after the last line end make four; the checks
        // below index the list and rely on it.
        ASSERT_GE(lines.size(), 4);
        EXPECT_TRUE(lines[0].startsWith("essai.cpp ")) << i;
        EXPECT_TRUE(lines[0].contains("vendredi 18 décembre 2026 09:36:28")) << i;
        EXPECT_TRUE(lines[0].endsWith(" Ardo")) << i;
        EXPECT_EQ(lines[1], QByteArray(80, '-'));
        EXPECT_TRUE(lines.back().isEmpty()); // the page ends with a line end
        const QByteArray footer = "- Page " + QByteArray::number(i + 1) + " de " +
                                  QByteArray::number(m_layout.m_pages.m_nPageCount) + " -";
        // The last piece is empty, so the footer is the one before it. Spaces around the footer
        // are not checked.
        EXPECT_EQ(lines[lines.size() - 2].trimmed(), footer);
    }
}

TEST_F(ExportTest, FailedOutputLeavesNothingAndKeepsTheOldFile)
{
    // The folder "absent" does not exist: both exports must return 1 and must not create it.
    const std::string strMissing = Path("absent/pages.txt").toStdString();
    EXPECT_EQ(ExportText(m_layout, strMissing), 1);
    EXPECT_EQ(ExportPdf(m_layout, Path("absent/pages.pdf").toStdString()), 1);
    EXPECT_FALSE(QFileInfo::exists(Path("absent")));

    // A successful export replaces the old file whole, and leaves no temporary file beside it.
    const QString strOut = Path("pages.pdf");
    QFile old(strOut);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("ancien");
    old.close();
    ASSERT_EQ(ExportPdf(m_layout, strOut.toStdString()), 0);
    EXPECT_TRUE(ReadAll(strOut).startsWith("%PDF"));
    // Hidden files are listed too, so a temporary file whose name begins with a dot would also
    // show. The failed exports above must have left nothing here either.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"pages.pdf"});
}

TEST_F(ExportTest, PdfReadBackHasEveryPageWithHeaderFooterAndLines)
{
    const QString strOut = Path("pages.pdf");
    ASSERT_EQ(ExportPdf(m_layout, strOut.toStdString()), 0);
    const QByteArray info = RunProgram(QStringLiteral("pdfinfo"), {strOut});
    const QRegularExpression pagesLine(QStringLiteral("Pages:\\s+(\\d+)"));
    // If pdfinfo prints no page count, the capture is empty, toInt gives 0 and the check fails
    // with the output shown.
    EXPECT_EQ(pagesLine.match(QString::fromUtf8(info)).captured(1).toInt(),
              m_layout.m_pages.m_nPageCount)
        << info.toStdString();
    const QString strText = QString::fromUtf8(
        RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), strOut, "-"}));
    // pdftotext puts a form feed after the last page as well, which would leave an empty last
    // piece; empty parts are skipped so that the size is the page count.
    const QStringList pages = strText.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), m_layout.m_pages.m_nPageCount);
    for (int i = 0; i < pages.size(); ++i)
    {
        EXPECT_TRUE(pages[i].contains(QStringLiteral("essai.cpp"))) << i;
        EXPECT_TRUE(pages[i].contains(QStringLiteral(u"vendredi 18 décembre 2026 09:36:28"))) << i;
        EXPECT_TRUE(pages[i].contains(
            QStringLiteral("- Page %1 de %2 -").arg(i + 1).arg(m_layout.m_pages.m_nPageCount)))
            << i;
    }
    // The line end is part of the text sought, so that "ligne 10" cannot pass for "ligne 1".
    EXPECT_TRUE(pages[0].contains(QStringLiteral("ligne 1\n")));
    EXPECT_TRUE(strText.contains(QStringLiteral(u"ligne 7 café"))); // Windows-1252 decoded
    // The number of spaces may change when text is read back from a PDF, so one or more are
    // accepted.
    EXPECT_TRUE(strText.contains(QRegularExpression(QStringLiteral("////\\s+suite"))));
}
