// Fuzzes the stored-descriptor file: the input is written as <base>/Tarvex/DefaultInstrDescr.ini
// with ALLUSERSPROFILE at <base>, then the descriptor entry dialog of a one-card model and of a
// multi-card model reads it, writes it back and reads it again, as the connection does. Whatever
// the file holds, the dialog shows values within its boxes, and what it wrote reads back.
#include "zq5500fp_fc.h"
#include "zq5500fp_fc_enteraddress.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QList>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

class FuzzCard : public zq5500fp_genFC
{
public:
    explicit FuzzCard(ViInt32 model)
        : zq5500fp_genFC(model)
    { }

    bool isSupported(ViUInt16) const override { return false; }
    QString description() const override { return QString(); }
    QString copyright() const override { return QString(); }
    QString version() const override { return QString(); }
    QString driverRevision() const override { return QString(); }
    QString errorText(ViStatus) const override { return QString(); }
    ViStatus open(const char *, const ViInt16 *, ViUInt16, ViUInt16, ViSession *) override { return -1; }
    ViStatus close(ViSession) override { return 0; }
};

QTemporaryDir *baseDir = nullptr;
QApplication *application = nullptr;
FuzzCard *oneCard = nullptr;
FuzzCard *multiCard = nullptr;
// Made once: building the dialogs costs far more than reading the file, and loadDescriptors
// sets every box from the file alone.
zq5500fp_fcEnterAddress *oneCardDialog = nullptr;
zq5500fp_fcEnterAddress *multiCardDialog = nullptr;

void fail(const char *what, const QString &detail = QString())
{
    std::fprintf(stderr, "%s: %s\n", what, qUtf8Printable(detail));
    std::abort();
}

int rowsOf(const zq5500fp_fcEnterAddress &dialog)
{
    int n = 0;
    while (n < zq5500fp_fcEnterAddress::RowCount && dialog.rows[n])
        ++n;
    return n;
}

void checkShown(const zq5500fp_fcEnterAddress &dialog)
{
    const int rows = rowsOf(dialog);
    for (int j = 0; j < rows; ++j) {
        const QComboBox *descriptors = dialog.rows[j]->descriptorBox;
        if (descriptors->count() > zq5500fp_storedDescriptors::HistoryLength)
            fail("more remembered descriptors than the history holds", QString::number(descriptors->count()));
        const int number = dialog.rows[j]->fcNumberBox->currentIndex();
        if (number < 0 || number > 8)
            fail("card number outside the box", QString::number(number));
    }
    if (dialog.countBox->currentIndex() < 0 || dialog.countBox->currentIndex() >= zq5500fp_fcEnterAddress::RowCount)
        fail("count outside the box", QString::number(dialog.countBox->currentIndex()));
    if (dialog.rows[0]->descriptorBox->count() == 0)
        fail("the first row offers no descriptor");
}

void run(zq5500fp_fcEnterAddress &dialog)
{
    dialog.loadDescriptors();
    checkShown(dialog);
    QStringList saved;
    QList<int> numbers;
    dialog.saveDescriptors(&saved, &numbers);
    if (saved.size() != numbers.size() || saved.isEmpty() || saved.size() > rowsOf(dialog))
        fail("saveDescriptors gave lists of the wrong size", QString::number(saved.size()));

    // What was written reads back as it was shown.
    dialog.loadDescriptors();
    checkShown(dialog);
    for (int j = 0; j < saved.size(); ++j) {
        const QString shown = dialog.rows[j]->descriptorBox->currentText();
        if (!saved.at(j).isEmpty() && shown != saved.at(j))
            fail("a saved descriptor reads back as another", saved.at(j) + QStringLiteral(" -> ") + shown);
        if (dialog.rows[j]->fcNumberBox->currentIndex() != numbers.at(j))
            fail("a saved card number reads back as another", QString::number(numbers.at(j)));
    }
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        fail("cannot write the file", path);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application = new QApplication(*argc, *argv);
    baseDir = new QTemporaryDir;
    if (!baseDir->isValid() || !QDir().mkpath(baseDir->filePath(QStringLiteral("Tarvex"))))
        fail("no temporary folder");
    qputenv("ALLUSERSPROFILE", QFile::encodeName(baseDir->path()));
    oneCard = new FuzzCard(0x7260);
    multiCard = new FuzzCard(0x5860);
    oneCardDialog = new zq5500fp_fcEnterAddress(oneCard);
    multiCardDialog = new zq5500fp_fcEnterAddress(multiCard);
    if (oneCardDialog->rows[1] || !multiCardDialog->rows[zq5500fp_fcEnterAddress::RowCount - 1])
        fail("the models do not give one row and all rows");
    if (oneCardDialog->iniPath != baseDir->filePath(QStringLiteral("Tarvex/DefaultInstrDescr.ini")))
        fail("the dialog does not use the file under ALLUSERSPROFILE", oneCardDialog->iniPath);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    const QString path = zq5500fp_storedDescriptorsPath();
    writeFile(path, QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)));
    run(*oneCardDialog);
    // The one-card model wrote its group; the multi-card model reads the file with it.
    run(*multiCardDialog);

    // The settings reader keeps what it read of a file and reads it again only when its size or
    // time has changed. Leave it holding an empty file: what this input made it keep is freed
    // within the input, and the next input, of any size, is read afresh.
    writeFile(path, QByteArray());
    QSettings(path, QSettings::IniFormat).sync();
    // Deliver what the dialogs posted, so that the queue does not grow from input to input.
    QCoreApplication::processEvents();
    return 0;
}
