// How long saving an author card over in place takes with its journal entry, against the save as it
// was before the journal, in the same run.
//
//   bench_save [saves]     (default 200 per timed round)
//
// Makes two authors archives of 2,000 cards in a temporary folder. Each save is what the editors do:
// open the archive, take its lock, read the card again (the check that another workstation changed
// it), write the card, close. `save_overwrite_plain` writes the card as the program did before the
// journal (the old bytes kept aside, one positioned write, fdatasync); `save_overwrite_journaled`
// goes through RecordFile::write (the entry with the old and new bytes added to "Autori.pro.storia"
// and flushed, then the card written and flushed). Within a round the two saves alternate, one of
// each at a time, so a disk that other work slows for a while slows both alike; each time figure is
// the best round, `journaled_vs_plain` the median over the rounds of the journaled time over the plain
// time of the same round (goal <= 2), `journaled_vs_plain_best` the same ratio of the best round.
// `save_two_flushes` is the floor any crash-safe save stands on: the plain save after a write of an
// entry's size into a side file and its own fdatasync, with nothing else of the journal (no header, no
// checksum, no look at the last entry); `two_flushes_vs_plain` tells how near 2 the disk alone puts it,
// and `journaled_vs_two_flushes` what the journal costs above that floor.
#include "archivegen.h"
#include "figures.h"

#include "core/cardjournal.h"
#include "core/cardlayout.h"
#include "core/io.h"
#include "core/recordfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace bench;

constexpr int kCards = 2000;
constexpr int kRounds = 5;

[[noreturn]] void give_up(const char* what, const QString& cause) {
    std::fprintf(stderr, "bench_save: %s: %s\n", what, qPrintable(cause));
    std::exit(1);
}

// The card as saved the `round`-th time: a changed letter in its first field.
QByteArray edited(QByteArray card, int round) {
    card[0] = char('A' + round % 26);
    return card;
}

enum class Save { Plain, Journaled, TwoFlushes };

// One save as the editors make it; `how` chooses the write.
void save(const QString& path, qint64 index, int round, Save how) {
    QString cause;
    RecordFile file;
    if (!file.open(path, kAutoreSize, OpenMode::CreateMissing, &cause))
        give_up("open", cause);
    RecordFile::Lock lock(file, &cause);
    QByteArray shown;
    if (!lock.held() || !file.seek(index, &cause) || !file.read(shown, &cause))
        give_up("read", cause);
    const QByteArray card = edited(shown, round);
    if (how == Save::Journaled) {
        if (!file.seek(index, &cause) || !file.write(card, &cause))
            give_up("journaled save", cause);
        return;
    }
    if (how == Save::TwoFlushes) {
        // The side write of the floor: the same number of bytes as a journal entry, at the end of a
        // file kept beside the archive, flushed before the card is touched.
        const QByteArray side(int(cardjournal::entrySize(kAutoreSize)), 'x');
        const QByteArray sidePath = QFile::encodeName(path + QStringLiteral(".lato"));
        const int fd = ::open(sidePath.constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        const bool written = fd >= 0 && ::write(fd, side.constData(), side.size()) == side.size() && io::flush(fd);
        if (fd >= 0)
            ::close(fd);
        if (!written)
            give_up("side write", path);
    }
    // The write before the journal: the bytes written over kept aside (to put them back on a
    // failure), one positioned write, its flush.
    const qint64 offset = index * kAutoreSize;
    QByteArray previous(kAutoreSize, Qt::Uninitialized);
    if (io::readAt(file.handle(), previous.data(), kAutoreSize, offset) != kAutoreSize ||
        !io::writeAll(file.handle(), card.constData(), kAutoreSize, offset) || !io::flush(file.handle()))
        give_up("plain save", path);
}

// One timed save, in nanoseconds.
qint64 timedSave(const QString& path, qint64 index, int round, Save how) {
    QElapsedTimer timer;
    timer.start();
    save(path, index, round, how);
    return timer.nsecsElapsed();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int saves = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain/Autori.pro"));
    const QString journaled = dir.filePath(QStringLiteral("journaled/Autori.pro"));
    const QString floor = dir.filePath(QStringLiteral("floor/Autori.pro"));
    for (const QString& path : {plain, journaled, floor}) {
        if (!dir.isValid() || !QDir(dir.path()).mkpath(QFileInfo(path).dir().dirName()) ||
            !benchdata::writeAutori(path, kCards))
            give_up("cannot make the archives in", dir.path());
    }

    double bestPlain = 1e30;
    double bestJournaled = 1e30;
    double bestFloor = 1e30;
    double bestRatio = 1e30;
    QList<double> ratios;
    QList<double> floorRatios;
    QList<double> aboveFloor;
    for (int round = 0; round < kRounds; ++round) {
        qint64 plainNs = 0;
        qint64 journaledNs = 0;
        qint64 floorNs = 0;
        for (int i = 0; i < saves; ++i) {
            const qint64 index = (qint64(round) * saves + i) % kCards;
            plainNs += timedSave(plain, index, round, Save::Plain);
            journaledNs += timedSave(journaled, index, round, Save::Journaled);
            floorNs += timedSave(floor, index, round, Save::TwoFlushes);
        }
        bestPlain = std::min(bestPlain, double(plainNs) / 1e6 / saves);
        bestJournaled = std::min(bestJournaled, double(journaledNs) / 1e6 / saves);
        bestFloor = std::min(bestFloor, double(floorNs) / 1e6 / saves);
        bestRatio = std::min(bestRatio, double(journaledNs) / double(plainNs));
        ratios.append(double(journaledNs) / double(plainNs));
        floorRatios.append(double(floorNs) / double(plainNs));
        aboveFloor.append(double(journaledNs) / double(floorNs));
    }
    const auto median = [](QList<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    report("save_overwrite_plain", bestPlain, "ms", 2);
    report("save_overwrite_journaled", bestJournaled, "ms", 2);
    report("save_two_flushes", bestFloor, "ms", 2);
    report("save_journal_growth",
           double(QFileInfo(cardjournal::pathFor(journaled)).size()) / (double(kRounds) * saves) / 1024.0, "KB/save");
    report("journaled_vs_plain", median(ratios), "", 2);
    report("journaled_vs_plain_best", bestRatio, "", 2);
    report("two_flushes_vs_plain", median(floorRatios), "", 2);
    report("journaled_vs_two_flushes", median(aboveFloor), "", 2);
    return 0;
}
