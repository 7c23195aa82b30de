/*
 * Finds the product version stored inside a program file. On Windows it asks the version resource;
 * elsewhere it checks the ELF identification, picks the 32- or 64-bit layout, finds the named
 * section through the section headers and hands its bytes to ParseVersionBlock. A failed check or
 * short read at any stage ends in an empty optional, so callers need handle only that one outcome.
 */
#include "ui/platform/VersionInfo.h"

#include "VersionStrings.h"
#include "app/Version.h"

#include <string_view>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cwchar>
#include <vector>
#else
#include <elf.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#endif

namespace
{
constexpr std::string_view kVersionMarker = "BREVOLI-VERSIONINFO";
constexpr std::string_view kProductVersionKey = "ProductVersion";

#ifndef _WIN32
// The section that holds the program's version block (platform/VersionBlock.cpp).
constexpr const char kSectionName[] = "brevoli_version";

// A damaged file must not make the about box read much: the block is a few hundred bytes, and
// the section headers of a program a few kilobytes.
constexpr std::uint64_t kMaxSectionSize = 64 * 1024;
constexpr std::uint64_t kMaxSectionHeaders = 4096;

bool ReadAt(std::ifstream& file, std::uint64_t nOffset, void* pBuffer, std::size_t nSize)
{
    // An earlier read that ran past the end leaves the stream's error flags set, and the next read
    // would then fail wherever it started.
    file.clear();
    file.seekg(static_cast<std::streamoff>(nOffset));
    file.read(static_cast<char*>(pBuffer), static_cast<std::streamsize>(nSize));
    return file.gcount() == static_cast<std::streamsize>(nSize);
}

// Returns the bytes of the section named kSectionName, read through the section headers of an
// ELF file of one class (32 or 64 bits) in the machine's own byte order.
template <typename TEhdr, typename TShdr>
std::optional<std::string> ReadVersionSection(std::ifstream& file)
{
    TEhdr header;
    // The headers are copied raw into TShdr, so the file's entry size must equal the struct's. The
    // count is bounded before it sizes the buffer, and the index of the name table must fall
    // inside the table.
    if (!ReadAt(file, 0, &header, sizeof header) || header.e_shentsize != sizeof(TShdr) ||
        header.e_shnum == 0 || header.e_shnum > kMaxSectionHeaders ||
        header.e_shstrndx >= header.e_shnum)
        return std::nullopt;
    std::string sections(std::size_t{header.e_shnum} * sizeof(TShdr), '\0');
    if (!ReadAt(file, header.e_shoff, sections.data(), sections.size()))
        return std::nullopt;
    auto section = [&](std::size_t nIndex)
    {
        TShdr entry;
        // Copying avoids reading a TShdr in place from a character buffer that promises no
        // alignment for it.
        std::memcpy(&entry, sections.data() + nIndex * sizeof(TShdr), sizeof entry);
        return entry;
    };
    auto contents = [&](const TShdr& entry) -> std::optional<std::string>
    {
        // A NOBITS section takes no space in the file, so its offset leads to no bytes of its own.
        // The size is checked before the allocation; the limit holds for the name table as well as
        // the version section.
        if (entry.sh_type == SHT_NOBITS || entry.sh_size > kMaxSectionSize)
            return std::nullopt;
        std::string bytes(static_cast<std::size_t>(entry.sh_size), '\0');
        if (!ReadAt(file, entry.sh_offset, bytes.data(), bytes.size()))
            return std::nullopt;
        return bytes;
    };
    const std::optional<std::string> names = contents(section(header.e_shstrndx));
    if (!names)
        return std::nullopt;
    for (std::size_t nIndex = 0; nIndex < header.e_shnum; ++nIndex)
    {
        const TShdr entry = section(nIndex);
        // The offset is checked against the table first, and c_str() ends the last name even if
        // the file does not. The compared length counts the terminating NUL, so a longer name that
        // merely begins with kSectionName does not match.
        if (entry.sh_name < names->size() &&
            std::strncmp(names->c_str() + entry.sh_name, kSectionName, sizeof kSectionName) == 0)
            return contents(entry);
    }
    return std::nullopt;
}
#endif
} // namespace

std::optional<std::string> ParseVersionBlock(std::string_view bytes)
{
    // The size test comes first because the last test reads the byte just after the marker, which
    // must be a NUL.
    if (bytes.size() <= kVersionMarker.size() ||
        bytes.substr(0, kVersionMarker.size()) != kVersionMarker ||
        bytes[kVersionMarker.size()] != '\0')
        return std::nullopt;
    std::size_t nPos = kVersionMarker.size() + 1;
    while (nPos < bytes.size())
    {
        // An entry without its closing NUL is treated as cut off and gives nothing, even if its
        // key matches.
        const std::size_t nEnd = bytes.find('\0', nPos);
        if (nEnd == std::string_view::npos)
            return std::nullopt;
        const std::string_view entry = bytes.substr(nPos, nEnd - nPos);
        const std::size_t nEqual = entry.find('=');
        if (entry.empty() || nEqual == std::string_view::npos)
            return std::nullopt; // the block has ended
        // Only the first "=" divides key from value, so a value may contain more of them:
        // "ProductVersion=1.2=b" gives "1.2=b".
        if (entry.substr(0, nEqual) == kProductVersionKey)
            return std::string(entry.substr(nEqual + 1));
        nPos = nEnd + 1;
    }
    return std::nullopt;
}

std::optional<std::string> ReadFileProductVersion(const std::filesystem::path& path)
{
#ifdef _WIN32
    DWORD nHandle = 0;
    const DWORD nSize = ::GetFileVersionInfoSizeW(path.c_str(), &nHandle);
    if (nSize == 0)
        return std::nullopt;
    std::vector<char> block(nSize);
    if (!::GetFileVersionInfoW(path.c_str(), 0, nSize, block.data()))
        return std::nullopt;
    void* pValue = nullptr;
    UINT nChars = 0;
    // The value returned points into block, so it is converted to a string of its own before block
    // goes out of scope.
    if (!::VerQueryValueW(block.data(),
                          L"\\StringFileInfo\\" BREVOLI_VI_STRING_TABLE L"\\ProductVersion",
                          &pValue, &nChars) ||
        pValue == nullptr)
        return std::nullopt;
    const auto* pszValue = static_cast<const wchar_t*>(pValue);
    const int nWide = static_cast<int>(std::wcslen(pszValue));
    // The first call only measures the UTF-8 length and the second fills the buffer. Passing nWide
    // without the terminating NUL keeps that NUL out of the returned string.
    const int nBytes =
        ::WideCharToMultiByte(CP_UTF8, 0, pszValue, nWide, nullptr, 0, nullptr, nullptr);
    std::string strValue(static_cast<std::size_t>(nBytes), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, pszValue, nWide, strValue.data(), nBytes, nullptr, nullptr);
    return strValue;
#else
    std::ifstream file(path, std::ios::binary);
    unsigned char ident[EI_NIDENT] = {};
    if (!file || !ReadAt(file, 0, ident, sizeof ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0)
        return std::nullopt;
    const bool bLittle = std::endian::native == std::endian::little;
    // Header fields are used without swapping bytes, so a file of the other byte order is turned
    // away here before its sizes and offsets could be misread.
    if (ident[EI_DATA] != (bLittle ? ELFDATA2LSB : ELFDATA2MSB))
        return std::nullopt;
    // A class other than 32 or 64 bits leaves this empty and is answered like a file without the
    // section.
    std::optional<std::string> block;
    if (ident[EI_CLASS] == ELFCLASS64)
        block = ReadVersionSection<Elf64_Ehdr, Elf64_Shdr>(file);
    else if (ident[EI_CLASS] == ELFCLASS32)
        block = ReadVersionSection<Elf32_Ehdr, Elf32_Shdr>(file);
    if (!block)
        return std::nullopt;
    return ParseVersionBlock(*block);
#endif
}
