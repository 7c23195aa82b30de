#pragma once

// Shared pieces of the option dialog tests: finding controls by identifier, and a view over a
// recording store with a small loaded listing.

#include "core/listing/BrevoliDoc.h"
#include "core/listing/SourceText.h"
#include "core/settings/ProfileStore.h"
#include "support/ui/AppFixture.h"
#include "support/ui/ModalDriver.h"
#include "ui/shell/BrevoliView.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>

// Returns the control of the dialog with the given identifier, failing the test when it is
// missing or of another kind.
template <class T> T* Item(QWidget* pDialog, int nId)
{
    auto* pControl = pDialog->findChild<T*>(QStringLiteral("IDC_%1").arg(nId));
    EXPECT_NE(pControl, nullptr) << "control " << nId;
    if (pControl != nullptr)
    {
        EXPECT_EQ(pControl->property("controlId").toInt(), nId);
    }
    return pControl;
}

// A listing of nFunctions commented functions with blank lines in their bodies, long enough
// for every break strategy to cut it at different places.
inline std::string SampleSource(int nFunctions = 12)
{
    std::string strSource;
    for (int i = 0; i < nFunctions; ++i)
    {
        strSource += "/********************************************\n";
        strSource += "// function " + std::to_string(i) + "\n";
        strSource += "int f" + std::to_string(i) + "(int x)\n{\n";
        for (int j = 0; j < 14; ++j)
        {
            strSource += "    x += " + std::to_string(j) + ";\n";
            if (j % 5 == 4)
                strSource += "\n";
        }
        strSource += "    return x;\n}\n\n";
    }
    return strSource;
}

// A view over a recording store, showing a small loaded listing.
class CViewFixture : public ::testing::Test
{
protected:
    // Builds the view over the store as the test has filled it, and forgets the writes so far.
    void OpenView()
    {
        m_doc.DeleteContents();
        m_doc.Serialize(CSourceText(SampleSource()));
        m_doc.SetTitle("exemple.cpp");
        m_pView = std::make_unique<CBrevoliView>(m_shell.Context(m_store));
        m_pView->OnInitialUpdate(&m_doc);
        m_store.m_writes.clear();
        // Marks the summary so that a rebuild shows.
        m_pView->m_layout.m_summary.m_strPageCount = "pas encore recalculé";
    }
    // Returns whether the summary was rebuilt since OpenView.
    bool SummaryRebuilt() const
    {
        return m_pView->m_layout.m_summary.m_strPageCount != "pas encore recalculé";
    }

    CMemoryProfileStore m_store;
    CTestShell m_shell;
    CBrevoliDoc m_doc;
    std::unique_ptr<CBrevoliView> m_pView;
    CModalWatchdog m_watchdog;
};
