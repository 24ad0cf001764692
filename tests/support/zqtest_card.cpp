#include "zqtest_card.h"

zqtest_card::zqtest_card(ViInt32 modelNumber, const QString &description, const QString &copyright)
    : zq5500fp_genFC(modelNumber)
    , m_description(description)
    , m_copyright(copyright)
{ }

bool zqtest_card::isSupported(ViUInt16 hardwareCode) const
{
    return hardwareCode == 0xC61E;
}

QString zqtest_card::description() const
{
    return m_description;
}

QString zqtest_card::copyright() const
{
    return m_copyright;
}

QString zqtest_card::version() const
{
    return QStringLiteral("0");
}

QString zqtest_card::driverRevision() const
{
    return QString();
}

QString zqtest_card::errorText(ViStatus) const
{
    return QString();
}

ViStatus zqtest_card::open(const char *, const ViInt16 *, ViUInt16, ViUInt16, ViSession *session)
{
    if (session)
        *session = 0;
    return VI_ERROR_NSUP_OPER;
}

ViStatus zqtest_card::close(ViSession)
{
    return VI_SUCCESS;
}
