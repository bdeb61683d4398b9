// import: a CSV file with a header of field names into new cards of an archive, every row checked first
// and then all of them added under the archive's lock, or none.
#include "commands.h"
#include "console.h"
#include "failure.h"
#include "request.h"

#include "core/csvimport.h"
#include "core/duplicates.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

namespace cli {

namespace {

using csvimport::Note;

// The same text serves requireArguments' message for missing arguments.
const char* const kUsage = "import ARCHIVIO FILE.csv [--dry-run]";

// Exactly two words are taken. The CSV path is stored unchecked; readInput opens it only in run,
// after the archive word has already been accepted.
void parse(const Options& o, Request& r) {
    requireArguments(o, 2, kUsage);
    r.archive = archiveOf(o.arguments[0]);
    r.input = o.arguments[1];
    r.dryRun = o.dryRun;
}

// The whole CSV file (a file, or a stream such as a pipe or <(comando)).
QByteArray readInput(const QString& name) {
    QFile f(name);
    // The folder test comes before open, so the message says "è una cartella" instead of whatever
    // errorString reports for a directory.
    if (QFileInfo(name).isDir() || !f.open(QIODevice::ReadOnly))
        unavailable(QStringLiteral("impossibile leggere il file %1 (%2)")
                        .arg(name, QFileInfo(name).isDir() ? QStringLiteral("è una cartella") : f.errorString()));
    // readAll reads to the end, so a pipe is taken whole. The error check afterwards catches a
    // read that fails midway, which would otherwise only show as a shorter array.
    const QByteArray all = f.readAll();
    if (f.error() != QFileDevice::NoError)
        unavailable(QStringLiteral("impossibile leggere il file %1 (%2)").arg(name, f.errorString()));
    return all;
}

// Every field of the layout, comma separated, so the report of unknown columns can list the valid
// names.
QString fieldNames(const CardLayout& layout) {
    QStringList names;
    for (const FieldSpec& f : layout.fields)
        names << QLatin1String(f.name);
    return names.join(QStringLiteral(", "));
}

// Each character is shown with its code point in hex, padded to at least four digits. For example
// "é" becomes «é» (U+00E9). A surrogate pair is treated as one character, so its two units give a
// single code above U+FFFF. A high surrogate at the very end is taken alone.
QString charactersText(const Sink& out, const QString& characters) {
    QStringList shown;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const bool pair = characters[i].isHighSurrogate() && i + 1 < characters.size();
        const QString c = characters.mid(i, pair ? 2 : 1);
        const QString code = QString::number(c.toUcs4().value(0), 16).toUpper().rightJustified(4, QLatin1Char('0'));
        shown << QStringLiteral("«%1» (U+%2)").arg(shownText(out, c), code);
        // Skips the low surrogate already consumed with its pair.
        i += pair ? 1 : 0;
    }
    return shown.join(QStringLiteral(", "));
}

// One line of the report for a note (the unknown columns are told together).
QString noteText(const Note& n, const csvimport::Import& import, const Archive& archive, const Sink& out) {
    // Empty when the note concerns no field; only the cases for field notes use it.
    const QString field = n.field ? QLatin1String(n.field->name) : QString();
    switch (n.kind) {
    case Note::NoHeader:
        return QStringLiteral("il file è vuoto: manca la riga d'intestazione con i nomi dei campi");
    case Note::UnknownColumn:
        // Empty on purpose: run gathers unknown columns into one line of its own and never calls
        // noteText for them.
        return QString();
    case Note::RepeatedColumn:
        return QStringLiteral("la colonna %1 è ripetuta").arg(field);
    case Note::NamelessColumn:
        return QStringLiteral("la colonna %1 non ha nome").arg(n.count);
    case Note::FieldCount:
        // For example "3 campi, ma l'intestazione ha 5 colonne: nessuna scheda per questa riga".
        // n.count is the number of fields found in the row.
        return QStringLiteral("%1, ma l'intestazione ha %2: nessuna scheda per questa riga")
            .arg(countText(n.count, "campo", "campi"), countText(import.columns(), "colonna", "colonne"));
    case Note::QuoteInField:
        return QStringLiteral("virgolette dentro un campo che non comincia con le virgolette");
    case Note::TextAfterQuote:
        return QStringLiteral("testo dopo le virgolette che chiudono un campo");
    case Note::UnclosedQuote:
        return QStringLiteral("le virgolette aperte in questa riga non si chiudono fino alla fine del file");
    case Note::Cut:
        // The limit shown is the field's width less one; n.count is the length found in the row.
        return QStringLiteral("%1 più lungo dei suoi %2 caratteri (%3): tagliato")
            .arg(field)
            .arg(n.field->width - 1)
            .arg(n.count);
    case Note::Replaced: {
        // Singular wording for one character, whether it is one UTF-16 unit or a surrogate pair;
        // plural otherwise.
        const bool one = n.text.size() == 1 || (n.text.size() == 2 && n.text[0].isHighSurrogate());
        return QStringLiteral("%1: %2 %3 in Windows-1252: %4 \"?\"")
            .arg(field, charactersText(out, n.text), one ? QStringLiteral("non c'è") : QStringLiteral("non ci sono"),
                 one ? QStringLiteral("scritto") : QStringLiteral("scritti"));
    }
    case Note::TwinInArchive:
    case Note::TwinInFile: {
        // The wording follows the layout's duplicate key: more than one key field gives the
        // article key (title, date, source), a single field gives the name.
        const QString same = duplicates::keyFields(archive.layout()).size() > 1
                                 ? QStringLiteral("stesso titolo, data di pubblicazione e testata")
                                 : QStringLiteral("stesso nome");
        // For TwinInArchive n.count is the number of the matching card; for TwinInFile it is the
        // earlier row of the file.
        return n.kind == Note::TwinInArchive
                   ? QStringLiteral("%1 della scheda %2 di %3").arg(same).arg(n.count).arg(archive.fileName)
                   : QStringLiteral("%1 della riga %2").arg(same).arg(n.count);
    }
    }
    // Reached only for a kind that no case above returns for.
    return QString();
}

Status run(const Request& r, Console& console) {
    const Archive& archive = *r.archive;
    // A missing archive is made by the import; anything but a file in its place is refused.
    if (QFileInfo::exists(archive.path()) || QFileInfo(archive.path()).isSymLink())
        requireArchive(archive);
    const QByteArray csv = readInput(r.input);
    csvimport::Import import(archive.layout());
    QString cause;
    // check takes the whole CSV and the archive path. A false return means the archive could not
    // be read; problems in the CSV come back as notes instead.
    if (!import.check(csv, archive.path(), &cause))
        unavailable(archiveFailure(archive, cause));

    Sink& out = console.out;
    QStringList columns;
    for (const FieldSpec* f : import.fields())
        columns << QLatin1String(f->name);
    // Report header, e.g. "dati.csv, letto come UTF-8: 3 righe per 2024.art (Titolo, Data)"; the
    // column list is added only when some columns matched fields.
    QString text = QStringLiteral("%1, letto come %2: %3 per %4")
                       .arg(r.input, QLatin1String(import.readAsUtf8() ? "UTF-8" : "Windows-1252"),
                            countText(import.rows(), "riga", "righe"), archive.fileName);
    if (!columns.isEmpty())
        text += QStringLiteral(" (%1)").arg(columns.join(QStringLiteral(", ")));
    text += QLatin1Char('\n');
    QStringList unknown;
    QSet<qint64> rowsToMend;
    // A row with several stopping notes enters the set once, so the count in the final message is
    // of distinct rows.
    for (const Note& n : import.notes()) {
        if (n.stopsImport())
            rowsToMend.insert(n.row);
        if (n.kind == Note::UnknownColumn)
            unknown << shownText(out, n.text);
        else
            text += QStringLiteral("  riga %1: %2\n").arg(n.row).arg(noteText(n, import, archive, out));
    }
    // Unknown columns are all reported together under row 1, the header, followed by the archive's
    // valid field names.
    if (!unknown.isEmpty())
        text += QStringLiteral("  riga 1: %1 %2 (i campi di %3 sono %4)\n")
                    .arg(QLatin1String(unknown.size() == 1 ? "colonna sconosciuta:" : "colonne sconosciute:"),
                         unknown.join(QStringLiteral(", ")), archive.fileName, fieldNames(archive.layout()));

    // When any row blocks the import, the report is written first and then the Failure with
    // kNeedsAttention ends the run; nothing has touched the archive.
    if (!import.canWrite()) {
        out.write(text.toUtf8());
        out.finish();
        throw Failure{kNeedsAttention,
                      QStringLiteral("nessuna scheda aggiunta all'archivio %1: nel file CSV %2 da correggere")
                          .arg(archive.fileName, countText(rowsToMend.size(), "riga", "righe"))};
    }
    // A file with only a header passes the checks but has nothing to add, so it also ends with
    // kNeedsAttention.
    if (import.rows() == 0) {
        out.write(text.toUtf8());
        out.finish();
        throw Failure{
            kNeedsAttention,
            QStringLiteral("nessuna scheda aggiunta all'archivio %1: il file CSV non ha righe oltre l'intestazione")
                .arg(archive.fileName)};
    }
    // The dry run stops after every check has passed and reports what would be added, without
    // opening the archive for writing.
    if (r.dryRun) {
        text += QStringLiteral("Prova: nulla è stato scritto; %1 all'archivio %2\n")
                    .arg(import.rows() == 1 ? QStringLiteral("si può aggiungere 1 scheda")
                                            : QStringLiteral("si possono aggiungere %1 schede").arg(import.rows()),
                         archive.fileName);
        out.write(text.toUtf8());
        out.finish();
        return kOk;
    }
    qint64 first = 0;
    // On a failed write the report is still printed before giving up. first receives the number of
    // the first card added.
    if (!import.append(archive.path(), &first, &cause)) {
        out.write(text.toUtf8());
        out.finish();
        unavailable(QStringLiteral("nessuna scheda aggiunta all'archivio %1: scrittura non riuscita (%2)")
                        .arg(archive.fileName, cause));
    }
    // Cards are numbered consecutively from first: with first 120 and 3 rows, last is 122.
    const qint64 last = first + import.rows() - 1;
    text += import.rows() == 1
                ? QStringLiteral("Aggiunta all'archivio %1 la scheda %2\n").arg(archive.fileName).arg(first)
                : QStringLiteral("Aggiunte all'archivio %1 %2 schede, dalla %3 alla %4\n")
                      .arg(archive.fileName)
                      .arg(import.rows())
                      .arg(first)
                      .arg(last);
    out.write(text.toUtf8());
    out.finish();
    return kOk;
}

} // namespace

const Command kImportCommand{
    "import",
    "  import ARCHIVIO FILE.csv [--dry-run]\n"
    "                               aggiunge all'archivio una scheda per ogni riga di un file CSV (UTF-8\n"
    "                               o Windows-1252) la cui prima riga nomina i campi come li scrive\n"
    "                               export --format csv (maiuscole o minuscole, tutti o solo alcuni;\n"
    "                               Numero è ignorato); prima controlla ogni riga ed elenca i campi\n"
    "                               tagliati alla loro lunghezza, i caratteri che Windows-1252 non ha\n"
    "                               (scritti \"?\") e le schede uguali già nell'archivio o nel file; poi\n"
    "                               aggiunge, sotto il blocco dell'archivio, tutte le righe o nessuna\n",
    kDryRunOption,
    parse,
    run,
};

} // namespace cli
