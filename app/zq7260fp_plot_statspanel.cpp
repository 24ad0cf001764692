/*
 * Shows a table of per-channel statistics and cursor readings, and copies it as tab-separated
 * text. New measurements or hidden channels pass through rowsChanged, which rebuilds the rows at
 * once in a visible window and otherwise marks them stale. Stale rows are rebuilt when the window
 * is shown or when table() is called, so code that needs current rows must go through table() and
 * not m_table. Each cell holds two texts, the rounded one on display and the full-precision one
 * under CopyRole, from which tableText builds the copy.
 */
#include "zq7260fp_plot_statspanel.h"

#include "zq7260fp_plot_format.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The plain value a cell holds for the copy, beside the text it shows.
constexpr int CopyRole = Qt::UserRole + 1;

QString plain(double value)
{
    // The shortest text that reads back as the same double.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The table copies itself whole on the copy key, not only its current cell.
class StatisticsTable : public QTableWidget
{
public:
    // The panel is both the Qt parent, which owns and deletes the table, and the target of the
    // copy key.
    StatisticsTable(int rows, int columns, zq7260fp_statisticsPanel *panel)
        : QTableWidget(rows, columns, panel), m_panel(panel)
    {
    }

    // The width every column needs for its title and its values.
    int columnsWidth() const
    {
        // The larger of the two hints counts, so neither a long title nor a long value is cut.
        int width = 0;
        for (int c = 0; c < columnCount(); ++c)
            width += std::max(sizeHintForColumn(c), horizontalHeader()->sectionSizeHint(c));
        return width;
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->matches(QKeySequence::Copy)) {
            m_panel->copyToClipboard();
            // Accepted and not passed on: the base class would handle the copy key itself and
            // replace the clipboard text with the current cell.
            event->accept();
            return;
        }
        QTableWidget::keyPressEvent(event);
    }

private:
    zq7260fp_statisticsPanel *m_panel;
};

} // namespace

zq7260fp_statisticsPanel::zq7260fp_statisticsPanel(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Zentrix 7260 SFP Statistics"));
    setSizeGripEnabled(true);
    m_summary = new QLabel(this);
    m_summary->setWordWrap(true);
    m_summary->setWhatsThis(tr("Says over which scans the statistics were taken, and the cursors' times with "
                               "their difference and its inverse."));

    // It starts with no rows; rebuildRows adds them. fitColumns casts m_table back to
    // StatisticsTable, so it must be created as one.
    m_table = new StatisticsTable(0, ColumnCount, this);
    const QChar delta(0x0394);
    // Short titles keep the columns as narrow as their values; the full names are their tips.
    const QStringList titles{tr("Channel"), tr("Cursor 1"), tr("Cursor 2"), tr("%1V").arg(delta),
                             tr("Min"),     tr("Max"),      tr("Pk-pk"),    tr("Mean"),
                             tr("RMS"),     tr("Std dev")};
    const QStringList names{tr("Channel"), tr("Volts at cursor 1"), tr("Volts at cursor 2"),
                            tr("%1V: volts at cursor 2 less volts at cursor 1").arg(delta),
                            tr("Minimum"), tr("Maximum"), tr("Peak-to-peak"), tr("Mean"),
                            tr("RMS: root of the mean square"), tr("Standard deviation")};
    const QStringList copyTitles{tr("Channel"),     tr("At cursor 1 (V)"),  tr("At cursor 2 (V)"),
                                 tr("%1V (V)").arg(delta), tr("Minimum (V)"), tr("Maximum (V)"),
                                 tr("Peak-to-peak (V)"), tr("Mean (V)"),     tr("RMS (V)"),
                                 tr("Standard deviation (V)")};
    // The three lists share the column number as index, so a new column needs an entry in each, at
    // the place of its column constant.
    for (int c = 0; c < ColumnCount; ++c) {
        auto *header = new QTableWidgetItem(titles.at(c));
        header->setToolTip(names.at(c));
        header->setData(CopyRole, copyTitles.at(c));
        m_table->setHorizontalHeaderItem(c, header);
    }
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    // As wide as the values need, never cut: a scroll bar when the window is narrower.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The layout ignores the table's width hint, so the minimum width set by fitColumns is what
    // keeps the columns whole. The height follows the size hint, which AdjustToContents ties to
    // the rows.
    m_table->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    const QString tableHelp = tr("Statistics per visible channel of the last acquisition: between the cursors when "
                                 "both are set, otherwise over the whole acquisition. The standard deviation is "
                                 "taken about the mean over the scans themselves. The first columns give each "
                                 "channel's volts at cursor 1 and at cursor 2 and their difference. Ctrl+C copies "
                                 "the whole table as tab-separated text.");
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
    // The window follows the table's widths as the values change.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->addLayout(top);
    layout->addWidget(m_table);

    // Comes last because it writes to m_summary. The dialog is not visible yet, so this marks the
    // rows stale and they are built later.
    setMeasurements(zq7260fp_daqRecord(), {}, -1, -1, QString());
}

void zq7260fp_statisticsPanel::setMeasurements(const zq7260fp_daqRecord &record,
                                               const QVector<zq7260fp_channelStatistics> &statistics, int scan1,
                                               int scan2, const QString &summary)
{
    // The panel keeps its own members for all of this because the rows may be built much later.
    // Statistics must be in the order of the record's channels, since rebuildRows pairs the two by
    // index; a scan of -1 means that the cursor is not set.
    m_record = record;
    m_statistics = statistics;
    m_scans[0] = scan1;
    m_scans[1] = scan2;
    m_summary->setText(summary);
    rowsChanged();
}

void zq7260fp_statisticsPanel::setHiddenChannels(const QSet<int> &hidden)
{
    // An unchanged set costs no rebuild.
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    rowsChanged();
}

void zq7260fp_statisticsPanel::rowsChanged()
{
    if (isVisible())
        rebuildRows();
    else
        m_rowsStale = true;
}

QTableWidget *zq7260fp_statisticsPanel::table() const
{
    // The rebuild changes only what is displayed to match the stored measurements, which is why a
    // const method may trigger it.
    if (m_rowsStale)
        const_cast<zq7260fp_statisticsPanel *>(this)->rebuildRows();
    return m_table;
}

void zq7260fp_statisticsPanel::setCell(int row, int column, const QString &text, const QString &copyText)
{
    QTableWidgetItem *item = m_table->item(row, column);
    // Items are made once per cell and reused, so a later update changes just the texts. The table
    // owns the item after setItem.
    if (!item) {
        item = new QTableWidgetItem;
        item->setTextAlignment(column == ChannelColumn ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                                       : int(Qt::AlignRight | Qt::AlignVCenter));
        m_table->setItem(row, column, item);
    }
    item->setText(text);
    item->setData(CopyRole, copyText);
}

void zq7260fp_statisticsPanel::rebuildRows()
{
    // Cleared first, so that a call to table() during the rebuild would not start another one.
    m_rowsStale = false;
    const QString volts = tr("V");
    const QString dash = zq7260fp_plotFormat::dash();
    const int scans = m_record.hasData() ? m_record.scans : 0;
    const auto valueAt = [&](int k, int cursor, double *value) {
        // A cursor that is unset or lies outside the scans reads as no value. The check must come
        // before the array access, and with no data scans is 0, so every position fails it.
        const int scan = m_scans[cursor];
        if (scan < 0 || scan >= scans)
            return false;
        *value = m_record.channelValues(k)[scan];
        return true;
    };
    // An invalid value shows a dash but copies as an empty field, so a spreadsheet sees a blank
    // and not text. The number passed with it is not used.
    const auto put = [&](int row, int column, bool valid, double value) {
        if (valid)
            setCell(row, column, zq7260fp_plotFormat::significant(value, volts), plain(value));
        else
            setCell(row, column, dash, QString());
    };

    int row = 0;
    // Painting stops while the cells change. A return added before updates are enabled again would
    // leave the table frozen.
    m_table->setUpdatesEnabled(false);
    // k counts the record's channels and row the rows shown. With the second of three channels
    // hidden, the third has k = 2 but goes to row 1, so data is looked up by k and cells are
    // written by row.
    for (int k = 0; k < m_record.channelCount(); ++k) {
        const int channel = m_record.channels.at(k);
        if (m_hidden.contains(channel))
            continue;
        // The row must exist before setCell, as an item cannot be placed outside the table.
        if (row >= m_table->rowCount())
            m_table->setRowCount(row + 1);
        const QString name = zq7260fp_daqRecord::channelName(channel);
        setCell(row, ChannelColumn, name, name);
        double v1 = 0.0;
        double v2 = 0.0;
        const bool has1 = valueAt(k, 0, &v1);
        const bool has2 = valueAt(k, 1, &v2);
        put(row, Cursor1Column, has1, v1);
        put(row, Cursor2Column, has2, v2);
        // The difference needs both cursors; with one missing, a difference from the 0.0 default
        // would look like a real reading.
        put(row, DeltaColumn, has1 && has2, v2 - v1);
        // A channel without an entry gets a default one with count 0, so its statistics show as
        // dashes.
        const zq7260fp_channelStatistics s =
            k < m_statistics.size() ? m_statistics.at(k) : zq7260fp_channelStatistics();
        put(row, MinimumColumn, s.isValid(), s.minimum);
        put(row, MaximumColumn, s.isValid(), s.maximum);
        put(row, PeakToPeakColumn, s.isValid(), s.peakToPeak());
        put(row, MeanColumn, s.isValid(), s.mean);
        put(row, RmsColumn, s.isValid(), s.rms);
        put(row, StdDevColumn, s.isValid(), s.stdDev);
        ++row;
    }
    // Removes rows left from a longer table, together with their items. The loop only ever adds
    // rows.
    m_table->setRowCount(row);
    m_table->setUpdatesEnabled(true);
    // Measuring every cell's text is the dearest part: only for a window that is shown (it is
    // done again when it is shown).
    if (isVisible())
        fitColumns();
    // With every channel hidden or none recorded there is nothing to copy but the titles.
    m_copyButton->setEnabled(row > 0);
}

void zq7260fp_statisticsPanel::fitColumns()
{
    const int columns = static_cast<const StatisticsTable *>(m_table)->columnsWidth();
    const int scrollBar = m_table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_table);
    // Besides the columns, this leaves room for the frame on both sides and for a vertical scroll
    // bar, which would otherwise take its width from the columns.
    m_table->setMinimumWidth(columns + 2 * m_table->frameWidth() + scrollBar + 2);
}

void zq7260fp_statisticsPanel::showEvent(QShowEvent *event)
{
    // Shown, the table has its style's fonts.
    if (m_rowsStale)
        rebuildRows();
    // Needed even when the rows were current: they may have been rebuilt through table() while the
    // window was hidden, and rebuildRows skips the fitting then.
    fitColumns();
    QDialog::showEvent(event);
}

QString zq7260fp_statisticsPanel::tableText() const
{
    table(); // the rows up to date
    QStringList lines;
    QStringList header;
    for (int c = 0; c < ColumnCount; ++c) {
        // The copied titles name the unit, because the copied values are bare numbers in volts
        // while the cells show prefixes such as mV.
        header.append(m_table->horizontalHeaderItem(c)->data(CopyRole).toString());
    }
    lines.append(header.join(QLatin1Char('\t')));
    for (int r = 0; r < m_table->rowCount(); ++r) {
        QStringList fields;
        for (int c = 0; c < ColumnCount; ++c) {
            const QTableWidgetItem *item = m_table->item(r, c);
            // A missing item still adds an empty field, so each line has ColumnCount fields and
            // the columns stay aligned.
            fields.append(item ? item->data(CopyRole).toString() : QString());
        }
        lines.append(fields.join(QLatin1Char('\t')));
    }
    // The last line ends with a newline too, and a table without rows gives the title line alone.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

void zq7260fp_statisticsPanel::copyToClipboard()
{
    // Both the Copy button and the table's copy key end here, so they give the same text. It is
    // built from the rows, so hidden channels are left out.
    QApplication::clipboard()->setText(tableText());
}
