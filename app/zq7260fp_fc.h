// The card description of the Zentrix 7260 24-Channel Enhanced ADC Function Card.
#ifndef APP_ZQ7260FP_FC_H
#define APP_ZQ7260FP_FC_H

#include "zq5500fp_fc.h"

class zq7260_fc : public zq5500fp_genFC
{
public:
    zq7260_fc();

    bool isSupported(ViUInt16 hardwareCode) const override;
    QString description() const override;
    QString copyright() const override;
    QString version() const override;
    QString driverRevision() const override;
    QString errorText(ViStatus status) const override;
    // A null descriptor or number list is refused with zq7260_ERROR_NULL_POINTER before anything is
    // copied. The stored descriptor keeps at most DescriptorSize - 1 characters; the driver always
    // gets the whole text.
    ViStatus open(const char *descriptor, const ViInt16 *fcNumbers, ViUInt16 flag1, ViUInt16 flag2,
                  ViSession *session) override;
    ViStatus close(ViSession session) override;
};

#endif // APP_ZQ7260FP_FC_H
