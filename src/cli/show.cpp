// show: one card, field by field.
#include "commands.h"
#include "console.h"
#include "failure.h"
#include "request.h"

#include "core/cardexport.h"

namespace cli {

namespace {

void parse(const Options& o, Request& r) {
    requireArguments(o, 2, "show ARCHIVIO N");
    r.archive = archiveOf(o.arguments[0]);
    bool ok = false;
    r.number = o.arguments[1].toLongLong(&ok);
    if (!ok || r.number < 1)
        usageError(QStringLiteral("numero di scheda non valido: %1").arg(o.arguments[1]));
}

Status run(const Request& r, Console& console) {
    const Archive& archive = *r.archive;
    const qint64 number = r.number;
    requireArchive(archive);
    QByteArray card;
    RecordFile file;
    QString cause;
    if (!file.open(archive.path(), archive.layout().size, OpenMode::ReadExisting, &cause))
        unavailable(archiveFailure(archive, cause));
    const qint64 count = file.count(&cause);
    if (count < 0)
        unavailable(archiveFailure(archive, cause));
    if (number > count)
        unavailable(QStringLiteral("l'archivio %1 ha %2: la scheda %3 non c'è")
                        .arg(archive.fileName, countText(count, "scheda", "schede"))
                        .arg(number));
    if (!file.seek(number - 1, &cause) || !file.read(card, &cause))
        unavailable(archiveFailure(archive, cause));
    file.close();
    Sink& out = console.out;
    if (r.json) {
        out.write(cardexport::jsonObject(archive.layout(), card.constData(), number) + '\n');
    } else {
        QString text = QStringLiteral("Scheda %1 di %2\n").arg(number).arg(archive.fileName);
        for (const FieldSpec& field : archive.layout().fields) {
            const QString value = cardexport::fieldValue(card.constData(), field);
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
    "show", "  show ARCHIVIO N              la scheda numero N, campo per campo\n", kJsonOption, parse, run,
};

} // namespace cli
