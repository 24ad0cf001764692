// The small dialog "Record..." opens first: whether the recording is one CSV file per acquisition
// in a folder or one HDF5 recording file, and when it stops by itself (after a number of
// acquisitions, after a number of minutes; neither unless set), and for one HDF5 file its
// compression (off unless set). The folder or file is asked for next, with the standard dialog.
#ifndef APP_ZQ7260FP_RECORDDIALOG_H
#define APP_ZQ7260FP_RECORDDIALOG_H

#include <QDialog>

class QRadioButton;
class QSpinBox;

class zq7260fp_recordDialog : public QDialog
{
    Q_OBJECT

public:
    explicit zq7260fp_recordDialog(QWidget *parent = nullptr);

    // True when one HDF5 file is chosen.
    bool oneFile() const;
    // 0: no limit.
    int maxAcquisitions() const;
    // In milliseconds; 0: no limit.
    qint64 maxDuration() const;
    // The deflate level of the HDF5 file's volts, 0 (uncompressed, the default) to 9; the box is
    // enabled with the HDF5 file chosen, and its level is kept whichever is chosen, so that it
    // can be remembered. setCompression bounds level to 0..9.
    int compression() const;
    void setCompression(int level);

    QRadioButton *csvButton;  // "One CSV file per acquisition, in a folder"
    QRadioButton *hdf5Button; // "One recording file (HDF5)"
    QSpinBox *acquisitionsBox;
    QSpinBox *minutesBox;
    QSpinBox *compressionBox; // "Compression", 0 shown as "off"
};

#endif // APP_ZQ7260FP_RECORDDIALOG_H
