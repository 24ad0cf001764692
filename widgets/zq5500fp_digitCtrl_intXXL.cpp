/*
 * Computes on five 16-bit words through 32-bit intermediates, which leave room for carries,
 * borrows and partial remainders. Addition and subtraction work from the lowest word up, division
 * and comparison from the top down. Signed division reduces to unsignedDivide on magnitudes and
 * restores the sign by negation, which is itself complement plus one.
 */
#include "zq5500fp_digitCtrl_intXXL.h"

intXXL &intXXL::operator+=(const intXXL &o)
{
    quint32 carry = 0;
    for (int i = 0; i < wordCount; ++i) {
        const quint32 sum = quint32(w[i]) + quint32(o.w[i]) + carry;
        w[i] = quint16(sum);
        carry = sum >> 16;
    }
    return *this;
}

intXXL &intXXL::operator-=(const intXXL &o)
{
    quint32 borrow = 0;
    for (int i = 0; i < wordCount; ++i) {
        // The subtrahend can reach 0x10000, one more than a word holds: 0 minus 0xFFFF with a
        // borrow pending gives 0x10000 - 0x10000 = 0 and borrows again.
        const quint32 subtrahend = quint32(o.w[i]) + borrow;
        borrow = quint32(w[i]) < subtrahend ? 1 : 0;
        w[i] = quint16(quint32(w[i]) + (borrow << 16) - subtrahend);
    }
    return *this;
}

intXXL &intXXL::operator&=(const intXXL &o)
{
    for (int i = 0; i < wordCount; ++i)
        w[i] &= o.w[i];
    return *this;
}

intXXL &intXXL::operator|=(const intXXL &o)
{
    for (int i = 0; i < wordCount; ++i)
        w[i] |= o.w[i];
    return *this;
}

intXXL &intXXL::operator<<=(int n)
{
    if (n <= 0)
        return *this;
    if (n >= bitCount) {
        *this = intXXL();
        return *this;
    }
    const int wordShift = n >> 4;
    const int bitShift = n & 15;
    // Goes from the top down because the shift is in place: source words lie at or below i and
    // must be read before they are overwritten. For n = 20, wordShift is 1 and bitShift 4.
    for (int i = wordCount - 1; i >= 0; --i) {
        const int from = i - wordShift;
        quint32 v = from >= 0 ? quint32(w[from]) << bitShift : 0;
        if (bitShift != 0 && from - 1 >= 0)
            v |= quint32(w[from - 1]) >> (16 - bitShift);
        w[i] = quint16(v);
    }
    return *this;
}

intXXL intXXL::operator~() const
{
    intXXL r;
    for (int i = 0; i < wordCount; ++i)
        r.w[i] = quint16(~w[i]);
    return r;
}

intXXL intXXL::operator-() const
{
    return ~*this + intXXL(1);
}

intXXL intXXL::unsignedDivide(quint16 divisor, quint16 *remainder) const
{
    intXXL q;
    quint32 rest = 0;
    if (divisor != 0) {
        for (int i = wordCount - 1; i >= 0; --i) {
            // The rest is smaller than the divisor, so the quotient of each part stays below
            // 0x10000 and fits one word.
            const quint32 part = (rest << 16) | w[i];
            q.w[i] = quint16(part / divisor);
            rest = part % divisor;
        }
    }
    if (remainder)
        *remainder = quint16(rest);
    return q;
}

intXXL intXXL::operator/(qint16 divisor) const
{
    if (divisor == 0)
        return intXXL();
    const bool negativeDividend = isNegative();
    const bool negativeDivisor = divisor < 0;
    // The magnitude of the minimum is 2^79, which the unsigned reading of its pattern holds.
    const intXXL magnitude = negativeDividend ? -*this : *this;
    // Widened before negating, since 32768, the magnitude of -32768, fits quint16 but not qint16.
    const quint16 divisorMagnitude = quint16(negativeDivisor ? -qint32(divisor) : qint32(divisor));
    const intXXL q = magnitude.unsignedDivide(divisorMagnitude);
    return negativeDividend != negativeDivisor ? -q : q;
}

int intXXL::compare(const intXXL &a, const intXXL &b)
{
    const bool an = a.isNegative();
    const bool bn = b.isNegative();
    if (an != bn)
        return an ? -1 : 1;
    for (int i = wordCount - 1; i >= 0; --i) {
        if (a.w[i] != b.w[i])
            return a.w[i] < b.w[i] ? -1 : 1;
    }
    return 0;
}
