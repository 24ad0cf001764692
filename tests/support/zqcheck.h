// QVERIFY, QVERIFY2, QCOMPARE and QFAIL for helper functions. QtTest's own macros return from
// the function they are in, which in a helper lets the test go on as if nothing had happened. These
// record the failure in the same words, then return false (or nullptr, or an empty value) from
// the helper, which declares its result [[nodiscard]]; the test checks it with
// QVERIFY(helper(...)) and so ends where the helper failed.
#ifndef TESTS_SUPPORT_ZQCHECK_H
#define TESTS_SUPPORT_ZQCHECK_H

#include <QTest>

#define ZQ_VERIFY(statement) \
    do { \
        if (!QTest::qVerify(static_cast<bool>(statement), #statement, "", __FILE__, __LINE__)) \
            return {}; \
    } while (false)

#define ZQ_VERIFY2(statement, description) \
    do { \
        if (!QTest::qVerify(static_cast<bool>(statement), #statement, description, __FILE__, __LINE__)) \
            return {}; \
    } while (false)

#define ZQ_COMPARE(actual, expected) \
    do { \
        if (!QTest::qCompare(actual, expected, #actual, #expected, __FILE__, __LINE__)) \
            return {}; \
    } while (false)

#define ZQ_FAIL(message) \
    do { \
        QTest::qFail(message, __FILE__, __LINE__); \
        return {}; \
    } while (false)

#endif // TESTS_SUPPORT_ZQCHECK_H
