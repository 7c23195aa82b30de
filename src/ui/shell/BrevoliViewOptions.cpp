#include "ui/shell/BrevoliView.h"

#include "ui/dialogs/AutoBreakDlg.h"
#include "ui/dialogs/FontSizeDlg.h"
#include "ui/dialogs/PageSetupDlg.h"
#include "ui/shell/UserServices.h"

#include <algorithm>
#include <string>
#include <tuple>

namespace
{
// Returns references to the eight settings that the page setup dialog edits, of the dialog or of
// the view (their members have the same names), so that they copy and compare at once.
template <class T> auto PageSetupValues(T& s)
{
    return std::tie(s.m_bHeader, s.m_bFileName, s.m_bIdentification, s.m_bDateTime, s.m_bFooter,
                    s.m_strIdentification, s.m_nLinesPerPage, s.m_nBinding);
}

// Removes the white space at the start of the text; white space at its end stays.
void TrimLeft(std::string& str)
{
    str.erase(0, str.find_first_not_of(" \t\n\v\f\r"));
}
} // namespace

void CBrevoliView::OnOptionsPageSetup()
{
    CPageSetupDlg dlg(m_context.m_services, this);
    PageSetupValues(dlg) = PageSetupValues(m_layout.m_settings);
    if (dlg.DoModal() != IDOK)
        return;
    // A binding no button stands for (from a hand-edited store) stays as it was when the user
    // chose none.
    CLayoutSettings& settings = m_layout.m_settings;
    if (dlg.m_nBinding < 0)
        dlg.m_nBinding = settings.m_nBinding;
    if (PageSetupValues(dlg) == PageSetupValues(m_layout.m_settings))
        return;

    PageSetupValues(settings) = PageSetupValues(dlg);
    TrimLeft(settings.m_strIdentification);
    settings.m_bIdentification =
        settings.m_bIdentification == 1 && !settings.m_strIdentification.empty() ? 1 : 0;
    if (settings.m_bFileName == 0 && settings.m_bIdentification == 0 && settings.m_bDateTime == 0)
        settings.m_bHeader = 0;
    m_layout.SaveLayoutSettings();
    UpdateSummary();
}

void CBrevoliView::OnOptionsLineNumbers()
{
    // Numbers move the text inside the page but change no page break: nothing to recompute.
    m_layout.m_settings.m_bLineNumbers = m_layout.m_settings.m_bLineNumbers != 0 ? 0 : 1;
    m_layout.SaveLineNumbers();
}

void CBrevoliView::OnOptionsEmphasis()
{
    // Emphasis changes faces, never places: nothing to recompute. The menu turns the style for
    // black-and-white paper on and any emphasis off.
    CLayoutSettings& settings = m_layout.m_settings;
    settings.m_nEmphasis = settings.m_nEmphasis != EMPHASIS_NONE ? EMPHASIS_NONE : EMPHASIS_BOLD;
    SaveEmphasis(settings, m_layout.Store());
}

void CBrevoliView::OnOptionsWrap()
{
    // Wrapped rows count against the line limit: the pages are cut again.
    m_layout.m_settings.m_bWrap = m_layout.m_settings.m_bWrap != 0 ? 0 : 1;
    m_layout.SaveWrap();
    UpdateSummary();
}

void CBrevoliView::OnOptionsFontSize()
{
    CLayoutSettings& settings = m_layout.m_settings;
    CFontSizeDlg dlg(settings.m_nFontSize, settings.m_bAutoLines != 0, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const int bAutoLines = dlg.AutoLines() ? 1 : 0;
    if (dlg.Size() == settings.m_nFontSize && bAutoLines == settings.m_bAutoLines)
        return;
    if (dlg.Size() != settings.m_nFontSize)
    {
        settings.m_nFontSize = dlg.Size();
        m_layout.SaveFontSize();
    }
    if (bAutoLines != settings.m_bAutoLines)
    {
        // The limit the lines followed the size with was worked out: off, the stored one again.
        if (bAutoLines == 0)
        {
            CLayoutSettings stored;
            ::LoadLayoutSettings(stored, m_layout.Store());
            settings.m_nLinesPerPage = stored.m_nLinesPerPage;
        }
        settings.m_bAutoLines = bAutoLines;
        SaveAutoLines(settings, m_layout.Store());
    }
    UpdateSummary();
}

void CBrevoliView::OnOptionsAutoBreaks()
{
    CAutoBreakDlg dlg(m_context.m_services, this);
    CLayoutSettings& settings = m_layout.m_settings;
    dlg.m_nBreakMode = settings.m_nBreakMode;
    // No button checked (a mode from a hand-edited store that no button stands for) keeps the
    // current mode, so the flags word never receives -1.
    if (dlg.DoModal() != IDOK || dlg.m_nBreakMode < 0 || dlg.m_nBreakMode == settings.m_nBreakMode)
        return;
    settings.m_nBreakMode = dlg.m_nBreakMode;
    m_layout.SaveLayoutFlags();
    UpdateSummary();
}
