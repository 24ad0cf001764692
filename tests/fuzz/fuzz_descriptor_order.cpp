// Fuzzes the order of descriptors in the tree of found instruments and the simulator's reading
// and matching of descriptors and search expressions. The input is up to three lines, each taken
// once as Latin-1 bytes and once as UTF-8.
#include "zq5500fp_app_descriptor.h"
#include "zqsim.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void fail(const char *what, const QString &a, const QString &b = QString(), const QString &c = QString())
{
    std::fprintf(stderr, "%s\n  a=\"%s\"\n  b=\"%s\"\n  c=\"%s\"\n", what, qUtf8Printable(a), qUtf8Printable(b),
                 qUtf8Printable(c));
    std::abort();
}

bool less(const QString &a, const QString &b)
{
    return descriptorLessThan(a, b);
}

bool equivalent(const QString &a, const QString &b)
{
    return !less(a, b) && !less(b, a);
}

// Irreflexive and asymmetric; the same interface board exactly when the interface part of the
// order leaves the pair together, so that a sort keeps each board in one run.
void checkPair(const QString &a, const QString &b)
{
    if (less(a, a))
        fail("descriptorLessThan(a, a)", a);
    const bool ab = less(a, b);
    const bool ba = less(b, a);
    if (ab && ba)
        fail("descriptorLessThan not asymmetric", a, b);
    if (descriptorSameInterface(a, b) != descriptorSameInterface(b, a))
        fail("descriptorSameInterface not symmetric", a, b);
    if (!descriptorSameInterface(a, a))
        fail("descriptorSameInterface(a, a) false", a);
}

// Transitive, incomparability transitive, and a board never split by a descriptor of another.
void checkTriple(const QString &a, const QString &b, const QString &c)
{
    if (less(a, b) && less(b, c) && !less(a, c))
        fail("descriptorLessThan not transitive", a, b, c);
    if (equivalent(a, b) && equivalent(b, c) && !equivalent(a, c))
        fail("equivalence not transitive", a, b, c);
    if (less(a, b) && less(b, c) && descriptorSameInterface(a, c) && !descriptorSameInterface(a, b))
        fail("a descriptor of another board sorts between two of one board", a, b, c);
    if (descriptorSameInterface(a, b) && descriptorSameInterface(b, c) && !descriptorSameInterface(a, c))
        fail("descriptorSameInterface not transitive", a, b, c);
}

void checkSimulatorDescriptor(const QString &text)
{
    zqsim::Descriptor d;
    if (!zqsim::parseDescriptor(text, &d))
        return;
    if (!zqsim::descriptorsMatch(text, text))
        fail("a descriptor does not match itself", text);
    // The canonical form names the same resource and reads back as itself.
    if (d.key.size() < VI_FIND_BUFLEN) {
        zqsim::Descriptor again;
        if (!zqsim::parseDescriptor(d.key, &again) || again.key != d.key)
            fail("the canonical form does not read back", text, d.key, again.key);
        if (again.interfaceType != d.interfaceType || again.board != d.board || again.resourceClass != d.resourceClass)
            fail("the canonical form reads as another resource", text, d.key);
    }
}

void checkExpression(const QString &expression, const QString &name)
{
    const int result = zqsim::matchExpression(expression, name);
    if (result < -1 || result > 1)
        fail("matchExpression out of range", expression, name);
    // Every character quoted: the expression matches the name itself and nothing else.
    if (name.isEmpty() || 2 * name.size() >= VI_FIND_BUFLEN)
        return;
    QString quoted;
    for (const QChar c : name)
        quoted += QLatin1Char('\\') + QString(c);
    if (zqsim::matchExpression(quoted, name) != 1)
        fail("a quoted name does not match itself", quoted, name);
}

void checkAll(const QList<QString> &parts)
{
    const int n = parts.size();
    for (int i = 0; i < n; ++i) {
        checkSimulatorDescriptor(parts.at(i));
        for (int j = 0; j < n; ++j) {
            checkPair(parts.at(i), parts.at(j));
            if (zqsim::descriptorsMatch(parts.at(i), parts.at(j)) != zqsim::descriptorsMatch(parts.at(j), parts.at(i)))
                fail("descriptorsMatch not symmetric", parts.at(i), parts.at(j));
            if (parts.at(i).size() < VI_FIND_BUFLEN && parts.at(j).size() < VI_FIND_BUFLEN)
                checkExpression(parts.at(i), parts.at(j));
            for (int k = 0; k < n; ++k)
                checkTriple(parts.at(i), parts.at(j), parts.at(k));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Long enough to overrun the 255 letters of an interface name; longer texts only slow the
    // search down.
    if (size > 1024)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    QList<QByteArray> lines = input.split('\n');
    while (lines.size() > 3)
        lines.removeLast();

    QList<QString> latin1;
    QList<QString> utf8;
    for (const QByteArray &line : lines) {
        latin1.append(QString::fromLatin1(line));
        utf8.append(QString::fromUtf8(line));
    }
    checkAll(latin1);
    checkAll(utf8);
    return 0;
}
