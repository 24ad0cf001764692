// The panel's curve draws at most four points per pixel column, yet its picture is that of the
// full data: the canvas rendered with it and with the library's own curve through every point,
// same data, same scales, differs in a handful of pixels at most. Smooth and noisy data, spikes
// of one sample, fewer points than columns, a curve that runs back and forth, and zooms that
// leave many points beyond the edges of the canvas. The panel's own points, shared with the
// acquisition and in x order, are reduced run by run: the picture is the same, pixel for pixel,
// as that of the same points reduced one by one.
//
// The full line is the library's curve drawn in one piece and clipped by the paint engine, as the
// panel's curve draws. The library's default drawing differs from that line by itself: it draws
// long lines in pieces of 20 points (each piece ends on a pixel of its own) and clips them to the
// canvas beforehand, which leaves gaps in steep lines that run far beyond the canvas.
#include "zq7260fp_plotCanvas.h"
#include "zq7260fp_plotCurve.h"

#include "zqtest.h"

#include <qwt_painter.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>

#include <QColor>
#include <QImage>
#include <QPen>
#include <QVector>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>

namespace {

constexpr int MostDifferingPixels = 8;
constexpr int ChannelTolerance = 8; // per colour channel, out of 255

struct Series
{
    QVector<double> x;
    QVector<double> y;
};

Series makeSeries(const QString &shape, int n)
{
    Series s;
    std::mt19937 random(7260);
    std::uniform_real_distribution<double> noise(-10.0, 10.0);
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / n;
        double x = i;
        double y = 0.0;
        if (shape == QLatin1String("sine")) {
            y = 10.0 * std::sin(2 * M_PI * t);
        } else if (shape == QLatin1String("noise")) {
            y = noise(random);
        } else if (shape == QLatin1String("spikes")) {
            y = (i % 997 == 0) ? 9.0 : ((i % 991 == 0) ? -9.0 : 0.5 * std::sin(40 * M_PI * t));
        } else if (shape == QLatin1String("steps")) {
            y = (i / 37) % 2 ? 5.0 : -5.0;
        } else if (shape == QLatin1String("aliased")) { // a fast sine sampled a few times a period, as cards give
            y = 8.0 * std::sin(2 * M_PI * 0.37 * i + 0.7) + 0.02 * noise(random);
        } else if (shape == QLatin1String("loops")) { // back and forth along x
            x = n / 2.0 * (1.0 + std::sin(6 * M_PI * t));
            y = 10.0 * std::cos(14 * M_PI * t);
        }
        s.x.append(x);
        s.y.append(y);
    }
    return s;
}

// How many pixels differ by more than the tolerance in any colour channel.
int differingPixels(const QImage &a, const QImage &b)
{
    const QImage first = a.convertToFormat(QImage::Format_ARGB32);
    const QImage second = b.convertToFormat(QImage::Format_ARGB32);
    if (first.size() != second.size())
        return first.width() * first.height();
    int differing = 0;
    for (int y = 0; y < first.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(first.constScanLine(y));
        const auto *q = reinterpret_cast<const QRgb *>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x) {
            if (std::abs(qRed(p[x]) - qRed(q[x])) > ChannelTolerance
                || std::abs(qGreen(p[x]) - qGreen(q[x])) > ChannelTolerance
                || std::abs(qBlue(p[x]) - qBlue(q[x])) > ChannelTolerance)
                ++differing;
        }
    }
    return differing;
}

// A plot like the panel's (dark canvas, dotted grid, one-pixel pens) with fixed scales.
class PicturePlot
{
public:
    // With the panel's canvas, or the library's.
    PicturePlot(const QRectF &view, const QSize &size, bool panelCanvas = false)
    {
        if (panelCanvas)
            m_plot.setCanvas(new zq7260fp_plotCanvas(&m_plot));
        m_plot.setCanvasBackground(QBrush(QColor(Qt::darkGray).darker(120)));
        auto *grid = new QwtPlotGrid;
        grid->setMajorPen(QColor(Qt::darkGray).darker(200), 0.0, Qt::DotLine);
        grid->attach(&m_plot);
        m_plot.setAxisScale(QwtPlot::xBottom, view.left(), view.right());
        m_plot.setAxisScale(QwtPlot::yLeft, view.top(), view.bottom());
        m_plot.resize(size);
        m_plot.show();
    }

    bool shown() { return QTest::qWaitForWindowExposed(&m_plot); }

    // The canvas as it paints with this curve alone.
    QImage render(QwtPlotCurve *curve)
    {
        curve->setPen(QColor(Qt::yellow), 0.0, Qt::SolidLine);
        curve->attach(&m_plot);
        m_plot.replot();
        QImage picture = m_plot.canvas()->grab().toImage();
        curve->detach();
        return picture;
    }

    QImage renderEmpty()
    {
        m_plot.replot();
        return m_plot.canvas()->grab().toImage();
    }

private:
    QwtPlot m_plot;
};

} // namespace

class tst_plotcurve : public QObject
{
    Q_OBJECT

private slots:
    void sameAsFullDrawing_data();
    void sameAsFullDrawing();
};

void tst_plotcurve::sameAsFullDrawing_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<int>("points");
    QTest::addColumn<QRectF>("view"); // x from left to right, y from top (lowest) to bottom
    QTest::addColumn<QSize>("size");

    const QSize panel(640, 300);
    QTest::newRow("sine, all of 16382") << "sine" << 16382 << QRectF(0, -10.5, 16381, 21) << panel;
    QTest::newRow("noise, all of 16382") << "noise" << 16382 << QRectF(0, -10.5, 16381, 21) << panel;
    QTest::newRow("noise, zoomed on 3 % of it") << "noise" << 16382 << QRectF(8000, -10.5, 500, 21) << panel;
    QTest::newRow("noise, zoomed into the volts") << "noise" << 16382 << QRectF(0, -2, 16381, 4) << panel;
    QTest::newRow("noise, zoomed on both") << "noise" << 16382 << QRectF(3000, -3, 900, 6) << panel;
    QTest::newRow("spikes of one sample") << "spikes" << 16382 << QRectF(0, -10, 16381, 20) << panel;
    QTest::newRow("steps, fewer points than columns") << "steps" << 630 << QRectF(0, -6, 629, 12) << panel;
    QTest::newRow("back and forth") << "loops" << 16382 << QRectF(0, -11, 8191, 22) << panel;
    QTest::newRow("noise, 12 samples of it") << "noise" << 16382 << QRectF(5000, -3, 11, 6) << panel;
    QTest::newRow("noise, a small canvas") << "noise" << 8192 << QRectF(0, -10.5, 8191, 21) << QSize(200, 120);
    QTest::newRow("noise, between two points") << "noise" << 630 << QRectF(300.2, -10.5, 0.5, 21) << panel;
    QTest::newRow("aliased sine, 630 points") << "aliased" << 630 << QRectF(0, -8.1, 629, 16.2) << QSize(640, 320);
    QTest::newRow("aliased sine, zoomed beyond the edges") << "aliased" << 630 << QRectF(100, -4, 60, 8) << panel;
    QTest::newRow("aliased sine, fewer points than columns") << "aliased" << 200 << QRectF(0, -9, 199, 18) << panel;
    QTest::newRow("steps, a tiny canvas") << "steps" << 630 << QRectF(0, -6, 629, 12) << QSize(150, 110);
}

void tst_plotcurve::sameAsFullDrawing()
{
    QFETCH(QString, shape);
    QFETCH(int, points);
    QFETCH(QRectF, view);
    QFETCH(QSize, size);
    const Series series = makeSeries(shape, points);

    PicturePlot plot(view, size);
    QVERIFY(plot.shown());
    const QImage empty = plot.renderEmpty();

    QwtPlotCurve full;
    full.setSamples(series.x, series.y);
    full.setPaintAttribute(QwtPlotCurve::ClipPolygons, false);
    QwtPainter::setPolylineSplitting(false);
    const QImage expected = plot.render(&full);
    QwtPainter::setPolylineSplitting(true);

    zq7260fp_plotCurve reduced;
    reduced.setRawSamples(series.x.constData(), series.y.constData(), points);
    const QImage actual = plot.render(&reduced);

    // The full drawing draws something; the reduced one draws the same.
    QVERIFY2(differingPixels(empty, expected) > 100, "the full curve is not on the canvas");
    const int differing = differingPixels(expected, actual);
    qInfo("%d pixels differ", differing);
    QVERIFY2(differing <= MostDifferingPixels, qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));

    // Shared as the panel shares an acquisition: the values of this channel after another's.
    QVector<double> values(points, 99.0);
    values += series.y;
    zq7260fp_plotCurve shared;
    shared.setPoints(series.x, values, points, points);
    const QImage sharedPicture = plot.render(&shared);
    const int differingShared = differingPixels(actual, sharedPicture);
    QVERIFY2(
        differingShared == 0,
        qPrintable(QStringLiteral("%1 pixels differ from the same points reduced one by one").arg(differingShared)));

    // On the panel's canvas the line is written straight into the canvas's image: the same
    // pixels as the paint engine draws for the same line.
    PicturePlot panelPlot(view, size, true);
    QVERIFY(panelPlot.shown());
    QCOMPARE(differingPixels(panelPlot.renderEmpty(), empty), 0);
    const QImage panelPicture = panelPlot.render(&shared);
    const int differingPanel = differingPixels(sharedPicture, panelPicture);
    QVERIFY2(differingPanel == 0,
             qPrintable(QStringLiteral("%1 pixels differ on the panel's canvas").arg(differingPanel)));
}

ZQ_TEST_MAIN(tst_plotcurve)
#include "tst_plotcurve.moc"
