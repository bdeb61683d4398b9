// check: every archive of the folder read once, what needs attention listed per file.
#include "commands.h"
#include "console.h"
#include "failure.h"
#include "request.h"

#include "core/archivecheck.h"
#include "core/bulkadd.h"
#include "core/cardjournal.h"
#include "core/programfolder.h"
#include "core/sharedfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace cli {

namespace {

// What the card journal beside an archive needed: the card a killed save left torn, finished with the
// bytes the user saved, or the journal that could not be read (then nothing was written).
struct JournalOutcome {
    // The number of the card completed from the journal. It is printed as "scheda N", and 0 means
    // no card was torn.
    qint64 finished = 0;
    qint64 undone = 0; // cards of an interrupted import taken off
    // The journal's failure with the path part cut off by run. Non-empty marks the archive as
    // needing attention even when its health is fine.
    QString error;
};

// Every state other than Checked returns a single line at once. For a checked archive the header
// shows the whole cards and ends in "; da controllare:" when the health or the journal asks for
// it. One indented line per kind of finding follows, then the findings listed one by one, then a
// count of those not listed.
QString reportOf(const Archive& archive, const ArchiveHealth& h, const JournalOutcome& journal) {
    QString report = archive.fileName + QStringLiteral(": ");
    switch (h.state) {
    case ArchiveHealth::Missing:
        return report + QStringLiteral("assente (il programma lo crea al primo uso)\n");
    case ArchiveHealth::SymbolicLink:
        return report + QStringLiteral("è un collegamento simbolico a %1, non un file (il programma non lo segue); "
                                       "da controllare\n")
                            .arg(h.error);
    case ArchiveHealth::NotAFile:
        return report + QStringLiteral("al suo posto c'è una cartella o un altro oggetto che non è un file; "
                                       "da controllare\n");
    case ArchiveHealth::Unreadable:
        return report + QStringLiteral("illeggibile (%1); da controllare\n").arg(h.error);
    case ArchiveHealth::Checked:
        break;
    }
    report += countText(h.wholeCards, "scheda intera", "schede intere");
    report +=
        h.needsAttention() || !journal.error.isEmpty() ? QStringLiteral("; da controllare:\n") : QStringLiteral("\n");
    // The journal's file name without its folder, named in the lines about finishing or failing to
    // read it.
    const QString side = QFileInfo(cardjournal::pathFor(archive.fileName)).fileName();
    if (journal.finished > 0)
        report += QStringLiteral("  scheda %1 rimasta a metà di un salvataggio interrotto: completata con il testo "
                                 "salvato, da %2\n")
                      .arg(journal.finished)
                      .arg(side);
    // The singular and plural are whole sentences because the count sits inside the plural one
    // only.
    if (journal.undone > 0)
        report += journal.undone == 1
                      ? QStringLiteral("  importazione interrotta: annullata, tolta la scheda che aveva aggiunto\n")
                      : QStringLiteral("  importazione interrotta: annullata, tolte le %1 schede che aveva aggiunto\n")
                            .arg(journal.undone);
    if (!journal.error.isEmpty())
        report += QStringLiteral("  %1 illeggibile (%2): un salvataggio interrotto non può essere completato\n")
                      .arg(side, journal.error);
    if (h.tailBytes > 0)
        report += QStringLiteral("  coda incompleta di %1 dopo l'ultima scheda intera (il programma non la legge)\n")
                      .arg(countText(h.tailBytes, "byte", "byte"));
    if (h.fieldsWithoutZero > 0)
        report += QStringLiteral("  %1 senza byte zero (letti per tutta la larghezza)\n")
                      .arg(countText(h.fieldsWithoutZero, "campo", "campi"));
    if (h.undefinedBytes > 0)
        report +=
            QStringLiteral("  %1 non definiti in Windows-1252 in %2\n")
                .arg(countText(h.undefinedBytes, "byte", "byte"), countText(h.fieldsWithUndefined, "campo", "campi"));
    // The individual findings checkArchive kept, each with its card number and the field's name
    // from the layout.
    for (const FieldFinding& f : h.findings) {
        report += QStringLiteral("  scheda %1, campo %2: ").arg(f.card).arg(QLatin1String(f.field->name));
        report += f.kind == FieldFinding::NoZeroByte
                      ? QStringLiteral("manca il byte zero\n")
                      : QStringLiteral("%1 non definiti in Windows-1252\n").arg(countText(f.bytes, "byte", "byte"));
    }
    // Every field counted in either total is one case, and those beyond the listed ones are summed
    // up. For example, 25 fields without a zero byte plus 3 with undefined bytes, with 20 listed,
    // gives "... e altri 8 casi".
    const qint64 findings = h.fieldsWithoutZero + h.fieldsWithUndefined;
    if (findings > qint64(h.findings.size()))
        report += QStringLiteral("  ... e altri %1 casi\n").arg(findings - qint64(h.findings.size()));
    return report;
}

// The closing line: how many of the archives present need attention, or that all of them are sound.
QString outcome(int present, int attention) {
    // For example, present 5 and attention 2 gives "Esito: 2 archivi su 5 da controllare.". With
    // no archive present there is a message of its own; otherwise every present archive is called
    // sound.
    if (attention > 0)
        return QStringLiteral("Esito: %1 su %2 da controllare.\n")
            .arg(countText(attention, "archivio", "archivi"))
            .arg(present);
    if (present == 0)
        return QStringLiteral("Esito: nessun archivio da controllare.\n");
    return QStringLiteral("Esito: %1.\n").arg(countText(present, "archivio integro", "archivi integri"));
}

// check takes no arguments beyond the command.
void parse(const Options& o, Request&) {
    requireArguments(o, 0, "check");
}

Status run(const Request&, Console& console) {
    // autori and testate are always checked, even when missing. Then every entry named as four
    // digits plus ".art" is checked, in name order. Hidden and system entries are included, and
    // any kind of entry qualifies, so a folder named like an archive is reported as not a file.
    QList<Archive> archives{archiveOf(QStringLiteral("autori")), archiveOf(QStringLiteral("testate"))};
    static const QRegularExpression yearFile(QStringLiteral("^[0-9]{4}\\.art$"));
    const QDir folder(programFolder());
    for (const QString& name :
         folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        if (yearFile.match(name).hasMatch())
            archives.append(archiveOf(name.left(4)));

    Sink& out = console.out;
    // The folder first: a share or a sync client's folder that defeats the archives' lock.
    QList<sharedfolder::Finding> risks;
    QString tableCause;
    // When the disk table cannot be read, the check says so. The risks it did fill in are still
    // printed below.
    if (!sharedfolder::check(folder.absolutePath(), &risks, &tableCause))
        out.write(
            QStringLiteral("Cartella del programma: tabella dei dischi illeggibile (%1)\n").arg(tableCause).toUtf8());
    for (const sharedfolder::Finding& risk : risks)
        out.write(
            (QStringLiteral("Cartella del programma: ") + sharedfolder::describe(risk) + QLatin1Char('\n')).toUtf8());
    int attention = 0;
    int present = 0;
    // Passed to checkArchive as the limit for listed findings. reportOf counts any that go beyond
    // what was listed.
    constexpr int kListed = 20;
    for (const Archive& archive : archives) {
        ArchiveHealth h = checkArchive(archive.path(), archive.layout(), kListed);
        // A card a killed save left torn is finished first (under the archive's lock), then read again.
        JournalOutcome journal;
        // Only a checked archive is repaired. The interrupted import is undone only when finishing
        // the torn save succeeded, because of the else. section(": ", 1) keeps everything after
        // the first ": ", so "path: cause: detail" becomes "cause: detail".
        if (h.state == ArchiveHealth::Checked &&
            !cardjournal::finishInterruptedSave(archive.path(), archive.layout().size, &journal.finished,
                                                &journal.error))
            journal.error = journal.error.section(QStringLiteral(": "), 1); // the path is on the line
        else if (h.state == ArchiveHealth::Checked &&
                 !bulkadd::finishInterrupted(archive.path(), archive.layout().size, &journal.undone, &journal.error))
            journal.error = journal.error.section(QStringLiteral(": "), 1);
        // After a write the archive is read again, so the report describes it as it now is.
        if (journal.finished > 0 || journal.undone > 0)
            h = checkArchive(archive.path(), archive.layout(), kListed);
        // Every state except Missing counts as present, so an unreadable archive or a folder in
        // its place also counts toward the total.
        if (h.state != ArchiveHealth::Missing)
            ++present;
        if (h.needsAttention() || !journal.error.isEmpty())
            ++attention;
        out.write(reportOf(archive, h, journal).toUtf8());
    }
    out.write(outcome(present, attention).toUtf8());
    out.finish();
    // Status 1 when even one archive needs attention, otherwise 0.
    return attention == 0 ? kOk : kNeedsAttention;
}

} // namespace

const Command kCheckCommand{
    "check",
    "  check                        legge ogni archivio (Autori.pro, Testate.pro, ogni anno .art) e\n"
    "                               segnala per file le schede intere, una coda incompleta, i campi senza\n"
    "                               byte zero e i byte che Windows-1252 non definisce; modifica soltanto\n"
    "                               una scheda rimasta a metà di un salvataggio interrotto, completandola\n"
    "                               con il testo salvato dal registro ARCHIVIO.storia; segnala anche una\n"
    "                               cartella del programma su una condivisione di rete senza blocchi dei\n"
    "                               file (CIFS nobrl, NFS nolock o local_lock) o in una cartella\n"
    "                               sincronizzata (Dropbox, OneDrive, Nextcloud, ownCloud, Google Drive)\n",
    0,
    parse,
    run,
};

} // namespace cli
