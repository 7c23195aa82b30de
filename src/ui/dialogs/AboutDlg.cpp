/*
 * Finds the program file, reads its product version and shows it in a fixed-size about box. The
 * path goes from FindVersionFile() through ReadProductVersion() to FormatVersionText(), and each
 * step accepts the empty result of the one before, so the box still opens with the unfilled
 * template when no version is found. The controls are built last, from the finished text.
 */
#include "ui/dialogs/AboutDlg.h"

#include "ui/dialogs/Resource.h"
#include "ui/platform/DialogUnits.h"
#include "ui/platform/VersionInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>

namespace
{
constexpr const char* kAboutCaption = "À propos de Brevoli";
// FormatVersionText() finds the places to fill by searching for a capital X, so another one added
// ahead of them would be filled instead.
constexpr const char* kVersionTemplate = "Brevoli, version X.X";
constexpr const char* kAuthorLine = "Logiciels Ardo";
constexpr const char* kUsageNote =
    "Imprime des programmes C et C++ avec des sauts de page choisis. Les codes ////, //-- et "
    "//++ placés dans les fichiers sont décrits dans l'aide (F1).";

} // namespace

std::optional<std::string> ReadProductVersion(const QString& strFile)
{
    // FindVersionFile() returns an empty path when it finds no program; that ends here as "no
    // version".
    if (strFile.isEmpty())
        return std::nullopt;
    return ReadFileProductVersion(QFileInfo(strFile).filesystemFilePath());
}

QString FindVersionFile()
{
#ifdef Q_OS_WIN
    const QString strName = QStringLiteral("brevoli.exe");
#else
    const QString strName = QStringLiteral("brevoli");
#endif
    // applicationDirPath() needs the application object to exist already. isFile() passes over a
    // folder of the same name, which would otherwise end the search.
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
        // A text of three characters such as "2.4" fills the first X and stops here, since 3 >= 3,
        // giving "version 2.X".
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
    // Set before CreateControls(), which copies the text into the label; changing m_strVersion
    // afterwards does not change what is shown.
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
    // Only the position follows the dialog units. The size stays 32 by 32 pixels to match the
    // pixmap, which a label scaled with the font could clip.
    pIcon->setGeometry(QRect(rcIcon.topLeft(), QSize(32, 32)));
    pIcon->setPixmap(BrevoliIcon().pixmap(32, 32));
    setWindowIcon(BrevoliIcon());

    auto* pVersion = new QLabel(m_strVersion, this);
    pVersion->setObjectName(QStringLiteral("IDC_VERSION"));
    pVersion->setProperty("id", int(IDC_VERSION));
    // The text comes from a file; plain format keeps Qt from taking anything in it for rich-text
    // markup.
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
