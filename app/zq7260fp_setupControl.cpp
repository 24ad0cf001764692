/*
 * Turns what the panel's dialogs and plot show into a setup value and back, and tells the user
 * where the two disagree. Saving reads the widgets into a setup and writes it as a file. Opening
 * parses a file or text, pushes the setup into the widgets, then reads them again and compares the
 * reading with what was asked. The opening paths meet in applyAndTell(), which refuses while an
 * acquisition runs and shows the differences in one box. Within apply() the front end goes first,
 * then the acquisition, the scaling and the view, and the comparison comes after all of them.
 */
#include "zq7260fp_setupControl.h"

#include "zq7260fp_card.h"
#include "zq7260fp_channelScales.h"
#include "zq7260fp_daqConfigWidget.h"
#include "zq7260fp_dataControls.h"
#include "zq7260fp_export.h"
#include "zq7260fp_feConfigWidget.h"
#include "zq7260fp_plotCursors.h"
#include "zq7260fp_plotTools.h"
#include "zq7260fp_plotView.h"
#include "zq7260fp_plotWidget.h"
#include "zq7260fp_setupFile.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_app_util.h"
#include "zq5500fp_binSwitch.h"
#include "zq5500fp_digitCtrl.h"

#include <qwt_interval.h>
#include <qwt_plot.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>
#include <cstdio>

namespace {

// Borrowed from the export code, so that a value in a message is formatted as it is there.
QString number(double value)
{
    return zq7260fp_export::number(value);
}

QString onOff(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

// Keeps the order of ids. An empty list becomes "none", so that a difference line does not end in
// a blank.
QString channelList(const QVector<int> &ids)
{
    if (ids.isEmpty())
        return QStringLiteral("none");
    QStringList names;
    for (const int id : ids)
        names.append(zq7260fp_card::channelName(id));
    return names.join(QStringLiteral(", "));
}

// A cursor's x value as the plot shows it: seconds with the clock divider, a sample otherwise.
QString cursorText(double x, int triggerSource)
{
    return triggerSource == 0 ? QStringLiteral("%1 s").arg(number(x)) : QStringLiteral("sample %1").arg(number(x));
}

} // namespace

// The pointers in parts are copied, not the widgets, so the panel's widgets have to outlive their
// use here. The home folder serves as the start of the file dialogs when there are no data
// controls.
zq7260fp_setupControl::zq7260fp_setupControl(const Parts &parts, QObject *parent)
    : QObject(parent)
    , m_parts(parts)
    , m_folder(QDir::homePath())
{ }

// Reads the widgets, not the card, so the result is as fresh as the dialogs' last read-back. A
// part that is null leaves its section at the defaults of a new setup. Besides saving, apply()
// uses this as the "held" side of its comparison.
zq7260fp_setup zq7260fp_setupControl::currentSetup() const
{
    zq7260fp_setup setup;
    if (const zq7260fp_feConfigWidget *fe = m_parts.frontEnd) {
        setup.frontEnd.gain = fe->gain->currentIndex();
        setup.frontEnd.filter = fe->filt->currentIndex();
        setup.frontEnd.detection = fe->otd->value() != 0;
    }
    if (const zq7260fp_daqConfigWidget *daq = m_parts.acquisition) {
        zq7260fp_setup::Acquisition &a = setup.acquisition;
        // Drops whatever channels a new setup starts with, so that the list holds the dialog's
        // selection and nothing else.
        a.channels.clear();
        // The count is bounded before it is used as a limit: a negative one reads no entry, and
        // one above ChannelCount stops there.
        for (int k = 0; k < qBound(0, daq->selCount, int(zq7260fp_card::ChannelCount)); ++k)
            a.channels.append(daq->selList[k]);
        a.scans = daq->scans->value();
        a.triggerSource = daq->itri->currentIndex();
        a.scanInterval = daq->freq->doublevalue();
        a.conversionTime = daq->adel->doublevalue();
        const int index = daq->vrefCombo->currentIndex();
        // The count is bounded by the table's size because the combo box's index goes straight
        // into vrefTable below.
        const int count = qBound(0, int(zq7260fp_daqConfigWidget::vrefCount), zq7260fp_daqConfigWidget::VrefTableSize);
        // No reference output, or none of the table's values shown: the setup leaves it alone.
        if ((m_parts.demo || daq->vrefCombo->isEnabled()) && index >= 0 && index < count)
            a.reference = zq7260fp_daqConfigWidget::vrefTable[index];
    }
    if (m_parts.plot && m_parts.plotTools) {
        zq7260fp_setup::View view;
        for (const int id : m_parts.plotTools->view()->hiddenChannels())
            view.hiddenChannels.append(id);
        // Sorted because compare() tests the lists with ==, for which 1, 3 and 3, 1 are different.
        std::sort(view.hiddenChannels.begin(), view.hiddenChannels.end());
        // Without an autoscale button the view counts as autoscaled.
        view.autoscale = !m_parts.autoscale || m_parts.autoscale->isChecked();
        const QwtInterval x = m_parts.plot->axisInterval(QwtPlot::xBottom);
        const QwtInterval y = m_parts.plot->axisInterval(QwtPlot::yLeft);
        // An inverted axis has its larger value first, so the ends are put in order: an axis from
        // 10 down to 0 is stored as 0 to 10.
        view.x = {qMin(x.minValue(), x.maxValue()), qMax(x.minValue(), x.maxValue())};
        view.y = {qMin(y.minValue(), y.maxValue()), qMax(y.minValue(), y.maxValue())};
        // A range of no width (an axis not yet scaled) is not one a setup file can hold.
        if (!(view.x.min < view.x.max))
            view.x = zq7260fp_setup::View().x;
        // Written as "not less than" so that a NaN end falls back to the default range as well as
        // two equal ends do. Each axis is decided on its own, so a usable x range survives a y
        // range that is not.
        if (!(view.y.min < view.y.max))
            view.y = zq7260fp_setup::View().y;
        const zq7260fp_plotCursors *cursors = m_parts.plotTools->cursors();
        for (int c = 0; c < zq7260fp_plotCursors::Count; ++c) {
            // A cursor that is not set leaves its entry empty, which applyView() later reads as
            // "place none".
            if (cursors->isSet(c))
                view.cursors[size_t(c)] = cursors->x(c);
        }
        setup.view = view;
        const zq7260fp_channelScales &scales = m_parts.plotTools->scales();
        for (int id = 0; id < zq7260fp_card::ChannelCount; ++id) {
            // Identity scales are left out. Nothing is lost by it, since applyChannelSettings()
            // starts from fresh scales and sets just the channels named.
            if (!scales.of(id).isIdentity())
                setup.channelSettings[id].scale = scales.of(id);
        }
    }
    return setup;
}

QString zq7260fp_setupControl::currentSetupText() const
{
    return zq7260fp_setupFile::yamlText(currentSetup());
}

// The three texts go in with one arg() call, which replaces them in a single pass, so a "%1"
// inside a value is not taken for a placeholder.
QString zq7260fp_setupControl::differenceLine(const QString &setting, const QString &asked, const QString &held) const
{
    return m_parts.demo ? tr("%1: asked %2, the demo holds %3").arg(setting, asked, held)
                        : tr("%1: asked %2, the card holds %3").arg(setting, asked, held);
}

// The front-end dialog's controls take the setup, and the dialog writes them and reads them back
// as a change by the user does.
void zq7260fp_setupControl::applyFrontEnd(const zq7260fp_setup::FrontEnd &frontEnd)
{
    zq7260fp_feConfigWidget *fe = m_parts.frontEnd;
    if (!fe)
        return;
    // An index the box does not have is passed over and the box keeps its entry; with 4 entries, 3
    // is set and 4 is not. The user still hears of it, because compare() finds the asked index
    // different from the held one.
    if (frontEnd.gain >= 0 && frontEnd.gain < fe->gain->count())
        fe->gain->setCurrentIndex(frontEnd.gain);
    if (frontEnd.filter >= 0 && frontEnd.filter < fe->filt->count())
        fe->filt->setCurrentIndex(frontEnd.filter);
    {
        // One write for the three, below.
        const QSignalBlocker blocker(fe->otd);
        fe->otd->setValue(frontEnd.detection ? 1 : 0);
    }
    fe->setConfig();
}

// In the order the acquisition dialog needs: the channels and the conversion time first, since
// they bound the scan interval and the scans; then the interval (put on the card's grid, written
// and read back by the dialog), the scans and the reference; then one write of everything, which
// ends by reading the card back.
void zq7260fp_setupControl::applyAcquisition(const zq7260fp_setup::Acquisition &a, QStringList *differences)
{
    zq7260fp_daqConfigWidget *daq = m_parts.acquisition;
    if (!daq)
        return;
    // The channel boxes are found by their label, so their texts must stay equal to channelNames.
    // Each match is set or cleared, which unticks channels the setup does not name; a check box
    // with another text is left alone.
    const QList<QCheckBox *> boxes = daq->findChildren<QCheckBox *>();
    for (QCheckBox *box : boxes) {
        for (int id = 0; id < zq7260fp_card::ChannelCount; ++id) {
            if (box->text() == QLatin1String(zq7260fp_daqConfigWidget::channelNames[id]))
                box->setChecked(a.channels.contains(id));
        }
    }
    if (a.triggerSource >= 0 && a.triggerSource < daq->itri->count())
        daq->itri->setCurrentIndex(a.triggerSource);
    // Called directly because setCurrentIndex() signals no change when the index stays the same.
    // It passes the box's own index, which is still the old one if the setup's source was out of
    // range.
    daq->setItri(daq->itri->currentIndex());
    daq->adel->setValue(a.conversionTime);
    // This write comes before the interval and the scans are set, so that they meet the limits of
    // the new channels and conversion time and not those of the previous setup.
    daq->setConfig();
    daq->freq->setValue(a.scanInterval);
    daq->scans->setValue(a.scans);

    // A setup without a reference skips this block and leaves the combo box as it is.
    if (a.reference) {
        const int count = qBound(0, int(zq7260fp_daqConfigWidget::vrefCount), zq7260fp_daqConfigWidget::VrefTableSize);
        int index = -1;
        // The entry shown when it holds the value (of two equal entries the one chosen stays), else the first.
        const int shown = daq->vrefCombo->currentIndex();
        // The match is exact. With a table of 10, 2.5, 2.5 and the third entry shown, asking for
        // 2.5 keeps index 2 and the loop below does not run; with the first entry shown, the loop
        // stops at index 1.
        if (shown >= 0 && shown < count && zq7260fp_daqConfigWidget::vrefTable[shown] == *a.reference)
            index = shown;
        for (int i = 0; i < count && index < 0; ++i) {
            if (zq7260fp_daqConfigWidget::vrefTable[i] == *a.reference)
                index = i;
        }
        const QString asked = tr("%1 V").arg(number(*a.reference));
        if (!m_parts.demo && !daq->vrefCombo->isEnabled()) {
            differences->append(tr("Reference: asked %1, the card has no reference output").arg(asked));
        } else if (index < 0) {
            QStringList offered;
            for (int i = 0; i < count; ++i)
                offered.append(number(zq7260fp_daqConfigWidget::vrefTable[i]));
            // Equal table entries are named once in the message: 10, 2.5, 2.5 is listed as "10,
            // 2.5".
            offered.removeDuplicates();
            differences->append(m_parts.demo ? tr("Reference: asked %1, which the demo does not offer (%2 V)")
                                                   .arg(asked, offered.join(QStringLiteral(", ")))
                                             : tr("Reference: asked %1, which the card does not offer (%2 V)")
                                                   .arg(asked, offered.join(QStringLiteral(", "))));
        } else {
            daq->vrefCombo->setCurrentIndex(index);
        }
        daq->setConfig();
        // Taken after the write, so it is what the dialog shows now. An empty reading differs from
        // any asked value. A value missing from the table has been told above, hence the test of
        // index.
        const std::optional<double> held = currentSetup().acquisition.reference;
        if (index >= 0 && held != a.reference)
            differences->append(differenceLine(tr("Reference"), asked,
                                               held ? tr("%1 V").arg(number(*held)) : tr("no value of its table")));
        // The write above already included everything, so returning here avoids a second one.
        return;
    }
    daq->setConfig();
}

void zq7260fp_setupControl::applyView(const zq7260fp_setup::View &view, QStringList *differences)
{
    if (!m_parts.plot || !m_parts.plotTools)
        return;
    zq7260fp_plotView *plotView = m_parts.plotTools->view();
    // Goes through all channels, not just the hidden ones, so that a channel hidden before comes
    // back when the setup shows it.
    for (int id = 0; id < zq7260fp_card::ChannelCount; ++id)
        plotView->setChannelVisible(id, !view.hiddenChannels.contains(id));
    if (m_parts.autoscale)
        m_parts.autoscale->setChecked(view.autoscale);
    // With autoscale on, the setup's stored range is not used. With it off, the button is switched
    // first and the range follows.
    if (!view.autoscale)
        plotView->showRange(QRectF(QPointF(view.x.min, view.y.min), QPointF(view.x.max, view.y.max)));
    // Qwt settles its axis scales in replot(), and currentSetup() reads them from the plot when
    // apply() compares.
    m_parts.plot->replot();

    zq7260fp_plotCursors *cursors = m_parts.plotTools->cursors();
    // Old cursors go first; otherwise one the setup leaves out would stay on the plot.
    cursors->removeCursors();
    const zq7260fp_daqRecord &record = cursors->record();
    for (int c = 0; c < zq7260fp_plotCursors::Count; ++c) {
        const std::optional<double> &x = view.cursors[size_t(c)];
        if (!x)
            continue;
        if (!record.hasData()) {
            differences->append(tr("Cursor %1: asked at %2, but there is no acquisition to place it on")
                                    .arg(c + 1)
                                    .arg(cursorText(*x, 0)));
            continue;
        }
        cursors->place(c, *x);
        // The position is read back and compared exactly, because a cursor sits on a scan: one
        // asked for between two scans lands on one of them and gets a line here.
        if (!cursors->isSet(c) || cursors->x(c) != *x)
            differences->append(
                tr("Cursor %1: asked at %2, placed on the nearest scan at %3")
                    .arg(c + 1)
                    .arg(cursorText(*x, record.triggerSource),
                         cursors->isSet(c) ? cursorText(cursors->x(c), record.triggerSource) : tr("none")));
    }
}

// The setup's scaling, whole: a channel it does not name is volts as they are. A setup without
// scaling (a saved CSV file's) leaves it as it is.
void zq7260fp_setupControl::applyChannelSettings(const zq7260fp_setup &setup)
{
    if (!m_parts.plotTools || !setup.holdsChannelSettings)
        return;
    zq7260fp_channelScales scales;
    for (auto it = setup.channelSettings.cbegin(); it != setup.channelSettings.cend(); ++it)
        scales.set(it.key(), it.value().scale);
    m_parts.plotTools->setScales(scales);
}

// Values are compared exactly, the times too, so even a slight rounding by the card yields a line.
// The lines follow the order of the calls below. Cursors are not compared here, since applyView()
// reports them while placing them.
void zq7260fp_setupControl::compare(const zq7260fp_setup &asked, const zq7260fp_setup &held,
                                    QStringList *differences) const
{
    const auto differ = [&](bool same, const QString &setting, const QString &a, const QString &h) {
        if (!same)
            differences->append(differenceLine(setting, a, h));
    };
    const zq7260fp_setup::FrontEnd &af = asked.frontEnd, &hf = held.frontEnd;
    differ(af.gain == hf.gain, tr("Gain"), zq7260fp_card::gainText(af.gain), zq7260fp_card::gainText(hf.gain));
    differ(af.filter == hf.filter, tr("Filter"), zq7260fp_card::filterText(af.filter),
           zq7260fp_card::filterText(hf.filter));
    differ(af.detection == hf.detection, tr("Open-thermocouple detection"), onOff(af.detection), onOff(hf.detection));

    const zq7260fp_setup::Acquisition &aa = asked.acquisition, &ha = held.acquisition;
    differ(aa.channels == ha.channels, tr("Channels"), channelList(aa.channels), channelList(ha.channels));
    differ(aa.scans == ha.scans, tr("Scans"), QString::number(aa.scans), QString::number(ha.scans));
    differ(aa.triggerSource == ha.triggerSource, tr("Trigger source"),
           zq7260fp_card::triggerSourceText(aa.triggerSource), zq7260fp_card::triggerSourceText(ha.triggerSource));
    differ(aa.scanInterval == ha.scanInterval, tr("Scan interval"), tr("%1 s").arg(number(aa.scanInterval)),
           tr("%1 s").arg(number(ha.scanInterval)));
    differ(aa.conversionTime == ha.conversionTime, tr("Conversion time"), tr("%1 s").arg(number(aa.conversionTime)),
           tr("%1 s").arg(number(ha.conversionTime)));
    // The reference is compared where it is applied: one the card does not offer is told there.
    if (asked.view && held.view) {
        // Reached when both sides have a view: a setup without one asks nothing of the plot, and a
        // panel without a plot has none to hold.
        const zq7260fp_setup::View &av = *asked.view, &hv = *held.view;
        differ(av.hiddenChannels == hv.hiddenChannels, tr("Hidden channels"), channelList(av.hiddenChannels),
               channelList(hv.hiddenChannels));
        differ(av.autoscale == hv.autoscale, tr("Autoscale"), onOff(av.autoscale), onOff(hv.autoscale));
        // The ranges count when the setup asks for fixed axes; under autoscale the plot chooses
        // its own, and a difference would mean nothing.
        if (!av.autoscale) {
            differ(av.x == hv.x, tr("X range"), tr("%1 .. %2").arg(number(av.x.min), number(av.x.max)),
                   tr("%1 .. %2").arg(number(hv.x.min), number(hv.x.max)));
            differ(av.y == hv.y, tr("Y range"), tr("%1 .. %2 V").arg(number(av.y.min), number(av.y.max)),
                   tr("%1 .. %2 V").arg(number(hv.y.min), number(hv.y.max)));
        }
    }
}

// Does not ask whether an acquisition runs; applyAndTell() does so beforehand, and a direct caller
// has to see to it.
QStringList zq7260fp_setupControl::apply(const zq7260fp_setup &setup)
{
    QStringList differences;
    applyFrontEnd(setup.frontEnd);
    applyAcquisition(setup.acquisition, &differences);
    // Read back: each dialog shows what the card now holds (the acquisition dialog's last write
    // ended with its read).
    if (m_parts.frontEnd)
        m_parts.frontEnd->getConfig();
    // Kept apart because these lines arise before the comparison can run, yet are listed after its
    // lines.
    QStringList viewDifferences;
    applyChannelSettings(setup);
    if (setup.view)
        applyView(*setup.view, &viewDifferences);
    QStringList compared;
    compare(setup, currentSetup(), &compared);
    // The card's differences first, in the order of the file; the view's after them.
    differences = compared + differences + viewDifferences;
    emit setupApplied();
    // A setup without scaling is kept with the scaling it left as it was.
    zq7260fp_setup used = setup;
    if (!used.holdsChannelSettings)
        used.channelSettings = currentSetup().channelSettings;
    // What is passed on is the setup as asked, not as held: if 0.001 s was asked and the card took
    // 0.001024 s, a later start asks for 0.001 s again.
    emit setupUsed(zq7260fp_setupFile::yaml(used));
    return differences;
}

// An unset running function counts as "nothing runs"; it is tested first because calling an empty
// std::function throws.
bool zq7260fp_setupControl::refusedWhileRunning() const
{
    if (!m_parts.running || !m_parts.running())
        return false;
    showWarning(tr("A setup cannot be opened while an acquisition runs: stop it first."));
    return true;
}

QString zq7260fp_setupControl::title(const QString &what) const
{
    return zq5500fp_windowTitle(zq5500fp_modelText(), QStringLiteral(" SFP ") + what);
}

// The text says that nothing was changed, so this may be called only before apply(), as both
// callers do after a failed read or parse.
void zq7260fp_setupControl::tellFault(const QString &line) const
{
    QMessageBox box(QMessageBox::Warning, title(tr("Open Setup")),
                    tr("The setup was not opened, and nothing was changed:\n\n%1").arg(line), QMessageBox::Ok,
                    m_parts.panel);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

// True means the setup was applied, even if differences were shown.
bool zq7260fp_setupControl::applyAndTell(const zq7260fp_setup &setup, const QString &source)
{
    // Asked here even though openSetup() asks too: its file dialog runs an event loop in which an
    // acquisition may have started, and other callers come here directly.
    if (refusedWhileRunning())
        return false;
    const QStringList differences = apply(setup);
    if (differences.isEmpty())
        return true;
    const QString held = m_parts.demo ? tr("The demo holds these settings otherwise than the setup %1 asks:")
                                      : tr("The card holds these settings otherwise than the setup %1 asks:");
    QMessageBox box(QMessageBox::Information, title(tr("Open Setup")),
                    held.arg(source) + QStringLiteral("\n\n") + differences.join(QLatin1Char('\n')), QMessageBox::Ok,
                    m_parts.panel);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    return true;
}

// A fault goes to error, to stderr and into a box. A refusal because an acquisition runs also
// returns false, but leaves error untouched.
bool zq7260fp_setupControl::openFile(const QString &path, QString *error)
{
    zq7260fp_setup setup;
    QString fault;
    if (!zq7260fp_setupFile::read(path, &setup, &fault)) {
        if (error)
            *error = fault;
        std::fprintf(stderr, "%s\n", qPrintable(fault));
        tellFault(fault);
        return false;
    }
    return applyAndTell(setup, QDir::toNativeSeparators(path));
}

bool zq7260fp_setupControl::applyText(const QByteArray &text, const QString &name, QString *error,
                                      const QString &source)
{
    zq7260fp_setup setup;
    QString fault;
    if (!zq7260fp_setupFile::parse(text, name, &setup, &fault)) {
        if (error)
            *error = fault;
        std::fprintf(stderr, "%s\n", qPrintable(fault));
        tellFault(fault);
        return false;
    }
    return applyAndTell(setup, source.isEmpty() ? name : source);
}

bool zq7260fp_setupControl::applyLastSetup(const QByteArray &text, QString *error)
{
    // The first text names the setup in fault lines; the second completes the sentence of the
    // differences box, "than the setup saved or opened last asks".
    return applyText(text, tr("last setup"), error, tr("saved or opened last"));
}

bool zq7260fp_setupControl::saveFile(const QString &path, QString *error)
{
    // Taken once, so that the file and the text sent with setupUsed describe the same state. The
    // signal is sent only after the file was saved.
    const zq7260fp_setup setup = currentSetup();
    if (!zq7260fp_setupFile::save(path, setup, error))
        return false;
    emit setupUsed(zq7260fp_setupFile::yaml(setup));
    return true;
}

QString zq7260fp_setupControl::folder() const
{
    return m_parts.dataControls ? m_parts.dataControls->folder(zq7260fp_preferences::Setup) : m_folder;
}

void zq7260fp_setupControl::setFolder(const QString &folder)
{
    // Kept here as well, though folder() prefers the data controls' answer when they exist.
    m_folder = folder;
    if (m_parts.dataControls)
        m_parts.dataControls->folderChosen(zq7260fp_preferences::Setup, folder);
}

void zq7260fp_setupControl::saveSetup()
{
    QString path = QFileDialog::getSaveFileName(m_parts.panel, title(tr("Save Setup")),
                                                QDir(folder()).filePath(QStringLiteral("zq7260-setup.yaml")),
                                                tr("Setup files (*.yaml *.yml)"));
    if (path.isEmpty())
        return;
    // Adds the ending only where there is none: "bench" becomes "bench.yaml", while "bench.yml"
    // and "bench.v2" stay as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".yaml");
    // Remembered before the file is written, so the next dialog opens there even if saving fails.
    setFolder(QFileInfo(path).absolutePath());
    QString error;
    if (!saveFile(path, &error))
        showWarning(error);
}

void zq7260fp_setupControl::openSetup()
{
    // Asked before the file dialog, so that the user does not pick a file in vain.
    if (refusedWhileRunning())
        return;
    const QString path = QFileDialog::getOpenFileName(
        m_parts.panel, title(tr("Open Setup")), folder(),
        tr("Setups and saved data (*.yaml *.yml *.csv *.h5 *.hdf5);;Setup files (*.yaml *.yml);;CSV files (*.csv);;"
           "HDF5 recordings (*.h5 *.hdf5);;All files (*)"));
    if (path.isEmpty())
        return;
    setFolder(QFileInfo(path).absolutePath());
    // The result can be ignored, since openFile() has already shown its own box for a fault, a
    // refusal or differences.
    openFile(path);
}
