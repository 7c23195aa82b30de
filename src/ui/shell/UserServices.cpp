#include "ui/shell/UserServices.h"

#include "ui/platform/MessageBox.h"
#include "ui/shell/Strings.h"

#include <QFileDialog>

QString CDesktopUserServices::ChooseFileToOpen(QWidget* pParent)
{
    QFileDialog dialog(pParent);
    dialog.setObjectName(QStringLiteral("OpenSourceDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The name typed must be an existing file.
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QString strSources = QString::fromUtf8(kFilterSourceFiles);
    dialog.setNameFilters({strSources, QString::fromUtf8(kFilterAllFiles)});
    dialog.selectNameFilter(strSources);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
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
