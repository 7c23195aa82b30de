/*
 * Makes the fonts a listing is drawn with and hands them out by handle. Create fills the slots
 * through a maker and stores the handles in the print setup; Font and the function from Lookup
 * then read those slots, so they give null until Create has run.
 */
#include "ui/shell/LayoutFonts.h"

#include "core/paging/PageComposer.h"

#include <QFontInfo>
#include <QFontMetrics>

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

bool CLayoutFonts::Create(CPrintSetup& print, const CFontMaker& makeFont)
{
    // Same order as the handle values: slot i belongs to handle kFontCode + i, so slot 1 goes with
    // m_fontHeader. Font relies on the same spacing when it turns a handle back into an index.
    FontHandle* const handles[] = {&print.m_fontCode, &print.m_fontHeader, &print.m_fontDiagram};
    for (std::size_t i = 0; i < m_fonts.size(); ++i)
    {
        const FontHandle font = kFontCode + static_cast<FontHandle>(i);
        m_fonts[i] = makeFont(font);
        // After a failure the handles of the fonts already made stay in the print setup, while the
        // failing one keeps its old value.
        if (!m_fonts[i])
            return false;
        *handles[i] = font;
    }
    return true;
}

const QFont* CLayoutFonts::Font(FontHandle font) const
{
    // Checked before the subtraction, because a handle below kFontCode would turn into a huge
    // unsigned index.
    if (font < kFontCode || font > kFontDiagram)
        return nullptr;
    const std::optional<QFont>& slot = m_fonts[static_cast<std::size_t>(font - kFontCode)];
    return slot ? &*slot : nullptr;
}

CPainterSurface::CFontLookup CLayoutFonts::Lookup() const
{
    return [this](FontHandle font) { return Font(font); };
}
