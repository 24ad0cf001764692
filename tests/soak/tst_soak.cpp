// Many acquisitions through the panel and many searches in the selection dialog: after a warm-up
// the memory in use stays where it was and nothing of a run is left behind. Brief by default;
// ZQ_SOAK_FULL=1 runs 1000 acquisitions and 200 searches.
#include "zqsoak.h"

#include "zqcheck.h"
#include "zqtest.h"

#include "zq5500fp_app_messages.h"
#include "zq7260fp_fc.h"
#include "zq_resources.h"

class tst_soak : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void acquisitions();
    void autoFind();

private:
    static void report(const char *what, const zqtest::Result &result);
    // The result must be handed to QVERIFY by the caller: a failure in here ends only this
    // function, not the test.
    [[nodiscard]] static bool check(const zqtest::Result &result);
};

void tst_soak::initTestCase()
{
    zq_initResources();
    zq5500fp_setModelText(zq7260_fc().modelText());
    // Only a note, not a failure: check() allows for the wandering by comparing with
    // heapAllowance().
    if (!zqtest::exactHeapCounts())
        qInfo("GLIBC_TUNABLES lacks %s: the heap may wander by %lld KiB", zqtest::ExactHeapTunables,
              zqtest::heapAllowance() / 1024);
}

void tst_soak::report(const char *what, const zqtest::Result &result)
{
    qInfo("%s: %d runs, %d of warm-up, %.3f ms per run after it", what, result.runs, result.warmUp, result.msPerRun);
    qInfo("  heap in use: %lld bytes after the first run, %lld after the warm-up, %lld at the end "
          "(%+.1f bytes per run)",
          result.atFirst.heapBytes, result.atWarmUp.heapBytes, result.atEnd.heapBytes, result.heapGrowthPerRun());
    qInfo("  resident: %lld KiB after the first run, %lld after the warm-up, %lld at the end",
          result.atFirst.rssBytes / 1024, result.atWarmUp.rssBytes / 1024, result.atEnd.rssBytes / 1024);
    QStringList trace;
    // Entry i belongs to run (i + 1) * TraceEvery, so the first entry is labelled with run
    // TraceEvery, not 0.
    for (int i = 0; i < result.heapTrace.size(); ++i)
        trace.append(QStringLiteral("%1: %2").arg((i + 1) * zqtest::Result::TraceEvery).arg(result.heapTrace.at(i)));
    if (!trace.isEmpty())
        qInfo("  heap by run: %s", qPrintable(trace.join(", ")));
    qInfo("  after the warm-up: %s", qPrintable(zqtest::censusText(result.censusAtWarmUp)));
    qInfo("  at the end:        %s", qPrintable(zqtest::censusText(result.censusAtEnd)));
    qInfo("  closed:            %s", qPrintable(zqtest::censusText(result.censusAfterClose)));
}

// QVERIFY and QCOMPARE leave a function with a plain return, which does not compile in one
// returning bool; hence the ZQ_ forms.
bool tst_soak::check(const zqtest::Result &result)
{
    // Comes first, so that a run that went wrong is reported as such and not as growth or
    // leftovers.
    ZQ_VERIFY2(result.problems.isEmpty(), qPrintable(result.problems.join('\n')));
    // The comparison starts at the end of the warm-up, so things created once and then kept do not
    // count as left behind.
    const QStringList left = zqtest::censusChanges(result.censusAtWarmUp, result.censusAtEnd);
    ZQ_VERIFY2(left.isEmpty(), qPrintable(left.join("; ")));
    // The message counts only the runs after the warm-up: 100 runs with 20 of warm-up are reported
    // as 80.
    ZQ_VERIFY2(result.heapGrowth() <= zqtest::heapAllowance(),
               qPrintable(QStringLiteral("the heap grew by %1 bytes in %2 runs")
                              .arg(result.heapGrowth())
                              .arg(result.runs - result.warmUp)));
    // Once the window or dialog is gone, so is everything it opened.
    for (const char *name :
         {"simulator sessions", "carrier records", "top-level widgets", "visible windows", "threads"})
        ZQ_COMPARE(result.censusAfterClose.value(name), result.censusBeforeOpen.value(name));
    return true;
}

void tst_soak::acquisitions()
{
    const zqtest::Result result = zqtest::soakAcquisitions(zqtest::fullLength() ? 1000 : 100, 20);
    // Reported before the check, so the figures are in the log when the check fails.
    report("acquisitions", result);
    QVERIFY(check(result));
}

void tst_soak::autoFind()
{
    // The one flag chooses both arguments, so the brief and the full length each keep their own
    // pair.
    const bool full = zqtest::fullLength();
    const zqtest::Result result = zqtest::soakAutoFind(full ? 200 : 20, full ? 20 : 5);
    report("Auto Find", result);
    QVERIFY(check(result));
}

ZQ_TEST_MAIN(tst_soak)
#include "tst_soak.moc"
