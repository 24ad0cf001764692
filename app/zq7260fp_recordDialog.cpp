/*
 * Asks how a recording is written and when it stops. The constructor builds the controls and ties
 * the compression box to the HDF5 choice; the other methods translate between the controls and
 * plain values, with 0 standing for no limit or no compression. Nothing is stored beside the
 * controls, so the dialog must still exist when its answers are read.
 */
#include "zq7260fp_recordDialog.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_app_util.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QRadioButton>
#include <QSpinBox>

zq7260fp_recordDialog::zq7260fp_recordDialog(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(zq5500fp_windowTitle(zq5500fp_modelText(), tr(" SFP Record")));
    setModal(true);
    csvButton = new QRadioButton(tr("One CSV file per acquisition, in a folder"), this);
    zq5500fp_setHelp(csvButton, tr("Every completed acquisition is written to a new CSV file in a chosen folder"));
    hdf5Button = new QRadioButton(tr("One recording file (HDF5)"), this);
    zq5500fp_setHelp(hdf5Button, tr("Every completed acquisition is appended to one HDF5 file, which h5py, MATLAB "
                                    "and HDFView read, also while it grows"));
    csvButton->setChecked(true);

    acquisitionsBox = new QSpinBox(this);
    // The special text replaces the lowest value, so 0 reads "no limit", without the suffix. The
    // minutes and the compression work the same way.
    acquisitionsBox->setRange(0, 100000000);
    acquisitionsBox->setSpecialValueText(tr("no limit"));
    acquisitionsBox->setSuffix(tr(" acquisitions"));
    zq5500fp_setHelp(acquisitionsBox, tr("The recording stops after this many acquisitions"));
    minutesBox = new QSpinBox(this);
    minutesBox->setRange(0, 100000);
    minutesBox->setSpecialValueText(tr("no limit"));
    minutesBox->setSuffix(tr(" min"));
    zq5500fp_setHelp(minutesBox, tr("The recording stops after this many minutes"));

    compressionBox = new QSpinBox(this);
    compressionBox->setRange(0, 9);
    compressionBox->setSpecialValueText(tr("off"));
    zq5500fp_setHelp(compressionBox, tr("The deflate level of the HDF5 file's volts, 1 (fastest) to 9 (smallest); off "
                                        "writes them uncompressed, which is faster than compressing"));
    // Matches the CSV choice made above; from here on the toggled signal keeps the two in step.
    compressionBox->setEnabled(false);
    connect(hdf5Button, &QRadioButton::toggled, compressionBox, &QSpinBox::setEnabled);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *form = new QFormLayout(this);
    form->addRow(csvButton);
    form->addRow(hdf5Button);
    form->addRow(tr("Compression"), compressionBox);
    form->addRow(tr("Stop after"), acquisitionsBox);
    form->addRow(tr("or after"), minutesBox);
    form->addRow(buttons);
}

// One button answers for both: radio buttons with the same parent exclude each other.
bool zq7260fp_recordDialog::oneFile() const
{
    return hdf5Button->isChecked();
}

int zq7260fp_recordDialog::maxAcquisitions() const
{
    return acquisitionsBox->value();
}

qint64 zq7260fp_recordDialog::maxDuration() const
{
    // In milliseconds, widened before multiplying: the largest entry, 100000 minutes, gives
    // 6,000,000,000, which a 32-bit int cannot hold.
    return qint64(minutesBox->value()) * 60 * 1000;
}

// Returns the box's level even while CSV is chosen and the box is disabled, so oneFile() decides
// whether it matters.
int zq7260fp_recordDialog::compression() const
{
    return compressionBox->value();
}

void zq7260fp_recordDialog::setCompression(int level)
{
    // Works on the disabled box too, so a level can be set before HDF5 is chosen.
    compressionBox->setValue(qBound(0, level, 9));
}
