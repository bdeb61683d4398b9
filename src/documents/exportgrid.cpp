#include "exportgrid.h"

#include "core/codepage.h"
#include "core/recordfile.h"
#include "core/search.h"

#include <cstring>
#include <limits>

ExportGridModel::ExportGridModel(const ExportTable& table, QObject* parent)
    : QAbstractTableModel(parent), m_table(table), m_fields(exportedFields(table)) {}

bool ExportGridModel::fill(const QString& archivePath, QString* error) {
    beginResetModel();
    m_text.clear();
    m_ends.clear();
    m_edits.clear();
    m_cards = 0;
    bool ok = true;
    try {
        scanCards(archivePath, *m_table.layout, [&](const char* card, qint64) {
            if (m_cards == std::numeric_limits<int>::max())
                throw RecordFileError("too many cards for the grid");
            for (const FieldSpec* f : m_fields) {
                // The field up to its zero byte, without codes up to 32 at its ends: in Windows-1252
                // those are the bytes up to 32, so the bytes are trimmed as the text would be.
                const char* b = card + f->offset;
                const void* zero = std::memchr(b, 0, size_t(f->width));
                const char* e = zero ? static_cast<const char*>(zero) : b + f->width;
                while (b < e && static_cast<unsigned char>(*b) <= 32)
                    ++b;
                while (e > b && static_cast<unsigned char>(e[-1]) <= 32)
                    --e;
                if (quint64(m_text.size()) + quint64(e - b) > std::numeric_limits<quint32>::max())
                    throw RecordFileError("the archive's texts are too large for the grid");
                m_text.append(b, e - b);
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
    m_rows = m_cards > 0 ? m_cards : kEmptyGridRows;
    endResetModel();
    return ok;
}

const QString* ExportGridModel::editOf(int row, int column) const {
    if (m_edits.isEmpty())
        return nullptr;
    const auto edited = m_edits.constFind(key(row, column));
    return edited == m_edits.constEnd() ? nullptr : &*edited;
}

QByteArrayView ExportGridModel::storedBytes(int row, int column) const {
    if (row >= m_cards)
        return {};
    const size_t i = size_t(key(row, column));
    const quint32 begin = i == 0 ? 0 : m_ends[i - 1];
    return QByteArrayView(m_text.constData() + begin, m_ends[i] - begin);
}

QString ExportGridModel::cellText(int row, int column) const {
    const QString* edited = editOf(row, column);
    return edited ? *edited : cp1252::toUnicode(storedBytes(row, column));
}

void ExportGridModel::appendWorkbookRow(int row, QByteArray& out) const {
    workbook::appendRowStart(out);
    const int n = int(m_table.columns.size());
    for (int c = 0; c < n; ++c) {
        // A cell as read from the archive goes out from its bytes, with no round trip through text.
        if (const QString* edited = editOf(row, c))
            workbook::appendCell(out, *edited);
        else
            workbook::appendCellFromBytes(out, storedBytes(row, c));
    }
    workbook::appendRowEnd(out);
}

int ExportGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int ExportGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_table.columns.size()) + 1;
}

QVariant ExportGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    if (index.column() == 0)
        return index.row() < m_cards ? QString::number(index.row() + 1) : QString();
    return cellText(index.row(), index.column() - 1);
}

bool ExportGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    m_edits.insert(key(index.row(), index.column() - 1), value.toString());
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags ExportGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() > 0 && m_table.columns[size_t(index.column() - 1)].editable)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant ExportGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == 0)
        return QStringLiteral("N.");
    return QString::fromUtf8(m_table.columns[size_t(section - 1)].gridHeader);
}
