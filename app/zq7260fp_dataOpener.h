// Opening saved acquisitions in the panel: "Open Data..." (Ctrl+O) in the data menu, a file
// dropped on the window, or the file named on the command line. A CSV file (the panel's, or
// another program's) is one acquisition; an HDF5 recording lists its acquisitions, stepped through
// with PgUp and PgDn or the slider below the plot. The panel shows the acquisition opened
// (zq7260fp_App::showAcquisition) until the next acquisition of the card starts, which closes
// the recording and takes the plot back to live data; each acquisition shown stays in the
// history (zq7260fp_historyControls::addToHistory). "Use File as Reference..." reads a file in the
// same way and pins its (first) acquisition as the reference.
#ifndef APP_ZQ7260FP_DATAOPENER_H
#define APP_ZQ7260FP_DATAOPENER_H

#include <QObject>
#include <QString>

#include <memory>

class QAction;
class QEvent;
class QLabel;
class QSlider;
class QWidget;
class zq7260fp_App;
class zq7260fp_hdf5Reader;

class zq7260fp_dataOpener : public QObject
{
    Q_OBJECT

public:
    explicit zq7260fp_dataOpener(zq7260fp_App *panel);
    ~zq7260fp_dataOpener() override;

    QAction *openAction;      // "Open Data...", Ctrl+O on the whole window
    QAction *referenceAction; // "Use File as Reference..."
    QAction *previousAction;  // PgUp: the recording's acquisition before
    QAction *nextAction;      // PgDn: the one after
    QWidget *browser;         // below the plot while a recording with acquisitions is open:
    QLabel *browserLabel;     // "Acquisition 3 of 12"
    QSlider *slider;          // 1 .. the acquisitions

    // Opens the file at path and shows its (first) acquisition; false with error (naming the file
    // and the line or the path in it) when it cannot. An HDF5 file is told by its signature or
    // its suffix .h5 or .hdf5, anything else is read as CSV.
    bool open(const QString &path, QString *error);
    // As open, and a failure is shown in a warning box.
    bool openFile(const QString &path);
    // Asks for a file with the standard dialog and opens it.
    void askAndOpen();
    // Reads the file at path as open does (an HDF5 recording's first acquisition) and pins it as
    // the reference, named by the file; false with error, open's message, when it cannot. The
    // plot keeps what it shows.
    bool useAsReference(const QString &path, QString *error);
    // Asks for a file with the standard dialog and pins it; a failure is shown in a warning box.
    void askAndUseAsReference();

    // The recording open, or none; its acquisitions and the one shown (from 0).
    bool hasRecording() const;
    int acquisitions() const;
    int current() const { return m_current; }
    // Shows acquisition index of the recording; false (a warning shown) when it cannot be read.
    bool showAcquisition(int index);
    // Closes the recording: the panel is back with the card.
    void close();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateBrowser();
    // The standard dialog's file to open (title after the model's), or empty.
    QString askFile(const QString &title);
    // The one file of a drag, or empty.
    static QString draggedFile(const QEvent *event);

    zq7260fp_App *m_panel;
    std::unique_ptr<zq7260fp_hdf5Reader> m_recording;
    int m_current = -1;
};

#endif // APP_ZQ7260FP_DATAOPENER_H
