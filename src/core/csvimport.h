#pragma once
// New cards from a CSV file. The header row names card fields as the CSV export writes them (in any
// case, any of them, in any order; "Numero" is passed over) and each further row becomes a card. The
// file is read as UTF-8 (a BOM skipped) or, when its bytes are not UTF-8, as Windows-1252; fields
// follow RFC 4180, and what the export did to a field is undone (the apostrophe before a formula
// start, a memo's line breaks as "\n"), so an exported archive imported into an empty one gives the
// same bytes. Every row is checked first; then the cards are added in one go, all or none.

#include "cardlayout.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <vector>

namespace csvimport {

// What the check found, on a row numbered as a spreadsheet numbers it (the header is row 1).
struct Note {
    enum Kind {
        // While one of these is found nothing is written.
        NoHeader,       // the file is empty: there is no header row
        UnknownColumn,  // `text`: a column whose name is no field of the cards
        RepeatedColumn, // `field`: named by two columns
        NamelessColumn, // `count`: the 1-based place of a column without a name
        FieldCount,     // `count`: the fields of the row, when the header has another number
        QuoteInField,   // a '"' inside a field that does not start with one
        TextAfterQuote, // something between the '"' that closes a field and the next ',' or line end
        UnclosedQuote,  // the file ends inside a field that starts with '"'
        // The card is written, but not with the file's text:
        Cut,           // `field` takes `count` bytes: cut to its width (less the zero byte)
        Replaced,      // `field` holds characters Windows-1252 lacks (`text`, each once): each written "?"
        TwinInArchive, // the same card as card `count` of the archive (duplicates.h)
        TwinInFile,    // the same card as row `count` of the file
    };
    qint64 row = 0;
    Kind kind = NoHeader;
    const FieldSpec* field = nullptr;
    qint64 count = 0;
    QString text;
    bool stopsImport() const { return kind <= UnclosedQuote; }
};

class Import {
public:
    explicit Import(const CardLayout& layout);

    // Reads `csv` and checks every row, against the archive at `archivePath` too for duplicates (a
    // missing archive has no cards). Replaces what was held. False with the cause in `error` only when
    // the archive cannot be read; what is wrong with the file is in notes().
    bool check(QByteArrayView csv, const QString& archivePath, QString* error = nullptr);

    bool readAsUtf8() const { return m_utf8; }
    // The columns of the file's header.
    qint64 columns() const { return qint64(m_columns.size()); }
    // The fields the columns fill, in the file's order ("Numero" left out).
    QList<const FieldSpec*> fields() const;
    const QList<Note>& notes() const { return m_notes; }
    // No note stops the import.
    bool canWrite() const;
    // The rows that become cards.
    qint64 rows() const { return m_rows; }
    // The card row `index` (0-based among them) becomes.
    QByteArray card(qint64 index) const;

    // Adds a card for every row to the archive (created when missing), under its lock and in one go;
    // when any write fails, none is left (RecordFile::appendAll). The number of the first new card
    // goes to `first`. False with the cause in `error`, and without writing, when canWrite() is false.
    bool append(const QString& archivePath, qint64* first = nullptr, QString* error = nullptr) const;

private:
    bool readHeader(const QList<QByteArray>& names);
    void addRow(const QList<QByteArray>& cells, qint64 row);
    void fillCard(qint64 index, char* card) const;

    const CardLayout& m_layout;
    bool m_utf8 = true;
    std::vector<const FieldSpec*> m_columns; // per column of the file; nullptr for Numero
    QList<Note> m_notes;
    qint64 m_rows = 0;
    QByteArray m_bytes;            // the stored bytes of every field read, row by row, column by column
    std::vector<qsizetype> m_ends; // where each of them ends in m_bytes
};

} // namespace csvimport
