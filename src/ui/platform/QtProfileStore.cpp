/*
 * Keeps integers and strings in a QSettings store, either the user's native one or an INI file at
 * a given path. Reads and writes find their value through the key that Key() builds, and a read of
 * an absent value gives the caller's default. Each change is flushed before its method returns, so
 * the returned bool speaks for the storage and not just for memory.
 */
#include "platform/QtProfileStore.h"

#include <QByteArray>
#include <QVariant>

#include <cstdint>
#include <limits>

namespace
{
QString Key(std::string_view section, std::string_view entry)
{
    return QString::fromUtf8(section.data(), static_cast<qsizetype>(section.size())) +
           QLatin1Char('/') + QString::fromUtf8(entry.data(), static_cast<qsizetype>(entry.size()));
}
} // namespace

CQtProfileStore::CQtProfileStore()
    : m_settings(QSettings::NativeFormat, QSettings::UserScope, kProfileOrganisation,
                 kProfileApplication)
{
}

CQtProfileStore::CQtProfileStore(const QString& strPath) : m_settings(strPath, QSettings::IniFormat)
{
}

int CQtProfileStore::GetProfileInt(std::string_view section, std::string_view entry, int nDefault)
{
    const QVariant value = m_settings.value(Key(section, entry));
    if (!value.isValid())
        return nDefault;
    // Text files hold numbers as text; a hand edit may also write a word as unsigned.
    bool bOk = false;
    // Going through text lets a value held as a number and one read back as a string take the same
    // path; text that is not a whole decimal number clears bOk.
    const qlonglong nValue = value.toString().trimmed().toLongLong(&bOk);
    if (!bOk || nValue < std::numeric_limits<std::int32_t>::min() ||
        nValue > std::numeric_limits<std::uint32_t>::max())
        return nDefault;
    // The range check admits signed and unsigned 32-bit spellings and the cast folds them
    // together: 4294967295 and -1 both give -1, while 4294967296 has already given the default.
    return static_cast<int>(static_cast<std::uint32_t>(nValue));
}

std::string CQtProfileStore::GetProfileString(std::string_view section, std::string_view entry,
                                              std::string_view strDefault)
{
    const QVariant value = m_settings.value(Key(section, entry));
    if (!value.isValid())
        return std::string(strDefault);
    // Bytes that were not UTF-8 were written as a byte array and come back unchanged.
    const QByteArray bytes =
        value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
    return bytes.toStdString();
}

bool CQtProfileStore::WriteProfileInt(std::string_view section, std::string_view entry, int nValue)
{
    if (!m_settings.isWritable())
        return false;
    m_settings.setValue(Key(section, entry), static_cast<qint32>(nValue));
    return Flush();
}

bool CQtProfileStore::WriteProfileString(std::string_view section, std::string_view entry,
                                         std::string_view value)
{
    if (!m_settings.isWritable())
        return false;
    const QByteArray bytes(value.data(), static_cast<qsizetype>(value.size()));
    // Decoding replaces malformed bytes, so the round trip below shows whether text can carry the
    // value without loss.
    const QString text = QString::fromUtf8(bytes);
    // A text that is UTF-8 is stored readable; any other bytes are kept as they are.
    if (text.toUtf8() == bytes)
        m_settings.setValue(Key(section, entry), text);
    else
        m_settings.setValue(Key(section, entry), bytes);
    return Flush();
}

bool CQtProfileStore::DeleteProfileValue(std::string_view section, std::string_view entry)
{
    if (!m_settings.isWritable())
        return false;
    m_settings.remove(Key(section, entry));
    return Flush();
}

bool CQtProfileStore::Flush()
{
    // QSettings may hold changes in memory until sync, so the status is read only after it.
    m_settings.sync();
    return m_settings.status() == QSettings::NoError;
}
