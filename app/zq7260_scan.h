// The search of zq7260 --scan, on VISA and the common library without widgets: every instrument
// resource is probed for a carrier of the family, as the panel's Auto Find probes it (network
// resources in parallel), and every 7260 function card in a carrier is listed.
#ifndef APP_ZQ7260_SCAN_H
#define APP_ZQ7260_SCAN_H

#include <QByteArray>
#include <QString>
#include <QVector>

class zq7260_scan
{
public:
    struct Card
    {
        QString descriptor;
        int cardNumber = 0;
        QString model;   // "7260-AA", "7260-AB"
        QString carrier; // as the search tree shows the carrier: "Slot 3 - 5500 MB", "192.168.2.60 - 5560 LXI"
    };

    // Every 7260 the search finds, in the order of the resources and their slots. status is what
    // opening the resource manager answered (a failure finds nothing).
    static QVector<Card> find(int *status = nullptr);

    // One line a card, tab-separated fields; or a JSON array with the same fields.
    static QByteArray text(const QVector<Card> &cards);
    static QByteArray json(const QVector<Card> &cards);
};

#endif // APP_ZQ7260_SCAN_H
