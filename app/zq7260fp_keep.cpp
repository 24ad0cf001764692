// The card panel's side of keeping acquisitions: the data controls placed in the control row, and
// the repeat going on from one completion to the next start.
#include "zq7260fp.h"

#include "zq7260fp_datacontrols.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>

void zq7260fp_App::buildDataControls(QHBoxLayout *controlRow, QBoxLayout *daqControl)
{
    dataCtl = new zq7260fp_dataControls(this, plot);
    daqControl->addWidget(dataCtl->repeatBox);
    daqControl->addWidget(dataCtl->recordBox);
    controlRow->addWidget(dataCtl->dataBox);
}

void zq7260fp_App::continueRepeat()
{
    // A box opened while the completion was handled runs its own event loop, in which the user
    // may have released the button: then the repeat ends here.
    if (startContButton->isChecked() && daqState == 0)
        startContDAQ();
    else
        releaseControls();
}
