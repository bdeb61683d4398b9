// The history of a card read back from the archive's journal: every save over a card leaves the version
// it replaced, newest first, with its time and workstation; compaction keeps the last versions of each
// card, keeps the journal usable by the saves that follow, and leaves it as it was when it fails.
#include "core/cardhistory.h"
#include "core/cardjournal.h"
#include "core/cardlayout.h"
#include "core/io.h"
#include "core/recordfile.h"
#include "support/journalfile.h"
#include "support/testfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Version v of card n: its number and version at the start, a filler that changes with both.
QByteArray versionCard(int size, int n, int v) {
    QByteArray c(size, char('a' + (n * 5 + v) % 26));
    const QByteArray tag = "card " + QByteArray::number(n) + " v" + QByteArray::number(v);
    c.replace(0, tag.size() + 1, tag + '\0');
    return c;
}

bool saveOver(const QString& path, int size, int n, const QByteArray& card) {
    RecordFile file;
    return file.open(path, size) && file.seek(n - 1) && file.write(card);
}

// An archive of three cards at version 0; card 2 saved over three times (versions 1 to 3) and card 1
// once, interleaved as saves from several windows come.
void makeHistory(const QString& path, int size) {
    QVERIFY(writeFile(path, versionCard(size, 1, 0) + versionCard(size, 2, 0) + versionCard(size, 3, 0)));
    QVERIFY(saveOver(path, size, 2, versionCard(size, 2, 1)));
    QVERIFY(saveOver(path, size, 1, versionCard(size, 1, 1)));
    QVERIFY(saveOver(path, size, 2, versionCard(size, 2, 2)));
    QVERIFY(saveOver(path, size, 2, versionCard(size, 2, 3)));
}

QList<QByteArray> cardsOf(const QList<cardhistory::Version>& versions) {
    QList<QByteArray> cards;
    for (const auto& v : versions)
        cards.append(v.card);
    return cards;
}

} // namespace

class TestCardHistory : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_folder = std::make_unique<QTemporaryDir>(); // each test its own folder
        QVERIFY(m_folder->isValid());
    }
    void cleanup() { io::clearFaults(); }

    void versionsNewestFirst_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("authors") << kAutoreSize;
        QTest::newRow("sources") << kTestataSize;
        QTest::newRow("articles") << kArticoloSize;
    }
    void versionsNewestFirst() {
        QFETCH(int, size);
        const QString path = m_folder->filePath(QStringLiteral("a%1.pro").arg(size));
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        makeHistory(path, size);
        QList<cardhistory::Version> versions;
        QString error;
        QVERIFY2(cardhistory::versions(path, size, 2, &versions, &error), qPrintable(error));
        QCOMPARE(cardsOf(versions),
                 (QList<QByteArray>{versionCard(size, 2, 2), versionCard(size, 2, 1), versionCard(size, 2, 0)}));
        for (const auto& v : versions) {
            QCOMPARE(v.workstation, QSysInfo::machineHostName().left(64));
            QVERIFY(v.msecs >= before && v.msecs <= QDateTime::currentMSecsSinceEpoch());
        }
        QVERIFY(versions[0].msecs >= versions[1].msecs && versions[1].msecs >= versions[2].msecs);
        QVERIFY(cardhistory::versions(path, size, 1, &versions, &error));
        QCOMPARE(cardsOf(versions), QList<QByteArray>{versionCard(size, 1, 0)});
        QVERIFY(cardhistory::versions(path, size, 3, &versions, &error));
        QVERIFY(versions.isEmpty());
    }

    // No journal: no earlier versions, and no failure.
    void noJournal() {
        const QString path = m_folder->filePath(QStringLiteral("Testate.pro"));
        QVERIFY(writeFile(path, versionCard(kTestataSize, 1, 0)));
        QList<cardhistory::Version> versions{cardhistory::Version{}};
        QString error;
        QVERIFY(cardhistory::versions(path, kTestataSize, 1, &versions, &error));
        QVERIFY(versions.isEmpty());
        cardhistory::Compaction done;
        QVERIFY(cardhistory::compact(path, kTestataSize, 1, &done, &error));
        QCOMPARE(done.entriesBefore, 0);
        QVERIFY(!QFile::exists(cardjournal::pathFor(path)));
    }

    // An entry whose checksum does not hold, and an entry cut short at the end, are no versions.
    void brokenEntriesLeftOut() {
        const int size = kTestataSize;
        const QString path = m_folder->filePath(QStringLiteral("Testate.pro"));
        makeHistory(path, size);
        const QString journal = cardjournal::pathFor(path);
        QByteArray bytes = readFile(journal);
        // the middle entry of card 2 (the third entry of the file) loses one byte of its old card
        const qint64 third = cardjournal::kFileHeaderSize + 2 * cardjournal::entrySize(size);
        bytes[third + cardjournal::kEntryHeaderSize + 10] = '#';
        bytes += bytes.mid(third, 100); // and an entry cut short after the last
        QVERIFY(writeFile(journal, bytes));
        QList<cardhistory::Version> versions;
        QString error;
        QVERIFY(cardhistory::versions(path, size, 2, &versions, &error));
        QCOMPARE(cardsOf(versions), (QList<QByteArray>{versionCard(size, 2, 2), versionCard(size, 2, 0)}));
    }

    // A journal of cards of another size is refused with its cause, not read as history.
    void foreignJournalRefused() {
        const QString path = m_folder->filePath(QStringLiteral("2024.art"));
        makeHistory(path, kArticoloSize);
        QList<cardhistory::Version> versions;
        QString error;
        QVERIFY(!cardhistory::versions(path, kTestataSize, 2, &versions, &error));
        QVERIFY2(error.contains(QStringLiteral("2024.art.storia")), qPrintable(error));
        cardhistory::Compaction done;
        const QByteArray was = readFile(cardjournal::pathFor(path));
        QVERIFY(!cardhistory::compact(path, kTestataSize, 1, &done, &error));
        QCOMPARE(readFile(cardjournal::pathFor(path)), was);
    }

    // keep N: the last N versions of every card stay, in their order, under the journal's own header;
    // the saves that follow add to it and are read back.
    void compactKeeps_data() {
        QTest::addColumn<int>("keep");
        QTest::addColumn<int>("card2");   // versions of card 2 left
        QTest::addColumn<int>("entries"); // whole entries left in the file
        QTest::newRow("keep 0") << 0 << 0 << 0;
        QTest::newRow("keep 1") << 1 << 1 << 2;
        QTest::newRow("keep 2") << 2 << 2 << 3;
        QTest::newRow("keep 3") << 3 << 3 << 4;
        QTest::newRow("keep 10") << 10 << 3 << 4;
    }
    void compactKeeps() {
        QFETCH(int, keep);
        QFETCH(int, card2);
        QFETCH(int, entries);
        const int size = kAutoreSize;
        const QString path = m_folder->filePath(QStringLiteral("Autori.pro"));
        makeHistory(path, size);
        const QString journal = cardjournal::pathFor(path);
        const QByteArray archiveBefore = readFile(path);
        cardhistory::Compaction done;
        QString error;
        QVERIFY2(cardhistory::compact(path, size, keep, &done, &error), qPrintable(error));
        QCOMPARE(done.entriesBefore, 4);
        QCOMPARE(done.entriesAfter, entries);
        QCOMPARE(readFile(path), archiveBefore);
        const JournalFile j = readJournal(readFile(journal), size);
        QVERIFY(j.headerHolds);
        QCOMPARE(j.entries.size(), entries);
        QCOMPARE(j.cutShort, 0);
        QCOMPARE(done.bytesAfter, QFileInfo(journal).size());
        QList<cardhistory::Version> versions;
        QVERIFY(cardhistory::versions(path, size, 2, &versions, &error));
        const QList<QByteArray> all{versionCard(size, 2, 2), versionCard(size, 2, 1), versionCard(size, 2, 0)};
        QCOMPARE(cardsOf(versions), all.mid(0, card2));
        QVERIFY(cardhistory::versions(path, size, 1, &versions, &error));
        QCOMPARE(versions.size(), qMin(keep, 1));

        // The next save goes after the entries kept, and reads back as the newest version.
        QVERIFY(saveOver(path, size, 2, versionCard(size, 2, 4)));
        QVERIFY(cardhistory::versions(path, size, 2, &versions, &error));
        QCOMPARE(versions.size(), card2 + 1);
        QCOMPARE(versions[0].card, versionCard(size, 2, 3));
        QCOMPARE(readJournal(readFile(journal), size).entries.size(), entries + 1);
    }

    // Compaction finishes a save a crash left midway before it drops anything: the torn card gets its
    // new bytes, even when its entry is one that keep 0 drops.
    void compactFinishesTornSave() {
        const int size = kTestataSize;
        const QString path = m_folder->filePath(QStringLiteral("Testate.pro"));
        makeHistory(path, size);
        QByteArray archive = readFile(path);
        archive.replace(size + 5, 20, QByteArray(20, '%')); // card 2 half old, half new
        QVERIFY(writeFile(path, archive));
        cardhistory::Compaction done;
        QString error;
        QVERIFY2(cardhistory::compact(path, size, 0, &done, &error), qPrintable(error));
        QCOMPARE(readFile(path).mid(size, size), versionCard(size, 2, 3));
        QCOMPARE(readFile(cardjournal::pathFor(path)), cardjournal::fileHeader(size));
    }

    // A write of the new journal that fails leaves the old one exactly as it was, and no temporary file.
    void compactFailureKeepsJournal() {
        const int size = kTestataSize;
        const QString path = m_folder->filePath(QStringLiteral("Testate.pro"));
        makeHistory(path, size);
        const QString journal = cardjournal::pathFor(path);
        const QByteArray was = readFile(journal);
        io::FaultPlan plan;
        plan.writeBytesAllowed = cardjournal::entrySize(size);
        io::injectFaults(plan);
        cardhistory::Compaction done;
        QString error;
        QVERIFY(!cardhistory::compact(path, size, 2, &done, &error));
        io::clearFaults();
        QVERIFY(!error.isEmpty());
        QCOMPARE(readFile(journal), was);
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("Testate.pro"), QStringLiteral("Testate.pro.storia")}));
    }

private:
    std::unique_ptr<QTemporaryDir> m_folder;
};

QTEST_GUILESS_MAIN(TestCardHistory)
#include "tst_cardhistory.moc"
