// The common main window of the family's soft front panels: a header row with the maker's logo,
// the header text and the carrier logo; an empty work area that the derived panel fills; and the
// control strip with the "Active" lamp, the carrier and card labels, the switches, the acquisition
// buttons, "Reset Device", help, "About" and "Close". The frame does no instrument work: it turns
// button presses into signals and offers setters through which the derived windows fill it in.
#ifndef FRAMEWORK_ZQ5500FP_APP_H
#define FRAMEWORK_ZQ5500FP_APP_H

#include <QIcon>
#include <QString>
#include <QWidget>

class QCloseEvent;
class QHBoxLayout;
class QLabel;
class QLayout;
class QPushButton;
class QVBoxLayout;
class zq5500fp_About;
class zq5500fp_led;

class zq5500fp_app : public QWidget
{
    Q_OBJECT

public:
    zq5500fp_app();

    // Installs a layout: on the window itself while the frame is being built, afterwards on the
    // work area, which is how derived panels put in their content. QWidget::setLayout is not
    // virtual, so this hides it: call it through this class (or a derived one), not through a
    // QWidget pointer, or the layout lands on the window.
    void setLayout(QLayout *layout);

    // Showing the autoscale switch also gives the window the size of a panel with a plot.
    void showAutoscale(bool show);
    // The "Active" lamp is lit in real mode and dark in demo mode, when the header also shows
    // the mark "DEMO" beside its text.
    void setDemoMode(bool demo);
    void setHeaderText(const QString &text); // rich text allowed
    // True replaces the VXI logo by the LXI one; false leaves the logo as it is.
    void setLxiLogo(bool lxi);
    // An empty what's-this keeps the label's previous one.
    void setCarrierText(const QString &text, const QString &whatsThis);
    void setCardText(const QString &text, const QString &whatsThis);

signals:
    void autoscaleToggled(bool status);
    void identToggled(bool status);
    void startSingle();
    void breakSingle();
    void startCont();
    void stopCont();
    void resetPressed();

public slots:
    void enterWIT();
    // An acquisition has ended: uncheck whichever acquisition button runs (emitting its stop
    // signal) and enable both.
    void userBreak();
    void enableStart();

protected:
    // Asks "Do you really want to exit?"; only Yes closes the window.
    void closeEvent(QCloseEvent *event) override;

    // The frame's widgets, for the derived windows.
    QPushButton *helpButton;
    zq5500fp_About *aboutDialog; // set by the function-card window
    QPushButton *aboutButton;
    QWidget *workArea;
    bool layoutDone;
    QLabel *headerLabel;
    QLabel *demoLabel; // "DEMO" in the header, shown in demo mode only
    QLabel *carrierLogo;
    QLabel *carrierLabel;
    QLabel *cardLabel;
    zq5500fp_led *activeLed;
    QPushButton *closeButton;
    QLabel *autoscaleLabel;
    QPushButton *autoscaleButton;
    QVBoxLayout *controlStrip;
    QLabel *identLabel;
    QPushButton *identButton;
    QPushButton *resetButton;
    QPushButton *startButton;
    QPushButton *startContButton;

private slots:
    void autoscaleToggledSlot(bool status);
    void identToggledSlot(bool status);
    void startToggledSlot(bool status);
    void startContToggledSlot(bool status);

private:
    // Each loaded once and handed to the buttons as they toggle: every new QIcon would leave one
    // more pixmap in Qt's pixmap cache behind, so that each acquisition grew the memory in use.
    QIcon startIcon;
    QIcon startContIcon;
    QIcon stopIcon;

    void buildHeader(QHBoxLayout *headerRow);
    void buildControlStrip(QVBoxLayout *activeBoxLayout);
};

#endif // FRAMEWORK_ZQ5500FP_APP_H
