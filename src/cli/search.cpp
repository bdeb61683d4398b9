// search: the cards whose fields hold the keys, with the search windows' rule and listing.
#include "commands.h"
#include "console.h"
#include "failure.h"
#include "request.h"

#include "core/cardexport.h"

namespace cli {

namespace {

QStringList boxTextsOf(const Archive& archive, const QStringList& criteria) {
    QStringList texts(kCriterionBoxCount);
    QList<bool> given(kCriterionBoxCount, false);
    for (const QString& criterion : criteria) {
        const qsizetype eq = criterion.indexOf(QLatin1Char('='));
        if (eq <= 0)
            usageError(QStringLiteral("criterio non valido: %1 (si scrive CAMPO=CHIAVE)").arg(criterion));
        const QString field = criterion.left(eq);
        int box = -1;
        for (int i = 0; i < kCriterionBoxCount; ++i) {
            const CriterionBox& b = archive.table->boxes[size_t(i)];
            if (field.compare(QLatin1String(b.field->name), Qt::CaseInsensitive) == 0 ||
                field.compare(QLatin1String(b.box), Qt::CaseInsensitive) == 0)
                box = i;
        }
        if (box < 0) {
            QStringList names;
            for (const CriterionBox& b : archive.table->boxes)
                names.append(QLatin1String(b.field->name));
            usageError(QStringLiteral("campo sconosciuto per l'archivio %1: %2 (campi: %3)")
                           .arg(archive.word, field, names.join(QStringLiteral(", "))));
        }
        if (given[box])
            usageError(QStringLiteral("campo ripetuto: %1").arg(field));
        given[box] = true;
        texts[box] = criterion.mid(eq + 1);
    }
    return texts;
}

bool writeCardsAsJson(Sink& out, const Archive& archive, const std::vector<qint64>& numbers, QString* error) {
    RecordFile file;
    if (!file.open(archive.path(), archive.layout().size, OpenMode::ReadExisting, error))
        return false;
    QByteArray card;
    out.write(numbers.empty() ? QByteArrayLiteral("[") : QByteArrayLiteral("[\n"));
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (!file.seek(numbers[i] - 1, error) || !file.read(card, error))
            return false;
        QByteArray object = "  " + cardexport::jsonObject(archive.layout(), card.constData(), numbers[i], 4);
        object.append(i + 1 < numbers.size() ? ",\n" : "\n");
        out.write(object);
    }
    out.write(QByteArrayLiteral("]\n"));
    return true;
}

void parse(const Options& o, Request& r) {
    if (o.arguments.isEmpty())
        usageError(QStringLiteral("argomenti mancanti: foliarium-cli search ARCHIVIO CAMPO=CHIAVE..."));
    r.archive = archiveOf(o.arguments.first());
    r.boxTexts = boxTextsOf(*r.archive, o.arguments.mid(1));
}

Status run(const Request& r, Console& console) {
    const Archive& archive = *r.archive;
    requireArchive(archive);
    Sink& out = console.out;
    std::vector<FoundCard> found;
    QString cause;
    if (!searchArchive(archive.path(), *archive.table, r.boxTexts, found, OpenMode::ReadExisting, &cause))
        unavailable(archiveFailure(archive, cause));
    if (r.json) {
        std::vector<qint64> numbers;
        numbers.reserve(found.size());
        for (const FoundCard& f : found)
            numbers.push_back(f.number);
        if (!writeCardsAsJson(out, archive, numbers, &cause))
            unavailable(archiveFailure(archive, cause));
    } else {
        for (const FoundCard& f : found) {
            QByteArray line = r.withNumbers ? QByteArray::number(f.number) + '\t' : QByteArray();
            out.write(line.append(shownText(out, f.line).toUtf8()).append('\n'));
        }
    }
    out.finish();
    return kOk;
}

} // namespace

const Command kSearchCommand{
    "search",
    "  search ARCHIVIO CAMPO=CHIAVE...\n"
    "                               le schede i cui campi contengono le chiavi, con la regola e l'elenco\n"
    "                               delle finestre di ricerca: una riga per scheda, in ordine di elenco;\n"
    "                               senza criteri elenca tutte le schede\n",
    kNumberOption | kJsonOption,
    parse,
    run,
};

} // namespace cli
