// The spectrum view of the real panel on a simulated card whose inputs carry known sines: the
// "Time | Spectrum" switch, each channel's peak at its sine's frequency and amplitude, the
// frequency axis to the Nyquist frequency, the reason shown with another trigger than the clock
// divider, the saved spectrum's columns, the saved spectrum against numpy.fft of the saved
// acquisition, and the picture of the view shown.
#include "zqtest_plot.h"

#include "boxanswerer.h"
#include "zqcheck.h"
#include "zqsim.h"
#include "zqtest.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_digitCtrl.h"
#include "zq7260fp_dataControls.h"
#include "zq7260fp_export.h"
#include "zq7260fp_picture.h"
#include "zq7260fp_plotTools.h"
#include "zq7260fp_plotView.h"
#include "zq7260fp_fftPlot.h"
#include "zq7260fp_fftView.h"
#include "zq_resources.h"

#include <qwt_legend.h>
#include <qwt_legend_label.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_div.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>

namespace {

struct Sine
{
    double amplitude;
    double frequency;
};

QJsonObject cardWith(const QList<Sine> &sines)
{
    QJsonObject signalsOf;
    for (int k = 0; k < sines.size(); ++k)
        signalsOf.insert(QStringLiteral("Ch %1").arg(k + 1), QJsonObject{{"shape", "sine"},
                                                                         {"amplitude", sines[k].amplitude},
                                                                         {"frequency", sines[k].frequency},
                                                                         {"phase", 30.0 * k},
                                                                         {"offset", 0.1 * k}});
    return QJsonObject{{"signals", signalsOf}};
}

// Types path into the file dialog and accepts it, as a user does.
void fillFileDialog(QWidget *widget, const QString &path)
{
    auto *dialog = qobject_cast<QFileDialog *>(widget);
    auto *name = dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
    auto *buttons = dialog ? dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")) : nullptr;
    QAbstractButton *accept = nullptr;
    for (QAbstractButton *button : buttons ? buttons->buttons() : QList<QAbstractButton *>()) {
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            accept = button;
    }
    if (!name || !accept) {
        qWarning("not a file dialog with a name field and an accept button: %s", widget->metaObject()->className());
        widget->close();
        return;
    }
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Backspace);
    QTest::keyClicks(name, path);
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    QTest::mouseClick(accept, Qt::LeftButton);
}

QAction *menuEntry(zqtest::TestPanel *panel, const QString &text)
{
    for (QAction *action : panel->dataControls()->saveMenu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringList();
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class tst_plotfft : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void switchesViews();
    void knownSines_data();
    void knownSines();
    void legendHidesChannels();
    void averaging_data();
    void averaging();
    void otherTriggerSaysWhy();
    void savedColumns();
    void saveFromMenu();
    void againstNumpy_data();
    void againstNumpy();
    void pictureOfTheViewShown();

private:
    // One acquisition on the card, polled until it completes.
    [[nodiscard]] bool acquire();
    // A panel on the simulated card carrying sines on its first channels, set up for them.
    [[nodiscard]] bool openCard(const QList<Sine> &sines, int scans, double interval, int triggerSource = 0);

    zq7260_fc fc;
    std::unique_ptr<zqtest::TestPanel> panel;
};

void tst_plotfft::initTestCase()
{
    zq_initResources();
    zq5500fp_setModelText(fc.modelText());
}

void tst_plotfft::cleanup()
{
    panel.reset();
    zqsim::reset();
}

bool tst_plotfft::openCard(const QList<Sine> &sines, int scans, double interval, int triggerSource)
{
    ZQ_VERIFY(zqtest::loadOneCard(cardWith(sines)));
    panel = zqtest::openPanel(&fc);
    ZQ_VERIFY(panel && !panel->d_demo);
    panel->show();
    QList<int> ids;
    for (int k = 0; k < sines.size(); ++k)
        ids.append(k);
    panel->daqPanel->freq->setValue(interval);
    ZQ_COMPARE(panel->daqPanel->freq->doublevalue(), interval);
    ZQ_VERIFY(zqtest::setUp(panel.get(), ids, scans, triggerSource));
    return true;
}

bool tst_plotfft::acquire()
{
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    ZQ_VERIFY(panel->startContButton->isChecked());
    panel->pollTimer->stop();
    for (int tick = 0; tick < 100 && panel->startContButton->isChecked(); ++tick)
        panel->timerCallback();
    ZQ_VERIFY(!panel->startContButton->isChecked());
    ZQ_VERIFY(panel->lastAcquisition().hasData());
    return true;
}

// "Spectrum" shows the spectrum's plot in place of the time plot, "Time" the time plot again.
void tst_plotfft::switchesViews()
{
    QVERIFY(openCard({{2.0, 50.0}}, 1000, 1.024e-3));
    zq7260fp_fftView *view = panel->spectrumView;
    QVERIFY(view);
    QVERIFY(panel->plot->isVisible());
    QVERIFY(!view->spectrumPlot()->isVisible());
    QVERIFY(view->timeButton->isChecked());
    QVERIFY(acquire());
    QTest::mouseClick(view->spectrumButton, Qt::LeftButton);
    QVERIFY(view->isSpectrumShown());
    QVERIFY(view->spectrumPlot()->isVisible());
    QVERIFY(!panel->plot->isVisible());
    QVERIFY(!view->timeButton->isChecked());
    QCOMPARE(view->shownPlot(), static_cast<QwtPlot *>(view->spectrumPlot()));
    QVERIFY(view->hasSpectrum());
    QTest::mouseClick(view->timeButton, Qt::LeftButton);
    QVERIFY(!view->isSpectrumShown());
    QVERIFY(panel->plot->isVisible());
    QVERIFY(!view->spectrumPlot()->isVisible());
    QCOMPARE(view->shownPlot(), static_cast<QwtPlot *>(panel->plot));
}

void tst_plotfft::knownSines_data()
{
    QTest::addColumn<int>("scans");
    QTest::addColumn<double>("interval");
    QTest::addColumn<double>("amplitude1");
    QTest::addColumn<double>("frequency1");
    QTest::addColumn<double>("amplitude2");
    QTest::addColumn<double>("frequency2");
    // Between bins, where a window without a flat top loses up to 3.9 dB.
    QTest::newRow("1000 scans of 1.024 ms") << 1000 << 1.024e-3 << 2.0 << 50.3 << 0.5 << 123.45;
    QTest::newRow("630 scans of 1.6384 ms") << 630 << 1.6384e-3 << 8.0 << 12.5 << 1.0 << 200.2;
    QTest::newRow("4096 scans of 0.2048 ms") << 4096 << 2.048e-4 << 5.0 << 1001.0 << 0.05 << 2000.6;
}

// Through the real panel on the card: with the flat-top window, each channel's peak marker sits
// within one bin of its sine's frequency, its amplitude within 0.1 dB of A / sqrt 2 V RMS, and
// the frequency axis ends at the Nyquist frequency of the scan interval.
void tst_plotfft::knownSines()
{
    QFETCH(int, scans);
    QFETCH(double, interval);
    QFETCH(double, amplitude1);
    QFETCH(double, frequency1);
    QFETCH(double, amplitude2);
    QFETCH(double, frequency2);
    QVERIFY(openCard({{amplitude1, frequency1}, {amplitude2, frequency2}}, scans, interval));
    zq7260fp_fftView *view = panel->spectrumView;
    QCOMPARE(view->windowBox->currentText(), QString("Flat top"));
    QCOMPARE(view->scaleBox->currentText(), QString("dBV"));
    QTest::mouseClick(view->spectrumButton, Qt::LeftButton);
    QVERIFY(acquire());
    QCOMPARE(panel->lastAcquisition().scans, scans);

    zq7260fp_fftPlot *plot = view->spectrumPlot();
    QVERIFY(plot->message().isEmpty());
    QCOMPARE(plot->channels(), QVector<int>({0, 1}));
    const double binWidth = 1.0 / (scans * interval);
    const double nyquist = 0.5 / interval;
    QCOMPARE(view->analysis().binWidth(), binWidth);
    QCOMPARE(plot->axisScaleDiv(QwtPlot::xBottom).upperBound(), nyquist);
    QCOMPARE(plot->axisScaleDiv(QwtPlot::xBottom).lowerBound(), 0.0);
    const Sine sines[] = {{amplitude1, frequency1}, {amplitude2, frequency2}};
    for (int k = 0; k < 2; ++k) {
        QwtPlotCurve *curve = plot->curve(k);
        QVERIFY(curve && curve->isVisible());
        QCOMPARE(curve->title().text(), QString("Ch %1").arg(k + 1));
        QCOMPARE(int(curve->dataSize()), scans / 2 + 1);
        QwtPlotMarker *marker = plot->peakMarker(k);
        QVERIFY(marker && marker->isVisible());
        const double expectedDb = 20.0 * std::log10(sines[k].amplitude / std::sqrt(2.0));
        QVERIFY2(std::fabs(marker->xValue() - sines[k].frequency) <= binWidth,
                 qPrintable(QString("Ch %1 at %2 Hz").arg(k + 1).arg(marker->xValue())));
        QVERIFY2(std::fabs(marker->yValue() - expectedDb) <= 0.1,
                 qPrintable(QString("Ch %1 at %2 dBV, not %3").arg(k + 1).arg(marker->yValue()).arg(expectedDb)));
        // The highest bin itself, without the peak's interpolation, reads within 0.1 dB too.
        const int bin = view->analysis().peak(k).bin;
        QVERIFY(std::fabs(bin * binWidth - sines[k].frequency) <= binWidth);
        QVERIFY(std::fabs(curve->sample(size_t(bin)).y() - expectedDb) <= 0.1);
        QVERIFY(plot->peakText(k).contains("Hz\n"));
        QVERIFY(plot->peakText(k).endsWith(" dBV"));
    }

    // V RMS: the same peaks in volts.
    view->scaleBox->setCurrentIndex(view->scaleBox->findText("V RMS"));
    QCOMPARE(plot->axisTitle(QwtPlot::yLeft).text(), QString("V RMS"));
    for (int k = 0; k < 2; ++k) {
        const double expected = sines[k].amplitude / std::sqrt(2.0);
        QVERIFY(std::fabs(20.0 * std::log10(plot->peakMarker(k)->yValue() / expected)) <= 0.1);
    }
    QCOMPARE(plot->readoutText(QPointF(1234.5, 0.5)), QString("1.2345 kHz, 500.00 mV RMS"));
    view->scaleBox->setCurrentIndex(view->scaleBox->findText("dBV"));
    QCOMPARE(plot->readoutText(QPointF(50.0, -3.0103)), QString("50.000 Hz, -3.01 dBV"));
}

// A click on a channel's item in the spectrum's legend hides it in both views, and in the next
// acquisitions, as the time plot's legend does; another click shows it again.
void tst_plotfft::legendHidesChannels()
{
    QVERIFY(openCard({{2.0, 50.3}, {1.0, 120.0}}, 1000, 1.024e-3));
    zq7260fp_fftView *view = panel->spectrumView;
    QVERIFY(acquire());
    QTest::mouseClick(view->spectrumButton, Qt::LeftButton);
    zq7260fp_fftPlot *plot = view->spectrumPlot();
    const auto label = [plot](int k) {
        return qobject_cast<QwtLegendLabel *>(plot->spectrumLegend()->legendWidget(plot->itemToInfo(plot->curve(k))));
    };
    QVERIFY(label(1));
    QVERIFY(label(1)->isChecked());
    QTest::mouseClick(label(1), Qt::LeftButton);
    QVERIFY(!label(1)->isChecked());
    QVERIFY(!plot->curve(1)->isVisible());
    QVERIFY(!plot->peakMarker(1)->isVisible());
    QVERIFY(plot->curve(0)->isVisible());
    QCOMPARE(panel->plotTools->view()->hiddenChannels(), QSet<int>({1}));
    QVERIFY(!zqtest::curveOf(panel.get(), 1)->isVisible());

    QVERIFY(acquire());
    QVERIFY(!plot->curve(1)->isVisible());
    QVERIFY(!label(1)->isChecked());
    QVERIFY(label(0)->isChecked());
    QTest::mouseClick(label(1), Qt::LeftButton);
    QVERIFY(label(1)->isChecked());
    QVERIFY(plot->curve(1)->isVisible());
    QVERIFY(plot->peakMarker(1)->isVisible());
    QVERIFY(panel->plotTools->view()->hiddenChannels().isEmpty());
}

void tst_plotfft::averaging_data()
{
    QTest::addColumn<QString>("averaging");
    QTest::addColumn<QStringList>("labels"); // after each completion of the repeat
    QTest::addColumn<int>("averaged");       // acquisitions in the averages at its end
    QTest::newRow("off") << "Off" << QStringList({"", "", "", "", ""}) << 1;
    QTest::newRow("N acquisitions") << "N acquisitions"
                                    << QStringList({"1 of 4 averaged", "2 of 4 averaged", "3 of 4 averaged",
                                                    "4 of 4 averaged", "4 of 4 averaged"})
                                    << 4;
    QTest::newRow("exponential") << "Exponential"
                                 << QStringList({"1 averaged", "2 averaged", "3 averaged", "4 averaged", "5 averaged"})
                                 << 5;
}

// Over a repeat the acquisitions are averaged, and the steady sine keeps its amplitude; a new
// start begins the averages again.
void tst_plotfft::averaging()
{
    QFETCH(QString, averaging);
    QFETCH(QStringList, labels);
    QFETCH(int, averaged);
    QVERIFY(openCard({{2.0, 50.3}}, 1000, 1.024e-3));
    zq7260fp_fftView *view = panel->spectrumView;
    view->averagingBox->setCurrentIndex(view->averagingBox->findText(averaging));
    view->countBox->setValue(4);
    QTest::mouseClick(view->spectrumButton, Qt::LeftButton);
    panel->dataControls()->repeatBox->setChecked(true);
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->stop();
    const int first = panel->lastAcquisition().sequence;
    const double expectedDb = 20.0 * std::log10(2.0 / std::sqrt(2.0));
    for (int i = 0; i < labels.size(); ++i) {
        panel->timerCallback();
        QCOMPARE(panel->lastAcquisition().sequence, first + i + 1);
        QCOMPARE(view->averagedLabel->text(), labels.at(i));
        QCOMPARE(view->averagedLabel->isHidden(), labels.at(i).isEmpty());
        QVERIFY(std::fabs(view->spectrumPlot()->peakMarker(0)->yValue() - expectedDb) <= 0.1);
    }
    QCOMPARE(view->analysis().averagedCount(), averaged);
    panel->dataControls()->repeatBox->setChecked(false);
    for (int tick = 0; tick < 100 && panel->startContButton->isChecked(); ++tick)
        panel->timerCallback();
    QVERIFY(!panel->startContButton->isChecked());
    QVERIFY(acquire());
    QCOMPARE(view->analysis().averagedCount(), 1);
    QCOMPARE(view->averagedLabel->text(), labels.at(0));
}

// With the software trigger the scans are not equally spaced: the canvas says so and shows no
// curve, and there is no spectrum to save.
void tst_plotfft::otherTriggerSaysWhy()
{
    QVERIFY(openCard({{2.0, 50.0}}, 200, 1.024e-3, 2));
    zq7260fp_fftView *view = panel->spectrumView;
    QTest::mouseClick(view->spectrumButton, Qt::LeftButton);
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->stop();
    for (int i = 0; i < 200; ++i)
        QTest::mouseClick(panel->itriButton, Qt::LeftButton);
    panel->timerCallback();
    QTRY_VERIFY(!panel->startContButton->isChecked());
    QCOMPARE(panel->lastAcquisition().scans, 200);
    const QString message = view->spectrumPlot()->message();
    QVERIFY2(message.contains("\"Software\" input trigger"), qPrintable(message));
    QVERIFY(message.contains("not equally spaced"));
    QVERIFY(message.contains("\"Clock Divider\""));
    QVERIFY(!view->hasSpectrum());
    QVERIFY(!view->spectrumPlot()->curve(0));
    QTemporaryDir dir;
    QString error;
    QVERIFY(!view->saveCsv(dir.filePath("s.csv"), &error));
    QCOMPARE(error, message);
    QVERIFY(!QFile::exists(dir.filePath("s.csv")));
}

// The saved spectrum: the settings in '#' lines, "Frequency [Hz]" and one column per shown
// channel in the scale shown, one row per bin from 0 Hz to the Nyquist frequency.
void tst_plotfft::savedColumns()
{
    QVERIFY(openCard({{2.0, 50.3}, {1.0, 120.0}, {0.5, 200.0}}, 1000, 1.024e-3));
    zq7260fp_fftView *view = panel->spectrumView;
    QVERIFY(acquire());
    panel->plotTools->view()->setChannelVisible(1, false); // Ch 2 hidden
    QTemporaryDir dir;
    const QString path = dir.filePath("spectrum.csv");
    QString error;
    QVERIFY2(view->saveCsv(path, &error), qPrintable(error));
    QStringList lines = readLines(path);
    QStringList comments;
    while (!lines.isEmpty() && lines.first().startsWith('#'))
        comments.append(lines.takeFirst());
    QVERIFY(comments.contains("# window: Flat top"));
    QVERIFY(comments.contains("# scale: dBV"));
    QVERIFY(comments.contains("# scans: 1000"));
    QVERIFY(comments.contains("# scan interval [s]: 0.001024"));
    QVERIFY(comments.contains("# bin width [Hz]: 0.9765625"));
    QVERIFY(comments.contains("# averaging: off"));
    QVERIFY(comments.filter(QRegularExpression("^# peak of Ch 1: 50\\.[0-9]+ Hz, 3\\.01[0-9]* dBV$")).size() == 1);
    QVERIFY(comments.filter("peak of Ch 2").isEmpty());
    QCOMPARE(lines.value(0), QString("Frequency [Hz],Ch 1 [dBV],Ch 3 [dBV]"));
    QCOMPARE(lines.size(), 1 + 501);
    QCOMPARE(lines.at(1).section(',', 0, 0), QString("0"));
    QCOMPARE(lines.last().section(',', 0, 0).toDouble(), 500 * 0.9765625);
    QCOMPARE(lines.last().split(',').size(), 3);

    view->scaleBox->setCurrentIndex(view->scaleBox->findText("V RMS"));
    QVERIFY2(view->saveCsv(path, &error), qPrintable(error));
    QCOMPARE(readLines(path).filter(QRegularExpression("^Frequency")).value(0),
             QString("Frequency [Hz],Ch 1 [V],Ch 3 [V]"));
    // A failed write names the file and why; a link is not written through.
    const QString missing = dir.filePath("no such folder/spectrum.csv");
    QVERIFY(!view->saveCsv(missing, &error));
    QVERIFY2(error.contains(missing), qPrintable(error));
    const QString target = dir.filePath("target.csv");
    const QString link = dir.filePath("link.csv");
    QVERIFY(QFile::link(target, link));
    QVERIFY(!view->saveCsv(link, &error));
    QVERIFY2(error.contains("link"), qPrintable(error));
    QVERIFY(!QFile::exists(target));
}

// "Save Spectrum..." in the "Save..." menu: off before the first completion; then the file dialog
// with a name of the acquisition's start, and the spectrum written where the user says, in the
// time view as well. With another trigger a warning says why nothing was written.
void tst_plotfft::saveFromMenu()
{
    QVERIFY(openCard({{2.0, 50.3}}, 1000, 1.024e-3));
    QAction *save = menuEntry(panel.get(), "Save Spectrum...");
    QVERIFY(save);
    QVERIFY(!save->isEnabled());
    QVERIFY(acquire());
    QVERIFY(save->isEnabled());
    QTemporaryDir dir;
    {
        const QString path = dir.filePath("menu-spectrum.csv");
        zqtest::BoxAnswerer answerer;
        QString nameSeen;
        answerer.act([&](QWidget *widget) {
            if (auto *name = widget->findChild<QLineEdit *>("fileNameEdit"))
                nameSeen = name->text();
            fillFileDialog(widget, path);
        });
        save->trigger();
        QVERIFY(answerer.waitDone());
        QCOMPARE(answerer.seen.last().title, QString("Zentrix 7260 SFP Save Spectrum"));
        QCOMPARE(nameSeen, zq7260fp_export::baseName(panel->lastAcquisition().started) + "-spectrum.csv");
        QCOMPARE(readLines(path).filter(QRegularExpression("^Frequency")).value(0),
                 QString("Frequency [Hz],Ch 1 [dBV]"));
        QCOMPARE(readLines(path).size(), 10 + 1 + 501);
    }

    panel.reset();
    zqsim::reset();
    QVERIFY(openCard({{2.0, 50.0}}, 20, 1.024e-3, 2));
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->stop();
    for (int i = 0; i < 20; ++i)
        QTest::mouseClick(panel->itriButton, Qt::LeftButton);
    panel->timerCallback();
    QTRY_VERIFY(!panel->startContButton->isChecked());
    save = menuEntry(panel.get(), "Save Spectrum...");
    QVERIFY(save && save->isEnabled());
    const QString refused = dir.filePath("refused.csv");
    zqtest::BoxAnswerer answerer;
    answerer.act([&](QWidget *widget) { fillFileDialog(widget, refused); });
    answerer.answer("OK");
    save->trigger();
    QVERIFY(answerer.waitDone());
    QCOMPARE(answerer.seen.size(), 2);
    QCOMPARE(answerer.seen.last().className, QString("QMessageBox"));
    QVERIFY2(answerer.seen.last().text.contains("not equally spaced"), qPrintable(answerer.seen.last().text));
    QVERIFY(!QFile::exists(refused));
}

void tst_plotfft::againstNumpy_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("scale");
    QTest::newRow("flat top, dBV") << "Flat top"
                                   << "dBV";
    QTest::newRow("Hann, V RMS") << "Hann"
                                 << "V RMS";
    QTest::newRow("rectangular, dBV") << "Rectangular"
                                      << "dBV";
    QTest::newRow("Blackman-Harris, dBV") << "Blackman-Harris"
                                          << "dBV";
    QTest::newRow("Hamming, V RMS") << "Hamming"
                                    << "V RMS";
}

// The acquisition saved as CSV and its spectrum saved as CSV, both as the panel saves them:
// fft_view_numpy.py computes the spectrum of the first with numpy.fft and compares the second.
void tst_plotfft::againstNumpy()
{
    QFETCH(QString, window);
    QFETCH(QString, scale);
    QVERIFY(openCard({{2.0, 50.3}, {0.7, 211.1}}, 999, 1.024e-3));
    zq7260fp_fftView *view = panel->spectrumView;
    view->windowBox->setCurrentIndex(view->windowBox->findText(window));
    view->scaleBox->setCurrentIndex(view->scaleBox->findText(scale));
    QVERIFY(acquire());
    QTemporaryDir dir;
    QString error;
    QVERIFY2(zq7260fp_export::saveCsv(dir.filePath("data.csv"), panel->lastAcquisition(), &error), qPrintable(error));
    QVERIFY2(view->saveCsv(dir.filePath("spectrum.csv"), &error), qPrintable(error));
    QProcess python;
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start("/usr/bin/python3", {QStringLiteral(ZQ_TEST_SOURCE_DIR "/fft_view_numpy.py"), dir.filePath("data.csv"),
                                      dir.filePath("spectrum.csv")});
    QVERIFY(python.waitForFinished(60000));
    const QString out = QString::fromUtf8(python.readAll());
    qInfo("%s", qPrintable(out.trimmed()));
    QVERIFY2(python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0, qPrintable(out));
}

// Pictures and prints draw the view shown: the copied picture is the spectrum's plot.
void tst_plotfft::pictureOfTheViewShown()
{
    QVERIFY(openCard({{2.0, 50.0}}, 1000, 1.024e-3));
    zq7260fp_fftView *view = panel->spectrumView;
    QVERIFY(acquire());
    QTest::mouseClick(view->spectrumButton, Qt::LeftButton);
    panel->dataControls()->copyPicture();
    const QImage copied = QApplication::clipboard()->image();
    QCOMPARE(copied.size(), view->spectrumPlot()->size());
    const QImage expected = zq7260fp_picture::image(view->spectrumPlot(), view->spectrumPlot()->size());
    QCOMPARE(copied.convertToFormat(expected.format()), expected);
}

QTEST_MAIN(tst_plotfft)
#include "tst_plotfft.moc"
