/*
 * Writes a list as an HTML page in Windows-1252 with the Office markers that let a spreadsheet
 * open it as one worksheet. A file is head, then one row per record, then tail. document builds it
 * all in memory, while writeRows streams it to a SafeFileWriter in blocks of about a megabyte and
 * commits only at the end. Cells come either from UTF-16 text, encoded character by character, or
 * from bytes already in Windows-1252. Both kinds are trimmed and escaped, so markup and line
 * breaks in a value cannot break the table.
 */
#include "workbook.h"

#include "codepage.h"
#include "safefile.h"
#include "text.h"

namespace workbook {
namespace {

// 1 << 20 = 1,048,576 bytes; a block is written once it reaches this size.
constexpr qsizetype kFlushAt = 1 << 20;

const char kHeadStart[] =
    "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" xmlns:x=\"urn:schemas-microsoft-com:office:excel\""
    " xmlns=\"http://www.w3.org/TR/REC-html40\">"
    "<head>"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
    "<!--[if gte mso 9]><xml>"
    "<x:ExcelWorkbook>"
    "<x:ExcelWorksheets>"
    "<x:ExcelWorksheet>"
    "<x:Name>";
const char kHeadEnd[] = "</x:Name>"
                        "<x:WorksheetOptions>"
                        "<x:Selected/>"
                        "<x:Panes>"
                        "<x:Pane>"
                        "<x:Number>1</x:Number>"
                        "<x:ActiveRow>3</x:ActiveRow>"
                        "</x:Pane>"
                        "</x:Panes>"
                        "<x:ProtectContents>False</x:ProtectContents>"
                        "<x:ProtectObjects>False</x:ProtectObjects>"
                        "<x:ProtectScenarios>False</x:ProtectScenarios>"
                        "</x:WorksheetOptions>"
                        "</x:ExcelWorksheet>"
                        "</x:ExcelWorksheets>"
                        "</x:ExcelWorkbook>"
                        "</xml><![endif]-->"
                        "</head>"
                        "<body>"
                        "<table x:str>"
                        "<tr>";
const char kHeaderCell[] = "<td style=\"text-align: left; font-weight: bold;\" width=";
const char kDataCell[] = "<td style=\"text-align: left;\" sdnum=\"1040;0;@\">";
const char kTail[] = "</table></body></html>";

// A decimal character reference: code 10 gives "&#10;".
void appendReference(QByteArray& out, char32_t code) {
    out.append("&#");
    out.append(QByteArray::number(uint(code)));
    out.append(';');
}

// The entity that stands for a character the markup gives a meaning to; nullptr for any other.
const char* entityOf(char16_t c) {
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    default:
        return nullptr;
    }
}

// Bytes that a cell cannot hold as they are: the markup characters and the controls.
struct SpecialBytes {
    // Codes 0-31 and the four markup characters; bytes 128 and up pass through as the code page's
    // own characters.
    bool special[256] = {};
    constexpr SpecialBytes() {
        for (int b = 0; b < 32; ++b)
            special[b] = true;
        special[int('&')] = special[int('<')] = special[int('>')] = special[int('"')] = true;
    }
};
constexpr SpecialBytes kSpecial;

} // namespace

void appendCellBytes(QByteArray& out, QByteArrayView bytes) {
    const QByteArrayView t = text::trimmedBytes(bytes);
    const auto* b = reinterpret_cast<const unsigned char*>(t.data());
    const auto* e = b + t.size();
    const auto* run = b;
    // Ordinary bytes are copied in runs, and each special byte ends a run and is replaced: "a<b"
    // gives "a", "&lt;", "b".
    for (const auto* p = b; p < e; ++p) {
        if (!kSpecial.special[*p])
            continue;
        out.append(reinterpret_cast<const char*>(run), p - run);
        if (const char* entity = entityOf(*p))
            out.append(entity);
        else
            appendReference(out, *p);
        run = p + 1;
    }
    // The run after the last special byte, or the whole text when there is none.
    out.append(reinterpret_cast<const char*>(run), e - run);
}

void appendRowStart(QByteArray& out) {
    out.append("<tr>");
}

void appendCell(QByteArray& out, QStringView text) {
    out.append(kDataCell);
    appendCellText(out, text);
    out.append("</td>");
}

void appendCellFromBytes(QByteArray& out, QByteArrayView windows1252) {
    out.append(kDataCell);
    appendCellBytes(out, windows1252);
    out.append("</td>");
}

void appendRowEnd(QByteArray& out) {
    out.append("</tr>");
}

void appendCellText(QByteArray& out, QStringView text) {
    const QStringView t = text::trimmedView(text);
    const qsizetype e = t.size();
    for (qsizetype i = 0; i < e; ++i) {
        const char16_t c = t[i].unicode();
        // Printable ASCII is the same byte in Windows-1252, except the four markup characters.
        if (c >= 0x20 && c < 0x80) {
            if (const char* entity = entityOf(c))
                out.append(entity);
            else
                out.append(char(c));
            continue;
        }
        if (c < 0x20) { // a line break or tab inside a value: the file stays one line
            appendReference(out, c);
            continue;
        }
        // A pair stands for one character above U+FFFF and becomes one reference to its code
        // point.
        if (QChar::isHighSurrogate(c) && i + 1 < e && QChar::isLowSurrogate(t[i + 1].unicode())) {
            appendReference(out, QChar::surrogateToUcs4(c, t[i + 1].unicode()));
            ++i;
            continue;
        }
        if (c >= 0xA0 && c <= 0xFF) { // Latin-1 letters are their own bytes in the code page
            out.append(char(c));
            continue;
        }
        const QChar ch(c);
        // The remaining characters take their code-page byte when there is one; a character
        // outside the code page, such as Ω (U+03A9), gives "&#937;".
        if (cp1252::canEncode(QStringView(&ch, 1)))
            out.append(cp1252::fromUnicode(QStringView(&ch, 1)));
        else
            appendReference(out, c);
    }
}

QByteArray head(QStringView sheetName, std::span<const Column> columns) {
    QByteArray out(kHeadStart);
    appendCellText(out, sheetName);
    out.append(kHeadEnd);
    for (const Column& column : columns) {
        out.append(kHeaderCell);
        out.append(QByteArray::number(column.width));
        out.append('>');
        appendCellText(out, column.header);
        out.append("</td>");
    }
    // Closes the header row that kHeadEnd opened.
    out.append("</tr>");
    return out;
}

void appendRow(QByteArray& out, const QStringList& cells) {
    appendRowStart(out);
    for (const QString& cell : cells)
        appendCell(out, cell);
    appendRowEnd(out);
}

QByteArray tail() {
    return QByteArray(kTail);
}

QByteArray document(QStringView sheetName, std::span<const Column> columns, const std::vector<QStringList>& rows) {
    QByteArray out = head(sheetName, columns);
    for (const QStringList& row : rows)
        appendRow(out, row);
    out.append(kTail);
    return out;
}

bool writeFile(const QString& path, QStringView sheetName, std::span<const Column> columns, qint64 rowCount,
               const RowSource& rowSource, QString* error) {
    // One list, sized to the column count, is reused for every row that rowSource fills.
    QStringList cells(qsizetype(columns.size()));
    return writeRows(
        path, sheetName, columns, rowCount,
        [&](qint64 row, QByteArray& out) {
            rowSource(row, cells);
            appendRow(out, cells);
        },
        error);
}

bool writeRows(const QString& path, QStringView sheetName, std::span<const Column> columns, qint64 rowCount,
               const RowAppender& appendRow, QString* error) {
    SafeFileWriter file(path);
    bool ok = file.open();
    QByteArray block = head(sheetName, columns);
    // Room for the threshold plus 64 KiB, so the row that crosses it usually fits without growing
    // the block.
    block.reserve(kFlushAt + (1 << 16));
    // The first block also holds the head; with no rows, head and tail go out in a single write.
    for (qint64 row = 0; ok && row < rowCount; ++row) {
        appendRow(row, block);
        if (block.size() >= kFlushAt) {
            ok = file.write(block);
            // resize(0) empties the block but keeps its allocation for the next batch.
            block.resize(0);
        }
    }
    block.append(kTail);
    // After a failed open or write, neither the last write nor commit runs, and error takes the
    // writer's message.
    ok = ok && file.write(block) && file.commit();
    if (!ok && error)
        *error = file.errorString();
    return ok;
}

} // namespace workbook
