// Draws the toolbar images and the icons of res/ as PNG files: the source of those images. Not
// part of the build: scripts/draw-images.sh builds and runs it after a drawing is changed.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QString>

namespace
{
// The sixteen colours of the classic palette.
const QColor kBlack(0, 0, 0), kDarkRed(128, 0, 0), kDarkGreen(0, 128, 0), kOlive(128, 128, 0),
    kNavy(0, 0, 128), kGrey(128, 128, 128), kSilver(192, 192, 192), kRed(255, 0, 0),
    kYellow(255, 255, 0), kBlue(0, 0, 255), kWhite(255, 255, 255), kTeal(0, 128, 128);

QImage NewImage(int cx, int cy)
{
    QImage image(cx, cy, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// Fills the pixel rectangle (x, y, cx, cy) and, with a frame colour, draws its outline.
void Box(QPainter& p, int x, int y, int cx, int cy, QColor fill, QColor frame = QColor())
{
    p.fillRect(x, y, cx, cy, fill);
    if (frame.isValid())
    {
        p.setPen(frame);
        p.drawRect(x, y, cx - 1, cy - 1);
    }
}

void HLine(QPainter& p, int x1, int x2, int y, QColor colour)
{
    p.setPen(colour);
    p.drawLine(x1, y, x2, y);
}

void Save(const QImage& image, const QString& strFolder, const char* pszName)
{
    image.save(strFolder + QLatin1Char('/') + QLatin1String(pszName));
}

QImage OpenImage()
{
    QImage image = NewImage(16, 15);
    QPainter p(&image);
    // The folder's back and tab.
    Box(p, 1, 3, 5, 2, kOlive);
    Box(p, 1, 4, 10, 9, kYellow, kBlack);
    // Its open front, slanting.
    QPolygon front;
    front << QPoint(3, 7) << QPoint(14, 7) << QPoint(11, 12) << QPoint(1, 12);
    p.setPen(kBlack);
    p.setBrush(QColor(255, 255, 128));
    p.drawPolygon(front);
    // The arrow going into the folder.
    p.setPen(kDarkGreen);
    p.drawLine(9, 1, 12, 1);
    p.drawLine(12, 1, 12, 4);
    p.drawLine(11, 4, 13, 4);
    p.drawPoint(12, 5);
    return image;
}

QImage OmitImage()
{
    QImage image = NewImage(16, 15);
    QPainter p(&image);
    QFont font(QStringLiteral("Liberation Mono"));
    font.setPixelSize(14);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kNavy);
    p.drawText(QRect(0, 0, 16, 15), Qt::AlignCenter, QStringLiteral("{}"));
    p.setPen(QPen(kRed, 2));
    p.drawLine(2, 13, 13, 2);
    return image;
}

QImage PropertiesImage()
{
    QImage image = NewImage(16, 15);
    QPainter p(&image);
    Box(p, 1, 1, 14, 13, kWhite, kBlack);
    Box(p, 2, 2, 12, 3, kNavy);
    for (int y : {7, 9, 11})
    {
        HLine(p, 3, 5, y, kBlack);
        HLine(p, 7, 12, y, kGrey);
    }
    return image;
}

QImage PageSetupImage()
{
    QImage image = NewImage(16, 15);
    QPainter p(&image);
    Box(p, 3, 0, 10, 15, kWhite, kBlack);
    Box(p, 4, 1, 8, 2, kRed);
    Box(p, 4, 12, 8, 2, kRed);
    for (int y : {5, 7, 9})
        HLine(p, 5, 10, y, kBlack);
    return image;
}

QImage BreaksImage()
{
    QImage image = NewImage(16, 15);
    QPainter p(&image);
    // The corner of a page with its fold, and text lines above and below a break.
    QPolygon page;
    page << QPoint(4, 0) << QPoint(11, 0) << QPoint(15, 4) << QPoint(15, 14) << QPoint(4, 14);
    p.setPen(kBlack);
    p.setBrush(kWhite);
    p.drawPolygon(page);
    p.drawLine(11, 0, 11, 4);
    p.drawLine(11, 4, 15, 4);
    HLine(p, 6, 9, 3, kGrey);
    HLine(p, 6, 13, 5, kGrey);
    HLine(p, 6, 13, 11, kGrey);
    // The break: a dashed line across the page, pointed at by a blue arrow.
    for (int x = 5; x < 15; x += 2)
        p.fillRect(x, 8, 1, 1, kBlack);
    p.setPen(kBlue);
    p.drawLine(0, 8, 4, 8);
    p.drawLine(2, 6, 4, 8);
    p.drawLine(2, 10, 4, 8);
    p.drawLine(0, 7, 3, 7);
    p.drawLine(0, 9, 3, 9);
    return image;
}

QImage PreviewImage()
{
    QImage image = NewImage(16, 15);
    QPainter p(&image);
    Box(p, 1, 0, 10, 13, kWhite, kBlack);
    for (int y : {2, 4, 6, 8})
        HLine(p, 3, 8, y, kGrey);
    // The magnifying frame over the page.
    p.setPen(kBlack);
    p.setBrush(QColor(192, 255, 255));
    p.drawEllipse(5, 4, 6, 6);
    p.setPen(QPen(kDarkRed, 2));
    p.drawLine(11, 10, 14, 13);
    return image;
}

QImage PrinterImage()
{
    QImage image = NewImage(16, 15);
    QPainter p(&image);
    Box(p, 4, 1, 8, 5, kWhite, kBlack);
    HLine(p, 5, 10, 3, kGrey);
    Box(p, 1, 6, 14, 6, kSilver, kBlack);
    HLine(p, 2, 13, 7, kWhite);
    p.setPen(kDarkGreen);
    p.drawPoint(12, 9);
    Box(p, 3, 11, 10, 3, kWhite, kBlack);
    return image;
}

// One sheet of continuous listing paper: tractor holes along both edges, green bars across.
void ListingSheet(QPainter& p, int x, int y, int cx, int cy, int nHoleStep, int nBarStep)
{
    Box(p, x, y, cx, cy, kWhite, kBlack);
    for (int hy = y + 2; hy < y + cy - 2; hy += nHoleStep)
    {
        p.fillRect(x + 1, hy, 1, 1, kGrey);
        p.fillRect(x + cx - 2, hy, 1, 1, kGrey);
    }
    for (int by = y + 2; by < y + cy - 2; by += nBarStep)
        p.fillRect(x + 3, by, cx - 6, nBarStep / 2, QColor(192, 255, 192));
}

// Two overlapping sheets of continuous listing paper, the front one marked "C++" in red.
QImage ApplicationIcon()
{
    QImage image = NewImage(32, 32);
    QPainter p(&image);
    ListingSheet(p, 1, 1, 19, 24, 3, 6);
    ListingSheet(p, 11, 7, 20, 24, 3, 6);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setBold(true);
    font.setPixelSize(10);
    p.setFont(font);
    p.setPen(kRed);
    p.drawText(QRect(12, 12, 18, 12), Qt::AlignCenter, QStringLiteral("C++"));
    return image;
}

// The same drawing for 16 x 16 pixels, the letters set pixel by pixel.
QImage SmallApplicationIcon()
{
    QImage image = NewImage(16, 16);
    QPainter p(&image);
    ListingSheet(p, 0, 0, 10, 12, 2, 4);
    Box(p, 4, 3, 12, 13, kWhite, kBlack);
    for (int hy = 5; hy < 14; hy += 2)
    {
        p.fillRect(5, hy, 1, 1, kGrey);
        p.fillRect(14, hy, 1, 1, kGrey);
    }
    // "C++" in red: a C of 3 x 5 pixels and two plus signs of 3 x 3.
    p.setPen(kRed);
    p.drawLine(7, 7, 8, 7);
    p.drawLine(6, 8, 6, 10);
    p.drawLine(7, 11, 8, 11);
    for (int x : {10, 13})
    {
        p.drawLine(x - 1, 9, x + 1, 9);
        p.drawLine(x, 8, x, 10);
    }
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QString strFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("res");
    Save(OpenImage(), strFolder, "toolbar/open.png");
    Save(OmitImage(), strFolder, "toolbar/omit.png");
    Save(PropertiesImage(), strFolder, "toolbar/properties.png");
    Save(PageSetupImage(), strFolder, "toolbar/pagesetup.png");
    Save(BreaksImage(), strFolder, "toolbar/breaks.png");
    Save(PreviewImage(), strFolder, "toolbar/preview.png");
    Save(PrinterImage(), strFolder, "toolbar/print.png");
    Save(ApplicationIcon(), strFolder, "brevoli.png");
    Save(SmallApplicationIcon(), strFolder, "brevoli-16.png");
    return 0;
}
