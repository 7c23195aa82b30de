#pragma once

#include "ui/platform/DialogUnits.h"

#include <QDialog>
#include <QString>

#include <map>
#include <string>

class CMessageSink;
class CModalDialog;
class QAbstractButton;
class QButtonGroup;
class QLabel;
class QLineEdit;

// The results of a modal dialog and the identifiers of its two standard buttons.
enum : int
{
    IDOK = 1,
    IDCANCEL = 2,
};

// Identifier of a control that nothing refers to (group boxes, most labels).
inline constexpr int IDC_STATIC = -1;

// One transfer between a dialog's controls and its members, in one direction. The exchange
// functions below do nothing once a validation has failed, so a failure stops the transfer at
// the failing field and the members of the fields after it keep their values.
class CDataExchange
{
public:
    // Starts a transfer into the members (bSaveAndValidate) or into the controls.
    CDataExchange(CModalDialog& dlg, bool bSaveAndValidate);

    // Shows the message in a warning box, then focuses the last exchanged control and selects
    // its text; every later exchange of this transfer is skipped.
    void Fail(const QString& strMessage);
    // Focuses the last exchanged control and selects its text when it is an edit.
    void SelectLastControl();

    CModalDialog& m_dlg;
    bool m_bSaveAndValidate;
    bool m_bFailed = false;
    QWidget* m_pLastControl = nullptr; // the control of the last exchange, focused on failure
};

// Exchanges a check box with a 0/1 member.
void DDX_Check(CDataExchange& dx, int nId, int& bValue);
// Exchanges an edit with a text member: bytes shown as UTF-8 when they are valid UTF-8, else as
// Windows-1252; an edited text is stored as UTF-8, an unedited one keeps its bytes. Loading
// never shortens the text to the edit's limit.
void DDX_Text(CDataExchange& dx, int nId, std::string& strValue);
// Exchanges an edit with a decimal integer member; storing rejects anything but an optionally
// signed whole number with blanks or tabs around it.
void DDX_Text(CDataExchange& dx, int nId, int& nValue);
// Exchanges the radio group whose first button is nFirstId with the position of its checked
// button, -1 when none is checked.
void DDX_Radio(CDataExchange& dx, int nFirstId, int& nValue);
// Checks on storing that the text of the last exchanged edit has at most nChars characters, and
// limits what the user may type to nChars characters (a longer loaded text stays whole).
void DDV_MaxChars(CDataExchange& dx, const std::string& strValue, int nChars);
// Checks on storing that the value lies between nMin and nMax inclusive.
void DDV_MinMaxInt(CDataExchange& dx, int nValue, int nMin, int nMax);

// Returns "Tapez un nombre entier.", shown for a field that does not hold a whole number.
QString ParseIntMessage();
// Returns the message shown for a whole number outside nMin to nMax.
QString IntRangeMessage(int nMin, int nMax);
// Returns the message shown for a text longer than nChars characters.
QString MaxCharsMessage(int nChars);

// Reads an optionally signed decimal whole number with blanks or tabs around it; a number too
// large for 32 bits reads as the nearest 32-bit value. Returns false when the text is not one.
bool ParseDialogInt(const QString& strText, int& nValue);

// A modal dialog laid out from a template in dialog units, in the "MS Sans Serif" 8-point
// dialog font, whose controls are found by identifier and exchange their values with members.
// Every control gets the object name "IDC_<id>" and the dynamic property "controlId".
class CModalDialog : public QDialog
{
    Q_OBJECT

public:
    // Makes a dialog with the template's identifier, caption, position and client size; the
    // messages of its checks go to messages.
    CModalDialog(int nDialogId, const QString& strCaption, QRect rectTemplate,
                 CMessageSink& messages, QWidget* pParent);

    // Returns where the messages of the dialog's checks go.
    CMessageSink& Messages() const { return m_messages; }

    // Shows the dialog modally at its template position and returns IDOK or IDCANCEL.
    int DoModal();
    // Transfers the controls into the members (true, with validation) or the members into the
    // controls (false); returns false when a validation failed.
    bool UpdateData(bool bSaveAndValidate = true);
    // Returns the control with the given identifier, or nullptr.
    QWidget* GetDlgItem(int nId) const;
    // Returns the radio group whose first button has the given identifier, or nullptr.
    QButtonGroup* GetRadioGroup(int nFirstId) const;

    // Stores and validates every control and closes the dialog only when that succeeds.
    void accept() override;

protected:
    // Exchanges every control with its member, in the dialog's order.
    virtual void DoDataExchange(CDataExchange& dx) = 0;
    // Fills the controls from the members and focuses the first control in tab order; runs
    // once, when the dialog is first shown.
    virtual void OnInitDialog();

    void showEvent(QShowEvent* pEvent) override;

    // Places a control at its template rectangle (dialog units) and registers it under nId.
    template <class T>
    T* AddControl(int nId, T* pControl, QRect rectUnits, bool bTabStop = false,
                  bool bGroupStart = false)
    {
        Place(nId, pControl, rectUnits, bTabStop, bGroupStart);
        return pControl;
    }
    // Places a label whose access key focuses pBuddy.
    QLabel* AddLabel(int nId, const QString& strText, QRect rectUnits, QWidget* pBuddy = nullptr);
    // Makes an exclusive group of radio buttons, numbered by position, that may have none
    // checked; only the checked button (or the first when none is) is reached by Tab.
    QButtonGroup* AddRadioGroup(std::initializer_list<QAbstractButton*> buttons,
                                QLabel* pLabel = nullptr);
    // Places the default "OK" button and the "Annuler" button at their template rectangles,
    // both tab stops, the first starting a group when bOkStartsGroup; they accept and reject.
    void AddOkCancel(QRect rectOk, QRect rectCancel, bool bOkStartsGroup = false);

    CDialogUnits m_units;

private:
    void FitTexts();
    void Place(int nId, QWidget* pControl, QRect rectUnits, bool bTabStop, bool bGroupStart);

    QRect m_rectTemplate;
    bool m_bInitialised = false;
    CMessageSink& m_messages;
    std::map<int, QWidget*> m_controls;
    std::map<int, QButtonGroup*> m_radioGroups;
};
