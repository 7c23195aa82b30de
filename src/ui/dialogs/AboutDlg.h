#pragma once

#include <QDialog>
#include <QString>

#include <optional>
#include <string>

// Returns the ProductVersion text of the version block embedded in the program file at
// strFile, or nothing when the file cannot be read or holds no such block or value.
std::optional<std::string> ReadProductVersion(const QString& strFile);

// Returns the program file whose version the about box shows: "brevoli" (brevoli.exe on
// Windows) in the running program's folder, else the first found on the search path for
// programs; empty when there is none.
QString FindVersionFile();

// Returns "Brevoli, version X.X" with the first X replaced by the version text's first
// character and the second by its fourth; an X stays where the text is too short.
QString FormatVersionText(const std::optional<std::string>& version);

// The about box: the program's name and version read from its file, its icon, the author.
class CAboutDlg : public QDialog
{
    Q_OBJECT

public:
    // Builds the box with the version read from FindVersionFile().
    explicit CAboutDlg(QWidget* pParent = nullptr);
    // Builds the box with the version read from strVersionFile.
    CAboutDlg(const QString& strVersionFile, QWidget* pParent);

    QString m_strVersion;

private:
    void CreateControls();
};
