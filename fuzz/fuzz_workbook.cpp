// The workbook writer on any sheet name, headers and cell texts: the output is one line, and a strict
// reader of the HTML it writes finds the worksheet name, one header row and one row per data row, each
// cell holding exactly its text (trimmed of codes up to 32 at both ends, as the writer promises).
// The reader decodes as HTML readers do: Windows-1252 bytes, the four named entities, numeric
// references (those of 128-159 taken, as HTML takes them, for the Windows-1252 characters of those
// bytes), and refuses a bare "&", "<" or ">" inside a cell. A cell written from an archive's bytes is
// the cell of their text.
#include "fuzztext.h"

#include "core/codepage.h"
#include "core/workbook.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

[[noreturn]] void failure(const char* what, const QByteArray& document, qsizetype at) {
    std::fprintf(stderr, "%s at byte %lld\n%s\n", what, static_cast<long long>(at),
                 document.mid(qMax<qsizetype>(0, at - 200), 400).toPercentEncoding("<>/=\" ;:&#").constData());
    std::abort();
}

class Reader {
public:
    explicit Reader(const QByteArray& document) : m_doc(document) {}

    void expect(const char* literal) {
        if (!m_doc.mid(m_pos).startsWith(literal))
            failure(literal, m_doc, m_pos);
        m_pos += qsizetype(qstrlen(literal));
    }
    bool next(const char* literal) const { return m_doc.mid(m_pos, qsizetype(qstrlen(literal))) == literal; }
    void skipTag() { // past the '>' of the tag that starts here
        const qsizetype end = m_doc.indexOf('>', m_pos);
        if (end < 0)
            failure("unterminated tag", m_doc, m_pos);
        m_pos = end + 1;
    }
    bool atEnd() const { return m_pos == m_doc.size(); }

    // Text up to the next '<'.
    QString text() {
        QString out;
        while (m_pos < m_doc.size() && m_doc[m_pos] != '<') {
            const char b = m_doc[m_pos];
            if (b == '>')
                failure("a bare '>' in a text", m_doc, m_pos);
            if (b != '&') {
                out += cp1252::toChar(static_cast<unsigned char>(b));
                ++m_pos;
                continue;
            }
            const qsizetype semicolon = m_doc.indexOf(';', m_pos);
            if (semicolon < 0)
                failure("a bare '&' in a text", m_doc, m_pos);
            const QByteArray entity = m_doc.mid(m_pos + 1, semicolon - m_pos - 1);
            if (entity == "amp")
                out += u'&';
            else if (entity == "lt")
                out += u'<';
            else if (entity == "gt")
                out += u'>';
            else if (entity == "quot")
                out += u'"';
            else if (entity.startsWith('#'))
                appendReference(out, entity.mid(1));
            else
                failure("a bare '&' in a text", m_doc, m_pos);
            m_pos = semicolon + 1;
        }
        return out;
    }

private:
    void appendReference(QString& out, const QByteArray& digits) {
        bool ok = false;
        const uint code = digits.toUInt(&ok);
        if (!ok || digits.isEmpty() || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            failure("a numeric reference HTML readers do not take as written", m_doc, m_pos);
        if (code >= 0x80 && code <= 0x9F) {
            out += cp1252::toChar(static_cast<unsigned char>(code));
        } else if (code >= 0x10000) {
            out += QChar::highSurrogate(code);
            out += QChar::lowSurrogate(code);
        } else {
            out += QChar(char16_t(code));
        }
    }

    const QByteArray m_doc;
    qsizetype m_pos = 0;
};

void compare(const QString& read, const QString& written, const QByteArray& document, const char* what) {
    if (read != trimmedForWriters(written)) {
        std::fprintf(stderr, "%s reads back otherwise: [%s] for [%s]\n", what,
                     read.toUtf8().toPercentEncoding().constData(), written.toUtf8().toPercentEncoding().constData());
        failure("a text changed", document, 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    const QString sheetName = fuzzedText(data, 12);
    std::vector<workbook::Column> columns(size_t(data.ConsumeIntegralInRange(1, 6)));
    for (workbook::Column& column : columns) {
        column.header = fuzzedText(data, 8);
        column.width = data.ConsumeIntegralInRange(0, 400);
    }
    std::vector<QStringList> rows(size_t(data.ConsumeIntegralInRange(0, 4)));
    for (QStringList& row : rows)
        for (size_t c = 0; c < columns.size(); ++c)
            row.append(fuzzedText(data, 24));

    const QByteArray document = workbook::document(sheetName, columns, rows);
    if (document.contains('\n') || document.contains('\r'))
        failure("the workbook is not one line", document, document.indexOf('\n'));

    const qsizetype nameAt = document.indexOf("<x:Name>");
    if (nameAt < 0)
        failure("no worksheet name", document, 0);
    Reader name(document.mid(nameAt + 8));
    compare(name.text(), sheetName, document, "the worksheet name");

    const qsizetype tableAt = document.indexOf("<table");
    if (tableAt < 0)
        failure("no table", document, 0);
    Reader table(document.mid(tableAt));
    table.skipTag();
    for (qsizetype r = -1; r < qsizetype(rows.size()); ++r) {
        table.expect("<tr>");
        for (size_t c = 0; c < columns.size(); ++c) {
            if (!table.next("<td"))
                failure("a cell is missing", document, 0);
            table.skipTag();
            const QString cell = table.text();
            table.expect("</td>");
            compare(cell, r < 0 ? columns[c].header : rows[size_t(r)][qsizetype(c)], document,
                    r < 0 ? "a header" : "a cell");
        }
        table.expect("</tr>");
    }
    table.expect("</table></body></html>");

    // Cells written straight from an archive's bytes (a field up to its zero byte) are the cells of
    // the same text, byte for byte, which the reader above has just found exact.
    std::string raw = data.ConsumeRemainingBytesAsString();
    std::erase(raw, '\0');
    QByteArray fromBytes;
    QByteArray fromText;
    workbook::appendCellFromBytes(fromBytes, QByteArrayView(raw.data(), qsizetype(raw.size())));
    workbook::appendCell(fromText, cp1252::toUnicode(QByteArrayView(raw.data(), qsizetype(raw.size()))));
    if (fromBytes != fromText)
        failure("a cell from the archive's bytes differs from the cell of its text", fromBytes + " / " + fromText, 0);
    if (!table.atEnd())
        failure("bytes after the end of the document", document, document.size());
    return 0;
}
