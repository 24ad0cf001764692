/*
 * Shows the application's modal message boxes and turns driver statuses into them. The three show
 * functions build a title from the stored model text and run their box through ask, which keeps
 * the count of open boxes. reportStatus looks up the text of a status and picks the box by its
 * sign.
 */
#include "zq5500fp_app_messages.h"

#include "zq5500fp_app_util.h"

#include <zq5500.h>
#include <zq7260.h>

#include <QApplication>
#include <QMessageBox>
#include <QScopedValueRollback>
#include <QWidget>

#include <cstdlib>

namespace {

// A function-local static is built on first use, so the text is usable however early a caller
// needs it.
QString &modelTextStore()
{
    static QString text;
    return text;
}

// Callers only mark the suffix for translation; the lookup happens here, at run time. The suffix
// brings its own leading blank.
QString title(const char *suffix)
{
    return zq5500fp_windowTitle(modelTextStore(), QCoreApplication::translate("zq5500fp_messages", suffix));
}

int openBoxes = 0;

QMessageBox::StandardButton ask(QMessageBox::Icon icon, const QString &boxTitle, const QString &text,
                                QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, boxTitle, text, buttons, QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    // exec runs a nested event loop, from which a timer may open another box: the count then goes
    // 0, 1, 2 and drops back as each box returns.
    const QScopedValueRollback<int> open(openBoxes, openBoxes + 1);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

void zq5500fp_setModelText(const QString &modelText)
{
    modelTextStore() = modelText;
}

QString zq5500fp_modelText()
{
    return modelTextStore();
}

int zq5500fp_openMessageBoxes()
{
    return openBoxes;
}

void showError(const QString &text)
{
    const QMessageBox::StandardButton answer =
        ask(QMessageBox::Critical, title(QT_TRANSLATE_NOOP("zq5500fp_messages", " SFP Error message")),
            text + QCoreApplication::translate("zq5500fp_messages", "\nDo you want to exit?"),
            QMessageBox::Yes | QMessageBox::No);
    // std::exit does not unwind the stack, so destructors of the callers' local objects do not
    // run.
    if (answer == QMessageBox::Yes)
        std::exit(0);
}

void showWarning(const QString &text)
{
    ask(QMessageBox::Warning, title(QT_TRANSLATE_NOOP("zq5500fp_messages", " SFP Warning message")), text,
        QMessageBox::Ok);
}

void showInfo(const QString &text)
{
    ask(QMessageBox::Information, title(QT_TRANSLATE_NOOP("zq5500fp_messages", " SFP Info message")), text,
        QMessageBox::Ok);
}

// The two-argument arg call replaces both marks in one pass, so a percent mark inside callText is
// not expanded again.
void reportStatus(ViStatus status, const char *callText)
{
    if (status == VI_SUCCESS)
        return;
    // The zeroed buffer reads as empty if the driver writes nothing, which leads to the common
    // library's text below.
    char buffer[zq7260_ERROR_MESSAGE_BUFLEN] = {};
    zq7260_error_message(VI_NULL, status, buffer);
    QString text = zq5500fp_bufferText(buffer, sizeof buffer);
    if (text.isEmpty()) {
        // The driver has no text for statuses of the libraries below it: the common library's
        // text is shown instead, as when a card cannot be opened.
        char libraryBuffer[zq5500_ERROR_MESSAGE_BUFLEN] = {};
        zq5500_errorMessage(status, libraryBuffer);
        text = zq5500fp_bufferText(libraryBuffer, sizeof libraryBuffer);
    }
    // The texts are joined, never used as a printf format.
    if (status < 0)
        showError(QCoreApplication::translate("zq5500fp_messages", "%1 failed due to [%2]")
                      .arg(QString::fromLatin1(callText), text));
    else
        showWarning(QCoreApplication::translate("zq5500fp_messages", "Warning: [%1]").arg(text));
}
