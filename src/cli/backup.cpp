// backup: a verified copy of the program folder's work into DEST/Foliarium-YYYYMMDD-HHMMSS.
#include "commands.h"
#include "console.h"
#include "failure.h"
#include "request.h"

#include "core/backup.h"
#include "core/cardjournal.h"

#include <QFileInfo>

namespace cli {

namespace {

// Below one mebibyte (1024 × 1024 bytes) the size is given exactly in bytes. From there it is
// shown in megabytes with one decimal. For example, 1048575 gives "1048575 byte" and 1572864 gives
// "1.5 MB".
QString sizeText(qint64 bytes) {
    if (bytes < 1024 * 1024)
        return countText(bytes, "byte", "byte");
    return QStringLiteral("%1 MB").arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
}

// What the check of the copy found in its fields: the same as in the original, whose cards it holds.
QString findingsText(const ArchiveHealth& h) {
    // Only counts above zero become parts, joined by ", ". A copy with no findings gives an empty
    // string, and archiveLine then adds nothing.
    QStringList parts;
    if (h.fieldsWithoutZero > 0)
        parts.append(countText(h.fieldsWithoutZero, "campo senza byte zero", "campi senza byte zero"));
    if (h.undefinedBytes > 0)
        parts.append(countText(h.undefinedBytes, "byte non definito", "byte non definiti") +
                     QStringLiteral(" in Windows-1252"));
    return parts.join(QStringLiteral(", "));
}

// One indented line per copied archive: its name and whole cards, then the journal file's name
// when a journal was copied, then the incomplete tail left out of the copy, then the findings. The
// line always ends with a line break.
QString archiveLine(const backup::ArchiveCopy& a) {
    QString line = QStringLiteral("  %1: %2").arg(a.name, countText(a.cards, "scheda intera", "schede intere"));
    if (a.journal)
        line += QStringLiteral(", con %1").arg(QFileInfo(cardjournal::pathFor(a.name)).fileName());
    if (a.tailBytes > 0)
        line += QStringLiteral(" (coda incompleta di %1 nell'originale, non copiata)")
                    .arg(countText(a.tailBytes, "byte", "byte"));
    const QString findings = findingsText(a.health);
    if (!findings.isEmpty())
        line += QStringLiteral("; da controllare, come l'originale: %1").arg(findings);
    return line + QLatin1Char('\n');
}

// The single argument is the destination folder. When --keep is given it must parse as an integer
// of 1 or more, so "0", "-2" or "due" end in a usage error. Without --keep, keepBackups stays as
// the Request left it.
void parse(const Options& o, Request& r) {
    requireArguments(o, 1, "backup DEST [--keep N]");
    r.destination = o.arguments[0];
    if (o.keep) {
        bool ok = false;
        r.keepBackups = o.keep->toInt(&ok);
        if (!ok || r.keepBackups < 1)
            usageError(QStringLiteral("--keep vuole un numero di copie da 1 in su: %1").arg(*o.keep));
    }
}

Status run(const Request& r, Console& console) {
    backup::Report report;
    QString cause;
    // makeBackup fills report and cause. On failure a non-empty report.folder means the copy was
    // finished and verified, and only removing older copies went wrong. That case gets its own
    // message before the general one.
    if (!backup::makeBackup(r.destination, r.keepBackups, &report, &cause)) {
        if (!report.folder.isEmpty()) // complete and verified; only letting older ones go failed
            unavailable(QStringLiteral("copia di sicurezza completa e verificata in %1, ma una copia precedente "
                                       "non è stata rimossa (%2)")
                            .arg(report.folder, cause));
        // Reached only when no folder was reported, so the message can say no half-made
        // Foliarium-... folder was left in the destination.
        unavailable(QStringLiteral("copia di sicurezza non riuscita (%1); nessuna cartella Foliarium-... è stata "
                                   "lasciata in %2")
                        .arg(cause, r.destination));
    }
    // The report's order: the folder, one line per archive, the totals, the items not copied, the
    // verification line, and the older copies removed.
    QString text = QStringLiteral("Copia di sicurezza in %1\n").arg(report.folder);
    for (const backup::ArchiveCopy& a : report.archives)
        text += archiveLine(a);
    // The totals over every copied file: their count and their size through sizeText.
    text += QStringLiteral("  in tutto %1, %2\n").arg(countText(report.files, "file", "file"), sizeText(report.bytes));
    for (const QString& skipped : report.skipped)
        text += QStringLiteral("  non copiato (collegamento o oggetto che non è un file): %1\n").arg(skipped);
    text += QStringLiteral("Verifica riuscita (%1): ogni archivio riletto dalla copia è identico byte per byte a "
                           "quanto letto, e il controllo come check vi trova solo schede intere.\n")
                .arg(countText(qint64(report.archives.size()), "archivio", "archivi"));
    for (const QString& removed : report.removed)
        text += QStringLiteral("Rimossa la copia precedente %1\n").arg(removed);
    // The whole report is built first and written as one UTF-8 block, then the sink is finished.
    console.out.write(text.toUtf8());
    console.out.finish();
    return kOk;
}

} // namespace

const Command kBackupCommand{
    "backup",
    "  backup DEST [--keep N]       copia di sicurezza verificata in DEST/Foliarium-AAAAMMGG-HHMMSS:\n"
    "                               gli archivi (solo schede intere, ognuno sotto il suo blocco) con i\n"
    "                               loro giornali .storia, le password, i documenti (xls, rtf, ini),\n"
    "                               Documenti_Allegati e le cartelle Autore_N; poi ogni archivio\n"
    "                               copiato è riletto, confrontato byte per byte e controllato\n",
    kKeepOption,
    parse,
    run,
};

} // namespace cli
