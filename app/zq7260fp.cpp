// Construction of the card panel: its controls, the default acquisition configuration written to
// the card, the card's identity for the About dialog, both configuration dialogs and the wiring.
#include "zq7260fp.h"

#include "zq7260fp_acquisitionControl.h"
#include "zq7260fp_daqConfigWidget.h"
#include "zq7260fp_dataControls.h"
#include "zq7260fp_dataOpener.h"
#include "zq7260fp_feConfigWidget.h"
#include "zq7260fp_focusKeeper.h"
#include "zq7260fp_panelMemory.h"
#include "zq7260fp_historyControls.h"
#include "zq7260fp_plotLegend.h"
#include "zq7260fp_plotTools.h"
#include "zq7260fp_plotView.h"
#include "zq7260fp_preferences.h"
#include "zq7260fp_setupControl.h"
#include "zq7260fp_fftView.h"

#include "zq5500fp_app_about.h"
#include "zq5500fp_app_messages.h"
#include "zq5500fp_app_util.h"
#include "zq5500fp_binSwitch.h"
#include "zq5500fp_digitCtrl.h"
#include "zq5500fp_led.h"

#include <visa.h>
#include <zq7260.h>
#include <zq7260_records.h>

#include <qwt_plot.h>
#include <qwt_plot_zoomer.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

QGroupBox *groupBox(const QString &title, QLayout *layout)
{
    auto *box = new QGroupBox(title);
    box->setLayout(layout);
    return box;
}

} // namespace

const QColor (&zq7260fp_App::curveColours)[zq7260fp_App::MaxCurves] = zq7260fp_plotWidget::curveColours;

zq7260fp_App::zq7260fp_App(zq5500fp_genFC *fc)
    : zq7260fp_App(fc, false)
{ }

zq7260fp_App::zq7260fp_App(zq5500fp_genFC *fc, bool startInDemo)
    : zq5500fp_AppFC(fc, false, startInDemo)
{
    buildPanel();
}

zq7260fp_App::zq7260fp_App(zq5500fp_genFC *fc, const QString &file)
    : zq7260fp_App(fc, true)
{
    m_opener->openFile(file);
}

zq7260fp_App::~zq7260fp_App() = default;

void zq7260fp_App::buildPanel()
{
    QIcon icon;
    for (const char *name : {":/zq7260fp16.bmp", ":/zq7260fp32.bmp", ":/zq7260fp48.bmp"})
        icon.addPixmap(zq5500fp_picture(QLatin1String(name)));
    setWindowIcon(icon);

    auto *panelLayout = new QVBoxLayout;
    auto *controlRow = new QHBoxLayout;
    m_acquisition = std::make_unique<zq7260fp_acquisitionControl>(
        d_vi, d_demo != 0, [](ViStatus status, const char *callText) { reportStatus(status, callText); },
        [](const QString &text) { showWarning(text); });
    takeAcquisitionState();

    feButton = new QPushButton(tr("Front-End..."));
    zq5500fp_setHelp(feButton, tr("Displays Front-End Configuration panel"));
    daqButton = new QPushButton(tr("DAQ..."));
    zq5500fp_setHelp(daqButton, tr("Displays DAQ Configuration panel"));
    // The data menu goes below the two buttons, keeping the row within the window's width.
    auto *configLayout = new QGridLayout;
    configLayout->addWidget(feButton, 0, 0);
    configLayout->addWidget(daqButton, 0, 1);
    controlRow->addWidget(groupBox(tr("Config"), configLayout));

    itriButton = new QPushButton(tr("Input Trigger"));
    zq5500fp_setHelp(itriButton, tr("Sends a pulse to Input Trigger signal line"));
    itriButton->setEnabled(false);
    // A column: the repeat and record switches go below the trigger, keeping the row narrow.
    auto *controlLayout = new QVBoxLayout;
    controlLayout->addWidget(itriButton);
    controlRow->addWidget(groupBox(tr("DAQ Control"), controlLayout));

    // Magenta asks for a dark lamp in the window background colour.
    daqLed = new zq5500fp_led(tr("Idle"), Qt::green, Qt::magenta);
    daqLed->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Maximum);
    zq5500fp_setHelp(daqLed, tr("Green light means that Data Acquisition is in progress"));
    scansLabel = new QLabel(tr("%1  scans acquired").arg(0));
    scansLabel->setAlignment(Qt::AlignCenter);
    // Opaque, like the lamp beside it: the count changes on every tick, and neither repaints
    // the group box behind them.
    scansLabel->setAutoFillBackground(true);
    progressLabel = new QLabel;
    progressLabel->setAlignment(Qt::AlignCenter);
    progressLabel->setAutoFillBackground(true);
    zq5500fp_setHelp(progressLabel,
                     tr("How many of the scans asked for the card has acquired, and, while it runs with the "
                        "clock divider as trigger source, about how long the acquisition still takes"));
    auto *statusLayout = new QVBoxLayout;
    statusLayout->addWidget(daqLed);
    statusLayout->addWidget(scansLabel);
    statusLayout->addWidget(progressLabel);
    controlRow->addWidget(groupBox(tr("DAQ Status"), statusLayout));

    plot = new zq7260fp_plotWidget; // the panel's layout adopts it
    curves = plot->curves();
    zoomer = plot->zoomer();
    zq5500fp_setHelp(plot, tr("Displays the data acquired from all selected channels"));
    buildDataControls(configLayout, controlLayout);
    panelLayout->addWidget(plot);
    // Saved acquisitions: opened from the data menu, and stepped through below the plot.
    m_opener = new zq7260fp_dataOpener(this);
    // Opening data goes between the entries that save the acquisition and those of the setups.
    dataCtl->saveMenu->insertAction(dataCtl->saveSetupAction, m_opener->openAction);
    dataCtl->saveMenu->insertSeparator(dataCtl->saveSetupAction);
    panelLayout->addWidget(m_opener->browser);
    plotTools = new zq7260fp_plotTools(plot, plot->stripLegend(), autoscaleButton, this);
    plotTools->zoomerCreated(zoomer);
    connect(plot, &zq7260fp_plotWidget::zoomerCreated, this, [this](QwtPlotZoomer *created) {
        zoomer = created;
        plotTools->zoomerCreated(created);
    });
    connect(plot, &zq7260fp_plotWidget::curvesCreated, plotTools, &zq7260fp_plotTools::curvesCreated);
    // The channels' scaling goes with the acquisitions kept (and their files) and the plot.
    connect(plotTools, &zq7260fp_plotTools::scalesChanged, this, [this](const zq7260fp_channelScales &scales) {
        m_acquisition->setScales(scales);
        plot->setScales(scales);
    });
    // A kept acquisition is shown as an opened one is: saved, printed and named in the title.
    historyCtl = new zq7260fp_historyControls(
        this, plot, plotTools,
        [this](const zq7260fp_daqRecord &record, const QString &title) { showAcquisition(record, title); });
    historyCtl->addReferenceAction(m_opener->referenceAction);
    statusLayout->addWidget(historyCtl->label());
    buildSpectrumView(panelLayout);
    panelLayout->addLayout(controlRow);

    showAutoscale(true);
    // The statistics switch under the autoscale switch, in the frame's control strip.
    const int autoscaleAt = controlStrip->indexOf(autoscaleButton);
    controlStrip->insertWidget(autoscaleAt + 1, plotTools->statisticsSwitchLabel());
    controlStrip->insertWidget(autoscaleAt + 2, plotTools->statisticsSwitch());
    connect(this, &zq5500fp_app::autoscaleToggled, this, &zq7260fp_App::asSlot);

    if (d_demo) {
        // No driver call in demo mode; the reference table keeps its built-in values.
        aboutDialog->addHardwareInfo(QStringLiteral("72609482 (DEMO)"), QStringLiteral("1.2 (DEMO)"),
                                     QStringLiteral("7260-AA (DEMO)"), QString(), QString());
    } else {
        writeDefaultConfiguration();
    }
    readCardIdentity();

    auto *fePanel = new zq7260fp_feConfigWidget(this);
    fePanel->setWindowTitle(zq5500fp_windowTitle(QStringLiteral("7260"), tr(" SFP Front-End Cfg")));
    fePanel->setWindowIcon(windowIcon());
    connect(feButton, &QPushButton::clicked, fePanel, &QWidget::show);
    connect(feButton, &QPushButton::clicked, fePanel, &QWidget::raise);

    daqPanel = new zq7260fp_daqConfigWidget(this);
    daqPanel->setWindowTitle(zq5500fp_windowTitle(QStringLiteral("7260"), tr(" SFP DAQ Configuration")));
    daqPanel->setWindowIcon(windowIcon());
    connect(daqButton, &QPushButton::clicked, this, &zq7260fp_App::showDAQconfig);
    plotTools->view()->showRange(zq7260fp_plotView::initialRange(recordFromDialog(), d_demo));

    setLayout(panelLayout); // into the work area of the frame

    pollTimer = new QTimer(this);
    connect(pollTimer, &QTimer::timeout, this, &zq7260fp_App::timerCallback);

    startContButton->setVisible(true);

    connect(this, &zq5500fp_app::startCont, this, &zq7260fp_App::startContDAQ);
    connect(this, &zq5500fp_app::stopCont, this, &zq7260fp_App::stopContDAQ);
    connect(itriButton, &QPushButton::clicked, this, &zq7260fp_App::pulseITRI);
    connect(fePanel->filt, QOverload<int>::of(&QComboBox::activated), daqPanel, &zq7260fp_daqConfigWidget::setAdel);
    connect(fePanel, &zq7260fp_feConfigWidget::calibrated, daqPanel, &zq7260fp_daqConfigWidget::setConfig);
    connect(this, &zq5500fp_app::resetPressed, this, &zq7260fp_App::resetDevice);

    zq7260fp_setupControl::Parts setupParts;
    setupParts.panel = this;
    setupParts.frontEnd = fePanel;
    setupParts.acquisition = daqPanel;
    setupParts.plot = plot;
    setupParts.plotTools = plotTools;
    setupParts.autoscale = autoscaleButton;
    setupParts.dataControls = dataCtl;
    setupParts.demo = d_demo != 0;
    setupParts.running = [this]() { return m_acquisition->isRunning(); };
    setupCtl = new zq7260fp_setupControl(setupParts, this);
    connect(dataCtl->saveSetupAction, &QAction::triggered, setupCtl, &zq7260fp_setupControl::saveSetup);
    connect(dataCtl->openSetupAction, &QAction::triggered, setupCtl, &zq7260fp_setupControl::openSetup);

    focusKeeper = new zq7260fp_focusKeeper(this, plot->canvas());
    setupShortcuts();
}

// The card starts from a known acquisition set-up: internal trigger, 100 scans, 1.024 ms scan
// interval, channel 1 alone. Then its identity and reference voltages are read from the driver's
// instrument environment.
void zq7260fp_App::writeDefaultConfiguration()
{
    writeStartConfiguration();

    // Without an environment the variant is unknown (the AA model is assumed) and the reference
    // table keeps what it holds.
    const zq7260_instrEnv *instEnv = m_acquisition->session().environment();

    const bool variantAB = instEnv && instEnv->head.modelVariant == zq7260_VARIANT_AB;
    identity.model = variantAB ? QStringLiteral("7260-AB") : QStringLiteral("7260-AA");
    aboutDialog->addHardwareInfo(tr("Not Available"), tr("Not Available"), identity.model, QString(), QString());
    if (instEnv)
        takeVrefTable(instEnv);
}

void zq7260fp_App::writeStartConfiguration()
{
    m_acquisition->session().writeStartConfiguration();
}

void zq7260fp_App::usePreferences(const QString &path)
{
    if (m_preferences)
        return;
    m_preferences = new zq7260fp_preferences(path, this);
    new zq7260fp_panelMemory(this, m_preferences, autoscaleButton, plotTools, dataCtl);
    connect(setupCtl, &zq7260fp_setupControl::setupUsed, m_preferences, &zq7260fp_preferences::setLastSetup);
    // After the connection and the start-up configuration: the last setup, as "Open Setup..."
    // applies a file.
    if (m_preferences->restoreLastSetup() && !m_preferences->lastSetup().isEmpty())
        setupCtl->applyLastSetup(m_preferences->lastSetup());
}

zq7260fp_setup zq7260fp_App::currentSetup() const
{
    return setupCtl ? setupCtl->currentSetup() : zq7260fp_setup();
}

const zq7260fp_daqRecord &zq7260fp_App::lastAcquisition() const
{
    return m_acquisition->last();
}

void zq7260fp_App::resetDevice()
{
    if (m_acquisition->isRunning())
        return;
    const QString text = d_demo
                             ? tr("Reset the demo's settings to those the panel starts with?\n\n"
                                  "Both configuration dialogs go back to their initial values.")
                             : tr("Reset the card to the acquisition settings the panel starts with?\n\n"
                                  "Internal trigger, 100 scans, 1.024 ms scan interval, channel 1 alone. "
                                  "The front-end settings stay as they are. Both configuration dialogs then show what "
                                  "the card holds.");
    QMessageBox question(QMessageBox::Question, zq5500fp_windowTitle(zq5500fp_modelText(), tr(" SFP Reset Device")),
                         text, QMessageBox::Yes | QMessageBox::No, this);
    question.setDefaultButton(QMessageBox::No);
    question.setWindowModality(Qt::ApplicationModal);
    if (question.exec() != QMessageBox::Yes)
        return;

    if (d_demo) {
        resetDemoDialogs();
        return;
    }
    writeStartConfiguration();
    // The card's number of scans cannot be read: the dialog shows the one written (without
    // writing the dialog's set-up once more).
    {
        const QSignalBlocker blocker(daqPanel->scans);
        daqPanel->scans->setValue(zq7260fp_cardSession::StartScans);
    }
    // Read back: each dialog shows what the card now holds.
    daqPanel->getConfig();
    if (auto *fePanel = findChild<zq7260fp_feConfigWidget *>(QString(), Qt::FindDirectChildrenOnly))
        fePanel->getConfig();
}

// Dialogs made now without a card show their initial values; the panel's dialogs take them.
void zq7260fp_App::resetDemoDialogs()
{
    const zq7260fp_daqConfigWidget initialDaq(nullptr);
    QVector<QString> selected;
    for (int k = 0; k < initialDaq.selCount; ++k)
        selected.append(QString::fromLatin1(zq7260fp_daqConfigWidget::channelNames[initialDaq.selList[k]]));
    const QList<QCheckBox *> boxes = daqPanel->findChildren<QCheckBox *>();
    for (QCheckBox *box : boxes)
        box->setChecked(selected.contains(box->text()));
    daqPanel->adel->setValue(initialDaq.adel->doublevalue());
    daqPanel->itri->setCurrentIndex(initialDaq.itri->currentIndex());
    daqPanel->setItri(daqPanel->itri->currentIndex());
    daqPanel->setConfig(); // the selection, and the ranges that follow from it
    daqPanel->freq->setValue(initialDaq.freq->doublevalue());
    daqPanel->scans->setValue(initialDaq.scans->value());
    daqPanel->vrefCombo->setCurrentIndex(initialDaq.vrefCombo->currentIndex());
    daqPanel->setConfig();

    auto *fePanel = findChild<zq7260fp_feConfigWidget *>(QString(), Qt::FindDirectChildrenOnly);
    if (!fePanel)
        return;
    const zq7260fp_feConfigWidget initialFe(nullptr);
    fePanel->gain->setCurrentIndex(initialFe.gain->currentIndex());
    fePanel->filt->setCurrentIndex(initialFe.filt->currentIndex());
    fePanel->otd->setValue(initialFe.otd->value());
}

void zq7260fp_App::takeVrefTable(const zq7260_instrEnv *instEnv)
{
    if (!instEnv)
        return;
    const zq7260_vrefInterface *ifVref = instEnv->head.ifVref;
    ViInt32 count = 0;
    if (ifVref && ifVref->count && ifVref->values)
        count = std::max<ViInt32>(*ifVref->count, 0);
    const ViInt32 room = zq7260fp_daqConfigWidget::VrefTableSize;
    if (count > room) {
        std::fprintf(stderr, "The card offers %d reference voltages; the panel uses the first %d.\n", int(count),
                     int(room));
        count = room;
    }
    for (ViInt32 i = 0; i < count; ++i)
        zq7260fp_daqConfigWidget::vrefTable[i] = ifVref->values[i];
    zq7260fp_daqConfigWidget::vrefCount = count;
}

void zq7260fp_App::showDAQconfig()
{
    daqPanel->getConfig();
    daqPanel->show();
    daqPanel->raise();
}

void zq7260fp_App::removeCurves()
{
    plot->removeCurves();
    if (spectrumView)
        spectrumView->clearSpectrum();
}

void zq7260fp_App::updatePlot(const zq7260fp_daqRecord &record)
{
    plot->updatePlot(record, autoscaleButton->isChecked());
}

void zq7260fp_App::asSlot(bool asOn)
{
    plot->setAxisAutoScale(QwtPlot::xBottom, asOn);
    plot->setAxisAutoScale(QwtPlot::yLeft, asOn);
}
