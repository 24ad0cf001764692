// Readable intXXL values in QCOMPARE failure messages: the five words, most significant first.
#ifndef TESTS_WIDGETS_INTXXL_TOSTRING_H
#define TESTS_WIDGETS_INTXXL_TOSTRING_H

#include <zq5500fp_digitCtrl_intXXL.h>

#include <QByteArray>
#include <QtGlobal>

inline char *toString(const intXXL &v)
{
    QByteArray text;
    for (int i = intXXL::wordCount - 1; i >= 0; --i) {
        text += QByteArray::number(v.word(i), 16).rightJustified(4, '0');
        if (i > 0)
            text += '_';
    }
    return qstrdup(text.constData());
}

#endif // TESTS_WIDGETS_INTXXL_TOSTRING_H
