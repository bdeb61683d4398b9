// compact-history: keeps the last N earlier versions of every card of an archive and drops the rest.
#include "commands.h"
#include "console.h"
#include "failure.h"
#include "request.h"

#include "core/cardhistory.h"

namespace cli {

namespace {

// One archive argument, and --keep is required. A value of 0 is accepted and keeps no earlier
// version.
void parse(const Options& o, Request& r) {
    requireArguments(o, 1, "compact-history ARCHIVIO --keep N");
    r.archive = archiveOf(o.arguments[0]);
    if (!o.keep)
        usageError(QStringLiteral("manca --keep N: quante versioni precedenti tenere per ogni scheda"));
    r.keep = countOf(QStringLiteral("--keep"), *o.keep, 0);
}

Status run(const Request& r, Console& console) {
    const Archive& archive = *r.archive;
    requireArchive(archive);
    cardhistory::Compaction done;
    QString cause;
    // compact works on the archive's journal and fills done with the entry and byte counts before
    // and after.
    if (!cardhistory::compact(archive.path(), archive.layout().size, r.keep, &done, &cause))
        unavailable(
            QStringLiteral("impossibile ridurre le versioni precedenti di %1 (%2)").arg(archive.fileName, cause));
    const QString journal = archive.fileName + QStringLiteral(".storia");
    QString text;
    // A journal with no bytes before compaction, empty or absent, gets only "nessuna versione
    // precedente". Otherwise the line looks like "Autori.pro.storia: 12 versioni precedenti prima,
    // 4 versioni ora (900 byte, prima 3000)".
    if (done.bytesBefore == 0)
        text = QStringLiteral("%1: nessuna versione precedente\n").arg(archive.fileName);
    else
        text = QStringLiteral("%1: %2 prima, %3 ora (%4 byte, prima %5)\n")
                   .arg(journal, countText(done.entriesBefore, "versione precedente", "versioni precedenti"),
                        countText(done.entriesAfter, "versione", "versioni"))
                   .arg(done.bytesAfter)
                   .arg(done.bytesBefore);
    console.out.write(text.toUtf8());
    console.out.finish();
    return kOk;
}

} // namespace

const Command kCompactHistoryCommand{
    "compact-history",
    "  compact-history ARCHIVIO --keep N\n"
    "                               tiene per ogni scheda solo le ultime N versioni precedenti (0:\n"
    "                               nessuna) e toglie le altre dal file ARCHIVIO.storia\n",
    kKeepOption,
    parse,
    run,
};

} // namespace cli
