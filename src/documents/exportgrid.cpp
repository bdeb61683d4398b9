/*
 * A table model over an archive's cards for the export grid. Column 0 numbers the cards from 1,
 * and each further column is a field of the export table, decoded from its cp1252 bytes only when
 * read. Typed cells live in a hash keyed by row and field and take precedence over the archive's
 * text, both on screen and in appendWorkbookRow; fill discards them all.
 */
#include "exportgrid.h"

#include "core/codepage.h"

ExportGridModel::ExportGridModel(const ExportTable& table, QObject* parent)
    : QAbstractTableModel(parent), m_table(table), m_rows(table) {}

bool ExportGridModel::fill(const QString& archivePath, QString* error) {
    beginResetModel();
    m_edits.clear();
    const bool ok = m_rows.read(archivePath, error);
    // An archive with no cards still gives kEmptyGridRows rows; their number column stays blank
    // because the row is not below cards().
    m_rowCount = m_rows.cards() > 0 ? m_rows.cards() : kEmptyGridRows;
    endResetModel();
    return ok;
}

const QString* ExportGridModel::editOf(int row, int column) const {
    if (m_edits.isEmpty())
        return nullptr;
    // The key is the row times the field count plus the field: with 5 fields, row 2 field 3 is key
    // 13.
    const auto edited = m_edits.constFind(key(row, column));
    return edited == m_edits.constEnd() ? nullptr : &*edited;
}

QString ExportGridModel::cellText(int row, int column) const {
    const QString* edited = editOf(row, column);
    return edited ? *edited : cp1252::toUnicode(m_rows.field(row, column));
}

void ExportGridModel::appendWorkbookRow(int row, QByteArray& out) const {
    workbook::appendRowStart(out);
    const int n = int(m_table.columns.size());
    for (int c = 0; c < n; ++c) {
        // A cell as read from the archive goes out from its bytes, with no round trip through text.
        if (const QString* edited = editOf(row, c))
            workbook::appendCell(out, *edited);
        else
            workbook::appendCellFromBytes(out, m_rows.field(row, c));
    }
    workbook::appendRowEnd(out);
}

int ExportGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rowCount;
}

int ExportGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_table.columns.size()) + 1;
}

QVariant ExportGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    if (index.column() == 0)
        return index.row() < m_rows.cards() ? QString::number(index.row() + 1) : QString();
    return cellText(index.row(), index.column() - 1);
}

bool ExportGridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // The number column and columns not marked editable carry no editable flag, so they are
    // refused here.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // Model column 1 is field 0, hence the shift.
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
