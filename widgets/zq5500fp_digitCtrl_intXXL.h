// intXXL: the 80-bit two's-complement integer of the numeric control. Five 16-bit words, least
// significant first; the sign is the top bit of the fifth word. Every result wraps modulo 2^80.
#ifndef WIDGETS_ZQ5500FP_DIGITCTRL_INTXXL_H
#define WIDGETS_ZQ5500FP_DIGITCTRL_INTXXL_H

#include <QMetaType>
#include <QtGlobal>

class intXXL
{
public:
    static constexpr int wordCount = 5;
    static constexpr int bitCount = 80;

    constexpr intXXL()
        : w{0, 0, 0, 0, 0}
    { }
    // Sign-extends v into the fifth word.
    // Implicit, so that integer literals and qint64 values can be used where an intXXL is wanted.
    constexpr intXXL(qint64 v)
        : w{quint16(quint64(v)), quint16(quint64(v) >> 16), quint16(quint64(v) >> 32), quint16(quint64(v) >> 48),
            quint16(v < 0 ? 0xFFFF : 0)}
    { }
    // The 64-bit pattern zero-extended (for unsigned quantities of 2^63 and more).
    static constexpr intXXL fromUnsigned(quint64 v)
    {
        intXXL r{qint64(v)};
        r.w[4] = 0;
        return r;
    }
    static constexpr intXXL fromWords(quint16 w0, quint16 w1, quint16 w2, quint16 w3, quint16 w4)
    {
        intXXL r;
        r.w[0] = w0;
        r.w[1] = w1;
        r.w[2] = w2;
        r.w[3] = w3;
        r.w[4] = w4;
        return r;
    }
    static constexpr intXXL minimum80() { return fromWords(0, 0, 0, 0, 0x8000); }
    static constexpr intXXL maximum80() { return fromWords(0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x7FFF); }

    constexpr quint16 word(int i) const { return w[i]; }
    // The low four words read as a signed 64-bit number (the fifth word is dropped).
    constexpr qint64 toInt64() const { return qint64(low64()); }
    constexpr quint64 low64() const
    {
        return quint64(w[0]) | (quint64(w[1]) << 16) | (quint64(w[2]) << 32) | (quint64(w[3]) << 48);
    }
    constexpr bool isNegative() const { return (w[4] & 0x8000) != 0; }
    constexpr bool isZero() const { return (w[0] | w[1] | w[2] | w[3] | w[4]) == 0; }
    // Bit n (0 = least significant); false outside 0..79.
    constexpr bool bit(int n) const { return n >= 0 && n < bitCount && ((w[n >> 4] >> (n & 15)) & 1) != 0; }

    intXXL &operator+=(const intXXL &o);
    intXXL &operator-=(const intXXL &o);
    intXXL &operator&=(const intXXL &o);
    intXXL &operator|=(const intXXL &o);
    intXXL &operator<<=(int n);

    intXXL operator~() const;
    intXXL operator-() const;
    intXXL operator<<(int n) const
    {
        intXXL r(*this);
        r <<= n;
        return r;
    }
    // Signed division truncating toward zero. Division by zero gives zero (there is no trap
    // to raise); the minimum divided by -1 wraps to the minimum, as every result does.
    intXXL operator/(qint16 divisor) const;
    // The 80 bits read as an unsigned number, divided by an unsigned divisor; the remainder goes
    // to *remainder when given. Division by zero gives zero with remainder zero.
    intXXL unsignedDivide(quint16 divisor, quint16 *remainder = nullptr) const;

    friend intXXL operator+(intXXL a, const intXXL &b) { return a += b; }
    friend intXXL operator-(intXXL a, const intXXL &b) { return a -= b; }
    friend intXXL operator&(intXXL a, const intXXL &b) { return a &= b; }
    friend intXXL operator|(intXXL a, const intXXL &b) { return a |= b; }

    friend bool operator==(const intXXL &a, const intXXL &b)
    {
        for (int i = 0; i < wordCount; ++i) {
            if (a.w[i] != b.w[i])
                return false;
        }
        return true;
    }
    friend bool operator!=(const intXXL &a, const intXXL &b) { return !(a == b); }
    // Signed order: the signs decide first, then the words as unsigned numbers from the top.
    friend bool operator<(const intXXL &a, const intXXL &b) { return compare(a, b) < 0; }
    friend bool operator>(const intXXL &a, const intXXL &b) { return compare(a, b) > 0; }
    friend bool operator<=(const intXXL &a, const intXXL &b) { return compare(a, b) <= 0; }
    friend bool operator>=(const intXXL &a, const intXXL &b) { return compare(a, b) >= 0; }

    static int compare(const intXXL &a, const intXXL &b);

private:
    quint16 w[wordCount];
};

Q_DECLARE_METATYPE(intXXL)

#endif // WIDGETS_ZQ5500FP_DIGITCTRL_INTXXL_H
