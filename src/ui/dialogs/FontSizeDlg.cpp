/*
 * Lets the user pick the listing's font size and decide whether the line count follows it. The
 * constructor fills the controls from its two arguments, and OK or Cancel only closes the dialog.
 * Nothing is stored: Size() and AutoLines() read the controls, so call them while the dialog still
 * exists.
 */
#include "ui/dialogs/FontSizeDlg.h"

#include "core/settings/LayoutSettings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
const char* const kFontSizeTitle = "Taille de la police";
// The bounds are written out in this text, so a change to kMinFontSize or kMaxFontSize must be
// repeated here.
const char* const kFontSizeLabel = "Taille de la police du listing, en points (6 à 12) :";
const char* const kAutoLinesLabel =
    "&Lignes par page selon la taille (autant que la page en tient, au moins 40)";
} // namespace

CFontSizeDlg::CFontSizeDlg(int nSize, bool bAutoLines, QWidget* pParent) : QDialog(pParent)
{
    setObjectName(QStringLiteral("fontSizeDialog"));
    setWindowTitle(QString::fromUtf8(kFontSizeTitle));
    auto* pLayout = new QVBoxLayout(this);
    auto* pLabel = new QLabel(QString::fromUtf8(kFontSizeLabel), this);
    m_pSize = new QSpinBox(this);
    m_pSize->setObjectName(QStringLiteral("fontSize"));
    // The range goes in before the value, which the spin box bounds by the range in force; 14 is
    // shown as 12.
    m_pSize->setRange(kMinFontSize, kMaxFontSize);
    m_pSize->setValue(std::clamp(nSize, kMinFontSize, kMaxFontSize));
    pLabel->setBuddy(m_pSize);
    m_pAutoLines = new QCheckBox(QString::fromUtf8(kAutoLinesLabel), this);
    m_pAutoLines->setObjectName(QStringLiteral("autoLines"));
    m_pAutoLines->setChecked(bAutoLines);
    auto* pButtons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pLabel);
    pLayout->addWidget(m_pSize);
    pLayout->addWidget(m_pAutoLines);
    pLayout->addWidget(pButtons);
}

int CFontSizeDlg::Size() const
{
    return m_pSize->value();
}

bool CFontSizeDlg::AutoLines() const
{
    return m_pAutoLines->isChecked();
}
