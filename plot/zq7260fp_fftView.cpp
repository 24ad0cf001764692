/*
 * Builds the spectrum's controls, swaps the time plot for the spectrum's area and back, and turns
 * the last completed record into a plotted or saved spectrum. Records arrive through
 * acquisitionCompleted(), which stores them as pending; computeSpectrum() is the one place that
 * feeds a pending record to m_analysis, and it is reached from a completion, a view switch, a
 * settings change or a save. The flags m_hasRecord, m_pending and m_shown decide whether there is
 * something to transform and whether that happens now or later. While the plot shows a message
 * there counts as no spectrum, whatever averages the analysis still holds.
 */
#include "zq7260fp_fftView.h"

#include "zq7260fp_export.h"
#include "zq7260fp_plotFormat.h"
#include "zq7260fp_fftCsv.h"
#include "zq7260fp_fftPlot.h"

#include <qwt_plot.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

using Analysis = zq7260fp_fftAnalysis;

zq7260fp_fftView::zq7260fp_fftView(QwtPlot *timePlot, QAbstractButton *autoscaleSwitch, QWidget *parent)
    : QWidget(parent)
    , m_timePlot(timePlot)
    , m_autoscaleSwitch(autoscaleSwitch)
    , m_area(new QWidget)
    , m_plot(new zq7260fp_fftPlot)
{
    m_analysis.setQuickPlanning(true);
    buildControls();
    // Must follow buildControls(), since the settings are read from the controls: their starting
    // values are thus the analysis's too, and the two agree before the first record arrives.
    m_analysis.setSettings(settingsOfControls());
    m_plot->showMessage(tr("No acquisition yet: the spectrum of each completed acquisition is shown here."));
}

zq7260fp_fftView::~zq7260fp_fftView()
{
    // The pointer is null once a parent has deleted the area, and an area that has a parent is
    // left to it. The plot is a child of the area through its layout, so it goes with it in either
    // case.
    if (m_area && !m_area->parent())
        delete m_area;
}

void zq7260fp_fftView::buildControls()
{
    timeButton = new QPushButton(tr("Time"));
    spectrumButton = new QPushButton(tr("Spectrum"));
    timeButton->setToolTip(tr("Shows the volts of each channel against time"));
    spectrumButton->setToolTip(
        tr("Shows the magnitude spectrum of each channel of the last acquisition (with the clock divider as "
           "input trigger)"));
    auto *group = new QButtonGroup(this);
    for (QPushButton *button : {timeButton, spectrumButton}) {
        button->setCheckable(true);
        button->setFocusPolicy(Qt::TabFocus);
        group->addButton(button);
    }
    // Checking one button releases the other, so spectrumButton's toggled signal alone reports a
    // switch in both directions.
    group->setExclusive(true);
    timeButton->setChecked(true);
    connect(spectrumButton, &QPushButton::toggled, this, &zq7260fp_fftView::showSpectrumView);

    m_settings = new QWidget;
    windowBox = new QComboBox;
    // Each item carries its enum value as data, and settingsOfControls() reads that rather than
    // the index.
    for (Analysis::Window w : {Analysis::Window::Rectangular, Analysis::Window::Hann, Analysis::Window::Hamming,
                               Analysis::Window::BlackmanHarris, Analysis::Window::FlatTop})
        windowBox->addItem(Analysis::windowName(w), int(w));
    windowBox->setCurrentIndex(windowBox->findData(int(Analysis::Window::FlatTop)));
    windowBox->setToolTip(tr("The window the scans are multiplied with: flat top for amplitudes, Blackman-Harris "
                             "for weak lines beside strong ones, rectangular for signals periodic in the record"));
    scaleBox = new QComboBox;
    for (Analysis::Scale s : {Analysis::Scale::DBV, Analysis::Scale::VRms})
        scaleBox->addItem(Analysis::scaleName(s), int(s));
    averagingBox = new QComboBox;
    averagingBox->addItem(tr("Off"), int(Analysis::Averaging::Off));
    averagingBox->addItem(tr("N acquisitions"), int(Analysis::Averaging::Count));
    averagingBox->addItem(tr("Exponential"), int(Analysis::Averaging::Exponential));
    averagingBox->setToolTip(tr("The power of each bin averaged over repeated acquisitions: the last N of them, or "
                                "exponentially with the weight of each new one"));
    countBox = new QSpinBox;
    countBox->setRange(1, Analysis::MaxAverageCount);
    countBox->setValue(8);
    countBox->setToolTip(tr("How many acquisitions are averaged"));
    weightBox = new QDoubleSpinBox;
    weightBox->setRange(0.01, 1.0);
    weightBox->setSingleStep(0.05);
    weightBox->setDecimals(2);
    weightBox->setValue(0.25);
    weightBox->setToolTip(tr("The weight of each new acquisition in the exponential average"));
    averagedLabel = new QLabel;

    // The window and the scale beside the switch; the averaging above the spectrum's plot, in the
    // view's area (the row beside the switch has no room for both).
    auto *settingsLayout = new QHBoxLayout(m_settings);
    settingsLayout->setContentsMargins(0, 0, 0, 0);
    settingsLayout->addWidget(new QLabel(tr("Window")));
    settingsLayout->addWidget(windowBox);
    settingsLayout->addSpacing(6);
    settingsLayout->addWidget(new QLabel(tr("Scale")));
    settingsLayout->addWidget(scaleBox);
    // The settings and the area start hidden to match m_shown, which is false; showSpectrumView()
    // changes them together with it.
    m_settings->hide();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(timeButton);
    layout->addWidget(spectrumButton);
    layout->addSpacing(12);
    layout->addWidget(m_settings);
    layout->addStretch(1);

    auto *averagingRow = new QHBoxLayout;
    averagingRow->setContentsMargins(0, 0, 0, 0);
    averagingRow->addWidget(new QLabel(tr("Averaging")));
    averagingRow->addWidget(averagingBox);
    averagingRow->addWidget(countBox);
    averagingRow->addWidget(weightBox);
    averagingRow->addSpacing(6);
    averagingRow->addWidget(averagedLabel);
    averagingRow->addStretch(1);
    auto *areaLayout = new QVBoxLayout(m_area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->addLayout(averagingRow);
    areaLayout->addWidget(m_plot, 1);
    m_area->hide();

    // Connected last, so that filling the boxes and setting the starting values above does not
    // call settingsChanged() on a half-built view.
    for (QComboBox *box : {windowBox, scaleBox, averagingBox})
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &zq7260fp_fftView::settingsChanged);
    connect(countBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &zq7260fp_fftView::settingsChanged);
    connect(weightBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &zq7260fp_fftView::settingsChanged);
    showAveragingControls();
    showAveraged();
}

void zq7260fp_fftView::showAveragingControls()
{
    // With averaging off neither box is visible. A hidden box keeps its value, which
    // settingsOfControls() still reads.
    countBox->setVisible(averagingBox->currentData().toInt() == int(Analysis::Averaging::Count));
    weightBox->setVisible(averagingBox->currentData().toInt() == int(Analysis::Averaging::Exponential));
}

Analysis::Settings zq7260fp_fftView::settingsOfControls() const
{
    Analysis::Settings s;
    s.window = Analysis::Window(windowBox->currentData().toInt());
    s.scale = Analysis::Scale(scaleBox->currentData().toInt());
    s.averaging = Analysis::Averaging(averagingBox->currentData().toInt());
    s.count = countBox->value();
    s.weight = weightBox->value();
    return s;
}

QwtPlot *zq7260fp_fftView::shownPlot() const
{
    return m_shown ? static_cast<QwtPlot *>(m_plot) : m_timePlot.data();
}

bool zq7260fp_fftView::hasSpectrum() const
{
    // Both conditions are needed: a record refused for its trigger puts up a message but leaves
    // earlier averages in the analysis, so their count alone would claim a spectrum that is not on
    // the canvas.
    return m_plot && m_plot->message().isEmpty() && m_analysis.averagedCount() > 0;
}

void zq7260fp_fftView::showSpectrumView(bool on)
{
    // A call for the view already shown changes nothing and emits no viewChanged().
    if (on == m_shown)
        return;
    m_shown = on;
    {
        // The switch can also come from code, so the buttons are brought in line here, with
        // spectrumButton silent to keep its toggled signal from calling this slot again. The
        // checked button of an exclusive group cannot be unchecked directly: on the way back to
        // the time view it is checking timeButton that releases spectrumButton.
        const QSignalBlocker blocker(spectrumButton);
        spectrumButton->setChecked(on);
        timeButton->setChecked(!on);
    }
    m_settings->setVisible(on);
    // Computed before the area becomes visible, so its first paint has the current spectrum or
    // message rather than the previous one.
    if (on)
        computeSpectrum();
    if (m_timePlot)
        m_timePlot->setVisible(!on);
    m_area->setVisible(on);
    // Emitted last, when shownPlot() and the widgets' visibility already agree with the new view.
    emit viewChanged(on);
}

void zq7260fp_fftView::clearSpectrum()
{
    m_analysis.reset();
    // m_record keeps its old contents, but without this flag computeSpectrum() and
    // settingsChanged() no longer use it.
    m_hasRecord = false;
    m_pending = false;
    m_plot->showMessage(tr("Waiting for the acquisition to complete."));
    showAveraged();
}

void zq7260fp_fftView::acquisitionCompleted(const zq7260fp_daqRecord &record)
{
    m_record = record;
    m_hasRecord = true;
    // A record still pending is replaced, not queued: of three acquisitions completed in the time
    // view, with no save between them, just the third is transformed later.
    m_pending = true;
    if (m_shown)
        computeSpectrum();
}

void zq7260fp_fftView::setHiddenChannels(const QSet<int> &hidden)
{
    // Kept here as well as in the plot, because saveCsv() leaves out the same channels.
    m_hidden = hidden;
    m_plot->setHiddenChannels(hidden);
}

void zq7260fp_fftView::settingsChanged()
{
    showAveragingControls();
    const Analysis::Settings old = m_analysis.settings();
    const Analysis::Settings wanted = settingsOfControls();
    if (!m_analysis.setSettings(wanted))
        return;
    // The old settings with just the scale replaced equal the wanted ones exactly when nothing
    // else changed. Going from dBV to V RMS therefore leaves m_pending alone and shows the same
    // averages in the new unit, while going from Hann to flat top marks the record to be
    // transformed again.
    Analysis::Settings scaleOnly = old;
    scaleOnly.scale = wanted.scale;
    // A new window or averaging begins the averages again, with the last acquisition.
    if (scaleOnly != wanted && m_hasRecord)
        m_pending = true;
    if (!m_shown)
        return;
    // A change of scale alone rescales the axes even with autoscale off, since the old amplitude
    // range is in the other unit.
    if (m_pending)
        computeSpectrum();
    else if (hasSpectrum())
        m_plot->showSpectrum(&m_analysis, m_record.channels, true);
}

void zq7260fp_fftView::computeSpectrum()
{
    // Without a record the plot keeps the message it has, which says what is being waited for.
    if (!m_hasRecord) {
        showAveraged();
        return;
    }
    if (!m_record.timeAxis()) {
        m_pending = false;
        m_plot->showMessage(
            tr("No spectrum: the scans of this acquisition were started by the \"%1\" input trigger, so they are "
               "not equally spaced in time.\nA spectrum needs the \"%2\" as the input-trigger source.")
                .arg(zq7260fp_export::triggerSourceText(m_record.triggerSource),
                     zq7260fp_export::triggerSourceText(0)));
        showAveraged();
        return;
    }
    if (m_pending) {
        // Cleared before the attempt, so a record enters the averages at most once per marking,
        // and one that fails is not tried again at each view switch.
        m_pending = false;
        QString error;
        // A record without data is passed on as zero scans, whatever its scan count says.
        const int scans = m_record.hasData() ? m_record.scans : 0;
        if (!m_analysis.add(m_record.values.constData(), m_record.channelCount(), scans, m_record.scanInterval,
                            &error)) {
            m_plot->showMessage(tr("No spectrum: %1").arg(error));
            showAveraged();
            return;
        }
    }
    // Also reached with nothing pending, as when the user returns to the spectrum: the averages
    // are then shown again without adding the record a second time. After an add() this call is
    // required, because the curves read the analysis's bins in place.
    if (m_analysis.averagedCount() > 0) {
        // A missing switch, never given or since deleted, counts as switched on.
        const bool rescale = !m_autoscaleSwitch || m_autoscaleSwitch->isChecked();
        m_plot->setHiddenChannels(m_hidden);
        m_plot->showSpectrum(&m_analysis, m_record.channels, rescale);
    }
    showAveraged();
}

void zq7260fp_fftView::showAveraged()
{
    const Analysis::Settings &s = m_analysis.settings();
    QString text;
    // With averaging off the text stays empty, which hides the label below.
    if (s.averaging == Analysis::Averaging::Count)
        text = tr("%1 of %2 averaged").arg(m_analysis.averagedCount()).arg(s.count);
    else if (s.averaging == Analysis::Averaging::Exponential)
        text = tr("%1 averaged").arg(m_analysis.averagedCount());
    if (averagedLabel->text() != text)
        averagedLabel->setText(text);
    averagedLabel->setVisible(!text.isEmpty());
}

bool zq7260fp_fftView::saveCsv(const QString &path, QString *error)
{
    // In the spectrum view with nothing pending, the file is written from the analysis as it
    // stands. From the time view the pending record is transformed first and so joins the
    // averages; saving twice adds it once.
    if (m_pending || !m_shown)
        computeSpectrum();
    if (!hasSpectrum()) {
        // The canvas's message doubles as the reason for the failure.
        if (error)
            *error = m_plot->message().isEmpty() ? tr("There is no spectrum to save.") : m_plot->message();
        return false;
    }
    const Analysis::Settings &s = m_analysis.settings();
    zq7260fp_fftCsv file;
    QString averaging = tr("off");
    if (s.averaging == Analysis::Averaging::Count)
        averaging = tr("the last %1 acquisitions").arg(s.count);
    else if (s.averaging == Analysis::Averaging::Exponential)
        averaging = tr("exponential, weight %1").arg(zq7260fp_export::number(s.weight));
    file.fields = {
        {QStringLiteral("spectrum of"), QStringLiteral("Zentrix 7260")},
        {QStringLiteral("started"), zq7260fp_export::isoTime(m_record.started)},
        {QStringLiteral("scans"), QString::number(m_analysis.scans())},
        {QStringLiteral("scan interval [s]"), zq7260fp_export::number(m_analysis.interval())},
        {QStringLiteral("bin width [Hz]"), zq7260fp_export::number(m_analysis.binWidth())},
        {QStringLiteral("window"), Analysis::windowName(s.window)},
        {QStringLiteral("scale"), Analysis::scaleName(s.scale)},
        {QStringLiteral("averaging"), averaging},
        {QStringLiteral("acquisitions averaged"), QString::number(m_analysis.averagedCount())},
    };
    file.bins = m_analysis.binCount();
    file.binWidth = m_analysis.binWidth();
    const QString unit = Analysis::scaleUnit(s.scale);
    // The position k pairs a channel id of the record with a spectrum of the analysis, and the
    // loop stops at the shorter of the two. Hiding goes by id, not position: with channels 0, 3
    // and 5 and channel 3 hidden, the columns come from positions 0 and 2.
    for (int k = 0; k < m_record.channelCount() && k < m_analysis.channelCount(); ++k) {
        const int id = m_record.channels[k];
        if (m_hidden.contains(id))
            continue;
        const QString name = zq7260fp_daqRecord::channelName(id);
        file.columns.append({name + QStringLiteral(" [") + unit + QLatin1Char(']'), m_analysis.values(k)});
        const Analysis::Peak peak = m_analysis.peak(k);
        // The peak's amplitude is given in the same scale and unit as the channel's column; a
        // channel without a valid peak keeps its row, with a dash.
        file.fields.append({QStringLiteral("peak of ") + name,
                            peak.valid ? QStringLiteral("%1 Hz, %2 %3")
                                             .arg(zq7260fp_export::number(peak.frequency),
                                                  zq7260fp_export::number(peak.value(s.scale)), unit)
                                       : zq7260fp_plotFormat::dash()});
    }
    return file.save(path, error);
}
