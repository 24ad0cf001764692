/*
 * Asks for a width and a height in a modal form of two range-limited spin boxes, whose values
 * pictureSize reads back as a QSize.
 */
#include "zq7260fp_pictureSizeDialog.h"

#include "zq7260fp_picture.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_app_util.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

namespace {

QSpinBox *sideBox(int value, const QString &help, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    // The range has to come before the value: a new spin box stops at 99, so a width of 640 would
    // be cut to 99. A starting size outside MinSide to MaxSide is moved to the nearer limit.
    box->setRange(zq7260fp_picture::MinSide, zq7260fp_picture::MaxSide);
    box->setValue(value);
    box->setSuffix(zq7260fp_pictureSizeDialog::tr(" px"));
    zq5500fp_setHelp(box, help);
    return box;
}

} // namespace

zq7260fp_pictureSizeDialog::zq7260fp_pictureSizeDialog(const QSize &size, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(zq5500fp_windowTitle(zq5500fp_modelText(), tr(" SFP Picture Size")));
    setModal(true);
    widthBox =
        sideBox(size.width(), tr("Width of the picture in pixels; it starts at the plot's width on screen"), this);
    heightBox =
        sideBox(size.height(), tr("Height of the picture in pixels; it starts at the plot's height on screen"), this);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *form = new QFormLayout(this);
    form->addRow(tr("Width"), widthBox);
    form->addRow(tr("Height"), heightBox);
    form->addRow(buttons);
}

QSize zq7260fp_pictureSizeDialog::pictureSize() const
{
    // Cancel does not reset the boxes, so the dialog's result alone tells whether this size was
    // accepted.
    return QSize(widthBox->value(), heightBox->value());
}
