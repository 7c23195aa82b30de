#pragma once

#include "ui/platform/MessageBox.h"

#include <QString>

#include <optional>

class QWidget;

// The questions and messages the program puts to the user, behind an interface so that the
// start-up loop, the windows and printing can be driven without a person.
class CUserServices : public CMessageSink
{
public:
    virtual ~CUserServices() = default;
    // Shows the open dialog; returns the chosen existing file, or an empty text on cancel.
    virtual QString ChooseFileToOpen(QWidget* pParent) = 0;
    // Asks a Yes/No question; returns true for Yes.
    virtual bool AskYesNo(QWidget* pParent, const QString& strText) = 0;
    // Shows a report with the information icon and waits for OK.
    virtual void ShowInformation(QWidget* pParent, const QString& strText) = 0;
    // Asks for a line of text with the prompt, strDefault offered; returns the text, or nothing
    // on cancel. Cancels unless a form of the services asks.
    virtual std::optional<QString> AskText(QWidget* pParent, const QString& strPrompt,
                                           const QString& strDefault)
    {
        (void)pParent;
        (void)strPrompt;
        (void)strDefault;
        return std::nullopt;
    }
};

// The services shown to the user: the program's open dialog and its message boxes.
class CDesktopUserServices : public CUserServices
{
public:
    QString ChooseFileToOpen(QWidget* pParent) override;
    bool AskYesNo(QWidget* pParent, const QString& strText) override;
    void ShowMessage(QWidget* pParent, const QString& strText) override;
    void ShowInformation(QWidget* pParent, const QString& strText) override;
    std::optional<QString> AskText(QWidget* pParent, const QString& strPrompt,
                                   const QString& strDefault) override;
};
