/*
 * Measures paint and event times for the panel benchmarks and prints them as figures. Event
 * delivery passes through the application's notify, which brackets it with two readings of one
 * clock for an installed watcher, while an event filter counts the paints of a single widget. The
 * waiting helpers depend on the event loop being run, since paints and timer ticks arrive only
 * through it.
 */
#include "benchpanel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>

BenchApplication::BenchApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    m_clock.start();
}

bool BenchApplication::notify(QObject *receiver, QEvent *event)
{
    if (!m_watcher)
        return QApplication::notify(receiver, event);
    const qint64 begin = m_clock.nsecsElapsed();
    const int what = m_watcher->begin(receiver, event->type(), begin);
    const bool done = QApplication::notify(receiver, event);
    if (what != 0)
        m_watcher->end(what, begin, m_clock.nsecsElapsed());
    return done;
}

PaintCounter::PaintCounter(QWidget *widget, const QElapsedTimer *clock)
    : QObject(widget)
    , m_clock(clock)
{
    widget->installEventFilter(this);
}

bool PaintCounter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        // The filter runs ahead of the widget's own handler, so this is the time the first paint
        // begins, not when it ends.
        if (count++ == 0 && m_clock)
            firstPaintNs = m_clock->nsecsElapsed();
    }
    return QObject::eventFilter(watched, event);
}

namespace bench {

void printFigure(const char *figure, double value, double floor, int decimals)
{
    // A floor of zero or less prints the ratio as 0.00 instead of dividing by it.
    std::printf("%s | %.*f | %.*f | %.2f\n", figure, decimals, value, decimals, floor, floor > 0 ? value / floor : 0.0);
    std::fflush(stdout);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // Sorted 1, 2, 3, 4 gives 0.5 * (2 + 3) = 2.5; sorted 1, 3, 5 gives the middle value, 3.
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

void answerNextBox(const char *buttonText)
{
    // A modal box blocks its caller in a nested event loop, where this timer still ticks, so it
    // must be started before the box opens.
    auto *timer = new QTimer(qApp);
    const QString text = QString::fromLatin1(buttonText);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, text]() {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        for (QAbstractButton *button : box->buttons()) {
            // Mnemonic ampersands are dropped, so "&Auto Find" matches "Auto Find".
            if (button->text().remove(QLatin1Char('&')) == text) {
                timer->deleteLater();
                // Stopped before the click, whose handlers may run events, so that only one box is
                // answered.
                timer->stop();
                button->click();
                return;
            }
        }
    });
    timer->start(1);
}

void waitPainted(const PaintCounter &paints, int before)
{
    QElapsedTimer clock;
    clock.start();
    // Gives up after 10 s, leaving count no higher than before.
    while (paints.count <= before && clock.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace bench
