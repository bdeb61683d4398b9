#include "csvimport.h"

#include "cardexport.h"
#include "codepage.h"
#include "duplicates.h"
#include "recordfile.h"
#include "search.h"
#include "text.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace csvimport {

namespace {

enum class Problem { None, QuoteInField, TextAfterQuote, UnclosedQuote };

Note::Kind kindOf(Problem p) {
    switch (p) {
    case Problem::QuoteInField:
        return Note::QuoteInField;
    case Problem::TextAfterQuote:
        return Note::TextAfterQuote;
    default:
        return Note::UnclosedQuote;
    }
}

// The records of a CSV file (RFC 4180): fields apart by ',', a record ended by CR LF, LF or CR outside
// quotes; a field that starts with '"' runs to the next lone '"', a doubled one standing for itself.
class Records {
public:
    explicit Records(QByteArrayView data) : m_data(data) {}
    bool atEnd() const { return m_pos >= m_data.size(); }

    // The next record's fields, as the file's bytes. A record with a broken field is read to its end
    // all the same, so the records after it stay as the file has them; the first problem is returned.
    Problem next(QList<QByteArray>& fields) {
        fields.clear();
        Problem problem = Problem::None;
        const char* d = m_data.data();
        const qsizetype n = m_data.size();
        for (;;) {
            QByteArray field;
            if (m_pos < n && d[m_pos] == '"') {
                ++m_pos;
                for (;;) {
                    const void* quote = std::memchr(d + m_pos, '"', size_t(n - m_pos));
                    if (!quote) {
                        field.append(d + m_pos, n - m_pos);
                        m_pos = n;
                        fields.append(field);
                        return Problem::UnclosedQuote;
                    }
                    const qsizetype q = static_cast<const char*>(quote) - d;
                    field.append(d + m_pos, q - m_pos);
                    m_pos = q + 1;
                    if (m_pos < n && d[m_pos] == '"') {
                        field.append('"');
                        ++m_pos;
                        continue;
                    }
                    break;
                }
                const qsizetype end = separator(m_pos);
                if (end > m_pos && problem == Problem::None)
                    problem = Problem::TextAfterQuote;
                field.append(d + m_pos, end - m_pos);
                m_pos = end;
            } else {
                const qsizetype end = separator(m_pos);
                field = QByteArray(d + m_pos, end - m_pos);
                if (field.contains('"') && problem == Problem::None)
                    problem = Problem::QuoteInField;
                m_pos = end;
            }
            fields.append(field);
            if (m_pos >= n)
                return problem;
            const char c = d[m_pos++];
            if (c == ',')
                continue;
            if (c == '\r' && m_pos < n && d[m_pos] == '\n')
                ++m_pos;
            return problem;
        }
    }

private:
    // The first ',', CR or LF from `from` on (the end of the data when none).
    qsizetype separator(qsizetype from) const {
        const char* d = m_data.data();
        const qsizetype n = m_data.size();
        while (from < n && d[from] != ',' && d[from] != '\r' && d[from] != '\n')
            ++from;
        return from;
    }

    QByteArrayView m_data;
    qsizetype m_pos = 0;
};

// A line with nothing on it: no row.
bool isBlankRecord(const QList<QByteArray>& fields) {
    return fields.size() == 1 && fields[0].isEmpty();
}

// Every line break (CR LF, a lone LF, a lone CR) as the cards store them: CR LF. (A memo's text gets
// the same from encodeField.)
void lineBreaksAsCrLf(QString& text) {
    QString out;
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        out.append(QStringView(text).sliced(from, i - from)).append(QLatin1String("\r\n"));
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        from = i + 1;
    }
    if (from == 0)
        return;
    text = out.append(QStringView(text).sliced(from));
}

// Puts "?" for every character Windows-1252 lacks (a pair of surrogates is one character) and returns
// those characters, each once, in the order they first appear.
QString replaceLacking(QString& text) {
    if (cp1252::canEncode(text))
        return QString();
    QString lacking;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype units = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            units = 2;
        const QStringView c = QStringView(text).sliced(i, units);
        if (cp1252::canEncode(c)) {
            out.append(c);
        } else {
            out.append(QLatin1Char('?'));
            if (!lacking.contains(c))
                lacking.append(c);
        }
        i += units - 1;
    }
    text = out;
    return lacking;
}

bool exists(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 || errno != ENOENT;
}

} // namespace

Import::Import(const CardLayout& layout) : m_layout(layout) {}

QList<const FieldSpec*> Import::fields() const {
    QList<const FieldSpec*> out;
    for (const FieldSpec* f : m_columns)
        if (f)
            out.append(f);
    return out;
}

bool Import::canWrite() const {
    for (const Note& n : m_notes)
        if (n.stopsImport())
            return false;
    return true;
}

bool Import::readHeader(const QList<QByteArray>& names) {
    const qsizetype before = m_notes.size();
    for (qsizetype c = 0; c < names.size(); ++c) {
        const QString raw = m_utf8 ? QString::fromUtf8(names[c]) : cp1252::toUnicode(names[c]);
        const QString name = text::trimmed(raw);
        const FieldSpec* field = nullptr;
        for (const FieldSpec& f : m_layout.fields)
            if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
                field = &f;
        if (name.isEmpty())
            m_notes.append({1, Note::NamelessColumn, nullptr, c + 1, QString()});
        else if (!field && name.compare(QLatin1String("Numero"), Qt::CaseInsensitive) != 0)
            m_notes.append({1, Note::UnknownColumn, nullptr, 0, name});
        else if (field && std::find(m_columns.begin(), m_columns.end(), field) != m_columns.end())
            m_notes.append({1, Note::RepeatedColumn, field, 0, QString()});
        m_columns.push_back(field);
    }
    return m_notes.size() == before;
}

void Import::fillCard(qint64 index, char* card) const {
    const size_t columns = m_columns.size();
    for (size_t c = 0; c < columns; ++c) {
        const FieldSpec* f = m_columns[c];
        if (!f)
            continue;
        const size_t i = size_t(index) * columns + c;
        const qsizetype begin = i == 0 ? 0 : m_ends[i - 1];
        std::memcpy(card + f->offset, m_bytes.constData() + begin, size_t(m_ends[i] - begin));
    }
}

QByteArray Import::card(qint64 index) const {
    QByteArray card = blankCard(m_layout);
    if (index >= 0 && index < m_rows)
        fillCard(index, card.data());
    return card;
}

void Import::addRow(const QList<QByteArray>& cells, qint64 row) {
    for (size_t c = 0; c < m_columns.size(); ++c) {
        const FieldSpec* f = m_columns[c];
        if (f) {
            const QByteArray& cell = cells[qsizetype(c)];
            QString text = m_utf8 ? QString::fromUtf8(cell) : cp1252::toUnicode(cell);
            // What the export did, undone: the apostrophe before a formula start, a memo's "\n".
            if (text.startsWith(QLatin1Char('\'')))
                text = cardexport::withoutFormulaMark(text).toString();
            if (!f->memo)
                lineBreaksAsCrLf(text);
            const QString lacking = replaceLacking(text);
            if (!lacking.isEmpty())
                m_notes.append({row, Note::Replaced, f, 0, lacking});
            qsizetype whole = 0;
            const QByteArray bytes = encodeField(text, *f, &whole);
            if (whole > f->width - 1)
                m_notes.append({row, Note::Cut, f, qint64(whole), QString()});
            m_bytes.append(bytes);
        }
        m_ends.push_back(m_bytes.size());
    }
    ++m_rows;
}

bool Import::check(QByteArrayView csv, const QString& archivePath, QString* error) {
    m_columns.clear();
    m_notes.clear();
    m_rows = 0;
    m_bytes.clear();
    m_ends.clear();

    // The key of every card of the archive, with the number of the first card that has it.
    QHash<QByteArray, qint64> archiveKeys;
    if (exists(archivePath)) {
        const bool read = scanCards(
            archivePath, m_layout,
            [&](const char* card, qint64 number) {
                const QByteArray key = duplicates::key(card, m_layout);
                if (!key.isEmpty() && !archiveKeys.contains(key))
                    archiveKeys.insert(key, number);
            },
            OpenMode::ReadExisting, error);
        if (!read)
            return false;
    }

    if (csv.startsWith("\xEF\xBB\xBF"))
        csv = csv.sliced(3);
    m_utf8 = csv.isValidUtf8();
    m_bytes.reserve(csv.size() + csv.size() / 8); // the cards' text is about the file's size

    Records records(csv);
    QList<QByteArray> fields;
    qint64 row = 0;
    bool header = false;
    QHash<QByteArray, qint64> fileKeys; // the key of every row read, with the first row that has it
    QByteArray scratch = blankCard(m_layout);
    while (!records.atEnd()) {
        const Problem problem = records.next(fields);
        ++row;
        if (problem == Problem::None && isBlankRecord(fields))
            continue;
        if (!header) {
            header = true;
            if (!readHeader(fields))
                return true; // the rows mean nothing without their columns
            if (problem != Problem::None)
                m_notes.append({row, kindOf(problem), nullptr, 0, QString()});
            continue;
        }
        if (problem != Problem::None) {
            m_notes.append({row, kindOf(problem), nullptr, 0, QString()});
            continue;
        }
        if (size_t(fields.size()) != m_columns.size()) {
            m_notes.append({row, Note::FieldCount, nullptr, fields.size(), QString()});
            continue;
        }
        addRow(fields, row);
        std::memset(scratch.data(), 0, size_t(scratch.size()));
        fillCard(m_rows - 1, scratch.data());
        const QByteArray key = duplicates::key(scratch.constData(), m_layout);
        if (key.isEmpty())
            continue;
        if (const auto twin = archiveKeys.constFind(key); twin != archiveKeys.constEnd())
            m_notes.append({row, Note::TwinInArchive, nullptr, *twin, QString()});
        if (const auto twin = fileKeys.constFind(key); twin != fileKeys.constEnd())
            m_notes.append({row, Note::TwinInFile, nullptr, *twin, QString()});
        else
            fileKeys.insert(key, row);
    }
    if (!header)
        m_notes.append({1, Note::NoHeader, nullptr, 0, QString()});
    return true;
}

bool Import::append(const QString& archivePath, qint64* first, QString* error) const {
    if (!canWrite()) {
        if (error)
            *error = QStringLiteral("%1: the CSV file has rows that cannot be imported").arg(archivePath);
        return false;
    }
    RecordFile file;
    if (!file.open(archivePath, m_layout.size, OpenMode::CreateMissing, error))
        return false;
    const qint64 number = file.appendAll(
        m_rows, [this](qint64 index, char* card) { fillCard(index, card); }, error);
    if (number < 0)
        return false;
    if (first)
        *first = number;
    return true;
}

} // namespace csvimport
