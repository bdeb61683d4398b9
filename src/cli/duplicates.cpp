// duplicates: the cards of an archive entered more than once, in groups (duplicates.h says when two
// cards are the same: an article's title, date and source, an author's or a source's name).
#include "commands.h"
#include "console.h"
#include "failure.h"
#include "request.h"

#include "core/cardexport.h"
#include "core/duplicates.h"

#include <QStringList>

namespace cli {

namespace {

// Exactly one archive argument and no options.
void parse(const Options& o, Request& r) {
    requireArguments(o, 1, "duplicates ARCHIVIO");
    r.archive = archiveOf(o.arguments[0]);
}

Status run(const Request& r, Console& console) {
    const Archive& archive = *r.archive;
    requireArchive(archive);
    QList<QList<qint64>> groups;
    QString cause;
    // findGroups fills groups with the card numbers that share a key, opening only an existing
    // archive.
    if (!duplicates::findGroups(archive.path(), archive.layout(), &groups, OpenMode::ReadExisting, &cause))
        unavailable(archiveFailure(archive, cause));
    // More than one key field gives the article wording (title, date, source). A single key field
    // gives "the same name".
    const QList<const FieldSpec*> keyFields = duplicates::keyFields(archive.layout());
    Sink& out = console.out;
    QString text = archive.fileName + QStringLiteral(": ");
    text += groups.isEmpty() ? QStringLiteral("nessuna scheda inserita più volte\n")
                             : countText(groups.size(), "gruppo", "gruppi") +
                                   QStringLiteral(" di schede con %1\n")
                                       .arg(keyFields.size() > 1
                                                ? QStringLiteral("lo stesso titolo, data di pubblicazione e testata")
                                                : QStringLiteral("lo stesso nome"));
    // The file is reopened for each group to read its first card. The seek uses group.first() - 1
    // because card numbers start at 1 and records at 0, so card 1 is record 0.
    for (const QList<qint64>& group : groups) {
        // Each group as its first card reads: the key fields, apart by " | ".
        QByteArray card;
        RecordFile file;
        if (!file.open(archive.path(), archive.layout().size, OpenMode::ReadExisting, &cause) ||
            !file.seek(group.first() - 1, &cause) || !file.read(card, &cause))
            unavailable(archiveFailure(archive, cause));
        QStringList numbers;
        for (qint64 n : group)
            numbers << QString::number(n);
        QStringList values;
        // Each key value passes through shownText with the output sink before the values are
        // joined by " | ".
        for (const FieldSpec* f : keyFields)
            values << shownText(out, cardexport::fieldValue(card.constData(), *f));
        // For example, "  schede 4, 17, 30: " followed by the first card's key values.
        text += QStringLiteral("  schede %1: %2\n")
                    .arg(numbers.join(QStringLiteral(", ")), values.join(QStringLiteral(" | ")));
    }
    // The report is written only after every group was read, so a read failure midway leaves
    // nothing on standard output.
    out.write(text.toUtf8());
    out.finish();
    return kOk;
}

} // namespace

const Command kDuplicatesCommand{
    "duplicates",
    "  duplicates ARCHIVIO          le schede inserite più volte, a gruppi: gli articoli con lo stesso\n"
    "                               titolo, data di pubblicazione e testata, gli autori e le testate con\n"
    "                               lo stesso nome (senza distinguere accenti, maiuscole e spazi in testa\n"
    "                               e in coda, come nella ricerca estesa)\n",
    0,
    parse,
    run,
};

} // namespace cli
