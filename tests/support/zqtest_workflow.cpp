/*
 * Observes and drives the connection dialogs from inside the test process. A WindowLog filters the
 * events of the whole application, so it needs an existing QApplication, and its timer ends the
 * process when one modal box stays up too long. failOnExit() arms a handler that turns a call of
 * std::exit into a failure. The two endings use std::_Exit with different codes, 4 and 3. The
 * carrier and resource builders return JSON objects that systemText() wraps into one system, and
 * the dialog helpers send key and mouse events so that the widgets' own input handling runs.
 */
#include "zqtest_workflow.h"

#include "zq5500fp_fc_enteraddress.h"
#include "zq5500fp_fc_select.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace zqconn {

namespace {

constexpr int WatchdogIntervalMs = 100;
constexpr int WatchdogTicks = 150; // 15 s with one box up and nobody answering it

std::atomic<bool> g_failOnExit{false};

// Runs on std::exit and also when main returns, so the flag must be cleared with failOnExit(false)
// before a test process ends normally.
void exitHandler()
{
    if (g_failOnExit.load()) {
        std::fputs("FAIL: the process was ended through std::exit while a test ran\n", stderr);
        std::fflush(stderr);
        // Calling std::exit again from an exit handler is undefined, hence std::_Exit. It flushes
        // no streams by itself, which is why stderr is flushed first.
        std::_Exit(3);
    }
}

QString plain(QString text)
{
    return text.remove(QLatin1Char('&'));
}

} // namespace

const char LibRevision[] = "5500 Common Library 3.2.0";
const char DriverRevision[] = "zq7260 2.1.7";

WindowLog::WindowLog(bool echo, QObject *parent)
    : QObject(parent)
    , m_echo(echo)
    , m_watchdog(new QTimer(this))
{
    qApp->installEventFilter(this);
    m_watchdog->setInterval(WatchdogIntervalMs);
    connect(m_watchdog, &QTimer::timeout, this, &WindowLog::watch);
    m_watchdog->start();
}

WindowLog::~WindowLog()
{
    qApp->removeEventFilter(this);
}

// The separator belongs to the prefix, so "QMessageBox" does not match a record of a class whose
// name merely begins with it.
bool WindowLog::wasShown(const QString &className) const
{
    const QString prefix = className + QLatin1Char('|');
    return std::any_of(shown.cbegin(), shown.cend(), [&](const QString &s) { return s.startsWith(prefix); });
}

// Runs before the widget handles its Show event, so the record holds the title and text set by
// then. Child widgets are skipped, and the base class's result lets the event go on.
bool WindowLog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow()) {
            QString record = watched->inherits("zq5500fp_app") ? QStringLiteral("panel window|") + widget->windowTitle()
                                                               : QString::fromLatin1(watched->metaObject()->className())
                                                                     + QLatin1Char('|') + widget->windowTitle();
            if (const auto *box = qobject_cast<const QMessageBox *>(widget))
                record += QLatin1Char('|') + QString(box->text()).replace(QLatin1Char('\n'), QLatin1String("\\n"));
            shown.append(record);
            if (m_echo) {
                std::printf("shown %s\n", qPrintable(record));
                std::fflush(stdout);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

// Counts successive ticks with the same modal widget. The tick that first sees a box only notes
// it, and the 150th tick after that ends the process. m_modal is a QPointer, so a deleted box
// becomes null there and a new box at the same address starts its own count.
void WindowLog::watch()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || modal != m_modal) {
        m_modal = modal;
        m_modalTicks = 0;
        return;
    }
    if (++m_modalTicks < WatchdogTicks)
        return;
    const auto *box = qobject_cast<const QMessageBox *>(modal);
    std::fprintf(stderr, "FAIL: nobody answered the %s \"%s\" (%s)\n", modal->metaObject()->className(),
                 qPrintable(modal->windowTitle()), box ? qPrintable(box->text()) : "");
    std::fflush(stderr);
    std::_Exit(4);
}

void failOnExit(bool fail)
{
    // A static local is initialised once, so the handler is registered a single time however often
    // the flag is switched.
    static const bool registered = std::atexit(exitHandler) == 0;
    Q_UNUSED(registered);
    g_failOnExit.store(fail);
}

QJsonObject vxiCarrier(const QString &descriptor, int slot, const QJsonArray &slotCodes)
{
    return QJsonObject{
        {"descriptor", descriptor}, {"slot", slot}, {"carrier", QJsonObject{{"model", 5500}, {"slots", slotCodes}}}};
}

QJsonObject lxiCarrier(const QString &descriptor, const QString &address, const QString &hostName,
                       const QString &deviceName, const QJsonArray &slotCodes)
{
    QJsonObject resource{{"descriptor", descriptor},
                         {"address", address},
                         {"carrier", QJsonObject{{"model", 5560}, {"slots", slotCodes}}}};
    if (!hostName.isEmpty())
        resource.insert("hostname", hostName);
    // Without a device name its read fails (a TCPIP instrument otherwise answers the descriptor's).
    resource.insert("deviceName", deviceName.isEmpty() ? QJsonValue() : QJsonValue(deviceName));
    return resource;
}

QJsonObject plainResource(const QString &descriptor)
{
    return QJsonObject{{"descriptor", descriptor}};
}

QByteArray systemText(const QJsonArray &resources)
{
    const QJsonObject system{{"libRevision", QLatin1String(LibRevision)},
                             {"driverRevision", QLatin1String(DriverRevision)},
                             {"timeScale", 0},
                             {"resources", resources}};
    return QJsonDocument(system).toJson(QJsonDocument::Compact);
}

// Hidden buttons are left out, so the box must be on screen. Positions are mapped to the box
// because buttons may sit in nested containers with their own coordinates.
QStringList buttonsLeftToRight(QWidget *box)
{
    QList<QPushButton *> buttons;
    for (QPushButton *button : box->findChildren<QPushButton *>()) {
        if (button->isVisible())
            buttons.append(button);
    }
    std::sort(buttons.begin(), buttons.end(), [box](const QPushButton *a, const QPushButton *b) {
        return a->mapTo(box, QPoint()).x() < b->mapTo(box, QPoint()).x();
    });
    QStringList texts;
    for (const QPushButton *button : buttons)
        texts.append(plain(button->text()));
    return texts;
}

// Unlike buttonsLeftToRight() this also finds hidden buttons. It returns null when no text
// matches.
QPushButton *pushButton(QWidget *box, const QString &text)
{
    for (QPushButton *button : box->findChildren<QPushButton *>()) {
        if (plain(button->text()) == text)
            return button;
    }
    return nullptr;
}

void fillRow(zq5500fp_fcEnterAddressFc *row, const QString &descriptor, int fcNumber)
{
    if (!descriptor.isNull()) {
        QLineEdit *edit = row->descriptorBox->lineEdit();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        for (const QChar c : descriptor) {
            // QTest's key names cover ASCII only; other characters come as text, as an input
            // method delivers them.
            if (c.unicode() < 0x80)
                QTest::keyClick(edit, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    // Home first makes the result independent of the earlier selection: fcNumber 2 is two steps
    // down from the first entry.
    QTest::keyClick(row->fcNumberBox, Qt::Key_Home);
    for (int i = 0; i < fcNumber; ++i)
        QTest::keyClick(row->fcNumberBox, Qt::Key_Down);
}

// The descriptor is kept as the status tip of column 1 and the card number as that of column 0. A
// missing number reads as 0, so the descriptor has to match as well. The result is also false when
// the click does not leave this row as the sole selection.
bool clickCard(zq5500fp_fcSelect *dialog, const QString &descriptor, int fcNumber)
{
    QTreeWidget *tree = dialog->tree;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QTreeWidgetItem *item = *it;
        if (item->data(1, Qt::StatusTipRole).toString() == descriptor
            && item->data(0, Qt::StatusTipRole).toInt() == fcNumber) {
            // The row must be in view before its rectangle is taken, or the click would land
            // outside the viewport.
            tree->scrollToItem(item);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
            return tree->selectedItems() == QList<QTreeWidgetItem *>{item};
        }
    }
    return false;
}

QImage pictureOf(const QLabel *label)
{
    return label->pixmap(Qt::ReturnByValue).toImage();
}

} // namespace zqconn
