#include "inistore.h"

#include "codepage.h"
#include "io.h"
#include "safefile.h"

#include <QList>

namespace ini {
namespace {

struct Line {
    QByteArrayView body; // without its line end
    QByteArrayView end;  // "\r\n", "\n" or empty for a last line without one
};

QList<Line> splitLines(const QByteArray& content) {
    QList<Line> lines;
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype nl = content.indexOf('\n', start);
        if (nl < 0) {
            lines.append({QByteArrayView(content).sliced(start), {}});
            break;
        }
        qsizetype bodyEnd = nl;
        if (bodyEnd > start && content[bodyEnd - 1] == '\r')
            --bodyEnd;
        lines.append({QByteArrayView(content).sliced(start, bodyEnd - start),
                      QByteArrayView(content).sliced(bodyEnd, nl + 1 - bodyEnd)});
        start = nl + 1;
    }
    return lines;
}

QString decode(QByteArrayView bytes) {
    return cp1252::toUnicode(bytes);
}

// The section name of a header line "[name]", or a null string for any other line.
QString sectionOf(QByteArrayView body) {
    const QString line = decode(body).trimmed();
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')))
        return line.mid(1, line.size() - 2).trimmed();
    return {};
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// For a "key = value" line: the key (trimmed) and the offset just after '='. False for other lines.
bool keyOf(QByteArrayView body, QString& key, qsizetype& valueStart) {
    const qsizetype eq = body.indexOf('=');
    if (eq < 0)
        return false;
    key = decode(body.first(eq)).trimmed();
    valueStart = eq + 1;
    return !key.isEmpty() && !key.startsWith(QLatin1Char(';'));
}

QString unquote(QString value) {
    value = value.trimmed();
    if (value.size() >= 2 && ((value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) ||
                              (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))))
        value = value.mid(1, value.size() - 2);
    return value;
}

} // namespace

QString readValueFrom(const QByteArray& content, const QString& section, const QString& key, const QString& fallback) {
    bool inSection = false;
    for (const Line& line : splitLines(content)) {
        const QString header = sectionOf(line.body);
        if (!header.isNull()) {
            inSection = sameName(header, section);
            continue;
        }
        QString k;
        qsizetype valueStart = 0;
        if (inSection && keyOf(line.body, k, valueStart) && sameName(k, key))
            return unquote(decode(line.body.sliced(valueStart)));
    }
    return fallback;
}

QByteArray withValue(const QByteArray& content, const QString& section, const QString& key, const QString& value) {
    const QList<Line> lines = splitLines(content);
    const QByteArray newline = content.contains("\r\n") || content.isEmpty() ? QByteArray("\r\n") : QByteArray("\n");
    const QByteArray encodedValue = cp1252::fromUnicode(value);

    qsizetype sectionLine = -1;   // header of the wanted section
    qsizetype lastInSection = -1; // last non-blank line of it
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString header = sectionOf(lines[i].body);
        if (!header.isNull()) {
            if (inSection)
                break;
            inSection = sameName(header, section);
            if (inSection)
                sectionLine = lastInSection = i;
            continue;
        }
        if (!inSection)
            continue;
        QString k;
        qsizetype valueStart = 0;
        if (keyOf(lines[i].body, k, valueStart) && sameName(k, key)) {
            // Replace just this line's value; every other byte of the file stays as it was.
            QByteArray out;
            for (qsizetype j = 0; j < lines.size(); ++j) {
                if (j == i) {
                    qsizetype keep = valueStart; // the blanks after "=" stay as they were
                    while (keep < lines[j].body.size() && (lines[j].body[keep] == ' ' || lines[j].body[keep] == '\t'))
                        ++keep;
                    out += lines[j].body.first(keep);
                    out += encodedValue;
                } else {
                    out += lines[j].body;
                }
                out += lines[j].end;
            }
            return out;
        }
        if (!decode(lines[i].body).trimmed().isEmpty())
            lastInSection = i;
    }

    const QByteArray entry = cp1252::fromUnicode(key) + '=' + encodedValue;
    QByteArray out;
    if (sectionLine < 0) {
        out = content;
        if (!out.isEmpty() && !out.endsWith('\n'))
            out += newline;
        out += '[' + cp1252::fromUnicode(section) + ']' + newline + entry + newline;
        return out;
    }
    for (qsizetype j = 0; j < lines.size(); ++j) {
        out += lines[j].body;
        if (j == lastInSection) {
            const QByteArrayView end = lines[j].end.isEmpty() ? QByteArrayView(newline) : lines[j].end;
            out += end;
            out += entry;
            out += end;
        } else {
            out += lines[j].end;
        }
    }
    return out;
}

QString readValue(const QString& path, const QString& section, const QString& key, const QString& fallback) {
    QByteArray content;
    QString cause;
    bool missing = false;
    if (!io::readSmallFile(path, &content, &cause, &missing)) {
        if (!missing)
            io::logFailure(cause);
        return fallback;
    }
    return readValueFrom(content, section, key, fallback);
}

bool writeValue(const QString& path, const QString& section, const QString& key, const QString& value) {
    QByteArray content;
    QString cause;
    bool missing = false;
    // Never replace a store that could not be read, nor one that is a link or not a regular file.
    if (!io::readSmallFile(path, &content, &cause, &missing) && !missing) {
        io::logFailure(cause);
        return false;
    }
    // A temporary file renamed over the store: a failure or a crash leaves the old store, and at most a
    // stray temporary file that this same write removes next time.
    if (!writeFileSafely(path, withValue(content, section, key, value), &cause)) {
        io::logFailure(cause);
        return false;
    }
    return true;
}

} // namespace ini
