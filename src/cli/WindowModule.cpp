#include "cli/WindowModule.h"

#include "app/OutputFile.h"
#include "core/io/FileIo.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr std::string_view kCannotLoad = "brevoli : la fenêtre ne peut être chargée : ";
constexpr std::string_view kCannotLoadPrint = "brevoli : l'impression ne peut être chargée : ";
constexpr std::string_view kCannotLoadCompare =
    "brevoli : la comparaison avec une révision ne peut être chargée : ";
constexpr const char* kNoProgramPath = "le chemin du programme est introuvable";
constexpr const char* kMissing = "le fichier n'existe pas";
constexpr const char* kNotRegular = "ce n'est pas un fichier ordinaire";
constexpr const char* kNotElf = "ce n'est pas une bibliothèque partagée pour cette machine";
constexpr const char* kCutShort = "le fichier est incomplet";
constexpr const char* kNotFunction = "son point d'entrée n'est pas une fonction";

// Reads nSize bytes at nOffset; returns false when the file holds fewer.
bool ReadAt(int nFd, void* pData, std::size_t nSize, std::uint64_t nOffset)
{
    auto* pBytes = static_cast<char*>(pData);
    while (nSize > 0)
    {
        const ssize_t nRead = ::pread(nFd, pBytes, nSize, static_cast<off_t>(nOffset));
        if (nRead < 0 && errno == EINTR)
            continue;
        if (nRead <= 0)
            return false;
        pBytes += nRead;
        nSize -= static_cast<std::size_t>(nRead);
        nOffset += static_cast<std::uint64_t>(nRead);
    }
    return true;
}

// Returns true when nCount entries of nEntry bytes from nOffset lie within nFileSize bytes.
bool Within(std::uint64_t nOffset, std::uint64_t nCount, std::uint64_t nEntry,
            std::uint64_t nFileSize)
{
    if (nOffset > nFileSize)
        return false;
    return nEntry == 0 || nCount <= (nFileSize - nOffset) / nEntry;
}

// The program's own ELF header, placed by the linker at the start of its first segment: a module
// is of this machine when its class, byte order and machine match the program's.
extern "C" const ElfW(Ehdr) __ehdr_start [[gnu::weak, gnu::visibility("hidden")]];

// Returns true when the module's header names another machine than the program's: a library
// built for another architecture, which the dynamic loader reports as a missing file.
bool ForAnotherMachine(const ElfW(Ehdr) & header)
{
    const ElfW(Ehdr)* pOwn = &__ehdr_start;
    if (pOwn == nullptr || std::memcmp(pOwn->e_ident, ELFMAG, SELFMAG) != 0)
        return false;
    return header.e_ident[EI_DATA] != pOwn->e_ident[EI_DATA] || header.e_machine != pOwn->e_machine;
}

// Returns the absolute path of the running program file, symbolic links resolved, or an empty
// text. The kernel's link comes first; without /proc, the name the program was started by.
std::string ProgramPath()
{
    char szPath[PATH_MAX];
    const ssize_t nLength = ::readlink("/proc/self/exe", szPath, sizeof szPath - 1);
    if (nLength > 0)
        return std::string(szPath, static_cast<std::size_t>(nLength));
    const auto* pszStarted = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
    if (pszStarted == nullptr)
        return {};
    const std::unique_ptr<char, decltype(&std::free)> pResolved(::realpath(pszStarted, nullptr),
                                                                &std::free);
    return pResolved ? std::string(pResolved.get()) : std::string();
}
} // namespace

std::string WindowModuleFileProblem(int nFd)
{
    // The dynamic loader maps the file's segments as its program headers say: one that lies
    // past the end of a file cut short faults when touched. Every header and what it describes
    // is checked against the file's size first.
    struct stat st = {};
    if (::fstat(nFd, &st) != 0 || !S_ISREG(st.st_mode))
        return kNotRegular;
    const auto nSize = static_cast<std::uint64_t>(st.st_size);
    ElfW(Ehdr) header = {};
    if (!ReadAt(nFd, &header, sizeof header, 0) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
        header.e_type != ET_DYN || ForAnotherMachine(header))
        return kNotElf;
    if (header.e_phnum == 0 || header.e_phentsize != sizeof(ElfW(Phdr)) ||
        !Within(header.e_phoff, header.e_phnum, sizeof(ElfW(Phdr)), nSize))
        return kCutShort;
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    if (!ReadAt(nFd, segments.data(), segments.size() * sizeof(ElfW(Phdr)), header.e_phoff))
        return kCutShort;
    for (const ElfW(Phdr) & segment : segments)
    {
        if (!Within(segment.p_offset, segment.p_filesz, 1, nSize))
            return kCutShort;
    }
    if (header.e_shoff != 0 || header.e_shnum != 0)
    {
        if (header.e_shentsize != sizeof(ElfW(Shdr)))
            return kCutShort;
        // More sections than the header can count keep their number in the first one.
        std::uint64_t nSections = header.e_shnum;
        ElfW(Shdr) first = {};
        if (!Within(header.e_shoff, 1, sizeof first, nSize) ||
            !ReadAt(nFd, &first, sizeof first, header.e_shoff))
            return kCutShort;
        if (nSections == 0)
            nSections = first.sh_size;
        if (!Within(header.e_shoff, nSections, sizeof(ElfW(Shdr)), nSize))
            return kCutShort;
        std::vector<ElfW(Shdr)> sections(static_cast<std::size_t>(nSections));
        if (!ReadAt(nFd, sections.data(), sections.size() * sizeof(ElfW(Shdr)), header.e_shoff))
            return kCutShort;
        for (const ElfW(Shdr) & section : sections)
        {
            if (section.sh_type != SHT_NOBITS && section.sh_type != SHT_NULL &&
                !Within(section.sh_offset, section.sh_size, 1, nSize))
                return kCutShort;
        }
    }
    return {};
}

std::string WindowModulePath(const std::string& strProgram, const std::string& strRelative)
{
    return JoinPath(SplitPath(strProgram).m_strFolder, strRelative);
}

namespace
{
// Loads the module at strRelative from the program's folder and returns its entry pszEntry;
// returns null after saying why, the cause after the message's start cannotLoad.
void* LoadModuleEntry(const char* pszRelative, const char* pszEntry, std::string_view cannotLoad)
{
    auto say = [cannotLoad](std::string_view cause)
    {
        const std::string strLine = std::string(cannotLoad) + std::string(cause) + "\n";
        std::fwrite(strLine.data(), 1, strLine.size(), stderr);
    };
    const std::string strProgram = ProgramPath();
    if (strProgram.empty())
    {
        say(kNoProgramPath);
        return nullptr;
    }
    const std::string strModule = WindowModulePath(strProgram, pszRelative);
    auto refuse = [&](const std::string& strCause)
    {
        say(strModule + " : " + strCause);
        return nullptr;
    };
    // Opened without waiting, so that a pipe at the module's place is refused, not waited on.
    const int nFd = ::open(strModule.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (nFd < 0)
        return refuse(errno == ENOENT ? std::string(kMissing) : COutputFile::CauseText(errno));
    const std::string strProblem = WindowModuleFileProblem(nFd);
    ::close(nFd);
    if (!strProblem.empty())
        return refuse(strProblem);

    // Every symbol is bound now: a module that does not fit its libraries is reported here,
    // before any window opens, instead of ending the program halfway.
    void* pModule = ::dlopen(strModule.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* pEntry = pModule != nullptr ? ::dlsym(pModule, pszEntry) : nullptr;
    if (pEntry == nullptr)
    {
        const char* pszError = ::dlerror();
        // The loader's text names the module and what is wrong with it.
        say(pszError != nullptr ? std::string_view(pszError) : std::string_view(strModule));
        return nullptr;
    }
    // The entry is called only if the module's symbol table says it is code.
    Dl_info info = {};
    ElfW(Sym)* pSymbol = nullptr;
    if (::dladdr1(pEntry, &info, reinterpret_cast<void**>(&pSymbol), RTLD_DL_SYMENT) == 0 ||
        pSymbol == nullptr || info.dli_saddr != pEntry ||
        (ELF64_ST_TYPE(pSymbol->st_info) != STT_FUNC &&
         ELF64_ST_TYPE(pSymbol->st_info) != STT_GNU_IFUNC))
        return refuse(kNotFunction);
    return pEntry;
}
} // namespace

TWindowEntry LoadWindowEntry()
{
    return reinterpret_cast<TWindowEntry>(
        LoadModuleEntry(BREVOLI_WINDOW_MODULE, kWindowEntryName, kCannotLoad));
}

TOpenPrintQueue LoadPrintEntry()
{
    return reinterpret_cast<TOpenPrintQueue>(
        LoadModuleEntry(BREVOLI_PRINT_MODULE, kPrintEntryName, kCannotLoadPrint));
}

TCompareFiles LoadCompareEntry()
{
    return reinterpret_cast<TCompareFiles>(
        LoadModuleEntry(BREVOLI_COMPARE_MODULE, kCompareEntryName, kCannotLoadCompare));
}

TReadRangeEntry LoadRangeEntry()
{
    return reinterpret_cast<TReadRangeEntry>(
        LoadModuleEntry(BREVOLI_COMPARE_MODULE, kRangeEntryName, kCannotLoadCompare));
}
