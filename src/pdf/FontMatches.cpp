#include "pdf/FontMatches.h"

#include "core/io/FileIo.h"

#include <fontconfig/fontconfig.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string_view>

#ifdef _WIN32

// The record identifies files as POSIX systems do; on Windows nothing is remembered and every
// export asks fontconfig.
std::string FontMatchesPath()
{
    return {};
}

std::optional<std::vector<CFaceFile>> ReadFontMatches(const std::string&,
                                                      const std::vector<std::string>&)
{
    return std::nullopt;
}

bool WriteFontMatches(const std::string&, void*, const std::vector<std::string>&,
                      const std::vector<CFaceFile>&)
{
    return false;
}

#else

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The first line of a record; the number changes whenever the record or the way the faces are
// chosen changes, so that an older record is never taken for a newer one.
constexpr std::string_view kHeader = "brevoli-font-matches 1";
// The record's place in the user's cache folder.
constexpr std::string_view kRecordPlace = "/brevoli/font-matches";
// A record larger than this is not one of ours.
constexpr std::size_t kMaxRecordBytes = 1 << 20;

// The environment variables that change what fontconfig reads or how it matches.
constexpr std::array<const char*, 14> kEnvironment = {
    "FONTCONFIG_FILE",
    "FONTCONFIG_PATH",
    "FONTCONFIG_SYSROOT",
    "FC_LANG",
    "LC_ALL",
    "LC_CTYPE",
    "LANG",
    "LANGUAGE",
    "HOME",
    "XDG_CONFIG_HOME",
    "XDG_CONFIG_DIRS",
    "XDG_DATA_HOME",
    "XDG_DATA_DIRS",
    "XDG_CACHE_HOME",
};

// Writes bytes so that a field holds no blank, line end or control character: those and '%'
// become %XX.
std::string Escape(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string strOut;
    strOut.reserve(text.size());
    for (const char c : text)
    {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b == 0x7F || c == '%')
        {
            strOut += '%';
            strOut += kHex[b >> 4];
            strOut += kHex[b & 0xF];
        }
        else
            strOut += c;
    }
    return strOut;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::string> Unescape(std::string_view field)
{
    std::string strOut;
    strOut.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i)
    {
        if (field[i] != '%')
        {
            strOut += field[i];
            continue;
        }
        if (i + 2 >= field.size())
            return std::nullopt;
        const int nHigh = HexValue(field[i + 1]);
        const int nLow = HexValue(field[i + 2]);
        if (nHigh < 0 || nLow < 0)
            return std::nullopt;
        strOut += static_cast<char>(nHigh * 16 + nLow);
        i += 2;
    }
    return strOut;
}

std::vector<std::string_view> Fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t nStart = 0;
    while (nStart <= line.size())
    {
        const std::size_t nEnd = std::min(line.find(' ', nStart), line.size());
        fields.push_back(line.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    return fields;
}

// The environment as the record writes it, one line a variable.
std::vector<std::string> EnvironmentLines()
{
    std::vector<std::string> lines;
    for (const char* pszName : kEnvironment)
    {
        const char* pszValue = std::getenv(pszName);
        std::string strLine = std::string("env ") + pszName;
        if (pszValue != nullptr)
            strLine += " =" + Escape(pszValue);
        lines.push_back(std::move(strLine));
    }
    return lines;
}

// The state of a path as the record writes it: missing, unreadable, or the identity, kind, size
// and times of what stands there (a link is followed, as fontconfig follows it).
std::string PathLine(const std::string& strPath)
{
    std::string strLine = "path " + Escape(strPath);
    struct stat st = {};
    if (::stat(strPath.c_str(), &st) != 0)
    {
        strLine += errno == ENOENT || errno == ENOTDIR ? " absent" : " error";
        return strLine;
    }
    for (const unsigned long long nValue :
         {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
          static_cast<unsigned long long>(st.st_mode), static_cast<unsigned long long>(st.st_size),
          static_cast<unsigned long long>(st.st_mtim.tv_sec),
          static_cast<unsigned long long>(st.st_mtim.tv_nsec),
          static_cast<unsigned long long>(st.st_ctim.tv_sec),
          static_cast<unsigned long long>(st.st_ctim.tv_nsec)})
        strLine += ' ' + std::to_string(nValue);
    return strLine;
}

std::string FontconfigLine()
{
    return "fontconfig " + std::to_string(FcGetVersion());
}

// The places of the user's own configuration, which fontconfig reads when they exist: their
// appearance must end the record's use as surely as their change.
std::vector<std::string> UserConfigurationPlaces()
{
    std::vector<std::string> places;
    const char* pszHome = std::getenv("HOME");
    const char* pszConfig = std::getenv("XDG_CONFIG_HOME");
    std::string strConfig;
    if (pszConfig != nullptr && pszConfig[0] == '/')
        strConfig = pszConfig;
    else if (pszHome != nullptr && pszHome[0] == '/')
        strConfig = std::string(pszHome) + "/.config";
    if (!strConfig.empty())
        for (const char* pszPlace : {"/fontconfig", "/fontconfig/conf.d", "/fontconfig/fonts.conf"})
            places.push_back(strConfig + pszPlace);
    if (pszHome != nullptr && pszHome[0] == '/')
        for (const char* pszPlace : {"/.fonts.conf", "/.fonts.conf.d"})
            places.push_back(std::string(pszHome) + pszPlace);
    return places;
}

void AddList(FcStrList* pList, std::vector<std::string>& paths)
{
    if (pList == nullptr)
        return;
    while (const FcChar8* pszPath = FcStrListNext(pList))
        paths.emplace_back(reinterpret_cast<const char*>(pszPath));
    FcStrListDone(pList);
}

bool ReadWhole(const std::string& strFile, std::string& strText)
{
    const int fd = ::open(strFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st = {};
    bool bOk = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
               static_cast<unsigned long long>(st.st_size) <= kMaxRecordBytes;
    if (bOk)
    {
        strText.resize(static_cast<std::size_t>(st.st_size));
        std::size_t nRead = 0;
        while (bOk && nRead < strText.size())
        {
            const ssize_t n = ::read(fd, strText.data() + nRead, strText.size() - nRead);
            if (n < 0 && errno == EINTR)
                continue;
            bOk = n > 0;
            if (bOk)
                nRead += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    return bOk;
}

// Makes the folder when it is missing, private to the user, and its parent when that is
// missing too (the cache folder of a new account).
bool MakeFolder(const std::string& strFolder, int nDepth = 2)
{
    if (::mkdir(strFolder.c_str(), 0700) == 0 || errno == EEXIST)
        return true;
    if (errno != ENOENT || nDepth <= 1)
        return false;
    return MakeFolder(SplitPath(strFolder).m_strFolder, nDepth - 1) &&
           (::mkdir(strFolder.c_str(), 0700) == 0 || errno == EEXIST);
}
} // namespace

std::string FontMatchesPath()
{
    const char* pszCache = std::getenv("XDG_CACHE_HOME");
    if (pszCache != nullptr && pszCache[0] == '/')
        return std::string(pszCache) + std::string(kRecordPlace);
    const char* pszHome = std::getenv("HOME");
    if (pszHome != nullptr && pszHome[0] == '/')
        return std::string(pszHome) + "/.cache" + std::string(kRecordPlace);
    return {};
}

std::optional<std::vector<CFaceFile>> ReadFontMatches(const std::string& strFile,
                                                      const std::vector<std::string>& families)
{
    std::string strText;
    if (strFile.empty() || !ReadWhole(strFile, strText))
        return std::nullopt;
    std::vector<std::string_view> lines;
    for (std::size_t nStart = 0; nStart < strText.size();)
    {
        const std::size_t nEnd = strText.find('\n', nStart);
        if (nEnd == std::string::npos)
            return std::nullopt; // cut short
        lines.emplace_back(strText.data() + nStart, nEnd - nStart);
        nStart = nEnd + 1;
    }
    const std::vector<std::string> environment = EnvironmentLines();
    if (lines.size() < 3 + environment.size() || lines[0] != kHeader ||
        lines[1] != FontconfigLine() || lines.back() != "end")
        return std::nullopt;
    for (std::size_t i = 0; i < environment.size(); ++i)
        if (lines[2 + i] != environment[i])
            return std::nullopt;

    std::vector<CFaceFile> faces;
    std::set<std::string> checked;
    for (std::size_t i = 2 + environment.size(); i + 1 < lines.size(); ++i)
    {
        const std::vector<std::string_view> fields = Fields(lines[i]);
        if (fields[0] == "path" && fields.size() >= 3)
        {
            const std::optional<std::string> path = Unescape(fields[1]);
            if (!path || path->empty() || PathLine(*path) != lines[i])
                return std::nullopt;
            checked.insert(*path);
        }
        else if (fields[0] == "face" && fields.size() == 4)
        {
            const std::optional<std::string> family = Unescape(fields[1]);
            const std::optional<std::string> path = Unescape(fields[3]);
            CFaceFile face;
            const char* const pEnd = fields[2].data() + fields[2].size();
            const auto result = std::from_chars(fields[2].data(), pEnd, face.m_nIndex);
            if (!family || !path || result.ptr != pEnd || result.ec != std::errc() ||
                face.m_nIndex < 0 || faces.size() >= families.size() ||
                *family != families[faces.size()] || checked.count(*path) == 0)
                return std::nullopt;
            face.m_strPath = *path;
            faces.push_back(std::move(face));
        }
        else
            return std::nullopt;
    }
    if (faces.size() != families.size())
        return std::nullopt;
    return faces;
}

bool WriteFontMatches(const std::string& strFile, void* pConfig,
                      const std::vector<std::string>& families, const std::vector<CFaceFile>& faces)
{
    if (strFile.empty() || pConfig == nullptr || faces.size() != families.size())
        return false;
    auto* const pFcConfig = static_cast<FcConfig*>(pConfig);
    std::vector<std::string> paths;
    // The configuration files and the folders read whole (a file added to one of those
    // changes the folder), and the folders that hold them: a configuration often includes,
    // where present, a file beside itself (a local.conf), whose appearance changes that folder.
    AddList(FcConfigGetConfigFiles(pFcConfig), paths);
    const std::size_t nConfigFiles = paths.size();
    for (std::size_t i = 0; i < nConfigFiles; ++i)
        paths.push_back(SplitPath(paths[i]).m_strFolder);
    // The configured font folders and those found under them, present or not.
    AddList(FcConfigGetConfigDirs(pFcConfig), paths);
    AddList(FcConfigGetFontDirs(pFcConfig), paths);
    for (std::string& strPlace : UserConfigurationPlaces())
        paths.push_back(std::move(strPlace));
    for (const CFaceFile& face : faces)
        paths.push_back(face.m_strPath);

    std::string strText(kHeader);
    strText += '\n' + FontconfigLine() + '\n';
    for (const std::string& strLine : EnvironmentLines())
        strText += strLine + '\n';
    std::set<std::string> written;
    for (const std::string& strPath : paths)
        if (!strPath.empty() && written.insert(strPath).second)
            strText += PathLine(strPath) + '\n';
    for (std::size_t i = 0; i < faces.size(); ++i)
        strText += "face " + Escape(families[i]) + ' ' + std::to_string(faces[i].m_nIndex) + ' ' +
                   Escape(faces[i].m_strPath) + '\n';
    strText += "end\n";

    // A new file put in place whole: a reader sees the old record or the new one, and a link
    // standing at the record's place is replaced, never written through.
    if (!MakeFolder(SplitPath(strFile).m_strFolder))
        return false;
    std::string strTemporary = strFile + ".XXXXXX";
    const int fd = ::mkostemp(strTemporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    int nErr = 0;
    const bool bWritten = WriteAll(fd, strText.data(), strText.size(), nErr);
    const bool bClosed = ::close(fd) == 0;
    if (!bWritten || !bClosed || std::rename(strTemporary.c_str(), strFile.c_str()) != 0)
    {
        ::unlink(strTemporary.c_str());
        return false;
    }
    return true;
}

#endif
