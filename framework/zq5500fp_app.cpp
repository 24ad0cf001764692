/*
 * Builds the window frame around a panel: a header row on top, and below it an empty work area
 * beside a control strip. The constructor lays out the frame and then sets layoutDone, after which
 * setLayout() fills the work area instead of the window. The setters then change the texts,
 * pictures and indicators of the finished frame, and closing the window asks the user first.
 */
#include "zq5500fp_app.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_app_util.h"
#include "zq5500fp_led.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QWhatsThis>

namespace {

// The whole application uses the Plastique look; Fusion stands in when its plugin is missing.
void installFamilyStyle()
{
    // Installing a style re-polishes every widget of the application; a second panel window
    // finds the look already in place.
    const QString current = QApplication::style()->objectName();
    if (current.compare(QLatin1String("plastique"), Qt::CaseInsensitive) == 0)
        return;
    QStyle *style = QStyleFactory::create(QStringLiteral("Plastique"));
    if (!style)
        style = QStyleFactory::create(QStringLiteral("Fusion"));
    // The application takes ownership of the style. If neither could be created, the current style
    // stays.
    if (style)
        QApplication::setStyle(style);
}

// The label starts without a parent; adding it to a layout already installed on the window gives
// it one.
QLabel *pictureLabel(const QString &path)
{
    auto *label = new QLabel;
    label->setPixmap(zq5500fp_picture(path));
    return label;
}

} // namespace

zq5500fp_app::zq5500fp_app()
    : QWidget(nullptr, Qt::Window)
{
    // Comes before the child widgets are made, so that they start out under the chosen style.
    installFamilyStyle();

    layoutDone = false;
    aboutDialog = nullptr;

    const int h = fontMetrics().height();
    // Spacing follows the font, with the half rounded down: a height of 17 gives 8.
    const int h2 = h >> 1;

    auto *mainLayout = new QVBoxLayout;
    auto *headerRow = new QHBoxLayout;
    auto *body = new QHBoxLayout;
    controlStrip = new QVBoxLayout;
    auto *activeBoxLayout = new QVBoxLayout;
    mainLayout->setSpacing(h);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(0);
    body->setSpacing(h);
    body->setContentsMargins(h2, 0, 0, h2);
    controlStrip->setSpacing(h2);
    controlStrip->setContentsMargins(0, 0, h2, h2);
    activeBoxLayout->setSpacing(h);

    mainLayout->addLayout(headerRow);
    mainLayout->addLayout(body);
    workArea = new QWidget;
    body->addWidget(workArea);
    body->addLayout(controlStrip);
    setLayout(mainLayout); // still the window's own layout: layoutDone is false

    setWindowIcon(zq5500fp_windowIcon());

    buildHeader(headerRow);
    buildControlStrip(activeBoxLayout);

    // From here on a panel's setLayout() call reaches workArea. This must stay after the frame's
    // own call above.
    layoutDone = true;
    // Keeps the window from being made smaller than its contents need, also when these change
    // later.
    mainLayout->setSizeConstraint(QLayout::SetMinimumSize);
    centerWindow(this);
}

void zq5500fp_app::buildHeader(QHBoxLayout *headerRow)
{
    headerRow->addWidget(pictureLabel(QStringLiteral(":/tarvex-logo.bmp")));

    headerLabel = new QLabel;
    headerLabel->setStyleSheet(QStringLiteral("QLabel { background-color: #1a2c5e; color: #ffffff; font: bold 20px}"));
    headerLabel->setAlignment(Qt::AlignCenter);
    // The title takes the width left over by the pictures and the demo label.
    headerLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    headerRow->addWidget(headerLabel);

    // On the header's own background, so that it reads as part of the header, in a colour of its
    // own: the panel drives no card.
    demoLabel = new QLabel(tr("DEMO"));
    demoLabel->setStyleSheet(
        QStringLiteral("QLabel { background-color: #1a2c5e; color: #ffc000; font: bold 20px; padding: 0px 12px }"));
    demoLabel->setAlignment(Qt::AlignCenter);
    demoLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
    zq5500fp_setHelp(demoLabel, tr("The panel runs in demo mode: no card is connected, and the acquisition "
                                   "state, counts and data are simulated."));
    // A hidden widget takes no room in the layout, so the title fills this place until
    // setDemoMode(true).
    demoLabel->setVisible(false);
    headerRow->addWidget(demoLabel);

    carrierLogo = pictureLabel(QStringLiteral(":/vxi-logo.bmp"));
    headerRow->addWidget(carrierLogo);
}

// Hides QWidget::setLayout(), which is not virtual: a call through a QWidget pointer goes past
// this switch to the window, where Qt refuses a second layout.
void zq5500fp_app::setLayout(QLayout *layout)
{
    if (layoutDone)
        workArea->setLayout(layout);
    else
        QWidget::setLayout(layout);
}

// Label and button appear and vanish together. Showing them also resizes the window; hiding them
// leaves the size as it is.
void zq5500fp_app::showAutoscale(bool show)
{
    autoscaleLabel->setVisible(show);
    autoscaleButton->setVisible(show);
    if (show)
        resize(800, 600);
}

void zq5500fp_app::setDemoMode(bool demo)
{
    activeLed->setValue(demo ? 0 : 1);
    demoLabel->setVisible(demo);
}

void zq5500fp_app::setHeaderText(const QString &text)
{
    headerLabel->setText(text);
}

// Works one way: true swaps the picture, false leaves whichever is there.
void zq5500fp_app::setLxiLogo(bool lxi)
{
    if (lxi)
        carrierLogo->setPixmap(zq5500fp_picture(QStringLiteral(":/lxi-logo.bmp")));
}

void zq5500fp_app::setCarrierText(const QString &text, const QString &whatsThis)
{
    carrierLabel->setText(text);
    // An empty help text keeps the earlier one, so a caller can change the label alone.
    if (!whatsThis.isEmpty())
        carrierLabel->setWhatsThis(whatsThis);
}

void zq5500fp_app::setCardText(const QString &text, const QString &whatsThis)
{
    cardLabel->setText(text);
    if (!whatsThis.isEmpty())
        cardLabel->setWhatsThis(whatsThis);
}

void zq5500fp_app::enterWIT()
{
    QWhatsThis::enterWhatsThisMode();
}

// exec() waits here for the answer, and the window stays open unless it is Yes; dismissing the box
// with Escape counts as No.
void zq5500fp_app::closeEvent(QCloseEvent *event)
{
    QMessageBox box(QMessageBox::Question, zq5500fp_windowTitle(zq5500fp_modelText(), tr(" SFP")),
                    tr("Do you really want to exit?"), QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    if (box.exec() == QMessageBox::Yes)
        event->accept();
    else
        event->ignore();
}
