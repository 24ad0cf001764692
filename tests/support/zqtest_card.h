// The stand-in card description of the tests and benchmarks: model 0x7260 (or another model
// number), accepting the hardware code 0xC61E, with the texts the test chooses. Opening is not
// part of what they look at: it is refused.
#ifndef TESTS_SUPPORT_ZQTEST_CARD_H
#define TESTS_SUPPORT_ZQTEST_CARD_H

#include "zq5500fp_fc.h"

class zqtest_card : public zq5500fp_genFC
{
public:
    explicit zqtest_card(ViInt32 model = 0x7260, const QString &description = QStringLiteral("Test Function Card"),
                         const QString &copyright = QString());

    bool isSupported(ViUInt16 hardwareCode) const override;
    QString description() const override;
    QString copyright() const override;
    QString version() const override;
    QString driverRevision() const override;
    QString errorText(ViStatus status) const override;
    ViStatus open(const char *descriptor, const ViInt16 *fcNumbers, ViUInt16 flag1, ViUInt16 flag2,
                  ViSession *session) override;
    ViStatus close(ViSession session) override;

private:
    QString m_description;
    QString m_copyright;
};

#endif // TESTS_SUPPORT_ZQTEST_CARD_H
