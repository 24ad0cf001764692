// Helpers shared by the simulator's tests.
#ifndef TESTS_SIMULATOR_SIMTEST_H
#define TESTS_SIMULATOR_SIMTEST_H

#include <zqsim.h>

#include <visa.h>
#include <zq5500.h>
#include <zq7260.h>
#include <zq_records.h>

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <unistd.h>

namespace zqtest {

// Loads a system and fails the test when it does not load.
#define SIM_LOAD(json) \
    do { \
        QString loadError_; \
        QVERIFY2(zqsim::loadSystemFromText(json, &loadError_), qPrintable(loadError_)); \
    } while (false)

inline QString driverText(ViStatus status)
{
    char text[zq7260_ERROR_MESSAGE_BUFLEN] = {};
    if (zq7260_error_message(VI_NULL, status, text) != VI_SUCCESS)
        return QString();
    return QString::fromUtf8(text);
}

inline QString libraryText(ViStatus status)
{
    char text[zq5500_ERROR_MESSAGE_BUFLEN] = {};
    zq5500_errorMessage(status, text);
    return QString::fromUtf8(text);
}

// What the panel shows for a status: the driver's text, else the library's.
inline QString errorText(ViStatus status)
{
    const QString text = driverText(status);
    return text.isEmpty() ? libraryText(status) : text;
}

// Catches what is written to standard error (file descriptor 2) while it lives.
class StderrCapture
{
public:
    StderrCapture()
    {
        d_file.open();
        std::fflush(stderr);
        d_saved = dup(2);
        dup2(d_file.handle(), 2);
    }
    ~StderrCapture() { finish(); }

    QByteArray finish()
    {
        if (d_saved >= 0) {
            std::fflush(stderr);
            dup2(d_saved, 2);
            close(d_saved);
            d_saved = -1;
            d_file.seek(0);
            d_text = d_file.readAll();
        }
        return d_text;
    }

private:
    QTemporaryFile d_file;
    int d_saved = -1;
    QByteArray d_text;
};

// A driver session on a card, closed at the end of the scope.
class Card
{
public:
    Card(const char *descriptor, ViInt16 fc) { status = zq7260_init(descriptor, fc, 1, 1, &vi); }
    ~Card()
    {
        if (vi)
            zq7260_close(vi);
    }
    ViStatus status = 0;
    ViSession vi = 0;
};

} // namespace zqtest

#endif // TESTS_SIMULATOR_SIMTEST_H
