// Small builders of simulated systems for the connection tests, as JSON texts for the simulator.
#ifndef TESTS_SUPPORT_ZQTEST_SYSTEM_H
#define TESTS_SUPPORT_ZQTEST_SYSTEM_H

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace zqtest {

inline QJsonObject carrier(int model, const QJsonArray &slotCodes)
{
    return QJsonObject{{"model", model}, {"slots", slotCodes}};
}

// A VXI carrier in the given VXI slot.
inline QJsonObject vxiCarrier(const QString &descriptor, int slot, int model, const QJsonArray &slotCodes)
{
    return QJsonObject{{"descriptor", descriptor}, {"slot", slot}, {"carrier", carrier(model, slotCodes)}};
}

// An LXI carrier at the given network address.
inline QJsonObject lxiCarrier(const QString &descriptor, const QString &address, int model, const QJsonArray &slotCodes)
{
    return QJsonObject{{"descriptor", descriptor}, {"address", address}, {"carrier", carrier(model, slotCodes)}};
}

// A resource that is not a carrier of the family.
inline QJsonObject plainResource(const QString &descriptor)
{
    return QJsonObject{{"descriptor", descriptor}};
}

inline QJsonObject withOpen(QJsonObject resource, double delayMs, int status = 0)
{
    resource.insert("openDelayMs", delayMs);
    resource.insert("openStatus", status);
    return resource;
}

inline QByteArray systemText(const QJsonArray &resources, double timeScale = 0.0)
{
    return QJsonDocument(QJsonObject{{"timeScale", timeScale}, {"resources", resources}}).toJson();
}

// n copies of one slot entry.
inline QJsonArray repeated(const QJsonValue &slot, int n)
{
    QJsonArray slotCodes;
    for (int i = 0; i < n; ++i)
        slotCodes.append(slot);
    return slotCodes;
}

} // namespace zqtest

#endif // TESTS_SUPPORT_ZQTEST_SYSTEM_H
