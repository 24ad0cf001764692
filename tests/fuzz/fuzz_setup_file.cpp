// Fuzzes the setup file's reader (YAML) and the CSV header's with arbitrary bytes: a text that is
// refused is refused in one line that names its place and leaves the setup as it was; a setup
// that is read writes a file that reads back to the same setup, and so to the same text. The seed
// corpus holds setups, CSV files the panel saved and hostile texts: alias bombs, deep nesting,
// huge numbers, binary junk.
#include "zq7260fp_setup.h"
#include "zq7260fp_setupFile.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "%s: %s\n", what, qUtf8Printable(detail));
    std::abort();
}

void check(bool read, const zq7260fp_setup &setup, const QString &error, const QByteArray &untouched)
{
    if (!read) {
        static const QRegularExpression place(QStringLiteral("^fuzz:[0-9]+:[0-9]+: \\S"));
        if (!place.match(error).hasMatch())
            fail("the error does not name its place", error);
        if (error.contains(QLatin1Char('\n')))
            fail("the error is more than one line", error);
        if (zq7260fp_setupFile::yaml(setup) != untouched)
            fail("a refused text changed the setup", error);
        return;
    }
    const QByteArray text = zq7260fp_setupFile::yaml(setup);
    zq7260fp_setup again;
    QString why;
    if (!zq7260fp_setupFile::parse(text, QStringLiteral("written"), &again, &why))
        fail("a setup that was read writes a file that is refused", why);
    if (zq7260fp_setupFile::yaml(again) != text)
        fail("a written setup reads back otherwise", QString::fromUtf8(text));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    const QByteArray text(reinterpret_cast<const char *>(data), int(size));
    const zq7260fp_setup initial;
    const QByteArray untouched = zq7260fp_setupFile::yaml(initial);
    {
        zq7260fp_setup setup;
        QString error;
        const bool read = zq7260fp_setupFile::parse(text, QStringLiteral("fuzz"), &setup, &error);
        check(read, setup, error, untouched);
    }
    {
        zq7260fp_setup setup;
        QString error;
        const bool read = zq7260fp_setupFile::parseCsv(text, QStringLiteral("fuzz"), &setup, &error);
        check(read, setup, error, untouched);
    }
    return 0;
}
