// foliarium-cli ocr as a user runs it: the real executable prints the text of a scan, asks no password
// and needs no program folder, and names the Debian package when Tesseract is missing. Tesseract is a
// stand-in found on PATH that prints the file it is given; the real reading is tests/core/tst_ocr.cpp.
#include "clifixture.h"
#include "support/testfiles.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

using namespace clitest;

class TestCliOcr : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_bin;   // PATH with the stand-in Tesseract
    QString m_empty; // PATH with nothing

    Run cli(const QStringList& args, const QString& path) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PATH"), path);
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(m_dir.path());
        p.start(QStringLiteral(FOLIARIUM_CLI), args);
        if (!p.waitForStarted())
            qFatal("cannot start foliarium-cli");
        p.closeWriteChannel(); // no password on the way, and no terminal to ask on
        if (!p.waitForFinished(60000))
            qFatal("foliarium-cli did not finish");
        Run r;
        r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }

private slots:
    void initTestCase() {
        m_bin = m_dir.filePath(QStringLiteral("bin"));
        m_empty = m_dir.filePath(QStringLiteral("vuota"));
        QVERIFY(QDir().mkpath(m_bin) && QDir().mkpath(m_empty));
        const QString tesseract = m_bin + QStringLiteral("/tesseract");
        QVERIFY(writeFile(tesseract, "#!/bin/sh\n"
                                     "if [ \"$1\" = --list-langs ]; then echo eng; echo ita; exit 0; fi\n"
                                     "exec /bin/cat \"$1\"\n"));
        QFile(tesseract).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        for (const char* name : {"ritaglio.png", "-ritaglio.png"})
            QVERIFY(writeFile(m_dir.filePath(QLatin1String(name)),
                              "La citt\xc3\xa0 \xc3\xa8 pi\xc3\xb9\nbella all'alba.\n\nSecondo paragrafo.\n\f"));
    }

    // The text of the scan, one paragraph a line, with no password asked and no archive looked at; a
    // file named like an option is still a file to the reading programs.
    void printsTheText_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("full path") << QStringList{"ocr", m_dir.filePath(QStringLiteral("ritaglio.png"))};
        QTest::newRow("name like an option") << QStringList{"ocr", "--", "-ritaglio.png"};
    }
    void printsTheText() {
        QFETCH(QStringList, args);
        const Run r = cli(args, m_bin);
        QCOMPARE(r.status, 0);
        QCOMPARE(QString::fromUtf8(r.out), QStringLiteral("La città è più bella all'alba.\nSecondo paragrafo.\n"));
        QCOMPARE(r.err, QByteArray());
    }

    void failures_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("withTesseract");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said");
        QTest::newRow("no Tesseract") << QStringList{"ocr", "ritaglio.png"} << false << 4 << "\"tesseract-ocr\"";
        QTest::newRow("no file") << QStringList{"ocr", "manca.png"} << true << 4 << "non esiste";
        QTest::newRow("not a scan") << QStringList{"ocr", "bin"} << true << 4 << "né un PDF";
        QTest::newRow("no argument") << QStringList{"ocr"} << true << 3 << "ocr FILE";
    }
    void failures() {
        QFETCH(QStringList, args);
        QFETCH(bool, withTesseract);
        QFETCH(int, status);
        QFETCH(QString, said);
        const Run r = cli(args, withTesseract ? m_bin : m_empty);
        QCOMPARE(r.status, status);
        QCOMPARE(r.out, QByteArray());
        QCOMPARE(r.errLines().size(), 1);
        QVERIFY2(r.errLines().first().startsWith(QLatin1String("foliarium-cli: ")), r.err.constData());
        QVERIFY2(r.errLines().first().contains(said), r.err.constData());
    }
};

QTEST_GUILESS_MAIN(TestCliOcr)
#include "tst_cliocr.moc"
