/*
 * Joins the plot's helpers (readout, cursors, view and statistics window) and keeps them in step.
 * A new acquisition enters through curvesCreated(), which hands the record to the cursors; from
 * then on measure() reads it back from them, once for the acquisition and again whenever a cursor
 * changes. The checked state of m_statistics decides whether the table shows, and the button, the
 * shortcut and closing the window all go through it. Channel scales are edited in a dialog and
 * announced by scalesChanged().
 */
#include "zq7260fp_plotTools.h"

#include "zq7260fp_channelScaleDialog.h"
#include "zq7260fp_plotCursors.h"
#include "zq7260fp_plotFormat.h"
#include "zq7260fp_plotReadout.h"
#include "zq7260fp_statisticsPanel.h"
#include "zq7260fp_plotView.h"
#include "zq7260fp_withKey.h"

#include <qwt_plot.h>
#include <qwt_plot_zoomer.h>
#include <qwt_scale_widget.h>

#include <QAction>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace {

// The shortcut is read here and now, so it must be set on the action before this is called, or the
// tool tip is made without it.
void setActionHelp(QAction *action, const QString &text)
{
    action->setWhatsThis(text);
    action->setToolTip(zq7260fp_withKey(text, action->shortcut()));
}

} // namespace

zq7260fp_plotTools::zq7260fp_plotTools(QwtPlot *plot, QwtLegend *legend, QAbstractButton *autoscaleSwitch,
                                       QWidget *window)
    : QObject(window)
    , m_plot(plot)
{
    m_readout = new zq7260fp_plotReadout(plot->canvas());
    m_cursors = new zq7260fp_plotCursors(plot);
    m_view = new zq7260fp_plotView(plot, legend, autoscaleSwitch, this);
    m_table = new zq7260fp_statisticsPanel(window);
    m_table->setWindowIcon(window->windowIcon());

    // The actions connect to the view, the cursors and the table, and the switch connects to
    // m_statistics, so the helpers come first, then the actions, then the switch.
    createActions(window);
    createSwitch();
    m_view->setMenuActions({m_zoomToFit, m_removeCursors, m_statistics, m_copy});
    m_view->setChannelMenuActions({m_scale});
    // Brings the actions up to date just before the menu opens. The channel travels in the data of
    // m_scale, from where its handler passes it to editScale(); a negative one leaves the text
    // alone and is refused there.
    connect(m_view, &zq7260fp_plotView::menuAboutToOpen, this, [this] {
        m_removeCursors->setEnabled(m_cursors->isSet(0) || m_cursors->isSet(1));
        const int channel = m_view->menuChannel();
        m_scale->setData(channel);
        if (channel >= 0)
            m_scale->setText(tr("Scaling of %1...").arg(zq7260fp_daqRecord::channelName(channel)));
    });

    connect(m_cursors, &zq7260fp_plotCursors::cursorsChanged, this, &zq7260fp_plotTools::measure);
    connect(m_view, &zq7260fp_plotView::hiddenChannelsChanged, m_table, &zq7260fp_statisticsPanel::setHiddenChannels);
    // The readout under a resting mouse follows zooms, pans and new data.
    for (int axis : {int(QwtPlot::xBottom), int(QwtPlot::yLeft)})
        connect(plot->axisWidget(axis), &QwtScaleWidget::scaleDivChanged, m_readout, &zq7260fp_plotReadout::refresh);

    plot->canvas()->setWhatsThis(
        plot->whatsThis() + QStringLiteral("\n\n")
        + tr("Moving the mouse over the plot shows the time (or sample) and volts under it, and the nearest point "
             "of the nearest visible curve with its channel.\n"
             "Left button: drag a rectangle to zoom into it; right button: back to the whole view.\n"
             "Wheel: zoom in and out about the mouse (with Shift the time axis only, with Ctrl the volts axis "
             "only); middle button: drag to pan.\n"
             "Shift+click places cursor 1, Ctrl+click cursor 2; drag a cursor line to move it; %1 removes "
             "both.\n"
             "A click on a channel in the legend hides or shows its curve.\n"
             "%2 zooms to fit the visible curves; the menu key or Shift+F10 opens the plot's menu, as does a "
             "right click on the axes or the legend.")
              .arg(m_removeCursors->shortcut().toString(QKeySequence::NativeText),
                   m_zoomToFit->shortcut().toString(QKeySequence::NativeText)));

    // Fills the table once at the start, so that it has a summary before any cursor or acquisition
    // changes.
    measure();
}

void zq7260fp_plotTools::createActions(QWidget *window)
{
    m_zoomToFit = new QAction(tr("Zoom to Fit"), this);
    m_zoomToFit->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_0));
    setActionHelp(m_zoomToFit, tr("Fits both axes to the visible curves, and makes that view the one the right "
                                  "button zooms back to."));
    connect(m_zoomToFit, &QAction::triggered, m_view, &zq7260fp_plotView::zoomToFit);

    m_removeCursors = new QAction(tr("Remove Cursors"), this);
    m_removeCursors->setShortcut(QKeySequence(Qt::Key_Delete));
    setActionHelp(m_removeCursors, tr("Removes both cursors from the plot."));
    connect(m_removeCursors, &QAction::triggered, m_cursors, &zq7260fp_plotCursors::removeCursors);

    m_statistics = new QAction(tr("Statistics"), this);
    m_statistics->setShortcut(QKeySequence(Qt::Key_F8));
    m_statistics->setCheckable(true);
    setActionHelp(m_statistics, tr("Shows or hides the window of statistics per channel."));
    connect(m_statistics, &QAction::toggled, this, &zq7260fp_plotTools::showTable);

    m_copy = new QAction(tr("Copy Statistics"), this);
    m_copy->setShortcut(QKeySequence::Copy);
    // Enabled by showTable() only while the table is shown; a disabled action does not take the
    // standard copy key from the rest of the window.
    m_copy->setEnabled(false);
    setActionHelp(m_copy, tr("Copies the statistics table as tab-separated text."));
    connect(m_copy, &QAction::triggered, m_table, &zq7260fp_statisticsPanel::copyToClipboard);

    m_scale = new QAction(tr("Scaling..."), this);
    m_scale->setWhatsThis(tr("Sets the channel's scale, offset and unit: the plot, its readout and statistics and "
                             "the saved files then show its values in that unit (the files keep the volts too)."));
    connect(m_scale, &QAction::triggered, this, [this] { editScale(m_scale->data().toInt()); });

    // m_scale is left out, as it needs the channel that is set when the menu opens.
    for (QAction *action : {m_zoomToFit, m_removeCursors, m_statistics, m_copy})
        window->addAction(action);
    // The statistics window answers the same keys for itself.
    for (QAction *action : {m_statistics, m_copy})
        m_table->addAction(action);
    // Closing the window turns the switch off.
    connect(m_table, &QDialog::finished, m_statistics, [this] { m_statistics->setChecked(false); });
}

void zq7260fp_plotTools::createSwitch()
{
    m_switchLabel = new QLabel(tr("Statistics"));
    m_switchLabel->setAlignment(Qt::AlignCenter);
    m_switch = new QPushButton(tr("OFF"));
    m_switch->setCheckable(true);
    const QString help = tr("Shows or hides the table of statistics per channel of the last acquisition (minimum, "
                            "maximum, peak-to-peak, mean, RMS, standard deviation) between the cursors when both "
                            "are set, otherwise over the whole acquisition, with each channel's volts at the "
                            "cursors. Shift+click on the plot places cursor 1, Ctrl+click cursor 2.");
    m_switch->setWhatsThis(help);
    m_switch->setToolTip(zq7260fp_withKey(tr("Shows or hides the statistics per channel"), m_statistics->shortcut()));
    m_switchLabel->setWhatsThis(help);
    // The way back, from the action to the button, is in showTable(). The circle ends by itself
    // because setChecked() emits nothing when the state stays the same.
    connect(m_switch, &QPushButton::toggled, m_statistics, &QAction::setChecked);
}

// Runs when m_statistics is toggled, whatever toggled it. After a press of the button the switch
// is already right; after the shortcut it is brought along here, and its own signal then finds the
// action already in that state.
void zq7260fp_plotTools::showTable(bool show)
{
    if (m_switch && m_switch->isChecked() != show)
        m_switch->setChecked(show);
    if (m_switch)
        m_switch->setText(show ? tr("ON") : tr("OFF"));
    if (show && !m_table->isVisible()) {
        if (!m_tablePlaced)
            placeTable();
        m_table->show();
        m_table->raise();
    } else if (!show) {
        // After the user has closed the window this finds it hidden already and changes nothing.
        m_table->hide();
    }
    m_copy->setEnabled(show);
}

// The first time beside the panel, where it leaves the plot in view, within the screen.
void zq7260fp_plotTools::placeTable()
{
    // Set once and not cleared here, so that a later showing does not move the window beside the
    // panel again.
    m_tablePlaced = true;
    m_table->placeBeside(m_plot->window());
}

QWidget *zq7260fp_plotTools::statisticsPanel() const
{
    return m_table;
}

// The order matters: units and hidden curves are settled before dataChanged() makes the readout
// anew, and the cursors get the record before measure(), which takes it from them.
void zq7260fp_plotTools::curvesCreated(const zq7260fp_daqRecord &record)
{
    m_readout->setTimeAxis(record.timeAxis());
    QHash<QString, QString> units;
    // The readout looks units up by curve title, so the channel names used as keys here must equal
    // the titles of the curves.
    for (const int channel : record.channels)
        units.insert(zq7260fp_daqRecord::channelName(channel), record.scales.of(channel).unit());
    m_readout->setUnits(units);
    m_view->applyHiddenChannels();
    m_readout->dataChanged();
    m_table->setHiddenChannels(m_view->hiddenChannels());
    m_cursors->setRecord(record);
    measure();
}

// To be called for every zoomer made. Installing a filter that is already there moves it to the
// front instead of adding it twice, so repeated calls do no harm.
void zq7260fp_plotTools::zoomerCreated(QwtPlotZoomer *zoomer)
{
    m_view->zoomerCreated(zoomer);
    // A filter installed last sees the events first: the cursors take their presses before a
    // zoomer made after them would start a rubber band with them.
    m_plot->canvas()->installEventFilter(m_cursors);
    m_readout->refresh();
}

void zq7260fp_plotTools::measure()
{
    const zq7260fp_daqRecord &record = m_cursors->record();
    if (m_cursors->bothSet())
        m_stats = zq7260fp_channelStatistics::compute(record, m_cursors->scan(0), m_cursors->scan(1));
    else
        m_stats = zq7260fp_channelStatistics::compute(record);
    // The measurements over the same scans, in seconds with the clock divider, in samples otherwise.
    m_measurements.clear();
    m_measurements.reserve(record.channelCount());
    const int scans = record.hasData() ? record.scans : 0;
    // The cursors may stand in either order and are clamped to the scans there are: 7 and 3 give
    // first 3 and last 7, and of 100 scans a cursor at 120 gives last 99.
    const int first = m_cursors->bothSet() ? std::max(std::min(m_cursors->scan(0), m_cursors->scan(1)), 0) : 0;
    const int last =
        m_cursors->bothSet() ? std::min(std::max(m_cursors->scan(0), m_cursors->scan(1)), scans - 1) : scans - 1;
    const double interval = record.timeAxis() ? record.scanInterval : 1.0;
    for (int k = 0; k < record.channelCount(); ++k) {
        // Both ends count, so scans 3 to 7 are 5 values starting at offset 3. Without scans last
        // is -1, and the channel gets an empty entry, which keeps the list in line with the
        // record's channels.
        m_measurements.append(
            last >= first ? zq7260fp_measurements::measure(record.channelValues(k) + first, last - first + 1, interval)
                          : zq7260fp_measurements());
    }
    ++m_computations;
    // The cursor scans are handed over in cursor order, not sorted like first and last.
    m_table->setMeasurements(record, m_stats, m_cursors->scan(0), m_cursors->scan(1), summaryText(), m_measurements);
}

// Only stores and announces the scales. The units on show come from the scales inside the record
// given to curvesCreated(), so they change when a record with the new ones arrives.
void zq7260fp_plotTools::setScales(const zq7260fp_channelScales &scales)
{
    if (scales == m_scales)
        return;
    m_scales = scales;
    emit scalesChanged(m_scales);
}

void zq7260fp_plotTools::editScale(int channel)
{
    if (channel < 0 || channel >= zq7260fp_daqRecord::MaxChannels)
        return;
    delete m_scaleDialog; // one at a time: the last one asked for
    m_scaleDialog = new zq7260fp_channelScaleDialog(zq7260fp_daqRecord::channelName(channel), m_scales.of(channel),
                                                    m_plot->window());
    m_scaleDialog->setAttribute(Qt::WA_DeleteOnClose);
    m_scaleDialog->setWindowIcon(m_plot->window()->windowIcon());
    // The handler keeps its own pointer, so it reads the dialog that was accepted and not whatever
    // the member holds by then.
    const zq7260fp_channelScaleDialog *dialog = m_scaleDialog;
    connect(m_scaleDialog, &QDialog::accepted, this, [this, channel, dialog] {
        // No value means that there is no scale to take over, and the present ones stay.
        const std::optional<zq7260fp_channelScale> scale = dialog->scale();
        if (!scale)
            return;
        // Changed in a copy: setScales() compares with m_scales, and changing the member directly
        // would make the two equal and lose the signal.
        zq7260fp_channelScales scales = m_scales;
        scales.set(channel, *scale);
        setScales(scales);
    });
    // open() returns at once, so the result arrives through the accepted signal and not here.
    m_scaleDialog->open();
}

QString zq7260fp_plotTools::summaryText() const
{
    const zq7260fp_daqRecord &record = m_cursors->record();
    if (record.channelCount() == 0)
        return tr("No acquisition yet.");
    const int scans = record.hasData() ? record.scans : 0;
    if (scans == 0)
        return tr("The last acquisition has no scans.");

    QStringList parts;
    if (m_cursors->bothSet()) {
        // Sorted for reading, with both ends counted: cursors at 7 and 3 give "Scans 3 to 7 (5
        // scans):".
        const int first = qMin(m_cursors->scan(0), m_cursors->scan(1));
        const int last = qMax(m_cursors->scan(0), m_cursors->scan(1));
        parts.append(first == last ? tr("Scan %1 alone:").arg(first)
                                   : tr("Scans %1 to %2 (%3 scans):").arg(first).arg(last).arg(last - first + 1));
    } else {
        parts.append(scans == 1 ? tr("The one scan:") : tr("All %1 scans:").arg(scans));
    }
    // A cursor set alone is listed too, although the statistics then cover all scans.
    for (int c = 0; c < zq7260fp_plotCursors::Count; ++c) {
        if (m_cursors->isSet(c))
            parts.append(m_cursors->positionText(c));
    }
    if (m_cursors->bothSet()) {
        const QChar delta(0x0394);
        if (record.timeAxis()) {
            // Cursor 2 minus cursor 1, with its sign: negative when cursor 2 stands at the earlier
            // time. A difference of 0.002 s gives a rate of 500 Hz, and one of zero gives a dash
            // instead of a division by zero.
            const double dt = m_cursors->x(1) - m_cursors->x(0);
            parts.append(tr("%1t = %2").arg(delta).arg(zq7260fp_plotFormat::significant(dt, tr("s"))));
            parts.append(tr("1/%1t = %2")
                             .arg(delta)
                             .arg(dt != 0.0 ? zq7260fp_plotFormat::significant(1.0 / dt, tr("Hz"))
                                            : zq7260fp_plotFormat::dash()));
        } else {
            // A distance, not a count: cursors at 3 and 7 give 4 here, while the range above names
            // 5 scans.
            parts.append(tr("%1n = %2").arg(delta).arg(m_cursors->scan(1) - m_cursors->scan(0)));
        }
    }
    return parts.join(QStringLiteral("  "));
}

zq7260fp_channelScaleDialog *zq7260fp_plotTools::scaleDialog() const
{
    return m_scaleDialog;
}
