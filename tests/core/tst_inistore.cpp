// The INI store: read and write one value as the private-profile functions do.
#include "support/testfiles.h"

#include "core/inistore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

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
}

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
};

QTEST_GUILESS_MAIN(TestIniStore)
#include "tst_inistore.moc"
