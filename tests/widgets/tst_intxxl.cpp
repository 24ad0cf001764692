// intXXL against a 128-bit reference reduced to 80 bits, over random operands from a fixed seed
// and the edge values (zero, +-1, the 80-bit extremes, carries and borrows across every word).
#include "zqtest.h"

#include "intxxl_tostring.h"

#include <QtTest>

#include <random>
#include <vector>

namespace {

// Checks intXXL by doing each operation twice, once on intXXL and once on the compiler's 128-bit
// integers. ref() reads an intXXL back word by word as a sign-extended i128, the expected result
// is worked out there and cut to 80 bits by reduce() where it may not fit, and CHECK_EQ compares
// the two. Operands supplies the inputs; each random test builds its own with its own seed, so its
// sequence does not depend on which tests ran before it.
__extension__ typedef __int128 i128;
__extension__ typedef unsigned __int128 u128;

const u128 mask80 = (u128(1) << 80) - 1;

// Two's-complement reduction of a 128-bit value to 80 bits, sign-extended back.
i128 reduce(u128 x)
{
    x &= mask80;
    // Bit 79 is the sign of an 80-bit value. Setting bits 80 to 127 as well makes 2^80 - 1 come
    // out as -1 and 2^79 as -2^79.
    if (x & (u128(1) << 79))
        x |= ~mask80;
    return i128(x);
}

// Index 0 is the lowest word, so the loop starts at the top and shifts each word up by 16. The
// bits above the top word stay zero until reduce() spreads the sign.
i128 ref(const intXXL &v)
{
    u128 x = 0;
    for (int i = intXXL::wordCount - 1; i >= 0; --i)
        x = (x << 16) | v.word(i);
    return reduce(x);
}

QByteArray hex(i128 v)
{
    // Without the mask, a negative value would print its sign extension and widen the first group.
    // With it, -1 prints as ffff_ffffffffffffffff.
    const u128 x = u128(v) & mask80;
    return QByteArray::number(quint64(x >> 64), 16).rightJustified(4, '0') + '_'
           + QByteArray::number(quint64(x), 16).rightJustified(16, '0');
}

std::vector<intXXL> edgeValues()
{
    std::vector<intXXL> values = {intXXL(0),
                                  intXXL(1),
                                  intXXL(-1),
                                  intXXL::minimum80(),
                                  intXXL::maximum80(),
                                  intXXL::minimum80() + intXXL(1),
                                  intXXL::maximum80() - intXXL(1),
                                  intXXL(std::numeric_limits<qint64>::min()),
                                  intXXL(std::numeric_limits<qint64>::max()),
                                  intXXL::fromUnsigned(std::numeric_limits<quint64>::max())};
    // 2^(16k) - 1, 2^(16k) and their negatives: a carry or borrow through every word.
    for (int k = 1; k < intXXL::wordCount; ++k) {
        // For k = 1, p is 0x10000 and p - 1 is 0xFFFF, so adding 1 to the latter carries out of
        // the lowest word.
        const intXXL p = intXXL(1) << (16 * k);
        values.push_back(p);
        values.push_back(p - intXXL(1));
        values.push_back(-p);
        values.push_back(-(p - intXXL(1)));
    }
    return values;
}

// One generator feeds next(), word() and raw(), so an extra draw anywhere changes every later
// operand of that test.
class Operands
{
public:
    explicit Operands(quint64 seed)
        : m_random(seed)
        , m_edges(edgeValues())
    { }

    intXXL next()
    {
        switch (m_random() % 4) {
        case 0:
            return m_edges[m_random() % m_edges.size()];
        case 1:
            // The remainder is taken unsigned, 0 to 2000, before the cast, so the result runs from
            // -1000 to 1000.
            return intXXL(qint64(m_random() % 2001) - 1000);
        case 2:
            return intXXL(qint64(m_random()));
        default:
            // C++ leaves the evaluation order of these arguments open, so compilers may place the
            // draws in different words. The checks still hold, because ref() reads the words
            // really stored.
            return intXXL::fromWords(word(), word(), word(), word(), word());
        }
    }
    quint64 raw() { return m_random(); }

private:
    quint16 word()
    {
        // Words of all ones and zeros make long carry chains more likely.
        switch (m_random() % 4) {
        case 0:
            return 0xFFFF;
        case 1:
            return 0;
        default:
            return quint16(m_random());
        }
    }
    std::mt19937_64 m_random;
    std::vector<intXXL> m_edges;
};

constexpr int rounds = 40000; // per operation

// QFAIL returns from the enclosing function, so this belongs directly in a test function; in a
// helper, the test would carry on after the failure. Both arguments are evaluated once, got first.
#define CHECK_EQ(got, want, what) \
    do { \
        const i128 g_ = ref(got); \
        const i128 w_ = (want); \
        if (g_ != w_) \
            QFAIL(QByteArray(what) + ": got " + hex(g_) + ", want " + hex(w_)); \
    } while (0)

} // namespace

class tst_intxxl : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void additionAndSubtraction();
    void signedComparison();
    void bitwise();
    void shiftLeft();
    void divisionBySigned16();
    void unsignedDivision();
};

void tst_intxxl::construction()
{
    Operands ops(1);
    for (int i = 0; i < rounds; ++i) {
        const qint64 v = qint64(ops.raw());
        const intXXL x(v);
        CHECK_EQ(x, i128(v), "sign extension");
        QCOMPARE(x.toInt64(), v);
        QCOMPARE(x.isNegative(), v < 0);
        const intXXL u = intXXL::fromUnsigned(quint64(v));
        CHECK_EQ(u, i128(quint64(v)), "zero extension");
    }
    // Conversion keeps the low four words only.
    QCOMPARE(intXXL::minimum80().toInt64(), qint64(0));
    // The maximum is 2^79 - 1, whose low 64 bits are all ones, which read as -1.
    QCOMPARE(intXXL::maximum80().toInt64(), qint64(-1));
    QCOMPARE((intXXL(1) << 64).toInt64(), qint64(0));
}

void tst_intxxl::additionAndSubtraction()
{
    Operands ops(2);
    for (int i = 0; i < rounds; ++i) {
        const intXXL a = ops.next();
        const intXXL b = ops.next();
        const qint64 c = qint64(ops.raw());
        // The sum is formed unsigned, where wrapping is defined. The maximum plus 1 gives 2^79,
        // which reduce() turns into the minimum.
        CHECK_EQ(a + b, reduce(u128(ref(a)) + u128(ref(b))), "a + b");
        CHECK_EQ(a - b, reduce(u128(ref(a)) - u128(ref(b))), "a - b");
        CHECK_EQ(a - c, reduce(u128(ref(a)) - u128(i128(c))), "a - qint64");
        intXXL s = a;
        s += b;
        s -= b;
        QCOMPARE(s, a);
    }
    // Wrapping at the ends of the 80 bits.
    QCOMPARE(intXXL::maximum80() + intXXL(1), intXXL::minimum80());
    QCOMPARE(intXXL::minimum80() - intXXL(1), intXXL::maximum80());
    QCOMPARE(-intXXL::minimum80(), intXXL::minimum80());
}

void tst_intxxl::signedComparison()
{
    Operands ops(3);
    for (int i = 0; i < rounds; ++i) {
        const intXXL a = ops.next();
        // Random pairs are seldom equal, so every eighth round compares a value with an equal one.
        const intXXL b = (i % 8 == 0) ? a : ops.next();
        const i128 ra = ref(a);
        const i128 rb = ref(b);
        if ((a < b) != (ra < rb) || (a > b) != (ra > rb) || (a <= b) != (ra <= rb) || (a >= b) != (ra >= rb)
            || (a == b) != (ra == rb) || (a != b) != (ra != rb))
            QFAIL("comparison of " + hex(ra) + " and " + hex(rb));
    }
    QVERIFY(intXXL::minimum80() < intXXL(-1));
    // Fails if the top words are compared as unsigned, since 0xFFFF would then exceed 0.
    QVERIFY(intXXL(-1) < intXXL(0));
    QVERIFY(intXXL(0) < intXXL::maximum80());
}

void tst_intxxl::bitwise()
{
    Operands ops(4);
    for (int i = 0; i < rounds; ++i) {
        const intXXL a = ops.next();
        const intXXL b = ops.next();
        // Bitwise operations on sign-extended values give sign-extended results, so no reduce() is
        // needed here.
        CHECK_EQ(a & b, ref(a) & ref(b), "a & b");
        CHECK_EQ(a | b, ref(a) | ref(b), "a | b");
        CHECK_EQ(~a, ~ref(a), "~a");
    }
}

void tst_intxxl::shiftLeft()
{
    Operands ops(5);
    for (int i = 0; i < rounds; ++i) {
        const intXXL a = ops.next();
        const int n = int(ops.raw() % 90); // past the 80 bits too
        const i128 want = n >= 80 ? 0 : reduce(u128(ref(a)) << n);
        CHECK_EQ(a << n, want, "a << n");
    }
    QCOMPARE(intXXL(1) << 79, intXXL::minimum80());
    // A negative count leaves the value as it is.
    QCOMPARE(intXXL(5) << -3, intXXL(5));
}

void tst_intxxl::divisionBySigned16()
{
    Operands ops(6);
    const qint16 edgeDivisors[] = {1, -1, 2, -2, 10, 16, 8, 32767, -32768, -32767};
    for (int i = 0; i < rounds; ++i) {
        const intXXL a = ops.next();
        const size_t edges = sizeof edgeDivisors / sizeof *edgeDivisors;
        qint16 d = (i % 3 == 0) ? edgeDivisors[ops.raw() % edges] : qint16(ops.raw());
        // The reference division by zero would be undefined; a zero divisor has its own check
        // below the loop.
        if (d == 0)
            d = 7;
        // C++ division truncates toward zero, as the quotient must.
        CHECK_EQ(a / d, reduce(u128(ref(a) / i128(d))), "a / d");
    }
    QCOMPARE(intXXL(-7) / qint16(2), intXXL(-3));
    QCOMPARE(intXXL(7) / qint16(-2), intXXL(-3));
    QCOMPARE(intXXL(-7) / qint16(-2), intXXL(3));
    // The true quotient, 2^79, does not fit and wraps back to the minimum.
    QCOMPARE(intXXL::minimum80() / qint16(-1), intXXL::minimum80());
    QCOMPARE(intXXL(12345) / qint16(0), intXXL(0));
}

void tst_intxxl::unsignedDivision()
{
    Operands ops(7);
    for (int i = 0; i < rounds; ++i) {
        const intXXL a = ops.next();
        quint16 d = quint16(ops.raw());
        if (d == 0)
            d = 3;
        // Drops the sign extension, so -1 is divided as 2^80 - 1.
        const u128 ua = u128(ref(a)) & mask80;
        quint16 rest = 0;
        // The quotient can still have bit 79 set, for example with d = 1, and ref() then reads it
        // as negative, so the expected value is reduced too.
        CHECK_EQ(a.unsignedDivide(d, &rest), reduce(ua / d), "unsigned a / d");
        QCOMPARE(rest, quint16(ua % d));
    }
}

ZQ_TEST_MAIN(tst_intxxl)
#include "tst_intxxl.moc"
