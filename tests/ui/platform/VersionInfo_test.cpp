/*
 * Checks that the product version is found in a version block and read back from a file on disk.
 * The ParseVersionBlock cases pass byte strings straight in, while the ReadFileProductVersion ones
 * go through real files, mostly made in a CTempDir, and so cover finding the block as well. A
 * version that is absent is nullopt, which is not the same as a version that is present and empty.
 * Windows reads a version resource and the other platforms a named ELF section; each side ends by
 * comparing a real binary with BREVOLI_VERSION_STRING.
 */
#include "app/Version.h"
#include "ui/platform/VersionInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include "support/ui/ElfFixture.h"
#endif

namespace
{
namespace fs = std::filesystem;

// The length is spelled out because the NUL is part of the marker: 19 characters and the NUL make
// 20. Built from the literal alone, the string would stop before it.
const std::string kMarker("BREVOLI-VERSIONINFO\0", 20);

// A fresh folder under the system's temporary folder, removed with everything in it.
class CTempDir
{
public:
    CTempDir()
    {
        std::random_device random;
        // create_directory returns false when the name is taken, so another number is drawn until
        // the folder is a new one. The destructor deletes it whole and must not meet somebody
        // else's files.
        do
            m_path = fs::temp_directory_path() / ("brevoli-version-" + std::to_string(random()));
        while (!fs::create_directory(m_path));
    }
    ~CTempDir()
    {
        // With an error code, a failed removal is not thrown; an exception leaving a destructor
        // would end the test program.
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    fs::path Write(const char* pszName, const std::string& strBytes) const
    {
        const fs::path path = m_path / pszName;
        // The unnamed stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(path, std::ios::binary) << strBytes;
        return path;
    }
    fs::path m_path;
};

TEST(ParseVersionBlock, ProductVersionOfACompleteBlockOnly)
{
    struct CCase
    {
        const char* m_pszIntent;
        std::string m_strBytes;
        std::optional<std::string> m_expected;
    };
    // The lengths count embedded NULs. In the first case 14 bytes for the FileVersion entry, 26
    // for ProductVersion and 1 for the closing NUL make 41.
    const CCase cases[] = {
        {"nominal: after another entry",
         kMarker + std::string("FileVersion=9\0ProductVersion=2, 4, 0, 0\0\0", 41), "2, 4, 0, 0"},
        {"one character", kMarker + std::string("ProductVersion=3\0", 17), "3"},
        {"empty value", kMarker + std::string("ProductVersion=\0", 16), ""},
        {"no ProductVersion", kMarker + std::string("FileVersion=2\0\0", 15), std::nullopt},
        {"an entry without = ends the block",
         kMarker + std::string("ProductVersion\0ProductVersion=2\0", 32), std::nullopt},
        {"entry cut off by the end", kMarker + "ProductVersion=2, 4", std::nullopt},
        {"marker without its NUL", "BREVOLI-VERSIONINFOProductVersion=2", std::nullopt},
        {"marker alone", kMarker, std::nullopt},
        {"bytes before the marker", "x" + kMarker + std::string("ProductVersion=2\0", 17),
         std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszIntent);
        EXPECT_EQ(ParseVersionBlock(c.m_strBytes), c.m_expected);
    }
}

TEST(ReadFileProductVersion, NothingForAMissingOrPlainFile)
{
    CTempDir dir;
    EXPECT_EQ(ReadFileProductVersion(dir.m_path / "absent"), std::nullopt);
    EXPECT_EQ(ReadFileProductVersion(dir.Write("plain", "just bytes")), std::nullopt);
    EXPECT_EQ(ReadFileProductVersion(dir.Write("empty", "")), std::nullopt);
    EXPECT_EQ(ReadFileProductVersion(dir.m_path), std::nullopt);
}

#ifdef _WIN32
TEST(ReadFileProductVersion, TheProgramsVersionResource)
{
    wchar_t szPath[MAX_PATH * 4] = {};
    // A null module means the running test program, so its own resource is read; 0 would mean
    // failure.
    ASSERT_GT(::GetModuleFileNameW(nullptr, szPath, MAX_PATH * 4), 0u);
    EXPECT_EQ(ReadFileProductVersion(fs::path(szPath)), std::string(BREVOLI_VERSION_STRING));
}
#else
TEST(ReadFileProductVersion, FromTheVersionSectionOfAnElfFile)
{
    CTempDir dir;
    const std::string block = kMarker + std::string("ProductVersion=7, 1, 0, 0\0\0", 27);
    struct CCase
    {
        const char* m_pszIntent;
        std::string m_strBytes;
        std::optional<std::string> m_expected;
    };
    // Each case after the first spoils one thing about a file that would otherwise give 7, 1, 0,
    // 0. The cut at 40 bytes falls inside the header of either ELF class, 52 bytes long for 32
    // bits and 64 for 64 bits.
    const CCase cases[] = {
        {"nominal: the block in its section", ElfWithSection("brevoli_version", block),
         "7, 1, 0, 0"},
        {"the block in a section of another name", ElfWithSection(".rodata", block), std::nullopt},
        {"a name that only begins like it", ElfWithSection("brevoli_version2", block),
         std::nullopt},
        {"the section holds no block", ElfWithSection("brevoli_version", "junk"), std::nullopt},
        {"the section runs past the end of the file",
         ElfWithSection("brevoli_version", block, ESectionSize::PastTheEnd), std::nullopt},
        {"the section claims a gigabyte",
         ElfWithSection("brevoli_version", block, ESectionSize::Gigabyte), std::nullopt},
        {"the file ends inside the ELF header",
         ElfWithSection("brevoli_version", block).substr(0, 40), std::nullopt},
        {"a block outside any ELF file", block, std::nullopt},
    };
    int nCase = 0;
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.m_pszIntent);
        const std::string strName = "case" + std::to_string(++nCase);
        EXPECT_EQ(ReadFileProductVersion(dir.Write(strName.c_str(), c.m_strBytes)), c.m_expected);
    }
}

TEST(ReadFileProductVersion, TheProgramCarriesItsBlockInItsSection)
{
    EXPECT_EQ(ReadFileProductVersion(BREVOLI_BINARY), std::string(BREVOLI_VERSION_STRING));
}
#endif
} // namespace
