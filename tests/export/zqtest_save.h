// What the tests of saving, printing, repeating and recording share: a plain CSV reader that
// knows nothing of the panel's writer, the comparison of a file with an acquisition and with the
// plot, the standard file dialogs driven as a user does, acquisitions run tick by tick, and the
// acquisitions the panel completed.
#ifndef TESTS_EXPORT_ZQTEST_SAVE_H
#define TESTS_EXPORT_ZQTEST_SAVE_H

#include "zqtest_panel.h"

#include "zq7260fp_daqRecord.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

namespace zqtest {
class BoxAnswerer;
}
class QCheckBox;
struct zq7260fp_daqRecord;

namespace zqtest {

struct Csv
{
    QList<QPair<QString, QString>> comments; // "# key: value" in file order
    QStringList header;
    QVector<QVector<double>> columns; // one per header cell
    QString error;                    // empty when the text was read whole

    QString comment(const QString &key) const;
};

// Splits lines at '\n', "# key: value" lines first, then the header and rows of numbers read
// with std::from_chars (the C locale's form, whatever the process's locale).
Csv parseCsv(const QByteArray &text);
Csv readCsv(const QString &path);
// Every bit the same (so -0.0 differs from 0.0, and a NaN equals only the same NaN).
bool sameBits(double a, double b);
// Empty when the file holds the acquisition exactly: header lines, column names and every
// value; otherwise the first difference.
QString differenceToRecord(const Csv &csv, const zq7260fp_daqRecord &record);
// Empty when the file's columns are the plot's curves, x and y, bit for bit.
QString differenceToPlot(const Csv &csv, const zqtest::TestPanel *panel);

// Types path into a standard file dialog's name field and clicks its accept button.
void fillFileDialog(QWidget *dialog, const QString &path);
// Queues the answer to the next standard file dialog: path typed into its name field, then its
// accept button ("Save", "Open" or "Choose") clicked.
void answerFileDialog(zqtest::BoxAnswerer &answerer, const QString &path);
// Queues Escape for the next file dialog (the user cancels).
void cancelFileDialog(zqtest::BoxAnswerer &answerer);

// A click on a check box's indicator, where a user clicks it.
void clickCheckBox(QCheckBox *box);

// One acquisition to its completion, the test ticking instead of the timer and pressing
// "Input Trigger" while the acquisition waits for it. False if it did not complete.
bool acquire(zqtest::TestPanel *panel);
// Ticks (with the trigger pressed while the acquisition waits) until completions acquisitions
// more have completed; the continuous button is not touched.
bool runCompletions(zqtest::TestPanel *panel, int completions);

// The files of a folder, sorted by name, temporary files of QSaveFile included.
QStringList filesIn(const QString &folder);

// The acquisitions the panel completes while this lives, as the panel kept them, in order.
class Completions : public QObject
{
public:
    explicit Completions(zqtest::TestPanel *panel);
    QList<zq7260fp_daqRecord> records;

private:
    zqtest::TestPanel *m_panel;
};

} // namespace zqtest

#endif // TESTS_EXPORT_ZQTEST_SAVE_H
