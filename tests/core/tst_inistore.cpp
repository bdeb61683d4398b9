// The INI store: read and write one value as the private-profile functions do.
#include "support/testfiles.h"

#include "core/inistore.h"
#include "core/io.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>

namespace {
const QByteArray kWindowsFile = "; Foliarium\r\n"
                                "[Setup]\r\n"
                                "Lingua = it\r\n"
                                "\r\n"
                                "[accesso]\r\n"
                                "; valore cifrato\r\n"
                                "VALORE = 4435\r\n"
                                "Altro=1\r\n"
                                "\r\n"
                                "[Fine]\r\n"
                                "x=y\r\n";

// Worker for the kill test: writes the values 1, 2, 3, ... into the store for ever, printing each
// one once its write has returned.
int storeWorker(const QString& path) {
    std::puts("ready");
    std::fflush(stdout);
    for (int i = 1;; ++i) {
        if (!ini::writeValue(path, "Accesso", "Valore", QString::number(i)))
            return 2;
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
}
} // namespace

class TestIniStore : public QObject {
    Q_OBJECT
private slots:
    void readsLikeThePlatform_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        QTest::newRow("windows file, other case") << kWindowsFile << QStringLiteral("4435");
        QTest::newRow("LF line ends") << QByteArray("[Accesso]\nValore=AB12\n") << QStringLiteral("AB12");
        QTest::newRow("no final line end") << QByteArray("[Accesso]\r\nValore=AB12") << QStringLiteral("AB12");
        QTest::newRow("blanks around") << QByteArray("  [ Accesso ]  \r\n  valore  =  AB12  \r\n")
                                       << QStringLiteral("AB12");
        QTest::newRow("key in another section") << QByteArray("[Altro]\r\nValore=1\r\n") << QStringLiteral("-");
        QTest::newRow("commented key") << QByteArray("[Accesso]\r\n;Valore=1\r\n") << QStringLiteral("-");
        QTest::newRow("empty value") << QByteArray("[Accesso]\r\nValore=\r\n") << QString();
        QTest::newRow("empty file") << QByteArray() << QStringLiteral("-");
    }
    void readsLikeThePlatform() {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        QCOMPARE(ini::readValueFrom(content, "Accesso", "Valore", "-"), expected);
    }

    void rewritesOnlyTheValue() {
        QTemporaryDir dir;
        const QString path = dir.filePath("unins000.dll");
        QVERIFY(writeFile(path, kWindowsFile));

        QVERIFY(ini::writeValue(path, "Accesso", "Valore", "C0FFEE"));
        QByteArray expected = kWindowsFile;
        expected.replace("VALORE = 4435", "VALORE = C0FFEE");
        QCOMPARE(readFile(path), expected);
        QCOMPARE(ini::readValue(path, "Accesso", "Valore"), QStringLiteral("C0FFEE"));
    }

    void addsMissingKeyAndSection() {
        QByteArray content = "[Accesso]\r\nAltro=1\r\n\r\n[Fine]\r\nx=y\r\n";
        content = ini::withValue(content, "Accesso", "Valore", "AB");
        QCOMPARE(content, QByteArray("[Accesso]\r\nAltro=1\r\nValore=AB\r\n\r\n[Fine]\r\nx=y\r\n"));
        QCOMPARE(ini::withValue("[Altro]\nk=v\n", "Accesso", "Valore", "AB"),
                 QByteArray("[Altro]\nk=v\n[Accesso]\nValore=AB\n"));
    }

    void missingOrUnreadableStore() {
        QTemporaryDir dir;
        QCOMPARE(ini::readValue(dir.filePath("none.ini"), "Accesso", "Valore", "d"), QStringLiteral("d"));
        QVERIFY(QDir(dir.path()).mkdir("unins000.dll"));
        QCOMPARE(ini::readValue(dir.filePath("unins000.dll"), "Accesso", "Valore"), QString());
        // a folder in the store's place is never replaced
        QVERIFY(!ini::writeValue(dir.filePath("unins000.dll"), "Accesso", "Valore", "AB"));
        QVERIFY(QFileInfo(dir.filePath("unins000.dll")).isDir());
        // nor can a store be written under a regular file
        QVERIFY(writeFile(dir.filePath("plain"), QByteArray()));
        QVERIFY(!ini::writeValue(dir.filePath("plain/unins000.dll"), "Accesso", "Valore", "AB"));
    }

    // A store that is a link (to a file of the user's elsewhere) is neither read nor written through:
    // the file it leads to stays as it was and the link stays a link.
    void linkedStoreIsRefused() {
        QTemporaryDir dir;
        QTemporaryDir outside;
        const QString elsewhere = outside.filePath("settings.ini");
        QVERIFY(writeFile(elsewhere, kWindowsFile));
        const QString path = dir.filePath("unins000.dll");
        QVERIFY(QFile::link(elsewhere, path));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unins000.dll.*symbolic link"));
        QCOMPARE(ini::readValue(path, "Accesso", "Valore", "none"), QStringLiteral("none"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("unins000.dll.*symbolic link"));
        QVERIFY(!ini::writeValue(path, "Accesso", "Valore", "C0FFEE"));
        QCOMPARE(readFile(elsewhere), kWindowsFile);
        QVERIFY(QFileInfo(path).isSymLink());
    }

    // A disk that fills up or a flush that fails: the write is refused, the old store stays byte for
    // byte, no temporary file is left, and the log names the store and the system's reason.
    void failedWriteKeepsTheStore_data() {
        QTest::addColumn<qint64>("bytesAllowed");
        QTest::addColumn<bool>("failFlush");
        QTest::addColumn<QString>("reason");
        QTest::newRow("disk full at once") << qint64(0) << false << QStringLiteral("No space left on device");
        QTest::newRow("disk full after 20 bytes") << qint64(20) << false << QStringLiteral("No space left on device");
        QTest::newRow("flush fails") << qint64(-1) << true << QStringLiteral("Input/output error");
    }
    void failedWriteKeepsTheStore() {
        QFETCH(qint64, bytesAllowed);
        QFETCH(bool, failFlush);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath("unins000.dll");
        QVERIFY(writeFile(path, kWindowsFile));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(path) + ".*" + reason));
        io::FaultPlan plan;
        plan.writeBytesAllowed = bytesAllowed;
        plan.failFlush = failFlush;
        io::injectFaults(plan);
        const bool written = ini::writeValue(path, "Accesso", "Valore", "C0FFEE");
        io::clearFaults();

        QVERIFY(!written);
        QCOMPARE(readFile(path), kWindowsFile);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"unins000.dll"});
    }

    // A program killed between writing the temporary file and renaming it leaves the old store and a
    // stray temporary file; the next write of the store removes it.
    void strayTemporaryIsCleanedUp() {
        QTemporaryDir dir;
        const QString path = dir.filePath("unins000.dll");
        QVERIFY(writeFile(path, kWindowsFile));
        const QString stray = dir.filePath(".~unins000.dll.k1ll3d.part");
        QVERIFY(writeFile(stray, "[Accesso]\r\nValore=half"));

        QVERIFY(ini::writeValue(path, "Accesso", "Valore", "C0FFEE"));
        QVERIFY(!QFile::exists(stray));
        QCOMPARE(ini::readValue(path, "Accesso", "Valore"), QStringLiteral("C0FFEE"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"unins000.dll"});
    }

    // A program killed at 30 random moments while it rewrites the store: each time the store is whole,
    // holding the last value reported written or the one being written, every other line as it was;
    // at most one stray temporary file is left, and the next write removes it.
    void killedWhileWriting() {
        QTemporaryDir dir;
        const QString path = dir.filePath("unins000.dll");
        QVERIFY(writeFile(path, kWindowsFile));
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator rng(seed);
        int strays = 0;
        for (int run = 0; run < 30; ++run) {
            QProcess worker;
            worker.start(QCoreApplication::applicationFilePath(), {"--store-worker", path});
            QVERIFY(worker.waitForReadyRead()); // running: the random moment does not depend on start-up time
            QTest::qWait(int(rng.bounded(5, 40)));
            ::kill(pid_t(worker.processId()), SIGKILL);
            QVERIFY(worker.waitForFinished());
            QCOMPARE(worker.exitStatus(), QProcess::CrashExit);
            const QList<QByteArray> lines = worker.readAllStandardOutput().split('\n');
            int reported = 0;
            for (const QByteArray& line : lines)
                reported = std::max(reported, line.toInt());

            const QByteArray store = readFile(path);
            const QString value = ini::readValueFrom(store, "Accesso", "Valore", QString());
            QVERIFY2(store == ini::withValue(kWindowsFile, "Accesso", "Valore", value),
                     qPrintable(QStringLiteral("run %1, seed %2: the store is not whole").arg(run).arg(seed)));
            if (reported > 0)
                QVERIFY2(
                    value.toInt() == reported || value.toInt() == reported + 1,
                    qPrintable(
                        QStringLiteral("run %1, seed %2: %3 after %4").arg(run).arg(seed).arg(value).arg(reported)));
            const QStringList temporaries =
                QDir(dir.path()).entryList({".~unins000.dll.*"}, QDir::Files | QDir::Hidden);
            QVERIFY(temporaries.size() <= 1);
            strays += int(temporaries.size());
        }
        QVERIFY(ini::writeValue(path, "Accesso", "Valore", "FINE"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"unins000.dll"});
        qInfo("30 kills, %d stray temporary files left and removed by the next write", strays);
    }
};

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], "--store-worker") == 0)
        return storeWorker(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestIniStore test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_inistore.moc"
