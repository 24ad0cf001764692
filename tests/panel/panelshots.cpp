// Renders the panel's windows to PNG files for a look at them (not a test): the main window before
// any acquisition and after a demo acquisition of several channels (also with the readout under the
// mouse, with two cursors and the statistics table, with a curve hidden from the legend, with the
// "Save..." menu open and during a repeat) and after one on a simulated card, its spectrum,
// both configuration dialogs, the picture size dialog, the About dialog and the card selection
// tree of the built-in simulated system, the connection question, the Enter Address dialog, the
// Record dialog, a channel's scaling dialog, a reference behind the live curves, an opened HDF5
// recording and what Open Setup says of a value the card rounds; and the CSV file of the
// simulated card's acquisition. `scripts/zq shots` runs it to make the user guide's pictures.
// Usage: panelshots <output folder>
#include "zqtest_panel.h"

#include "boxanswerer.h"
#include "zqsim.h"

#include "zq7260fp_dataControls.h"
#include "zq7260fp_export.h"
#include "zq7260fp_setupControl.h"
#include "zq7260fp_setup.h"
#include "zq7260fp_historyControls.h"
#include "zq7260fp_hdf5Recording.h"
#include "zq7260fp_dataOpener.h"
#include "zq7260fp_channelScaleDialog.h"
#include "zq7260fp_channelScale.h"
#include "zq7260fp_pictureSizeDialog.h"
#include "zq7260fp_recordDialog.h"

#include "zq5500fp_app_about.h"
#include "zq5500fp_app_messages.h"
#include "zq5500fp_fc_enteraddress.h"
#include "zq5500fp_fc_select.h"
#include "zq7260fp_plotLegend.h"
#include "zq7260fp_plotTools.h"
#include "zq7260fp_fftView.h"
#include "zq_resources.h"

#include <qwt_legend.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <memory>

namespace {

QString folder;

void save(QWidget *widget, const char *name)
{
    widget->show();
    if (!QTest::qWaitForWindowExposed(widget))
        std::fprintf(stderr, "%s was not shown\n", name);
    QTest::qWait(50);
    const QString path = QDir(folder).filePath(QString::fromLatin1(name) + ".png");
    if (!widget->grab().save(path))
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

// Saves the next modal box or dialog that opens within five seconds as name, then closes it.
void saveNextModal(const char *name)
{
    auto *poll = new QTimer(qApp);
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, tries, name]() {
        QWidget *box = QApplication::activeModalWidget();
        if (!box && ++*tries < 100)
            return;
        poll->deleteLater();
        if (!box) {
            std::fprintf(stderr, "no box for %s\n", name);
            return;
        }
        save(box, name);
        box->close();
    });
    poll->start(50);
}

void acquire(zqtest::TestPanel *panel, bool trigger)
{
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    panel->pollTimer->stop();
    panel->timerCallback();
    if (trigger)
        QTest::mouseClick(panel->itriButton, Qt::LeftButton);
    for (int i = 0; i < 100000 && panel->startContButton->isChecked(); ++i)
        panel->timerCallback();
}

} // namespace

int main(int argc, char *argv[])
{
    // The pictures show no remembered descriptor or preference of the user running it.
    const QTemporaryDir home;
    qputenv("ALLUSERSPROFILE", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: panelshots <output folder>\n");
        return 2;
    }
    folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    zq_initResources();
    zq7260_fc fc;
    zq5500fp_setModelText(fc.modelText());

    {
        auto panel = zqtest::openDemoPanel(&fc);
        save(panel.get(), "main-before-acquisition");
        if (!zqtest::selectChannels(panel.get(), {0, 2, 5, 9, 13, 24, 25}))
            return 1;
        panel->daqPanel->scans->setValue(200);
        QTest::keyClick(panel->daqPanel->vrefCombo, Qt::Key_Down); // 4.5 V
        acquire(panel.get(), true);
        save(panel.get(), "main-demo");

        // The readout near the second curve, a quarter into the acquisition.
        QwtPlot *plot = panel->plot;
        QWidget *canvas = plot->canvas();
        const QList<QwtPlotCurve *> curves = panel->plotCurves();
        const QPointF quarter = curves.at(1)->sample(50);
        zqtest::moveMouse(canvas, zqtest::canvasPoint(plot, quarter.x(), quarter.y() + 0.4));
        save(panel.get(), "main-readout");

        // Cursors at scans 40 and 140, the statistics between them.
        const double interval = curves.at(0)->sample(1).x();
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, zqtest::canvasPoint(plot, 40 * interval, 0.0));
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::ControlModifier, zqtest::canvasPoint(plot, 140 * interval, 0.0));
        QTest::mouseClick(panel->plotTools->statisticsSwitch(), Qt::LeftButton);
        zqtest::moveMouse(canvas, QPoint(-1, -1));
        save(panel.get(), "main-cursors");
        save(panel->plotTools->statisticsPanel(), "statistics-window");

        // "Ch 6" hidden from its legend item.
        for (QWidget *item : panel->plot->stripLegend()->legendWidgets(plot->itemToInfo(curves.at(2))))
            QTest::mouseClick(item, Qt::LeftButton);
        save(panel.get(), "main-hidden-curve");
        QTest::mouseClick(panel->plotTools->statisticsSwitch(), Qt::LeftButton);

        // A channel's scaling dialog, as the legend's menu opens it.
        {
            const auto celsius = zq7260fp_channelScale::make(100.0, -50.0, QString::fromUtf8("\u00b0C"));
            zq7260fp_channelScaleDialog scaling(QStringLiteral("Ch 1"), celsius.value_or(zq7260fp_channelScale()),
                                                panel.get());
            save(&scaling, "scaling-dialog");
        }

        // The acquisition as the reference behind the next one, of fewer scans and another
        // reference voltage.
        panel->historyControls()->useAsReferenceAction()->trigger();
        panel->daqPanel->scans->setValue(150);
        QTest::keyClick(panel->daqPanel->vrefCombo, Qt::Key_Down);
        acquire(panel.get(), true);
        save(panel.get(), "main-reference");
        panel->historyControls()->clearReferenceAction()->trigger();
        panel->daqPanel->scans->setValue(200);

        // The menu of "Save..." as it drops down, and the main window with it in one picture.
        zq7260fp_dataControls *data = panel->dataControls();
        QTimer::singleShot(100, [&]() {
            QMenu *menu = data->saveMenu;
            QImage shot = panel->grab().toImage();
            QPainter painter(&shot);
            painter.drawPixmap(menu->pos() - panel->mapToGlobal(QPoint(0, 0)), menu->grab());
            painter.end();
            const QString path = QDir(folder).filePath("main-save-menu.png");
            if (shot.save(path))
                std::printf("%s\n", qPrintable(path));
            menu->hide();
        });
        data->saveButton->click();

        zq7260fp_pictureSizeDialog sizeDialog(panel->plot->size(), panel.get());
        save(&sizeDialog, "picture-size-dialog");

        zq7260fp_recordDialog recordDialog(panel.get());
        save(&recordDialog, "record-dialog");

        // Repeat and recording on, during the third acquisition of a repeat.
        data->repeatBox->setChecked(true);
        panel->daqPanel->scans->setValue(20);
        QTest::mouseClick(panel->startContButton, Qt::LeftButton);
        panel->pollTimer->stop();
        for (int n = 0; n < 2; ++n) {
            QTest::mouseClick(panel->itriButton, Qt::LeftButton);
            for (int i = 0; i < 100 && panel->lastAcquisition().sequence < 2 + n; ++i)
                panel->timerCallback();
        }
        QTest::mouseClick(panel->itriButton, Qt::LeftButton);
        for (int i = 0; i < 7; ++i)
            panel->timerCallback();
        save(panel.get(), "main-demo-repeating");
        QTest::mouseClick(panel->startContButton, Qt::LeftButton);
        panel->timerCallback();
        data->repeatBox->setChecked(false);

        // A recording of three acquisitions opened, at its second.
        {
            const QTemporaryDir work;
            const QString path = QDir(work.path()).filePath(QStringLiteral("night.h5"));
            zq7260fp_hdf5Recording recording;
            QString error;
            bool written = recording.open(path, panel->lastAcquisition(), QString(), &error);
            for (int n = 0; written && n < 3; ++n) {
                panel->daqPanel->scans->setValue(100 + 50 * n);
                acquire(panel.get(), true);
                written = recording.append(panel->lastAcquisition(), &error);
            }
            written = written && recording.close(&error);
            if (!written || !panel->dataOpener()->openFile(path)) {
                std::fprintf(stderr, "no recording to open: %s\n", qPrintable(error));
            } else {
                panel->dataOpener()->nextAction->trigger(); // PgDn
                save(panel.get(), "main-opened-recording");
            }
        }

        panel->showDAQconfig();
        save(panel->daqPanel, "daq-dialog-demo");
        panel->daqPanel->hide();
        QTest::mouseClick(panel->feButton, Qt::LeftButton);
        for (QDialog *d : panel->findChildren<QDialog *>()) {
            if (d->windowTitle() == "Zentrix 7260 SFP Front-End Cfg") {
                save(d, "fe-dialog");
                d->hide();
            }
        }
        save(panel->aboutDialog, "about-demo");
        panel->aboutDialog->hide();
    }

    // The question the panel starts with, and the dialog of "Enter Address".
    {
        zqtest::BoxAnswerer answerer;
        answerer.act([](QWidget *box) {
            save(box, "connect-question");
            box->close();
        });
        zq5500fp_fcSelect select(&fc, false);
        select.connectFC();

        zq5500fp_fcEnterAddress enterAddress(&fc);
        enterAddress.rows[0]->descriptorBox->setEditText(QStringLiteral("TCPIP::192.168.2.60::INSTR"));
        enterAddress.rows[0]->fcNumberBox->setCurrentIndex(1);
        save(&enterAddress, "enter-address");
    }

    // The built-in default system: two cards, so Auto Find offers the tree.
    zqsim::reset();
    {
        zq5500fp_fcSelect select(&fc, false);
        const int found = select.autoFind();
        std::fprintf(stderr, "cards found: %d\n", found);
        select.tree->expandAll();
        save(&select, "selection-tree");
    }

    // A simulated card: one acquisition of four channels on the clock divider.
    if (zqtest::loadOneCard(QJsonObject{{"variant", "0x4000"}})) {
        auto panel = zqtest::openPanel(&fc);
        if (!zqtest::selectChannels(panel.get(), {0, 1, 2, 3}))
            return 1;
        acquire(panel.get(), false);
        save(panel.get(), "main-simulated-card");
        QString error;
        const QString csv = QDir(folder).filePath("main-simulated-card.csv");
        if (zq7260fp_export::saveCsv(csv, panel->lastAcquisition(), &error))
            std::printf("%s\n", qPrintable(csv));
        else
            std::fprintf(stderr, "%s\n", qPrintable(error));
        // The spectrum of an acquisition of 1000 scans, long enough for the card's sines to stand
        // clear of 0 Hz, in the view shown in place of the time plot.
        panel->daqPanel->scans->setValue(1000);
        acquire(panel.get(), false);
        panel->spectrumView->showSpectrumView(true);
        save(panel.get(), "main-simulated-card-fft");
        panel->spectrumView->showSpectrumView(false);
        panel->daqPanel->scans->setValue(100);
        panel->showDAQconfig();
        save(panel->daqPanel, "daq-dialog-simulated-card");
        panel->daqPanel->hide();
        save(panel->aboutDialog, "about-simulated-card");
        panel->aboutDialog->hide();

        // A setup asking for a scan interval off the card's grid: what Open Setup tells.
        zq7260fp_setup setup = panel->currentSetup();
        setup.acquisition.scanInterval = 0.001;
        saveNextModal("setup-differences");
        panel->setupControl()->applyAndTell(setup, QStringLiteral("bench.yaml"));
    }
    return 0;
}
