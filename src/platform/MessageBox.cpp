/*
 * Builds the program's modal boxes on QMessageBox, both under the title from BrevoliAppTitle();
 * each call blocks in exec() until the user answers.
 */
#include "platform/MessageBox.h"

#include <QApplication>

namespace
{
// Warning leaves the switch for the final return, which also catches a value outside the
// enumeration.
QMessageBox::Icon ToQtIcon(EBoxIcon icon)
{
    switch (icon)
    {
    case EBoxIcon::Information:
        return QMessageBox::Information;
    case EBoxIcon::Question:
        return QMessageBox::Question;
    case EBoxIcon::Error:
        return QMessageBox::Critical;
    case EBoxIcon::Warning:
        break;
    }
    return QMessageBox::Warning;
}
} // namespace

QString BrevoliAppTitle()
{
    return QStringLiteral("Brevoli");
}

void BrevoliMessageBox(QWidget* pParent, const QString& strText, EBoxIcon icon)
{
    QMessageBox box(ToQtIcon(icon), BrevoliAppTitle(), strText, QMessageBox::Ok, pParent);
    box.setObjectName(QStringLiteral("BrevoliMessageBox"));
    box.exec();
}

bool BrevoliAskYesNo(QWidget* pParent, const QString& strText)
{
    QMessageBox box(QMessageBox::Warning, BrevoliAppTitle(), strText,
                    QMessageBox::Yes | QMessageBox::No, pParent);
    box.setObjectName(QStringLiteral("BrevoliMessageBox"));
    box.setDefaultButton(QMessageBox::Yes);
    // Escape counts as No, the box's only button with a rejecting role, and so returns false.
    return box.exec() == QMessageBox::Yes;
}
