// The test support gives up rather than hang: a box that nothing answers fails the running test
// at once and is closed, instead of holding the test until the suite's time-out, and the trigger
// source helper stops pressing keys that lead nowhere. Each case runs as a test of its own in a
// child process, so that its failure is looked at, not taken for ours.
#include "boxanswerer.h"
#include "zqtest.h"
#include "zqtest_panel.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {

const char CaseVariable[] = "ZQ_BOXANSWERER_CASE";
// Far below the suite's time-out; an answerer that leaves a box open never gets there.
constexpr int ChildTimeoutMs = 15000;

// A box that no answer was queued for.
int showUnexpectedBox()
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Unexpected title"), QStringLiteral("Nobody expects this box"),
                    QMessageBox::Ok);
    return box.exec();
}

} // namespace

// The cases, each run alone in a child by its function name.
class BoxAnswererCases : public QObject
{
    Q_OBJECT

private slots:
    void answeredBox()
    {
        zqtest::BoxAnswerer answerer;
        answerer.answer(QStringLiteral("OK"));
        QCOMPARE(showUnexpectedBox(), int(QMessageBox::Ok));
        QVERIFY(answerer.waitDone());
    }

    void unexpectedBox()
    {
        zqtest::BoxAnswerer answerer;
        showUnexpectedBox();
        std::printf("after the box\n");
    }

    void unexpectedBoxAfterTheAnswers()
    {
        zqtest::BoxAnswerer answerer;
        answerer.answer(QStringLiteral("OK"));
        showUnexpectedBox();
        showUnexpectedBox();
        std::printf("after the box\n");
    }

    void actionLeavesBoxOpen()
    {
        zqtest::BoxAnswerer answerer;
        answerer.act([](QWidget *) {});
        showUnexpectedBox();
        std::printf("after the box\n");
    }

    // A dialog answered once and shown again is a new box.
    void answeredDialogShownAgain()
    {
        QDialog dialog;
        dialog.setWindowTitle(QStringLiteral("Shown twice"));
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        zqtest::BoxAnswerer answerer;
        answerer.answer(QStringLiteral("OK"));
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        dialog.exec();
        std::printf("after the box\n");
    }

    // A source the combo box does not have is not searched for without end.
    void triggerSourceOutOfReach()
    {
        zq7260_fc fc;
        const auto panel = zqtest::openDemoPanel(&fc);
        QTest::mouseClick(panel->daqButton, Qt::LeftButton);
        const bool selected = zqtest::selectTriggerSource(panel.get(), panel->daqPanel->itri->count());
        std::printf("after the box\n");
        QVERIFY(selected);
    }

    // A dialog the test drives itself is left to it.
    void dialogLeftToTheTest()
    {
        QDialog dialog;
        dialog.setModal(true);
        new QPushButton(QStringLiteral("Apply"), &dialog);
        zqtest::BoxAnswerer answerer;
        answerer.leave(&dialog);
        dialog.show();
        QTest::qWait(50);
        QVERIFY(dialog.isVisible());
        QVERIFY(answerer.failures().isEmpty());
        dialog.hide();
    }
};

ZQ_CHILD_SCENARIO(runCase)
{
    BoxAnswererCases cases;
    const QString name = qEnvironmentVariable(CaseVariable);
    const int failed = QTest::qExec(&cases, QStringList{QStringLiteral("cases"), name});
    std::printf("cases failed: %d\n", failed);
}

class tst_testsupport : public QObject
{
    Q_OBJECT

private slots:
    void outcome_data();
    void outcome();
};

void tst_testsupport::outcome_data()
{
    QTest::addColumn<QString>("name");
    // Empty when the case passes; else what its failure must say.
    QTest::addColumn<QStringList>("failure");
    QTest::addColumn<bool>("goesOn"); // the case carries on after the box

    const QStringList unexpected{QStringLiteral("a box opened with no answer queued for it"),
                                 QStringLiteral("QMessageBox \"Unexpected title\" (Nobody expects this box) [OK]")};
    QTest::newRow("answered") << "answeredBox" << QStringList() << false;
    QTest::newRow("no answer queued") << "unexpectedBox" << unexpected << true;
    QTest::newRow("answers used up") << "unexpectedBoxAfterTheAnswers" << unexpected << true;
    QTest::newRow("action leaves it open")
        << "actionLeavesBoxOpen"
        << QStringList{QStringLiteral("the action on it left the box open"), QStringLiteral("\"Unexpected title\"")}
        << true;
    QTest::newRow("answered dialog shown again")
        << "answeredDialogShownAgain"
        << QStringList{QStringLiteral("a box opened with no answer queued for it"), QStringLiteral("\"Shown twice\"")}
        << true;
    QTest::newRow("left to the test") << "dialogLeftToTheTest" << QStringList() << false;
    QTest::newRow("trigger source out of reach")
        << "triggerSourceOutOfReach" << QStringList{QStringLiteral("no trigger source 4")} << true;
}

void tst_testsupport::outcome()
{
    QFETCH(QString, name);
    QFETCH(QStringList, failure);
    QFETCH(bool, goesOn);

    QProcessEnvironment env;
    env.insert(QString::fromLatin1(CaseVariable), name);
    const zqtest::ChildResult result = zqtest::runChild("runCase", env, ChildTimeoutMs);
    QVERIFY2(result.finished, qPrintable(QStringLiteral("the case hung:\n") + result.output));
    QVERIFY2(!result.crashed, qPrintable(result.output));
    QCOMPARE(result.exitCode, zqtest::ChildReturned);
    if (failure.isEmpty()) {
        QVERIFY2(result.output.contains(QLatin1String("cases failed: 0")), qPrintable(result.output));
        return;
    }
    QVERIFY2(result.output.contains(QLatin1String("cases failed: ")), qPrintable(result.output));
    QVERIFY2(!result.output.contains(QLatin1String("cases failed: 0")), qPrintable(result.output));
    QVERIFY2(result.output.contains(QStringLiteral("FAIL!  : BoxAnswererCases::%1()").arg(name)),
             qPrintable(result.output));
    for (const QString &text : failure)
        QVERIFY2(result.output.contains(text),
                 qPrintable(QStringLiteral("no \"%1\" in:\n%2").arg(text, result.output)));
    // The box was closed: the case went on past it.
    QCOMPARE(result.output.contains(QLatin1String("after the box")), goesOn);
}

ZQ_TEST_MAIN(tst_testsupport)
#include "tst_testsupport.moc"
