// The display formats of the numeric control, free of any widget: the table of formats, the
// reading of a construction format, the printf format built from it, and the conversions between
// values and texts. Everything here is bounded by the 256-byte text buffer.
#ifndef WIDGETS_ZQ5500FP_DIGITCTRL_FORMAT_H
#define WIDGETS_ZQ5500FP_DIGITCTRL_FORMAT_H

#include "zq5500fp_digitCtrl_intXXL.h"

#include <QString>

namespace zq5500fp_digitFormat {

constexpr int rowCount = 10;
constexpr int binaryRow = 5;
// Size of every formatted text and format, terminator included.
constexpr int textSize = 256;
// Characters of a construction format considered after its '%'.
constexpr int consideredLength = textSize - 1;
// Width and precision are cut so that every text fits the buffer: a width beyond 255 can never be
// filled, and 247 digits after the point is the most "%e" and "%g" of any double hold in 255.
constexpr int maxWidth = 255;
constexpr int maxPrecision = 247;

// Kinds of variable, as the format table's masks name them.
enum Kind { SignedInteger = 1, UnsignedInteger = 2, Floating = 4 };

struct Row
{
    const char *menuText;
    const char *buttonLabel;
    int mask;        // kinds the row is offered for
    int radix;       // 0 for floating rows
    char conversion; // '\0' for the binary row, which printf cannot produce
};

// The formats in menu order; the row index is the control's "base".
extern const Row formatTable[rowCount];

// True when row exists and serves a variable of kind menuFlag.
bool rowAllowed(int row, int menuFlag);

// The parts of a construction format the control keeps.
struct FormatParts
{
    char flagChar = '\0'; // '+', ' ' or none
    int width = -1;       // -1 when absent; negative values left-justify; |width| <= maxWidth
    int precision = -1;   // -1 when absent, otherwise 0 .. maxPrecision
    char conversion = '\0';
};

// Reads a construction format such as "%.3e" or "%+8x". Text that does not begin with '%' takes
// 'd' in integer controls and 'g' in floating ones as its conversion. text may be null.
FormatParts parse(const char *text, bool integerControl);

// A printf format holding exactly one conversion of a double (f, g, e, E) or of a 64-bit integer
// (lld, llu, llx, llX, llo), or nothing (the binary row). Only build() writes one, so no text
// from outside ever reaches printf as a format.
class PrintfFormat
{
public:
    PrintfFormat() = default;
    static PrintfFormat build(const FormatParts &parts, const Row &row, bool integerControl);

    const char *text() const { return m_text; }
    bool isEmpty() const { return m_text[0] == '\0'; }
    char conversion() const { return m_conversion; }
    bool isInteger() const { return m_integer; }

private:
    char m_text[textSize] = {};
    char m_conversion = '\0';
    bool m_integer = false;
};

// printf of v with a floating format, read as Latin-1. A text that would not fit the buffer
// (a "%f" of a huge number) is shown in the shortest exact form instead ("%.17g"), so that taking
// the text back never changes the value by cutting it.
QString formatDouble(const PrintfFormat &format, double v);
// printf of a 64-bit pattern with an integer format: 'd' reads it as signed, the others as
// unsigned.
QString formatInteger(const PrintfFormat &format, quint64 bits);

// The input pattern of an integer control for a row of the given radix: digits of the row, at
// most as many as the variable's extreme value needs (or precision when it is not -1); decimal
// rows admit a sign.
QString inputPattern(bool isSigned, int bitWidth, int radix, int precision);

// 2^bitWidth - 1 and -2^(bitWidth-1) of an 80-bit variable (bitWidth 1 .. 80).
intXXL widthMask(int bitWidth);
intXXL signedMinimum(int bitWidth);
// v taken as a bit pattern of bitWidth bits: masked when unsigned, sign-extended when signed.
intXXL widthPattern(const intXXL &v, int bitWidth, bool isSigned);

// Reads a typed floating number (the toolkit's C-locale conversion, blanks around it allowed).
bool readDouble(const QString &text, double *v);
// Reads a typed integer: signed decimal for a signed control in a decimal row, otherwise unsigned
// in the row's radix. The 64-bit result is sign-extended in a signed control and zero-extended in
// an unsigned one, whose values may reach 2^64 - 1.
bool readInteger(const QString &text, bool isSigned, int radix, intXXL *v);

} // namespace zq5500fp_digitFormat

#endif // WIDGETS_ZQ5500FP_DIGITCTRL_FORMAT_H
