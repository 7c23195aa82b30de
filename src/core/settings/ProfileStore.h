#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The per-user settings store, keyed by section and value name.
class CProfileStore
{
public:
    virtual ~CProfileStore() = default;
    // Returns the integer stored under section/entry, or nDefault when there is none or it cannot
    // be read.
    virtual int GetProfileInt(std::string_view section, std::string_view entry, int nDefault) = 0;
    // Returns the text stored under section/entry, or strDefault when there is none.
    virtual std::string GetProfileString(std::string_view section, std::string_view entry,
                                         std::string_view strDefault) = 0;
    // Stores a 32-bit integer; returns false when the store could not be written.
    virtual bool WriteProfileInt(std::string_view section, std::string_view entry, int nValue) = 0;
    // Stores a text; returns false when the store could not be written.
    virtual bool WriteProfileString(std::string_view section, std::string_view entry,
                                    std::string_view value) = 0;
    // Removes a value; returns false when the store could not be written.
    virtual bool DeleteProfileValue(std::string_view section, std::string_view entry) = 0;
};

// A store held in memory that records every write, for tests and for runs that must not
// touch the user's settings.
class CMemoryProfileStore : public CProfileStore
{
public:
    struct CValue
    {
        bool m_bIsInt = false;
        int m_nValue = 0;
        std::string m_strValue;
        bool operator==(const CValue&) const = default;
    };
    // One write, in the order it was made: "int", "string" or "delete", section, entry.
    struct CWrite
    {
        std::string m_strKind;
        std::string m_strSection;
        std::string m_strEntry;
        bool operator==(const CWrite&) const = default;
    };

    int GetProfileInt(std::string_view section, std::string_view entry, int nDefault) override;
    std::string GetProfileString(std::string_view section, std::string_view entry,
                                 std::string_view strDefault) override;
    bool WriteProfileInt(std::string_view section, std::string_view entry, int nValue) override;
    bool WriteProfileString(std::string_view section, std::string_view entry,
                            std::string_view value) override;
    bool DeleteProfileValue(std::string_view section, std::string_view entry) override;

    // Returns true when section/entry holds a value.
    bool Contains(std::string_view section, std::string_view entry) const;

    std::map<std::pair<std::string, std::string>, CValue> m_values;
    std::vector<CWrite> m_writes;
    bool m_bReadOnly = false; // when set, every write fails and changes nothing
};
