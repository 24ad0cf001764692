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

const char StartSingleHelp[] = "Starts the Single-Shot Data Acquisition";
const char BreakSingleHelp[] = "Breaks the Single-Shot Data Acquisition";
const char StartContHelp[] = "<html>Starts the repetitive data acquisition (or continuous data acquisition, "
                             "when file storage option is turned on)</html>";
const char StopContHelp[] = "Stops the Data Acquisition process";

QLabel *centredLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QPushButton *iconButton(const QIcon &icon)
{
    auto *button = new QPushButton;
    button->setIcon(icon);
    button->setCheckable(true);
    return button;
}

} // namespace

void zq5500fp_app::buildControlStrip(QVBoxLayout *activeBoxLayout)
{
    auto *activeBox = new QGroupBox;
    activeBox->setLayout(activeBoxLayout);
    // Magenta asks for a dark lamp in the window background colour.
    activeLed = new zq5500fp_led(QStringLiteral("Active"), Qt::green, Qt::magenta);
    activeLed->setWhatsThis(QStringLiteral("Green light means that the Soft Front Panel works\nin Real (not Demo) mode."));
    activeBoxLayout->addWidget(activeLed);
    carrierLabel = new QLabel;
    activeBoxLayout->addWidget(carrierLabel);
    cardLabel = new QLabel;
    activeBoxLayout->addWidget(cardLabel);
    controlStrip->addWidget(activeBox);

    controlStrip->addStretch();

    // Checked states are set before the connections, so nothing is emitted at start.
    autoscaleLabel = centredLabel(QStringLiteral("Autoscale"));
    autoscaleButton = new QPushButton(QStringLiteral("ON"));
    autoscaleButton->setCheckable(true);
    autoscaleButton->setChecked(true);
    zq5500fp_setHelp(autoscaleButton, QStringLiteral("Enables/disables plot autorescale feature"));
    connect(autoscaleButton, &QPushButton::toggled, this, &zq5500fp_app::autoscaleToggledSlot);
    controlStrip->addWidget(autoscaleLabel);
    controlStrip->addWidget(autoscaleButton);
    autoscaleLabel->hide();
    autoscaleButton->hide();

    controlStrip->addStretch();

    identLabel = centredLabel(QStringLiteral("Identify"));
    identButton = new QPushButton(QStringLiteral("OFF"));
    identButton->setCheckable(true);
    identButton->setChecked(false);
    zq5500fp_setHelp(identButton, QStringLiteral("Enables/disables visual identification mechanism"));
    connect(identButton, &QPushButton::toggled, this, &zq5500fp_app::identToggledSlot);
    controlStrip->addWidget(identLabel);
    controlStrip->addWidget(identButton);
    identLabel->hide();
    identButton->hide();

    controlStrip->addStretch();

    startIcon = QIcon(zq5500fp_picture(QStringLiteral(":/start.png")));
    startContIcon = QIcon(zq5500fp_picture(QStringLiteral(":/startcont.png")));
    stopIcon = QIcon(zq5500fp_picture(QStringLiteral(":/stop.png")));
    startButton = iconButton(startIcon);
    zq5500fp_setHelp(startButton, QStringLiteral("Starts the single-shot data acquisition"));
    connect(startButton, &QPushButton::toggled, this, &zq5500fp_app::startToggledSlot);
    startContButton = iconButton(startContIcon);
    zq5500fp_setHelp(startContButton, QString::fromLatin1(StartContHelp));
    connect(startContButton, &QPushButton::toggled, this, &zq5500fp_app::startContToggledSlot);
    controlStrip->addWidget(startButton);
    controlStrip->addWidget(startContButton);
    startButton->hide();
    startContButton->hide();

    controlStrip->addStretch();

    resetButton = new QPushButton(QStringLiteral("Reset Device"));
    connect(resetButton, &QPushButton::clicked, this, &zq5500fp_app::resetPressed);
    controlStrip->addWidget(resetButton);

    controlStrip->addStretch();

    const QPixmap helpPicture = zq5500fp_picture(QStringLiteral(":/help.png"));
    helpButton = new QPushButton;
    helpButton->setIcon(QIcon(helpPicture));
    helpButton->setIconSize(helpPicture.size());
    helpButton->setWhatsThis(QStringLiteral("Show on-line help for Instrument Soft Front Panel components"));
    connect(helpButton, &QPushButton::clicked, this, &zq5500fp_app::enterWIT);
    controlStrip->addWidget(helpButton);

    aboutButton = new QPushButton(QStringLiteral("About"));
    aboutButton->setWhatsThis(QStringLiteral("Displays \"About\" panel"));
    controlStrip->addWidget(aboutButton);

    closeButton = new QPushButton(QStringLiteral("Close"));
    closeButton->setWhatsThis(QStringLiteral("Close main panel and terminates program"));
    connect(closeButton, &QPushButton::clicked, this, &zq5500fp_app::close);
    controlStrip->addWidget(closeButton);
}

void zq5500fp_app::autoscaleToggledSlot(bool status)
{
    autoscaleButton->setText(status ? QStringLiteral("ON") : QStringLiteral("OFF"));
    emit autoscaleToggled(status);
}

void zq5500fp_app::identToggledSlot(bool status)
{
    identButton->setText(status ? QStringLiteral("ON") : QStringLiteral("OFF"));
    emit identToggled(status);
}

// While one kind of acquisition runs its button is the stop button and the other is disabled;
// after a stop both stay disabled until the derived panel releases them.
void zq5500fp_app::startToggledSlot(bool status)
{
    if (status) {
        startButton->setIcon(stopIcon);
        zq5500fp_setHelp(startButton, QString::fromLatin1(BreakSingleHelp));
        startContButton->setEnabled(false);
        emit startSingle();
    } else {
        startButton->setIcon(startIcon);
        zq5500fp_setHelp(startButton, QString::fromLatin1(StartSingleHelp));
        startButton->setEnabled(false);
        startContButton->setEnabled(false);
        emit breakSingle();
    }
}

void zq5500fp_app::startContToggledSlot(bool status)
{
    if (status) {
        startContButton->setIcon(stopIcon);
        zq5500fp_setHelp(startContButton, QString::fromLatin1(StopContHelp));
        startButton->setEnabled(false);
        emit startCont();
    } else {
        startContButton->setIcon(startContIcon);
        zq5500fp_setHelp(startContButton, QString::fromLatin1(StartContHelp));
        startButton->setEnabled(false);
        startContButton->setEnabled(false);
        emit stopCont();
    }
}

void zq5500fp_app::userBreak()
{
    if (startContButton->isChecked())
        startContButton->toggle();
    if (startButton->isChecked())
        startButton->toggle();
    enableStart();
}

void zq5500fp_app::enableStart()
{
    startButton->setEnabled(true);
    startContButton->setEnabled(true);
}
