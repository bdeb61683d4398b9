// export: a whole archive as the export windows' workbook, as CSV or as JSON; the articles of a year,
// of a range of years or of every year as RIS, CSL-JSON or BibTeX.
#include "commands.h"
#include "console.h"
#include "failure.h"
#include "request.h"

#include "core/cardexport.h"
#include "core/citation.h"
#include "core/listing.h"
#include "core/workbook.h"

namespace cli {

namespace {

// The workbook of the export windows, from the archive's cards as the window's grid holds them before
// any cell is edited: the exported columns, trimmed; an empty archive gives the grid's empty rows.
bool exportWorkbook(Sink& out, const Archive& archive, QString* error) {
    const ExportTable& table = *archive.exportTable;
    const std::vector<const FieldSpec*> fields = exportedFields(table);
    const std::vector<workbook::Column> columns = workbookColumns(table);
    out.write(workbook::head(QString::fromUtf8(table.sheetName), columns));
    QStringList cells(qsizetype(fields.size()));
    qint64 rows = 0;
    QByteArray row;
    auto addRow = [&] {
        row.clear();
        workbook::appendRow(row, cells);
        out.write(row);
    };
    const bool read = scanCards(
        archive.path(), archive.layout(),
        [&](const char* card, qint64) {
            for (size_t i = 0; i < fields.size(); ++i)
                cells[qsizetype(i)] = fieldText(card, *fields[i]); // the writer trims
            addRow();
            ++rows;
        },
        OpenMode::ReadExisting, error);
    if (!read)
        return false;
    if (rows == 0) {
        cells.fill(QString());
        for (int i = 0; i < kEmptyGridRows; ++i)
            addRow();
    }
    out.write(workbook::tail());
    return true;
}

// Every field of every card, as CSV or as a JSON array of objects.
bool exportCards(Sink& out, const Archive& archive, bool csv, QString* error) {
    const CardLayout& layout = archive.layout();
    out.write(csv ? cardexport::csvHeader(layout) : QByteArrayLiteral("["));
    bool first = true;
    const bool read = scanCards(
        archive.path(), layout,
        [&](const char* card, qint64 number) {
            if (csv)
                out.write(cardexport::csvRow(layout, card, number));
            else
                out.write((first ? "\n  " : ",\n  ") + cardexport::jsonObject(layout, card, number, 4));
            first = false;
        },
        OpenMode::ReadExisting, error);
    if (!read)
        return false;
    if (!csv)
        out.write(first ? "]\n" : "\n]\n");
    return true;
}

const char* const kUsage = "export ARCHIVIO --format xls|csv|json|ris|csljson|bibtex";

bool isCitation(const QString& format) {
    citation::Format f;
    return citation::formatNamed(format, &f);
}

// The articles of the request's years as citations: every yearly archive in turn, in one file. A year
// file that cannot be read stops the export: a bibliography that silently lacks a year would mislead.
// The sources' archive, when there is one, tells magazines from newspapers.
void exportCitations(Sink& out, const Request& r) {
    citation::Format format{};
    citation::formatNamed(r.format, &format);
    citation::SourceKinds kinds;
    const Archive sources = archiveOf(QStringLiteral("testate"));
    if (QString cause; !citation::readSourceKinds(sources.path(), &kinds, &cause))
        unavailable(archiveFailure(sources, cause));
    const QList<int> years = r.severalYears() ? requestedYears(r) : QList<int>{r.archive->word.toInt()};
    for (int year : years) // every year file is there before anything is written
        requireArchive(archiveOf(QString::number(year)));
    out.write(citation::head(format));
    bool first = true;
    for (int year : years) {
        const Archive archive = archiveOf(QString::number(year));
        QString cause;
        if (!citation::writeYear(
                archive.path(), year, format, kinds, [&](const QByteArray& b) { out.write(b); }, &first, &cause))
            unavailable(archiveFailure(archive, cause));
    }
    out.write(citation::tail(format, first));
}

void parse(const Options& o, Request& r) {
    requireArguments(o, 1, kUsage);
    if (!o.format)
        usageError(QStringLiteral("manca --format xls|csv|json|ris|csljson|bibtex"));
    r.format = o.format->toLower();
    const bool citations = isCitation(r.format);
    if (!citations && r.format != QLatin1String("csv") && r.format != QLatin1String("json") &&
        r.format != QLatin1String("xls"))
        usageError(
            QStringLiteral("formato sconosciuto: %1 (xls, csv, json, ris, csljson oppure bibtex)").arg(*o.format));
    const QString word = o.arguments[0];
    readYears(word, r);
    if (r.severalYears() && !citations)
        usageError(QStringLiteral("%1 vale solo con --format ris, csljson o bibtex").arg(word));
    r.archive = r.severalYears() ? Archive{word, QString(), &kTrovaBibliografie, &kExpBibliografie} : archiveOf(word);
    if (citations && r.archive->table != &kTrovaBibliografie)
        usageError(QStringLiteral("--format %1 vale per gli articoli: un anno, un intervallo come 2015-2024 o anni")
                       .arg(r.format));
    r.output = o.output.value_or(QStringLiteral("-"));
}

Status run(const Request& r, Console& console) {
    const Archive& archive = *r.archive;
    if (!r.severalYears())
        requireArchive(archive);
    const std::shared_ptr<Sink> out = openOutput(r.output, console.out);
    QString cause;
    bool written = false;
    if (isCitation(r.format)) {
        exportCitations(*out, r);
        written = true;
    } else if (r.format == QLatin1String("xls"))
        written = exportWorkbook(*out, archive, &cause);
    else
        written = exportCards(*out, archive, r.format == QLatin1String("csv"), &cause);
    if (!written)
        unavailable(archiveFailure(archive, cause));
    out->finish();
    return kOk;
}

} // namespace

const Command kExportCommand{
    "export",
    "  export ARCHIVIO --format xls|csv|json|ris|csljson|bibtex\n"
    "                               l'archivio intero: la cartella di lavoro delle finestre di\n"
    "                               esportazione (xls), CSV secondo RFC 4180 in UTF-8, oppure JSON;\n"
    "                               gli articoli di un anno, di un intervallo di anni o di anni come\n"
    "                               citazioni per i gestori bibliografici: RIS, CSL-JSON o BibTeX\n",
    kFileOptions,
    parse,
    run,
};

} // namespace cli
