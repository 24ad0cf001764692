// Fonts of a chosen metrics height for the frame's tests: sizes in pixels depend on the font
// installed, so the first pixel size whose height falls in the range is taken.
#ifndef TESTS_FRAME_FONTHEIGHT_H
#define TESTS_FRAME_FONTHEIGHT_H

#include <QFont>
#include <QFontMetrics>

namespace zqtest {

// Returns a font whose QFontMetrics::height() lies in [minHeight, maxHeight]; ok tells whether
// one was found.
inline QFont fontWithHeight(int minHeight, int maxHeight, bool *ok)
{
    QFont font;
    for (int pixels = 1; pixels <= 4 * maxHeight; ++pixels) {
        font.setPixelSize(pixels);
        const int h = QFontMetrics(font).height();
        if (h >= minHeight && h <= maxHeight) {
            *ok = true;
            return font;
        }
    }
    *ok = false;
    return font;
}

} // namespace zqtest

#endif // TESTS_FRAME_FONTHEIGHT_H
