// Archive files: open-or-create, counting, reading and writing whole cards, adding from two programs.
#include "core/cardlayout.h"
#include "core/recordfile.h"
#include "support/testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {
constexpr int kSize = 16; // a small card keeps the fixtures readable

QByteArray card(char fill) {
    return QByteArray(kSize, fill);
}

// Worker for the two-program test: adds `n` cards tagged with its id.
int appendWorker(const QString& path, int id, int n) {
    try {
        for (int i = 0; i < n; ++i) {
            RecordFile file(path, kAutoreSize);
            QByteArray c = blankCard(kAutore);
            const QByteArray tag = QByteArray::number(id) + ':' + QByteArray::number(i);
            c.fill(char('A' + id));
            c.replace(0, tag.size() + 1, tag + '\0');
            file.append(c);
        }
    } catch (const RecordFileError&) {
        return 2;
    }
    return 0;
}
} // namespace

class TestRecordFile : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(m_dir.isValid()); }

    void missingFileIsCreatedEmpty() {
        const QString path = m_dir.filePath("2031.art");
        RecordFile file(path, kSize);
        QVERIFY(QFile::exists(path));
        QCOMPARE(file.count(), 0);
        QVERIFY(file.atEnd());
        QByteArray buffer;
        QVERIFY_THROWS_EXCEPTION(RecordFileError, file.read(buffer));
        file.write(card('a'));
        QCOMPARE(file.count(), 1);
        QCOMPARE(file.position(), 1);
    }

    void incompleteTailIsNotCounted() {
        const QString path = m_dir.filePath("tail.pro");
        QVERIFY(writeFile(path, card('a') + card('b') + QByteArray(5, 'c')));
        RecordFile file(path, kSize);
        QCOMPARE(file.count(), 2);
        QByteArray buffer;
        file.seek(1);
        file.read(buffer);
        QCOMPARE(buffer, card('b'));
        QVERIFY(file.atEnd());
        QVERIFY_THROWS_EXCEPTION(RecordFileError, file.read(buffer));
    }

    void overwriteInPlaceAndAppend() {
        const QString path = m_dir.filePath("cards.pro");
        QVERIFY(writeFile(path, card('a') + card('b') + card('c')));
        RecordFile file(path, kSize);
        file.seek(1);
        file.write(card('X'));
        QCOMPARE(file.position(), 2);
        QCOMPARE(file.append(card('d')), 4);
        file.close();
        QCOMPARE(readFile(path), card('a') + card('X') + card('c') + card('d'));
    }

    void neverWritesPastTheEnd() {
        const QString path = m_dir.filePath("short.pro");
        QVERIFY(writeFile(path, card('a')));
        RecordFile file(path, kSize);
        QVERIFY_THROWS_EXCEPTION(RecordFileError, file.seek(3));
        file.seek(1);
        QVERIFY(writeFile(path, QByteArray())); // another program shortened the file meanwhile
        QVERIFY_THROWS_EXCEPTION(RecordFileError, file.write(card('z')));
        QCOMPARE(readFile(path), QByteArray());
        QVERIFY_THROWS_EXCEPTION(RecordFileError, file.write(QByteArray(kSize - 1, 'x')));
    }

    // A place where the archive cannot be opened is a failure; nothing there is replaced.
    void unopenablePlaces_data() {
        QTest::addColumn<QString>("relative");
        QTest::newRow("a folder where the file should be") << QStringLiteral("Autori.pro");
        QTest::newRow("a path under a regular file") << QStringLiteral("plain/Autori.pro");
    }
    void unopenablePlaces() {
        QFETCH(QString, relative);
        QVERIFY(QDir(m_dir.path()).mkpath("Autori.pro/inside"));
        QVERIFY(writeFile(m_dir.filePath("plain"), "not a folder"));
        QVERIFY_THROWS_EXCEPTION(RecordFileError, RecordFile(m_dir.filePath(relative), kSize));
        QVERIFY(QFileInfo(m_dir.filePath("Autori.pro/inside")).isDir());
        QCOMPARE(readFile(m_dir.filePath("plain")), QByteArray("not a folder"));
    }

    void twoProgramsAddingAtOnce() {
        QVERIFY(QDir(m_dir.path()).mkpath("shared"));
        const QString path = m_dir.filePath("shared/Autori.pro");
        const int perWorker = 150;
        QProcess a, b;
        const QString self = QCoreApplication::applicationFilePath();
        a.start(self, {"--append-worker", path, "0", QString::number(perWorker)});
        b.start(self, {"--append-worker", path, "1", QString::number(perWorker)});
        QVERIFY(a.waitForFinished(120000));
        QVERIFY(b.waitForFinished(120000));
        QCOMPARE(a.exitCode(), 0);
        QCOMPARE(b.exitCode(), 0);

        RecordFile file(path, kAutoreSize);
        QCOMPARE(file.count(), 2 * perWorker);
        QSet<QString> tags;
        QByteArray buffer;
        while (!file.atEnd()) {
            file.read(buffer);
            const QString tag = fieldText(buffer, kAutoreFields[0]);
            const char fill = tag.startsWith('0') ? 'A' : 'B';
            QCOMPARE(buffer.at(kAutoreSize - 1), fill); // each card whole, from one writer
            tags.insert(tag);
        }
        QCOMPARE(tags.size(), 2 * perWorker);
    }

private:
    QTemporaryDir m_dir;
};

int main(int argc, char** argv) {
    if (argc == 5 && qstrcmp(argv[1], "--append-worker") == 0)
        return appendWorker(QString::fromLocal8Bit(argv[2]), atoi(argv[3]), atoi(argv[4]));
    QCoreApplication app(argc, argv);
    TestRecordFile test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_recordfile.moc"
