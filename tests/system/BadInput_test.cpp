// Bad input of every kind a user can hand the program: odd files through the batch commands of
// the real program and through the window, files that change under the window, and settings
// edited by hand or kept where they cannot be written. Every row must end in a correct result
// or a clear French message, never a crash, a hang or a wrong page.
#include "app/qt/QtProfileStore.h"
#include "core/listing/BrevoliDoc.h"
#include "core/listing/SourceFile.h"
#include "core/paging/BrevoliLayout.h"
#include "core/settings/ProfileStore.h"
#include "support/core/RecordingSurface.h"
#include "support/core/ReferenceLoad.h"
#include "support/core/ReferencePaginate.h"
#include "support/core/ReferenceSummary.h"
#include "support/ui/AppFixture.h"
#include "support/ui/ModalDriver.h"
#include "support/ui/ProcessRun.h"
#include "support/ui/TempHome.h"
#include "ui/dialogs/AutoBreakDlg.h"
#include "ui/dialogs/Resource.h"
#include "ui/platform/DataExchange.h"
#include "ui/shell/BrevoliApp.h"
#include "ui/shell/BrevoliView.h"
#include "ui/shell/CommandIds.h"
#include "ui/shell/UserServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// Long enough for a slow sanitized build to read ten million lines, short enough to call a hang.
constexpr int kProcessTimeoutMs = 180000;
constexpr int kDefaultLimit = 66;

using CRun = CProcessRun;

// A home of its own for every test: the program's settings, the inputs, and the program run
// as a process with HOME and XDG_CONFIG_HOME pointing there.
class CBadInputHome : public CTempHome
{
public:
    // Runs the program with the given arguments, with no display and a config folder of strConfig
    // (this home's own by default).
    CRun Brevoli(const QStringList& args, const QString& strConfig = {}) const
    {
        return CTempHome::Brevoli(args, kProcessTimeoutMs, strConfig);
    }
};

// Returns a deterministic pseudo-random run of bytes, like an object file.
QByteArray BinaryBytes(int nSize)
{
    QByteArray bytes(nSize, '\0');
    std::uint32_t nState = 2463534242u;
    for (int i = 0; i < nSize; ++i)
    {
        nState ^= nState << 13;
        nState ^= nState >> 17;
        nState ^= nState << 5;
        bytes[i] = static_cast<char>(nState >> 24);
    }
    return bytes;
}

// What a batch run must give for a file and settings, worked out with the reference models of
// loading and pagination and the summary's texts written out, not with the program's own code.
struct CExpectedRun
{
    std::string m_strSummary; // what --summary prints
    int m_nPages = 0;
    long long m_nFormFeeds = 0; // form feeds inside the listing's lines
};

CExpectedRun Expected(const QString& strPath, const CLayoutSettings& settings)
{
    QFile file(strPath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << strPath.toStdString();
    const QByteArray bytes = file.readAll();
    const CReferenceListing listing =
        ReferenceLoad(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    const CReferencePages pages =
        ReferencePaginate(listing.m_lines, settings.m_nLinesPerPage, settings.m_nBreakMode);
    CExpectedRun expected;
    // The batch summary shows the identification's control characters as spaces, so that the
    // description keeps its lines.
    CLayoutSettings shown = settings;
    for (char& c : shown.m_strIdentification)
    {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    }
    CReferenceSummary summary = ReferenceSummary(pages, shown);
    summary.m_strLongLines =
        ReferenceLongLines(listing, ReferenceColumns(settings, listing.m_nTotalLines));
    expected.m_strSummary = summary.Printed();
    expected.m_nPages = pages.m_nPageCount;
    for (const std::string& line : listing.m_lines)
        expected.m_nFormFeeds += std::count(line.begin(), line.end(), '\f');
    return expected;
}

// Returns the settings as the program reads them from the store.
CLayoutSettings Loaded(CProfileStore& store)
{
    CLayoutSettings settings;
    LoadLayoutSettings(settings, store);
    return settings;
}

// The settings of an empty store.
const CLayoutSettings kDefaults;

// Checks what the window shows against the rules every page table and printed page obey:
// the table runs from 0 to the line count, never decreasing, with one page per break plus one,
// and no page, composed on a recording surface, draws more lines than the limit.
void ExpectSoundPages(const CBrevoliView& view)
{
    ASSERT_NE(view.m_layout.m_pDoc, nullptr);
    EXPECT_EQ(view.m_layout.LineCount(), view.m_layout.m_pDoc->m_lines.GetSize());
    ASSERT_EQ(view.m_layout.m_pages.m_nPageCount,
              view.m_layout.m_pages.m_nSpecifiedBreaks + view.m_layout.m_pages.m_nAddedBreaks + 1);
    ASSERT_GE(view.m_layout.m_pages.m_pageStart.size(),
              static_cast<std::size_t>(view.m_layout.m_pages.m_nPageCount) + 1);
    EXPECT_EQ(view.m_layout.m_pages.m_pageStart[0], 0);
    EXPECT_EQ(view.m_layout.m_pages
                  .m_pageStart[static_cast<std::size_t>(view.m_layout.m_pages.m_nPageCount)],
              view.m_layout.LineCount());
    EXPECT_TRUE(std::is_sorted(view.m_layout.m_pages.m_pageStart.begin(),
                               view.m_layout.m_pages.m_pageStart.begin() +
                                   view.m_layout.m_pages.m_nPageCount + 1));
    EXPECT_GE(view.m_layout.m_settings.m_nLinesPerPage, 1);

    // Composing every page of a long listing takes long under the sanitizers: the first, the
    // second, a middle one and the last show the rule as well.
    std::vector<int> pages = {1, 2, view.m_layout.m_pages.m_nPageCount / 2,
                              view.m_layout.m_pages.m_nPageCount};
    for (int nPage : pages)
    {
        if (nPage < 1 || nPage > view.m_layout.m_pages.m_nPageCount)
            continue;
        CRecordingSurface dc;
        CPrintInfo info;
        info.m_nCurPage = nPage;
        info.m_nMaxPage = view.m_layout.m_pages.m_nPageCount;
        view.m_layout.Composer().PrintPage(dc, info);
        int nLines = 0;
        for (const CDrawOp& op : dc.TextOps())
        {
            if (op.m_font == view.m_layout.m_print.m_fontCode)
            {
                ++nLines;
                EXPECT_LE(op.y, info.m_rectDraw.top) << "page " << nPage;
                EXPECT_GE(op.y, info.m_rectDraw.bottom) << "page " << nPage;
            }
        }
        EXPECT_LE(nLines, view.m_layout.m_settings.m_nLinesPerPage) << "page " << nPage;
    }
}

// ---------------------------------------------------------------------------------------------
// Odd files.

struct CFileCase
{
    const char* m_szName;
    // Makes the input in the home and returns its path.
    std::function<QString(const CBadInputHome&)> m_fMake;
    EOpenError m_error; // what opening it gives
    int m_nPages;       // pages it must give with the default settings; -1: as worked out here
    bool m_bNeedsUnprivileged = false;
    // 151,516 pages of PDF take minutes to write: a sound result, but not for every test run.
    bool m_bPdf = true;
};

const CFileCase kFileCases[] = {
    {"BinaryFile",
     [](const CBadInputHome& h)
     { return h.Write(QStringLiteral("object.o"), BinaryBytes(1 << 20)); },
     EOpenError::None, -1},
    {"NulBytes",
     [](const CBadInputHome& h)
     { return h.Write(QStringLiteral("zeros.cpp"), QByteArray(1 << 20, '\0')); },
     EOpenError::None, 1},
    {"InvalidUtf8",
     [](const CBadInputHome& h)
     {
         return h.Write(QStringLiteral("latin.cpp"),
                        QByteArray("// r\xe9sum\xe9 \xff\xfe\n\xc3\x28 x;\n\xe2\x82\n\xf0\x9f\x98\n"
                                   "int caf\xc3\xa9 = 1;\n"));
     },
     EOpenError::None, 1},
    {"CarriageReturnsOnly",
     [](const CBadInputHome& h)
     { return h.Write(QStringLiteral("mac.cpp"), QByteArray("line\r").repeated(200)); },
     EOpenError::None, 4},
    {"SingleLineOf50MB",
     [](const CBadInputHome& h)
     { return h.Write(QStringLiteral("oneline.cpp"), QByteArray(50 * 1000 * 1000, 'x')); },
     EOpenError::None, 1},
    {"TenMillionLines",
     [](const CBadInputHome& h)
     { return h.Write(QStringLiteral("huge.cpp"), QByteArray("x;\n").repeated(10000000)); },
     // 66 lines on each page, no banner to break before.
     EOpenError::None, (10000000 + kDefaultLimit - 1) / kDefaultLimit, false, false},
    {"EmptyFile",
     [](const CBadInputHome& h) { return h.Write(QStringLiteral("empty.cpp"), QByteArray()); },
     EOpenError::None, 1},
    {"Directory",
     [](const CBadInputHome& h)
     {
         const QString strPath = h.Path(QStringLiteral("folder.cpp"));
         QDir().mkpath(strPath);
         return strPath;
     },
     EOpenError::Directory, 0},
    {"MissingFile", [](const CBadInputHome& h) { return h.Path(QStringLiteral("gone.cpp")); },
     EOpenError::NotFound, 0},
    {"UnreadableFile",
     [](const CBadInputHome& h)
     {
         const QString strPath = h.Write(QStringLiteral("secret.cpp"), "int x;\n");
         ::chmod(QFile::encodeName(strPath).constData(), 0);
         return strPath;
     },
     EOpenError::AccessDenied, 0, true},
};

void PrintTo(const CFileCase& row, std::ostream* pOut)
{
    *pOut << row.m_szName;
}

class BadInputFile : public ::testing::TestWithParam<CFileCase>
{
protected:
    void SetUp() override
    {
        if (GetParam().m_bNeedsUnprivileged && ::geteuid() == 0)
            GTEST_SKIP() << "running as root, which reads a file whatever its permissions";
        m_strPath = GetParam().m_fMake(m_home);
    }

    CBadInputHome m_home;
    QString m_strPath;
};

TEST_P(BadInputFile, SummaryCommand)
{
    const CFileCase& row = GetParam();
    const CRun run = m_home.Brevoli({QStringLiteral("--summary"), m_strPath});
    ASSERT_TRUE(run.m_bFinished) << "the program hung";
    if (row.m_error != EOpenError::None)
    {
        EXPECT_EQ(run.m_nExitCode, 1) << run.m_strErr;
        EXPECT_EQ(run.m_strErr, FormatOpenError(row.m_error, m_strPath.toStdString()) + '\n');
        EXPECT_EQ(run.m_strOut, "");
        return;
    }
    ASSERT_EQ(run.m_nExitCode, 0) << run.m_strErr;
    const CExpectedRun expected = Expected(m_strPath, kDefaults);
    EXPECT_EQ(run.m_strOut, expected.m_strSummary);
    if (row.m_nPages >= 0)
    {
        EXPECT_EQ(expected.m_nPages, row.m_nPages);
    }
}

// The exports write every page, or nothing and a French message.
TEST_P(BadInputFile, TextAndPdfExports)
{
    const CFileCase& row = GetParam();
    for (const char* pszCommand : {"--text", "--pdf"})
    {
        const bool bPdf = std::string(pszCommand) == "--pdf";
        if (bPdf && !row.m_bPdf)
            continue;
        const QString strOut =
            m_home.Path(bPdf ? QStringLiteral("out.pdf") : QStringLiteral("out.txt"));
        QFile::remove(strOut);
        const CRun run = m_home.Brevoli({QString::fromLatin1(pszCommand), strOut, m_strPath});
        ASSERT_TRUE(run.m_bFinished) << pszCommand << ": the program hung";
        if (row.m_error != EOpenError::None)
        {
            EXPECT_EQ(run.m_nExitCode, 1) << pszCommand;
            EXPECT_EQ(run.m_strErr, FormatOpenError(row.m_error, m_strPath.toStdString()) + '\n')
                << pszCommand;
            EXPECT_FALSE(QFileInfo::exists(strOut)) << pszCommand;
            continue;
        }
        ASSERT_EQ(run.m_nExitCode, 0) << pszCommand << ": " << run.m_strErr;
        const CExpectedRun expected = Expected(m_strPath, kDefaults);
        const int nPages = expected.m_nPages;
        const long long nSourceFeeds = expected.m_nFormFeeds;
        QFile out(strOut);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly)) << pszCommand;
        if (bPdf)
        {
            // One PDF page object for each page of the listing.
            const QByteArray pdf = out.readAll();
            EXPECT_TRUE(pdf.startsWith("%PDF-"));
            EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") +
                          pdf.count("/Type /Page>") + pdf.count("/Type /Page "),
                      nPages);
        }
        else
        {
            // Pages after the first begin with a form feed; the lines keep their bytes, form
            // feeds of the source included.
            qint64 nFeeds = 0;
            while (!out.atEnd())
                nFeeds += out.read(1 << 20).count('\f');
            EXPECT_EQ(nFeeds, nPages - 1 + nSourceFeeds);
        }
    }
}

TEST_P(BadInputFile, OpenedInTheWindow)
{
    const CFileCase& row = GetParam();
    const QString strGood = m_home.Write(QStringLiteral("good.cpp"), "int a;\n\nint b;\n");
    CRecordingServices services;
    CMemoryProfileStore store;
    CBrevoliApp app(services, &store);
    ASSERT_TRUE(app.InitInstance({strGood}));
    CBrevoliView* pView = app.View();
    ASSERT_NE(pView, nullptr);

    CBrevoliDoc* pDoc = app.OpenDocumentFile(m_strPath);
    if (row.m_error != EOpenError::None)
    {
        EXPECT_EQ(pDoc, nullptr);
        const QFileInfo info(m_strPath);
        const QString strShown =
            info.canonicalFilePath().isEmpty() ? info.absoluteFilePath() : info.canonicalFilePath();
        EXPECT_EQ(services.m_messages, QStringList{QString::fromStdString(
                                           FormatOpenError(row.m_error, strShown.toStdString()))});
        // The listing on display stays as it was.
        EXPECT_EQ(app.Document()->GetTitle(), "good.cpp");
        EXPECT_EQ(pView->m_layout.LineCount(), 3);
    }
    else
    {
        ASSERT_NE(pDoc, nullptr);
        EXPECT_TRUE(services.m_messages.isEmpty()) << services.m_messages.join('|').toStdString();
        if (row.m_nPages >= 0)
        {
            EXPECT_EQ(pView->m_layout.m_pages.m_nPageCount, row.m_nPages);
        }
    }
    ExpectSoundPages(*pView);
}

INSTANTIATE_TEST_SUITE_P(Rows, BadInputFile, ::testing::ValuesIn(kFileCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.m_szName); });

// ---------------------------------------------------------------------------------------------
// Files that change while they are shown, reloaded by the filter's toggle.

class BadInputChangedFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string strSource = "#include <stdio.h>\n\n";
        for (int i = 0; i < 40; ++i)
        {
            const std::string strN = std::to_string(i);
            strSource += "int CDemo::F" + strN + "()\n{\n    return " + strN + ";\n}\n\n";
        }
        strSource += "int main()\n    {\n    return 0;\n    }\n";
        m_strPath = m_home.Write(QStringLiteral("demo.cpp"), QByteArray::fromStdString(strSource));
        ASSERT_TRUE(m_app.InitInstance({m_strPath}));
        m_pView = m_app.View();
        ASSERT_NE(m_pView, nullptr);
        m_nFullLines = m_pView->m_layout.LineCount();

        m_pView->OmitUnmodifiedFunctions();
        ASSERT_FALSE(m_pView->m_layout.m_bUnfiltered);
        m_nFilteredLines = m_pView->m_layout.LineCount();
        ASSERT_LT(m_nFilteredLines, m_nFullLines);
    }

    CBadInputHome m_home;
    CRecordingServices m_services;
    CMemoryProfileStore m_store;
    CBrevoliApp m_app{m_services, &m_store};
    CBrevoliView* m_pView = nullptr;
    QString m_strPath;
    int m_nFullLines = 0;
    int m_nFilteredLines = 0;
};

TEST_F(BadInputChangedFile, DeletedThenToggledKeepsTheFilteredListingAndSaysWhy)
{
    ASSERT_TRUE(QFile::remove(m_strPath));
    m_pView->OmitUnmodifiedFunctions();

    EXPECT_EQ(m_services.m_messages, QStringList{QString::fromStdString(FormatOpenError(
                                         EOpenError::NotFound, m_strPath.toStdString()))});
    EXPECT_FALSE(m_pView->m_layout.m_bUnfiltered);
    EXPECT_TRUE(m_pView->IsCommandChecked(ID_FILE_OMIT_UNMODIFIED));
    EXPECT_EQ(m_pView->m_layout.LineCount(), m_nFilteredLines);
    ExpectSoundPages(*m_pView);

    // Once the file is back, choosing the command again restores every line.
    m_home.Write(QStringLiteral("demo.cpp"), "int a;\n");
    m_pView->OmitUnmodifiedFunctions();
    EXPECT_TRUE(m_pView->m_layout.m_bUnfiltered);
    EXPECT_EQ(m_pView->m_layout.LineCount(), 1);
    ExpectSoundPages(*m_pView);
}

TEST_F(BadInputChangedFile, TruncatedThenToggledShowsWhatIsLeft)
{
    for (const QByteArray& bytes : {QByteArray("int CDemo::F()\n{\n"), QByteArray()})
    {
        QFile file(m_strPath);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(bytes.size()));
        file.write(bytes);
        file.close();
        // Filtered, the toggle reads the file again.
        if (m_pView->m_layout.m_bUnfiltered)
            m_pView->OmitUnmodifiedFunctions();
        ASSERT_FALSE(m_pView->m_layout.m_bUnfiltered);
        m_pView->OmitUnmodifiedFunctions();

        EXPECT_TRUE(m_services.m_messages.isEmpty());
        EXPECT_TRUE(m_pView->m_layout.m_bUnfiltered);
        EXPECT_EQ(m_pView->m_layout.LineCount(), bytes.isEmpty() ? 0 : 2);
        ExpectSoundPages(*m_pView);
    }
}

// ---------------------------------------------------------------------------------------------
// Settings edited by hand.

// Returns the group line QSettings writes for the section "Paramètres" in an INI file, found
// by letting QSettings write one: a person editing the file copies what is there.
QString SettingsGroupLine(const CBadInputHome& home)
{
    const QString strProbe = home.Path(QStringLiteral("probe.ini"));
    {
        QSettings settings(strProbe, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Paramètres/LignesParPage"), 66);
    }
    QFile file(strProbe);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QString strLine = QString::fromUtf8(file.readLine()).trimmed();
    EXPECT_TRUE(strLine.startsWith(QLatin1Char('[')) && strLine.endsWith(QLatin1Char(']')))
        << strLine.toStdString();
    return strLine;
}

struct CSettingsCase
{
    const char* m_szName;
    const char* m_szParameters;     // lines under [Paramètres]
    const char* m_szIdentification; // lines under [Identification]
    std::function<void(const CLayoutSettings&)> m_fExpect;
};

const std::string kLongId(10000, 'N');

const CSettingsCase kSettingsCases[] = {
    // The hand-edited file is the one the program reads.
    {"NominalLimitIsRead", "LignesParPage=50\n", "",
     [](const CLayoutSettings& s) { EXPECT_EQ(s.m_nLinesPerPage, 50); }},
    {"LinesPerPageZero", "LignesParPage=0\n", "",
     [](const CLayoutSettings& s) { EXPECT_EQ(s.m_nLinesPerPage, kDefaultLimit); }},
    {"LinesPerPageNegative", "LignesParPage=-5\n", "",
     [](const CLayoutSettings& s) { EXPECT_EQ(s.m_nLinesPerPage, kDefaultLimit); }},
    {"LinesPerPageHuge", "LignesParPage=100000\n", "",
     [](const CLayoutSettings& s)
     {
         EXPECT_GE(s.m_nLinesPerPage, 1);
         EXPECT_LE(s.m_nLinesPerPage, 1000);
     }},
    {"LinesPerPageNotANumber", "LignesParPage=soixante\n", "",
     [](const CLayoutSettings& s) { EXPECT_EQ(s.m_nLinesPerPage, kDefaultLimit); }},
    {"BindingSeven", "Reliure=7\n", "",
     [](const CLayoutSettings& s)
     {
         EXPECT_GE(s.m_nBinding, BINDING_NONE);
         EXPECT_LE(s.m_nBinding, BINDING_INSIDE);
     }},
    {"FlagsAllOnesUnsigned", "EntetePied=4294967295\n", "",
     [](const CLayoutSettings& s)
     {
         EXPECT_EQ(s.m_bHeader, 1);
         EXPECT_EQ(s.m_bFooter, 1);
         EXPECT_EQ(s.m_bIdentification, 0); // no identification text to show
         EXPECT_EQ(s.m_nBreakMode, BREAK_BLANK_OR_STAR);
     }},
    {"FlagsAllOnesSigned", "EntetePied=-1\n", "IdUsager=Jean\n",
     [](const CLayoutSettings& s)
     {
         EXPECT_EQ(s.m_bIdentification, 1);
         EXPECT_EQ(s.m_nBreakMode, BREAK_BLANK_OR_STAR);
     }},
    {"FlagsWrittenInHex", "EntetePied=0xFFFFFFFF\n", "",
     [](const CLayoutSettings& s) { EXPECT_EQ(s.m_nBreakMode, BREAK_STAR_ONLY); }},
    {"IdentificationOf10000Characters", "", nullptr,
     [](const CLayoutSettings& s) { EXPECT_EQ(s.m_strIdentification, kLongId); }},
    {"IdentificationWithControlCharacters", "", "IdUsager=a\\tb\\x1\\x1b[31m\\nc\\0d\n",
     [](const CLayoutSettings& s) { EXPECT_EQ(s.m_bIdentification, 1); }},
};

void PrintTo(const CSettingsCase& row, std::ostream* pOut)
{
    *pOut << row.m_szName;
}

class BadSettings : public ::testing::TestWithParam<CSettingsCase>
{
protected:
    void SetUp() override
    {
        const CSettingsCase& row = GetParam();
        const std::string strId = row.m_szIdentification != nullptr ? row.m_szIdentification
                                                                    : "IdUsager=" + kLongId + "\n";
        m_settingsText = (SettingsGroupLine(m_home) + QStringLiteral("\n")).toUtf8() +
                         row.m_szParameters + "\n[Identification]\n" + strId.c_str();
        m_home.WriteSettings(m_settingsText);
        m_strSource = m_home.Write(QStringLiteral("listing.cpp"),
                                   QByteArray("/**** part\nint x;\n\n").repeated(150));
    }

    CBadInputHome m_home;
    QByteArray m_settingsText;
    QString m_strSource;
};

TEST_P(BadSettings, SummaryCommand)
{
    const CRun run = m_home.Brevoli({QStringLiteral("--summary"), m_strSource});
    ASSERT_TRUE(run.m_bFinished) << "the program hung";
    ASSERT_EQ(run.m_nExitCode, 0) << run.m_strErr;

    CQtProfileStore store(m_home.SettingsPath());
    const CLayoutSettings loaded = Loaded(store);
    GetParam().m_fExpect(loaded);
    EXPECT_EQ(run.m_strOut, Expected(m_strSource, loaded).m_strSummary);
    EXPECT_EQ(m_home.ReadSettings(), m_settingsText) << "a batch run never rewrites the settings";
}

TEST_P(BadSettings, TextExportKeepsOneHeaderLineAndEveryPage)
{
    const CRun run = m_home.Brevoli({QStringLiteral("--text"), QStringLiteral("-"), m_strSource});
    ASSERT_TRUE(run.m_bFinished) << "the program hung";
    ASSERT_EQ(run.m_nExitCode, 0) << run.m_strErr;

    CQtProfileStore store(m_home.SettingsPath());
    const CLayoutSettings loaded = Loaded(store);
    const int nPages = Expected(m_strSource, loaded).m_nPages;
    EXPECT_EQ(std::count(run.m_strOut.begin(), run.m_strOut.end(), '\f'), nPages - 1);
    ASSERT_EQ(loaded.m_bHeader, 1);
    // The header is one line, and the rule under it the second.
    const std::size_t nFirst = run.m_strOut.find('\n');
    ASSERT_NE(nFirst, std::string::npos);
    const std::size_t nSecond = run.m_strOut.find('\n', nFirst + 1);
    const std::string strRule = run.m_strOut.substr(nFirst + 1, nSecond - nFirst - 1);
    EXPECT_FALSE(strRule.empty());
    EXPECT_EQ(strRule.find_first_not_of('-'), std::string::npos) << strRule;
}

TEST_P(BadSettings, Window)
{
    CRecordingServices services;
    CQtProfileStore store(m_home.SettingsPath());
    CBrevoliApp app(services, &store);
    ASSERT_TRUE(app.InitInstance({m_strSource}));
    ASSERT_NE(app.View(), nullptr);
    GetParam().m_fExpect(app.View()->m_layout.m_settings);
    EXPECT_TRUE(services.m_messages.isEmpty());
    ExpectSoundPages(*app.View());
}

INSTANTIATE_TEST_SUITE_P(Rows, BadSettings, ::testing::ValuesIn(kSettingsCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.m_szName); });

// A settings location that cannot be written: a file stands where the folder should be, which
// even the superuser cannot write through.
class BadSettingsLocation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_strBlocked = m_home.Write(QStringLiteral("blocked"), "not a folder\n");
        m_strSource = m_home.Write(QStringLiteral("listing.cpp"),
                                   QByteArray("int x;\n\n/**** part\n").repeated(100));
    }

    CBadInputHome m_home;
    QString m_strBlocked;
    QString m_strSource;
};

TEST_F(BadSettingsLocation, SummaryCommandRunsWithTheDefaults)
{
    const CRun run = m_home.Brevoli({QStringLiteral("--summary"), m_strSource}, m_strBlocked);
    ASSERT_TRUE(run.m_bFinished) << "the program hung";
    ASSERT_EQ(run.m_nExitCode, 0) << run.m_strErr;
    EXPECT_EQ(run.m_strOut, Expected(m_strSource, kDefaults).m_strSummary);
}

TEST_F(BadSettingsLocation, AChangeInTheWindowHoldsForTheRunWithoutComplaint)
{
    CRecordingServices services;
    CQtProfileStore store(m_strBlocked + QStringLiteral("/Logiciels Ardo/Brevoli.conf"));
    CBrevoliApp app(services, &store);
    ASSERT_TRUE(app.InitInstance({m_strSource}));
    CBrevoliView* pView = app.View();
    ASSERT_NE(pView, nullptr);
    const std::vector<int> pagesBefore = pView->m_layout.m_pages.m_pageStart;

    auto pRan = OnNextModal(
        [](QWidget* pModal)
        {
            auto* pButton =
                pModal->findChild<QRadioButton*>(QStringLiteral("IDC_%1").arg(IDC_BREAK_ANYWHERE));
            auto* pOk = pModal->findChild<QPushButton*>(QStringLiteral("IDC_%1").arg(IDOK));
            ASSERT_NE(pButton, nullptr);
            ASSERT_NE(pOk, nullptr);
            pButton->click();
            pOk->click();
        });
    pView->OnOptionsAutoBreaks();
    ASSERT_TRUE(pRan->Ran()) << "the dialog never ran";

    // The store refused the write; the new mode still paginates the listing for this run.
    EXPECT_EQ(pView->m_layout.m_settings.m_nBreakMode, BREAK_ANYWHERE);
    EXPECT_NE(pView->m_layout.m_pages.m_pageStart, pagesBefore);
    EXPECT_TRUE(services.m_messages.isEmpty());
    EXPECT_TRUE(QFileInfo(m_strBlocked).isFile());
    ExpectSoundPages(*pView);
}
} // namespace
