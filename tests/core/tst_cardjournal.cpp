// The card journal: saving a card over in place writes its old and new bytes beside the archive first,
// a program killed in the middle of the card's write leaves nothing torn once the archive is opened
// again for writing, and every way the journal's write can fail leaves the card as it was.
#include "core/cardjournal.h"
#include "core/cardlayout.h"
#include "core/io.h"
#include "core/recordfile.h"
#include "support/journalfile.h"
#include "support/testfiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
constexpr int kSize = 16; // a small card keeps the fault fixtures readable
constexpr int kSlots = 4; // author cards the kill test saves over, in turn

QByteArray card(char fill) {
    return QByteArray(kSize, fill);
}

// Version `version` of author card `slot` in the kill test: a tag "slot:version", a zero byte, and a
// filler that changes with every version, up to the card's last byte; a card half of one version and
// half of the next is not rebuilt from its tag.
QByteArray killCard(int slot, int version) {
    QByteArray c(kAutoreSize, char('a' + (slot * 7 + version) % 26));
    const QByteArray tag = QByteArray::number(slot) + ':' + QByteArray::number(version);
    c.replace(0, tag.size() + 1, tag + '\0');
    c[kAutoreSize / 2] = char('A' + version % 26);
    return c;
}

// The version a card holds, -1 when it is not one killCard() makes (a torn card).
int versionOf(const QByteArray& card, int slot) {
    const QList<QByteArray> tag = card.left(card.indexOf('\0')).split(':');
    if (tag.size() != 2 || tag[0].toInt() != slot)
        return -1;
    const int version = tag[1].toInt();
    return card == killCard(slot, version) ? version : -1;
}

// Worker for the kill test: saves the author cards over one after the other for ever, as the editors
// do (open, lock, read the card again, write it), each time with its next version. Flushes return at
// once and writes go to the system 64 bytes at a time (see io::FaultPlan), so a kill mostly lands in
// a write and can cut a card anywhere.
int saveOverWorker(const QString& path) {
    io::FaultPlan plan;
    plan.skipFlush = true;
    plan.writeChunk = 64;
    io::injectFaults(plan);
    std::puts("ready");
    std::fflush(stdout);
    for (int turn = 0;; ++turn) {
        const int slot = turn % kSlots;
        RecordFile file;
        if (!file.open(path, kAutoreSize))
            return 2;
        RecordFile::Lock lock(file);
        QByteArray shown;
        if (!lock.held() || !file.seek(slot) || !file.read(shown))
            return 2;
        const int version = versionOf(shown, slot);
        if (version < 0 || !file.seek(slot) || !file.write(killCard(slot, version + 1)))
            return 3;
    }
}

QString journalOf(const QString& archive) {
    return archive + QStringLiteral(".storia");
}

} // namespace

class TestCardJournal : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        io::clearFaults();
    }

    // Each card saved over leaves one entry: its number, when, where, who, its old and new bytes.
    // A card added leaves none.
    void entryPerCardSavedOver() {
        const QString path = m_dir->filePath("Autori.pro");
        QVERIFY(writeFile(path, card('a') + card('b') + card('c')));
        const qint64 start = QDateTime::currentMSecsSinceEpoch();
        RecordFile file;
        QVERIFY(file.open(path, kSize));
        QVERIFY(!QFile::exists(journalOf(path))); // made by the first save over, not by opening
        QVERIFY(file.seek(1));
        QVERIFY(file.write(card('X')));
        QCOMPARE(file.append(card('d')), 4);
        QVERIFY(file.seek(3));
        QVERIFY(file.write(card('Y')));
        file.close();

        QCOMPARE(readFile(path), card('a') + card('X') + card('c') + card('Y'));
        const JournalFile j = readJournal(readFile(journalOf(path)), kSize);
        QVERIFY(j.headerHolds);
        QCOMPARE(j.cutShort, 0);
        QCOMPARE(j.entries.size(), 2);
        const QList<std::pair<quint64, QByteArray>> expected{{2, card('b') + card('X')}, {4, card('d') + card('Y')}};
        for (int i = 0; i < 2; ++i) {
            const JournalRecord& e = j.entries[i];
            QVERIFY(e.checksumHolds);
            QCOMPARE(e.card, expected[i].first);
            QCOMPARE(e.before + e.after, expected[i].second);
            QVERIFY(e.msecs >= start && e.msecs <= QDateTime::currentMSecsSinceEpoch());
            QCOMPARE(e.workstation, QSysInfo::machineHostName().left(64));
            QVERIFY(!e.user.isEmpty());
        }
    }

    // A failed save changes nothing: when the journal's entry cannot be written or flushed the card is
    // not touched, and when the card's own write or flush fails after its entry, the old bytes are put
    // back and the entry is taken off again. Only where the disk also refuses to put the old bytes back
    // does the entry stay, and the next opener finishes the card with the new bytes.
    void failedSaves_data() {
        QTest::addColumn<qint64>("bytesAllowed"); // counted from the start of the second save's entry
        QTest::addColumn<bool>("failFlush");
        QTest::addColumn<int>("flushesAllowed");
        QTest::addColumn<bool>("once");
        QTest::addColumn<bool>("finishedForward");
        const qint64 entry = cardjournal::entrySize(kSize);
        QTest::newRow("journal write fails, disk full") << qint64(0) << false << 0 << false << false;
        QTest::newRow("journal write cut after 100 bytes") << qint64(100) << false << 0 << true << false;
        QTest::newRow("journal flush fails") << qint64(-1) << true << 0 << false << false;
        QTest::newRow("card write fails after its entry") << entry << false << 0 << true << false;
        QTest::newRow("card flush fails after its entry") << qint64(-1) << true << 1 << true << false;
        QTest::newRow("card write cut after 7 bytes, disk stays full") << entry + 7 << false << 0 << false << true;
    }
    void failedSaves() {
        QFETCH(qint64, bytesAllowed);
        QFETCH(bool, failFlush);
        QFETCH(int, flushesAllowed);
        QFETCH(bool, once);
        QFETCH(bool, finishedForward);
        const QString path = m_dir->filePath("2024.art");
        QVERIFY(writeFile(path, card('a') + card('b') + card('c')));
        RecordFile file;
        QVERIFY(file.open(path, kSize));
        QVERIFY(file.seek(0));
        QVERIFY(file.write(card('A'))); // an earlier save: the journal exists with one entry
        const QByteArray archiveBefore = readFile(path);
        const QByteArray journalBefore = readFile(journalOf(path));

        io::FaultPlan plan;
        plan.writeBytesAllowed = bytesAllowed;
        plan.failFlush = failFlush;
        plan.flushesAllowed = flushesAllowed;
        plan.once = once;
        io::injectFaults(plan);
        QVERIFY(file.seek(1));
        QString error;
        QVERIFY(!file.write(card('X'), &error));
        io::clearFaults();
        QVERIFY2(error.contains(path), qPrintable(error)); // the archive or its journal, for the log
        file.close();

        RecordFile again; // the next program to open it for writing
        QVERIFY(again.open(path, kSize));
        again.close();
        const JournalFile j = readJournal(readFile(journalOf(path)), kSize);
        if (finishedForward) {
            QCOMPARE(again.finishedCard(), 2);
            QCOMPARE(readFile(path), card('A') + card('X') + card('c'));
            QCOMPARE(j.entries.size(), 2);
        } else {
            QCOMPARE(again.finishedCard(), 0);
            QCOMPARE(readFile(path), archiveBefore);
            QCOMPARE(readFile(journalOf(path)), journalBefore);
        }
    }

    // Only the last whole entry whose checksum holds is finished. An entry cut short at the end (its
    // program killed while writing it) or one whose bytes do not match its checksum never reached its
    // card and is left alone; the next entry goes over the one cut short.
    void onlyAWholeEntryIsFinished_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<qint64>("finished");
        QTest::newRow("whole") << QStringLiteral("whole") << qint64(3);
        QTest::newRow("cut short") << QStringLiteral("cut") << qint64(0);
        QTest::newRow("wrong checksum") << QStringLiteral("checksum") << qint64(0);
    }
    void onlyAWholeEntryIsFinished() {
        QFETCH(QString, entry);
        QFETCH(qint64, finished);
        const QString path = m_dir->filePath("Testate.pro");
        QVERIFY(writeFile(path, card('a') + card('b') + card('c')));
        {
            RecordFile file;
            QVERIFY(file.open(path, kSize) && file.seek(1) && file.write(card('X')));
        }
        QByteArray last = cardjournal::encodeEntry(3, card('c'), card('Y'));
        if (entry == QLatin1String("cut"))
            last.chop(5);
        else if (entry == QLatin1String("checksum"))
            last[last.size() - 1] = 'Z';
        QFile journal(journalOf(path));
        QVERIFY(journal.open(QIODevice::Append));
        QCOMPARE(journal.write(last), last.size());
        journal.close();
        const QByteArray torn = QByteArray(8, 'Y') + QByteArray(8, 'c');
        QVERIFY(writeFile(path, card('a') + card('X') + torn));

        RecordFile file;
        QVERIFY(file.open(path, kSize));
        QCOMPARE(file.finishedCard(), finished);
        QCOMPARE(readFile(path), card('a') + card('X') + (finished ? card('Y') : torn));
        QVERIFY(file.seek(0));
        QVERIFY(file.write(card('Q')));
        file.close();
        const JournalFile j = readJournal(readFile(journalOf(path)), kSize);
        QCOMPARE(j.cutShort, 0); // the new entry went over the one cut short
        QCOMPARE(j.entries.size(), entry == QLatin1String("cut") ? 2 : 3);
        QCOMPARE(j.entries.last().card, quint64(1));
        QVERIFY(j.entries.last().checksumHolds);
    }

    // A program that opened the archive before another one's save was killed finishes that card under
    // the lock before it writes anything itself; otherwise its own entry would follow, and the torn
    // card, no longer the last entry's, would stay torn.
    void writerFinishesTheLastSaveFirst_data() {
        QTest::addColumn<bool>("append");
        QTest::newRow("saving a card over") << false;
        QTest::newRow("adding a card") << true;
    }
    void writerFinishesTheLastSaveFirst() {
        QFETCH(bool, append);
        const QString path = m_dir->filePath("2024.art");
        QVERIFY(writeFile(path, card('a') + card('b')));
        RecordFile file;
        QVERIFY(file.open(path, kSize));
        // Meanwhile another workstation's save of card 1 is killed halfway through the card.
        QByteArray journal;
        {
            RecordFile other;
            QVERIFY(other.open(path, kSize) && other.write(card('K')));
            journal = readFile(journalOf(path));
        }
        QVERIFY(writeFile(path, QByteArray(5, 'K') + QByteArray(11, 'a') + card('b')));
        if (append) {
            QCOMPARE(file.append(card('n')), 3);
        } else {
            QVERIFY(file.seek(1));
            QVERIFY(file.write(card('X')));
        }
        QCOMPARE(file.finishedCard(), 1);
        QCOMPARE(readFile(path), card('K') + (append ? card('b') + card('n') : card('X')));
    }

    // The journal is a regular file beside the archive: a link in its place (to a file elsewhere, or
    // to nowhere), a folder or a pipe makes the archive refuse writing, and nothing is written through it.
    void onlyARegularFileIsAJournal_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("link to a file outside") << QStringLiteral("link");
        QTest::newRow("dangling link") << QStringLiteral("dangling");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("pipe") << QStringLiteral("fifo");
    }
    void onlyARegularFileIsAJournal() {
        QFETCH(QString, kind);
        QTemporaryDir outside;
        const QString target = outside.filePath("notes.txt");
        QVERIFY(writeFile(target, "short"));
        const QString path = m_dir->filePath("Autori.pro");
        QVERIFY(writeFile(path, card('a') + card('b')));
        RecordFile file;
        QVERIFY(file.open(path, kSize)); // no journal yet
        const QString journal = journalOf(path);
        if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(target, journal));
        else if (kind == QLatin1String("dangling"))
            QVERIFY(QFile::link(outside.filePath("made.txt"), journal));
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir(m_dir->path()).mkdir("Autori.pro.storia"));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(journal).constData(), 0600), 0);
        QString error;
        QVERIFY(file.seek(1));
        QVERIFY(!file.write(card('X'), &error));
        QVERIFY2(error.contains(journal), qPrintable(error));
        QCOMPARE(file.append(card('n')), -1);
        file.close();
        QVERIFY2(error.contains(kind == QLatin1String("link") || kind == QLatin1String("dangling")
                                    ? "symbolic link"
                                    : "not a regular file"),
                 qPrintable(error));
        RecordFile later; // the archive is still read
        QByteArray read;
        QVERIFY(later.open(path, kSize) && later.seek(1) && later.read(read));
        QCOMPARE(read, card('b'));
        QVERIFY(later.seek(0));
        QVERIFY(!later.write(card('Y')));
        QCOMPARE(readFile(path), card('a') + card('b'));
        QCOMPARE(readFile(target), QByteArray("short"));
        QVERIFY(!QFile::exists(outside.filePath("made.txt")));
    }

    // A journal of another archive (another card size) is not written to, nor read as this one's.
    void journalOfAnotherCardSizeRefused() {
        const QString path = m_dir->filePath("Autori.pro");
        const QString other = m_dir->filePath("Testate.pro");
        QVERIFY(writeFile(path, card('a') + card('b')));
        QVERIFY(writeFile(other, QByteArray(2 * kSize, 'o')));
        {
            RecordFile file;
            QVERIFY(file.open(other, 2 * kSize) && file.write(QByteArray(2 * kSize, 'p')));
        }
        QVERIFY(QFile::rename(journalOf(other), journalOf(path)));
        const QByteArray journal = readFile(journalOf(path));
        RecordFile file;
        QString error;
        QVERIFY(file.open(path, kSize));
        QVERIFY(file.seek(1));
        QVERIFY(!file.write(card('X'), &error));
        QVERIFY2(error.contains("not a card journal of this archive"), qPrintable(error));
        QCOMPARE(file.append(card('n')), -1);
        QCOMPARE(readFile(path), card('a') + card('b'));
        QCOMPARE(readFile(journalOf(path)), journal);
    }

    // The journal gets the permissions the archive would: those of the user's umask.
    void journalPermissionsFollowTheUmask_data() {
        QTest::addColumn<int>("mask");
        QTest::newRow("022") << 022;
        QTest::newRow("077") << 077;
    }
    void journalPermissionsFollowTheUmask() {
        QFETCH(int, mask);
        const mode_t was = ::umask(mode_t(mask));
        const QString path = m_dir->filePath("2025.art");
        RecordFile file;
        const bool saved =
            file.open(path, kSize) && file.append(card('a')) == 1 && file.seek(0) && file.write(card('b'));
        ::umask(was);
        QVERIFY(saved);
        struct stat archive {
        }, journal{};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &archive), 0);
        QCOMPARE(::stat(QFile::encodeName(journalOf(path)).constData(), &journal), 0);
        QCOMPARE(journal.st_mode & 0777, archive.st_mode & 0777);
        QCOMPARE(int(journal.st_mode & 0777), 0666 & ~mask);
    }

    // A program saving author cards over and over, SIGKILLed at 300 random moments: after each kill the
    // archive is opened for writing (which finishes a torn card from the journal) and an independent
    // reader finds every card whole, at the version it had or the next one.
    void killedWhileSavingOver() {
        const QString path = m_dir->filePath("Autori.pro");
        QByteArray archive;
        for (int slot = 0; slot < kSlots; ++slot)
            archive += killCard(slot, 0);
        QVERIFY(writeFile(path, archive));
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator rng(seed);
        const QString self = QCoreApplication::applicationFilePath();
        QList<int> versions(kSlots, 0);
        int finished = 0;
        constexpr int kKills = 300;
        for (int kill = 0; kill < kKills; ++kill) {
            QProcess worker;
            worker.start(self, {"--save-over-worker", path});
            QVERIFY(worker.waitForReadyRead());
            std::this_thread::sleep_for(std::chrono::microseconds(rng.bounded(200, 4000)));
            ::kill(pid_t(worker.processId()), SIGKILL);
            QVERIFY(worker.waitForFinished());
            QCOMPARE(worker.exitStatus(), QProcess::CrashExit);

            RecordFile file;
            QVERIFY(file.open(path, kAutoreSize));
            finished += file.finishedCard() > 0;
            file.close();
            const QByteArray bytes = readFile(path);
            QCOMPARE(bytes.size(), kSlots * kAutoreSize);
            int torn = 0;
            for (int slot = 0; slot < kSlots; ++slot) {
                const int version = versionOf(bytes.mid(slot * kAutoreSize, kAutoreSize), slot);
                torn += version < 0;
                QVERIFY2(version < 0 || version >= versions[slot],
                         qPrintable(
                             QStringLiteral("kill %1, seed %2: card %3 went back").arg(kill).arg(seed).arg(slot + 1)));
                versions[slot] = std::max(version, versions[slot]);
            }
            QVERIFY2(torn == 0,
                     qPrintable(QStringLiteral("kill %1, seed %2: %3 torn cards").arg(kill).arg(seed).arg(torn)));
            if (QFileInfo(journalOf(path)).size() > 8 << 20)
                QVERIFY(QFile::remove(journalOf(path))); // every entry finished: kept small for the test
        }
        QVERIFY(versions[0] > 0);
        // The kills did land in the cards' writes: otherwise the journal would have had nothing to show.
        QVERIFY(finished > 0);
        qInfo("%d kills, %d torn cards finished from the journal, %d saves over", kKills, finished,
              versions[0] + versions[1] + versions[2] + versions[3]);
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], "--save-over-worker") == 0)
        return saveOverWorker(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    TestCardJournal test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_cardjournal.moc"
