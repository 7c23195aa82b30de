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

// Returns the application title, "Brevoli", the caption of every message box.
QString BrevoliAppTitle();
