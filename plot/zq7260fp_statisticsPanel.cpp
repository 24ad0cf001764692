/*
 * Keeps a dialog with one table row per visible channel of a record, holding cursor values,
 * statistics, measurements and, with a reference, differences against it. The setters store their
 * input and call rowsChanged(), which rebuilds the rows at once when the dialog is visible and
 * otherwise marks them stale until table(), showEvent() or placeBeside() needs them. rebuildRows()
 * rewrites cells in place and repaints what changed, while fitColumns() sets widths from the fonts
 * and units rather than from the cells. Each cell carries a shown text and a plain value, and the
 * clipboard text is built from the plain values. Window size and position come from the table's
 * size hint, limited to the screen.
 */
#include "zq7260fp_statisticsPanel.h"

#include "zq7260fp_plotFormat.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The plain value a cell holds for the copy, beside the text it shows.
constexpr int CopyRole = Qt::UserRole + 1;

// The plain value a cell keeps for the copy: the number itself, which a variant turns into the
// shortest text that reads back as the same double when the copy asks for its text.
QVariant plain(double value)
{
    return QVariant(value);
}

// The widest text a value can take in the table: a sign, five digits of the widest digit, a
// point, any prefix and the unit (or the dash of a value that is not available).
int widestValueText(const QFontMetrics &metrics, const QString &unit)
{
    // Digits of a proportional font can differ in width, so the widest one is found first and
    // stands for all five digits of the sample text.
    QChar widest(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(digit);
    }
    int width = metrics.horizontalAdvance(zq7260fp_plotFormat::dash());
    // The prefix changes with the magnitude, in steps of a thousand, and its symbols differ in
    // width. Measuring all eight exponents from -12 to 9 gives a column that need not move when a
    // value changes its prefix.
    for (int exponent = -12; exponent <= 9; exponent += 3) {
        const QString text =
            QStringLiteral("-%1.%2 %3%4")
                .arg(QString(3, widest), QString(2, widest), zq7260fp_plotFormat::prefixSymbol(exponent), unit);
        width = std::max(width, metrics.horizontalAdvance(text));
    }
    // The result covers the text alone. The cell's margins are added by fitColumns().
    return width;
}

// Draws a cell as one line of text over the style's item panel. The style's own item drawing lays
// each text out for eliding and wrapping, which a table of a few hundred cells rewritten at every
// cursor step pays for; these texts always fit their columns.
class CellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints in three layers: the style's panel (background and selection), the text, then the
    // focus frame. The painter's font and pen are restored before the focus frame, so the style
    // draws that with the painter as it was received.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        const QString text = opt.text;
        // The text is kept aside and drawn by the painter below, so the style is handed an item
        // without text.
        opt.text.clear();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
        // The palette group follows the item's state, so that text and selection take the disabled
        // or inactive window's colours where they apply.
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                                : QPalette::Inactive;
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                      : QPalette::Text));
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        // The same margin, on both sides, is counted in fitColumns(). A change here needs the same
        // change there, or the widest texts no longer fit their columns.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        painter->drawText(textRect.adjusted(margin, 0, -margin, 0), int(opt.displayAlignment) | Qt::TextSingleLine,
                          text);
        painter->restore();
        if (opt.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect focus;
            // Only the base part of the item's option is copied (rectangle, state, palette), since
            // a focus option is another type. The rectangle is then replaced by the style's own
            // for the focus.
            focus.QStyleOption::operator=(opt);
            focus.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &opt, widget);
            focus.state |= QStyle::State_KeyboardFocusChange | QStyle::State_Item;
            focus.backgroundColor =
                opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
        }
    }
};

// The table copies itself whole on the copy key, not only its current cell, and asks for the
// room of all its columns and rows.
class StatisticsTable : public QTableWidget
{
public:
    // The panel is both the parent widget and the target of the copy key, so the pointer kept here
    // stays valid for the table's whole life.
    StatisticsTable(int rows, int columns, zq7260fp_statisticsPanel *panel)
        : QTableWidget(rows, columns, panel)
        , m_panel(panel)
    { }

    // The sum of the column widths, as set from the fonts.
    void setColumnsWidth(int width)
    {
        // A new layout is asked for only when the width really differs, since fitColumns() hands
        // over its sum at every run, often unchanged.
        if (width == m_columnsWidth)
            return;
        m_columnsWidth = width;
        updateGeometry();
    }

    // Every column and every row (at least one), and room for a vertical scroll bar, so that a
    // window too short for the rows needs no horizontal one.
    QSize sizeHint() const override
    {
        const int frame = 2 * frameWidth();
        // The scroll bar's width is counted even while none shows. Otherwise a vertical bar would
        // cover part of the last column and bring a horizontal one with it.
        const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        // The rows as tall as the header makes them (never below its smallest section).
        const int rows = rowCount() > 0 ? verticalHeader()->length() : verticalHeader()->defaultSectionSize();
        return QSize(m_columnsWidth + frame + scrollBar, horizontalHeader()->sizeHint().height() + rows + frame);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->matches(QKeySequence::Copy)) {
            m_panel->copyToClipboard();
            // Accepting the event ends it here. The base class would put the current cell's shown
            // text on the clipboard instead.
            event->accept();
            return;
        }
        QTableWidget::keyPressEvent(event);
    }

private:
    zq7260fp_statisticsPanel *m_panel;
    int m_columnsWidth = 0;
};

// The units of the rows shown: of each channel that is not hidden, in list order.
QStringList shownUnits(const zq7260fp_daqRecord &record, const QSet<int> &hidden)
{
    // One entry per shown row, repeated units included. It skips the same channels in the same
    // order as rebuildRows(), and tableText() relies on this to find a row's unit by its row
    // number.
    QStringList units;
    for (const int channel : record.channels) {
        if (!hidden.contains(channel))
            units.append(record.scales.of(channel).unit());
    }
    return units;
}

// The list position of the reference's channel of this name, -1 when it has none.
int referencePosition(const zq7260fp_daqRecord &reference, const QString &name)
{
    // Channels are matched by name, not by id or list position. If two channels had the same name,
    // the first would be taken.
    for (int r = 0; r < reference.channelCount(); ++r) {
        if (zq7260fp_daqRecord::channelName(reference.channels.at(r)) == name)
            return r;
    }
    return -1;
}

} // namespace

// Builds the widgets first and fills them last, because fitColumns() and the setters work on the
// table, the summary label and the copy button.
zq7260fp_statisticsPanel::zq7260fp_statisticsPanel(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Zentrix 7260 SFP Statistics"));
    setSizeGripEnabled(true);
    m_summary = new QLabel(this);
    m_summary->setWordWrap(true);
    m_summary->setWhatsThis(tr("Says over which scans the statistics were taken, and the cursors' times with "
                               "their difference and its inverse."));

    m_table = new StatisticsTable(0, AllColumnCount, this);
    const QChar delta(0x0394);
    // Short titles keep the columns as narrow as their values; the full names are their tips.
    const QStringList titles{tr("Channel"),
                             tr("Cursor 1"),
                             tr("Cursor 2"),
                             tr("%1V").arg(delta),
                             tr("Min"),
                             tr("Max"),
                             tr("Pk-pk"),
                             tr("Mean"),
                             tr("RMS"),
                             tr("Std dev"),
                             tr("Freq"),
                             tr("Period"),
                             tr("Duty"),
                             tr("Rise"),
                             tr("Fall"),
                             tr("AC RMS"),
                             tr("%1Ref 1").arg(delta),
                             tr("%1Ref 2").arg(delta)};
    const QStringList names{tr("Channel"),
                            tr("Value at cursor 1"),
                            tr("Value at cursor 2"),
                            tr("%1V: the value at cursor 2 less the value at cursor 1").arg(delta),
                            tr("Minimum"),
                            tr("Maximum"),
                            tr("Peak-to-peak"),
                            tr("Mean"),
                            tr("RMS: root of the mean square"),
                            tr("Standard deviation"),
                            tr("Frequency: the inverse of the period"),
                            tr("Period: the mean time between rising crossings of the mean, over two or more "
                               "whole periods"),
                            tr("Duty cycle: the part of the period above the mean"),
                            tr("Rise time from 10 % to 90 % of the way from the lowest value to the highest"),
                            tr("Fall time from 90 % to 10 % of the way from the highest value to the lowest"),
                            tr("AC RMS: the root of the mean square about the mean"),
                            tr("%1V against the reference at cursor 1: the value at cursor 1 less the reference's "
                               "value of the same channel at that time")
                                .arg(delta),
                            tr("%1V against the reference at cursor 2: the value at cursor 2 less the reference's "
                               "value of the same channel at that time")
                                .arg(delta)};
    const QStringList copyTitles = this->copyTitles();
    // The titles, the full names and the copy titles are all read by column number. A new column
    // needs an entry at the same place in each of the three lists, and AllColumnCount must match
    // their length.
    for (int c = 0; c < AllColumnCount; ++c) {
        auto *header = new QTableWidgetItem(titles.at(c));
        header->setToolTip(names.at(c));
        header->setData(CopyRole, copyTitles.at(c));
        m_table->setHorizontalHeaderItem(c, header);
    }
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A view does not take ownership of its delegate, so the table is made its parent to have it
    // deleted along with the table.
    m_table->setItemDelegate(new CellDelegate(m_table));
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each column as wide as its widest possible text, set from the fonts (fitColumns): a header
    // that measured its cells would measure every cell at every change of one. Never cut: a
    // scroll bar when the window is narrower or shorter than the table.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->setStretchLastSection(false);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    const QString tableHelp =
        tr("Statistics per visible channel of the last acquisition: between the cursors when both are set, "
           "otherwise over the whole acquisition. The standard deviation is taken about the mean over the scans "
           "themselves. The first columns give each channel's value at cursor 1 and at cursor 2 and their "
           "difference, in volts or in the unit of the channel's scaling; with a reference, the last two give "
           "each cursor's value less the reference's of the same channel at the same time, a dash where the "
           "reference has no such channel. The measurements: frequency, period and "
           "duty cycle from the crossings of the mean (with a hysteresis of 5 % of the peak-to-peak value), which "
           "need two whole periods; rise and fall time from 10 % to 90 %; the RMS about the mean. A dash marks a "
           "value the signal does not allow. Ctrl+C copies the whole table as tab-separated text.");
    m_table->setWhatsThis(tableHelp);
    m_table->setToolTip(tr("Statistics per visible channel (Ctrl+C copies the table)"));

    m_copyButton = new QPushButton(tr("Copy"), this);
    m_copyButton->setWhatsThis(tr("Copies the whole table to the clipboard as tab-separated text, one line per "
                                  "channel, volts as plain numbers."));
    m_copyButton->setToolTip(tr("Copies the table as tab-separated text (Ctrl+C)"));
    connect(m_copyButton, &QPushButton::clicked, this, &zq7260fp_statisticsPanel::copyToClipboard);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(m_summary, 1);
    top->addWidget(m_copyButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_table, 1);

    fitColumns();
    // The columns of a new table are all visible, so this call with an empty record hides the two
    // reference columns. Both setters find the dialog not yet visible and leave the rows stale for
    // the first use.
    setReference(zq7260fp_daqRecord());
    setMeasurements(zq7260fp_daqRecord(), {}, -1, -1, QString());
}

// Stores the reference and shows or hides its two columns as a pair. The rows are renewed in
// either case, since a new reference changes the differences even when the columns stay as they
// were.
void zq7260fp_statisticsPanel::setReference(const zq7260fp_daqRecord &reference)
{
    m_reference = reference;
    const bool shown = hasReference();
    // True when the columns are hidden though a reference exists, or visible though none does.
    // Only then does the table's width change, so that replacing one reference by another causes
    // no new fit and no resizing of the window.
    if (m_table->isColumnHidden(ReferenceDelta1Column) == shown) {
        m_table->setColumnHidden(ReferenceDelta1Column, !shown);
        m_table->setColumnHidden(ReferenceDelta2Column, !shown);
        fitColumns();
        if (isVisible())
            fitToScreen();
    }
    rowsChanged();
}

// Gives the reference's scan to compare with a scan of the shown record, or -1 when there is none.
// Records against samples pair by scan number; records against time pair by the nearest time. One
// of each kind has no common axis, hence no pair.
int zq7260fp_statisticsPanel::referenceScan(const zq7260fp_daqRecord &shown, int scan,
                                            const zq7260fp_daqRecord &reference)
{
    const int scans = reference.hasData() ? reference.scans : 0;
    if (scan < 0 || scans == 0 || shown.timeAxis() != reference.timeAxis())
        return -1;
    qint64 at = scan;
    if (shown.timeAxis()) {
        // The reference's scan nearest the time, within half its interval of it.
        if (!(reference.scanInterval > 0.0))
            return -1;
        const double t = shown.x(scan);
        // With an interval of 0.001 s, a time of 0.0024 s gives 2.4 and so scan 2. In a reference
        // of 100 scans, 0.0996 s rounds to 100, past the last scan 99, and gives -1.
        const double nearest = std::round(t / reference.scanInterval);
        // The range is checked while the number is still a double, because converting one that
        // does not fit the integer type is undefined.
        if (!(nearest >= 0.0 && nearest < double(scans)))
            return -1;
        at = qint64(nearest);
        // Compares with the time the reference itself gives for that scan, which need not be the
        // plain product of scan and interval. More than half an interval away, the scan is not
        // taken as a match.
        if (!(std::fabs(reference.x(int(at)) - t) <= reference.scanInterval / 2))
            return -1;
    }
    // For records against samples this is the check against the reference's end: a shown scan 500
    // has no partner in a reference of 400 scans. For times the range was already checked.
    return at < scans ? int(at) : -1;
}

// The statistics and measurements are looked up by the channel's position in the record's list,
// and either may be shorter than that list: the missing ones show as dashes. A negative scan
// stands for a cursor that is not set.
void zq7260fp_statisticsPanel::setMeasurements(const zq7260fp_daqRecord &record,
                                               const QVector<zq7260fp_channelStatistics> &statistics, int scan1,
                                               int scan2, const QString &summary,
                                               const QVector<zq7260fp_measurements> &measurements)
{
    m_record = record;
    m_statistics = statistics;
    m_measurements = measurements;
    m_scans[0] = scan1;
    m_scans[1] = scan2;
    m_summary->setText(summary);
    rowsChanged();
}

void zq7260fp_statisticsPanel::setHiddenChannels(const QSet<int> &hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    rowsChanged();
}

// Puts off the work while nobody sees the rows, so that many changes to a hidden dialog cost a
// single rebuild when it is next used.
void zq7260fp_statisticsPanel::rowsChanged()
{
    if (isVisible())
        rebuildRows();
    else
        m_rowsStale = true;
}

// The way for callers to get at the table with its rows up to date. Code that reads m_table
// directly may meet old rows while the dialog is hidden.
QTableWidget *zq7260fp_statisticsPanel::table() const
{
    if (m_rowsStale)
        const_cast<zq7260fp_statisticsPanel *>(this)->rebuildRows();
    return m_table;
}

// Writes a cell, making its item on first use, and tells whether the shown text changed.
// rebuildRows() uses the answer to decide what to repaint.
bool zq7260fp_statisticsPanel::setCell(int row, int column, const QString &text, const QVariant &copy)
{
    QTableWidgetItem *item = m_table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem(text);
        item->setTextAlignment(column == ChannelColumn ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                                       : int(Qt::AlignRight | Qt::AlignVCenter));
        item->setData(CopyRole, copy);
        m_table->setItem(row, column, item);
        return true;
    }
    const bool changed = item->text() != text;
    if (changed)
        item->setText(text);
    // Set even when the text is unchanged: two numbers that round to the same text still differ in
    // the copy.
    item->setData(CopyRole, copy);
    return changed;
}

// Writes one row per visible channel over the cells already there. The order matters: the columns
// are fitted if units or axis changed, the row count is set, the cells are written silently, and
// then the changed spans are repainted.
void zq7260fp_statisticsPanel::rebuildRows()
{
    m_rowsStale = false;
    // Fitting measures many texts, so it is repeated only when the record's units or the kind of
    // its x axis differ from those last fitted.
    if (fittedKey() != m_fittedFor)
        fitColumns();
    // Holds the unit of the row being written, whatever that unit is. The functions below capture
    // it by reference, so it must be set for a channel before any of that channel's values are
    // written.
    QString volts = tr("V");
    const bool time = m_record.timeAxis();
    const QString dash = zq7260fp_plotFormat::dash();
    const int scans = m_record.hasData() ? m_record.scans : 0;
    // The rows whose text changed, first and last, per column.
    int firstChanged[AllColumnCount];
    int lastChanged[AllColumnCount];
    std::fill(std::begin(firstChanged), std::end(firstChanged), -1);
    std::fill(std::begin(lastChanged), std::end(lastChanged), -1);
    const auto set = [&](int row, int column, const QString &text, const QVariant &copy) {
        if (!setCell(row, column, text, copy))
            return;
        if (firstChanged[column] < 0)
            firstChanged[column] = row;
        // Rows are written in ascending order, so the latest changed row is also the last one.
        lastChanged[column] = row;
    };
    // Reads the channel's value at a cursor. It returns false, leaving the value untouched, for an
    // unset cursor, a scan past the end, or a record without data, whose scan count is taken as 0
    // here.
    const auto valueAt = [&](int k, int cursor, double *value) {
        const int scan = m_scans[cursor];
        if (scan < 0 || scan >= scans)
            return false;
        *value = m_record.channelValues(k)[scan];
        return true;
    };
    const auto put = [&](int row, int column, bool valid, double value) {
        if (valid)
            set(row, column, zq7260fp_plotFormat::significant(value, volts), plain(value));
        else
            set(row, column, dash, QVariant());
    };
    // A spread below the display's resolution is shown as 0; the copy keeps the number.
    const auto putSpread = [&](int row, int column, bool valid, double value) {
        if (valid)
            set(row, column, zq7260fp_plotFormat::spread(value, volts), plain(value));
        else
            set(row, column, dash, QVariant());
    };
    // A measurement: shown by text(), copied as copy times the value.
    const auto putMeasured = [&](int row, int column, const std::optional<double> &value, const auto &text,
                                 double copy = 1.0) {
        // The factor keeps the copied number in the unit its title names: a duty cycle of 0.25
        // shows as 25.00 % and is copied as 25, under a title that ends in (%).
        if (value)
            set(row, column, text(*value), plain(copy * *value));
        else
            set(row, column, dash, QVariant());
    };
    // Without a time axis the periods are counted in samples, so a frequency is a number per
    // sample: a period of 50 samples gives 0.02.
    const auto frequencyText = [&](double f) {
        return time ? zq7260fp_plotFormat::significant(f, tr("Hz"))
                    : tr("%1 per sample").arg(QString::number(f, 'g', 5));
    };
    const auto timeText = [&](double t) {
        return time ? zq7260fp_plotFormat::significant(t, tr("s")) : tr("%1 samples").arg(QString::number(t, 'g', 5));
    };
    const auto percentText = [&](double d) { return tr("%1 %").arg(QString::number(100.0 * d, 'f', 2)); };
    const auto spreadText = [&](double v) { return zq7260fp_plotFormat::spread(v, volts); };

    int rows = 0;
    for (int k = 0; k < m_record.channelCount(); ++k)
        rows += m_hidden.contains(m_record.channels.at(k)) ? 0 : 1;
    const bool rowsChanged = rows != m_table->rowCount();
    // Done before the model's signals are blocked, because the view and its headers must hear of
    // added and removed rows. Rows that are added have no items yet; setCell() makes them.
    if (rowsChanged)
        m_table->setRowCount(rows);

    {
        // The cells change in place without a signal for each: the view would repaint them one
        // by one. It repaints what changed afterwards, a span of rows per column.
        const QSignalBlocker silent(m_table->model());
        // The row and the list position k part company after the first hidden channel: with the
        // second of three channels hidden, the third has k = 2 and row 1. Record data goes by k,
        // table cells by row.
        int row = 0;
        for (int k = 0; k < m_record.channelCount(); ++k) {
            const int channel = m_record.channels.at(k);
            if (m_hidden.contains(channel))
                continue;
            const QString name = zq7260fp_daqRecord::channelName(channel);
            set(row, ChannelColumn, name, name);
            // The record's values are written under this unit without any conversion here, so they
            // must arrive already scaled. Only the reference's values are scaled in this function.
            volts = m_record.scales.of(channel).unit();
            double v1 = 0.0;
            double v2 = 0.0;
            const bool has1 = valueAt(k, 0, &v1);
            const bool has2 = valueAt(k, 1, &v2);
            put(row, Cursor1Column, has1, v1);
            put(row, Cursor2Column, has2, v2);
            // A difference needs both cursors. With one missing, the number passed is ignored and
            // a dash is shown.
            put(row, DeltaColumn, has1 && has2, v2 - v1);
            const zq7260fp_channelStatistics s =
                k < m_statistics.size() ? m_statistics.at(k) : zq7260fp_channelStatistics();
            put(row, MinimumColumn, s.isValid(), s.minimum);
            put(row, MaximumColumn, s.isValid(), s.maximum);
            putSpread(row, PeakToPeakColumn, s.isValid(), s.peakToPeak());
            put(row, MeanColumn, s.isValid(), s.mean);
            put(row, RmsColumn, s.isValid(), s.rms);
            putSpread(row, StdDevColumn, s.isValid(), s.stdDev);
            // A reference, not a copy of a default: GCC takes the disengaged optionals of such a
            // copy for uninitialised doubles.
            static const zq7260fp_measurements none;
            const zq7260fp_measurements &m = k < m_measurements.size() ? m_measurements.at(k) : none;
            putMeasured(row, FrequencyColumn, m.frequency, frequencyText);
            putMeasured(row, PeriodColumn, m.period, timeText);
            putMeasured(row, DutyCycleColumn, m.dutyCycle, percentText, 100.0);
            putMeasured(row, RiseTimeColumn, m.riseTime, timeText);
            putMeasured(row, FallTimeColumn, m.fallTime, timeText);
            putMeasured(row, AcRmsColumn, m.acRms, spreadText);
            // Without a reference the two cells are left as they are, since setReference() has
            // hidden their columns and tableText() leaves hidden columns out.
            if (hasReference()) {
                // Paired by the channel's name; a channel the reference lacks has a dash. The
                // reference holds volts: it is compared in the unit of the channel shown.
                const int r = referencePosition(m_reference, name);
                const zq7260fp_channelScale scale = m_record.scales.of(channel);
                for (int c = 0; c < 2; ++c) {
                    const double live = c == 0 ? v1 : v2;
                    const bool has = c == 0 ? has1 : has2;
                    // The lookup runs only with a paired channel and a cursor inside the data. The
                    // difference below reads the reference only when this gives a scan, so neither
                    // index can be negative.
                    const int at = r >= 0 && has ? referenceScan(m_record, m_scans[c], m_reference) : -1;
                    const bool valid = at >= 0;
                    // Adding c to the first reference column relies on the second one following it
                    // directly.
                    put(row, ReferenceDelta1Column + c, valid,
                        valid ? live - scale.apply(m_reference.channelValues(r)[at]) : 0.0);
                }
            }
            ++row;
        }
    }
    const QAbstractItemModel *model = m_table->model();
    for (int c = 0; c < AllColumnCount; ++c) {
        // One update per column covers the span from its first to its last changed row: changes in
        // rows 1 and 4 repaint rows 1 to 4. Columns without a change are not touched.
        if (firstChanged[c] >= 0) {
            m_table->viewport()->update(m_table->visualRect(model->index(firstChanged[c], c))
                                            .united(m_table->visualRect(model->index(lastChanged[c], c))));
        }
    }
    m_copyButton->setEnabled(rows > 0);
    // The table's size hint depends on its row count, so the layout is told, and a visible window
    // is resized and kept on the screen. Changes of values alone leave the window's size as it is.
    if (rowsChanged) {
        m_table->updateGeometry();
        if (isVisible())
            fitToScreen();
    }
}

// Sets the column widths, the row height and the width the table asks for. It goes by the longest
// texts the fonts and units can give, so it must run again when the fonts, the units, the axis or
// the visible columns change.
void zq7260fp_statisticsPanel::fitColumns()
{
    QHeaderView *header = m_table->horizontalHeader();
    const QFontMetrics metrics = m_table->fontMetrics();
    // What the item delegate adds to a text on either side, and a space to spare.
    const int margin = 2 * (m_table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_table) + 1)
                       + metrics.horizontalAdvance(QLatin1Char(' '));
    int names = 0;
    for (int id = 0; id < zq7260fp_daqRecord::MaxChannels; ++id)
        names = std::max(names, metrics.horizontalAdvance(zq7260fp_daqRecord::channelName(id)));
    // Remembered so that rebuildRows() can tell whether this fit still holds.
    m_fittedFor = fittedKey();
    // The channels' values in their units, the measurements in theirs.
    QStringList units = zq7260fp_channelScales::units(m_record);
    // Volts are always included, which gives the columns a sensible width for a record without
    // channels.
    units.append(tr("V"));
    int values = 0;
    for (const QString &unit : qAsConst(units))
        values = std::max(values, widestValueText(metrics, unit));
    // The measurement columns share one width, and it includes that of the values because the AC
    // RMS among them is shown in the channel's unit.
    int measured = std::max({values, widestValueText(metrics, tr("Hz")), widestValueText(metrics, tr("s"))});
    // Against samples, frequencies and times are written with five significant digits and may take
    // an exponent, so the sample text has a sign, five digits and an exponent.
    if (!m_record.timeAxis()) {
        const QString digits = QStringLiteral("-1.2345e-05");
        measured = std::max({measured, metrics.horizontalAdvance(tr("%1 per sample").arg(digits)),
                             metrics.horizontalAdvance(tr("%1 samples").arg(digits))});
    }
    int total = 0;
    for (int c = 0; c < AllColumnCount; ++c) {
        // Three kinds of column: the names, the measurements from FrequencyColumn up to
        // ColumnCount, and the values. The reference columns lie from ColumnCount on and so count
        // as values.
        const int text = c == ChannelColumn ? names : c >= FrequencyColumn && c < ColumnCount ? measured : values;
        const int width = std::max(header->sectionSizeHint(c), text + margin);
        header->resizeSection(c, width);
        // Hidden columns get their width too but add nothing to the sum, which would otherwise
        // leave an empty strip beside the last visible column.
        if (!m_table->isColumnHidden(c))
            total += width;
    }
    m_table->verticalHeader()->setDefaultSectionSize(metrics.height() + 6);
    // The cast is unchecked and holds because the constructor makes m_table a StatisticsTable.
    static_cast<StatisticsTable *>(m_table)->setColumnsWidth(total);
}

// Gives the visible window its wanted size, as far as the screen allows, and moves it no further
// than needed to lie inside the screen's available area.
void zq7260fp_statisticsPanel::fitToScreen()
{
    const QScreen *screen = this->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // What the window's frame adds around the contents. resize() sets the contents' size while
    // move() places the frame, so the two must be converted into each other.
    const QSize decoration = frameGeometry().size() - size();
    resize(sizeWithin(area.size() - decoration));
    QRect frame(frameGeometry().topLeft(), size() + decoration);
    // Right and bottom come first, left and top last, so that the top left corner wins if the
    // frame is too large. With an area from 0 to 1919, a frame 600 wide at 1500 would end at 2099;
    // it is moved to end at 1919 and starts at 1320.
    frame.moveRight(std::min(frame.right(), area.right()));
    frame.moveBottom(std::min(frame.bottom(), area.bottom()));
    frame.moveLeft(std::max(frame.left(), area.left()));
    frame.moveTop(std::max(frame.top(), area.top()));
    move(frame.topLeft());
}

// The size wanted for the contents, cut to the room given. A hint of 1400 by 300 in a room of 1200
// by 800, with a scroll bar 15 high, gives 1200 by 315, provided the wrapped summary needs no more
// height.
QSize zq7260fp_statisticsPanel::sizeWithin(const QSize &room) const
{
    const QSize hint = sizeHint();
    QSize size(std::min(hint.width(), room.width()), hint.height());
    // The summary's lines at that width.
    if (hasHeightForWidth())
        size.setHeight(std::max(size.height(), heightForWidth(size.width())));
    // Narrower than the table: the horizontal scroll bar takes a row's room.
    if (hint.width() > room.width())
        size.rheight() += m_table->horizontalScrollBar()->sizeHint().height();
    return size.boundedTo(room);
}

// Finds a place for the window's frame that leaves the main window uncovered, trying right, left,
// below and above in that order. It works on rectangles alone and asks no widget or screen.
QRect zq7260fp_statisticsPanel::placement(const QSize &frameSize, const QRect &mainFrame, const QRect &area)
{
    QRect rect(area.topLeft(), frameSize.boundedTo(area.size()));
    // The four free strips around the main window, in pixels. In an area 1920 wide, a main frame
    // from 100 to 1099 leaves 820 on its right, enough for a frame 800 wide, which then starts at
    // 1100.
    const int right = area.right() - mainFrame.right();
    const int left = mainFrame.left() - area.left();
    const int below = area.bottom() - mainFrame.bottom();
    const int above = mainFrame.top() - area.top();
    if (right >= rect.width()) {
        rect.moveTopLeft(QPoint(mainFrame.right() + 1, mainFrame.top()));
    } else if (left >= rect.width()) {
        rect.moveTopRight(QPoint(mainFrame.left() - 1, mainFrame.top()));
    } else if (below >= rect.height()) {
        rect.moveTopLeft(QPoint(mainFrame.left(), mainFrame.bottom() + 1));
    } else if (above >= rect.height()) {
        rect.moveBottomLeft(QPoint(mainFrame.left(), mainFrame.top() - 1));
    } else if (right >= left) {
        // No side has room: at the screen's edge on the roomier side, over the main window.
        rect.moveTopRight(QPoint(area.right(), mainFrame.top()));
    } else {
        rect.moveTopLeft(QPoint(area.left(), mainFrame.top()));
    }
    // The sides above were chosen by one dimension only, so the other may still reach past the
    // area: a tall window placed on the right of a low main window is moved up here.
    rect.moveRight(std::min(rect.right(), area.right()));
    rect.moveBottom(std::min(rect.bottom(), area.bottom()));
    rect.moveLeft(std::max(rect.left(), area.left()));
    rect.moveTop(std::max(rect.top(), area.top()));
    return rect;
}

// Meant for before the dialog is shown. The style's fonts, the columns and the rows must be
// settled first, in that order, because the size is taken from them. The window passed must not be
// null.
void zq7260fp_statisticsPanel::placeBeside(const QWidget *window)
{
    ensurePolished();
    fitColumns();
    if (m_rowsStale)
        rebuildRows();
    const QScreen *screen = window->screen();
    if (!screen) {
        resize(sizeHint());
        // With no screen to measure against, the dialog gets its wanted size and no position.
        return;
    }
    const QRect area = screen->availableGeometry();
    // Not shown yet, this window has no frame: the main window's tells what the frame adds.
    const QSize decoration = window->frameGeometry().size() - window->size();
    const QSize size = sizeWithin(area.size() - decoration);
    resize(size);
    move(placement(size + decoration, window->frameGeometry(), area).topLeft());
}

void zq7260fp_statisticsPanel::showEvent(QShowEvent *event)
{
    // Shown, the table has its style's fonts.
    fitColumns();
    // Rows put off while the dialog was hidden are made before it is first painted.
    if (m_rowsStale)
        rebuildRows();
    QDialog::showEvent(event);
}

void zq7260fp_statisticsPanel::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Both events can change the font metrics or the style's margins that the widths were computed
    // from. fittedKey() holds neither, so rebuildRows() would not notice.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitColumns();
}

// Builds the copy from the cells' plain values: a title line, then a line per row, each ended by a
// line break. A cell shown as a dash has no plain value and gives an empty field, which keeps the
// later fields in their columns.
QString zq7260fp_statisticsPanel::tableText() const
{
    table(); // the rows up to date
    QStringList lines;
    const QStringList rowUnits = shownUnits(m_record, m_hidden);
    // When all rows share a unit, the titles name it. Otherwise the titles have none and a last
    // column gives each row's: with one channel in V and one in A, the lines end in V and A under
    // the title Unit.
    const bool oneUnit = QSet<QString>(rowUnits.begin(), rowUnits.end()).size() <= 1;
    // Asked for anew at each copy, because the units in the titles follow the record and the
    // hidden channels.
    const QStringList titles = copyTitles();
    QStringList header;
    for (int c = 0; c < AllColumnCount; ++c) {
        // The same test is applied to the rows below, so that titles and fields stay in step.
        if (!m_table->isColumnHidden(c))
            header.append(titles.at(c));
    }
    if (!oneUnit)
        header.append(tr("Unit"));
    lines.append(header.join(QLatin1Char('\t')));
    for (int r = 0; r < m_table->rowCount(); ++r) {
        QStringList fields;
        for (int c = 0; c < AllColumnCount; ++c) {
            if (m_table->isColumnHidden(c))
                continue;
            const QTableWidgetItem *item = m_table->item(r, c);
            fields.append(item ? item->data(CopyRole).toString() : QString());
        }
        if (!oneUnit)
            fields.append(r < rowUnits.size() ? rowUnits.at(r) : QString());
        lines.append(fields.join(QLatin1Char('\t')));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

// Names what the widths depend on besides the fonts: the distinct units and the kind of x axis.
// Units V, V and A against time give V, A and t, one per line. A mere change of their order causes
// one fit more than needed, with the same result.
QString zq7260fp_statisticsPanel::fittedKey() const
{
    QStringList units = zq7260fp_channelScales::units(m_record);
    units.removeDuplicates();
    units.append(m_record.timeAxis() ? QStringLiteral("t") : QStringLiteral("n"));
    return units.join(QLatin1Char('\n'));
}

// The titles for the copy, one per column in column order, each with the unit its plain numbers
// are in.
QStringList zq7260fp_statisticsPanel::copyTitles() const
{
    const QStringList units = shownUnits(m_record, m_hidden);
    const bool oneUnit = QSet<QString>(units.begin(), units.end()).size() <= 1;
    // The unit of the channels' values, in brackets: none when the rows' units differ.
    const QString u = oneUnit ? QStringLiteral(" (%1)").arg(units.isEmpty() ? tr("V") : units.first()) : QString();
    // A record without channels is titled as if against time, which gives the empty table seconds
    // and hertz.
    const QString t = m_record.timeAxis() || m_record.channelCount() == 0 ? tr(" (s)") : tr(" (samples)");
    const QString f = m_record.timeAxis() || m_record.channelCount() == 0 ? tr(" (Hz)") : tr(" (1/sample)");
    const QChar delta(0x0394);
    return {tr("Channel"),
            tr("At cursor 1") + u,
            tr("At cursor 2") + u,
            tr("%1V").arg(delta) + u,
            tr("Minimum") + u,
            tr("Maximum") + u,
            tr("Peak-to-peak") + u,
            tr("Mean") + u,
            tr("RMS") + u,
            tr("Standard deviation") + u,
            tr("Frequency") + f,
            tr("Period") + t,
            tr("Duty cycle (%)"),
            tr("Rise time") + t,
            tr("Fall time") + t,
            tr("AC RMS") + u,
            tr("%1V against reference at cursor 1").arg(delta) + u,
            tr("%1V against reference at cursor 2").arg(delta) + u};
}

// Serves both the button and the copy key. The text is made at this moment, so later changes of
// the table do not reach the clipboard.
void zq7260fp_statisticsPanel::copyToClipboard()
{
    QApplication::clipboard()->setText(tableText());
}
