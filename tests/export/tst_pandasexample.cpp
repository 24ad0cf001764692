// The pandas example of docs/file-formats.md, run as it is written on a file the panel saved:
// every value it reads back, time column included, is bit for bit the value the panel had. Needs
// python3 with pandas (Debian's python3-pandas, which scripts/zq installs).
#include "zqtest_save.h"

#include "zqtest.h"

#include "zq7260fp_export.h"
#include "zq7260fp_daqRecord.h"
#include "zq7260fp_recorder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <random>

namespace {

// The python block after "Pandas reads it" in docs/file-formats.md; empty when there is none.
QString readmeExample(QString *error)
{
    // ZQ_SOURCE_DIR has to expand to a string literal, as it is joined to the path at compile
    // time. The document itself is read at run time, so an edit to the example is tested without a
    // rebuild.
    QFile readme(QStringLiteral(ZQ_SOURCE_DIR "/docs/file-formats.md"));
    if (!readme.open(QIODevice::ReadOnly)) {
        *error = readme.errorString();
        return QString();
    }
    const QString text = QString::fromUtf8(readme.readAll());
    const int intro = text.indexOf(QStringLiteral("Pandas reads it"));
    const QString fence = QStringLiteral("```python\n");
    // A search that found nothing hands -1 on instead of searching again, since indexOf would take
    // a start of -1 as the last character. One check of end then covers a missing sentence,
    // opening fence or closing fence.
    const int begin = intro < 0 ? -1 : text.indexOf(fence, intro);
    // The search starts behind the opening fence, whose own backticks would otherwise be found as
    // the closing one.
    const int end = begin < 0 ? -1 : text.indexOf(QStringLiteral("```"), begin + fence.size());
    if (end < 0) {
        *error = QStringLiteral("no python block after \"Pandas reads it\"");
        return QString();
    }
    return text.mid(begin + fence.size(), end - begin - fence.size());
}

// Channels of values as a card delivers them, at every magnitude, with all their digits.
zq7260fp_daqRecord acquisition()
{
    zq7260fp_daqRecord r;
    r.channels = {0, 1, 2, 7, 24, 25};
    r.scansAsked = 1000;
    r.triggerSource = 0;
    r.scanInterval = 3.2e-6 * 41;
    r.conversionTime = 5.12e-5;
    r.demo = false;
    r.model = QStringLiteral("7260-AB");
    r.descriptor = QStringLiteral("VXI0::5::INSTR");
    r.cardNumber = 2;
    // A fixed start time, because the file name made from it has to be the one written in the
    // documented example.
    r.started = QDateTime(QDate(2026, 12, 18), QTime(21, 13, 11, 250), Qt::LocalTime);
    r.sequence = 1;
    r.scans = 1000;
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937_64 random(7260);
    std::uniform_real_distribution<double> volts(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-9, 1);
    r.values.resize(r.channels.size() * r.scans);
    // A factor from -10 to 10 times a power from 1e-9 to 10 gives magnitudes up to 100, with many
    // far below 1.
    for (int i = 0; i < r.values.size(); ++i)
        r.values[i] = volts(random) * std::pow(10.0, exponent(random));
    return r;
}

} // namespace

class tst_pandasexample : public QObject
{
    Q_OBJECT

private slots:
    void readmeExampleIsExact();
};

void tst_pandasexample::readmeExampleIsExact()
{
    QString error;
    const QString example = readmeExample(&error);
    QVERIFY2(!example.isEmpty(), qPrintable(error));
    const zq7260fp_daqRecord r = acquisition();
    // The example is run unchanged, so the file must be saved under the very name it quotes.
    const QString name = zq7260fp_recorder::fileName(r.started, 1);
    QVERIFY2(example.contains(QLatin1Char('"') + name + QLatin1Char('"')), qPrintable(example));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY2(zq7260fp_export::saveCsv(dir.filePath(name), r, &error), qPrintable(error));

    // The example as it is, then every value it read, as exact hexadecimal floats.
    const QString script = example
                           + QStringLiteral("\nfor row in values:\n"
                                            "    print(' '.join(float(v).hex() for v in row))\n"
                                            "print('ch1 ' + ' '.join(float(v).hex() for v in ch1))\n");
    QProcess python;
    // The example names its file without a folder, so python has to run where the file was saved.
    python.setWorkingDirectory(dir.path());
    // The distribution's python, where python3-pandas is installed, before another one on the path.
    const QString program = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                  : QStringLiteral("python3");
    // The script is passed as one argument with no shell between, so its quotes and line breaks
    // need no escaping.
    python.start(program, {QStringLiteral("-c"), script});
    QVERIFY2(python.waitForStarted(10000), "python3 does not start: install python3 (scripts/zq install)");
    QVERIFY(python.waitForFinished(120000));
    const QString errors = QString::fromUtf8(python.readAllStandardError());
    // The added lines use the example's own names values and ch1. If the example stops defining
    // them, python exits with an error and its traceback is shown here.
    QVERIFY2(python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0,
             qPrintable(QStringLiteral("the example failed (python3-pandas is installed by scripts/zq install):\n")
                        + errors));

    const QStringList lines =
        QString::fromLatin1(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line for each scan and the ch1 line, 1001 here; any text the example printed itself
    // would upset the count.
    QCOMPARE(lines.size(), r.scans + 1);
    // strtod reads hexadecimal floats, so no decimal rounding comes between python's value and
    // this one.
    const auto read = [](const QString &hex) { return std::strtod(hex.toLatin1().constData(), nullptr); };
    int differ = 0;
    QString first;
    for (int j = 0; j < r.scans; ++j) {
        const QStringList cells = lines.at(j).split(QLatin1Char(' '));
        QCOMPARE(cells.size(), r.channelCount() + 1);
        // Column -1 stands for the time, which is printed first: k = -1 reads cell 0 and channel
        // position 0 reads cell 1.
        for (int k = -1; k < r.channelCount(); ++k) {
            const double expected = k < 0 ? r.x(j) : r.channelValues(k)[j];
            const double got = read(cells.at(k + 1));
            // QCOMPARE would not do here, as it lets doubles differ slightly.
            if (!zqtest::sameBits(got, expected)) {
                if (differ++ == 0)
                    first = QStringLiteral("scan %1, column %2: %3 read as %4")
                                .arg(j)
                                .arg(k + 1)
                                .arg(zq7260fp_export::number(expected), zq7260fp_export::number(got));
            }
        }
    }
    QVERIFY2(differ == 0, qPrintable(QStringLiteral("%1 of %2 values differ; the first at %3")
                                         .arg(differ)
                                         .arg(r.scans * (r.channelCount() + 1))
                                         .arg(first)));
    // The label ch1 is the first word, so the value of scan j is word j + 1.
    const QStringList ch1 = lines.last().split(QLatin1Char(' '));
    QCOMPARE(ch1.size(), r.scans + 1);
    for (int j = 0; j < r.scans; ++j)
        QVERIFY(zqtest::sameBits(read(ch1.at(j + 1)), r.channelValues(0)[j]));
}

ZQ_TEST_MAIN(tst_pandasexample)
#include "tst_pandasexample.moc"
