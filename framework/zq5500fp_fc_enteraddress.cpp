#include "zq5500fp_fc_enteraddress.h"

#include "zq5500fp_app_util.h"
#include "zq5500fp_fc.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPair>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QVariant>

static const char *const defaultDescriptor = "TCPIP::192.168.2.100::INSTR";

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

// Whether the INI reader would make an object of a value of the file from its serialised form
// ("@Variant(...)" or "@DateTime(...)"). No panel writes such values; in a corrupt file they can
// claim more memory than there is, and the reader then fails in ways its caller cannot catch. So
// such a file is not given to the reader at all: it reads as the defaults and is not written.
// The escapes of the whole text are decoded as the reader decodes those of a value, so that an
// escaped form is found too; the text outside the values only makes the test stricter.
static int digitValue(char c, int base)
{
    int value = 99;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value < base ? value : -1;
}

static bool holdsSerialisedValues(const QString &iniPath)
{
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly))
        return false; // missing or unreadable: the reader finds nothing either
    const QByteArray text = file.readAll();
    QString decoded;
    decoded.reserve(text.size());
    const int n = text.size();
    for (int i = 0; i < n;) {
        const char c = text.at(i++);
        if (c == '"')
            continue; // quotes only delimit
        if (c != '\\') {
            decoded += QLatin1Char(c);
            continue;
        }
        if (i >= n)
            break;
        const char e = text.at(i++);
        switch (e) {
        case 'a': decoded += QLatin1Char('\a'); break;
        case 'b': decoded += QLatin1Char('\b'); break;
        case 'f': decoded += QLatin1Char('\f'); break;
        case 'n': decoded += QLatin1Char('\n'); break;
        case 'r': decoded += QLatin1Char('\r'); break;
        case 't': decoded += QLatin1Char('\t'); break;
        case 'v': decoded += QLatin1Char('\v'); break;
        case '"':
        case '?':
        case '\'':
        case '\\':
            decoded += QLatin1Char(e);
            break;
        case '\n':
        case '\r':
            // A continued line: the line end is dropped.
            if (i < n && (text.at(i) == '\n' || text.at(i) == '\r') && text.at(i) != e)
                ++i;
            break;
        default: {
            // Hexadecimal ("\x" and at least one digit) or octal digits, as many as follow; the
            // character is their low 16 bits. Any other escaped character is dropped.
            const int base = e == 'x' ? 16 : digitValue(e, 8) >= 0 ? 8 : 0;
            if (base == 0 || (base == 16 && (i >= n || digitValue(text.at(i), 16) < 0)))
                break;
            quint32 value = base == 8 ? quint32(digitValue(e, 8)) : 0;
            while (i < n && digitValue(text.at(i), base) >= 0)
                value = value * quint32(base) + quint32(digitValue(text.at(i++), base));
            decoded += QChar(ushort(value & 0xFFFF));
            break;
        }
        }
    }
    return decoded.contains(QLatin1String("@Variant(")) || decoded.contains(QLatin1String("@DateTime("));
}

// The rows as value(key, fallback) gives them, cut to the ranges of the boxes.
template <typename Value>
static zq5500fp_storedDescriptors readRows(int rowCount, const Value &value)
{
    zq5500fp_storedDescriptors stored;
    for (int n = 1; n <= rowCount; ++n) {
        QStringList &items = stored.descriptors[n - 1];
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
    const int countIndex = intValue(value(QStringLiteral("FC_Count"), 1), 1) - 1;
    stored.countIndex = (countIndex >= 0 && countIndex < zq5500fp_storedDescriptors::RowCount) ? countIndex : 0;
    return stored;
}

zq5500fp_storedDescriptors zq5500fp_readStoredDescriptors(const QString &iniPath, const QString &group, int rows)
{
    const int rowCount = qBound(0, rows, zq5500fp_storedDescriptors::RowCount);
    if (holdsSerialisedValues(iniPath))
        return readRows(rowCount, [](const QString &, const QVariant &fallback) { return fallback; });
    QSettings settings(iniPath, QSettings::IniFormat);
    settings.beginGroup(group);
    return readRows(rowCount, [&settings](const QString &key, const QVariant &fallback) {
        return settings.value(key, fallback);
    });
}

zq5500fp_fcEnterAddressFc::zq5500fp_fcEnterAddressFc(QWidget *parent)
    : QWidget(parent), descriptorBox(new QComboBox(this)), fcNumberBox(new QComboBox(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *descriptorRow = new QHBoxLayout;
    descriptorRow->addWidget(new QLabel(QStringLiteral("Instrument Descriptor:"), this));
    descriptorBox->setEditable(true);
    descriptorBox->setMinimumWidth(20 * fontMetrics().height());
    descriptorBox->setToolTip(QStringLiteral(
        "Enter the Instrument descriptor for the Function Card you want to connect to.<br>Examples:<br>"
        "<b>VXI0::1::INSTR</b> - VXI mainframe 0, Module with Logical Address 1<br>"
        "<b>TCPIP::192.168.2.60::INSTR</b> - Network Instrument with IP Address 192.168.2.60"));
    descriptorRow->addWidget(descriptorBox);
    layout->addLayout(descriptorRow);

    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(new QLabel(QStringLiteral("Function Card Number:"), this));
    fcNumberBox->addItem(QStringLiteral("Select"));
    for (int i = 1; i <= 8; ++i)
        fcNumberBox->addItem(QStringLiteral("FC %1").arg(i));
    fcNumberBox->setToolTip(QStringLiteral("Select the Function Card Number"));
    numberRow->addWidget(fcNumberBox);
    numberRow->addStretch();
    layout->addLayout(numberRow);
}

zq5500fp_fcEnterAddress::zq5500fp_fcEnterAddress(zq5500fp_genFC *fc)
    : QDialog(nullptr), rows(), countBox(new QComboBox(this))
{
    const QString model = fc ? fc->modelText() : QString();
    const bool multiCard = model == QLatin1String("5860") || model == QLatin1String("5912");

    iniPath = zq5500fp_storedDescriptorsPath();
    group = model;

    setWindowTitle(QStringLiteral("Zentrix ") + model
                   + (multiCard ? QStringLiteral(" SFP: Enter Addresses of Function Cards")
                                : QStringLiteral(" SFP: Enter Function Card Address")));
    setWindowIcon(zq5500fp_windowIcon());

    for (int i = 1; i <= RowCount; ++i)
        countBox->addItem(QStringLiteral("%1").arg(i));

    auto *bottom = new QHBoxLayout;
    if (multiCard) {
        bottom->addWidget(new QLabel(QStringLiteral("Count: "), this));
        bottom->addWidget(countBox);
    } else {
        countBox->hide();
    }
    bottom->addStretch();
    auto *okButton = new QPushButton(QStringLiteral("OK"), this);
    auto *cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    okButton->setAutoDefault(false);
    cancelButton->setAutoDefault(false);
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

    connect(countBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &zq5500fp_fcEnterAddress::countChanged);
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
    int existing = 0;
    while (existing < RowCount && rows[existing])
        ++existing;

    const zq5500fp_storedDescriptors stored = zq5500fp_readStoredDescriptors(iniPath, group, existing);
    for (int j = 0; j < existing; ++j) {
        rows[j]->descriptorBox->clear();
        rows[j]->descriptorBox->addItems(stored.descriptors[j]);
        rows[j]->descriptorBox->setCurrentIndex(stored.descriptors[j].isEmpty() ? -1 : 0);
        rows[j]->fcNumberBox->setCurrentIndex(stored.fcNumber[j]);
    }
    countBox->setCurrentIndex(stored.countIndex);
}

void zq5500fp_fcEnterAddress::saveDescriptors(QStringList *descriptors, QList<int> *fcNumbers)
{
    QStringList descriptorList;
    QList<int> numberList;
    QList<QPair<QString, QVariant>> values; // what the group is to hold, in writing order

    const int inUse = countBox->currentIndex() + 1;
    for (int n = 1; n <= RowCount && rows[n - 1]; ++n) {
        const zq5500fp_fcEnterAddressFc *row = rows[n - 1];
        const QString current = row->descriptorBox->currentText();

        // Most recent first, every descriptor once.
        QStringList history(current);
        for (int i = 0; i < row->descriptorBox->count(); ++i) {
            const QString item = row->descriptorBox->itemText(i);
            if (!history.contains(item))
                history.append(item);
        }
        for (int k = 1; k <= zq5500fp_storedDescriptors::HistoryLength; ++k)
            values.append({descriptorKey(n, k), k <= history.size() ? history.at(k - 1) : QString()});

        const int number = row->fcNumberBox->currentIndex();
        values.append({fcNumberKey(n), number});
        if (n - 1 < inUse) {
            descriptorList.append(current);
            numberList.append(number);
        }
    }
    values.append({QStringLiteral("FC_Count"), inUse});

    // Writing reads the rest of the file first; one that holds serialised values is left as it is
    // (the entries are used, only not remembered).
    if (!holdsSerialisedValues(iniPath)) {
        QSettings settings(iniPath, QSettings::IniFormat);
        settings.beginGroup(group);
        for (const auto &value : qAsConst(values))
            settings.setValue(value.first, value.second);
        settings.endGroup();
    }

    if (descriptors)
        *descriptors = descriptorList;
    if (fcNumbers)
        *fcNumbers = numberList;
}
