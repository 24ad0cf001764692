/*
 * Reads saved CSV files back and compares them with an acquisition record or with the plotted
 * curves, and works the panel and its dialogs as a user would to produce such files. A test runs
 * an acquisition, arranges the answer to the file dialog, triggers the save, then passes the
 * parsed file to one of the two difference functions. Errors travel as text: parsing leaves one in
 * the Csv, the comparisons return it first, and an empty string means no difference. The
 * acquisition helpers stop the panel's poll timer and call its callback themselves, so the calling
 * code sets the pace.
 */
#include "zqtest_save.h"

#include "boxanswerer.h"

#include "zq7260fp_daqRecord.h"

#include <qwt_plot_curve.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <charconv>
#include <cstring>

namespace zqtest {

namespace {

// The order of each table matters: a record's trigger source, gain and filter are used as
// positions in it, so gain 2 must read "100" in the file.
const char *const TriggerSources[] = {"Clock Divider", "Motherboard", "Software", "Front Panel"};
const char *const Gains[] = {"1", "10", "100", "1000"};
const char *const Filters[] = {"Bypass", "1 KHz", "100 Hz", "10 Hz"};

// True only when the whole text is one number: "1.5x", an empty text, a leading space or a leading
// plus all fail. from_chars ignores the locale, so a decimal comma is refused on every machine.
// The value may have been written even when the result is false, as for "1.5x".
bool readNumber(const QByteArray &text, double *value)
{
    const char *first = text.constData();
    const char *last = first + text.size();
    const std::from_chars_result result = std::from_chars(first, last, *value);
    return result.ec == std::errc() && result.ptr == last;
}

// The table's length comes from its type, so a table can grow without a change here. An index
// outside it, negative ones included, gives a null string instead of a read past the end.
template<size_t N>
QString entry(const char *const (&table)[N], int index)
{
    return index >= 0 && size_t(index) < N ? QString::fromLatin1(table[index]) : QString();
}

// For messages: 17 significant digits identify a finite double, and the hex pattern also tells
// apart NaNs with different bits. 1.0 becomes "1 (0x3ff0000000000000)".
QString bits(double v)
{
    quint64 u;
    std::memcpy(&u, &v, sizeof u);
    return QStringLiteral("%1 (0x%2)").arg(v, 0, 'g', 17).arg(u, 16, 16, QLatin1Char('0'));
}

// The x value of scan j: with an interval of whole tenths of a microsecond, as the card's grid
// has, the double nearest j times the interval's decimal value, read from the decimal text of that
// product; j times the interval otherwise.
double timeOfScan(int j, double interval)
{
    // to_chars without a precision writes the fewest digits that read back as the same double,
    // which recovers the decimal value the interval stands for. 32 characters hold any double in
    // this form.
    char text[32];
    const std::to_chars_result shortest =
        std::to_chars(text, text + sizeof text, interval, std::chars_format::scientific);
    const QByteArray scientific(text, int(shortest.ptr - text)); // "1.024e-03"
    const int e = scientific.indexOf('e');
    QByteArray digits = scientific.left(e);
    int exponent = scientific.mid(e + 1).toInt();
    const int dot = digits.indexOf('.');
    if (dot >= 0) {
        // Moving the point out of the digits lowers the exponent by the number of decimals:
        // "1.024e-03" becomes mantissa 1024 and exponent -3 - 3 = -6. For j = 3 the product is
        // 3072, and "3072e-6" is read as the double nearest 0.003072.
        exponent -= digits.size() - dot - 1;
        digits.remove(dot, 1);
    }
    bool ok = false;
    const qint64 mantissa = digits.toLongLong(&ok);
    qint64 product = 0;
    // An exponent below -7 means the interval is finer than a tenth of a microsecond. That case,
    // zero, negative or non-finite intervals, and a product too large for 64 bits take the plain
    // multiplication.
    if (!ok || mantissa <= 0 || exponent < -7 || __builtin_mul_overflow(mantissa, qint64(j), &product))
        return j * interval;
    double value = 0;
    return readNumber(QByteArray::number(product) + 'e' + QByteArray::number(exponent), &value) ? value : j * interval;
}

} // namespace

// The first line with this key wins. A missing key gives a null string, which compares equal to an
// empty value, so callers that need the line to exist must check for it separately.
QString Csv::comment(const QString &key) const
{
    for (const auto &pair : comments) {
        if (pair.first == key)
            return pair.second;
    }
    return QString();
}

// Expects comment lines first, then one header line, then rows of numbers. A fault after the first
// check stops the parsing and leaves what was read so far, so the error must be looked at before
// the columns are used.
Csv parseCsv(const QByteArray &text)
{
    Csv csv;
    QList<QByteArray> lines = text.split('\n');
    // A text ending in a line break splits into a last empty piece, which is dropped so it does
    // not count as a row. Without that line break the error is set but parsing goes on, and a
    // later fault replaces the message.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    else
        csv.error = QStringLiteral("the text does not end with a line break");
    int i = 0;
    for (; i < lines.size() && lines.at(i).startsWith('#'); ++i) {
        const QString line = QString::fromUtf8(lines.at(i));
        // The first ": " divides key from value, so a value may contain further colons but a key
        // may not. In "# gain: 10" it is at position 6, giving "gain" and "10".
        const int colon = line.indexOf(QLatin1String(": "));
        if (!line.startsWith(QLatin1String("# ")) || colon < 0) {
            csv.error = QStringLiteral("comment line %1 is not \"# key: value\": %2").arg(i + 1).arg(line);
            return csv;
        }
        csv.comments.append({line.mid(2, colon - 2), line.mid(colon + 2)});
    }
    if (i >= lines.size()) {
        csv.error = QStringLiteral("no header line");
        return csv;
    }
    // Cells are split at every comma with no quoting, so a column title must not contain one. The
    // columns are sized from the header, and each row must then match that count.
    csv.header = QString::fromUtf8(lines.at(i++)).split(QLatin1Char(','));
    csv.columns.resize(csv.header.size());
    for (; i < lines.size(); ++i) {
        const QList<QByteArray> cells = lines.at(i).split(',');
        if (cells.size() != csv.header.size()) {
            csv.error = QStringLiteral("line %1 has %2 cells, the header %3")
                            .arg(i + 1)
                            .arg(cells.size())
                            .arg(csv.header.size());
            return csv;
        }
        for (int c = 0; c < cells.size(); ++c) {
            double value = 0;
            if (!readNumber(cells.at(c), &value)) {
                csv.error =
                    QStringLiteral("line %1: \"%2\" is not a number").arg(i + 1).arg(QString::fromLatin1(cells.at(c)));
                return csv;
            }
            csv.columns[c].append(value);
        }
    }
    return csv;
}

// A file that cannot be opened is reported through the error field, like a parsing fault, so
// callers have a single place to check.
Csv readCsv(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Csv csv;
        csv.error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return csv;
    }
    return parseCsv(file.readAll());
}

bool sameBits(double a, double b)
{
    // The same bits, NaN and the sign of zero included: what a comparison of values cannot say.
    return std::memcmp(&a, &b, sizeof a) == 0; // NOLINT(bugprone-suspicious-memory-comparison)
}

// Returns the first difference found, or an empty string. The checks run from comments to header
// to values, each one making the indexing of the next valid. It fits files without scaled columns,
// since additional comment lines or columns count as differences.
QString differenceToRecord(const Csv &csv, const zq7260fp_daqRecord &record)
{
    if (!csv.error.isEmpty())
        return csv.error;

    // The header lines, in order, as an engineer reads them.
    QList<QPair<QString, QString>> expected;
    expected.append({QStringLiteral("card"), record.model.isEmpty() ? QStringLiteral("Zentrix 7260")
                                                                    : QStringLiteral("Zentrix ") + record.model});
    if (record.demo) {
        // A demo record has one "mode" line where a card has a descriptor and a number, so the
        // list holds 14 lines for a demo and 15 for a card.
        expected.append({QStringLiteral("mode"), QStringLiteral("demo")});
    } else {
        expected.append({QStringLiteral("descriptor"), record.descriptor});
        expected.append({QStringLiteral("card number"), QString::number(record.cardNumber)});
    }
    expected.append({QStringLiteral("driver revision"), record.driverRevision});
    expected.append({QStringLiteral("library revision"), record.libRevision});
    expected.append({QStringLiteral("started"), QString()}); // compared as a time below
    expected.append({QStringLiteral("scans"), QString::number(record.scans)});
    expected.append({QStringLiteral("trigger source"), entry(TriggerSources, record.triggerSource)});
    // The empty values of this line and the other numeric ones are placeholders: the loop below
    // compares those lines as numbers, not as text.
    expected.append({QStringLiteral("scan interval [s]"), QString()});
    expected.append({QStringLiteral("conversion time [s]"), QString()});
    expected.append({QStringLiteral("gain"), entry(Gains, record.gain)});
    expected.append({QStringLiteral("filter"), entry(Filters, record.filter)});
    expected.append({QStringLiteral("reference [V]"), QString()});
    expected.append({QStringLiteral("open-thermocouple detection"),
                     record.detection ? QStringLiteral("on") : QStringLiteral("off")});
    expected.append({QStringLiteral("output triggers"), QStringLiteral("off, off, off")});
    // Equal counts let the loop index both lists with the same i, and also catch a surplus line at
    // the end.
    if (csv.comments.size() != expected.size())
        return QStringLiteral("%1 comment lines, expected %2").arg(csv.comments.size()).arg(expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const QString &key = csv.comments.at(i).first;
        const QString &value = csv.comments.at(i).second;
        if (key != expected.at(i).first)
            return QStringLiteral("comment %1 is \"%2\", expected \"%3\"").arg(i + 1).arg(key, expected.at(i).first);
        if (key == QLatin1String("started")) {
            const QDateTime started = QDateTime::fromString(value, Qt::ISODate);
            // 29 characters is the form with milliseconds and a numeric offset, such as
            // 2001-02-03T04:05:06.789+01:00. The size is checked because the parser also accepts
            // shorter forms. The offset is compared separately, as two times can be the same
            // instant in different zones.
            if (!started.isValid() || value.size() != 29
                || started.toMSecsSinceEpoch() != record.started.toMSecsSinceEpoch()
                || started.offsetFromUtc() != record.started.offsetFromUtc())
                return QStringLiteral("started \"%1\", the acquisition started %2")
                    .arg(value, record.started.toString(Qt::ISODateWithMs));
            continue;
        }
        // Numbers are compared after reading, so "0.001" and "1e-3" are equally good as long as
        // they give the record's exact double.
        const double *number = key == QLatin1String("scan interval [s]")     ? &record.scanInterval
                               : key == QLatin1String("conversion time [s]") ? &record.conversionTime
                               : key == QLatin1String("reference [V]")       ? &record.vref
                                                                             : nullptr;
        if (number) {
            double read = 0;
            if (!readNumber(value.toLatin1(), &read) || !sameBits(read, *number))
                return QStringLiteral("%1 \"%2\", the acquisition's %3").arg(key, value, bits(*number));
            continue;
        }
        if (value != expected.at(i).second)
            return QStringLiteral("%1 \"%2\", expected \"%3\"").arg(key, value, expected.at(i).second);
    }

    QStringList names{record.timeAxis() ? QStringLiteral("Time [s]") : QStringLiteral("Sample")};
    for (const int id : record.channels)
        names.append(zq7260fp_daqRecord::channelName(id) + QStringLiteral(" [V]"));
    // Equal headers also prove that there is one column per channel after the x column, which the
    // k + 1 below relies on.
    if (csv.header != names)
        return QStringLiteral("header \"%1\", expected \"%2\"").arg(csv.header.join(','), names.join(','));

    for (int j = 0; j < record.scans; ++j) {
        const double x = record.timeAxis() ? timeOfScan(j, record.scanInterval) : double(j);
        // Checked before the first access to a row. The parser adds a cell to every column for
        // each row, so the length of the first column holds for the others.
        if (csv.columns.at(0).size() != record.scans)
            return QStringLiteral("%1 rows, the acquisition has %2 scans")
                .arg(csv.columns.at(0).size())
                .arg(record.scans);
        if (!sameBits(csv.columns.at(0).at(j), x))
            return QStringLiteral("row %1: x %2, expected %3").arg(j).arg(bits(csv.columns.at(0).at(j)), bits(x));
        for (int k = 0; k < record.channelCount(); ++k) {
            // The record stores its values channel after channel: with 300 scans, scan 5 of
            // channel position 2 is at 2 * 300 + 5 = 605.
            const double v = record.values.at(k * record.scans + j);
            if (!sameBits(csv.columns.at(k + 1).at(j), v))
                return QStringLiteral("row %1, %2: %3, expected %4")
                    .arg(j)
                    .arg(names.at(k + 1), bits(csv.columns.at(k + 1).at(j)), bits(v));
        }
    }
    // With no scans the loop above never runs, and neither does its row count check, so surplus
    // rows have to be caught here.
    if (record.scans == 0 && !csv.columns.value(0).isEmpty())
        return QStringLiteral("rows in a file of no scans");
    return QString();
}

// Curve k is matched with column k + 1, and the x values of every curve with column 0. A file with
// additional scaled columns already fails on the count.
QString differenceToPlot(const Csv &csv, const zqtest::TestPanel *panel)
{
    if (!csv.error.isEmpty())
        return csv.error;
    const QList<QwtPlotCurve *> curves = panel->plotCurves();
    if (curves.size() + 1 != csv.columns.size())
        return QStringLiteral("%1 curves, %2 columns").arg(curves.size()).arg(csv.columns.size());
    for (int k = 0; k < curves.size(); ++k) {
        const QVector<double> x = zqtest::xValues(curves.at(k));
        const QVector<double> y = zqtest::yValues(curves.at(k));
        if (x.size() != csv.columns.at(0).size())
            return QStringLiteral("curve %1 has %2 points, the file %3 rows")
                .arg(k)
                .arg(x.size())
                .arg(csv.columns.at(0).size());
        for (int j = 0; j < x.size(); ++j) {
            if (!sameBits(x.at(j), csv.columns.at(0).at(j)) || !sameBits(y.at(j), csv.columns.at(k + 1).at(j)))
                return QStringLiteral("curve %1, point %2: (%3, %4) in the plot, (%5, %6) in the file")
                    .arg(k)
                    .arg(j)
                    .arg(bits(x.at(j)), bits(y.at(j)), bits(csv.columns.at(0).at(j)),
                         bits(csv.columns.at(k + 1).at(j)));
        }
    }
    return QString();
}

// Works on Qt's own file dialog, whose child widgets are found by their object names; a native
// dialog has none of them. On a mismatch it warns and closes the widget, so a modal dialog does
// not keep the test waiting.
void fillFileDialog(QWidget *widget, const QString &path)
{
    auto *dialog = qobject_cast<QFileDialog *>(widget);
    if (!dialog) {
        qWarning("expected a file dialog, got %s \"%s\"", widget->metaObject()->className(),
                 qPrintable(widget->windowTitle()));
        widget->close();
        return;
    }
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QAbstractButton *accept = nullptr;
    for (QAbstractButton *button : buttons ? buttons->buttons() : QList<QAbstractButton *>()) {
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            accept = button;
    }
    if (!name || !accept) {
        qWarning("the file dialog has no name field or no accept button");
        dialog->reject();
        return;
    }
    // Clears a name the dialog may already propose, so that the field holds the typed path alone.
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Backspace);
    QTest::keyClicks(name, path);
    // The name field's completer may have popped up; a click would only close it.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    QTest::mouseClick(accept, Qt::LeftButton);
}

// Only arranges the answer, so it must be called before the action that opens the dialog. The path
// is captured by copy because the lambda runs after this function has returned.
void answerFileDialog(zqtest::BoxAnswerer &answerer, const QString &path)
{
    answerer.act([path](QWidget *widget) { fillFileDialog(widget, path); });
}

void cancelFileDialog(zqtest::BoxAnswerer &answerer)
{
    answerer.escape();
}

// Clicks the indicator rather than the widget's centre: in a box stretched wider than its label,
// the centre can lie outside the area that reacts to the mouse.
void clickCheckBox(QCheckBox *box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, indicator.center());
}

// Polls by hand until the signal has come the wanted number of times. Returns false if a million
// rounds do not suffice, so an acquisition that never completes ends in a failure instead of a
// hang.
bool runCompletions(zqtest::TestPanel *panel, int completions)
{
    QSignalSpy completed(panel, &zq7260fp_App::acquisitionCompleted);
    for (int i = 0; i < 1000000 && completed.count() < completions; ++i) {
        // The trigger button is clicked as soon as the panel offers it, before the poll of the
        // same round.
        if (panel->daqState == 1 && panel->itriButton->isEnabled())
            QTest::mouseClick(panel->itriButton, Qt::LeftButton);
        panel->timerCallback();
        // Stopped after each callback, so that a timer started again by the panel cannot add polls
        // of its own.
        panel->pollTimer->stop();
    }
    return completed.count() >= completions;
}

bool acquire(zqtest::TestPanel *panel)
{
    QTest::mouseClick(panel->startContButton, Qt::LeftButton);
    // An idle poll timer after the click means that no acquisition was started, so there is
    // nothing to wait for.
    if (!panel->pollTimer->isActive())
        return false;
    panel->pollTimer->stop();
    return runCompletions(panel, 1);
}

// Hidden and system entries are included so that leftover temporary files show up too. The names
// are sorted, so lists can be compared directly; subfolders are left out.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Keeps a copy of each acquisition at the moment its completion is signalled, in order of
// completion. With this object as the context, the connection ends when either side is destroyed,
// so the stored panel pointer is used only while the panel is emitting.
Completions::Completions(zqtest::TestPanel *panel)
    : m_panel(panel)
{
    connect(panel, &zq7260fp_App::acquisitionCompleted, this, [this]() { records.append(m_panel->lastAcquisition()); });
}

} // namespace zqtest
