/*
 * Asks the user for a file, an answer or a text, and shows messages. The file and text dialogs are
 * built on the stack and run with exec(), so the caller waits for the result and no state is kept
 * between calls. Yes/No questions and messages go straight to the shared message box functions.
 */
#include "ui/shell/UserServices.h"

#include "app/AppTexts.h"
#include "ui/platform/MessageBox.h"
#include "ui/shell/Strings.h"

#include <QFileDialog>
#include <QInputDialog>

QString CDesktopUserServices::ChooseFileToOpen(QWidget* pParent)
{
    QFileDialog dialog(pParent);
    dialog.setObjectName(QStringLiteral("OpenSourceDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The name typed must be an existing file.
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QString strSources = QString::fromUtf8(kFilterSourceFiles);
    dialog.setNameFilters({strSources, QString::fromUtf8(kFilterAllFiles)});
    // The filter is found by its text, so it must be the very string given to setNameFilters.
    dialog.selectNameFilter(strSources);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    // first() may not be called on an empty list.
    return files.isEmpty() ? QString() : files.first();
}

bool CDesktopUserServices::AskYesNo(QWidget* pParent, const QString& strText)
{
    return BrevoliAskYesNo(pParent, strText);
}

void CDesktopUserServices::ShowMessage(QWidget* pParent, const QString& strText)
{
    BrevoliMessageBox(pParent, strText);
}

void CDesktopUserServices::ShowInformation(QWidget* pParent, const QString& strText)
{
    BrevoliMessageBox(pParent, strText, EBoxIcon::Information);
}

std::optional<QString> CDesktopUserServices::AskText(QWidget* pParent, const QString& strPrompt,
                                                     const QString& strDefault)
{
    QInputDialog dialog(pParent);
    dialog.setObjectName(QStringLiteral("AskTextDialog"));
    dialog.setWindowTitle(QString::fromUtf8(kBrevoliAppTitle));
    dialog.setLabelText(strPrompt);
    dialog.setTextValue(strDefault);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Annuler"));
    // Cancel gives nullopt, so a caller can tell it from OK pressed on an emptied field, which
    // gives an empty string.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}
