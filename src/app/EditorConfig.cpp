#include "app/EditorConfig.h"

#include "core/listing/BrevoliDoc.h"

#include <editorconfig/editorconfig.h>

#include <charconv>
#include <memory>
#include <string_view>
#include <type_traits>

namespace
{
struct CHandleDeleter
{
    void operator()(void* pHandle) const { editorconfig_handle_destroy(pHandle); }
};

// Returns the whole decimal number text holds, or none (a sign, a blank or a word).
std::optional<int> WholeNumber(std::string_view text)
{
    int nValue = 0;
    const auto [pEnd, ec] = std::from_chars(text.data(), text.data() + text.size(), nValue);
    if (ec != std::errc() || pEnd != text.data() + text.size() || text.empty())
        return std::nullopt;
    return nValue;
}
} // namespace

std::optional<int> EditorConfigTabWidth(const std::string& strAbsolutePath)
{
    if (strAbsolutePath.empty() || strAbsolutePath.front() != '/')
        return std::nullopt;
    const std::unique_ptr<std::remove_pointer_t<editorconfig_handle>, CHandleDeleter> pHandle(
        editorconfig_handle_init());
    if (pHandle == nullptr)
        return std::nullopt;
    // A file that cannot be read or parsed gives nothing: a non-zero result is the line of the
    // first error, or a negative cause.
    if (editorconfig_parse(strAbsolutePath.c_str(), pHandle.get()) != 0)
        return std::nullopt;
    std::string_view style;
    std::optional<std::string_view> indentSize;
    std::optional<std::string_view> tabWidth;
    const int nCount = editorconfig_handle_get_name_value_count(pHandle.get());
    for (int i = 0; i < nCount; ++i)
    {
        const char* pszName = nullptr;
        const char* pszValue = nullptr;
        editorconfig_handle_get_name_value(pHandle.get(), i, &pszName, &pszValue);
        if (pszName == nullptr || pszValue == nullptr)
            continue;
        const std::string_view name(pszName);
        if (name == "indent_style")
            style = pszValue;
        else if (name == "indent_size")
            indentSize = pszValue;
        else if (name == "tab_width")
            tabWidth = pszValue;
    }
    // The library fills tab_width in from a numeric indent_size when the file writes none; a
    // source indented with spaces then says nothing of its tabs, so a tab_width that only
    // repeats indent_size counts only when the indentation is made of tabs.
    const bool bTabs = style == "tab";
    if (tabWidth && !bTabs && indentSize && *tabWidth == *indentSize)
        tabWidth.reset();
    for (const std::optional<std::string_view>& value :
         {tabWidth, bTabs ? indentSize : std::optional<std::string_view>()})
    {
        const std::optional<int> nWidth = value ? WholeNumber(*value) : std::nullopt;
        if (nWidth && *nWidth >= kMinTabWidth && *nWidth <= kMaxTabWidth)
            return nWidth;
    }
    return std::nullopt;
}
