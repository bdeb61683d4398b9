/*
 * Exports an archive's cards to a workbook. ExportRows::read scans the archive once, appends the
 * trimmed bytes of each exported field to one buffer and records where each field ends.
 * field(card, column) can then return any cell as the range between two neighbouring ends.
 * exportArchive runs read and then workbook::writeRows, building each row on demand from that
 * buffer. A test hook can make reads fail after a chosen number of cards.
 */
#include "exporttable.h"

#include "recordfile.h"
#include "search.h"
#include "text.h"

#include <cerrno>
#include <limits>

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

namespace {
int& cardsBeforeReadFailure() {
    // -1 never triggers the failure, because m_cards starts at 0 and only grows.
    static int cards = -1;
    return cards;
}
} // namespace

void injectExportReadFailure(int cards) {
    cardsBeforeReadFailure() = cards;
}

ExportRows::ExportRows(const ExportTable& table) : m_table(table), m_fields(exportedFields(table)) {}

bool ExportRows::read(const QString& archivePath, QString* error) {
    m_text.clear();
    m_ends.clear();
    m_cards = 0;
    bool ok = true;
    try {
        scanCards(archivePath, *m_table.layout, [&](const char* card, qint64) {
            // Cards are counted in an int because cards() and field() index with int.
            if (m_cards == std::numeric_limits<int>::max())
                throw RecordFileError("too many cards for one grid");
            if (m_cards == cardsBeforeReadFailure())
                throw RecordFileError(archivePath, "read failed", EIO);
            for (const FieldSpec* f : m_fields) {
                const char* start = card + f->offset;
                const QByteArrayView value = text::trimmedBytes(QByteArrayView(start, storedLength(start, f->width)));
                // The ends are stored as quint32, so the sum is checked in 64 bits before
                // appending, and the offsets never wrap.
                if (quint64(m_text.size()) + quint64(value.size()) > std::numeric_limits<quint32>::max())
                    throw RecordFileError("the archive's texts are too large for one grid");
                m_text.append(value);
                // There is one end per field, so card k, column c is entry k * columns + c.
                m_ends.push_back(quint32(m_text.size()));
            }
            ++m_cards;
        });
    } catch (const RecordFileError& e) {
        ok = false;
        if (error)
            *error = QString::fromLocal8Bit(e.what());
    }
    m_text.squeeze();
    m_ends.shrink_to_fit();
    return ok;
}

QByteArrayView ExportRows::field(int card, int column) const {
    // An index past the cards read gives an empty view; exportArchive relies on this to write the
    // empty rows of an empty archive. The column is not checked.
    if (card < 0 || card >= m_cards)
        return {};
    const size_t i = size_t(card) * m_fields.size() + size_t(column);
    // For example, fields "ab", "" and "cde" give ends 2, 2 and 5, and column 2 is the range [2,
    // 5).
    const quint32 begin = i == 0 ? 0 : m_ends[i - 1];
    return QByteArrayView(m_text.constData() + begin, m_ends[i] - begin);
}

bool exportArchive(const QString& archivePath, const ExportTable& table, const QString& workbookPath, QString* error) {
    ExportRows rows(table);
    if (!rows.read(archivePath, error))
        return false;
    const std::vector<workbook::Column> columns = workbookColumns(table);
    // An empty archive: the grid's empty rows, whose fields read as empty.
    return workbook::writeRows(
        workbookPath, QString::fromUtf8(table.sheetName), columns, rows.cards() > 0 ? rows.cards() : kEmptyGridRows,
        [&](qint64 row, QByteArray& out) {
            workbook::appendRowStart(out);
            for (int c = 0; c < rows.columns(); ++c)
                workbook::appendCellFromBytes(out, rows.field(int(row), c));
            workbook::appendRowEnd(out);
        },
        error);
}
