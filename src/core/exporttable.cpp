#include "exporttable.h"

#include "search.h"
#include "text.h"

std::vector<workbook::Column> workbookColumns(const ExportTable& table) {
    std::vector<workbook::Column> out;
    out.reserve(table.columns.size());
    for (const ExportColumn& c : table.columns)
        out.push_back({QString::fromUtf8(c.header), c.width});
    return out;
}

std::vector<const FieldSpec*> exportedFields(const ExportTable& table) {
    std::vector<const FieldSpec*> out;
    out.reserve(table.columns.size());
    for (const ExportColumn& c : table.columns)
        out.push_back(table.layout->field(QString::fromLatin1(c.field)));
    return out;
}

bool exportArchive(const QString& archivePath, const ExportTable& table, const QString& workbookPath, QString* error) {
    const std::vector<const FieldSpec*> fields = exportedFields(table);
    std::vector<QStringList> rows;
    try {
        scanCards(archivePath, *table.layout, [&](const char* card, qint64) {
            QStringList cells;
            cells.reserve(qsizetype(fields.size()));
            for (const FieldSpec* f : fields)
                cells.append(text::trimmed(fieldText(card, *f)));
            rows.push_back(std::move(cells));
        });
    } catch (const RecordFileError& e) {
        if (error)
            *error = QString::fromLocal8Bit(e.what());
        return false;
    }
    if (rows.empty()) // an empty archive: the grid's empty rows
        rows.resize(kEmptyGridRows, QStringList(qsizetype(fields.size())));
    const std::vector<workbook::Column> columns = workbookColumns(table);
    return workbook::writeFile(
        workbookPath, QString::fromUtf8(table.sheetName), columns, qint64(rows.size()),
        [&](qint64 row, QStringList& cells) { cells = rows[size_t(row)]; }, error);
}
