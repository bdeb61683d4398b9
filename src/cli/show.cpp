// show: one card, field by field; with --previous K one of its earlier versions, from the card journal.
#include "commands.h"
#include "console.h"
#include "failure.h"
#include "request.h"

#include "core/cardexport.h"
#include "core/cardhistory.h"

namespace cli {

namespace {

void parse(const Options& o, Request& r) {
    requireArguments(o, 2, "show ARCHIVIO N");
    r.archive = archiveOf(o.arguments[0]);
    r.number = cardNumberOf(o.arguments[1]);
    if (o.previous)
        r.previous = countOf(QStringLiteral("--previous"), *o.previous, 1);
}

Status run(const Request& r, Console& console) {
    const Archive& archive = *r.archive;
    const qint64 number = r.number;
    // Read first even when an earlier version is asked, so a card that does not exist ends with
    // status 4 before the journal is opened.
    QByteArray card = readCard(archive, number);
    QString title = QStringLiteral("Scheda %1 di %2\n").arg(number).arg(archive.fileName);
    if (r.previous > 0) {
        QList<cardhistory::Version> versions;
        QString cause;
        if (!cardhistory::versions(archive.path(), archive.layout().size, number, &versions, &cause))
            unavailable(QStringLiteral("impossibile leggere le versioni precedenti della scheda %1 di %2 (%3)")
                            .arg(number)
                            .arg(archive.fileName, cause));
        if (versions.isEmpty())
            unavailable(
                QStringLiteral("la scheda %1 di %2 non ha versioni precedenti").arg(number).arg(archive.fileName));
        // K picks versions[K-1]. With 3 earlier versions, --previous 4 is refused with "ha 3
        // versioni precedenti: la versione 4 non c'è".
        if (r.previous > versions.size())
            unavailable(
                QStringLiteral("la scheda %1 di %2 ha %3: la versione %4 non c'è")
                    .arg(number)
                    .arg(archive.fileName, countText(versions.size(), "versione precedente", "versioni precedenti"))
                    .arg(r.previous));
        const cardhistory::Version& version = versions[r.previous - 1];
        // Only the bytes change: the number, and so the JSON "number", stay those of the current
        // card.
        card = version.card;
        title = QStringLiteral("Scheda %1 di %2, versione precedente %3: sostituita il %4 alle %5 da %6 (%7)\n")
                    .arg(number)
                    .arg(archive.fileName)
                    .arg(r.previous)
                    .arg(dateText(version.msecs), timeText(version.msecs), version.workstation, version.user);
    }
    Sink& out = console.out;
    if (r.json) {
        // JSON output carries only the card, not the title or the version's date, workstation and
        // user.
        out.write(cardexport::jsonObject(archive.layout(), card.constData(), number) + '\n');
    } else {
        // The title's newline is cut off before escaping, since on a terminal it would otherwise
        // become "\x0a", and then added back.
        QString text = shownText(out, title.chopped(1)) + QLatin1Char('\n');
        for (const FieldSpec& field : archive.layout().fields) {
            const QString value = cardexport::fieldValue(card.constData(), field);
            // A memo field takes its name on a line of its own, then each of its lines indented by
            // four spaces. Each line is escaped separately, so its line breaks stay real. An empty
            // memo leaves the name alone.
            if (field.memo) {
                text += QLatin1String(field.name) + QStringLiteral(":\n");
                if (!value.isEmpty())
                    for (const QString& line : value.split(QLatin1Char('\n')))
                        text += QStringLiteral("    ") + shownText(out, line) + QLatin1Char('\n');
            } else {
                text += QLatin1String(field.name) + QStringLiteral(": ") + shownText(out, value) + QLatin1Char('\n');
            }
        }
        out.write(text.toUtf8());
    }
    out.finish();
    return kOk;
}

} // namespace

const Command kShowCommand{
    "show",
    "  show ARCHIVIO N              la scheda numero N, campo per campo\n"
    "  show ARCHIVIO N --previous K la K-esima versione precedente della scheda (1: quella prima della\n"
    "                               scheda attuale; vedere history)\n",
    kJsonOption | kPreviousOption,
    parse,
    run,
};

} // namespace cli
