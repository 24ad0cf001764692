/*
 * Builds a dialog that shows software and hardware revisions and pages through the cards when
 * there are several. The constructor lays out the fixed texts and an empty hardware box;
 * addHardwareInfo then puts the first card into that box and records each card as a page. next and
 * prev move currentPage and write the stored page into one shared set of labels. Those labels also
 * serve as state: a page added without revisions takes over the ones on display.
 */
#include "zq5500fp_app_about.h"

#include "zq5500fp_app_util.h"

#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The form has no parent yet; the group box that receives it through setLayout becomes its owner.
// Spacing and margins share h, so they grow with the font.
QFormLayout *revisionForm(int h)
{
    auto *form = new QFormLayout;
    form->setHorizontalSpacing(h);
    form->setContentsMargins(h, h, h, h);
    return form;
}

// The Maximum policy makes the size hint the upper limit, so the buttons do not stretch across the
// column.
QPushButton *compactButton(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    return button;
}

} // namespace

zq5500fp_About::zq5500fp_About(const char *panelRev, const char *driverRev, const char *modelText, const char *notice,
                               QWidget *parent, const char *libRev)
    : QDialog(parent)
{
    // The 8-bit texts are all converted into QString copies during construction, so the caller's
    // buffers need to live only until the constructor returns.
    const QString model = QString::fromLocal8Bit(modelText);
    const int h = fontMetrics().height();

    setWindowTitle(tr("About Zentrix %1 Soft Front Panel").arg(model));
    setMinimumSize(380, 300);
    resize(380, 300);
    auto *mainLayout = new QVBoxLayout(this);
    // The dialog always takes exactly its layout's preferred size.
    mainLayout->setSizeConstraint(QLayout::SetFixedSize);

    auto *productLabel = new QLabel(
        tr("<font size='5' bold>Zentrix %1 VXIplug&play Driver<br>Soft Front Panel Application</font>").arg(model));
    productLabel->setAlignment(Qt::AlignCenter);
    mainLayout->addWidget(productLabel);
    auto *noticeLabel = new QLabel(QString::fromLocal8Bit(notice));
    noticeLabel->setAlignment(Qt::AlignCenter);
    mainLayout->addWidget(noticeLabel);
    mainLayout->addSpacing(h);

    auto *row = new QHBoxLayout;
    mainLayout->addLayout(row);

    auto *pictureLabel = new QLabel;
    const QPixmap picture = zq5500fp_picture(QStringLiteral(":/about.png"));
    if (!picture.isNull()) {
        const int rows = pictureRows(h, picture.height());
        const QRect shown = QRect(0, picture.height() - rows, picture.width(), picture.height()) & picture.rect();
        pictureLabel->setPixmap(picture.copy(shown));
    }
    row->addWidget(pictureLabel);

    auto *column = new QVBoxLayout;
    row->addLayout(column);

    auto *softwareBox = new QGroupBox(tr("Software Revisions"));
    softwareForm = revisionForm(h);
    softwareBox->setLayout(softwareForm);
    if (libRev) {
        libRevLabel.setText(QString::fromLocal8Bit(libRev));
        // addRow gives the label member a parent, the group box, although the dialog object itself
        // holds it.
        softwareForm->addRow(tr("Zentrix Common Library:"), &libRevLabel);
    }
    driverRevLabel.setText(QString::fromLocal8Bit(driverRev));
    softwareForm->addRow(tr("Instrument Driver:"), &driverRevLabel);
    panelRevLabel.setText(QString::fromLocal8Bit(panelRev));
    softwareForm->addRow(tr("Soft Front Panel:"), &panelRevLabel);
    column->addWidget(softwareBox);

    auto *hardwareBox = new QGroupBox(tr("Hardware Information"));
    hardwareForm = revisionForm(h);
    hardwareBox->setLayout(hardwareForm);
    column->addWidget(hardwareBox);

    auto *buttons = new QHBoxLayout;
    prevButton = compactButton(tr("< Previous"));
    nextButton = compactButton(tr("Next >"));
    QPushButton *okButton = compactButton(tr("OK"));
    buttons->addWidget(prevButton);
    buttons->addWidget(nextButton);
    buttons->addWidget(okButton);
    column->addLayout(buttons);
    // Both buttons stay hidden until a second card arrives; Previous starts disabled because
    // paging begins at page 0.
    prevButton->hide();
    nextButton->hide();
    prevButton->setEnabled(false);

    connect(nextButton, &QPushButton::clicked, this, &zq5500fp_About::next);
    connect(prevButton, &QPushButton::clicked, this, &zq5500fp_About::prev);
    // OK only hides the dialog, so the pages and the current position are still there at the next
    // show.
    connect(okButton, &QPushButton::clicked, this, &zq5500fp_About::hide);
}

// The label members are destroyed before the QDialog base deletes its child widgets. Each one
// leaves its parent as it goes, so it is not deleted a second time.
zq5500fp_About::~zq5500fp_About() = default;

// The lower bound is applied last and wins over the picture's height: font height 16 with a
// picture 100 high goes from 304 to 100 and then up to 128. The result can therefore exceed the
// picture, and the caller has to clip it.
int zq5500fp_About::pictureRows(int fontHeight, int pictureHeight)
{
    int rows = 19 * fontHeight;
    if (rows > pictureHeight)
        rows = pictureHeight;
    if (rows < 8 * fontHeight)
        rows = 8 * fontHeight;
    return rows;
}

void zq5500fp_About::addHardwareInfo(const QString &serial, const QString &revision, const QString &model,
                                     const QString &driverRev, const QString &panelRev)
{
    // The rows are added only with the first card, as a repeat would insert the same labels again.
    // The empty revisions passed to showPage leave the software rows as the constructor set them.
    if (pages.isEmpty()) {
        hardwareForm->addRow(tr("Device Model:"), &modelLabel);
        hardwareForm->addRow(tr("Revision:"), &revisionLabel);
        hardwareForm->addRow(tr("Serial Number:"), &serialLabel);
        showPage(serial, revision, model, QString(), QString());
    } else if (pages.size() == 1) {
        nextButton->show();
        prevButton->show();
    }

    // A page stores the displayed revision in place of an empty one because showPage skips empty
    // texts: without it, paging back from a card with its own revision would leave that revision
    // standing.
    addedPage.driverRev = driverRev.isEmpty() ? driverRevLabel.text() : driverRev;
    addedPage.panelRev = panelRev.isEmpty() ? panelRevLabel.text() : panelRev;
    addedPage.deviceModel = model;
    addedPage.deviceRevision = revision;
    addedPage.serialNumber = serial;
    pages.append(addedPage);
}

void zq5500fp_About::showPage(const QString &serial, const QString &revision, const QString &model,
                              const QString &driverRev, const QString &panelRev)
{
    if (!driverRev.isEmpty())
        driverRevLabel.setText(driverRev);
    if (!panelRev.isEmpty())
        panelRevLabel.setText(panelRev);
    modelLabel.setText(model);
    revisionLabel.setText(revision);
    serialLabel.setText(serial);
}

void zq5500fp_About::next()
{
    // The buttons keep the page in range; a call from elsewhere past the last page does nothing.
    if (currentPage + 1 >= pages.size())
        return;
    // With two pages, this step goes from 0 to 1, which disables Next and enables Previous; prev
    // mirrors it.
    ++currentPage;
    if (currentPage == pages.size() - 1)
        nextButton->setEnabled(false);
    prevButton->setEnabled(true);
    showCurrentPage();
}

void zq5500fp_About::prev()
{
    if (currentPage <= 0)
        return;
    --currentPage;
    if (currentPage == 0)
        prevButton->setEnabled(false);
    nextButton->setEnabled(true);
    showCurrentPage();
}

void zq5500fp_About::showCurrentPage()
{
    const zq5500fp_hwPage &page = pages.at(currentPage);
    showPage(page.serialNumber, page.deviceRevision, page.deviceModel, page.driverRev, page.panelRev);
}
