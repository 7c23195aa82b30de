/*
 * Checks a drawing surface that takes device-context style calls and carries them out with a
 * QPainter, and the function that turns a line's bytes into text. The printer tests write to a PDF
 * in a temporary directory and compare the sizes and extents reported; the image tests draw into a
 * QImage and read pixels back. A surface is given a painter and a callback that maps a font handle
 * to a QFont, or to null. Coordinates are device pixels until SetMapModeTwips is called; then they
 * are twips, with positions down the page negative.
 */
#include "ui/platform/PainterSurface.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(DecodeLineBytes, Utf8WhenValidElseWindows1252)
{
    struct CCase
    {
        const char* m_pszName;
        std::string m_bytes;
        QString m_expected;
    };
    // The encoding is chosen for the whole line: in the third case E9 is not followed by a
    // continuation byte, so everything is read as Windows-1252 and 80 becomes the euro sign. The
    // literals are cut after the escape because c and e are hexadecimal digits and would be taken
    // into it.
    const CCase cases[] = {
        {"ascii", "int x = 0;", QStringLiteral("int x = 0;")},
        {"valid UTF-8",
         "d\xC3\xA9"
         "cembre \xE2\x82\xAC",
         QStringLiteral(u"décembre €")},
        {"Windows-1252 letters",
         "d\xE9"
         "cembre \x80",
         QStringLiteral(u"décembre €")},
        {"Windows-1252 quotes and unassigned byte", "\x93x\x94\x81",
         QString(QChar(0x201C)) + u'x' + QChar(0x201D) + QChar(0x81)},
        {"overlong UTF-8 is not UTF-8", "\xC0\xAF", QString(QChar(0xC0)) + QChar(0xAF)},
        {"truncated UTF-8 is not UTF-8", "caf\xC3", QStringLiteral(u"caf\u00C3")},
        {"empty", "", QString()},
    };
    for (const CCase& c : cases)
        EXPECT_EQ(DecodeLineBytes(c.m_bytes), c.m_expected) << c.m_pszName;
}

TEST(PainterSurface, PrinterCapsComeFromItsResolutionAndPageGeometry)
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("caps.pdf"));
    printer.setResolution(1200);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                      QMarginsF(0.25, 0.5, 0.25, 0.5), QPageLayout::Inch));
    QPainter painter(&printer);
    CPainterSurface dc(painter, printer, [](FontHandle) { return nullptr; });

    EXPECT_EQ(dc.GetDeviceCaps(EDeviceCap::LogPixelsX), 1200);
    EXPECT_EQ(dc.GetDeviceCaps(EDeviceCap::LogPixelsY), 1200);
    // Letter paper is 8.5 by 11 inches, so at 1200 dots to the inch the sheet is 8.5 x 1200 =
    // 10200 by 11 x 1200 = 13200 pixels.
    EXPECT_EQ(dc.GetDeviceCaps(EDeviceCap::PhysicalWidth), 10200);
    EXPECT_EQ(dc.GetDeviceCaps(EDeviceCap::PhysicalHeight), 13200);
    // The printable area is the sheet less both margins: 10200 - 2 x 300 = 9600 across, 13200 - 2
    // x 600 = 12000 down.
    EXPECT_EQ(dc.GetDeviceCaps(EDeviceCap::HorzRes), 9600);
    EXPECT_EQ(dc.GetDeviceCaps(EDeviceCap::VertRes), 12000);
    EXPECT_EQ(dc.GetDeviceCaps(EDeviceCap::PhysicalOffsetX), 300);
    EXPECT_EQ(dc.GetDeviceCaps(EDeviceCap::PhysicalOffsetY), 600);

    CPoint points[2] = {{1200, 600}, {0, 0}};
    dc.DPtoLP(points, 2);
    EXPECT_EQ(points[0], (CPoint{1200, 600})); // pixels until twips are set
    dc.SetMapModeTwips();
    dc.DPtoLP(points, 2);
    // 1200 pixels are one inch, or 1440 twips; 600 pixels down are half an inch, or -720. The
    // points are converted in place, so this relies on the first call having left them unchanged.
    EXPECT_EQ(points[0], (CPoint{1440, -720}));
    EXPECT_EQ(points[1], (CPoint{0, 0}));
    painter.end();
}

TEST(PainterSurface, TwipsTextExtentFollowsTheFontPointSize)
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("extent.pdf"));
    printer.setResolution(600);
    QFont code(QStringLiteral("Courier New"));
    code.setPointSize(9);
    QPainter painter(&printer);
    CPainterSurface dc(painter, printer,
                       [&](FontHandle font) { return font == kFontCode ? &code : nullptr; });
    dc.SetMapModeTwips();
    // SelectFont returns the handle selected before the call, not the new one.
    EXPECT_EQ(dc.SelectFont(kFontCode), kDeviceFont);
    const CSize extent = dc.GetTextExtent("0123456789");
    // A 9-point monospaced font: 180 twips of em, each character 0.6 em wide, the cell a bit
    // higher.
    EXPECT_NEAR(extent.cx, 1080, 60);
    EXPECT_GE(extent.cy, 180);
    EXPECT_LE(extent.cy, 260);
    // A font that was not created changes nothing.
    EXPECT_EQ(dc.SelectFont(kFontHeader), kFontCode);
    EXPECT_EQ(dc.SelectFont(kNoFont), kFontCode);
    EXPECT_EQ(dc.GetTextExtent("0123456789"), extent);
    // Getting kFontCode back once more shows that neither refused selection replaced it.
    EXPECT_EQ(dc.SelectFont(kDeviceFont), kFontCode);
    painter.end();
}

TEST(PainterSurface, PixelRectangleCoversLeftToRightMinusOne)
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the pixels are read below.
        QPainter painter(&image);
        CPainterSurface dc(painter, [](FontHandle) { return nullptr; });
        EXPECT_EQ(dc.GetDeviceCaps(EDeviceCap::HorzRes), 40);
        dc.SelectStockBrush(EStockBrush::Black);
        // The right and bottom edges are left out: 10 to 20 fills pixels 10 to 19, so (19, 19) is
        // black and (20, 20) stays white.
        dc.Rectangle({10, 10, 20, 20});
        dc.MoveTo(0, 30);
        dc.LineTo(39, 30);
    }
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(15, 15), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(19, 19), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(9, 9), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(25, 30), QColor(Qt::black));
}

// A pen width in twips is drawn at the device's resolution: a point and a half is three pixels
// at 144 dots to the inch; 0 keeps the thinnest pen, one pixel.
TEST(PainterSurface, PenWidthInTwipsFollowsTheResolution)
{
    const auto blackAcross = [](int nWidth)
    {
        QImage image(300, 300, QImage::Format_RGB32);
        constexpr int kDotsPerMeter = 5669; // 144 dots to the inch
        image.setDotsPerMeterX(kDotsPerMeter);
        image.setDotsPerMeterY(kDotsPerMeter);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            CPainterSurface dc(painter, [](FontHandle) { return nullptr; });
            dc.SetMapModeTwips();
            dc.SetPenWidth(nWidth);
            // 1440 twips are 144 pixels at this resolution, and the line runs from row 20 to row
            // 180, so it crosses row 100, where the pixels are counted.
            dc.MoveTo(1440, -200);
            dc.LineTo(1440, -1800);
        }
        int nBlack = 0;
        // Columns 130 to 159 lie on both sides of column 144. Only pure black counts, so a pen
        // with blurred edges would give a smaller number.
        for (int x = 130; x < 160; ++x)
            nBlack += image.pixelColor(x, 100) == QColor(Qt::black) ? 1 : 0;
        return nBlack;
    };
    EXPECT_EQ(blackAcross(30), 3);
    EXPECT_EQ(blackAcross(0), 1);
}

// A line far longer than the paper draws the same pixels as the part of it that fits: only what
// lies beyond the right edge is left out (a 50 MB line took a minute and gigabytes to print).
TEST(PainterSurface, VeryLongLineDrawsWhatTheDeviceShows)
{
    const auto render = [](const std::string& line)
    {
        QImage image(400, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        CPainterSurface dc(painter, [](FontHandle) { return nullptr; });
        dc.TextOut(10, 10, line);
        // The painter must let go of the image before the image is returned.
        painter.end();
        return image;
    };
    std::string strLong;
    for (int i = 0; i < 20000; ++i)
        strLong += static_cast<char>('a' + i % 26);
    const QImage whole = render(strLong);
    // 2048 letters already run past the 400 pixels of the image, so both renderings must match to
    // the last pixel.
    EXPECT_EQ(whole, render(strLong.substr(0, 2048)));
    // Twenty letters stop short of the right edge; the difference proves that the comparison above
    // is not between two blank images.
    EXPECT_NE(whole, render(strLong.substr(0, 20)));
}
