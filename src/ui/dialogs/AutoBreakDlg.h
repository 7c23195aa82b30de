#pragma once

#include "core/settings/LayoutSettings.h"
#include "ui/platform/DataExchange.h"

// Controls of the automatic page-break dialog, in the order of their break modes.
enum : int
{
    IDC_BREAK_ANYWHERE = 1010,
    IDC_BREAK_BLANK_OR_STAR = 1012,
    IDC_BREAK_BLANK_OR_STAR_OR_SLASH = 1027,
    IDC_BREAK_STAR_ONLY = 1011,
};

// The automatic page-break dialog ("Sauts de page automatiques"): one radio button per break
// strategy, exchanged with the position of the checked button.
class CAutoBreakDlg : public CModalDialog
{
    Q_OBJECT

public:
    // Builds every control of the dialog; the messages of its checks go to messages.
    explicit CAutoBreakDlg(CMessageSink& messages, QWidget* pParent = nullptr);

    int m_nBreakMode = BREAK_BLANK_OR_STAR_OR_SLASH;

protected:
    void DoDataExchange(CDataExchange& dx) override;
};
