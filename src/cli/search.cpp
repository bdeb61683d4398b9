// search: the cards whose fields hold the keys, with the search windows' rule (or the extended one)
// and listing, in one archive or over several years.
#include "commands.h"
#include "console.h"
#include "failure.h"
#include "request.h"

#include "core/cardexport.h"
#include "core/listing.h"
#include "core/programfolder.h"
#include "core/stemmer.h"


namespace cli {

namespace {

// Maps each CAMPO=CHIAVE criterion onto one of the archive's criterion boxes; boxes not named keep
// an empty text. The split is at the first '=', so "F=a=b" gives field "F" and key "a=b".
QStringList boxTextsOf(const Archive& archive, const QStringList& criteria) {
    QStringList texts(kCriterionBoxCount);
    QList<bool> given(kCriterionBoxCount, false);
    for (const QString& criterion : criteria) {
        const qsizetype eq = criterion.indexOf(QLatin1Char('='));
        // Rejects both a criterion with no '=' (-1) and one with an empty field name, as "=abc"
        // (0).
        if (eq <= 0)
            usageError(QStringLiteral("criterio non valido: %1 (si scrive CAMPO=CHIAVE)").arg(criterion));
        const QString field = criterion.left(eq);
        int box = -1;
        for (int i = 0; i < kCriterionBoxCount; ++i) {
            const CriterionBox& b = archive.table->boxes[size_t(i)];
            // A box matches by its field's name or by its box name, case-insensitively. The loop
            // does not stop, so if both forms match different boxes, the later box wins.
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
        // Naming one box twice is an error, even once by field name and once by box name.
        if (given[box])
            usageError(QStringLiteral("campo ripetuto: %1").arg(field));
        given[box] = true;
        // "F=" is accepted and leaves that box empty.
        texts[box] = criterion.mid(eq + 1);
    }
    return texts;
}

// The JSON objects of the found cards, read again from their archives; over several years each
// object carries its year first.
bool writeCardsAsJson(Sink& out, const Request& r, const std::vector<FoundCard>& found, QString* error) {
    // One file is reused: it is reopened only when a card's year differs from the previous card's,
    // so cards grouped by year open each archive once.
    RecordFile file;
    int openYear = -1;
    QByteArray card;
    // With nothing found the output is "[" then "]\n", that is "[]\n".
    out.write(found.empty() ? QByteArrayLiteral("[") : QByteArrayLiteral("[\n"));
    for (size_t i = 0; i < found.size(); ++i) {
        const FoundCard& f = found[i];
        if (openYear != f.year) {
            const Archive archive = r.severalYears() ? archiveOf(yearText(f.year)) : *r.archive;
            file.close();
            if (!file.open(archive.path(), archive.layout().size, OpenMode::ReadExisting, error))
                return false;
            openYear = f.year;
        }
        // Card numbers start at 1 and seek positions start at 0, so card 1 is record 0.
        if (!file.seek(f.number - 1, error) || !file.read(card, error))
            return false;
        QByteArray object = cardexport::jsonObject(r.archive->layout(), card.constData(), f.number, 4);
        if (r.severalYears())
            object.replace(2, 0, "    \"Anno\": " + QByteArray::number(f.year) + ",\n");
        // Each object gets a two-space indent, and every object but the last is followed by a
        // comma.
        object.prepend("  ").append(i + 1 < found.size() ? ",\n" : "\n");
        out.write(object);
    }
    out.write(QByteArrayLiteral("]\n"));
    return true;
}

void parse(const Options& o, Request& r) {
    if (o.arguments.isEmpty())
        usageError(QStringLiteral("argomenti mancanti: foliarium-cli search ARCHIVIO CAMPO=CHIAVE..."));
    const QString word = o.arguments.first();
    // Its result is not needed here: when the word is neither "anni" nor a range, no years are set
    // and the word goes to archiveOf(), which gives up on anything else. A bare "2024" is thus a
    // single archive.
    readYears(word, r);
    // Over several years, the archive holds only the bibliography tables, with no file name; it
    // serves to resolve the criteria's field names.
    r.archive = r.severalYears() ? Archive{word, QString(), &kTrovaBibliografie, &kExpBibliografie} : archiveOf(word);
    // With no criteria every box is empty, which lists all the cards.
    r.boxTexts = boxTextsOf(*r.archive, o.arguments.mid(1));
}

SearchRule ruleOf(const Request& r) {
    return r.extended ? SearchRule::Extended : SearchRule::Specified;
}

bool findIn(const Request& r, const Archive& archive, std::vector<FoundCard>& found, QString* error) {
    // With --context each found card also carries an excerpt of the first hit in any field.
    // ReadExisting keeps the search from creating the archive.
    if (r.context)
        return findCardsWithExcerpts(archive.path(), *archive.table, r.boxTexts, ruleOf(r), ExcerptFields::Any, found,
                                     OpenMode::ReadExisting, error);
    return findCards(archive.path(), *archive.table, r.boxTexts, ruleOf(r), found, OpenMode::ReadExisting, error);
}

// The cards found in every yearly archive of the request, by year and then in listing order. A year
// file that cannot be read is named on standard error and left out; the others are still searched.
std::vector<FoundCard> searchYearsOf(const Request& r, Console& console) {
    const QList<int> years = requestedYears(r);
    std::vector<FoundCard> found;
    QList<YearProblem> problems;
    searchYears(programFolder(), years, r.boxTexts, ruleOf(r),
                r.context ? std::optional(ExcerptFields::Any) : std::nullopt, found, problems);
    for (const YearProblem& p : problems)
        if (p.skipped)
            console.err.write("foliarium-cli: " + archiveFailure(archiveOf(yearText(p.year)), p.cause).toUtf8() +
                              ": saltato\n");
    // The warnings are flushed before any result line is written.
    console.err.finish();
    return found;
}

Status run(const Request& r, Console& console) {
    Sink& out = console.out;
    if (r.extended) {
        const WordStemmer stemmer;
        // A stemmer that fails to load only warns; the extended rule still runs.
        if (!stemmer.loaded()) { // the search goes on, words compared as written
            console.err.write("foliarium-cli: " + stemmer.notice().toUtf8() + '\n');
            console.err.finish();
        }
    }
    std::vector<FoundCard> found;
    QString cause;
    if (r.severalYears()) {
        // searchYears already returns cards by year and in listing order, so only the
        // single-archive branch sorts.
        found = searchYearsOf(r, console);
    } else {
        // Checked first, so a missing or non-regular archive gets its own message rather than a
        // read failure.
        requireArchive(*r.archive);
        if (!findIn(r, *r.archive, found, &cause))
            unavailable(archiveFailure(*r.archive, cause));
        sortListing(found);
    }
    if (r.json) {
        if (!writeCardsAsJson(out, r, found, &cause))
            unavailable(archiveFailure(*r.archive, cause));
    } else {
        // One tab-separated line per card: the year when several years are searched, the number
        // with --number, the listing line, then the excerpt with --context. For example,
        // "2024\t17\t<line>".
        for (const FoundCard& f : found) {
            QByteArray line;
            if (r.severalYears())
                line += yearText(f.year).toUtf8() + '\t';
            if (r.withNumbers)
                line += QByteArray::number(f.number) + '\t';
            line += shownText(out, f.line).toUtf8();
            if (r.context)
                line += '\t' + shownText(out, f.excerpt).toUtf8();
            out.write(line.append('\n'));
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
    kNumberOption | kJsonOption | kExtendedOption | kContextOption,
    parse,
    run,
};

} // namespace cli
