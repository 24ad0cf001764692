/*
 * Turns the card's setting indices into display text by looking them up in fixed tables. Each
 * lookup checks its index first, so a value outside a table still yields text instead of an
 * out-of-range read. The tables must stay in index order, since position is their only key.
 */
#include "zq7260fp_card.h"

#include <cmath>
#include <cstddef>

namespace zq7260fp_card {

const char *const channelNames[ChannelCount] = {
    "Ch 1",  "Ch 2",  "Ch 3",  "Ch 4",  "Ch 5",  "Ch 6",  "Ch 7",  "Ch 8",  "Ch 9",  "Ch 10", "Ch 11", "Ch 12", "Ch 13",
    "Ch 14", "Ch 15", "Ch 16", "Ch 17", "Ch 18", "Ch 19", "Ch 20", "Ch 21", "Ch 22", "Ch 23", "Ch 24", "Gnd",   "Vref"};

const int gainFactors[GainCount] = {1, 10, 100, 1000};
const char *const filterNames[FilterCount] = {"Bypass", "1 KHz", "100 Hz", "10 Hz"};
const char *const triggerSourceNames[TriggerSourceCount] = {"Clock Divider", "Motherboard", "Software", "Front Panel"};

namespace {

// N is deduced from the table, so the check follows its length; a negative index is rejected
// before the cast to unsigned.
template<std::size_t N>
QString tableText(const char *const (&table)[N], int index)
{
    if (index >= 0 && std::size_t(index) < N)
        return QString::fromLatin1(table[index]);
    return QStringLiteral("unknown (%1)").arg(index);
}

} // namespace

QString channelName(int id)
{
    if (id >= 0 && id < ChannelCount)
        return QString::fromLatin1(channelNames[id]);
    return QString::number(id);
}

QString gainText(int index)
{
    if (index >= 0 && index < GainCount)
        return QString::number(gainFactors[index]);
    return QStringLiteral("unknown (%1)").arg(index);
}

QString filterText(int index)
{
    return tableText(filterNames, index);
}

QString triggerSourceText(int index)
{
    return tableText(triggerSourceNames, index);
}

} // namespace zq7260fp_card
