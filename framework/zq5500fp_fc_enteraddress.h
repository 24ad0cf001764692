// The descriptor entry dialog: the user types the carrier's VISA descriptor and picks the function
// card number. The last five descriptors of each row and the chosen numbers are remembered per
// card model in the stored-descriptor file.
#ifndef FRAMEWORK_ZQ5500FP_FC_ENTERADDRESS_H
#define FRAMEWORK_ZQ5500FP_FC_ENTERADDRESS_H

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class zq5500fp_genFC;

// One row of the dialog: a descriptor box and a card-number box.
class zq5500fp_fcEnterAddressFc : public QWidget
{
    Q_OBJECT

public:
    explicit zq5500fp_fcEnterAddressFc(QWidget *parent = nullptr);

    QComboBox *descriptorBox; // editable; the remembered descriptors, most recent first
    QComboBox *fcNumberBox;   // "Select", "FC 1" ... "FC 8": the index is the card number
};

// What the stored-descriptor file holds for one card model, as the dialog shows it.
struct zq5500fp_storedDescriptors
{
    static constexpr int RowCount = 8;
    static constexpr int HistoryLength = 5;

    QStringList descriptors[RowCount]; // items of each row's descriptor box, most recent first
    int fcNumber[RowCount] = {};       // index of each row's card-number box, 0 ... 8
    int countIndex = 0;                // index of the count box, 0 ... 7
};

// Reads the section group of the INI file at iniPath for the first rows rows. Whatever the file
// holds, the result is within the ranges above; a missing or unreadable file reads as defaults.
zq5500fp_storedDescriptors zq5500fp_readStoredDescriptors(const QString &iniPath, const QString &group, int rows);

// The stored-descriptor file: <base>/Tarvex/DefaultInstrDescr.ini. The base is ALLUSERSPROFILE
// when it is set and not empty, otherwise c:\vxipnp on Windows and the user's data folder
// (~/.local/share) elsewhere.
QString zq5500fp_storedDescriptorsPath();

class zq5500fp_fcEnterAddress : public QDialog
{
    Q_OBJECT

public:
    static constexpr int RowCount = zq5500fp_storedDescriptors::RowCount;

    explicit zq5500fp_fcEnterAddress(zq5500fp_genFC *fc);
    ~zq5500fp_fcEnterAddress() override;

    // Fills the rows and the count from the stored-descriptor file.
    void loadDescriptors();
    // Writes the rows to the stored-descriptor file and returns, for each row in use, its
    // descriptor text and its card-number index (0: none chosen), in row order. The lists are
    // filled even when the file cannot be written.
    void saveDescriptors(QStringList *descriptors, QList<int> *fcNumbers);

    zq5500fp_fcEnterAddressFc *rows[RowCount]; // row 1 always; rows 2 to 8 in multi-card mode
    QString group;                             // settings section: the model text
    QString iniPath;
    QComboBox *countBox; // "1" ... "8": rows in use (multi-card mode only)

private slots:
    void countChanged();

private:
    void enableRows();
};

#endif // FRAMEWORK_ZQ5500FP_FC_ENTERADDRESS_H
