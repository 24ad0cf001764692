// The connection workflow: ask how to connect, search or take a typed address, open the card.
#include "zq5500fp_fc_select.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_app_util.h"
#include "zq5500fp_fc.h"
#include "zq5500fp_fc_enteraddress.h"
#include "zq5500fp_fc_opener.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QList>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <limits>

namespace {

// An open that takes longer than this shows that the panel is connecting; a quicker one shows
// nothing but the busy cursor.
constexpr int ConnectingBoxDelayMs = 300;

// The small modal box shown while a slow open runs. Escape or the title-bar button gives the
// open up: the workflow asks again how to connect, and the open runs on by itself.
class ConnectingBox : public QProgressDialog
{
public:
    ConnectingBox(const QString &title, const QString &descriptor)
    {
        setWindowTitle(title);
        setWindowIcon(zq5500fp_windowIcon());
        setLabelText(zq5500fp_fcSelect::tr("Connecting to %1...").arg(descriptor));
        setCancelButton(nullptr);
        setRange(0, 0);
        setMinimumDuration(std::numeric_limits<int>::max()); // shown by the caller's timer only
        setWindowModality(Qt::ApplicationModal);
        setToolTip(zq5500fp_fcSelect::tr("The panel is opening the card; this can take as long as the network needs. "
                                         "Escape stops waiting."));
        setWhatsThis(zq5500fp_fcSelect::tr("The panel is opening a session on the card at this descriptor. "
                                           "The box closes by itself when the card answers or the open fails. "
                                           "Escape or the title-bar button stops waiting and asks again how to "
                                           "connect; a session the card still gives is closed at once."));
    }
};

// Shows the busy cursor for as long as it lives.
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

// Opens the card on a thread of its own while this thread keeps the window system answered:
// the busy cursor at once, the connecting box when the open takes longer than a moment. False
// when the user gave up waiting; the open then closes the session it gets by itself.
bool openWhileShowing(const QString &title, zq5500fp_genFC *fc, const QString &descriptor, const ViInt16 *fcNumbers,
                      zq5500fp_fcOpener::Outcome *outcome)
{
    const BusyCursor busy;
    QEventLoop loop;
    ConnectingBox box(title, descriptor);
    bool gaveUp = false;
    const auto stopWaiting = [&]() {
        gaveUp = true;
        loop.quit();
    };
    QObject::connect(&box, &QDialog::rejected, &loop, stopWaiting);
    QObject::connect(&box, &QProgressDialog::canceled, &loop, stopWaiting);
    QTimer delay;
    delay.setSingleShot(true);
    QObject::connect(&delay, &QTimer::timeout, &box, &QWidget::show);
    delay.start(ConnectingBoxDelayMs);

    zq5500fp_fcOpener opener(fc, descriptor, fcNumbers, &loop);
    while (!opener.finished() && !gaveUp)
        loop.exec();
    // An open that returned while the user gave up counts as returned.
    if (gaveUp && opener.giveUp())
        return false;
    *outcome = opener.outcome();
    return true;
}

// The entries of the address dialog are valid when every row in use has a descriptor and a card
// number; otherwise the user is told what is missing.
bool entriesValid(const QStringList &descriptors, const QList<int> &numbers)
{
    if (descriptors.isEmpty() || numbers.isEmpty() || descriptors.size() != numbers.size()) {
        showWarning(QObject::tr("Please enter at least one resource descriptor and select the Function Card number."));
        return false;
    }
    for (int i = 0; i < descriptors.size(); ++i) {
        if (descriptors.at(i).isEmpty() || numbers.at(i) == 0) {
            if (descriptors.size() > 1)
                showWarning(QObject::tr("Please enter the resource descriptors and select the Function Card numbers."));
            else
                showWarning(QObject::tr("Please enter the resource descriptor and select the Function Card number."));
            return false;
        }
    }
    return true;
}

} // namespace

int zq5500fp_fcSelect::connectFC()
{
    zq5500fp_fcEnterAddress enterAddress(fc);
    const QString model = fc->modelText();
    const QString title = zq5500fp_windowTitle(model, tr(" SFP: Select Function Card"));

    QMessageBox question(QMessageBox::Question, title, tr("How to connect to %1 Function Card?").arg(model),
                         QMessageBox::NoButton, nullptr);
    question.setWindowIcon(zq5500fp_windowIcon());
    QPushButton *const autoFindButton = question.addButton(tr("Auto Find"), QMessageBox::ActionRole);
    QPushButton *const demoButton = question.addButton(tr("Run In Demo Mode"), QMessageBox::ActionRole);
    QPushButton *const enterButton = question.addButton(tr("Enter Address"), QMessageBox::ActionRole);
    QPushButton *const cancelButton = question.addButton(QMessageBox::Cancel);
    question.setEscapeButton(cancelButton);

    for (;;) {
        question.setDefaultButton(autoFindButton);
        question.exec();
        const QAbstractButton *const clicked = question.clickedButton();
        ConnectStep step = ConnectStep::Cancel;
        if (clicked == autoFindButton)
            step = findCards(title);
        else if (clicked == demoButton)
            step = ConnectStep::Demo;
        else if (clicked == enterButton)
            step = takeEnteredAddresses(&enterAddress);
        if (step == ConnectStep::Open)
            step = openChosenCards(title);

        switch (step) {
        case ConnectStep::Demo:
            enterDemoMode();
            return 1;
        case ConnectStep::Connected:
            return 1;
        case ConnectStep::Cancel:
            return 0;
        case ConnectStep::Ask:
        case ConnectStep::Open:
            break;
        }
    }
}

zq5500fp_fcSelect::ConnectStep zq5500fp_fcSelect::findCards(const QString &title)
{
    const int found = autoFind();
    if (found >= 2)
        return exec() == QDialog::Accepted ? ConnectStep::Open : ConnectStep::Cancel;
    if (found == 1) {
        fcCount = 1; // the search has stored the card
        return ConnectStep::Open;
    }
    QMessageBox none(QMessageBox::Question, title, tr("No %1 Function Card found on your system.").arg(fc->modelText()),
                     QMessageBox::NoButton, this);
    // When the search could not run at all, say why: a broken simulated-system file, for one.
    if (!searchError().isEmpty()) {
        none.setInformativeText(tr("Error: %1").arg(searchError()));
        // The line quotes the file, which may hold anything: it is shown as plain text.
        if (auto *label = none.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
            label->setTextFormat(Qt::PlainText);
    }
    QPushButton *const tryAgain = none.addButton(tr("Try Again"), QMessageBox::ActionRole);
    QPushButton *const noneDemo = none.addButton(tr("Run In Demo Mode"), QMessageBox::ActionRole);
    none.addButton(tr("Cancel"), QMessageBox::ActionRole);
    none.setDefaultButton(tryAgain);
    none.exec();
    if (none.clickedButton() == tryAgain)
        return ConnectStep::Ask;
    return none.clickedButton() == noneDemo ? ConnectStep::Demo : ConnectStep::Cancel;
}

zq5500fp_fcSelect::ConnectStep zq5500fp_fcSelect::takeEnteredAddresses(zq5500fp_fcEnterAddress *enterAddress)
{
    // The dialog comes back until its entries are valid or the user leaves it.
    for (;;) {
        enterAddress->loadDescriptors();
        if (enterAddress->exec() != QDialog::Accepted)
            return ConnectStep::Ask;
        QStringList descriptors;
        QList<int> numbers;
        enterAddress->saveDescriptors(&descriptors, &numbers);
        if (entriesValid(descriptors, numbers)) {
            descriptor = descriptors.join(QLatin1Char(','));
            for (int i = 0; i < descriptors.size() && i < FcNumberCount; ++i)
                fcNumber[i] = ViInt16(numbers.at(i));
            fcCount = descriptors.size();
            return ConnectStep::Open;
        }
    }
}

zq5500fp_fcSelect::ConnectStep zq5500fp_fcSelect::openChosenCards(const QString &title)
{
    zq5500fp_fcOpener::Outcome opened;
    if (!openWhileShowing(title, fc, descriptor, fcNumber, &opened))
        return ConnectStep::Ask;
    session = opened.session;
    if (opened.status == VI_SUCCESS)
        return ConnectStep::Connected;

    const QString model = fc->modelText();
    const QString message =
        fcCount > 1
            ? tr("At least one selected %1 Function Card is unavailable.\nError: %2").arg(model, opened.errorText)
            : tr("Selected %1 Function Card is unavailable.\nError: %2").arg(model, opened.errorText);
    QMessageBox failure(QMessageBox::Question, title, message, QMessageBox::NoButton, this);
    QPushButton *const tryAgain = failure.addButton(tr("Try Again"), QMessageBox::ActionRole);
    failure.addButton(tr("Cancel"), QMessageBox::ActionRole);
    failure.setDefaultButton(tryAgain);
    failure.exec();
    return failure.clickedButton() == tryAgain ? ConnectStep::Ask : ConnectStep::Cancel;
}

void zq5500fp_fcSelect::enterDemoMode()
{
    demo = 1;
    fcNumber[0] = 1;
    descriptor = QStringLiteral("VXI0::1::INSTR");
    fcCount = 1;
}
