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

// The relations among the parts, each asked of the functions once (they are pure).
struct Relations
{
    static constexpr int Max = 3;
    int n = 0;
    bool less[Max][Max] = {};
    bool same[Max][Max] = {};

    bool equivalent(int a, int b) const { return !less[a][b] && !less[b][a]; }
};

// Irreflexive and asymmetric; the same interface board a symmetric relation that holds for each
// descriptor with itself.
void checkPair(const Relations &r, const QList<QString> &parts, int a, int b)
{
    if (r.less[a][a])
        fail("descriptorLessThan(a, a)", parts.at(a));
    if (r.less[a][b] && r.less[b][a])
        fail("descriptorLessThan not asymmetric", parts.at(a), parts.at(b));
    if (r.same[a][b] != r.same[b][a])
        fail("descriptorSameInterface not symmetric", parts.at(a), parts.at(b));
    if (!r.same[a][a])
        fail("descriptorSameInterface(a, a) false", parts.at(a));
}

// Transitive, incomparability transitive, and a board never split by a descriptor of another, so
// that a sort keeps each board in one run.
void checkTriple(const Relations &r, const QList<QString> &parts, int a, int b, int c)
{
    if (r.less[a][b] && r.less[b][c] && !r.less[a][c])
        fail("descriptorLessThan not transitive", parts.at(a), parts.at(b), parts.at(c));
    if (r.equivalent(a, b) && r.equivalent(b, c) && !r.equivalent(a, c))
        fail("equivalence not transitive", parts.at(a), parts.at(b), parts.at(c));
    if (r.less[a][b] && r.less[b][c] && r.same[a][c] && !r.same[a][b])
        fail("a descriptor of another board sorts between two of one board", parts.at(a), parts.at(b), parts.at(c));
    if (r.same[a][b] && r.same[b][c] && !r.same[a][c])
        fail("descriptorSameInterface not transitive", parts.at(a), parts.at(b), parts.at(c));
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
    for (int i = 0; i < name.size(); ++i) {
        quoted += QLatin1Char('\\') + name.at(i);
        if (name.at(i).isHighSurrogate() && i + 1 < name.size())
            quoted += name.at(++i); // one character in two halves
    }
    if (zqsim::matchExpression(quoted, name) != 1)
        fail("a quoted name does not match itself", quoted, name);
}

void checkAll(const QList<QString> &parts)
{
    Relations r;
    r.n = qMin(int(parts.size()), int(Relations::Max));
    for (int i = 0; i < r.n; ++i) {
        for (int j = 0; j < r.n; ++j) {
            r.less[i][j] = descriptorLessThan(parts.at(i), parts.at(j));
            r.same[i][j] = descriptorSameInterface(parts.at(i), parts.at(j));
        }
    }
    for (int i = 0; i < r.n; ++i) {
        checkSimulatorDescriptor(parts.at(i));
        for (int j = 0; j < r.n; ++j) {
            checkPair(r, parts, i, j);
            if (zqsim::descriptorsMatch(parts.at(i), parts.at(j)) != zqsim::descriptorsMatch(parts.at(j), parts.at(i)))
                fail("descriptorsMatch not symmetric", parts.at(i), parts.at(j));
            if (parts.at(i).size() < VI_FIND_BUFLEN && parts.at(j).size() < VI_FIND_BUFLEN)
                checkExpression(parts.at(i), parts.at(j));
            for (int k = 0; k < r.n; ++k)
                checkTriple(r, parts, i, j, k);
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
    if (utf8 != latin1) // the same for ASCII
        checkAll(utf8);
    return 0;
}
