// The card panel's side of keeping acquisitions: the data controls placed in the control row, and
// the repeat going on from one completion to the next start.
#include "zq7260fp.h"

#include "zq7260fp_acquisitionControl.h"
#include "zq7260fp_dataControls.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QBoxLayout>
#include <QGridLayout>
#include <QPushButton>

void zq7260fp_App::buildDataControls(QGridLayout *config, QBoxLayout *daqControl)
{
    dataCtl = new zq7260fp_dataControls(this, plot);
    config->addWidget(dataCtl->saveButton, 1, 0, 1, 2);
    daqControl->addWidget(dataCtl->repeatBox);
    daqControl->addWidget(dataCtl->recordBox);
    // Below the switch, as wide as the column and wrapped there, so that the row keeps its width.
    daqControl->addWidget(dataCtl->recordStatus);
}

// A closing panel records nothing more; the files still to be written are written first, or let
// go when the user says so.
void zq7260fp_App::closeEvent(QCloseEvent *event)
{
    zq5500fp_AppFC::closeEvent(event);
    if (event->isAccepted())
        dataCtl->finishRecording();
}

void zq7260fp_App::continueRepeat()
{
    // A box opened while the completion was handled runs its own event loop, in which the user
    // may have released the button: then the repeat ends here.
    if (startContButton->isChecked() && !m_acquisition->isRunning())
        startContDAQ();
    else
        releaseControls();
}
