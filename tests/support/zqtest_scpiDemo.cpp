#include "zqtest_scpiDemo.h"

#include "zq7260_scpiCall.h"
#include "zq7260_scpiCommon.h"
#include "zq7260_scpiData.h"

#include <QTimer>

zqtest_scpiDemo::zqtest_scpiDemo(QObject *parent)
    : QObject(parent)
    , m_acquisition(new QTimer(this))
{
    m_acquisition->setSingleShot(true);
    m_acquisition->setInterval(50);
    connect(m_acquisition, &QTimer::timeout, this, &zqtest_scpiDemo::completed);
    m_values.resize(fetchCount);
    for (int i = 0; i < fetchCount; ++i)
        m_values[i] = value(i);

    using T = zq7260_scpiCommandTable;
    zq7260_scpiCommon::Hooks hooks;
    hooks.identity = []() { return QByteArray("Zentrix,7260,DEMO0001,4.3.1"); };
    hooks.reset = [this](zq7260_scpiCall &) {
        ++m_resets;
        if (m_acquisition->isActive()) {
            m_acquisition->stop();
            emit completed();
        }
        m_channels = {1};
        m_scans = 630;
        m_interval = 1e-3;
    };
    hooks.operationPending = [this]() { return m_acquisition->isActive(); };
    zq7260_scpiCommon::addTo(&m_table, hooks);

    m_table.add("CONFigure:CHANnels", T::ChangesCard, 1, 1, [this](zq7260_scpiCall &c) {
        QVector<int> channels;
        if (!c.channels(0, &channels))
            return;
        for (const int ch : channels) {
            if (ch < 1 || ch > 32) {
                c.error(-222, "channels are 1 to 32");
                return;
            }
        }
        m_channels = channels;
    });
    m_table.add("CONFigure:CHANnels?", T::NoFlags, 0, 0, [this](zq7260_scpiCall &c) {
        QByteArray text = "(@";
        for (int i = 0; i < m_channels.size(); ++i)
            text += (i ? "," : "") + QByteArray::number(m_channels.at(i));
        c.reply(text + ')');
    });
    m_table.add("CONFigure:SCANs", T::ChangesCard, 1, 1, [this](zq7260_scpiCall &c) {
        qint64 scans = 0;
        if (c.integer(0, {1, 16382, 630}, &scans))
            m_scans = scans;
    });
    m_table.add("CONFigure:SCANs?", T::NoFlags, 0, 0,
                [this](zq7260_scpiCall &c) { c.reply(QByteArray::number(m_scans)); });
    m_table.add("CONFigure:INTerval", T::ChangesCard, 1, 1, [this](zq7260_scpiCall &c) {
        double interval = 0;
        if (c.number(0, {3.2e-6, 10.0, 1e-3, "S"}, &interval))
            m_interval = interval;
    });
    m_table.add("CONFigure:INTerval?", T::NoFlags, 0, 0,
                [this](zq7260_scpiCall &c) { c.reply(zq7260_scpiData::number(m_interval)); });
    m_table.add("INITiate[:IMMediate]", T::ChangesCard, 0, 0, [this](zq7260_scpiCall &c) {
        if (m_acquisition->isActive()) {
            c.error(-200, "an acquisition is under way");
            return;
        }
        m_acquisition->start();
    });
    m_table.add("ABORt", T::ChangesCard, 0, 0, [this](zq7260_scpiCall &) { abort(); });
    m_table.add("STATus:ACQuisition?", T::NoFlags, 0, 0, [this](zq7260_scpiCall &c) {
        c.reply(m_acquisition->isActive() ? "RUN,0" : "IDLE," + QByteArray::number(m_scans));
    });
    m_table.add("FETCh[:DATA]?", T::NoFlags, 0, 1, [this](zq7260_scpiCall &c) {
        QVector<int> channels;
        if (c.parameterCount() > 0 && !c.channels(0, &channels))
            return;
        c.replyValues(m_values.constData(), m_values.size());
    });
}

void zqtest_scpiDemo::abort()
{
    if (m_acquisition->isActive()) {
        m_acquisition->stop();
        emit completed();
    }
}

void zqtest_scpiDemo::setAcquisitionMs(int ms)
{
    m_acquisition->setInterval(ms);
}

bool zqtest_scpiDemo::isRunning() const
{
    return m_acquisition->isActive();
}
