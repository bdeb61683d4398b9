// export: a whole archive as the export windows' workbook, as CSV or as JSON.
#include "commands.h"
#include "console.h"
#include "failure.h"
#include "request.h"

#include "core/cardexport.h"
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

void parse(const Options& o, Request& r) {
    requireArguments(o, 1, "export ARCHIVIO --format xls|csv|json");
    r.archive = archiveOf(o.arguments[0]);
    if (!o.format)
        usageError(QStringLiteral("manca --format xls|csv|json"));
    r.format = o.format->toLower();
    if (r.format != QLatin1String("csv") && r.format != QLatin1String("json") && r.format != QLatin1String("xls"))
        usageError(QStringLiteral("formato sconosciuto: %1 (xls, csv oppure json)").arg(*o.format));
    r.output = o.output.value_or(QStringLiteral("-"));
}

Status run(const Request& r, Console& console) {
    const Archive& archive = *r.archive;
    requireArchive(archive);
    const std::shared_ptr<Sink> out = openOutput(r.output, console.out);
    QString cause;
    const bool written = r.format == QLatin1String("xls")
                             ? exportWorkbook(*out, archive, &cause)
                             : exportCards(*out, archive, r.format == QLatin1String("csv"), &cause);
    if (!written)
        unavailable(archiveFailure(archive, cause));
    out->finish();
    return kOk;
}

} // namespace

const Command kExportCommand{
    "export",
    "  export ARCHIVIO --format xls|csv|json\n"
    "                               l'archivio intero: la cartella di lavoro delle finestre di\n"
    "                               esportazione (xls), CSV secondo RFC 4180 in UTF-8, oppure JSON\n",
    kFileOptions,
    parse,
    run,
};

} // namespace cli
