// Archive files: open-or-create, counting, reading and writing whole cards, adding from several
// programs at once, programs killed while they write, and writes that fail.
#include "core/cardlayout.h"
#include "core/io.h"
#include "core/recordfile.h"
#include "core/search.h"
#include "support/testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
constexpr int kSize = 16; // a small card keeps the fixtures readable

QByteArray card(char fill) {
    return QByteArray(kSize, fill);
}

// Worker for the two-program test: adds `n` cards tagged with its id.
int appendWorker(const QString& path, int id, int n) {
    for (int i = 0; i < n; ++i) {
        RecordFile file;
        QByteArray c = blankCard(kAutore);
        const QByteArray tag = QByteArray::number(id) + ':' + QByteArray::number(i);
        c.fill(char('A' + id));
        c.replace(0, tag.size() + 1, tag + '\0');
        if (!file.open(path, kAutoreSize) || file.append(c) < 0)
            return 2;
    }
    return 0;
}

// The card that run `run` writes as its card `seq`, in version 0 (added) or 1 (saved over): a tag
// "run:seq:version", a zero byte, and a filler that tells the writer, up to the card's last byte.
QByteArray crashCard(int run, int seq, int version) {
    QByteArray c(kAutoreSize, char('a' + (run * 2 + version) % 26));
    const QByteArray tag = QByteArray::number(run) + ':' + QByteArray::number(seq) + ':' + QByteArray::number(version);
    c.replace(0, tag.size() + 1, tag + '\0');
    return c;
}

// Worker for the crash test: adds cards for ever as the editors do, and every third card saves an
// earlier one of its own again under the lock (version 1). After each added card it prints
// "number seq" to standard output, once the card is in the file.
int crashWorker(const QString& path, int run) {
    std::puts("ready");
    std::fflush(stdout);
    for (int seq = 0;; ++seq) {
        RecordFile file;
        if (!file.open(path, kAutoreSize))
            return 2;
        const qint64 number = file.append(crashCard(run, seq, 0));
        if (number < 0)
            return 2;
        std::printf("%lld %d\n", static_cast<long long>(number), seq);
        std::fflush(stdout);
        if (seq % 3 == 2) {
            RecordFile::Lock lock(file);
            const qint64 again = number - 1; // this run's previous card
            QByteArray card;
            if (!lock.held() || !file.seek(again - 1) || !file.read(card))
                return 2;
            const QList<QByteArray> tag = card.left(card.indexOf('\0')).split(':');
            if (!file.seek(again - 1) || !file.write(crashCard(tag.value(0).toInt(), tag.value(1).toInt(), 1)))
                return 2;
        }
    }
}

// The many-cards test: cards of kBulkSize bytes added kBatch at a time, each tagged "batch:i" and
// filled to its last byte.
constexpr int kBulkSize = 1000;
constexpr int kBatch = 64;
void bulkCard(qint64 batch, qint64 i, char* into) {
    std::memset(into, 'a' + int(batch % 26), kBulkSize);
    const QByteArray tag = QByteArray::number(batch) + ':' + QByteArray::number(i);
    std::memcpy(into, tag.constData(), size_t(tag.size()) + 1);
}

// Worker for the many-cards test: adds batches for ever, as foliarium-cli import does, numbering them
// on from the cards already there, and prints "done N" once batch N is in the file. Flushes return at
// once and writes go 512 bytes at a time, so a kill lands anywhere in a batch.
int bulkWorker(const QString& path) {
    io::FaultPlan plan;
    plan.skipFlush = true;
    plan.writeChunk = 512;
    io::injectFaults(plan);
    std::puts("ready");
    std::fflush(stdout);
    for (;;) {
        RecordFile file;
        if (!file.open(path, kBulkSize))
            return 2;
        const qint64 batch = file.count() / kBatch;
        if (file.appendAll(kBatch, [batch](qint64 i, char* card) { bulkCard(batch, i, card); }) < 0)
            return 3;
        std::printf("done %lld\n", static_cast<long long>(batch));
        std::fflush(stdout);
    }
}

// Worker for the waiting test: another workstation that takes the archive's lock, says "locked",
// and on a line from standard input adds a card 'C' under it, as append does.
int lockHolder(const QString& path) {
    RecordFile file;
    if (!file.open(path, kSize))
        return 2;
    RecordFile::Lock lock(file);
    if (!lock.held())
        return 2;
    std::puts("locked");
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 3;
    return file.seek(file.count()) && file.write(card('C')) ? 0 : 2;
}

// Reads an archive as a program of its own would: raw bytes, whole cards, and an incomplete tail
// (the bytes after the last whole card). Each whole card must be one a worker wrote, whole.
struct CrashArchive {
    QList<QByteArray> tags; // "run:seq" of each whole card
    qint64 tail = 0;
    QString fault; // the first card that is not whole
};
CrashArchive readCrashArchive(const QString& path) {
    CrashArchive a;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        a.fault = QStringLiteral("cannot read the archive");
        return a;
    }
    const QByteArray bytes = f.readAll();
    const qint64 whole = bytes.size() / kAutoreSize;
    a.tail = bytes.size() % kAutoreSize;
    for (qint64 i = 0; i < whole; ++i) {
        const QByteArray card = bytes.mid(i * kAutoreSize, kAutoreSize);
        const QList<QByteArray> tag = card.left(card.indexOf('\0')).split(':');
        if (tag.size() != 3 || card != crashCard(tag[0].toInt(), tag[1].toInt(), tag[2].toInt())) {
            a.fault = QStringLiteral("card %1 is not whole").arg(i + 1);
            return a;
        }
        a.tags.append(tag[0] + ':' + tag[1]);
    }
    return a;
}
} // namespace

class TestRecordFile : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(m_dir.isValid()); }

    void missingFileIsCreatedEmpty() {
        const QString path = m_dir.filePath("2031.art");
        RecordFile file;
        QVERIFY(file.open(path, kSize));
        QVERIFY(QFile::exists(path));
        QCOMPARE(file.count(), 0);
        QVERIFY(file.atEnd());
        QByteArray buffer;
        QVERIFY(!file.read(buffer));
        QVERIFY(file.write(card('a')));
        QCOMPARE(file.count(), 1);
        QCOMPARE(file.position(), 1);
    }

    void incompleteTailIsNotCounted() {
        const QString path = m_dir.filePath("tail.pro");
        QVERIFY(writeFile(path, card('a') + card('b') + QByteArray(5, 'c')));
        RecordFile file;
        QVERIFY(file.open(path, kSize));
        QCOMPARE(file.count(), 2);
        QByteArray buffer;
        QVERIFY(file.seek(1));
        QVERIFY(file.read(buffer));
        QCOMPARE(buffer, card('b'));
        QVERIFY(file.atEnd());
        QVERIFY(!file.read(buffer));
    }

    // A crash can leave part of a card at the end: it is not counted, and the next card added goes
    // over it, so the file is whole cards again.
    void appendOverwritesAnIncompleteTail() {
        const QString path = m_dir.filePath("tail2.pro");
        QVERIFY(writeFile(path, card('a') + card('b') + QByteArray(5, 'c')));
        RecordFile file;
        QVERIFY(file.open(path, kSize));
        QCOMPARE(file.append(card('d')), 3);
        file.close();
        QCOMPARE(readFile(path), card('a') + card('b') + card('d'));
    }

    void overwriteInPlaceAndAppend() {
        const QString path = m_dir.filePath("cards.pro");
        QVERIFY(writeFile(path, card('a') + card('b') + card('c')));
        RecordFile file;
        QVERIFY(file.open(path, kSize));
        QVERIFY(file.seek(1));
        QVERIFY(file.write(card('X')));
        QCOMPARE(file.position(), 2);
        QCOMPARE(file.append(card('d')), 4);
        file.close();
        QCOMPARE(readFile(path), card('a') + card('X') + card('c') + card('d'));
    }

    void neverWritesPastTheEnd() {
        const QString path = m_dir.filePath("short.pro");
        QVERIFY(writeFile(path, card('a')));
        RecordFile file;
        QVERIFY(file.open(path, kSize));
        QVERIFY(!file.seek(3));
        QVERIFY(file.seek(1));
        QVERIFY(writeFile(path, QByteArray())); // another program shortened the file meanwhile
        QVERIFY(!file.write(card('z')));
        QCOMPARE(readFile(path), QByteArray());
        QVERIFY(!file.write(QByteArray(kSize - 1, 'x')));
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
        RecordFile file;
        QVERIFY(!file.open(m_dir.filePath(relative), kSize));
        QVERIFY(QFileInfo(m_dir.filePath("Autori.pro/inside")).isDir());
        QCOMPARE(readFile(m_dir.filePath("plain")), QByteArray("not a folder"));
    }

    // Programs adding to one archive at once: every card lands whole, in a place of its own.
    void programsAddingAtOnce_data() {
        QTest::addColumn<int>("programs");
        QTest::addColumn<int>("perProgram");
        QTest::newRow("2 x 150") << 2 << 150;
        QTest::newRow("4 x 500") << 4 << 500;
    }
    void programsAddingAtOnce() {
        QFETCH(int, programs);
        QFETCH(int, perProgram);
        QVERIFY(QDir(m_dir.path()).mkpath("shared"));
        const QString path = m_dir.filePath("shared/Autori.pro");
        QFile::remove(path);
        std::vector<std::unique_ptr<QProcess>> workers;
        const QString self = QCoreApplication::applicationFilePath();
        for (int id = 0; id < programs; ++id) {
            workers.push_back(std::make_unique<QProcess>());
            workers.back()->start(self, {"--append-worker", path, QString::number(id), QString::number(perProgram)});
        }
        for (auto& w : workers) {
            QVERIFY(w->waitForFinished(240000));
            QCOMPARE(w->exitCode(), 0);
        }

        QCOMPARE(QFileInfo(path).size(), qint64(programs) * perProgram * kAutoreSize);
        RecordFile file;
        QVERIFY(file.open(path, kAutoreSize));
        QSet<QString> tags;
        QByteArray buffer;
        while (!file.atEnd()) {
            QVERIFY(file.read(buffer));
            const QString tag = fieldText(buffer, kAutoreFields[0]);
            const char fill = char('A' + tag.section(':', 0, 0).toInt());
            QCOMPARE(buffer.at(tag.size() + 1), fill); // each card whole, from one writer
            QCOMPARE(buffer.at(kAutoreSize - 1), fill);
            tags.insert(tag);
        }
        QCOMPARE(tags.size(), programs * perProgram); // every tag once: no card lost or doubled
    }

    // While another workstation holds the lock, an append waits for it, and then goes after the card
    // that workstation added; without the wait it would take the same place, and one card would be lost.
    void appendWaitsForTheLock() {
        const QString path = m_dir.filePath("waiting.pro");
        QVERIFY(writeFile(path, card('a')));
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(), {"--lock-holder", path});
        QVERIFY(holder.waitForReadyRead());
        QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));

        qint64 number = 0;
        std::thread adder([&] {
            RecordFile file;
            if (file.open(path, kSize))
                number = file.append(card('P'));
        });
        QTest::qWait(200); // time enough for an append that does not wait to be done
        holder.write("go\n");
        QVERIFY(holder.waitForFinished());
        adder.join();
        QCOMPARE(holder.exitCode(), 0);
        QCOMPARE(number, 3);
        QCOMPARE(readFile(path), card('a') + card('C') + card('P'));
    }

    // The waiting append asks its question while another open file description holds the lock:
    // when the answer is to give up, nothing is written and the other's lock stays; when the other
    // lets go meanwhile, the card is added; with the lock free the question is never asked.
    void waitingAppend_data() {
        QTest::addColumn<QString>("other");
        QTest::newRow("gives up") << "holds";
        QTest::newRow("the other lets go") << "lets go";
        QTest::newRow("lock free") << "none";
    }
    void waitingAppend() {
        QFETCH(QString, other);
        const QString path = m_dir.filePath("waiting-append.pro");
        QFile::remove(path);
        QVERIFY(writeFile(path, card('a')));
        int holder = -1;
        if (other != QLatin1String("none")) {
            holder = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
            QVERIFY(holder >= 0);
            struct flock range {};
            range.l_type = F_WRLCK;
            range.l_whence = SEEK_SET;
            QCOMPARE(::fcntl(holder, F_OFD_SETLK, &range), 0);
        }
        int questions = 0;
        RecordFile file;
        QVERIFY(file.open(path, kSize));
        const qint64 number = file.append(card('W'), [&] {
            ++questions;
            if (other == QLatin1String("lets go") && questions == 2) {
                ::close(holder);
                holder = -1;
            }
            return other != QLatin1String("holds") || questions < 3;
        });
        if (other == QLatin1String("holds")) {
            QCOMPARE(number, 0);
            QCOMPARE(questions, 3);
            QCOMPARE(file.position(), 0);
            QCOMPARE(readFile(path), card('a'));
            // Giving up released nothing: the other still holds its lock.
            const int probeFd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
            struct flock probe {};
            probe.l_type = F_WRLCK;
            probe.l_whence = SEEK_SET;
            QCOMPARE(::fcntl(probeFd, F_OFD_GETLK, &probe), 0);
            QCOMPARE(probe.l_type, short(F_WRLCK));
            ::close(probeFd);
        } else {
            QCOMPARE(number, 2);
            QCOMPARE(questions, other == QLatin1String("lets go") ? 2 : 0);
            QCOMPARE(readFile(path), card('a') + card('W'));
        }
        if (holder >= 0)
            ::close(holder);
    }

    // The append lock is a record lock of the open file description over the whole file, which
    // other descriptions (and, on network file systems, other machines) see; flock would not show.
    void appendLockIsAWholeFileRecordLock() {
        const QString path = m_dir.filePath("locked.pro");
        RecordFile file;
        QVERIFY(file.open(path, kSize));
        const int other = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(other >= 0);
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        {
            RecordFile::Lock lock(file);
            QCOMPARE(::fcntl(other, F_OFD_GETLK, &probe), 0);
            QCOMPARE(probe.l_type, short(F_WRLCK));
            QCOMPARE(probe.l_start, off_t(0));
            QCOMPARE(probe.l_len, off_t(0)); // to the end of the file, however far it grows
        }
        probe = {};
        probe.l_type = F_WRLCK;
        QCOMPARE(::fcntl(other, F_OFD_GETLK, &probe), 0);
        QCOMPARE(probe.l_type, short(F_UNLCK)); // released with the guard
        ::close(other);
    }

    // The lock belongs to the open file description that took it, not to the process: another handle on
    // the same archive, opened and closed while the lock is held (a search scan, a count for the position
    // label), leaves it held, and another workstation is still kept out.
    void lockOutlivesAnotherHandleClosed() {
        const QString path = m_dir.filePath("scanned.pro");
        QVERIFY(writeFile(path, blankCard(kAutore) + blankCard(kAutore)));
        RecordFile held;
        QVERIFY(held.open(path, kAutoreSize));
        RecordFile::Lock lock(held);
        QVERIFY(lock.held());
        {
            RecordFile other;
            QByteArray c;
            QVERIFY(other.open(path, kAutoreSize) && other.read(c));
        } // closed
        int scanned = 0;
        QVERIFY(scanCards(path, kAutore, [&](const char*, qint64) { ++scanned; }));
        QCOMPARE(scanned, 2);

        const int elsewhere = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(elsewhere >= 0);
        struct flock range {};
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;
        const int taken = ::fcntl(elsewhere, F_OFD_SETLK, &range);
        const int err = errno;
        ::close(elsewhere);
        QCOMPARE(taken, -1);
        QVERIFY2(err == EAGAIN || err == EACCES, strerror(err));
    }

    // A program killed at 50 random moments while it adds and saves cards: each time, an independent
    // reader finds whole cards and at most one incomplete tail, and every card the program had
    // reported as added is there. The next program's cards go over the tail.

    // A save holds the lock from reading the card again to writing it: write() and append() inside the
    // caller's guard leave the lock with it, instead of releasing it when they are done.
    void lockHeldAcrossWritesInsideIt() {
        const QString path = m_dir.filePath("nested.pro");
        QVERIFY(writeFile(path, card('a')));
        RecordFile file;
        QVERIFY(file.open(path, kSize));
        const int other = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        QVERIFY(other >= 0);
        const auto lockedElsewhere = [&] {
            struct flock probe {};
            probe.l_type = F_WRLCK;
            probe.l_whence = SEEK_SET;
            return ::fcntl(other, F_OFD_GETLK, &probe) == 0 && probe.l_type == F_WRLCK;
        };
        {
            RecordFile::Lock lock(file);
            QVERIFY(lock.held());
            QVERIFY(file.seek(0) && file.write(card('b')));
            QVERIFY(lockedElsewhere());
            QCOMPARE(file.append(card('c')), 2);
            QVERIFY(lockedElsewhere());
        }
        QVERIFY(!lockedElsewhere());
        ::close(other);
        QCOMPARE(readFile(path), card('b') + card('c'));
    }

    // A program killed at 50 random moments while it adds and saves cards: each time, once the archive
    // is opened again for writing (which finishes a card saved over that the kill left torn), an
    // independent reader finds whole cards and at most one incomplete tail, and every card the program
    // had reported as added is there. The next program's cards go over the tail.
    void killedWhileWriting() {
        const QString path = m_dir.filePath("killed.pro");
        QFile::remove(path);
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator rng(seed);
        const QString self = QCoreApplication::applicationFilePath();
        QHash<QByteArray, qint64> reported; // "run:seq" -> card number
        int tails = 0;
        int finished = 0;
        for (int run = 0; run < 50; ++run) {
            QProcess worker;
            worker.start(self, {"--crash-worker", path, QString::number(run)});
            QVERIFY(worker.waitForReadyRead()); // running: the random moment does not depend on start-up time
            QTest::qWait(int(rng.bounded(5, 60)));
            ::kill(pid_t(worker.processId()), SIGKILL);
            QVERIFY(worker.waitForFinished());
            QCOMPARE(worker.exitStatus(), QProcess::CrashExit);
            for (const QByteArray& line : worker.readAllStandardOutput().split('\n')) {
                const QList<QByteArray> parts = line.split(' ');
                if (parts.size() == 2)
                    reported.insert(QByteArray::number(run) + ':' + parts[1], parts[0].toLongLong());
            }

            {
                RecordFile next; // the next program to write finishes a card the kill left torn
                QVERIFY(next.open(path, kAutoreSize));
                finished += next.finishedCard() > 0;
            }
            const CrashArchive a = readCrashArchive(path);
            QVERIFY2(a.fault.isEmpty(),
                     qPrintable(QStringLiteral("run %1, seed %2: %3").arg(run).arg(seed).arg(a.fault)));
            QVERIFY(a.tail < kAutoreSize);
            tails += a.tail > 0;
            for (auto it = reported.cbegin(); it != reported.cend(); ++it)
                QVERIFY2(it.value() <= a.tags.size() && a.tags[it.value() - 1] == it.key(),
                         qPrintable(QStringLiteral("card %1 lost (seed %2)").arg(QLatin1String(it.key())).arg(seed)));
            QCOMPARE(QSet<QByteArray>(a.tags.cbegin(), a.tags.cend()).size(), a.tags.size());
        }
        QVERIFY(!reported.isEmpty());
        qInfo("%lld cards reported added over 50 kills, %d incomplete tails seen, %d cards finished from the journal",
              qint64(reported.size()), tails, finished);
    }

    // A program adding cards many at a time (as an import does), killed at 150 random moments: once
    // the archive is opened again for writing, it holds whole batches only, each one the program had
    // reported done; a batch cut short is taken off and the incomplete tail found before it put back.
    void killedWhileAddingMany() {
        const QString path = m_dir.filePath("bulk.pro");
        const QByteArray tail(100, 'T'); // what an earlier crash left after the last whole card
        QVERIFY(writeFile(path, tail));
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator rng(seed);
        const QString self = QCoreApplication::applicationFilePath();
        qint64 reported = 0; // batches the program said were in the file
        int undone = 0;
        for (int kill = 0; kill < 150; ++kill) {
            QProcess worker;
            worker.start(self, {"--bulk-worker", path});
            QVERIFY(worker.waitForReadyRead());
            std::this_thread::sleep_for(std::chrono::microseconds(rng.bounded(100, 3000)));
            ::kill(pid_t(worker.processId()), SIGKILL);
            QVERIFY(worker.waitForFinished());
            for (const QByteArray& line : worker.readAllStandardOutput().split('\n'))
                if (line.startsWith("done "))
                    reported = std::max(reported, line.mid(5).toLongLong() + 1);
            {
                RecordFile next;
                QVERIFY(next.open(path, kBulkSize));
                undone += next.undoneAdd() > 0;
            }
            QVERIFY(!QFile::exists(path + ".aggiunta"));
            const QByteArray bytes = readFile(path);
            const QString where = QStringLiteral("kill %1, seed %2").arg(kill).arg(seed);
            if (reported == 0 && bytes.size() < kBatch * kBulkSize) {
                QVERIFY2(bytes == tail, qPrintable(where + ": the tail was not put back"));
                continue;
            }
            QVERIFY2(bytes.size() % (kBatch * kBulkSize) == 0, qPrintable(where + ": a batch cut short"));
            const qint64 batches = bytes.size() / (kBatch * kBulkSize);
            QVERIFY2(batches >= reported, qPrintable(where + ": a batch reported done is gone"));
            QByteArray expected(kBulkSize, Qt::Uninitialized);
            for (qint64 b = 0; b < batches; ++b)
                for (qint64 i = 0; i < kBatch; ++i) {
                    bulkCard(b, i, expected.data());
                    QVERIFY2(bytes.mid((b * kBatch + i) * kBulkSize, kBulkSize) == expected,
                             qPrintable(where + QStringLiteral(": card %1 of batch %2").arg(i).arg(b)));
                }
            reported = batches;
            if (batches > 40) { // kept small for the test
                QVERIFY(writeFile(path, tail));
                reported = 0;
            }
        }
        QVERIFY(undone > 0); // the kills did land inside batches
        qInfo("%d of 150 kills landed inside a batch, which was taken off", undone);
    }

    // A write that fails (a full disk after a few bytes, a flush that fails) is an error, and no card
    // already saved changes: a card being overwritten gets its old bytes back where the disk allows
    // (here, where the fault strikes once or only the flush fails), and a card being added is taken off.
    void failedWrites_data() {
        QTest::addColumn<bool>("append");
        QTest::addColumn<qint64>("bytesAllowed");
        QTest::addColumn<bool>("failFlush");
        QTest::addColumn<bool>("once");
        for (bool append : {false, true}) {
            const char* what = append ? "add" : "overwrite";
            QTest::addRow("%s, disk full at once", what) << append << qint64(0) << false << false;
            QTest::addRow("%s, write cut after 7 bytes", what) << append << qint64(7) << false << true;
            QTest::addRow("%s, flush fails", what) << append << qint64(-1) << true << false;
            if (append)
                QTest::addRow("%s, write cut after 7 bytes, disk stays full", what)
                    << append << qint64(7) << false << false;
            QTest::addRow("%s, flush fails once", what) << append << qint64(-1) << true << true;
        }
    }
    void failedWrites() {
        QFETCH(bool, append);
        QFETCH(qint64, bytesAllowed);
        QFETCH(bool, failFlush);
        QFETCH(bool, once);
        const QString path = m_dir.filePath("faults.pro");
        // With the incomplete tail of an earlier crash, which a failed add must leave where it was.
        const QByteArray before = card('a') + card('b') + card('c') + QByteArray("tail of a crash");
        QVERIFY(writeFile(path, before));
        RecordFile file;
        QVERIFY(file.open(path, kSize));
        io::FaultPlan plan;
        plan.writeBytesAllowed = bytesAllowed;
        plan.failFlush = failFlush;
        plan.once = once;
        io::injectFaults(plan);
        if (append) {
            QString error;
            QCOMPARE(file.append(card('X'), &error), -1);
            QVERIFY2(error.contains(path), qPrintable(error)); // the cause names the archive for the log
        } else {
            QVERIFY(file.seek(1));
            QVERIFY(!file.write(card('X')));
        }
        io::clearFaults();
        QCOMPARE(file.count(), 3);
        file.close();
        const QByteArray after = readFile(path);
        QCOMPARE(after.size(), before.size()); // nor is a card that failed left half or whole at the end
        if (append && !once && bytesAllowed > 0)
            QCOMPARE(after.left(3 * kSize), before.left(3 * kSize)); // the disk refuses to put the tail back
        else
            QCOMPARE(after, before);
    }

    // An archive is a regular file of the folder: a link in its place is not followed, whether it leads
    // to a file (which must not receive cards) or nowhere (where no file may be made); a pipe in its
    // place is refused at once instead of waiting for a writer.
    void onlyARegularFileIsAnArchive_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("mode");
        for (const auto mode : {OpenMode::CreateMissing, OpenMode::ReadExisting}) {
            const char* how = mode == OpenMode::CreateMissing ? "to write" : "to read";
            QTest::addRow("link to a file outside, %s", how) << QStringLiteral("link") << int(mode);
            QTest::addRow("dangling link, %s", how) << QStringLiteral("dangling") << int(mode);
            QTest::addRow("pipe, %s", how) << QStringLiteral("fifo") << int(mode);
        }
    }
    void onlyARegularFileIsAnArchive() {
        QFETCH(QString, kind);
        QFETCH(int, mode);
        QTemporaryDir folder;
        QTemporaryDir outside;
        const QString target = outside.filePath("notes.txt");
        QVERIFY(writeFile(target, "short"));
        const QString path = folder.filePath("Autori.pro");
        if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(target, path));
        else if (kind == QLatin1String("dangling"))
            QVERIFY(QFile::link(outside.filePath("made.txt"), path));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        RecordFile file;
        QString error;
        QVERIFY(!file.open(path, kSize, OpenMode(mode), &error));
        QVERIFY(!file.isOpen());
        QCOMPARE(file.append(card('x')), -1);
        QVERIFY2(error.contains(kind == QLatin1String("fifo") ? "not a regular file" : "symbolic link"),
                 qPrintable(error));
        QCOMPARE(readFile(target), QByteArray("short"));
        QVERIFY(!QFile::exists(outside.filePath("made.txt")));
    }

private:
    QTemporaryDir m_dir;
};

int main(int argc, char** argv) {
    if (argc == 5 && qstrcmp(argv[1], "--append-worker") == 0)
        return appendWorker(QString::fromLocal8Bit(argv[2]), atoi(argv[3]), atoi(argv[4]));
    if (argc == 3 && qstrcmp(argv[1], "--lock-holder") == 0)
        return lockHolder(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && qstrcmp(argv[1], "--bulk-worker") == 0)
        return bulkWorker(QString::fromLocal8Bit(argv[2]));
    if (argc == 4 && qstrcmp(argv[1], "--crash-worker") == 0)
        return crashWorker(QString::fromLocal8Bit(argv[2]), atoi(argv[3]));
    QCoreApplication app(argc, argv);
    TestRecordFile test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_recordfile.moc"
