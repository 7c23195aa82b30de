#pragma once

#include "ui/platform/DataExchange.h"

#include <string>

class CUpDownCtrl;

// Controls of the page setup dialog.
enum : int
{
    IDC_PRINT_HEADER = 1005,
    IDC_PRINT_FILE_NAME = 1006,
    IDC_PRINT_IDENTIFICATION = 1007,
    IDC_IDENTIFICATION = 1008,
    IDC_PRINT_FOOTER = 1009,
    IDC_BINDING_LEFT = 1011,
    IDC_BINDING_INSIDE = 1012,
    IDC_IDENTIFICATION_LABEL = 1016,
    IDC_LINE_LIMIT = 1017,
    IDC_LINE_LIMIT_SPIN = 1019,
    IDC_BINDING_NONE = 1028,
    IDC_PRINT_DATE_TIME = 1051,
};

// The page setup dialog ("Mise en page"): header and its three parts, identification, footer,
// line limit and binding margin, exchanged with members named like the view's settings.
class CPageSetupDlg : public CModalDialog
{
    Q_OBJECT

public:
    // Builds every control of the dialog; the members start cleared and the messages of its
    // checks go to messages.
    explicit CPageSetupDlg(CMessageSink& messages, QWidget* pParent = nullptr);

    // Enables the three header parts when the header is on, and the identification text and its
    // label when the header and the identification are both on; reads the members only.
    void EnableHeaderControls();

    int m_bHeader = 0;
    int m_bFileName = 0;
    int m_bIdentification = 0;
    std::string m_strIdentification;
    int m_bFooter = 0;
    int m_nLinesPerPage = 0;
    int m_nBinding = -1;
    int m_bDateTime = 0;

protected:
    void DoDataExchange(CDataExchange& dx) override;
    void OnInitDialog() override;

private:
    // Click on the header or the identification box: stores the controls, updates the enabled
    // states and shows the members again.
    void OnClickHeaderPart();

    CUpDownCtrl* m_pSpin = nullptr;
};
