// The data-acquisition dialog: its shared tables, its controls and their wiring.
#include "zq7260fp_daqConfigWidget.h"

#include "zq7260fp_cardSession.h"
#include "zq7260fp_daqGrid.h"
#include "zq7260fp_scansBox.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_app_util.h"
#include "zq5500fp_digitCtrl.h"
#include "zq5500fp_fc_appfc.h"

#include <zq7260.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>

// Bypass, 1 KHz, 100 Hz, 10 Hz.
const double zq7260fp_daqConfigWidget::convTimeTable[FilterCount] = {2.56e-5, 0.0015104, 0.0151552, 0.1507328};

double zq7260fp_daqConfigWidget::vrefTable[VrefTableSize] = {0.0, 4.5, 0.45, 0.045, 0.0045, 0.0, -4.5, -0.45, -0.045};
ViInt32 zq7260fp_daqConfigWidget::vrefCount = 9;

zq7260fp_daqConfigWidget::zq7260fp_daqConfigWidget(zq5500fp_AppFC *parent)
    : QDialog(parent, Qt::WindowFlags())
    , d_vi(parent ? parent->instrumentSession() : 0)
    , d_demo(parent ? int(parent->isDemo()) : 1)
    , m_card(d_vi, [](ViStatus status, const char *callText) { reportStatus(status, callText); })
    , d_freqMin(zq7260fp_daqGrid::ScanIntervalMin)
{
    setModal(true);
    if (!d_demo)
        readFifoSize();

    // One grid: the channels on the left, the timing and the reference on the right in the
    // channels' rows, and the close button below a line across both.
    auto *grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetMinimumSize);
    addChannelGrid(grid);
    addTimingGroup(grid);
    addReferenceGroup(grid);
    addCloseRow(grid);

    setFocusPolicy(Qt::ClickFocus);
    getConfig();
    updateNotes();
}

void zq7260fp_daqConfigWidget::readFifoSize()
{
    ViInt32 size = 0;
    const ViStatus status = zq7260_getFIFOsize(d_vi, &size);
    reportStatus(status, "zq7260_getFIFOsize(d_vi, &d_fifoSize)");
    d_fifoSize = usableFifoSize(status, size);
}

// Rows 0 to 10 of columns 0 to 2: the title, three columns of eight inputs, ground and reference
// below them, and the Select All and Clear All buttons.
void zq7260fp_daqConfigWidget::addChannelGrid(QGridLayout *grid)
{
    auto *channelsLabel = new QLabel(tr("Channels"), this);
    channelsLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    grid->addWidget(channelsLabel, 0, 0, 1, 3, Qt::AlignHCenter);

    for (int id = 0; id < ChannelCount; ++id) {
        auto *box = new QCheckBox(QString::fromLatin1(channelNames[id]), this);
        channelBoxes[id] = box;
        if (id == GroundChannel) {
            zq5500fp_setHelp(box,
                             tr("Select Ground Channel for Data Acquisition.\nAt least one channel must be selected."));
            grid->addWidget(box, 9, 0);
        } else if (id == VrefChannel) {
            zq5500fp_setHelp(box, tr("Select Voltage Reference Channel for Data Acquisition.\n"
                                     "At least one channel must be selected."));
            grid->addWidget(box, 9, 2);
        } else {
            zq5500fp_setHelp(
                box, tr("Select Channel %1 for Data Acquisition.\nAt least one channel must be selected.").arg(id + 1));
            grid->addWidget(box, 1 + id % 8, id / 8);
        }
        connect(box, &QCheckBox::clicked, this, &zq7260fp_daqConfigWidget::setConfig);
    }
    channelBoxes[0]->setChecked(true);

    auto *selectRow = new QHBoxLayout;
    auto *selectAllButton = new QPushButton(tr("Select All"), this);
    zq5500fp_setHelp(selectAllButton, tr("Select All channels for Data Acquisition"));
    selectAllButton->setAutoDefault(false);
    auto *clearAllButton = new QPushButton(tr("Clear All"), this);
    zq5500fp_setHelp(clearAllButton, tr("Clear All selected channels for Data Acquisition\n"
                                        "At least one channel must be selected after clearing."));
    clearAllButton->setAutoDefault(false);
    selectRow->addWidget(selectAllButton);
    selectRow->addWidget(clearAllButton);
    grid->addLayout(selectRow, 10, 0, 1, 3, Qt::AlignHCenter);
    connect(selectAllButton, &QPushButton::clicked, this, &zq7260fp_daqConfigWidget::selAllCh);
    connect(clearAllButton, &QPushButton::clicked, this, &zq7260fp_daqConfigWidget::clrAllCh);
}

// Rows 1 to 4 of columns 6 and 7: scans, input trigger, scan interval and conversion time.
void zq7260fp_daqConfigWidget::addTimingGroup(QGridLayout *grid)
{
    auto *scansBox = new zq7260fp_scansBox(this);
    scans = scansBox;
    scans->setRange(1, qMax(1, d_fifoSize));
    scans->setValue(100);
    zq5500fp_setHelp(scans, tr("Select number of scans to be collected"));
    grid->addWidget(new QLabel(tr("Scans to collect:"), this), 1, 6);
    grid->addWidget(scans, 1, 7);
    d_scansNote = new QLabel(this);
    d_scansNote->setObjectName(QStringLiteral("scansNote"));
    grid->addWidget(d_scansNote, 1, 8);

    itri = new QComboBox(this);
    zq5500fp_setHelp(itri, tr("Select Source for Input Trigger"));
    for (const char *source : zq7260fp_card::triggerSourceNames)
        itri->addItem(tr(source));
    grid->addWidget(new QLabel(tr("Input Trigger:"), this), 2, 6);
    grid->addWidget(itri, 2, 7);

    freq = new zq5500fp_digitCtrl(zq7260fp_daqGrid::ScanIntervalMin, zq7260fp_daqGrid::ScanIntervalMax,
                                  zq7260fp_daqGrid::ScanIntervalCoarseStep, "%.3e", this);
    freq->setValue(1.024e-4);
    zq5500fp_setHelp(freq, tr("Select the scan interval (seconds) i.e. the time between\n"
                              "two subsequent scans in Data Acquisition.\n"
                              "This value is used only if internal clock was selected\n"
                              "as an input trigger source."));
    freqLabel = new QLabel(tr("Scan Interval [s]:"), this);
    grid->addWidget(freqLabel, 3, 6);
    grid->addWidget(freq, 3, 7);
    d_freqNote = new QLabel(this);
    d_freqNote->setObjectName(QStringLiteral("freqNote"));
    grid->addWidget(d_freqNote, 3, 8);

    adel = new zq5500fp_digitCtrl(zq7260fp_daqGrid::ConvTimeMin, zq7260fp_daqGrid::ConvTimeMax,
                                  zq7260fp_daqGrid::ConvTimeFineStep, "%.3e", this);
    adel->setValue(5.12e-5);
    zq5500fp_setHelp(adel, tr("Select the ADC conversion time (seconds), i.e.\n"
                              "Time between switching ADC input to the channel\n"
                              "And till the actual ADC conversion finished\n"
                              "The delay value should depend on input filter setting"));
    grid->addWidget(new QLabel(tr("Conversion Time [s]:"), this), 4, 6);
    grid->addWidget(adel, 4, 7);

    connect(scans, QOverload<int>::of(&QSpinBox::valueChanged), this, &zq7260fp_daqConfigWidget::setConfig);
    connect(itri, QOverload<int>::of(&QComboBox::activated), this, &zq7260fp_daqConfigWidget::setItri);
    connect(freq, QOverload<double>::of(&zq5500fp_digitCtrl::valueChanged), this,
            &zq7260fp_daqConfigWidget::setFreqStep);
    // The notes follow the values once the slots above have run.
    connect(scansBox, &zq7260fp_scansBox::clampedToMaximum, this, &zq7260fp_daqConfigWidget::scansClamped);
    connect(scans, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int value) {
        if (value < scans->maximum())
            d_scansClamped = false;
        updateNotes();
    });
    connect(freq, QOverload<double>::of(&zq5500fp_digitCtrl::valueChanged), this,
            &zq7260fp_daqConfigWidget::updateNotes);
    connect(adel, QOverload<double>::of(&zq5500fp_digitCtrl::valueChanged), this,
            &zq7260fp_daqConfigWidget::adelChanged);
}

// Row 5 of columns 6 and 7: the reference voltages of the table.
void zq7260fp_daqConfigWidget::addReferenceGroup(QGridLayout *grid)
{
    vrefCombo = new QComboBox(this);
    // A count that names no entry the table can hold offers nothing to choose.
    if (!d_demo)
        vrefCombo->setEnabled(usableVrefCount() != 0);
    for (int i = 0; i < usableVrefCount(); ++i)
        vrefCombo->addItem(tr("%1 V").arg(vrefTable[i], 0, 'f', 5));
    zq5500fp_setHelp(vrefCombo, tr("Select The Voltage Reference value"));
    grid->addWidget(new QLabel(tr("Voltage Reference:"), this), 5, 6);
    grid->addWidget(vrefCombo, 5, 7);
    connect(vrefCombo, QOverload<int>::of(&QComboBox::activated), this, &zq7260fp_daqConfigWidget::setConfig);
}

// A line between the channels and the rest in column 4, a line across the grid below both, and
// the Close button under it.
void zq7260fp_daqConfigWidget::addCloseRow(QGridLayout *grid)
{
    auto *verticalLine = new QFrame(this);
    verticalLine->setFrameShape(QFrame::VLine);
    verticalLine->setFrameShadow(QFrame::Sunken);
    verticalLine->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    grid->addWidget(verticalLine, 0, 4, grid->rowCount(), 1);

    auto *horizontalLine = new QFrame(this);
    horizontalLine->setFrameShape(QFrame::HLine);
    horizontalLine->setFrameShadow(QFrame::Sunken);
    horizontalLine->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const int lineRow = grid->rowCount();
    const int columns = grid->columnCount();
    grid->addWidget(horizontalLine, lineRow, 0, 1, columns);

    auto *closeButton = new QPushButton(tr("Close"), this);
    closeButton->setFocusPolicy(Qt::ClickFocus);
    zq5500fp_setHelp(closeButton, tr("Close the window"));
    closeButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    closeButton->setAutoDefault(false);
    grid->addWidget(closeButton, lineRow + 1, 0, 1, columns, Qt::AlignHCenter);
    connect(closeButton, &QPushButton::clicked, this, &zq7260fp_daqConfigWidget::closeSlot);
}

int zq7260fp_daqConfigWidget::usableFifoSize(ViStatus status, ViInt32 size)
{
    // A read that is not taken (zq7260fp_cardSession::readBackTaken) or a size that bounds nothing leaves
    // the panel's own limit; the card still refuses an acquisition that does not fit when it is
    // started.
    if (!zq7260fp_cardSession::readBackTaken(status) || size <= 0)
        return MaxFifoSize;
    return qMin(size, ViInt32(MaxFifoSize));
}

int zq7260fp_daqConfigWidget::usableVrefCount()
{
    return qBound(0, int(vrefCount), int(VrefTableSize));
}

ViUInt32 zq7260fp_daqConfigWidget::boxPattern() const
{
    ViUInt32 pattern = 0;
    for (int id = 0; id < ChannelCount; ++id) {
        if (channelBoxes[id]->isChecked())
            pattern |= ViUInt32(1) << id;
    }
    return pattern;
}

void zq7260fp_daqConfigWidget::rebuildSelection()
{
    selCount = 0;
    for (int id = 0; id < ChannelCount; ++id) {
        if (channelBoxes[id]->isChecked())
            selList[selCount++] = id;
    }
}

void zq7260fp_daqConfigWidget::setScansMaximum(int channels)
{
    // Scans times channels must fit the FIFO; the count is kept even, and the spin box never goes
    // below one scan.
    const int maximum = zq7260fp_daqGrid::scansMaximum(d_fifoSize, channels);
    const bool lowers = scans->value() > maximum;
    d_scansChannels = qMax(1, channels);
    scans->setMaximum(maximum);
    if (lowers)
        d_scansClamped = true;
    updateNotes();
}

QString zq7260fp_daqConfigWidget::scansLimitText() const
{
    return d_scansChannels == 1 ? tr("at most %1 with 1 channel").arg(scans->maximum())
                                : tr("at most %1 with %2 channels").arg(scans->maximum()).arg(d_scansChannels);
}

QString zq7260fp_daqConfigWidget::timingText() const
{
    const double interval = freq->doublevalue();
    if (!(interval > 0) || !std::isfinite(interval))
        return QString();
    // The time in whole ticks, as the acquisition's time column has it, so that it shows as the
    // decimal it is (10.24 ms for 100 scans of 102.4 us).
    const int count = scans->value();
    const double ticks = zq7260fp_daqGrid::wholeTicks(interval);
    const double seconds = ticks > 0 ? count * ticks / zq7260fp_daqGrid::TicksPerSecond : count * interval;
    const QString time = seconds < 1
                             ? tr("%1 ms").arg(QString::number(ticks > 0 ? count * ticks / 1e4 : seconds * 1e3, 'g', 6))
                             : tr("%1 s").arg(QString::number(seconds, 'g', 6));
    const QString rate = QString::number(1 / interval, 'g', 7);
    return count == 1 ? tr("%1 Hz, 1 scan in %2").arg(rate, time)
                      : tr("%1 Hz, %2 scans in %3").arg(rate).arg(count).arg(time);
}

void zq7260fp_daqConfigWidget::scansClamped()
{
    d_scansClamped = true;
    updateNotes();
}

void zq7260fp_daqConfigWidget::updateNotes()
{
    if (!d_scansNote || !d_freqNote) // still being built
        return;
    scans->setToolTip(tr("Select number of scans to be collected") + QStringLiteral("\n(") + scansLimitText()
                      + QLatin1Char(')'));
    d_scansNote->setText(d_scansClamped && scans->value() == scans->maximum() ? scansLimitText() : QString());

    QString text = timingText();
    if (d_raiseChannels > 0) {
        text += QLatin1Char('\n');
        text += d_raiseChannels == 1 ? tr("raised to the shortest for 1 channel")
                                     : tr("raised to the shortest for %1 channels").arg(d_raiseChannels);
    }
    d_freqNote->setText(text);
    d_freqNote->setEnabled(freq->isEnabled());
}

void zq7260fp_daqConfigWidget::selAllCh()
{
    for (QCheckBox *box : channelBoxes)
        box->setChecked(true);
    rebuildSelection();
    setScansMaximum(ChannelCount);
}

void zq7260fp_daqConfigWidget::clrAllCh()
{
    for (QCheckBox *box : channelBoxes)
        box->setChecked(false);
    selCount = 0;
}

void zq7260fp_daqConfigWidget::setItri(int itri)
{
    freq->setEnabled(itri == 0);
    freqLabel->setEnabled(itri == 0);
    updateNotes();
}

void zq7260fp_daqConfigWidget::closeSlot()
{
    // A number of scans typed but not yet taken (Escape right after typing) is taken before the
    // settings are written, as Return would take it, rather than by the field losing the focus
    // when the dialog hides.
    scans->interpretText();
    setConfig();
    hide();
}

void zq7260fp_daqConfigWidget::reject()
{
    closeSlot();
}
