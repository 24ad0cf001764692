// The function-card window: connects to one card of the model its card description serves (or
// enters demo mode) while it is being built, keeps the session for its whole life, and shows in
// the frame what it is connected to.
#ifndef FRAMEWORK_ZQ5500FP_FC_APPFC_H
#define FRAMEWORK_ZQ5500FP_FC_APPFC_H

#include "zq5500fp_app.h"
#include "zq5500fp_fc.h"

#include <visa.h>

class zq5500fp_genFC;

class zq5500fp_AppFC : public zq5500fp_app
{
    Q_OBJECT

public:
    // Runs the connection workflow; when the user cancels it, the process ends with exit code 0
    // before any window is shown. fc is not owned and must outlive the window.
    zq5500fp_AppFC(zq5500fp_genFC *fc, bool multiSelection, bool startInDemo);
    // Closes the session unless in demo mode.
    ~zq5500fp_AppFC() override;

    static constexpr int FcNumberCount = zq5500fp_genFC::FcNumberCount;

    // What the card's dialogs copy when they are built.
    ViSession instrumentSession() const { return d_vi; }
    bool isDemo() const { return d_demo != 0; }

protected:
    void closeEvent(QCloseEvent *event) override;

    ViSession d_vi = 0;
    int d_demo = 0;
    ViInt32 d_fcNumber[FcNumberCount] = {};
    ViInt32 d_fcCount = 0;
    bool d_isLXI = false;
    zq5500fp_genFC *d_fc;

private:
    void showConnection(const QString &carrierText, const QString &cardText, const QString &hostName);
};

#endif // FRAMEWORK_ZQ5500FP_FC_APPFC_H
