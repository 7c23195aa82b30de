/*
 * Lets layout code run without a real device: drawing calls become entries in a list, and
 * measuring calls answer from a fixed-width model. The state calls (font, alignment, brush, pen)
 * only change members, and Record copies those members into each new entry, so an entry shows what
 * was in force when it was made. SelectFont and GetTextExtent share one map of known font handles.
 */
#include "support/core/RecordingSurface.h"

CRecordingSurface::CRecordingSurface(const CDeviceCaps& caps) : m_caps(caps)
{
    // SelectFont refuses a handle that the map lacks, so the four usual ones are entered here with
    // default metrics.
    m_fonts[kDeviceFont] = {};
    m_fonts[kFontCode] = {};
    m_fonts[kFontHeader] = {};
    m_fonts[kFontDiagram] = {};
}

void CRecordingSurface::SetFontMetrics(FontHandle font, const CFontMetrics& metrics)
{
    m_fonts[font] = metrics;
}

int CRecordingSurface::GetDeviceCaps(EDeviceCap cap) const
{
    switch (cap)
    {
    case EDeviceCap::LogPixelsX:
        return m_caps.m_nLogPixelsX;
    case EDeviceCap::LogPixelsY:
        return m_caps.m_nLogPixelsY;
    case EDeviceCap::PhysicalWidth:
        return m_caps.m_nPhysicalWidth;
    case EDeviceCap::PhysicalHeight:
        return m_caps.m_nPhysicalHeight;
    case EDeviceCap::HorzRes:
        return m_caps.m_nHorzRes;
    case EDeviceCap::VertRes:
        return m_caps.m_nVertRes;
    case EDeviceCap::PhysicalOffsetX:
        return m_caps.m_nPhysicalOffsetX;
    case EDeviceCap::PhysicalOffsetY:
        return m_caps.m_nPhysicalOffsetY;
    }
    return 0;
}

void CRecordingSurface::DPtoLP(CPoint* pPoints, int nCount) const
{
    // Without twips mode a logical unit is a device pixel, so the points stay as they are.
    if (!m_bTwips)
        return;
    for (int i = 0; i < nCount; ++i)
    {
        // A resolution of zero or less counts as 1, which keeps the divisions defined. At 72
        // pixels an inch, (36, 72) becomes (720, -1440): y grows upwards in twips.
        const long long nDpiX = m_caps.m_nLogPixelsX > 0 ? m_caps.m_nLogPixelsX : 1;
        const long long nDpiY = m_caps.m_nLogPixelsY > 0 ? m_caps.m_nLogPixelsY : 1;
        pPoints[i].x = static_cast<int>(pPoints[i].x * 1440LL / nDpiX);
        pPoints[i].y = static_cast<int>(-pPoints[i].y * 1440LL / nDpiY);
    }
}

FontHandle CRecordingSurface::SelectFont(FontHandle font)
{
    const FontHandle previous = m_font;
    // An unknown handle leaves the selection alone; the caller gets the earlier handle either way.
    if (font != kNoFont && m_fonts.count(font) != 0)
        m_font = font;
    return previous;
}

void CRecordingSurface::TextOut(int x, int y, std::string_view text)
{
    Record(CDrawOp::EKind::TextOut, x, y);
    m_ops.back().m_strText = std::string(text);
}

CSize CRecordingSurface::GetTextExtent(std::string_view text) const
{
    const auto it = m_fonts.find(m_font);
    CFontMetrics metrics = it != m_fonts.end() ? it->second : CFontMetrics{};
    if (m_font == kFontCode && m_nCodeSize > 0)
    {
        // Integer division rounds down: a width of 100 at 140 twips gives 77.
        metrics.m_nCharWidth = metrics.m_nCharWidth * m_nCodeSize / 180;
        metrics.m_nHeight = metrics.m_nHeight * m_nCodeSize / 180;
    }
    return {static_cast<int>(text.size()) * metrics.m_nCharWidth, metrics.m_nHeight};
}

void CRecordingSurface::MoveTo(int x, int y)
{
    Record(CDrawOp::EKind::MoveTo, x, y);
}

void CRecordingSurface::LineTo(int x, int y)
{
    Record(CDrawOp::EKind::LineTo, x, y);
}

void CRecordingSurface::Rectangle(const CRect& rc)
{
    Record(CDrawOp::EKind::Rectangle, rc.left, rc.top);
    m_ops.back().m_rect = rc;
}

std::vector<CDrawOp> CRecordingSurface::TextOps() const
{
    std::vector<CDrawOp> texts;
    for (const CDrawOp& op : m_ops)
        if (op.m_kind == CDrawOp::EKind::TextOut)
            texts.push_back(op);
    return texts;
}

void CRecordingSurface::Record(CDrawOp::EKind kind, int x, int y)
{
    CDrawOp op;
    op.m_kind = kind;
    op.x = x;
    op.y = y;
    op.m_nAlign = m_nAlign;
    op.m_font = m_font;
    op.m_brush = m_brush;
    // Text keeps a pen width of 0, so comparing text entries does not depend on an earlier
    // SetPenWidth.
    if (kind != CDrawOp::EKind::TextOut)
        op.m_nPenWidth = m_nPenWidth;
    m_ops.push_back(std::move(op));
}
