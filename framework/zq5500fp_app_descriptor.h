// Ordering of VISA resource descriptors for the tree of found instruments.
#ifndef FRAMEWORK_ZQ5500FP_APP_DESCRIPTOR_H
#define FRAMEWORK_ZQ5500FP_APP_DESCRIPTOR_H

#include <QString>

// Less-than of descriptors: first by interface board (the interface name compared without regard
// to case, then the board number as a number, 0 when it is left out, then whatever else precedes
// the first ':'), then within one board by the four numbers of a TCPIP address, not at all for
// VXI, GPIB, GPIB-VXI, SOCKET, BACKPLANE, PXI and ASRL, and in plain string order for every other
// interface. Numbers compare as numbers, so TCPIP0::192.168.2.9 comes before TCPIP0::192.168.2.10
// and GPIB-VXI2 before GPIB-VXI10. It is a strict weak ordering for any text, and descriptors of
// one interface board are always adjacent after sorting.
bool descriptorLessThan(const QString &a, const QString &b);

// True when a and b name the same interface board ("VXI0", "tcpip0" and "TCPIP" for board 0,
// "GPIB-VXI" and "GPIB-VXI0"),
// that is when descriptorLessThan keeps them in one run. The tree of found instruments opens a
// new top-level node each time this changes from one descriptor to the next.
bool descriptorSameInterface(const QString &a, const QString &b);

#endif // FRAMEWORK_ZQ5500FP_APP_DESCRIPTOR_H
