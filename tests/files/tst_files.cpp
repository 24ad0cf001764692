// The platform's file rules on their own: the bounded reader of regular files (a FIFO, a folder,
// a link followed or refused, a file beyond the limit) and the safe writer (a link refused or
// replaced, never written through; a failed write leaves no file, and the old one stays).
#include "zq_regularFile.h"
#include "zq_safeFile.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/types.h>

namespace {

// The QFile closes and flushes when it goes out of scope, so the caller can read the path straight
// after a true result. Opening for writing empties an existing file first; a file that cannot be
// opened and a short write both give false.
bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// An unopenable file and an empty one both give an empty array, so the tests compare the result
// with non-empty text only. A link is followed, which is why writeLinks() asks separately whether
// the path is still a link.
QByteArray readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lambda holds its own copy of text, so it does not depend on the argument's lifetime. It
// reports a short write as false and leaves the reason string untouched.
zq_safeFile::Filler filler(const QByteArray &text)
{
    return [text](QIODevice *device, QString *) { return device->write(text) == text.size(); };
}

} // namespace

// Each test function, and each data row, works in a QTemporaryDir of its own, so no file from one
// case can influence the next and the folder goes away even when a check fails early.
class tst_files : public QObject
{
    Q_OBJECT

private slots:
    void readsRegularFile();
    void readRefusals_data();
    void readRefusals();
    void linksFollowedOrRefused();
    void writeReplacesFile();
    void writeLinks();
    void writeNewFile_data();
    void writeNewFile();
    void failedWriteLeavesNothing();
};

void tst_files::readsRegularFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.txt");
    QVERIFY(writeText(path, "hello"));
    // The limit equals the file's size: "hello" is 5 bytes, so a file exactly at the limit must
    // still be read whole.
    const zq_regularFile file = zq_regularFile::read(path, 5, zq_regularFile::RefuseLinks);
    QCOMPARE(file.state, zq_regularFile::Read);
    QCOMPARE(file.content, QByteArray("hello"));
}

// States and types travel as int, and readRefusals() casts the reader's enums to match. The first
// two rows expect the same answer whether the file or its parent folder is absent, and a missing
// path still has type File.
void tst_files::readRefusals_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("type");
    QTest::newRow("missing") << "missing" << int(zq_regularFile::Missing) << int(zq_regularFile::File);
    QTest::newRow("missing folder") << "missing/a.txt" << int(zq_regularFile::Missing) << int(zq_regularFile::File);
    QTest::newRow("folder") << "folder" << int(zq_regularFile::NotRegular) << int(zq_regularFile::Folder);
    QTest::newRow("fifo") << "fifo" << int(zq_regularFile::NotRegular) << int(zq_regularFile::Fifo);
    QTest::newRow("device") << "/dev/zero" << int(zq_regularFile::NotRegular) << int(zq_regularFile::Device);
    QTest::newRow("too large") << "large" << int(zq_regularFile::TooLarge) << int(zq_regularFile::File);
}

void tst_files::readRefusals()
{
    QFETCH(QString, what);
    QFETCH(int, state);
    QFETCH(int, type);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    // Nothing opens the writing end, and a plain blocking open for reading would wait for one
    // forever. The "fifo" row therefore also shows that the reader returns.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600), 0);
    // Ten bytes against the limit of 9 below: one byte too many.
    QVERIFY(writeText(dir.filePath("large"), "0123456789"));
    // Only the device row is an absolute path; the other names lie in the temporary folder.
    const QString path = what.startsWith('/') ? what : dir.filePath(what);
    const zq_regularFile file = zq_regularFile::read(path, 9, zq_regularFile::FollowLinks);
    QCOMPARE(int(file.state), state);
    QCOMPARE(int(file.type), type);
    QVERIFY(file.content.isEmpty());
    // The size reported is the file's real one, 10, and not the limit of 9.
    if (state == zq_regularFile::TooLarge)
        QCOMPARE(file.size, qint64(10));
}

void tst_files::linksFollowedOrRefused()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("target.txt");
    const QString link = dir.filePath("link.txt");
    QVERIFY(writeText(target, "through"));
    QVERIFY(QFile::link(target, link));
    // Both reads use the same path and a limit far above the 7 bytes of "through", so the link
    // policy alone decides the result.
    QCOMPARE(zq_regularFile::read(link, 100, zq_regularFile::RefuseLinks).state, zq_regularFile::Link);
    const zq_regularFile followed = zq_regularFile::read(link, 100, zq_regularFile::FollowLinks);
    QCOMPARE(followed.state, zq_regularFile::Read);
    QCOMPARE(followed.content, QByteArray("through"));
}

void tst_files::writeReplacesFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data.csv");
    QVERIFY(writeText(path, "old"));
    // Group and others lose their read permission here, so a replacement created with common
    // default permissions would be noticed below.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    const zq_safeFile file = zq_safeFile::write(path, filler("new"), zq_safeFile::RefuseLinks);
    QVERIFY(file.ok());
    QCOMPARE(readText(path), QByteArray("new"));
    // The file keeps its permissions, and nothing else is left in the folder.
    QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), QFileDevice::Permissions());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"data.csv"});
}

void tst_files::writeLinks()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("target.ini");
    const QString link = dir.filePath("link.ini");
    QVERIFY(writeText(target, "kept"));
    QVERIFY(QFile::link(target, link));

    // The refusal must come before anything is changed, so the target is read again after it.
    const zq_safeFile refused = zq_safeFile::write(link, filler("new"), zq_safeFile::RefuseLinks);
    QCOMPARE(refused.step, zq_safeFile::Link);
    QCOMPARE(readText(target), QByteArray("kept"));

    const zq_safeFile replaced = zq_safeFile::write(link, filler("new"), zq_safeFile::ReplaceLinks, 0644);
    QVERIFY(replaced.ok());
    // Reading link gives "new" whether the link was replaced or written through; this check and
    // the target's unchanged text tell the two apart.
    QVERIFY(!QFileInfo(link).isSymLink());
    QCOMPARE(readText(link), QByteArray("new"));
    QCOMPARE(readText(target), QByteArray("kept")); // never written through
    QCOMPARE(QFileInfo(link).permissions() & QFile::ReadOther, QFile::ReadOther);
}

void tst_files::writeNewFile_data()
{
    QTest::addColumn<bool>("dangling"); // a link to a missing file at the path first
    QTest::addColumn<int>("links");
    QTest::addColumn<int>("step");
    QTest::newRow("new file") << false << int(zq_safeFile::RefuseLinks) << int(zq_safeFile::Done);
    QTest::newRow("dangling link refused") << true << int(zq_safeFile::RefuseLinks) << int(zq_safeFile::Link);
    QTest::newRow("dangling link replaced") << true << int(zq_safeFile::ReplaceLinks) << int(zq_safeFile::Done);
}

// A new file gets the permissions asked for; a link to a missing file is refused or replaced,
// and the file it names is never made.
void tst_files::writeNewFile()
{
    QFETCH(bool, dangling);
    QFETCH(int, links);
    QFETCH(int, step);
    QTemporaryDir dir;
    const QString path = dir.filePath("data.ini");
    if (dangling)
        QVERIFY(QFile::link(dir.filePath("nowhere.ini"), path));

    // The policy comes from the data table as an int and is cast back here.
    const zq_safeFile file = zq_safeFile::write(path, filler("new"), zq_safeFile::Links(links), 0640);
    QCOMPARE(int(file.step), step);
    QVERIFY(!QFileInfo::exists(dir.filePath("nowhere.ini")));
    // A refused dangling link must still be there, while a finished write leaves a regular file at
    // the path.
    QCOMPARE(QFileInfo(path).isSymLink(), step != zq_safeFile::Done);
    if (step == zq_safeFile::Done) {
        QCOMPARE(readText(path), QByteArray("new"));
        // Of the three bits tested, 0640 contains only the group's read permission, so the masked
        // value must be exactly ReadGroup.
        QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther),
                 QFileDevice::Permissions(QFile::ReadGroup));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"data.ini"});
    }
}

// The filler fails midway, after some bytes have reached the device. The step must be Write, the
// filler's own reason must reach the caller, and the old file must survive with no partial file
// listed beside it.
void tst_files::failedWriteLeavesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data.csv");
    QVERIFY(writeText(path, "old"));
    const zq_safeFile file = zq_safeFile::write(
        path,
        [](QIODevice *device, QString *why) {
            device->write("half");
            *why = QStringLiteral("the data ran out");
            return false;
        },
        zq_safeFile::RefuseLinks);
    QCOMPARE(file.step, zq_safeFile::Write);
    QCOMPARE(file.reason, QStringLiteral("the data ran out"));
    QCOMPARE(readText(path), QByteArray("old"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"data.csv"});

    // Here the destination itself is a folder, which is refused as NotRegular; below, the parent
    // folder is absent and the failure comes at Create.
    const zq_safeFile folder = zq_safeFile::write(dir.path(), filler("x"), zq_safeFile::RefuseLinks);
    QCOMPARE(folder.step, zq_safeFile::NotRegular);
    const zq_safeFile nowhere = zq_safeFile::write(dir.filePath("no/such.csv"), filler("x"), zq_safeFile::RefuseLinks);
    QCOMPARE(nowhere.step, zq_safeFile::Create);
    // The wording may depend on the system, so only its presence is checked.
    QVERIFY(!nowhere.reason.isEmpty());
}

// These tests need no widgets, so they run with a core application and without a display.
QTEST_GUILESS_MAIN(tst_files)
#include "tst_files.moc"
