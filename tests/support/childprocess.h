// Runs a scenario of the current test executable in a child process, for code paths that end the
// process (std::exit from a message box, Cancel at start). A scenario is a function registered
// with ZQ_CHILD_SCENARIO; the child returns ChildReturned when the function comes back normally.
#ifndef TESTS_SUPPORT_CHILDPROCESS_H
#define TESTS_SUPPORT_CHILDPROCESS_H

#include <QProcessEnvironment>
#include <QString>

namespace zqtest {

constexpr int ChildReturned = 77;

struct ChildResult
{
    int exitCode = -1;
    bool crashed = false;
    bool finished = false;
    QString output; // standard output and standard error
};

using Scenario = void (*)();

bool registerScenario(const char *name, Scenario scenario);
// Runs scenario name in a child; env adds to the current environment.
ChildResult runChild(const char *name, const QProcessEnvironment &env = QProcessEnvironment(), int timeoutMs = 30000);
// Called by ZQ_TEST_MAIN: when this process is a child, runs its scenario and returns true.
bool runScenarioIfChild(int *exitCode);

} // namespace zqtest

// The argument names a function: it cannot stand in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define ZQ_CHILD_SCENARIO(name) \
    static void name(); \
    [[maybe_unused]] static const bool name##_registered = zqtest::registerScenario(#name, &name); \
    static void name()
// NOLINTEND(bugprone-macro-parentheses)

#endif // TESTS_SUPPORT_CHILDPROCESS_H
