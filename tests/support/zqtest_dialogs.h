// What the configuration-dialog tests share: a simulated one-card system, the panel window as the
// dialogs' parent (demo mode, or connected to that card through Auto Find), and small drivers of
// the real controls.
#ifndef TESTS_SUPPORT_ZQTEST_DIALOGS_H
#define TESTS_SUPPORT_ZQTEST_DIALOGS_H

#include "zq7260fp_daqConfigWidget.h"
#include "zq7260fp_fc.h"

#include <zqsim.h>

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QPushButton;
class QWidget;
class zq5500fp_AppFC;
class zq5500fp_digitCtrl;

namespace zqtest {

// The card's carrier and its function-card number.
extern const char *const Descriptor;
constexpr int Fc = 1;
// A status a faulty call returns: the driver's "parameter out of range".
extern const int FaultStatus;

// Loads a system of one VXI carrier with one 7260 in FC 1; card holds further keys of the card
// ("fifoSize", "vref", "faults").
bool load(const QJsonObject &card = QJsonObject(), double timeScale = 0.0);
// A "faults" entry: every call of function after its first `after` calls fails with FaultStatus.
QJsonObject faults(const QStringList &functions, const std::function<int(const QString &)> &after);

// The panel window the dialogs belong to.
class Parent
{
public:
    enum Mode { Demo, Real };
    explicit Parent(Mode mode);
    ~Parent();
    zq5500fp_AppFC *window() const { return d_window.get(); }

private:
    zq7260_fc d_fc;
    std::unique_ptr<zq5500fp_AppFC> d_window;
};

// The reference-voltage table all data-acquisition dialogs share, as it was when saved: tests that
// change it put it back before the next test.
class SavedVrefTable
{
public:
    void save();
    void restore() const;

private:
    double d_values[zq7260fp_daqConfigWidget::VrefTableSize] = {};
    ViInt32 d_count = 0;
};

zqsim::CardState card();
void editCard(const std::function<void(zqsim::CardState &)> &edit);

// The push button of dialog with that text.
QPushButton *button(QWidget *dialog, const QString &text);
// Chooses the entry with that text the way the user does: opens the list and clicks the entry.
bool choose(QComboBox *combo, const QString &text);
// Replaces the control's text by typing text, then presses Return.
void type(zq5500fp_digitCtrl *control, const QString &text);
// The control's present upward step.
double step(const zq5500fp_digitCtrl *control);

// The data-acquisition dialog's check box of the channel with that id.
QCheckBox *channelBox(zq7260fp_daqConfigWidget *dialog, int id);
// The dialog's selected-channel list, in its order.
QVector<int> selection(const zq7260fp_daqConfigWidget *dialog);
// a equals b but for rounding.
bool near(double a, double b);

// Error-box text for a failing call, as the status report shows it (without the driver text).
QString failurePrefix(const QString &callText);

} // namespace zqtest

#endif // TESTS_SUPPORT_ZQTEST_DIALOGS_H
