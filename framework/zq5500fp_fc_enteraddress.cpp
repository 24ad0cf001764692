/*
 * Shows the descriptor rows of a card model and keeps their contents in an INI file between runs.
 * Reading and writing share the same two key builders, so both sides agree on where a value lives.
 * The constructor only builds empty rows; loadDescriptors() must run before the user sees stored
 * values, and saveDescriptors() collects the final entries. Values from the file are forced into
 * the boxes' ranges while they are read, so the dialog can use them as indexes directly. A null
 * entry in rows ends every walk over the rows.
 */
#include "zq5500fp_fc_enteraddress.h"

#include "zq5500fp_app_util.h"
#include "zq5500fp_fc.h"
#include "zq5500fp_fc_storedsettings.h"

#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QVariant>

static const char *const defaultDescriptor = "TCPIP::192.168.2.100::INSTR";

// Row and place both count from 1, so the newest descriptor of the second row is "2.1.Descriptor".
static QString descriptorKey(int row, int place)
{
    return QStringLiteral("%1.%2.Descriptor").arg(row).arg(place);
}

static QString fcNumberKey(int row)
{
    return QStringLiteral("%1.FC_Number").arg(row);
}

// A value as text. An unquoted value with commas comes back from the INI reader as a list; it
// is taken as the one text it was written as.
static QString textValue(const QVariant &value)
{
    // toString() on a list of several texts gives an empty string, which would make the entry look
    // missing.
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

// An integer value, or fallback when the text is not a number.
static int intValue(const QVariant &value, int fallback)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? number : fallback;
}

QString zq5500fp_storedDescriptorsPath()
{
    QString base = qEnvironmentVariable("ALLUSERSPROFILE");
    // An unset variable also comes back as an empty string, so one test covers both cases.
    if (base.isEmpty()) {
#ifdef Q_OS_WIN
        base = QStringLiteral("c:\\vxipnp");
#else
        // The per-user data folder a desktop program writes (~/.local/share): the system-wide
        // data folders of other systems are not writable by an ordinary user.
        base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (base.isEmpty())
            base = QDir::homePath();
#endif
    }
    return QDir::toNativeSeparators(QDir(base).filePath(QStringLiteral("Tarvex/DefaultInstrDescr.ini")));
}

// The rows as value(key, fallback) gives them, cut to the ranges of the boxes.
template<typename Value>
static zq5500fp_storedDescriptors readRows(int rowCount, const Value &value)
{
    // Rows past rowCount keep the struct's defaults: an empty history and card number 0.
    zq5500fp_storedDescriptors stored;
    for (int n = 1; n <= rowCount; ++n) {
        QStringList &items = stored.descriptors[n - 1];
        // Empty places are skipped, so later entries move up: "A", "", "C" gives the items A, C.
        // Only place 1 of row 1 has a substitute; if it is empty while place 2 holds B, the items
        // are the default descriptor, then B.
        for (int k = 1; k <= zq5500fp_storedDescriptors::HistoryLength; ++k) {
            const QString text = textValue(value(descriptorKey(n, k), QVariant()));
            if (!text.isEmpty())
                items.append(text);
            else if (n == 1 && k == 1)
                items.append(QLatin1String(defaultDescriptor));
        }
        // A number outside the box's items shows "Select".
        const int number = intValue(value(fcNumberKey(n), 0), 0);
        stored.fcNumber[n - 1] = (number >= 0 && number <= 8) ? number : 0;
    }
    // The file holds a count from 1, the box an index from 0: a stored 3 becomes index 2. A stored
    // 0 or 9 gives -1 or 8, both outside the box, and falls back to index 0, one row in use.
    const int countIndex = intValue(value(QStringLiteral("FC_Count"), 1), 1) - 1;
    stored.countIndex = (countIndex >= 0 && countIndex < zq5500fp_storedDescriptors::RowCount) ? countIndex : 0;
    return stored;
}

zq5500fp_storedDescriptors zq5500fp_readStoredDescriptors(const QString &iniPath, const QString &group, int rows)
{
    // The struct has fixed arrays of RowCount entries, so a request for 12 rows is cut to 8 and a
    // negative one to none.
    const int rowCount = qBound(0, rows, zq5500fp_storedDescriptors::RowCount);
    const zq5500fp_storedSettings stored(iniPath);
    // These states are logged but do not end the read; the rows are still built, with the
    // fallbacks standing in for values that are not there.
    if (stored.state() == zq5500fp_storedFile::Refused || stored.state() == zq5500fp_storedFile::Unreadable)
        qWarning("%s is not read: %s", qPrintable(QDir::toNativeSeparators(iniPath)), qPrintable(stored.reason()));
    const QString prefix = group + QLatin1Char('/');
    // Capturing by reference is sound because readRows() calls the lambda only before it returns,
    // while stored and prefix still exist.
    return readRows(rowCount, [&stored, &prefix](const QString &key, const QVariant &fallback) {
        return stored.value(prefix + key, fallback);
    });
}

zq5500fp_fcEnterAddressFc::zq5500fp_fcEnterAddressFc(QWidget *parent)
    : QWidget(parent)
    , descriptorBox(new QComboBox(this))
    , fcNumberBox(new QComboBox(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *descriptorRow = new QHBoxLayout;
    descriptorRow->addWidget(new QLabel(tr("Instrument Descriptor:"), this));
    descriptorBox->setEditable(true);
    // The width follows the font: a font 16 pixels high gives at least 320 pixels.
    descriptorBox->setMinimumWidth(20 * fontMetrics().height());
    descriptorBox->setToolTip(
        tr("Enter the Instrument descriptor for the Function Card you want to connect to.<br>Examples:<br>"
           "<b>VXI0::1::INSTR</b> - VXI mainframe 0, Module with Logical Address 1<br>"
           "<b>TCPIP::192.168.2.60::INSTR</b> - Network Instrument with IP Address 192.168.2.60"));
    descriptorRow->addWidget(descriptorBox);
    layout->addLayout(descriptorRow);

    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(new QLabel(tr("Function Card Number:"), this));
    // "Select" must stay the first item. It makes the index equal the card number, which is what
    // gets stored and returned, and index 0 mean that none is chosen.
    fcNumberBox->addItem(tr("Select"));
    for (int i = 1; i <= 8; ++i)
        fcNumberBox->addItem(tr("FC %1").arg(i));
    fcNumberBox->setToolTip(tr("Select the Function Card Number"));
    numberRow->addWidget(fcNumberBox);
    numberRow->addStretch();
    layout->addLayout(numberRow);
}

// A null fc is accepted and gives an empty model text, hence the single-row form. Initialising
// rows() to null matters, because the row loops stop at the first null entry.
zq5500fp_fcEnterAddress::zq5500fp_fcEnterAddress(zq5500fp_genFC *fc)
    : QDialog(nullptr)
    , rows()
    , countBox(new QComboBox(this))
{
    const QString model = fc ? fc->modelText() : QString();
    const bool multiCard = model == QLatin1String("5860") || model == QLatin1String("5912");

    iniPath = zq5500fp_storedDescriptorsPath();
    group = model;

    setWindowTitle(zq5500fp_windowTitle(model, multiCard ? tr(" SFP: Enter Addresses of Function Cards")
                                                         : tr(" SFP: Enter Function Card Address")));
    setWindowIcon(zq5500fp_windowIcon());

    // The first item added becomes the current one, so the count is 1 even in single-card mode,
    // where the box is hidden but still read.
    for (int i = 1; i <= RowCount; ++i)
        countBox->addItem(QStringLiteral("%1").arg(i));

    auto *bottom = new QHBoxLayout;
    if (multiCard) {
        bottom->addWidget(new QLabel(tr("Count: "), this));
        bottom->addWidget(countBox);
    } else {
        countBox->hide();
    }
    bottom->addStretch();
    auto *okButton = new QPushButton(QStringLiteral("OK"), this);
    auto *cancelButton = new QPushButton(tr("Cancel"), this);
    // Buttons in a dialog are auto-default unless told otherwise; with the focus on Cancel, Return
    // would then reject instead of pressing OK.
    okButton->setAutoDefault(false);
    cancelButton->setAutoDefault(false);
    // Return accepts the dialog from its fields, as in any dialog with an OK button.
    okButton->setDefault(true);
    bottom->addWidget(okButton);
    bottom->addWidget(cancelButton);
    connect(okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    for (int i = 0; i < RowCount; ++i) {
        if (!multiCard && i > 0)
            continue;
        rows[i] = new zq5500fp_fcEnterAddressFc(this);
        layout->addWidget(rows[i]);
        layout->addSpacing(10);
    }
    layout->addLayout(bottom);

    // Connected only after the box and the rows are filled, so building the dialog does not
    // trigger the slot.
    connect(countBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &zq5500fp_fcEnterAddress::countChanged);
    // Nothing has signalled a count yet, so the first state is set by hand: row 1 enabled, the
    // others disabled.
    enableRows();
    adjustSize();
}

zq5500fp_fcEnterAddress::~zq5500fp_fcEnterAddress() = default;

void zq5500fp_fcEnterAddress::enableRows()
{
    const int inUse = countBox->currentIndex() + 1;
    for (int j = 0; j < RowCount && rows[j]; ++j)
        rows[j]->setEnabled(j < inUse);
}

void zq5500fp_fcEnterAddress::countChanged()
{
    enableRows();
    adjustSize();
}

void zq5500fp_fcEnterAddress::loadDescriptors()
{
    // The rows are created without gaps from the front, so the first null entry gives their
    // number: 1 or RowCount.
    int existing = 0;
    while (existing < RowCount && rows[existing])
        ++existing;

    const zq5500fp_storedDescriptors stored = zq5500fp_readStoredDescriptors(iniPath, group, existing);
    for (int j = 0; j < existing; ++j) {
        // Clearing first lets a repeated load replace the items instead of adding to them. Index
        // -1 leaves a row without history blank.
        rows[j]->descriptorBox->clear();
        rows[j]->descriptorBox->addItems(stored.descriptors[j]);
        rows[j]->descriptorBox->setCurrentIndex(stored.descriptors[j].isEmpty() ? -1 : 0);
        rows[j]->fcNumberBox->setCurrentIndex(stored.fcNumber[j]);
    }
    // If this changes the index, countChanged() runs and enables the matching rows.
    countBox->setCurrentIndex(stored.countIndex);
}

void zq5500fp_fcEnterAddress::saveDescriptors(QStringList *descriptors, QList<int> *fcNumbers)
{
    QStringList descriptorList;
    QList<int> numberList;
    zq5500fp_storedSettings::Values values; // what the group is to hold, in writing order

    const QString prefix = group + QLatin1Char('/');
    const int inUse = countBox->currentIndex() + 1;
    // Every existing row is stored, but only those within the count are returned. With a count of
    // 3 in multi-card mode, rows 4 to 8 keep their history in the file and stay out of both lists.
    for (int n = 1; n <= RowCount && rows[n - 1]; ++n) {
        const zq5500fp_fcEnterAddressFc *row = rows[n - 1];
        const QString current = row->descriptorBox->currentText();

        // Most recent first, every descriptor once.
        QStringList history(current);
        // With A, B, C in the box and B as the current text, the history becomes B, A, C. The
        // current text goes first even when it is empty.
        for (int i = 0; i < row->descriptorBox->count(); ++i) {
            const QString item = row->descriptorBox->itemText(i);
            if (!history.contains(item))
                history.append(item);
        }
        // All five places are written, the unused ones as empty text, so that a shorter history
        // overwrites older entries. A sixth descriptor is dropped.
        for (int k = 1; k <= zq5500fp_storedDescriptors::HistoryLength; ++k)
            values.append({prefix + descriptorKey(n, k), k <= history.size() ? history.at(k - 1) : QString()});

        const int number = row->fcNumberBox->currentIndex();
        values.append({prefix + fcNumberKey(n), number});
        if (n - 1 < inUse) {
            descriptorList.append(current);
            numberList.append(number);
        }
    }
    values.append({prefix + QStringLiteral("FC_Count"), inUse});

    // A file that cannot be written leaves the entries in use, only not remembered.
    QString error;
    if (!zq5500fp_storedSettings::store(iniPath, values, &error))
        qWarning("The entered descriptors are not remembered: %s", qPrintable(error));

    // Either pointer may be null when the caller does not want that list; otherwise its old
    // contents are replaced.
    if (descriptors)
        *descriptors = descriptorList;
    if (fcNumbers)
        *fcNumbers = numberList;
}
