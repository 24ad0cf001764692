// The connection workflow: ask how to connect, search or take a typed address, open the card.
#include "zq5500fp_fc_select.h"

#include "zq5500fp_app_messages.h"
#include "zq5500fp_app_util.h"
#include "zq5500fp_fc.h"
#include "zq5500fp_fc_enteraddress.h"

#include <zq5500.h>

#include <QList>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

namespace {

enum class Choice { AutoFind, Demo, EnterAddress, Cancel };

QString bufferText(const char *buffer, int size)
{
    return QString::fromLocal8Bit(buffer, int(qstrnlen(buffer, uint(size))));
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
    const QString title = QStringLiteral("Zentrix ") + model + QStringLiteral(" SFP: Select Function Card");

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
        Choice choice = Choice::Cancel;
        if (clicked == autoFindButton)
            choice = Choice::AutoFind;
        else if (clicked == demoButton)
            choice = Choice::Demo;
        else if (clicked == enterButton)
            choice = Choice::EnterAddress;

        if (choice == Choice::AutoFind) {
            const int found = autoFind();
            if (found >= 2) {
                if (exec() != QDialog::Accepted)
                    return 0;
            } else if (found == 1) {
                fcCount = 1; // the search has stored the card
            } else {
                QMessageBox none(QMessageBox::Question, title,
                                 tr("No %1 Function Card found on your system.").arg(model), QMessageBox::NoButton,
                                 this);
                QPushButton *const tryAgain = none.addButton(tr("Try Again"), QMessageBox::ActionRole);
                QPushButton *const noneDemo = none.addButton(tr("Run In Demo Mode"), QMessageBox::ActionRole);
                none.addButton(tr("Cancel"), QMessageBox::ActionRole);
                none.setDefaultButton(tryAgain);
                none.exec();
                if (none.clickedButton() == tryAgain)
                    continue;
                if (none.clickedButton() != noneDemo)
                    return 0;
                choice = Choice::Demo;
            }
        } else if (choice == Choice::EnterAddress) {
            enterAddress.loadDescriptors();
            if (enterAddress.exec() != QDialog::Accepted)
                continue;
            bool accepted = true;
            for (;;) {
                QStringList descriptors;
                QList<int> numbers;
                enterAddress.saveDescriptors(&descriptors, &numbers);
                if (entriesValid(descriptors, numbers)) {
                    descriptor = descriptors.join(QLatin1Char(','));
                    for (int i = 0; i < descriptors.size() && i < FcNumberCount; ++i)
                        fcNumber[i] = ViInt16(numbers.at(i));
                    fcCount = descriptors.size();
                    break;
                }
                enterAddress.loadDescriptors();
                if (enterAddress.exec() != QDialog::Accepted) {
                    accepted = false;
                    break;
                }
            }
            if (!accepted)
                continue;
        } else if (choice == Choice::Cancel) {
            return 0;
        }

        if (choice == Choice::Demo) {
            demo = 1;
            fcNumber[0] = 1;
            descriptor = QStringLiteral("VXI0::1::INSTR");
            fcCount = 1;
            return 1;
        }

        // Open the card. A descriptor that Latin-1 cannot carry would reach the driver altered,
        // so it is refused as an invalid resource name instead.
        const QByteArray latin1 = descriptor.toLatin1();
        ViStatus status = VI_ERROR_INV_RSRC_NAME;
        if (QString::fromLatin1(latin1) == descriptor)
            status = fc->open(latin1.constData(), fcNumber, 1, 1, &session);
        if (status == VI_SUCCESS)
            return 1;

        QString errorText = fc->errorText(status);
        if (errorText.isEmpty()) {
            char buffer[zq5500_ERROR_MESSAGE_BUFLEN] = {};
            zq5500_errorMessage(status, buffer);
            errorText = bufferText(buffer, int(sizeof buffer));
        }
        const QString message = fcCount > 1
            ? tr("At least one selected %1 Function Card is unavailable.\nError: %2").arg(model, errorText)
            : tr("Selected %1 Function Card is unavailable.\nError: %2").arg(model, errorText);
        QMessageBox failure(QMessageBox::Question, title, message, QMessageBox::NoButton, this);
        QPushButton *const tryAgain = failure.addButton(tr("Try Again"), QMessageBox::ActionRole);
        failure.addButton(tr("Cancel"), QMessageBox::ActionRole);
        failure.setDefaultButton(tryAgain);
        failure.exec();
        if (failure.clickedButton() != tryAgain)
            return 0;
    }
}
