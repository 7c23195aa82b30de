#include "platform/Printer.h"

#include "paging/BrevoliLayout.h"
#include "platform/MessageBox.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>

#include <memory>

namespace
{
const char* const kNoPrinter =
    "Aucune imprimante n'est disponible.\nInstallez une imprimante, ou écrivez les pages dans "
    "un fichier PDF avec la commande : brevoli --pdf SORTIE.pdf FICHIER";
const char* const kUnknownPrinter = "L'imprimante « %1 » n'est pas disponible.";
const char* const kPrintFailed = "L'impression n'a pas pu commencer sur l'imprimante « %1 ».";
const char* const kFontProblem = "Problème de police!!!";
const char* const kSetupTitle = "Configuration de l'impression";
} // namespace

namespace
{
std::unique_ptr<QPrinter>& PrinterSlot()
{
    static std::unique_ptr<QPrinter> s_pPrinter;
    return s_pPrinter;
}

// The printer goes with the application, before the platform it was made for is torn down.
void DeletePrinter()
{
    PrinterSlot().reset();
}
} // namespace

QPrinter& BrevoliPrinter()
{
    std::unique_ptr<QPrinter>& pPrinter = PrinterSlot();
    if (!pPrinter)
    {
        pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        qAddPostRoutine(DeletePrinter);
    }
    return *pPrinter;
}

namespace
{
// The printer asked for by name, until the printer setup dialog chooses another.
QString& RequestedPrinter()
{
    static QString s_strName;
    return s_strName;
}
} // namespace

void SelectNamedPrinter(const QString& strName)
{
    RequestedPrinter() = strName;
    BrevoliPrinter().setPrinterName(strName);
}

QString PrinterProblem()
{
    const QPrinter& printer = BrevoliPrinter();
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return {};
    const QString& strRequested = RequestedPrinter();
    if (!strRequested.isEmpty() && QPrinterInfo::printerInfo(strRequested).isNull())
        return QString::fromUtf8(kUnknownPrinter).arg(strRequested);
    const QString strName = printer.printerName();
    if (!strName.isEmpty() && !QPrinterInfo::printerInfo(strName).isNull())
        return {};
    if (!strName.isEmpty())
        return QString::fromUtf8(kUnknownPrinter).arg(strName);
    return QString::fromUtf8(kNoPrinter);
}

bool RunPrinterSetup(QWidget* pParent)
{
    const QString strProblem = PrinterProblem();
    if (!strProblem.isEmpty() && QPrinterInfo::availablePrinterNames().isEmpty())
    {
        BrevoliMessageBox(pParent, strProblem);
        return false;
    }
    QPrintDialog dialog(&BrevoliPrinter(), pParent);
    dialog.setWindowTitle(QString::fromUtf8(kSetupTitle));
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    // The dialog chooses the printer and its paper; nothing is printed on OK.
    if (auto* pButtons = dialog.findChild<QDialogButtonBox*>())
        if (QAbstractButton* pOk = pButtons->button(QDialogButtonBox::Ok))
            pOk->setText(QStringLiteral("OK"));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    RequestedPrinter().clear();
    return true;
}

QString FontProblemMessage()
{
    return QString::fromUtf8(kFontProblem);
}

QString PrintFailedMessage()
{
    return QString::fromUtf8(kPrintFailed).arg(BrevoliPrinter().printerName());
}

std::optional<QFont> CreateBrevoliFont(FontHandle font)
{
    QFont result;
    switch (font)
    {
    case kFontCode:
        result = QFont(QStringLiteral("Courier New"));
        result.setPointSize(9);
        result.setStyleHint(QFont::TypeWriter);
        break;
    case kFontHeader:
        result = QFont(QStringLiteral("Times New Roman"));
        result.setPointSize(8);
        result.setStyleHint(QFont::Serif);
        break;
    case kFontDiagram:
        result = QFont(QStringLiteral("MS Sans Serif"));
        result.setPixelSize(8);
        result.setStyleHint(QFont::SansSerif);
        break;
    default:
        return std::nullopt;
    }
    result.setWeight(QFont::Normal);
    result.setItalic(false);
    result.setUnderline(false);
    result.setStrikeOut(false);
    // Any family the system substitutes will do; a font is missing only when there is no
    // font at all to draw the text with.
    if (QFontInfo(result).family().isEmpty() || QFontMetrics(result).height() <= 0)
        return std::nullopt;
    return result;
}

bool CLayoutFonts::Create(CBrevoliLayout& layout)
{
    FontHandle* const layoutHandles[] = {&layout.m_fontCode, &layout.m_fontHeader,
                                         &layout.m_fontDiagram};
    for (std::size_t i = 0; i < m_fonts.size(); ++i)
    {
        const FontHandle font = kFontCode + static_cast<FontHandle>(i);
        m_fonts[i] = CreateBrevoliFont(font);
        if (!m_fonts[i])
            return false;
        *layoutHandles[i] = font;
    }
    return true;
}

const QFont* CLayoutFonts::Font(FontHandle font) const
{
    if (font < kFontCode || font > kFontDiagram)
        return nullptr;
    const std::optional<QFont>& slot = m_fonts[static_cast<std::size_t>(font - kFontCode)];
    return slot ? &*slot : nullptr;
}

CPainterSurface::CFontLookup CLayoutFonts::Lookup() const
{
    return [this](FontHandle font) { return Font(font); };
}

bool PrintLayoutPages(const CBrevoliLayout& layout, QPrinter& printer, int nFrom, int nTo,
                      const CPainterSurface::CFontLookup& fonts)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (int nPage = nFrom; nPage <= nTo; ++nPage)
    {
        if (nPage != nFrom && !printer.newPage())
            return false;
        painter.save();
        CPainterSurface dc(painter, printer, fonts);
        CPrintInfo info;
        info.m_nCurPage = nPage;
        info.m_nMaxPage = layout.m_nPageCount;
        layout.PrintPage(dc, info);
        painter.restore();
    }
    return painter.end();
}
