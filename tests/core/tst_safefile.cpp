// Whole-file replacement: a document or store is replaced only by a complete, flushed file; every
// failure leaves the previous file exactly as it was and no temporary file behind.
#include "core/io.h"
#include "core/safefile.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/file.h>
#include <sys/stat.h>

namespace {
QStringList temporaries(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList({QStringLiteral(".~*")}, QDir::Files | QDir::Hidden);
}
} // namespace

class TestSafeFile : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { io::clearFaults(); }

    void writesTheWholeContentInPieces() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Autori.xls");
        // Pieces smaller and larger than the buffer, so both the buffered and the direct path are used.
        QByteArray expected;
        SafeFileWriter out(path);
        QVERIFY(out.open());
        auto* rng = QRandomGenerator::global();
        for (int i = 0; i < 40; ++i) {
            QByteArray piece(int(rng->bounded(i % 7 == 0 ? 3 << 20 : 5000)), char('a' + i % 26));
            expected += piece;
            QVERIFY(out.write(piece));
        }
        QVERIFY(!QFile::exists(path)); // nothing is visible before the commit
        QVERIFY(out.commit());
        QCOMPARE(readFile(path), expected);
        QVERIFY(temporaries(dir).isEmpty());
    }

    void failureLeavesThePreviousFile_data() {
        QTest::addColumn<qint64>("allowed");
        QTest::addColumn<bool>("failFlush");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("disk full at once") << qint64(0) << false << false;
        QTest::newRow("cut short after 100 bytes") << qint64(100) << false << false;
        QTest::newRow("cut short in the second block") << qint64((1 << 20) + 7) << false << false;
        QTest::newRow("flush fails") << qint64(-1) << true << false;
        QTest::newRow("cancelled") << qint64(-1) << false << true;
    }
    void failureLeavesThePreviousFile() {
        QFETCH(qint64, allowed);
        QFETCH(bool, failFlush);
        QFETCH(bool, cancel);
        QTemporaryDir dir;
        const QString path = dir.filePath("Scheda_Autore.rtf");
        QVERIFY(writeFile(path, "the previous sheet"));
        io::injectFaults({allowed, 28, failFlush, 5});
        SafeFileWriter out(path);
        QVERIFY(out.open());
        out.write(QByteArray(3 << 20, 'x'));
        bool committed = false;
        if (cancel)
            out.cancel();
        else
            committed = out.commit();
        QVERIFY(!committed);
        if (!cancel) {
            QVERIFY2(out.errorString().contains(path), qPrintable(out.errorString()));
        }
        QCOMPARE(readFile(path), QByteArray("the previous sheet"));
        QVERIFY(temporaries(dir).isEmpty());
    }

    void folderInTheTargetsPlaceIsNeverReplaced() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Articoli.xls");
        QVERIFY(QDir(dir.path()).mkdir("Articoli.xls"));
        QVERIFY(writeFile(path + "/inside", "kept"));
        QString error;
        QVERIFY(!writeFileSafely(path, "new", &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(readFile(path + "/inside"), QByteArray("kept"));
        QVERIFY(temporaries(dir).isEmpty());
    }

    void missingFolderFails() {
        QTemporaryDir dir;
        QVERIFY(!writeFileSafely(dir.filePath("no/such/folder/Testate.xls"), "x"));
    }

    void abandonedTemporaryIsRemovedButALiveOneIsKept() {
        QTemporaryDir dir;
        const QString path = dir.filePath("unins000.dll");
        QVERIFY(writeFile(path, "old"));
        // Left by a writer that was killed between write and rename.
        const QString abandoned = dir.filePath(".~unins000.dll.dead.part");
        QVERIFY(writeFile(abandoned, "half"));
        // Held by a writer that is still at work (another program on a shared folder).
        const QString live = dir.filePath(".~unins000.dll.live.part");
        QVERIFY(writeFile(live, "busy"));
        QFile holder(live);
        QVERIFY(holder.open(QIODevice::ReadOnly));
        QCOMPARE(::flock(holder.handle(), LOCK_EX | LOCK_NB), 0);

        QVERIFY(writeFileSafely(path, "new"));
        QCOMPARE(readFile(path), QByteArray("new"));
        QVERIFY(!QFile::exists(abandoned));
        QVERIFY(QFile::exists(live));
    }

    void aNewFileTakesThePermissionsOfTheUmask() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Autori.xls");
        const mode_t before = ::umask(027);
        const bool written = writeFileSafely(path, "new");
        ::umask(before);
        QVERIFY(written);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0640);
    }

    // Names up to the file system's limit: the temporary name must fit beside them, whatever their length.
    void longNamesAreWritten_data() {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<QString>("tail");
        QTest::newRow("245 bytes") << 245 << QStringLiteral(".pdf");
        QTest::newRow("255 bytes") << 255 << QStringLiteral(".pdf");
        QTest::newRow("254 bytes, ending in a two-byte letter") << 254 << QStringLiteral("à.pdf");
    }
    void longNamesAreWritten() {
        QFETCH(int, bytes);
        QFETCH(QString, tail);
        QTemporaryDir dir;
        QString name = QStringLiteral("Atti del convegno ");
        while (QFile::encodeName(name + tail).size() < bytes)
            name += QChar(char16_t(u'0' + name.size() % 10));
        name += tail;
        QCOMPARE(QFile::encodeName(name).size(), bytes);
        const QString path = dir.filePath(name);
        QString error;
        QVERIFY2(writeFileSafely(path, "first", &error), qPrintable(error));
        QVERIFY2(writeFileSafely(path, "second", &error), qPrintable(error));
        QCOMPARE(readFile(path), QByteArray("second"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    }

    // What stands in the target's place and is not a regular file is refused as it is: a link is not
    // followed (the file it points to stays as it was), a pipe is not waited on, and the cause says which.
    void onlyARegularFileIsReplaced_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("cause");
        QTest::newRow("link to a file outside") << QStringLiteral("link") << QStringLiteral("symbolic link");
        QTest::newRow("dangling link") << QStringLiteral("dangling") << QStringLiteral("symbolic link");
        QTest::newRow("pipe") << QStringLiteral("fifo") << QStringLiteral("a pipe");
        QTest::newRow("device") << QStringLiteral("device") << QStringLiteral("a device");
    }
    void onlyARegularFileIsReplaced() {
        QFETCH(QString, kind);
        QFETCH(QString, cause);
        QTemporaryDir dir;
        QTemporaryDir outside;
        const QString elsewhere = outside.filePath("precious.txt");
        QVERIFY(writeFile(elsewhere, "precious"));
        QString path = dir.filePath("Autori.xls");
        if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(elsewhere, path));
        else if (kind == QLatin1String("dangling"))
            QVERIFY(QFile::link(outside.filePath("new.txt"), path));
        else if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else
            path = QStringLiteral("/dev/full");
        QString error;
        QVERIFY(!writeFileSafely(path, "card text", &error));
        QVERIFY2(error.contains(cause), qPrintable(error));
        QCOMPARE(readFile(elsewhere), QByteArray("precious"));
        QVERIFY(!QFile::exists(outside.filePath("new.txt")));
        // Nothing but what stood there before: no temporary file left beside it.
        const int before = kind == QLatin1String("device") ? 0 : 1;
        QCOMPARE(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).size(),
            before);
    }

    // A document is data: replacing an executable file never leaves its execute bits on the output.
    void anOutputIsNeverExecutable() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Foliarium");
        QVERIFY(writeFile(path, "#!/bin/sh\n"));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0754) == 0);
        QVERIFY(writeFileSafely(path, "a;b;c\n"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0644);
    }

    void keepsThePermissionsOfTheFileItReplaces() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Testate.xls");
        QVERIFY(writeFile(path, "old"));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
        QVERIFY(writeFileSafely(path, "new"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0640);
    }
};

QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
