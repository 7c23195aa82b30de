#pragma once

#include "app/AppTexts.h"

#include <QMessageBox>
#include <QString>

class QWidget;

// The icon of a message box; a box asked for without one shows the warning icon.
enum class EBoxIcon
{
    Warning,
    Information,
};

// Where messages to the user go: boxes in the program, a record in a test. The dialogs' checks
// and the program's windows tell the user through one.
class CMessageSink
{
public:
    virtual ~CMessageSink() = default;
    // Shows a message with the warning icon and waits for OK.
    virtual void ShowMessage(QWidget* pParent, const QString& strText) = 0;
};

// Shows a modal message box captioned "Brevoli" with an OK button.
void BrevoliMessageBox(QWidget* pParent, const QString& strText, EBoxIcon icon = EBoxIcon::Warning);

// Shows a modal Yes/No question captioned "Brevoli" with the warning icon; returns true for Yes.
bool BrevoliAskYesNo(QWidget* pParent, const QString& strText);

// Returns the application title, kBrevoliAppTitle.
QString BrevoliAppTitle();
