// The main function of the project's QtTest executables: a QApplication (widgets are real), child
// scenarios for paths that end the process, then the test object.
#ifndef TESTS_SUPPORT_ZQTEST_H
#define TESTS_SUPPORT_ZQTEST_H

#include "childprocess.h"

#include <QApplication>
#include <QTest>

#define ZQ_TEST_MAIN(TestObject) \
    int main(int argc, char *argv[]) \
    { \
        QApplication app(argc, argv); \
        int childExit = 0; \
        if (zqtest::runScenarioIfChild(&childExit)) \
            return childExit; \
        TestObject tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&tc, argc, argv); \
    }

#endif // TESTS_SUPPORT_ZQTEST_H
