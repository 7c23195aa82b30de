#include "pdf/FontMatches.h"

#include "PdfTools.h"

#include "core/listing/BrevoliDoc.h"
#include "core/listing/SourceFile.h"
#include "core/paging/BrevoliLayout.h"
#include "core/settings/ProfileStore.h"
#include "pdf/PdfExport.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

const std::vector<std::string> kFamilies{"Courier New", "Times New Roman"};

void WriteFile(const fs::path& path, const std::string& strBytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << strBytes;
}

// Returns the file of the face fontconfig gives for a family under the current environment.
std::string MatchedFile(FcConfig* pConfig, const char* pszFamily)
{
    FcPattern* pPattern = FcNameParse(reinterpret_cast<const FcChar8*>(pszFamily));
    FcConfigSubstitute(pConfig, pPattern, FcMatchPattern);
    FcDefaultSubstitute(pPattern);
    FcResult result = FcResultNoMatch;
    FcPattern* pMatch = FcFontMatch(pConfig, pPattern, &result);
    FcPatternDestroy(pPattern);
    std::string strFile;
    FcChar8* pszFile = nullptr;
    if (pMatch != nullptr && FcPatternGetString(pMatch, FC_FILE, 0, &pszFile) == FcResultMatch)
        strFile = reinterpret_cast<const char*>(pszFile);
    if (pMatch != nullptr)
        FcPatternDestroy(pMatch);
    return strFile;
}

// Each test runs in a folder of its own, with a home, a cache folder and a fontconfig
// configuration of its own (the system's, plus a font folder of the test's); the environment
// is given back afterwards.
class FontMatchesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* pszName : {"FONTCONFIG_FILE", "HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                                    "XDG_DATA_HOME", "LANG", "LC_ALL"})
        {
            const char* pszValue = std::getenv(pszName);
            m_saved[pszName] =
                pszValue != nullptr ? std::optional<std::string>(pszValue) : std::nullopt;
        }
        const testing::TestInfo* pInfo = testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::temp_directory_path() / ("brevoli_matches_" + std::string(pInfo->name()) + "_" +
                                             std::to_string(::getpid()));
        fs::remove_all(m_dir);
        for (const char* pszFolder :
             {"home", "config", "cache", "data", "fonts", "fccache", "fcconf/conf.d"})
            fs::create_directories(m_dir / pszFolder);
        // The system's face for the listing, copied into the test's font folder, so that the
        // test may change a chosen face.
        FcConfig* pSystem = FcInitLoadConfigAndFonts();
        const std::string strMono = MatchedFile(pSystem, "Courier New");
        FcConfigDestroy(pSystem);
        ASSERT_FALSE(strMono.empty());
        m_face = m_dir / "fonts" / "copie.ttf";
        fs::copy_file(strMono, m_face);
        // The test's cache folder first, so that fontconfig writes nothing into the system's.
        m_config = m_dir / "fcconf" / "fonts.conf";
        WriteFile(
            m_config,
            "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
            "<fontconfig>\n<cachedir>" +
                (m_dir / "fccache").string() +
                "</cachedir>\n"
                "<include ignore_missing=\"no\">/etc/fonts/fonts.conf</include>\n"
                "<include ignore_missing=\"yes\">" +
                (m_dir / "fcconf" / "conf.d").string() +
                "</include>\n"
                "<include ignore_missing=\"yes\">" +
                (m_dir / "fcconf" / "local.conf").string() + "</include>\n<dir>" +
                (m_dir / "fonts").string() + "</dir>\n</fontconfig>\n");
        ::setenv("FONTCONFIG_FILE", m_config.c_str(), 1);
        ::setenv("HOME", (m_dir / "home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (m_dir / "cache").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (m_dir / "data").c_str(), 1);
        ::setenv("LANG", "fr_FR.UTF-8", 1);
        ::unsetenv("LC_ALL");
        m_record = m_dir / "cache" / "brevoli" / "font-matches";
    }

    void TearDown() override
    {
        for (const auto& [strName, value] : m_saved)
        {
            if (value)
                ::setenv(strName.c_str(), value->c_str(), 1);
            else
                ::unsetenv(strName.c_str());
        }
        std::error_code error;
        fs::remove_all(m_dir, error);
    }

    // Records the test's face for both families under the current configuration.
    bool Record(const std::vector<CFaceFile>& faces)
    {
        FcConfig* pConfig = FcInitLoadConfigAndFonts();
        const bool bWritten = WriteFontMatches(m_record.string(), pConfig, kFamilies, faces);
        FcConfigDestroy(pConfig);
        return bWritten;
    }

    std::vector<CFaceFile> TestFaces() const
    {
        return {{m_face.string(), 0}, {m_face.string(), 0}};
    }

    std::map<std::string, std::optional<std::string>> m_saved;
    fs::path m_dir;
    fs::path m_config; // the configuration fontconfig is told to read
    fs::path m_face;
    fs::path m_record;
};

TEST_F(FontMatchesTest, RecordIsInTheUsersCacheFolder)
{
    EXPECT_EQ(FontMatchesPath(), m_record.string());
    ::unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(FontMatchesPath(), (m_dir / "home" / ".cache" / "brevoli" / "font-matches").string());
    // A relative folder is no folder: nothing is remembered rather than something in the
    // working folder.
    ::setenv("XDG_CACHE_HOME", "cache", 1);
    ::setenv("HOME", "home", 1);
    EXPECT_EQ(FontMatchesPath(), "");
}

// The record gives back its faces until anything the choice depended on changes.
TEST_F(FontMatchesTest, RecordHoldsUntilWhatTheChoiceDependedOnChanges)
{
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"the configuration is edited",
         [&] { WriteFile(m_config, ReadFile(m_config) + "<!-- -->\n"); }},
        {"a file is added to an included folder",
         [&] { WriteFile(m_dir / "fcconf" / "conf.d" / "99-test.conf", "<fontconfig/>\n"); }},
        {"a file appears beside the configuration",
         [&] { WriteFile(m_dir / "fcconf" / "local.conf", "<fontconfig/>\n"); }},
        {"the user's configuration appears",
         [&]
         {
             fs::create_directories(m_dir / "config" / "fontconfig");
             WriteFile(m_dir / "config" / "fontconfig" / "fonts.conf", "<fontconfig/>\n");
         }},
        {"a font is added", [&] { fs::copy_file(m_face, m_dir / "fonts" / "autre.ttf"); }},
        {"the chosen face changes", [&] { WriteFile(m_face, ReadFile(m_face) + "x"); }},
        {"the locale changes", [] { ::setenv("LANG", "de_DE.UTF-8", 1); }},
        {"the user's fonts appear", [&] { fs::create_directories(m_dir / "data" / "fonts"); }},
    };
    for (const auto& [pszChange, change] : changes)
    {
        SCOPED_TRACE(pszChange);
        ::setenv("LANG", "fr_FR.UTF-8", 1);
        ASSERT_TRUE(Record(TestFaces()));
        const auto faces = ReadFontMatches(m_record.string(), kFamilies);
        ASSERT_TRUE(faces.has_value());
        EXPECT_EQ(*faces, TestFaces());
        // Asked for other families, the record is not theirs.
        EXPECT_FALSE(ReadFontMatches(m_record.string(), {"Courier New", "Arial"}).has_value());
        change();
        EXPECT_FALSE(ReadFontMatches(m_record.string(), kFamilies).has_value());
    }
}

// A record cut short, edited by hand or not one of ours is ignored, never trusted.
TEST_F(FontMatchesTest, DamagedRecordIsIgnored)
{
    ASSERT_TRUE(Record(TestFaces()));
    const std::string strGood = ReadFile(m_record);
    ASSERT_TRUE(ReadFontMatches(m_record.string(), kFamilies).has_value());
    const std::string strFaceLine =
        "face Courier%20New 0 " + m_face.string() + "\n"; // the first face's line
    ASSERT_NE(strGood.find(strFaceLine), std::string::npos);
    auto replaced = [&](const std::string& strOld, const std::string& strNew)
    {
        std::string strText = strGood;
        strText.replace(strText.find(strOld), strOld.size(), strNew);
        return strText;
    };
    const std::vector<std::pair<const char*, std::string>> records = {
        {"empty", ""},
        {"cut in the middle", strGood.substr(0, strGood.size() / 2)},
        {"without its end", strGood.substr(0, strGood.size() - 4)},
        {"without the last line end", strGood.substr(0, strGood.size() - 1)},
        {"another format", replaced("brevoli-font-matches 1", "brevoli-font-matches 2")},
        {"another fontconfig", replaced("fontconfig ", "fontconfig 1")},
        {"a path's state edited", replaced(" absent\n", " 1 2 3 4 5 6 7 8\n")},
        {"a bad escape", replaced("Courier%20New", "Courier%G0New")},
        {"an escape cut short", replaced(strFaceLine, "face Courier%2\n")},
        {"a negative index", replaced("Courier%20New 0 ", "Courier%20New -1 ")},
        {"an index that is not a number", replaced("Courier%20New 0 ", "Courier%20New 0x ")},
        {"an index too large", replaced("Courier%20New 0 ", "Courier%20New 99999999999 ")},
        {"a face whose file is not watched",
         replaced(strFaceLine, "face Courier%20New 0 /etc/passwd\n")},
        {"a face too many", replaced("end\n", strFaceLine + "end\n")},
        {"a face missing", replaced(strFaceLine, "")},
        {"an unknown line", replaced("end\n", "autre chose\nend\n")},
        {"binary bytes", std::string("\x00\xFF\x7F\n\x01", 5) + strGood},
        {"over a mebibyte", strGood + std::string(1 << 20, '\n')},
    };
    for (const auto& [pszCase, strRecord] : records)
    {
        SCOPED_TRACE(pszCase);
        WriteFile(m_record, strRecord);
        EXPECT_FALSE(ReadFontMatches(m_record.string(), kFamilies).has_value());
    }
    fs::remove(m_record);
    EXPECT_FALSE(ReadFontMatches(m_record.string(), kFamilies).has_value());
    fs::create_directory(m_record);
    EXPECT_FALSE(ReadFontMatches(m_record.string(), kFamilies).has_value());
}

// Writing the record replaces what stands at its place without writing through a link, and
// fails quietly where no folder can be made.
TEST_F(FontMatchesTest, WritingReplacesALinkAndFailsQuietly)
{
    const fs::path source = m_dir / "source.cpp";
    WriteFile(source, "int main() {}\n");
    fs::create_directories(m_record.parent_path());
    fs::create_symlink(source, m_record);
    ASSERT_TRUE(Record(TestFaces()));
    EXPECT_EQ(ReadFile(source), "int main() {}\n");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(m_record)));
    EXPECT_TRUE(ReadFontMatches(m_record.string(), kFamilies).has_value());
    // No temporary is left beside it.
    EXPECT_EQ(
        std::distance(fs::directory_iterator(m_record.parent_path()), fs::directory_iterator()), 1);

    // The folder is made, private, with the cache folder of a new account.
    fs::remove_all(m_dir / "cache");
    ASSERT_TRUE(Record(TestFaces()));
    EXPECT_EQ(fs::status(m_record.parent_path()).permissions() & fs::perms::all,
              fs::perms::owner_all);

    // A file where a folder should be.
    WriteFile(m_dir / "fichier", "");
    FcConfig* pConfig = FcInitLoadConfigAndFonts();
    EXPECT_FALSE(WriteFontMatches((m_dir / "fichier" / "brevoli" / "font-matches").string(),
                                  pConfig, kFamilies, TestFaces()));
    EXPECT_FALSE(WriteFontMatches("", pConfig, kFamilies, TestFaces()));
    FcConfigDestroy(pConfig);
}

// An export takes the faces of a record that still holds, and fontconfig's choice (which it
// then records) when the record no longer holds.
TEST_F(FontMatchesTest, ExportUsesTheRecordWhileItHolds)
{
    if (!HaveTool("pdffonts"))
        GTEST_SKIP() << "pdffonts is missing (scripts/install-deps.sh test installs it)";
    FcConfig* pConfig = FcInitLoadConfigAndFonts();
    const std::string strOther = MatchedFile(pConfig, "DejaVu Sans Mono");
    FcConfigDestroy(pConfig);
    if (strOther.find("DejaVuSansMono") == std::string::npos)
        GTEST_SKIP() << "DejaVu Sans Mono is missing";

    CMemoryProfileStore store;
    CBrevoliDoc doc;
    doc.Serialize(CSourceText("int main()\n{\n    return 0;\n}\n"));
    doc.SetTitle("a.cpp");
    CBrevoliLayout layout(store);
    layout.m_pDoc = &doc;
    layout.m_print.m_strDateTime = "vendredi 18 décembre 2026 09:36:28";
    layout.BuildSummary();
    CPdfExportOptions options;
    options.m_strCreator = "Brevoli";
    options.m_strFontMatches = m_record.string();
    const fs::path pdf = m_dir / "a.pdf";

    // The first export asks fontconfig and records its choice.
    ASSERT_EQ(WriteLayoutPdf(layout, pdf.string(), options), EPdfExportResult::Ok);
    EXPECT_NE(RunTool("pdffonts " + Quote(pdf)).find("LiberationMono"), std::string::npos)
        << RunTool("pdffonts " + Quote(pdf));
    const auto chosen = ReadFontMatches(m_record.string(), kFamilies);
    ASSERT_TRUE(chosen.has_value());

    // A record that names another face for the listing is followed while it holds...
    ASSERT_TRUE(Record({{strOther, 0}, (*chosen)[1]}));
    ASSERT_EQ(WriteLayoutPdf(layout, pdf.string(), options), EPdfExportResult::Ok);
    EXPECT_NE(RunTool("pdffonts " + Quote(pdf)).find("DejaVuSansMono"), std::string::npos)
        << RunTool("pdffonts " + Quote(pdf));

    // ... and once the configuration changes, fontconfig chooses again and is recorded.
    WriteFile(m_config, ReadFile(m_config) + "<!-- -->\n");
    ASSERT_EQ(WriteLayoutPdf(layout, pdf.string(), options), EPdfExportResult::Ok);
    EXPECT_NE(RunTool("pdffonts " + Quote(pdf)).find("LiberationMono"), std::string::npos)
        << RunTool("pdffonts " + Quote(pdf));
    const auto renewed = ReadFontMatches(m_record.string(), kFamilies);
    ASSERT_TRUE(renewed.has_value());
    EXPECT_EQ(*renewed, *chosen);

    // A record whose face can no longer be opened gives way to fontconfig too.
    ASSERT_TRUE(Record({{m_config.string(), 0}, (*chosen)[1]}));
    ASSERT_EQ(WriteLayoutPdf(layout, pdf.string(), options), EPdfExportResult::Ok);
    EXPECT_NE(RunTool("pdffonts " + Quote(pdf)).find("LiberationMono"), std::string::npos)
        << RunTool("pdffonts " + Quote(pdf));
}
} // namespace
