// The control strip of the common panel window and the logic of its buttons and switches.
#include "zq5500fp_app.h"

#include "zq5500fp_app_util.h"
#include "zq5500fp_led.h"

#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These texts are only marked for translation here; tr() looks them up when a slot uses them, by
// which time a translator can be installed.
const char StartSingleHelp[] = QT_TRANSLATE_NOOP("zq5500fp_app", "Starts the Single-Shot Data Acquisition");
const char BreakSingleHelp[] = QT_TRANSLATE_NOOP("zq5500fp_app", "Breaks the Single-Shot Data Acquisition");
const char StartContHelp[] =
    QT_TRANSLATE_NOOP("zq5500fp_app", "<html>Starts the repetitive data acquisition (or continuous data acquisition, "
                                      "when file storage option is turned on)</html>");
const char StopContHelp[] = QT_TRANSLATE_NOOP("zq5500fp_app", "Stops the Data Acquisition process");

QLabel *centredLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Checkable, because the checked state records whether that acquisition runs; the toggled slots do
// the rest.
QPushButton *iconButton(const QIcon &icon)
{
    auto *button = new QPushButton;
    button->setIcon(icon);
    button->setCheckable(true);
    return button;
}

} // namespace

// Fills the strip from top to bottom, so the order of the addWidget calls is the order on screen.
// controlStrip must already exist. The stretches between the groups share out the spare height,
// and the hidden widgets take no room until they are shown.
void zq5500fp_app::buildControlStrip(QVBoxLayout *activeBoxLayout)
{
    auto *activeBox = new QGroupBox;
    activeBox->setLayout(activeBoxLayout);
    // Magenta asks for a dark lamp in the window background colour.
    activeLed = new zq5500fp_led(tr("Active"), Qt::green, Qt::magenta);
    activeLed->setWhatsThis(tr("Green light means that the Soft Front Panel works\nin Real (not Demo) mode."));
    activeBoxLayout->addWidget(activeLed);
    carrierLabel = new QLabel;
    activeBoxLayout->addWidget(carrierLabel);
    cardLabel = new QLabel;
    activeBoxLayout->addWidget(cardLabel);
    controlStrip->addWidget(activeBox);

    controlStrip->addStretch();

    // Checked states are set before the connections, so nothing is emitted at start.
    autoscaleLabel = centredLabel(tr("Autoscale"));
    autoscaleButton = new QPushButton(tr("ON"));
    autoscaleButton->setCheckable(true);
    // The switch starts at ON and no signal reports it, so a listener has to begin with
    // autoscaling on.
    autoscaleButton->setChecked(true);
    zq5500fp_setHelp(autoscaleButton, tr("Enables/disables plot autorescale feature"));
    connect(autoscaleButton, &QPushButton::toggled, this, &zq5500fp_app::autoscaleToggledSlot);
    controlStrip->addWidget(autoscaleLabel);
    controlStrip->addWidget(autoscaleButton);
    autoscaleLabel->hide();
    autoscaleButton->hide();

    controlStrip->addStretch();

    identLabel = centredLabel(tr("Identify"));
    identButton = new QPushButton(tr("OFF"));
    identButton->setCheckable(true);
    identButton->setChecked(false);
    zq5500fp_setHelp(identButton, tr("Enables/disables visual identification mechanism"));
    connect(identButton, &QPushButton::toggled, this, &zq5500fp_app::identToggledSlot);
    controlStrip->addWidget(identLabel);
    controlStrip->addWidget(identButton);
    identLabel->hide();
    identButton->hide();

    controlStrip->addStretch();

    // The icons must be loaded before the buttons are made from them. stopIcon serves both
    // acquisition buttons.
    startIcon = QIcon(zq5500fp_picture(QStringLiteral(":/start.png")));
    startContIcon = QIcon(zq5500fp_picture(QStringLiteral(":/startcont.png")));
    stopIcon = QIcon(zq5500fp_picture(QStringLiteral(":/stop.png")));
    startButton = iconButton(startIcon);
    zq5500fp_setHelp(startButton, tr("Starts the single-shot data acquisition"));
    // Connected to toggled rather than clicked, so that userBreak, which toggles the button from
    // code, takes the same path as a press by the user.
    connect(startButton, &QPushButton::toggled, this, &zq5500fp_app::startToggledSlot);
    startContButton = iconButton(startContIcon);
    zq5500fp_setHelp(startContButton, tr(StartContHelp));
    connect(startContButton, &QPushButton::toggled, this, &zq5500fp_app::startContToggledSlot);
    controlStrip->addWidget(startButton);
    controlStrip->addWidget(startContButton);
    startButton->hide();
    startContButton->hide();

    controlStrip->addStretch();

    resetButton = new QPushButton(tr("Reset Device"));
    // One signal is connected straight to another: the frame passes the press on and does nothing
    // itself.
    connect(resetButton, &QPushButton::clicked, this, &zq5500fp_app::resetPressed);
    controlStrip->addWidget(resetButton);

    controlStrip->addStretch();

    const QPixmap helpPicture = zq5500fp_picture(QStringLiteral(":/help.png"));
    helpButton = new QPushButton;
    helpButton->setIcon(QIcon(helpPicture));
    // Without this the style's default icon size would apply and the picture could be scaled down.
    helpButton->setIconSize(helpPicture.size());
    helpButton->setWhatsThis(tr("Show on-line help for Instrument Soft Front Panel components"));
    connect(helpButton, &QPushButton::clicked, this, &zq5500fp_app::enterWIT);
    controlStrip->addWidget(helpButton);

    aboutButton = new QPushButton(tr("About"));
    aboutButton->setWhatsThis(tr("Displays \"About\" panel"));
    controlStrip->addWidget(aboutButton);

    closeButton = new QPushButton(tr("Close"));
    closeButton->setWhatsThis(tr("Close main panel and terminates program"));
    // close() sends a close event, so this button asks the same exit question as the window's own
    // close control.
    connect(closeButton, &QPushButton::clicked, this, &zq5500fp_app::close);
    controlStrip->addWidget(closeButton);
}

// The caption changes before the signal goes out, so listeners find the switch already showing its
// new state.
void zq5500fp_app::autoscaleToggledSlot(bool status)
{
    autoscaleButton->setText(status ? tr("ON") : tr("OFF"));
    emit autoscaleToggled(status);
}

void zq5500fp_app::identToggledSlot(bool status)
{
    identButton->setText(status ? tr("ON") : tr("OFF"));
    emit identToggled(status);
}

// While one kind of acquisition runs its button is the stop button and the other is disabled;
// after a stop both stay disabled until the derived panel releases them.
void zq5500fp_app::startToggledSlot(bool status)
{
    // On a start the pressed button stays enabled, since the next press on it has to stop the run;
    // only the other one is locked.
    if (status) {
        startButton->setIcon(stopIcon);
        zq5500fp_setHelp(startButton, tr(BreakSingleHelp));
        startContButton->setEnabled(false);
        emit startSingle();
    } else {
        startButton->setIcon(startIcon);
        zq5500fp_setHelp(startButton, tr(StartSingleHelp));
        startButton->setEnabled(false);
        startContButton->setEnabled(false);
        // Emitted last on purpose. A directly connected listener runs inside the emit and may call
        // enableStart at once; if the buttons were disabled after the signal, that release would
        // be undone and both would stay locked.
        emit breakSingle();
    }
}

// Same scheme as startToggledSlot with the roles swapped: a press gives toggled(true), the stop
// icon and startCont; the next press gives toggled(false), both buttons locked and stopCont.
void zq5500fp_app::startContToggledSlot(bool status)
{
    if (status) {
        startContButton->setIcon(stopIcon);
        zq5500fp_setHelp(startContButton, tr(StopContHelp));
        startButton->setEnabled(false);
        emit startCont();
    } else {
        startContButton->setIcon(startContIcon);
        zq5500fp_setHelp(startContButton, tr(StartContHelp));
        startButton->setEnabled(false);
        startContButton->setEnabled(false);
        emit stopCont();
    }
}

// Example with a continuous run: startContButton is checked, so toggling it runs
// startContToggledSlot(false), which restores the icon, disables both buttons and emits stopCont.
// The single-shot button is unchecked and is left alone.
void zq5500fp_app::userBreak()
{
    if (startContButton->isChecked())
        startContButton->toggle();
    if (startButton->isChecked())
        startButton->toggle();
    // Has to follow the toggles, because the slots they trigger disable both buttons. With nothing
    // running, this is the only effect of the call.
    enableStart();
}

// Leaves the checked states and icons untouched. Calling it while an acquisition still runs would
// unlock the other start button, so a run has to be ended first, as userBreak does.
void zq5500fp_app::enableStart()
{
    startButton->setEnabled(true);
    startContButton->setEnabled(true);
}
