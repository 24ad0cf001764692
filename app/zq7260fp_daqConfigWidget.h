// The data-acquisition configuration dialog: channels, scans, input trigger, scan interval,
// conversion time and voltage reference, read from the card and written back to it.
#ifndef APP_ZQ7260FP_DAQCONFIGWIDGET_H
#define APP_ZQ7260FP_DAQCONFIGWIDGET_H

#include "zq7260fp_card.h"
#include "zq7260fp_cardSession.h"

#include <visa.h>

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QSpinBox;
class zq5500fp_AppFC;
class zq5500fp_digitCtrl;
struct zq7260_instrEnv;

class zq7260fp_daqConfigWidget : public QDialog
{
    Q_OBJECT

public:
    static constexpr int ChannelCount = zq7260fp_card::ChannelCount; // ids 0..23 inputs, 24 ground, 25 reference
    static constexpr int GroundChannel = zq7260fp_card::GroundChannel;
    static constexpr int VrefChannel = zq7260fp_card::VrefChannel;
    static constexpr int FilterCount = zq7260fp_card::FilterCount;
    static constexpr int VrefTableSize = 20;
    static constexpr int MaxFifoSize = 16382;

    // "Ch 1".."Ch 24", "Gnd", "Vref", indexed by channel id: the card's own table.
    static constexpr const char *const *channelNames = zq7260fp_card::channelNames;
    // The conversion time preset for each front-end filter index, in seconds.
    static const double convTimeTable[FilterCount];
    // The selectable reference voltages; the main window replaces them from the card.
    static double vrefTable[VrefTableSize];
    static ViInt32 vrefCount;

    // Copies the session and the demo flag of parent, then reads the card.
    explicit zq7260fp_daqConfigWidget(zq5500fp_AppFC *parent);

    // Read by the acquisition: the selected channel ids in ascending order.
    int selCount = 0;
    int selList[ChannelCount] = {};

    QSpinBox *scans;
    QComboBox *itri;
    zq5500fp_digitCtrl *freq;
    QLabel *freqLabel;
    zq5500fp_digitCtrl *adel;
    QComboBox *vrefCombo;

public slots:
    void selAllCh();
    void clrAllCh();
    void updateFreq();
    void setItri(int itri);
    void setAdel(int filt);
    void adelChanged(double value);
    void setConfig();
    void getConfig();
    void setFreqStep(double value);
    void closeSlot();
    // Escape and the title bar's close button close the dialog as Close does, so that the card
    // takes what the dialog shows.
    void reject() override;

private:
    // The FIFO size to work with from the query's status and answer.
    static int usableFifoSize(ViStatus status, ViInt32 size);
    // vrefCount within the table's room.
    static int usableVrefCount();
    // The vrefTable index of volts: the entry shown (index shown) or else the first that holds
    // volts exactly, else the first near it, else usableVrefCount().
    static int vrefIndex(double volts, int shown);

    // The parts of the constructor, in the order it calls them.
    void readFifoSize();
    void addChannelGrid(QGridLayout *grid);
    void addTimingGroup(QGridLayout *grid);
    void addReferenceGroup(QGridLayout *grid);
    void addCloseRow(QGridLayout *grid);

    ViUInt32 boxPattern() const;
    void rebuildSelection();
    void setScansMaximum(int channels);

    // The texts beside scans and freq: the limit a number of scans was brought down to, the scan
    // rate with the time the acquisition takes, and a raise of the interval by the channel rule.
    QString scansLimitText() const;
    QString timingText() const;
    void updateNotes();
    void scansClamped();

    ViSession d_vi;
    int d_demo;
    zq7260fp_cardSession m_card; // the driver calls on d_vi, each reported
    int d_fifoSize = MaxFifoSize;
    QCheckBox *channelBoxes[ChannelCount];
    double d_freqMin;              // the scan interval's present minimum
    int d_freqNesting = 0;         // setFreqStep calls on the stack
    QLabel *d_scansNote = nullptr; // beside scans
    QLabel *d_freqNote = nullptr;  // beside freq
    int d_scansChannels = 1;       // the channels the scans maximum was set for
    bool d_scansClamped = false;   // scans was brought down to its maximum since the user last chose fewer
    int d_raiseChannels = -1;      // the channels the channel rule last raised the interval for; -1: not raised
    bool d_raising = false;        // the channel rule is raising the interval
};

#endif // APP_ZQ7260FP_DAQCONFIGWIDGET_H
