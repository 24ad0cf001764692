// The panel's About dialog: product line, notice, picture, software revisions and one page of
// hardware information per function card, with paging buttons when there is more than one card.
#ifndef FRAMEWORK_ZQ5500FP_APP_ABOUT_H
#define FRAMEWORK_ZQ5500FP_APP_ABOUT_H

#include "zq5500fp_app_hwpage.h"

#include <QDialog>
#include <QLabel>
#include <QList>
#include <QString>

class QFormLayout;
class QPushButton;

class zq5500fp_About : public QDialog
{
    Q_OBJECT

public:
    // The texts are 8-bit strings in the local encoding; libRev may be null, and then the
    // "Zentrix Common Library:" row is left out.
    zq5500fp_About(const char *panelRev, const char *driverRev, const char *modelText, const char *notice,
                   QWidget *parent = nullptr, const char *libRev = nullptr);
    ~zq5500fp_About() override;

    // Appends one hardware page. An empty driverRev or panelRev keeps the revision shown at
    // that moment for the page.
    void addHardwareInfo(const QString &serial, const QString &revision, const QString &model, const QString &driverRev,
                         const QString &panelRev);
    // Shows a page; the software rows change only for revisions that are not empty.
    void showPage(const QString &serial, const QString &revision, const QString &model, const QString &driverRev,
                  const QString &panelRev);

    // The height of the bottom part of the About picture that is shown for font height h.
    static int pictureRows(int fontHeight, int pictureHeight);

public slots:
    void next();
    void prev();

private:
    void showCurrentPage();

    int currentPage = 0;
    QFormLayout *softwareForm;
    QFormLayout *hardwareForm;
    QLabel libRevLabel;
    QLabel driverRevLabel;
    QLabel panelRevLabel;
    QLabel modelLabel;
    QLabel revisionLabel;
    QLabel serialLabel;
    QPushButton *nextButton;
    QPushButton *prevButton;
    zq5500fp_hwPage addedPage; // scratch record of addHardwareInfo
    QList<zq5500fp_hwPage> pages;
};

#endif // FRAMEWORK_ZQ5500FP_APP_ABOUT_H
