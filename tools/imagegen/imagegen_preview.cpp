// Previews of the compiled-in pictures: the splash as main shows it, and a contact sheet with
// every picture at its real size, enlarged where it is small, and the logos in a mock header row.
#include "imagegen.h"
#include "imagegen_palette.h"

#include "zq7260fp_fc.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace imagegen {

// Produces two images for checking the compiled-in pictures by eye. splashPreview() asks the card
// object for its splash pixmap, while contactSheet() paints a page through drawSheet() and a Flow,
// which loads pictures by resource path and so shows what was really compiled in. Flow holds the
// shared layout state: a cursor and the height of the current row, which cells and header rows
// move on as they are drawn. contactSheet() finally trims the unused lower part of the page.
// QPixmap needs a running QGuiApplication, so one must exist before splashPreview() is called.
QImage splashPreview()
{
    const zq7260_fc card;
    return card.splashPixmap().toImage();
}

namespace {

const int SheetWidth = 1000;
const int Gap = 16;

// Clipping to rect matters at the right and bottom edges: a picture 16 wide gets cells of 6, 6 and
// 4 pixels. Parity counts from the rectangle's own corner, so the top left cell is white wherever
// the picture lies.
void drawChecker(QPainter &p, const QRect &rect)
{
    const int cell = 6;
    for (int y = rect.top(); y <= rect.bottom(); y += cell) {
        for (int x = rect.left(); x <= rect.right(); x += cell) {
            const bool dark = ((x - rect.left()) / cell + (y - rect.top()) / cell) % 2;
            p.fillRect(QRect(x, y, cell, cell).intersected(rect), dark ? QColor(0xdd, 0xdd, 0xdd) : QColor(Qt::white));
        }
    }
}

// Lays cells out left to right, wrapping at the sheet width.
class Flow
{
public:
    explicit Flow(QPainter &painter)
        : p(painter)
    { }

    // One picture at its real size, and enlarged by zoom when zoom > 1, with its name below.
    void cell(const QString &name, int zoom)
    {
        // A missing resource gives a null image of size 0 x 0; the minimum width and the label
        // height still reserve a cell, so the MISSING note gets its place.
        const QImage image(QStringLiteral(":/") + name);
        const QSize big = image.size() * qMax(zoom, 1);
        // For the 16-pixel icon at zoom 6 this is 16 + 16 + 96 = 128, raised to 170 to leave room
        // for the label; its height is 96 + 30 = 126.
        const int width = qMax(image.width() + (zoom > 1 ? Gap + big.width() : 0), 170);
        const int height = qMax(image.height(), zoom > 1 ? big.height() : 0) + 30;
        // Must come before x and y are read, since it may wrap to a new row.
        place(width, height);
        QRect real(x, y, image.width(), image.height());
        drawChecker(p, real);
        p.drawImage(real, image);
        if (zoom > 1) {
            const QRect enlarged(x + image.width() + Gap, y, big.width(), big.height());
            drawChecker(p, enlarged);
            // Fast transformation repeats pixels without smoothing, so single pixels stay visible.
            p.drawImage(enlarged, image.scaled(big, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        }
        p.setPen(Qt::black);
        p.setFont(pictureFont(11, false));
        p.drawText(QRect(x, y + height - 26, width + Gap, 26), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral(":/%1  %2 x %3%4")
                       .arg(name)
                       .arg(image.width())
                       .arg(image.height())
                       .arg(image.isNull() ? QStringLiteral("  MISSING") : QString()));
        advance(width);
    }

    // The header row of the common window: maker's logo, header text, carrier logo.
    void header(const QString &carrierLogo)
    {
        const QImage maker(QStringLiteral(":/tarvex-logo.bmp"));
        const QImage carrier(QStringLiteral(":/") + carrierLogo);
        const int width = SheetWidth - 2 * Gap;
        // The full width fits only when x is at the left margin, so a header never shares a row
        // with earlier cells.
        place(width, 84 + 8);
        p.drawImage(x, y, maker);
        const QRect text(x + maker.width(), y, width - maker.width() - carrier.width(), 84);
        p.fillRect(text, navy());
        p.setPen(white());
        QFont font = pictureFont(20);
        p.setFont(font);
        p.drawText(text.adjusted(0, 0, 0, -24), Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("Zentrix 7260"));
        font.setPixelSize(12);
        p.setFont(font);
        p.drawText(text.adjusted(0, 60, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("24-Channel Enhanced ADC Function Card"));
        p.drawImage(text.right() + 1, y, carrier);
        // Moves x off the margin; newLine() does nothing while x is still there, and the next row
        // would land on this one.
        advance(width);
        newLine();
    }

    void newLine()
    {
        if (x > Gap) {
            x = Gap;
            y += rowHeight + Gap;
            rowHeight = 0;
        }
    }

    int bottom() const { return y + rowHeight + Gap; }

private:
    void place(int width, int height)
    {
        // After the 452-wide card picture x is 500, and 500 + 520 passes 984, so the splash wraps.
        // The wrap clears rowHeight, hence the new height is applied afterwards.
        if (x + width > SheetWidth - Gap)
            newLine();
        rowHeight = qMax(rowHeight, height);
    }
    void advance(int width) { x += width + 2 * Gap; }

    QPainter &p;
    int x = Gap;
    int y = Gap;
    int rowHeight = 0;
};

void drawSheet(QPainter &p)
{
    Flow flow(p);
    flow.header(QStringLiteral("vxi-logo.bmp"));
    flow.header(QStringLiteral("lxi-logo.bmp"));
    flow.cell(QStringLiteral("zq7260fp16.bmp"), 6);
    flow.cell(QStringLiteral("zq7260fp32.bmp"), 3);
    flow.cell(QStringLiteral("zq7260fp48.bmp"), 2);
    flow.cell(QStringLiteral("fp16.png"), 6);
    flow.newLine();
    flow.cell(QStringLiteral("start.png"), 8);
    flow.cell(QStringLiteral("startcont.png"), 8);
    flow.cell(QStringLiteral("stop.png"), 8);
    flow.cell(QStringLiteral("help.png"), 5);
    flow.newLine();
    flow.cell(QStringLiteral("tarvex-logo.bmp"), 1);
    flow.cell(QStringLiteral("vxi-logo.bmp"), 1);
    flow.cell(QStringLiteral("lxi-logo.bmp"), 1);
    flow.cell(QStringLiteral("about.png"), 1);
    flow.newLine();
    flow.cell(QStringLiteral("zq7260fp_splash.png"), 1);
    flow.cell(QStringLiteral("fp_splash.png"), 1);
    flow.newLine();
}

} // namespace

QImage contactSheet()
{
    // Lay out once on a tall page, then cut it to what was used.
    QImage page(SheetWidth, 2000, QImage::Format_RGB32);
    page.fill(QColor(0xf2, 0xf2, 0xf2));
    QPainter p(&page);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawSheet(p);
    p.end();

    int used = page.height();
    // The bottom left pixel stands for the background, which holds as long as the layout ends
    // above the last row of the page.
    const QRgb background = page.pixel(0, page.height() - 1);
    while (used > 1) {
        const QRgb *line = reinterpret_cast<const QRgb *>(page.constScanLine(used - 1));
        bool empty = true;
        for (int x = 0; x < page.width() && empty; ++x)
            empty = line[x] == background;
        if (!empty)
            break;
        --used;
    }
    // Keeps a margin below the last drawn row, without reaching past the page.
    return page.copy(0, 0, SheetWidth, qMin(page.height(), used + Gap));
}

} // namespace imagegen
