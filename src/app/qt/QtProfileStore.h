#pragma once

#include "core/settings/ProfileStore.h"

#include <QSettings>
#include <QString>

#include <memory>

// The per-user settings store of the program, over QSettings: each section is a group and each
// value a key in it. Integers are stored as 32-bit integers; texts are kept byte for byte.
// A settings file that is not a regular file (a FIFO, a device) is never opened: reading it
// could wait forever or never end, so the stored settings count as absent and nothing is saved.
class CQtProfileStore : public CProfileStore
{
public:
    // Opens the user's own store of organisation "Logiciels Ardo", application "Brevoli".
    CQtProfileStore();
    // Opens the INI file at strPath instead, for tests and tools that must not touch the user's.
    explicit CQtProfileStore(const QString& strPath);

    int GetProfileInt(std::string_view section, std::string_view entry, int nDefault) override;
    std::string GetProfileString(std::string_view section, std::string_view entry,
                                 std::string_view strDefault) override;
    bool WriteProfileInt(std::string_view section, std::string_view entry, int nValue) override;
    bool WriteProfileString(std::string_view section, std::string_view entry,
                            std::string_view value) override;
    bool DeleteProfileValue(std::string_view section, std::string_view entry) override;

    // Returns the underlying settings object, for tests; null when the store was not opened.
    QSettings* Settings() { return m_pSettings.get(); }

private:
    // Writes pending changes out; returns true when the store holds them.
    bool Flush();
    // Returns true when the store can be written.
    bool IsWritable() const { return m_pSettings && m_pSettings->isWritable(); }

    std::unique_ptr<QSettings> m_pSettings;
};

// The organisation and application names under which the settings are kept.
inline constexpr const char* kProfileOrganisation = "Logiciels Ardo";
inline constexpr const char* kProfileApplication = "Brevoli";
