/*
 * Starts the test executable again with a scenario's name in an environment variable; the new
 * process finds it, calls the function registered under that name and gets its exit code.
 */
#include "childprocess.h"

#include <QCoreApplication>
#include <QMap>
#include <QProcess>

#include <cstdio>

namespace zqtest {

static const char ChildVariable[] = "ZQ_TEST_CHILD_SCENARIO";

// The map is built at first use, because registerScenario() is called by static initialisers of
// other source files, which may run before the ones here.
static QMap<QString, Scenario> &scenarios()
{
    static QMap<QString, Scenario> map;
    return map;
}

bool registerScenario(const char *name, Scenario scenario)
{
    scenarios().insert(QString::fromLatin1(name), scenario);
    return true;
}

ChildResult runChild(const char *name, const QProcessEnvironment &env, int timeoutMs)
{
    QProcess child;
    QProcessEnvironment all = QProcessEnvironment::systemEnvironment();
    all.insert(env);
    all.insert(QString::fromLatin1(ChildVariable), QString::fromLatin1(name));
    child.setProcessEnvironment(all);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    ChildResult result;
    if (!child.waitForStarted(timeoutMs))
        return result;
    result.finished = child.waitForFinished(timeoutMs);
    if (!result.finished) {
        child.kill();
        // Waits again so that the output and exit status read below are those of an ended process;
        // finished stays false.
        child.waitForFinished();
    }
    result.output = QString::fromLocal8Bit(child.readAll());
    result.crashed = child.exitStatus() == QProcess::CrashExit;
    result.exitCode = child.exitCode();
    return result;
}

bool runScenarioIfChild(int *exitCode)
{
    const QString name = qEnvironmentVariable(ChildVariable);
    if (name.isEmpty())
        return false;
    // An unregistered name gives a null pointer, hence exit code 2.
    const Scenario scenario = scenarios().value(name);
    if (!scenario) {
        std::fprintf(stderr, "unknown child scenario %s\n", qPrintable(name));
        *exitCode = 2;
        return true;
    }
    scenario();
    std::fflush(stdout);
    *exitCode = ChildReturned;
    return true;
}

} // namespace zqtest
