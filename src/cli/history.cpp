// history: the earlier versions of one card, newest first, from the card journal beside the archive.
#include "commands.h"
#include "console.h"
#include "failure.h"
#include "request.h"

#include "core/cardhistory.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace cli {

namespace {

// parse needs exactly two words: the archive and the card number. archiveOf and cardNumberOf
// refuse an unknown archive or a number below 1 with a usage error before run begins.
void parse(const Options& o, Request& r) {
    requireArguments(o, 2, "history ARCHIVIO N");
    r.archive = archiveOf(o.arguments[0]);
    r.number = cardNumberOf(o.arguments[1]);
}

Status run(const Request& r, Console& console) {
    const Archive& archive = *r.archive;
    // readCard is called only for its checks, and the card it returns is dropped. It gives up when
    // the archive is missing or is not a regular file, or when it has fewer cards than r.number.
    readCard(archive, r.number); // the card must be there, as for show
    QList<cardhistory::Version> versions;
    QString cause;
    // versions reads with the path and the card size of the archive's layout. A false return stops
    // the command, with the card number, the file name and the cause.
    if (!cardhistory::versions(archive.path(), archive.layout().size, r.number, &versions, &cause))
        unavailable(QStringLiteral("impossibile leggere le versioni precedenti della scheda %1 di %2 (%3)")
                        .arg(r.number)
                        .arg(archive.fileName, cause));
    Sink& out = console.out;
    if (r.json) {
        // One object a line, as search --json: scripts read them one at a time.
        for (qsizetype k = 0; k < versions.size(); ++k) {
            const cardhistory::Version& v = versions[k];
            // Versione is k + 1, so the first version in the list is numbered 1. Each version
            // becomes one compact object followed by a line break.
            const QJsonObject line{{QStringLiteral("Versione"), qint64(k + 1)},
                                   {QStringLiteral("Data"), dateText(v.msecs)},
                                   {QStringLiteral("Ora"), timeText(v.msecs)},
                                   {QStringLiteral("Postazione"), v.workstation},
                                   {QStringLiteral("Utente"), v.user},
                                   {QStringLiteral("Inizio"), cardhistory::opening(archive.layout(), v.card)}};
            out.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
        }
    } else {
        // Header line, e.g. "Scheda 5 di 2024.art: nessuna versione precedente" when the list is
        // empty; the loop below then adds no lines.
        QString text = QStringLiteral("Scheda %1 di %2: %3\n")
                           .arg(r.number)
                           .arg(archive.fileName, versions.isEmpty() ? QStringLiteral("nessuna versione precedente")
                                                                     : countText(versions.size(), "versione precedente",
                                                                                 "versioni precedenti"));
        for (qsizetype k = 0; k < versions.size(); ++k) {
            const cardhistory::Version& v = versions[k];
            const QStringList columns{QString::number(k + 1),
                                      dateText(v.msecs),
                                      timeText(v.msecs),
                                      v.workstation,
                                      v.user,
                                      cardhistory::opening(archive.layout(), v.card)};
            // The six columns are joined by tabs and passed through shownText with the sink, one
            // line per version.
            text += shownText(out, columns.join(QLatin1Char('\t'))) + QLatin1Char('\n');
        }
        // The whole report is built first and written in one piece.
        out.write(text.toUtf8());
    }
    // finish comes after the single write in either branch, so JSON and text output end the same
    // way.
    out.finish();
    return kOk;
}

} // namespace

const Command kHistoryCommand{
    "history",
    "  history ARCHIVIO N           le versioni precedenti della scheda numero N, dalla più recente: il\n"
    "                               numero K per show --previous, la data e l'ora in cui è stata\n"
    "                               sostituita, la postazione, l'utente e l'inizio del primo campo\n",
    kJsonOption,
    parse,
    run,
};

} // namespace cli
