/*
 * Builds each message or question as a modal QMessageBox with the shared caption and object name,
 * and returns once the user has closed it.
 */
#include "ui/platform/MessageBox.h"

#include <QApplication>

namespace
{
// The object name of every box the program shows.
const QString kBoxName = QStringLiteral("BrevoliMessageBox");

QMessageBox::Icon ToQtIcon(EBoxIcon icon)
{
    switch (icon)
    {
    case EBoxIcon::Information:
        return QMessageBox::Information;
    case EBoxIcon::Warning:
        break;
    }
    return QMessageBox::Warning;
}
} // namespace

QString BrevoliAppTitle()
{
    return QString::fromUtf8(kBrevoliAppTitle);
}

void BrevoliMessageBox(QWidget* pParent, const QString& strText, EBoxIcon icon)
{
    QMessageBox box(ToQtIcon(icon), BrevoliAppTitle(), strText, QMessageBox::Ok, pParent);
    box.setObjectName(kBoxName);
    box.exec();
}

bool BrevoliAskYesNo(QWidget* pParent, const QString& strText)
{
    QMessageBox box(QMessageBox::Warning, BrevoliAppTitle(), strText,
                    QMessageBox::Yes | QMessageBox::No, pParent);
    box.setObjectName(kBoxName);
    box.setDefaultButton(QMessageBox::Yes);
    // Escape or closing the window counts as No, because Qt takes the box's single button with the
    // No role as its escape button.
    return box.exec() == QMessageBox::Yes;
}
