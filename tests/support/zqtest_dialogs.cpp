#include "zqtest_dialogs.h"

#include "boxanswerer.h"

#include "zq5500fp_digitCtrl.h"
#include "zq5500fp_fc_appfc.h"

#include <zq7260.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace zqtest {

const char *const Descriptor = "VXI0::3::INSTR";
const int FaultStatus = zq7260_ERROR_PARAMETER_RANGE;

bool load(const QJsonObject &card, double timeScale)
{
    // Works on a copy of the caller's record; a "code" key already in it is overwritten. The
    // record is the first entry of "slots", which makes it function card 1, matching Fc.
    QJsonObject slot = card;
    slot.insert(QStringLiteral("code"), QStringLiteral("0xC61E"));
    const QJsonObject carrier{{"model", 5500}, {"slots", QJsonArray{slot}}};
    const QJsonObject resource{{"descriptor", QString::fromLatin1(Descriptor)}, {"slot", 3}, {"carrier", carrier}};
    const QJsonObject system{{"timeScale", timeScale}, {"resources", QJsonArray{resource}}};
    QString error;
    const bool ok = zqsim::loadSystemFromText(QJsonDocument(system).toJson(), &error);
    if (!ok)
        qWarning("%s", qPrintable(error));
    return ok;
}

// Calls after once for each name while the record is built, so the counts are fixed before the
// system is loaded.
QJsonObject faults(const QStringList &functions, const std::function<int(const QString &)> &after)
{
    QJsonObject result;
    for (const QString &function : functions)
        result.insert(function, QJsonObject{{"status", FaultStatus}, {"after", after(function)}});
    return result;
}

class FunctionCardWindow : public zq5500fp_AppFC
{
public:
    using zq5500fp_AppFC::zq5500fp_AppFC;
};

Parent::Parent(Mode mode)
{
    if (mode == Demo) {
        d_window = std::make_unique<FunctionCardWindow>(&d_fc, false, true);
        return;
    }
    // The answer is queued before the window is built because the constructor itself asks the
    // connection question. An answer still pending afterwards means the question never came. A
    // failed connection gives just a warning, and window() is still valid.
    zqtest::BoxAnswerer answerer;
    answerer.answer(QStringLiteral("Auto Find"));
    d_window = std::make_unique<FunctionCardWindow>(&d_fc, false, false);
    if (answerer.pending() != 0 || d_window->isDemo())
        qWarning("the card was not connected");
}

// Defined here, where the window's class is complete, as unique_ptr needs for deletion. Members go
// in reverse order of declaration, so the window is destroyed before d_fc, to which it was given a
// pointer.
Parent::~Parent() = default;

void SavedVrefTable::save()
{
    std::copy(std::begin(zq7260fp_daqConfigWidget::vrefTable), std::end(zq7260fp_daqConfigWidget::vrefTable), d_values);
    d_count = zq7260fp_daqConfigWidget::vrefCount;
}

// Needs an earlier save(): without one it writes zeros over the table and sets the count to 0.
void SavedVrefTable::restore() const
{
    std::copy(std::begin(d_values), std::end(d_values), zq7260fp_daqConfigWidget::vrefTable);
    zq7260fp_daqConfigWidget::vrefCount = d_count;
}

// Finds the box by its label, so id must be a valid index of channelNames. Returns null when no
// box carries that name.
QCheckBox *channelBox(zq7260fp_daqConfigWidget *dialog, int id)
{
    const QList<QCheckBox *> boxes = dialog->findChildren<QCheckBox *>();
    for (QCheckBox *box : boxes) {
        if (box->text() == QString::fromLatin1(zq7260fp_daqConfigWidget::channelNames[id]))
            return box;
    }
    return nullptr;
}

QVector<int> selection(const zq7260fp_daqConfigWidget *dialog)
{
    QVector<int> ids;
    for (int i = 0; i < dialog->selCount; ++i)
        ids.append(dialog->selList[i]);
    return ids;
}

// The tolerance scales with b: for b = 5 it is 5e-12, and for b = 0 the values must be equal.
bool near(double a, double b)
{
    return std::fabs(a - b) <= 1e-12 * std::fabs(b);
}

zqsim::CardState card()
{
    return zqsim::cardState(QString::fromLatin1(Descriptor), Fc);
}

void editCard(const std::function<void(zqsim::CardState &)> &edit)
{
    if (!zqsim::editCard(QString::fromLatin1(Descriptor), Fc, edit))
        qWarning("no card to edit");
}

QPushButton *button(QWidget *dialog, const QString &text)
{
    const QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
    for (QPushButton *b : buttons) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

bool choose(QComboBox *combo, const QString &text)
{
    const int index = combo->findText(text);
    if (index < 0)
        return false;
    // Opens the list, moves to the entry and takes it with Return (a click right after opening
    // is held back by the list for a double-click interval).
    combo->showPopup();
    QAbstractItemView *view = combo->view();
    // Return must reach an open list, so the window is awaited first; the final check also
    // requires that the list has closed again.
    if (!QTest::qWaitForWindowExposed(view->window()))
        return false;
    view->setCurrentIndex(view->model()->index(index, combo->modelColumn()));
    QTest::keyClick(view, Qt::Key_Return);
    return combo->currentIndex() == index && !view->isVisible();
}

void type(zq5500fp_digitCtrl *control, const QString &text)
{
    // Keys go to the control, which hands them to its line edit, as when the user types.
    control->selectAll();
    QTest::keyClick(control, Qt::Key_Backspace);
    QTest::keyClicks(control, text);
    QTest::keyClick(control, Qt::Key_Return);
}

namespace {

// Reads the protected step of the control through a member pointer of a derived class.
struct StepView : zq5500fp_digitCtrl
{
    // Access is checked against StepView, but the pointer's type belongs to the class that
    // declares stepUp, so it can be applied to a plain control without a cast.
    static double up(const zq5500fp_digitCtrl *control) { return control->*(&StepView::stepUp); }
};

} // namespace

double step(const zq5500fp_digitCtrl *control)
{
    return StepView::up(control);
}

QString failurePrefix(const QString &callText)
{
    return callText + QStringLiteral(" failed due to [");
}

} // namespace zqtest
