#include "dialogs/AboutDlg.h"

#include "dialogs/Resource.h"
#include "dialogs/Version.h"
#include "platform/DialogUnits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>

#include <string_view>

namespace
{
// The program's version block: a marker, then "key=value" entries each ending in a NUL, and an
// empty entry at the end. The ProductVersion entry is what the about box shows.
[[gnu::used]] const char kVersionBlock[] =
    "BREVOLI-VERSIONINFO\0"
    "Comments=Permet l'impression de programmes C++ avec sauts de page\0"
    "CompanyName=Logiciels Ardo\0"
    "FileDescription=Application BREVOLI\0"
    "FileVersion=" BREVOLI_VERSION_STRING "\0"
    "InternalName=BREVOLI\0"
    "LegalCopyright=Copyright (C) Logiciels Ardo\0"
    "OriginalFilename=BREVOLI\0"
    "ProductName=Application BREVOLI\0"
    "ProductVersion=" BREVOLI_VERSION_STRING "\0";

constexpr std::string_view kVersionMarker = "BREVOLI-VERSIONINFO";
constexpr std::string_view kProductVersionKey = "ProductVersion";

constexpr const char* kAboutCaption = "À propos de Brevoli";
constexpr const char* kVersionTemplate = "Brevoli, version X.X";
constexpr const char* kAuthorLine = "Logiciels Ardo";
constexpr const char* kUsageNote =
    "Imprime des programmes C et C++ avec des sauts de page choisis. Les codes ////, //-- et "
    "//++ placés dans les fichiers sont décrits dans l'aide (F1).";

// Reads the entries that follow a marker at nPos; returns the ProductVersion value if present.
std::optional<std::string> ParseBlock(std::string_view bytes, std::size_t nPos)
{
    nPos += kVersionMarker.size();
    if (nPos >= bytes.size() || bytes[nPos] != '\0')
        return std::nullopt;
    ++nPos;
    while (nPos < bytes.size())
    {
        const std::size_t nEnd = bytes.find('\0', nPos);
        if (nEnd == std::string_view::npos)
            return std::nullopt;
        const std::string_view entry = bytes.substr(nPos, nEnd - nPos);
        const std::size_t nEqual = entry.find('=');
        if (entry.empty() || nEqual == std::string_view::npos)
            return std::nullopt; // the block has ended
        if (entry.substr(0, nEqual) == kProductVersionKey)
            return std::string(entry.substr(nEqual + 1));
        nPos = nEnd + 1;
    }
    return std::nullopt;
}
} // namespace

std::optional<std::string> ReadProductVersion(const QString& strFile)
{
    if (strFile.isEmpty())
        return std::nullopt;
    QFile file(strFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = file.readAll();
    const std::string_view bytes(data.constData(), static_cast<std::size_t>(data.size()));
    // The marker may also appear where it is not followed by a block (this very search's
    // text), so every occurrence is tried.
    for (std::size_t nPos = bytes.find(kVersionMarker); nPos != std::string_view::npos;
         nPos = bytes.find(kVersionMarker, nPos + 1))
    {
        if (std::optional<std::string> version = ParseBlock(bytes, nPos))
            return version;
    }
    return std::nullopt;
}

QString FindVersionFile()
{
#ifdef Q_OS_WIN
    const QString strName = QStringLiteral("brevoli.exe");
#else
    const QString strName = QStringLiteral("brevoli");
#endif
    const QFileInfo local(QDir(QCoreApplication::applicationDirPath()).filePath(strName));
    if (local.isFile())
        return local.absoluteFilePath();
    return QStandardPaths::findExecutable(strName);
}

QString FormatVersionText(const std::optional<std::string>& version)
{
    QString strText = QString::fromUtf8(kVersionTemplate);
    if (!version)
        return strText;
    // The first X takes the version's first character, the next one its fourth: "2, 4, 0, 0"
    // gives 2.4, as long as the major and minor numbers have one digit each.
    for (std::size_t nChar : {std::size_t{0}, std::size_t{3}})
    {
        if (nChar >= version->size())
            break;
        const qsizetype nX = strText.indexOf(QLatin1Char('X'));
        if (nX < 0)
            break;
        strText.replace(nX, 1, QString::fromUtf8(version->data() + nChar, 1));
    }
    return strText;
}

CAboutDlg::CAboutDlg(QWidget* pParent) : CAboutDlg(FindVersionFile(), pParent) {}

CAboutDlg::CAboutDlg(const QString& strVersionFile, QWidget* pParent) : QDialog(pParent)
{
    m_strVersion = FormatVersionText(ReadProductVersion(strVersionFile));
    CreateControls();
}

void CAboutDlg::CreateControls()
{
    LoadBrevoliResources();
    setObjectName(QStringLiteral("IDD_ABOUTBOX"));
    setWindowTitle(QString::fromUtf8(kAboutCaption));
    const QFont font = DialogFont(8);
    setFont(font);
    const CDialogUnits units(font);
    setFixedSize(units.X(239), units.Y(87));

    auto* pIcon = new QLabel(this);
    pIcon->setObjectName(QStringLiteral("IDC_ABOUT_ICON"));
    const QRect rcIcon = units.Rect(11, 17, 20, 20);
    pIcon->setGeometry(QRect(rcIcon.topLeft(), QSize(32, 32)));
    pIcon->setPixmap(BrevoliIcon().pixmap(32, 32));
    setWindowIcon(BrevoliIcon());

    auto* pVersion = new QLabel(m_strVersion, this);
    pVersion->setObjectName(QStringLiteral("IDC_VERSION"));
    pVersion->setProperty("id", int(IDC_VERSION));
    pVersion->setTextFormat(Qt::PlainText);
    pVersion->setGeometry(units.Rect(40, 10, 119, 8));

    auto* pAuthor = new QLabel(QString::fromUtf8(kAuthorLine), this);
    pAuthor->setTextFormat(Qt::PlainText);
    pAuthor->setGeometry(units.Rect(40, 26, 110, 8));

    auto* pNote = new QLabel(QString::fromUtf8(kUsageNote), this);
    pNote->setTextFormat(Qt::PlainText);
    pNote->setWordWrap(true);
    pNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pNote->setGeometry(units.Rect(40, 43, 184, 38));

    auto* pOk = new QPushButton(QStringLiteral("OK"), this);
    pOk->setObjectName(QStringLiteral("IDOK"));
    pOk->setGeometry(units.Rect(193, 7, 39, 14));
    pOk->setDefault(true);
    connect(pOk, &QPushButton::clicked, this, &QDialog::accept);
    pOk->setFocus();
}
