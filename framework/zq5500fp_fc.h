// The card description: what the framework asks of the function-card model a panel serves.
#ifndef FRAMEWORK_ZQ5500FP_FC_H
#define FRAMEWORK_ZQ5500FP_FC_H

#include <visa.h>

#include <QString>

class QPixmap;

class zq5500fp_genFC
{
public:
    virtual ~zq5500fp_genFC();

    virtual bool isSupported(ViUInt16 hardwareCode) const = 0;
    virtual QString description() const = 0;
    virtual QString copyright() const = 0;
    virtual QString version() const = 0;
    virtual QString driverRevision() const = 0;
    virtual QString errorText(ViStatus status) const = 0;
    // Opens a driver session on fcNumbers[0] of the carrier at descriptor; fcNumbers holds
    // FcNumberCount entries. Keeps copies of both in descriptor and fcNumber.
    virtual ViStatus open(const char *descriptor, const ViInt16 *fcNumbers, ViUInt16 flag1, ViUInt16 flag2,
                          ViSession *session) = 0;
    virtual ViStatus close(ViSession session) = 0;

    // The model number in base 16, blank-padded to four places ("7260").
    QString modelText() const;
    QPixmap splashPixmap() const;

    static constexpr int DescriptorSize = 2048;
    static constexpr int FcNumberCount = 256;

    ViInt32 model;
    char descriptor[DescriptorSize];
    ViInt16 fcNumber[FcNumberCount];

protected:
    explicit zq5500fp_genFC(ViInt32 model);
};

#endif // FRAMEWORK_ZQ5500FP_FC_H
