// The front-end dialog: gain, filter and open-thermocouple detection written to the card at every
// change and read back, and the calibration behind a wait window.
#include "zq7260fp_feConfigWidget.h"

#include "zq7260fp_card.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_app_util.h"
#include "zq5500fp_binSwitch.h"
#include "zq5500fp_fc_appfc.h"

#include <zq5500.h>
#include <zq7260.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

// Without a parent the session is 0 and the demo flag 1, so the dialog works without touching a
// card. m_card is built from d_vi, so d_vi must stay declared before it.
zq7260fp_feConfigWidget::zq7260fp_feConfigWidget(zq5500fp_AppFC *parent)
    : QDialog(parent, Qt::WindowFlags())
    , d_vi(parent ? parent->instrumentSession() : 0)
    , d_demo(parent ? int(parent->isDemo()) : 1)
    , m_card(d_vi, [](ViStatus status, const char *callText) { reportStatus(status, callText); })
{
    setModal(true);

    auto *grid = new QGridLayout(this);
    grid->setSizeConstraint(QLayout::SetMinimumSize);
    grid->setVerticalSpacing(10);

    gain = new QComboBox(this);
    zq5500fp_setHelp(gain, tr("Selects the Gain for the input signal\nPossible values are from 1 to 800"));
    // The position in the list is the value exchanged with the card: setConfig writes the index,
    // not the factor, and getConfig selects by it. The order of gainFactors therefore matters, as
    // does that of filterNames below.
    for (const int factor : zq7260fp_card::gainFactors)
        gain->addItem(tr("   %1").arg(factor));
    grid->addWidget(new QLabel(tr("Gain"), this), 0, 0, Qt::AlignRight);
    grid->addWidget(gain, 0, 1);

    filt = new QComboBox(this);
    zq5500fp_setHelp(filt, tr("Selects the Filter for the input signal"));
    for (const char *filter : zq7260fp_card::filterNames)
        filt->addItem(tr(filter));
    grid->addWidget(new QLabel(tr("Filter"), this), 0, 4, Qt::AlignRight);
    grid->addWidget(filt, 0, 5);

    otd = new zq5500fp_binSwitch("On", "Off", 0);
    zq5500fp_setHelp(otd, tr("Switch On and Off the Open\n Thermocouple Detection circuitry"));
    auto *otdLabel = new QLabel(tr("Open Thermocouple\nDetection"), this);
    otdLabel->setAlignment(Qt::AlignCenter);
    grid->addWidget(otdLabel, 1, 0, 1, 3, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(otd, 1, 4, 1, 3, Qt::AlignLeft);

    // Taken after the detection row, whose switch starts at column 4 and spans 3, so this is 7 and
    // the rows below stretch across the whole grid.
    const int columns = grid->columnCount();
    auto *calibrateButton = new QPushButton(tr("Calibrate"), this);
    zq5500fp_setHelp(calibrateButton, tr("Perform calibration of ADC board for current\nfilter and gain settings."));
    calibrateButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // In a dialog, push buttons are auto-default and Enter can press one; turned off here and on
    // Close, so that Enter does not start a calibration.
    calibrateButton->setAutoDefault(false);
    grid->addWidget(calibrateButton, 2, 0, 1, columns, Qt::AlignHCenter);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Rows 0 to 2 are in use, so the line goes to row 3 and the Close button to row 4.
    const int lineRow = grid->rowCount();
    grid->addWidget(line, lineRow, 0, 1, columns);

    auto *closeButton = new QPushButton(tr("Close"), this);
    closeButton->setFocusPolicy(Qt::StrongFocus);
    zq5500fp_setHelp(closeButton, tr("Closes Window"));
    closeButton->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    closeButton->setAutoDefault(false);
    grid->addWidget(closeButton, lineRow + 1, 0, 1, columns, Qt::AlignHCenter);

    // Hides the dialog without destroying it, so it can be shown again with its controls as they
    // were.
    connect(closeButton, &QPushButton::clicked, this, &QWidget::hide);
    // activated is emitted for a choice by the user, not for setCurrentIndex, so the combo updates
    // in getConfig do not write to the card again.
    connect(gain, QOverload<int>::of(&QComboBox::activated), this, &zq7260fp_feConfigWidget::setConfig);
    connect(filt, QOverload<int>::of(&QComboBox::activated), this, &zq7260fp_feConfigWidget::setConfig);
    connect(otd, &zq5500fp_binSwitch::valueChanged, this, &zq7260fp_feConfigWidget::setConfig);
    connect(calibrateButton, &QPushButton::clicked, this, &zq7260fp_feConfigWidget::calibrate);
}

void zq7260fp_feConfigWidget::setConfig()
{
    if (d_demo)
        return;
    // The three settings go out together whichever control changed. Reading back afterwards makes
    // the controls show what the card holds, also when the write failed.
    m_card.writeFrontEnd(gain->currentIndex(), filt->currentIndex(), otd->value());
    getConfig();
}

void zq7260fp_feConfigWidget::getConfig()
{
    if (d_demo)
        return;
    // The outputs are preset to what the controls show; after a read that is not taken the
    // controls keep it.
    int d_gain = gain->currentIndex();
    int d_filt = filt->currentIndex();
    int d_otd = otd->value();
    // The text names the driver call for the error report, so it should be kept in step with the
    // call.
    if (!m_card.readFrontEnd(&d_gain, &d_filt, &d_otd, "zq7260_getFEconf(d_vi, &d_gain, &d_filt, &d_otd)"))
        return;
    // An index the combo has no entry for leaves the entry shown; the switch keeps any value
    // within 0 and 1 itself.
    if (d_gain >= 0 && d_gain < gain->count())
        gain->setCurrentIndex(d_gain);
    if (d_filt >= 0 && d_filt < filt->count())
        filt->setCurrentIndex(d_filt);
    otd->setValue(d_otd);
}

void zq7260fp_feConfigWidget::calibrate()
{
    // The pointer destroys the window when the method ends; with only the parent as owner, one
    // would pile up at each calibration.
    auto wait = std::make_unique<QDialog>(this);
    wait->setWindowTitle(zq5500fp_windowTitle(QStringLiteral("7260"), tr(" SFP calibration")));
    wait->setWindowIcon(windowIcon());
    wait->setCursor(Qt::BusyCursor);
    // Modal, so that clicks handled by processEvents cannot reach the dialog behind and start a
    // second calibration.
    wait->setModal(true);
    auto *layout = new QVBoxLayout(wait.get());
    layout->addWidget(new QLabel(tr("Calibration in progress, please wait..."), wait.get()));

    centerWindow(wait.get());
    // show returns at once where exec would wait for the window to close, so the calibration can
    // run below it.
    wait->show();
    QCoreApplication::processEvents();
    wait->repaint();

    // Let the window be drawn before the card keeps the event loop waiting.
    zq5500_delay(1.0);
    QCoreApplication::processEvents();

    // The demo only waits. With a card the driver call blocks this thread, and the window is not
    // redrawn until it returns.
    if (d_demo)
        zq5500_delay(4000.0);
    else
        reportStatus(zq7260_calibrate(d_vi), "zq7260_calibrate(d_vi)");

    wait->hide();
    wait->unsetCursor();
    // Emitted in demo mode too and whatever status the driver returned, so a receiver cannot take
    // it as proof of success.
    emit calibrated();
}
