#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// The icon of a message box; a box asked for without one shows the warning icon.
enum class EBoxIcon
{
    Warning,
    Information,
    Question,
    Error,
};

// Shows a modal message box captioned "Brevoli" with an OK button.
void BrevoliMessageBox(QWidget* pParent, const QString& strText, EBoxIcon icon = EBoxIcon::Warning);

// Shows a modal Yes/No question captioned "Brevoli" with the warning icon; returns true for Yes.
bool BrevoliAskYesNo(QWidget* pParent, const QString& strText);

// The application title: the caption of every message box and of the main window.
inline constexpr char kBrevoliAppTitle[] = "Brevoli";

// Returns the application title, kBrevoliAppTitle.
QString BrevoliAppTitle();
