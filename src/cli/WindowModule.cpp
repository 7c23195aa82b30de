#include "cli/WindowModule.h"

#include "core/io/FileIo.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <sys/auxv.h>
#include <unistd.h>

namespace
{
constexpr const char* kCannotLoad = "brevoli : la fenêtre ne peut être chargée : %s\n";
constexpr const char* kCannotLoadPrint = "brevoli : l'impression ne peut être chargée : %s\n";
constexpr const char* kNoProgramPath = "le chemin du programme est introuvable";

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

std::string WindowModulePath(const std::string& strProgram, const std::string& strRelative)
{
    return JoinPath(SplitPath(strProgram).m_strFolder, strRelative);
}

namespace
{
// Loads the module at strRelative from the program's folder and returns its entry pszEntry;
// returns null after saying why with the message pszCannotLoad.
void* LoadModuleEntry(const char* pszRelative, const char* pszEntry, const char* pszCannotLoad)
{
    const std::string strProgram = ProgramPath();
    if (strProgram.empty())
    {
        std::fprintf(stderr, pszCannotLoad, kNoProgramPath);
        return nullptr;
    }
    const std::string strModule = WindowModulePath(strProgram, pszRelative);
    // Every symbol is bound now: a module that does not fit its libraries is reported here,
    // before any window opens, instead of ending the program halfway.
    void* pModule = ::dlopen(strModule.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* pEntry = pModule != nullptr ? ::dlsym(pModule, pszEntry) : nullptr;
    if (pEntry == nullptr)
    {
        const char* pszError = ::dlerror();
        // The loader's text names the module and what is wrong with it.
        std::fprintf(stderr, pszCannotLoad, pszError != nullptr ? pszError : strModule.c_str());
        return nullptr;
    }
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
