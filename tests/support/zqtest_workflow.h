// What the connection tests share: the function-card window opened to the tests, a log of the
// windows shown (with a watchdog for a box nobody answers), simulated systems, and small drivers
// of the connection dialogs.
#ifndef TESTS_SUPPORT_ZQTEST_WORKFLOW_H
#define TESTS_SUPPORT_ZQTEST_WORKFLOW_H

#include "zq5500fp_fc_appfc.h"

#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QLabel;
class QMessageBox;
class QPushButton;
class QTimer;
class zq5500fp_fcEnterAddressFc;
class zq5500fp_fcSelect;
class zq5500fp_genFC;

namespace zqconn {

// The function-card window with the members the tests look at.
class PanelWindow : public zq5500fp_AppFC
{
public:
    explicit PanelWindow(zq5500fp_genFC *fc, bool startInDemo = false)
        : zq5500fp_AppFC(fc, false, startInDemo)
    { }

    using zq5500fp_app::aboutButton;
    using zq5500fp_app::aboutDialog;
    using zq5500fp_app::activeLed;
    using zq5500fp_app::cardLabel;
    using zq5500fp_app::carrierLabel;
    using zq5500fp_app::carrierLogo;
    using zq5500fp_app::demoLabel;
    using zq5500fp_app::headerLabel;
    using zq5500fp_AppFC::d_demo;
    using zq5500fp_AppFC::d_fc;
    using zq5500fp_AppFC::d_fcCount;
    using zq5500fp_AppFC::d_fcNumber;
    using zq5500fp_AppFC::d_isLXI;
    using zq5500fp_AppFC::d_vi;
};

// Records every window that is shown, as "<class>|<title>" (a panel window as "panel window"; a
// message box adds "|<text>" with its line breaks written as \n), and, with echo, prints each
// record to standard output at once (for child processes). A modal box left unanswered for
// longer than a test could take ends the process with a message instead of letting the test
// hang until its time-out.
class WindowLog : public QObject
{
    Q_OBJECT

public:
    explicit WindowLog(bool echo = false, QObject *parent = nullptr);
    ~WindowLog() override;

    QStringList shown;
    bool wasShown(const QString &className) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch();

    bool m_echo;
    QTimer *m_watchdog;
    QPointer<QWidget> m_modal;
    int m_modalTicks = 0;
};

// From here on, ending the process through std::exit is a test failure (exit code 3). The
// workflow's exits are tested in child processes; in the test process itself one would end the
// run with code 0 and hide every later test.
void failOnExit(bool fail);

// ---- Simulated systems (JSON texts for zqsim::loadSystemFromText) ----

QJsonObject vxiCarrier(const QString &descriptor, int slot, const QJsonArray &slotCodes);
// A network carrier; an empty host or device name leaves that attribute out, so reading it fails.
QJsonObject lxiCarrier(const QString &descriptor, const QString &address, const QString &hostName,
                       const QString &deviceName, const QJsonArray &slotCodes);
QJsonObject plainResource(const QString &descriptor);
// The revisions the library and the driver report in every system of these tests.
extern const char LibRevision[];
extern const char DriverRevision[];
QByteArray systemText(const QJsonArray &resources);

// ---- Dialogs ----

// The box's push buttons from left to right, without mnemonics.
QStringList buttonsLeftToRight(QWidget *box);
QPushButton *pushButton(QWidget *box, const QString &text);
// The typed descriptor replaces the box's text (a null text keeps it); the card number is picked
// with the arrow keys.
void fillRow(zq5500fp_fcEnterAddressFc *row, const QString &descriptor, int fcNumber);
// Clicks the tree row of card fcNumber of descriptor; false when there is none.
bool clickCard(zq5500fp_fcSelect *dialog, const QString &descriptor, int fcNumber);
QImage pictureOf(const QLabel *label);

} // namespace zqconn

#endif // TESTS_SUPPORT_ZQTEST_WORKFLOW_H
