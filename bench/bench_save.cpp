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
// and flushed, then the card written and flushed). The rounds alternate, so a disk busy with other
// work slows both; each figure is the best round. `journaled_vs_plain` is their ratio (goal <= 2).
#include "archivegen.h"
#include "figures.h"

#include "core/cardjournal.h"
#include "core/cardlayout.h"
#include "core/io.h"
#include "core/recordfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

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

// One save as the editors make it; `journaled` chooses the write.
void save(const QString& path, qint64 index, int round, bool journaled) {
    QString cause;
    RecordFile file;
    if (!file.open(path, kAutoreSize, OpenMode::CreateMissing, &cause))
        give_up("open", cause);
    RecordFile::Lock lock(file, &cause);
    QByteArray shown;
    if (!lock.held() || !file.seek(index, &cause) || !file.read(shown, &cause))
        give_up("read", cause);
    const QByteArray card = edited(shown, round);
    if (journaled) {
        if (!file.seek(index, &cause) || !file.write(card, &cause))
            give_up("journaled save", cause);
        return;
    }
    // The write before the journal: the bytes written over kept aside (to put them back on a
    // failure), one positioned write, its flush.
    const qint64 offset = index * kAutoreSize;
    QByteArray previous(kAutoreSize, Qt::Uninitialized);
    if (io::readAt(file.handle(), previous.data(), kAutoreSize, offset) != kAutoreSize ||
        !io::writeAll(file.handle(), card.constData(), kAutoreSize, offset) || !io::flush(file.handle()))
        give_up("plain save", path);
}

// Milliseconds per save over `saves` saves, cards taken in turn.
double roundMs(const QString& path, int saves, int round, bool journaled) {
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < saves; ++i)
        save(path, (qint64(round) * saves + i) % kCards, round, journaled);
    return double(timer.nsecsElapsed()) / 1e6 / saves;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int saves = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain/Autori.pro"));
    const QString journaled = dir.filePath(QStringLiteral("journaled/Autori.pro"));
    if (!dir.isValid() || !QDir(dir.path()).mkpath(QStringLiteral("plain")) ||
        !QDir(dir.path()).mkpath(QStringLiteral("journaled")) || !benchdata::writeAutori(plain, kCards) ||
        !benchdata::writeAutori(journaled, kCards))
        give_up("cannot make the archives in", dir.path());

    double bestPlain = 1e30;
    double bestJournaled = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        bestPlain = std::min(bestPlain, roundMs(plain, saves, round, false));
        bestJournaled = std::min(bestJournaled, roundMs(journaled, saves, round, true));
    }
    report("save_overwrite_plain", bestPlain, "ms", 2);
    report("save_overwrite_journaled", bestJournaled, "ms", 2);
    report("save_journal_growth",
           double(QFileInfo(cardjournal::pathFor(journaled)).size()) / (double(kRounds) * saves) / 1024.0, "KB/save");
    report("journaled_vs_plain", bestJournaled / bestPlain, "", 2);
    return 0;
}
