/*
 * Offers the drawing calls of a Windows device context on top of a QPainter. Callers give logical
 * coordinates, either pixels or twips with y growing upward, and ToDevice turns them into painter
 * positions. The constructors fill one table of device capabilities, from which the conversions
 * take their resolution. Font, pen and brush are kept in the painter itself, while the mapping
 * mode, the text alignment and the start of the next line are members, so each call depends on the
 * settings made before it.
 */
#include "ui/platform/PainterSurface.h"

#include "core/listing/LineDecoding.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace
{
constexpr double kTwipsPerInch = 1440.0;

int CapIndex(EDeviceCap cap)
{
    return static_cast<int>(cap);
}

// Returns the part of a left-aligned text that can reach the paper: the whole text when it is
// short, otherwise a prefix wider than the room left to the device's right edge, the rest lying
// where the device clips it anyway. Laying out a line of millions of characters would take
// minutes and gigabytes for nothing.
QString VisiblePrefix(const QString& strText, const QFontMetricsF& metrics, double dRoom)
{
    constexpr qsizetype kShortText = 1024;
    // Doubling the prefix ties the measuring to what fits rather than to the text's length: 5000
    // characters are tried at 1024, 2048 and 4096 before the whole is returned.
    for (qsizetype n = kShortText; n < strText.size(); n *= 2)
    {
        qsizetype nCut = n;
        // Moves the cut past the low half so that a surrogate pair stays together; n is below the
        // size, so one more unit exists.
        if (strText[nCut - 1].isHighSurrogate())
            ++nCut;
        if (metrics.horizontalAdvance(strText.left(nCut)) > dRoom)
            return strText.left(nCut);
    }
    return strText;
}
} // namespace

QString DecodeLineBytes(std::string_view bytes)
{
    const auto nSize = static_cast<qsizetype>(bytes.size());
    if (IsAscii(bytes))
        return QString::fromLatin1(bytes.data(), nSize);
    // The order matters: Windows-1252 can read nearly any bytes, so it comes last. C3 A9 gives one
    // character, é, while a line holding a lone E9 is read byte by byte.
    if (IsValidUtf8(bytes))
        return QString::fromUtf8(bytes.data(), nSize);
    QString strText(nSize, QChar());
    for (qsizetype i = 0; i < nSize; ++i)
        strText[i] = QChar(static_cast<char16_t>(
            Windows1252ToUnicode(static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]))));
    return strText;
}

// The painter's font is saved here, before any selection, because SelectFont returns to it for
// kDeviceFont.
CPainterSurface::CPainterSurface(QPainter& painter, const QPrinter& printer, CFontLookup fonts)
    : m_painter(painter), m_fonts(std::move(fonts)), m_deviceFont(painter.font())
{
    const int nDpi = printer.resolution();
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    m_nCaps[CapIndex(EDeviceCap::LogPixelsX)] = nDpi;
    m_nCaps[CapIndex(EDeviceCap::LogPixelsY)] = nDpi;
    m_nCaps[CapIndex(EDeviceCap::PhysicalWidth)] = paper.width();
    m_nCaps[CapIndex(EDeviceCap::PhysicalHeight)] = paper.height();
    m_nCaps[CapIndex(EDeviceCap::HorzRes)] = page.width();
    m_nCaps[CapIndex(EDeviceCap::VertRes)] = page.height();
    // The offsets are the unprintable left and top margins, in the same device pixels as the
    // sizes.
    m_nCaps[CapIndex(EDeviceCap::PhysicalOffsetX)] = page.left() - paper.left();
    m_nCaps[CapIndex(EDeviceCap::PhysicalOffsetY)] = page.top() - paper.top();
}

CPainterSurface::CPainterSurface(QPainter& painter, CFontLookup fonts)
    : m_painter(painter), m_fonts(std::move(fonts)), m_deviceFont(painter.font())
{
    // A device without a printer's margins counts as printable from edge to edge; a painter with
    // no device gets an empty page at 96 dpi.
    const QPaintDevice* pDevice = painter.device();
    const int nWidth = pDevice != nullptr ? pDevice->width() : 0;
    const int nHeight = pDevice != nullptr ? pDevice->height() : 0;
    m_nCaps[CapIndex(EDeviceCap::LogPixelsX)] = pDevice != nullptr ? pDevice->logicalDpiX() : 96;
    m_nCaps[CapIndex(EDeviceCap::LogPixelsY)] = pDevice != nullptr ? pDevice->logicalDpiY() : 96;
    m_nCaps[CapIndex(EDeviceCap::PhysicalWidth)] = nWidth;
    m_nCaps[CapIndex(EDeviceCap::PhysicalHeight)] = nHeight;
    m_nCaps[CapIndex(EDeviceCap::HorzRes)] = nWidth;
    m_nCaps[CapIndex(EDeviceCap::VertRes)] = nHeight;
}

void CPainterSurface::TurnPaper()
{
    // Only the reported numbers turn; the painter's transform is untouched, and a second call
    // restores the first orientation.
    std::swap(m_nCaps[CapIndex(EDeviceCap::PhysicalWidth)],
              m_nCaps[CapIndex(EDeviceCap::PhysicalHeight)]);
    std::swap(m_nCaps[CapIndex(EDeviceCap::HorzRes)], m_nCaps[CapIndex(EDeviceCap::VertRes)]);
    std::swap(m_nCaps[CapIndex(EDeviceCap::PhysicalOffsetX)],
              m_nCaps[CapIndex(EDeviceCap::PhysicalOffsetY)]);
}

void CPainterSurface::SetMapModeTwips()
{
    // Later conversions use twips, but a line start or pen width already set stays as it is, being
    // held in device units.
    m_bTwips = true;
}

void CPainterSurface::SetBkModeTransparent()
{
    m_painter.setBackgroundMode(Qt::TransparentMode);
}

int CPainterSurface::GetDeviceCaps(EDeviceCap cap) const
{
    return m_nCaps[CapIndex(cap)];
}

double CPainterSurface::DeviceToLogicalX(double dx) const
{
    const int nDpi = m_nCaps[CapIndex(EDeviceCap::LogPixelsX)];
    // At 600 dpi, 300 pixels give 300 * 1440 / 600 = 720 twips.
    return m_bTwips && nDpi > 0 ? dx * kTwipsPerInch / nDpi : dx;
}

// Converts a length, so the sign is kept; DPtoLP negates the result itself when it converts a
// position.
double CPainterSurface::DeviceToLogicalY(double dy) const
{
    const int nDpi = m_nCaps[CapIndex(EDeviceCap::LogPixelsY)];
    return m_bTwips && nDpi > 0 ? dy * kTwipsPerInch / nDpi : dy;
}

QPointF CPainterSurface::ToDevice(double x, double y) const
{
    if (!m_bTwips)
        return {x, y};
    const int nDpiX = m_nCaps[CapIndex(EDeviceCap::LogPixelsX)];
    const int nDpiY = m_nCaps[CapIndex(EDeviceCap::LogPixelsY)];
    // The minus sign turns the upward twips axis into the painter's downward one: at 600 dpi,
    // (1440, -720) lands on (600, 300).
    return {x * nDpiX / kTwipsPerInch, -y * nDpiY / kTwipsPerInch};
}

void CPainterSurface::DPtoLP(CPoint* pPoints, int nCount) const
{
    for (int i = 0; i < nCount; ++i)
    {
        pPoints[i].x = static_cast<int>(std::lround(DeviceToLogicalX(pPoints[i].x)));
        const double dy = DeviceToLogicalY(pPoints[i].y);
        pPoints[i].y = static_cast<int>(std::lround(m_bTwips ? -dy : dy));
    }
}

// Returns the handle selected before, so that the caller can restore it. kNoFont or a handle the
// lookup does not find leaves both the font and the handle unchanged.
FontHandle CPainterSurface::SelectFont(FontHandle font)
{
    const FontHandle previous = m_hFont;
    if (font == kDeviceFont)
    {
        m_painter.setFont(m_deviceFont);
        m_hFont = font;
    }
    else if (font != kNoFont && m_fonts)
    {
        if (const QFont* pFont = m_fonts(font))
        {
            if (font == kFontCode && m_nCodeSize > 0)
            {
                // The size is set on a copy, as the looked-up font is shared and const.
                // m_nCodeSize counts twentieths of a point, so 240 gives 12 points.
                m_codeFont = *pFont;
                m_codeFont.setPointSizeF(m_nCodeSize / 20.0);
                pFont = &m_codeFont;
            }
            m_painter.setFont(*pFont);
            m_hFont = font;
        }
    }
    return previous;
}

void CPainterSurface::TextOut(int x, int y, std::string_view text)
{
    const QString strText = DecodeLineBytes(text);
    const QFontMetricsF metrics(m_painter.font(), m_painter.device());
    QPointF at = ToDevice(x, y);
    // TA_CENTER serves as the mask because, as in Windows, its bits include those of TA_RIGHT; the
    // masked value must therefore be compared whole, not bit by bit.
    const unsigned nHorizontal = m_nAlign & TA_CENTER;
    if (nHorizontal == TA_CENTER)
        at.rx() -= metrics.horizontalAdvance(strText) / 2;
    else if (nHorizontal == TA_RIGHT)
        at.rx() -= metrics.horizontalAdvance(strText);
    // drawText places the baseline, so a top position moves down by the ascent and a bottom one up
    // by the descent.
    if (m_nAlign & TA_BOTTOM)
        at.ry() -= metrics.descent();
    else
        at.ry() += metrics.ascent();
    const QPaintDevice* pDevice = m_painter.device();
    // Cutting is possible only here: centred and right-aligned texts need their full width to find
    // their start, and under a transform the device's width is no limit in painter coordinates.
    if (nHorizontal == TA_LEFT && pDevice != nullptr && m_painter.worldTransform().isIdentity())
        m_painter.drawText(at, VisiblePrefix(strText, metrics, pDevice->width() - at.x()));
    else
        m_painter.drawText(at, strText);
}

void CPainterSurface::TextOutRuns(int x, int y, std::string_view text,
                                  std::span<const CTextRun> runs)
{
    bool bPlain = true;
    for (const CTextRun& run : runs)
        bPlain = bPlain && run.m_style == CTextStyle();
    // Runs are laid from left to right below a top position, so other alignments lose their styles
    // and go through TextOut, as does an empty list of runs.
    if (bPlain || m_nAlign != (TA_LEFT | TA_TOP))
    {
        TextOut(x, y, text);
        return;
    }
    const QFont regular = m_painter.font();
    const QFontMetricsF metrics(regular, m_painter.device());
    // The faces of the styles, each taken only when it advances as the regular face does.
    QFont faces[4] = {regular, regular, regular, regular}; // plain, bold, italic, bold italic
    for (int i = 1; i < 4; ++i)
    {
        QFont face = regular;
        face.setBold((i & 1) != 0);
        face.setItalic((i & 2) != 0);
        const QFontMetricsF styled(face, m_painter.device());
        // A face that fails this test leaves the regular one in its slot, so its runs differ by
        // colour alone and the columns stay aligned.
        if (styled.horizontalAdvance(QStringLiteral("M0i _")) ==
            metrics.horizontalAdvance(QStringLiteral("M0i _")))
            faces[i] = face;
    }
    // A line is decoded whole (its bytes are UTF-8 or Windows-1252 as a whole); a run never cuts
    // a character, so each run's bytes decode to its part of the line.
    const bool bUtf8 = IsValidUtf8(text);
    QPointF at = ToDevice(x, y);
    at.ry() += metrics.ascent();
    const QPaintDevice* pDevice = m_painter.device();
    // An infinite edge under a transform means that no run is skipped or shortened.
    const double dRight = pDevice != nullptr && m_painter.worldTransform().isIdentity()
                              ? pDevice->width()
                              : std::numeric_limits<double>::infinity();
    const QPen pen = m_painter.pen();
    std::size_t nPos = 0;
    for (const CTextRun& run : runs)
    {
        if (nPos >= text.size() || at.x() > dRight)
            break;
        // substr stops at the end of the text, so a run that is too long is harmless to nPos;
        // bytes beyond the last run are not drawn.
        const std::string_view bytes = text.substr(nPos, run.m_nLength);
        nPos += bytes.size();
        QString strRun;
        // Decoding each run by itself could disagree with the line: in a Windows-1252 line, a run
        // of C3 A9 must show two characters, not é.
        if (bUtf8)
            strRun = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
        else
        {
            strRun.resize(static_cast<qsizetype>(bytes.size()));
            for (std::size_t i = 0; i < bytes.size(); ++i)
                strRun[static_cast<qsizetype>(i)] = QChar(static_cast<char16_t>(
                    Windows1252ToUnicode(static_cast<unsigned char>(bytes[i]))));
        }
        const CTextStyle& style = run.m_style;
        m_painter.setFont(faces[(style.m_bBold ? 1 : 0) + (style.m_bItalic ? 2 : 0)]);
        // Copying the pen keeps its width and style; the colour is read as 0xRRGGBB, so 0x0000FF
        // is blue.
        QPen runPen = pen;
        runPen.setColor(QColor(static_cast<QRgb>(0xFF000000u | style.m_nColor)));
        m_painter.setPen(runPen);
        const QString strShown = VisiblePrefix(strRun, metrics, dRight - at.x());
        m_painter.drawText(at, strShown);
        // A run cut at the paper's edge is the last one that shows.
        if (strShown.size() < strRun.size() || nPos >= text.size())
            break;
        // Advances by the regular face's metrics, which the accepted faces match, so each run
        // starts where it would in plain text.
        at.rx() += metrics.horizontalAdvance(strRun);
    }
    // The loop leaves only by break or at its end, so the caller's pen and font are restored on
    // every path that changed them.
    m_painter.setPen(pen);
    m_painter.setFont(regular);
}

CSize CPainterSurface::GetTextExtent(std::string_view text) const
{
    const QFontMetricsF metrics(m_painter.font(), m_painter.device());
    const double dWidth = metrics.horizontalAdvance(DecodeLineBytes(text));
    // Both extents are lengths in logical units, positive even in twips, where moving down a line
    // means subtracting the height from y.
    return {static_cast<int>(std::lround(DeviceToLogicalX(dWidth))),
            static_cast<int>(std::lround(DeviceToLogicalY(metrics.height())))};
}

void CPainterSurface::MoveTo(int x, int y)
{
    // Kept in device coordinates, ready for LineTo, which moves it on so that successive calls
    // join up.
    m_penPos = ToDevice(x, y);
}

void CPainterSurface::LineTo(int x, int y)
{
    const QPointF to = ToDevice(x, y);
    m_painter.drawLine(m_penPos, to);
    m_penPos = to;
}

void CPainterSurface::SetPenWidth(int nWidth)
{
    // A width in twips becomes device pixels at the device's resolution; 0 keeps the cosmetic
    // pen, one pixel whatever the device.
    QPen pen = m_painter.pen();
    const int nDpi = m_nCaps[CapIndex(EDeviceCap::LogPixelsX)];
    // Negative widths count as 0. At 600 dpi, 20 twips make 20 * 600 / 1440, about 8.3 pixels; the
    // horizontal resolution serves lines of both directions.
    pen.setWidthF(m_bTwips && nDpi > 0 ? std::max(nWidth, 0) * nDpi / kTwipsPerInch
                                       : std::max(nWidth, 0));
    // Flat ends stop exactly at the end points; Qt's default square cap would lengthen a line by
    // half its width at each end.
    pen.setCapStyle(Qt::FlatCap);
    m_painter.setPen(pen);
}

void CPainterSurface::SelectStockBrush(EStockBrush brush)
{
    m_painter.setBrush(brush == EStockBrush::Black ? Qt::black : Qt::white);
}

void CPainterSurface::Rectangle(const CRect& rc)
{
    // In pixels the outline covers the pixels from left to right - 1 and from top to bottom - 1.
    const QRectF rect =
        QRectF(ToDevice(rc.left, rc.top), ToDevice(rc.right, rc.bottom)).normalized();
    // With a one-pixel pen, drawRect covers one pixel more than the size it is given: left 0 and
    // right 10 would paint 11 columns, and the adjustment brings that to 10. Normalising
    // beforehand keeps the corners in order when twips flip the y axis.
    m_painter.drawRect(m_bTwips ? rect : rect.adjusted(0, 0, -1, -1));
}
