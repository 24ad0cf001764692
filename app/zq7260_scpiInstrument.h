// The card behind the SCPI server: the handlers of its commands on a command table, over an open
// card session or the demo source. The settings are checked as the acquisition dialog checks them
// and written through the card session's calls; their queries read the card back (in demo mode
// the values held). The acquisition runs on the acquisition control, polled every pollMs as the
// panel polls it; the last completed one is what FETCh? and FETCh:HEADer? answer.
//
// A driver call that fails is the command's -240 "Hardware error", its detail the driver's text.
#ifndef APP_ZQ7260_SCPIINSTRUMENT_H
#define APP_ZQ7260_SCPIINSTRUMENT_H

#include "zq7260_scpiCommandTable.h"

#include <visa.h>

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QTimer;
class zq7260_scpiCall;
class zq7260fp_acquisitionControl;

class zq7260_scpiInstrument : public QObject
{
    Q_OBJECT

public:
    // The panel's poll period. The demo counts one scan per poll: its poll is faster, so that an
    // acquisition of 1000 scans takes about a second.
    static constexpr int pollMs = 100;
    static constexpr int demoPollMs = 1;

    struct Identity
    {
        QString descriptor; // the carrier's descriptor; empty in demo mode
        int cardNumber = 0; // function-card number in the carrier
        QString driverRevision;
        QString libRevision;
        QString version; // the program's
    };

    // vi is an open session of the card (0 in demo mode); it stays the caller's to close.
    zq7260_scpiInstrument(ViSession vi, bool demo, const Identity &identity, QObject *parent = nullptr);
    ~zq7260_scpiInstrument() override;

    const zq7260_scpiCommandTable *table() const { return &m_table; }
    // Writes the panel's start-up configuration (as *RST) and forgets the last acquisition.
    void reset();
    // Takes the settings the card holds (for a server that keeps them); the demo's stay.
    void takeCardSettings();
    bool isRunning() const;

public slots:
    // Stops an acquisition under way, as the server asks when its controlling client leaves;
    // the card is idle once the next poll has seen it.
    void abort();

signals:
    // An acquisition ended: connect to the server's operationsCompleted.
    void completed();
    // A driver call of the acquisition failed between commands (its poll, its read): connect to
    // the server's cardError.
    void cardError(int code, const QByteArray &detail);

private:
    void addCommands();
    // One tick: the poll, then its errors and the completion told.
    void poll();
    void pollOnce();
    // The settings to the card (demo: nothing). True when every call worked; otherwise the
    // call's error is queued.
    bool writeSettings(zq7260_scpiCall &c);
    bool writeFrontEnd(zq7260_scpiCall &c);
    // Reports the first failing driver call of the command under way as -240.
    bool callsFailed(zq7260_scpiCall &c);
    QByteArray driverText(ViStatus status) const;

    ViSession m_vi;
    bool m_demo;
    Identity m_identity;
    zq7260_scpiCommandTable m_table;
    std::unique_ptr<zq7260fp_acquisitionControl> m_control;
    QString m_model = QStringLiteral("7260-AA");
    QTimer *m_poll;

    // The settings as written (demo: as held).
    quint32 m_pattern = 1;
    int m_scans = 100;
    double m_interval = 1.024e-3;
    double m_conversion = 5.12e-5;
    int m_trigger = 0;
    int m_gain = 0;
    int m_filter = 0;
    double m_vref = 0.0;

    int m_count = -1;       // the scans the last poll showed; -1: none
    bool m_hasLast = false; // a completed acquisition is kept (not cleared by *RST)
    // The first driver call that failed since the command began.
    ViStatus m_failedStatus = VI_SUCCESS;
    QByteArray m_failedDetail;
};

#endif // APP_ZQ7260_SCPIINSTRUMENT_H
