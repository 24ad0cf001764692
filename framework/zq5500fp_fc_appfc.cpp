/*
 * Connects the frame window to one function card and labels it accordingly. The constructor either
 * takes the demo identity or runs the selection dialog and takes over its session, then reads from
 * that session where the card sits. showConnection writes the result into the title, header and
 * labels and creates the About dialog. The destructor closes the session again in real mode.
 */
#include "zq5500fp_fc_appfc.h"

#include "zq5500fp_app_about.h"
#include "zq5500fp_app_util.h"
#include "zq5500fp_fc.h"
#include "zq5500fp_fc_select.h"

#include <zq5500.h>

#include <QPushButton>

#include <cstdlib>
#include <memory>

namespace {

constexpr int AttributeTextSize = 256;

// Leaves text untouched unless the call returns exactly VI_SUCCESS; a positive completion code
// counts as a failure too.
bool readTextAttribute(ViSession vi, ViAttr attribute, QString *text)
{
    char buffer[AttributeTextSize] = {};
    if (viGetAttribute(vi, attribute, buffer) != VI_SUCCESS)
        return false;
    *text = zq5500fp_bufferText(buffer, AttributeTextSize);
    return true;
}

} // namespace

zq5500fp_AppFC::zq5500fp_AppFC(zq5500fp_genFC *fc, bool multiSelection, bool startInDemo)
    : d_fc(fc)
{
    if (startInDemo) {
        // No dialog is needed: the window takes the demo-mode identity, card 1 of no session.
        d_demo = 1;
        d_fcNumber[0] = 1;
        d_fcCount = 1;
    } else {
        auto select = std::make_unique<zq5500fp_fcSelect>(fc, multiSelection);
        select->setWindowIcon(windowIcon());
        centerWindow(select.get());
        // A result of 0 ends the process from inside the constructor, before any session is taken
        // over.
        if (select->connectFC() == 0)
            std::exit(0);
        // Everything the window needs is copied out here, because the dialog is destroyed at the
        // end of this branch.
        d_demo = select->demo;
        d_vi = select->session;
        for (int i = 0; i < FcNumberCount; ++i)
            d_fcNumber[i] = select->fcNumber[i];
        d_fcCount = select->fcCount;
    }
    setDemoMode(d_demo != 0);

    QString carrierText;
    QString cardText;
    QString hostName;
    if (d_demo) {
        d_vi = 0;
        d_isLXI = false;
    } else {
        // A session without a VXI slot number belongs to a network (LXI) carrier.
        ViInt16 slot = 0;
        // Only a negative status selects the network branch; a warning still counts as a slot.
        if (viGetAttribute(d_vi, VI_ATTR_SLOT, &slot) < 0) {
            d_isLXI = true;
            // Failed reads are tolerated: the strings stay empty, giving a blank carrier label or
            // a title without a host name.
            readTextAttribute(d_vi, VI_ATTR_TCPIP_DEVICE_NAME, &carrierText);
            readTextAttribute(d_vi, VI_ATTR_TCPIP_HOSTNAME, &hostName);
        } else {
            d_isLXI = false;
            carrierText = tr("Slot %1").arg(slot);
        }
        // With several cards selected, the label names just the first.
        cardText = tr("FC %1").arg(d_fcNumber[0]);
    }

    showConnection(carrierText, cardText, hostName);
}

// The card description is used here but not deleted, so it must outlive the window. Demo mode has
// no session to close.
zq5500fp_AppFC::~zq5500fp_AppFC()
{
    if (!d_demo)
        d_fc->close(d_vi);
}

void zq5500fp_AppFC::closeEvent(QCloseEvent *event)
{
    zq5500fp_app::closeEvent(event);
}

// Needs d_demo and d_isLXI to be set beforehand. It is meant to run once per window: a second call
// would create another About dialog and connect the button to both. Model 7260 gives "Zentrix 7260
// Soft Front Panel", followed by ": " and the host name or by " (demo)".
void zq5500fp_AppFC::showConnection(const QString &carrierText, const QString &cardText, const QString &hostName)
{
    const QString model = d_fc->modelText();
    QString title = zq5500fp_windowTitle(model, tr(" Soft Front Panel"));
    if (!hostName.isEmpty())
        title += QStringLiteral(": ") + hostName;
    // A window that drives no card says so wherever its title shows (task bar, window list).
    if (d_demo)
        title += tr(" (demo)");
    setWindowTitle(title);
    setHeaderText(QStringLiteral("<html>") + zq5500fp_cardName(model) + QStringLiteral("<br>")
                  + QStringLiteral("<font size='2'>") + d_fc->description() + QStringLiteral("</font></html>"));
    setLxiLogo(d_isLXI);
    setCarrierText(carrierText, d_isLXI ? tr("Shows which LXI module is connected to the Soft Front Panel")
                                        : tr("Shows which VXI module is connected to the Soft Front Panel"));
    setCardText(cardText, tr("Shows which function card is connected to the Soft Front Panel"));

    char libRevision[zq5500_REVISION_BUFLEN] = {};
    zq5500_getLibRevision(libRevision);
    // The constructor below reads the buffer as a C string, so the last byte is forced to be a
    // terminator.
    libRevision[sizeof libRevision - 1] = '\0';

    // The temporary byte arrays live until the end of this statement, which is long enough because
    // the dialog copies their text. The window, as parent, owns the dialog.
    aboutDialog = new zq5500fp_About(d_fc->version().toLocal8Bit().constData(),
                                     d_fc->driverRevision().toLocal8Bit().constData(), model.toLocal8Bit().constData(),
                                     d_fc->copyright().toLocal8Bit().constData(), this, libRevision);
    aboutDialog->setWindowIcon(windowIcon());
    connect(aboutButton, &QPushButton::clicked, aboutDialog, &QWidget::show);
}
