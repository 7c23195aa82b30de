#include "app/qt/QtProfileStore.h"

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>
#include <QVariant>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <sys/stat.h>

namespace
{
QString Key(std::string_view section, std::string_view entry)
{
    return QString::fromUtf8(section.data(), static_cast<qsizetype>(section.size())) +
           QLatin1Char('/') + QString::fromUtf8(entry.data(), static_cast<qsizetype>(entry.size()));
}

// Returns true when nothing that is not a regular file stands at the path (a link is followed).
bool IsRegularOrMissing(const QString& strPath)
{
    struct stat st = {};
    if (::stat(QFile::encodeName(strPath).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    return S_ISREG(st.st_mode);
}

// Returns true when every file the user's store reads is a regular file or missing: the
// application's and the organisation's file in the user's folder and in the system's folders.
bool UserStoreFilesAreRegular()
{
    const QString strOrganisation = QString::fromUtf8(kProfileOrganisation);
    const QString strApplication = QString::fromUtf8(kProfileApplication);
    for (const QString& strFolder :
         QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
    {
        if (!IsRegularOrMissing(strFolder + QLatin1Char('/') + strOrganisation + QLatin1Char('/') +
                                strApplication + QStringLiteral(".conf")) ||
            !IsRegularOrMissing(strFolder + QLatin1Char('/') + strOrganisation +
                                QStringLiteral(".conf")))
            return false;
    }
    return true;
}
} // namespace

CQtProfileStore::CQtProfileStore()
{
    if (UserStoreFilesAreRegular())
        m_pSettings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                  kProfileOrganisation, kProfileApplication);
}

CQtProfileStore::CQtProfileStore(const QString& strPath)
{
    if (IsRegularOrMissing(strPath))
        m_pSettings = std::make_unique<QSettings>(strPath, QSettings::IniFormat);
}

int CQtProfileStore::GetProfileInt(std::string_view section, std::string_view entry, int nDefault)
{
    if (!m_pSettings)
        return nDefault;
    const QVariant value = m_pSettings->value(Key(section, entry));
    if (!value.isValid())
        return nDefault;
    // Text files hold numbers as text; a hand edit may also write a word as unsigned.
    bool bOk = false;
    const qlonglong nValue = value.toString().trimmed().toLongLong(&bOk);
    if (!bOk || nValue < std::numeric_limits<std::int32_t>::min() ||
        nValue > std::numeric_limits<std::uint32_t>::max())
        return nDefault;
    return static_cast<int>(static_cast<std::uint32_t>(nValue));
}

std::string CQtProfileStore::GetProfileString(std::string_view section, std::string_view entry,
                                              std::string_view strDefault)
{
    if (!m_pSettings)
        return std::string(strDefault);
    const QVariant value = m_pSettings->value(Key(section, entry));
    if (!value.isValid())
        return std::string(strDefault);
    // Bytes that were not UTF-8 were written as a byte array and come back unchanged.
    const QByteArray bytes =
        value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
    return bytes.toStdString();
}

bool CQtProfileStore::WriteProfileInt(std::string_view section, std::string_view entry, int nValue)
{
    if (!IsWritable())
        return false;
    m_pSettings->setValue(Key(section, entry), static_cast<qint32>(nValue));
    return Flush();
}

bool CQtProfileStore::WriteProfileString(std::string_view section, std::string_view entry,
                                         std::string_view value)
{
    if (!IsWritable())
        return false;
    const QByteArray bytes(value.data(), static_cast<qsizetype>(value.size()));
    const QString text = QString::fromUtf8(bytes);
    // A text that is UTF-8 is stored readable; any other bytes are kept as they are.
    if (text.toUtf8() == bytes)
        m_pSettings->setValue(Key(section, entry), text);
    else
        m_pSettings->setValue(Key(section, entry), bytes);
    return Flush();
}

bool CQtProfileStore::DeleteProfileValue(std::string_view section, std::string_view entry)
{
    if (!IsWritable())
        return false;
    m_pSettings->remove(Key(section, entry));
    return Flush();
}

bool CQtProfileStore::Flush()
{
    m_pSettings->sync();
    return m_pSettings->status() == QSettings::NoError;
}
