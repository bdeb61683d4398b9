#pragma once
// The cards of an archive as the export grid shows them: the card number, then one column per
// exported field, decoded only when a cell is drawn. What the user types into an editable cell is
// kept beside the archive's texts and never reaches the archive.

#include "core/exporttable.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QStringList>

class ExportGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    ExportGridModel(const ExportTable& table, QObject* parent = nullptr);

    // Reads every card of the archive (open-or-create: a missing archive is made empty). An empty
    // archive leaves the grid's empty rows. False when the archive cannot be opened or read: the
    // grid then keeps the cards read up to that point (at worst its empty rows).
    bool fill(const QString& archivePath, QString* error = nullptr);

    // The workbook's data row of a grid row, as the grid holds it now (cell edits included).
    void appendWorkbookRow(int row, QByteArray& out) const;
    int cardCount() const { return m_rows.cards(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // Columns of the exported fields, 0-based.
    QString cellText(int row, int column) const;
    const QString* editOf(int row, int column) const; // nullptr when the cell was not typed into
    quint64 key(int row, int column) const { return quint64(row) * m_table.columns.size() + quint64(column); }

    const ExportTable& m_table;
    ExportRows m_rows;
    int m_rowCount = kEmptyGridRows;
    QHash<quint64, QString> m_edits;
};
