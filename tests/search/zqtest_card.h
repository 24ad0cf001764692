// A card description for the connection tests: model 0x7260 (or another model number), accepting
// the hardware code 0xC61E. Opening is not part of what these tests look at.
#ifndef TESTS_CONNECT_ZQTEST_CARD_H
#define TESTS_CONNECT_ZQTEST_CARD_H

#include "zq5500fp_fc.h"

class zqtest_card : public zq5500fp_genFC
{
public:
    explicit zqtest_card(ViInt32 model = 0x7260);

    bool isSupported(ViUInt16 hardwareCode) const override;
    QString description() const override;
    QString copyright() const override;
    QString version() const override;
    QString driverRevision() const override;
    QString errorText(ViStatus status) const override;
    ViStatus open(const char *descriptor, const ViInt16 *fcNumbers, ViUInt16 flag1, ViUInt16 flag2,
                  ViSession *session) override;
    ViStatus close(ViSession session) override;
};

#endif // TESTS_CONNECT_ZQTEST_CARD_H
