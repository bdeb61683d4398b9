#pragma once
// The cards of an archive as the export grid shows them: the card number, then one column per
// exported field. The texts are kept as the archive's own Windows-1252 bytes in one block (a yearly
// archive of 100,000 articles fills it in a blink and takes little more memory than its text); what
// the user types into an editable cell is kept beside them and never reaches the archive.

#include "core/exporttable.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QStringList>

#include <vector>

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
    int cardCount() const { return m_cards; }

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
    QByteArrayView storedBytes(int row, int column) const;
    quint64 key(int row, int column) const { return quint64(row) * m_table.columns.size() + quint64(column); }

    const ExportTable& m_table;
    std::vector<const FieldSpec*> m_fields;
    int m_rows = kEmptyGridRows;
    int m_cards = 0;
    QByteArray m_text;           // the trimmed field texts of all cards, one after the other
    std::vector<quint32> m_ends; // where each cell's text ends in m_text, row by row
    QHash<quint64, QString> m_edits;
};
