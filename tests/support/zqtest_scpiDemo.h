// A SCPI command table over settings held in memory, for testing the server and its clients
// without a card: CONFigure:CHANnels, :SCANs and :INTerval with their queries, INITiate (an
// acquisition that completes after acquisitionMs), ABORt, STATus:ACQuisition? and FETCh?, which
// answers fetchCount known values (value(i)), whatever the channels.
#ifndef TESTS_SUPPORT_ZQTEST_SCPIDEMO_H
#define TESTS_SUPPORT_ZQTEST_SCPIDEMO_H

#include "zq7260_scpiCommandTable.h"

#include <QObject>
#include <QVector>

class QTimer;

class zqtest_scpiDemo : public QObject
{
    Q_OBJECT

public:
    static constexpr int fetchCount = 16384;
    static double value(int i) { return (i - 8192) / 1024.0; }

    explicit zqtest_scpiDemo(QObject *parent = nullptr);

    const zq7260_scpiCommandTable *table() const { return &m_table; }
    void setAcquisitionMs(int ms);
    bool isRunning() const;
    int resets() const { return m_resets; }

public slots:
    // Stops an acquisition under way, as the server asks when its controlling client leaves.
    void abort();

signals:
    // An acquisition ended: connect to the server's operationsCompleted.
    void completed();

private:
    zq7260_scpiCommandTable m_table;
    QTimer *m_acquisition;
    QVector<int> m_channels = {1};
    qint64 m_scans = 630;
    double m_interval = 1e-3;
    QVector<double> m_values;
    int m_resets = 0;
};

#endif // TESTS_SUPPORT_ZQTEST_SCPIDEMO_H
