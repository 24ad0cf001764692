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
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

class FuzzCard : public zq5500fp_genFC
{
public:
    explicit FuzzCard(ViInt32 model) : zq5500fp_genFC(model) {}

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
    // The file of this input, found as the dialog finds it when it is made.
    dialog.iniPath = zq5500fp_storedDescriptorsPath();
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

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    application = new QApplication(*argc, *argv);
    baseDir = new QTemporaryDir;
    if (!baseDir->isValid())
        fail("no temporary folder");
    oneCard = new FuzzCard(0x7260);
    multiCard = new FuzzCard(0x5860);
    oneCardDialog = new zq5500fp_fcEnterAddress(oneCard);
    multiCardDialog = new zq5500fp_fcEnterAddress(multiCard);
    if (oneCardDialog->rows[1] || !multiCardDialog->rows[zq5500fp_fcEnterAddress::RowCount - 1])
        fail("the models do not give one row and all rows");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    // A fresh base folder for every input, so that no cached reading of an earlier file counts.
    static int round = 0;
    const QString base = baseDir->filePath(QString::number(++round));
    if (!QDir().mkpath(base + QStringLiteral("/Tarvex")))
        fail("cannot make the base folder", base);
    qputenv("ALLUSERSPROFILE", QFile::encodeName(base));
    {
        QFile file(base + QStringLiteral("/Tarvex/DefaultInstrDescr.ini"));
        if (!file.open(QIODevice::WriteOnly) || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            fail("cannot write the file", file.fileName());
    }
    run(*oneCardDialog);
    // The one-card model wrote its group; the multi-card model reads the file with it.
    run(*multiCardDialog);
    QDir(base).removeRecursively();
    // Deliver what the dialogs posted, so that the queue does not grow from input to input.
    QCoreApplication::processEvents();
    return 0;
}
