#pragma once
// The workbook that spreadsheet programs open as one worksheet: an HTML table in the Office
// spreadsheet dialect, preceded by the XML block that names the worksheet, written as one line of
// Windows-1252 text. The writer takes cell texts and gives bytes; it knows nothing of archives.
//
// Cell and header texts are trimmed of codes up to 32 and written so that a spreadsheet reads back
// exactly the text: "&", "<", ">" and '"' as entities, a character the code page lacks (and a control
// character inside a value) as a numeric reference. Each data cell carries LibreOffice's text marking
// (sdnum="1040;0;@"), so "007" stays "007" instead of becoming the number 7.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <span>
#include <vector>

namespace workbook {

// One exported column: its header in the first row and its width.
struct Column {
    QString header;
    int width;
};

// Everything before the first data row: the html start tag, the head with the worksheet block, the
// body, the table start tag and the header row.
QByteArray head(QStringView sheetName, std::span<const Column> columns);
// One data row appended to `out`: a cell per text, in order.
void appendRow(QByteArray& out, const QStringList& cells);
// Everything after the last data row.
QByteArray tail();

// A cell's text as it goes into the file (trimmed, escaped, Windows-1252), appended to `out`.
void appendCellText(QByteArray& out, QStringView text);
// The same for a text already in Windows-1252 bytes (a field as the archive holds it).
void appendCellBytes(QByteArray& out, QByteArrayView windows1252);

// The pieces of a data row, for callers that append the cells themselves: appendRowStart, then for
// each cell appendCell or appendCellFromBytes, then appendRowEnd.
void appendRowStart(QByteArray& out);
void appendCell(QByteArray& out, QStringView text);
void appendCellFromBytes(QByteArray& out, QByteArrayView windows1252);
void appendRowEnd(QByteArray& out);

// The whole workbook of `rows` (each a list of cell texts, one per column).
QByteArray document(QStringView sheetName, std::span<const Column> columns, const std::vector<QStringList>& rows);

// Gives the cell texts of data row `row` (0-based) into `cells` (already sized to the column count).
using RowSource = std::function<void(qint64 row, QStringList& cells)>;

// Writes the workbook of `rowCount` rows to `path`, replacing the file whole: the bytes go to a
// temporary file in large blocks and are renamed into place only when all of them are written, so a
// failure leaves any previous file as it was. False on failure, with the cause in `error`.
bool writeFile(const QString& path, QStringView sheetName, std::span<const Column> columns, qint64 rowCount,
               const RowSource& rowSource, QString* error = nullptr);

// The same, with a source that appends data row `row` (0-based) to `out` itself, from appendRowStart
// to appendRowEnd: the fast way for texts kept as Windows-1252 bytes.
using RowAppender = std::function<void(qint64 row, QByteArray& out)>;
bool writeRows(const QString& path, QStringView sheetName, std::span<const Column> columns, qint64 rowCount,
               const RowAppender& appendRow, QString* error = nullptr);

} // namespace workbook
