/*
 * Keeps settings in a map keyed by section and entry, each value tagged as an integer or a text.
 * The getters convert between the two kinds, so a value written as one can be read as the other.
 * Writes and deletions check the read-only switch first, then log themselves, then change the map,
 * so a refused change leaves no trace in either.
 */
#include "core/settings/ProfileStore.h"

#include <charconv>

namespace
{
std::pair<std::string, std::string> Key(std::string_view section, std::string_view entry)
{
    // Copies both names, so a stored key does not depend on the caller's views staying alive.
    return {std::string(section), std::string(entry)};
}
} // namespace

int CMemoryProfileStore::GetProfileInt(std::string_view section, std::string_view entry,
                                       int nDefault)
{
    auto it = m_values.find(Key(section, entry));
    if (it == m_values.end())
        return nDefault;
    if (it->second.m_bIsInt)
        return it->second.m_nValue;
    // A text that holds a whole number reads as that number, as the platform's stores do.
    int nValue = 0;
    const std::string& s = it->second.m_strValue;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), nValue);
    // The whole text must be consumed: "-5" reads as -5, but "42a", "+42", " 42", an empty text or
    // a number too large for int gives nDefault.
    if (ec != std::errc() || ptr != s.data() + s.size())
        return nDefault;
    return nValue;
}

std::string CMemoryProfileStore::GetProfileString(std::string_view section, std::string_view entry,
                                                  std::string_view strDefault)
{
    auto it = m_values.find(Key(section, entry));
    if (it == m_values.end())
        return std::string(strDefault);
    if (it->second.m_bIsInt)
        return std::to_string(it->second.m_nValue);
    return it->second.m_strValue;
}

bool CMemoryProfileStore::WriteProfileInt(std::string_view section, std::string_view entry,
                                          int nValue)
{
    if (m_bReadOnly)
        return false;
    m_writes.push_back({"int", std::string(section), std::string(entry)});
    // Replaces the whole value, so an earlier text under this key is dropped along with its kind.
    m_values[Key(section, entry)] = CValue{true, nValue, {}};
    return true;
}

bool CMemoryProfileStore::WriteProfileString(std::string_view section, std::string_view entry,
                                             std::string_view value)
{
    if (m_bReadOnly)
        return false;
    m_writes.push_back({"string", std::string(section), std::string(entry)});
    m_values[Key(section, entry)] = CValue{false, 0, std::string(value)};
    return true;
}

bool CMemoryProfileStore::DeleteProfileValue(std::string_view section, std::string_view entry)
{
    if (m_bReadOnly)
        return false;
    // Logged, and reported as a success, even when the entry does not exist.
    m_writes.push_back({"delete", std::string(section), std::string(entry)});
    m_values.erase(Key(section, entry));
    return true;
}

bool CMemoryProfileStore::Contains(std::string_view section, std::string_view entry) const
{
    return m_values.count(Key(section, entry)) != 0;
}
