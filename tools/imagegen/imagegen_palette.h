// The one palette of the system's pictures: the header's navy, white, steel greys and an amber
// accent, plus the fixed colours of the acquisition icons.
#ifndef TOOLS_IMAGEGEN_IMAGEGEN_PALETTE_H
#define TOOLS_IMAGEGEN_IMAGEGEN_PALETTE_H

#include <QColor>

namespace imagegen {

inline QColor navy()
{
    return QColor(0x1a, 0x2c, 0x5e);
}
inline QColor navyLight()
{
    return QColor(0x2c, 0x45, 0x84);
} // lines drawn on navy
inline QColor navyDark()
{
    return QColor(0x10, 0x1c, 0x3e);
}
inline QColor white()
{
    return QColor(0xff, 0xff, 0xff);
}
inline QColor steel()
{
    return QColor(0x8a, 0x99, 0xab);
}
inline QColor steelLight()
{
    return QColor(0xd3, 0xdb, 0xe4);
}
inline QColor steelDark()
{
    return QColor(0x4b, 0x57, 0x68);
}
inline QColor accent()
{
    return QColor(0xe8, 0xa3, 0x17);
} // amber
inline QColor chipBlack()
{
    return QColor(0x24, 0x28, 0x30);
}

inline QColor startGreen()
{
    return QColor(0x00, 0x80, 0x00);
}
inline QColor stopRed()
{
    return QColor(0x80, 0x00, 0x00);
}

} // namespace imagegen

#endif // TOOLS_IMAGEGEN_IMAGEGEN_PALETTE_H
