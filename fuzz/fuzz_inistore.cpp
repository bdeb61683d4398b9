// The INI store on any text: reading never fails, and writing one value changes only the line of
// that value (or adds the key, and its section where missing): every other line of the file comes
// out byte for byte, and reading the value back gives what was written.
#include "core/codepage.h"
#include "core/inistore.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace {

struct Line {
    QByteArray body; // without the line end
    QByteArray end;  // "\n", "\r\n" or "" for a last line without one
};

QList<Line> linesOf(const QByteArray& text) {
    QList<Line> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype nl = text.indexOf('\n', start);
        if (nl < 0) {
            lines.append({text.mid(start), {}});
            break;
        }
        const qsizetype bodyEnd = nl > start && text[nl - 1] == '\r' ? nl - 1 : nl;
        lines.append({text.mid(start, bodyEnd - start), text.mid(bodyEnd, nl + 1 - bodyEnd)});
        start = nl + 1;
    }
    return lines;
}

[[noreturn]] void failure(const char* what, const QByteArray& before, const QByteArray& after) {
    std::fprintf(stderr, "%s\nbefore: %s\nafter:  %s\n", what, before.toPercentEncoding().constData(),
                 after.toPercentEncoding().constData());
    std::abort();
}

// A section or key name as the program uses them: letters, digits, blanks and underscores inside,
// never blank at the ends.
QString nameFrom(FuzzedDataProvider& data) {
    static const char kChars[] = "AaBbCcVvZz09_ ";
    QString name;
    const int length = data.ConsumeIntegralInRange(1, 8);
    for (int i = 0; i < length; ++i)
        name += QLatin1Char(kChars[data.ConsumeIntegralInRange<size_t>(0, sizeof kChars - 2)]);
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral("K") : name;
}

// A value: any Windows-1252 character but line ends, neither blank nor quoted at its ends (reading
// trims blanks and one pair of quotes, as the platform's private-profile functions do).
QString valueFrom(FuzzedDataProvider& data) {
    QString value;
    const int length = data.ConsumeIntegralInRange(0, 12);
    for (int i = 0; i < length; ++i) {
        const unsigned char b = data.ConsumeIntegral<unsigned char>();
        if (b == '\r' || b == '\n')
            continue;
        value += cp1252::toChar(b);
    }
    for (;;) {
        value = value.trimmed();
        if (value.isEmpty() || (value.front() != u'"' && value.front() != u'\''))
            return value;
        value.remove(0, 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    const QString section = nameFrom(data);
    const QString key = nameFrom(data);
    const QString value = valueFrom(data);
    const std::vector<char> rest = data.ConsumeRemainingBytes<char>();
    const QByteArray content(rest.data(), qsizetype(rest.size()));

    (void)ini::readValueFrom(content, section, key, QString());
    const QByteArray written = ini::withValue(content, section, key, value);
    if (ini::readValueFrom(written, section, key, QStringLiteral("\x01missing")) != value)
        failure("the value read back differs from the value written", content, written);

    // The lines before and after the change are the file's own, in order. In between, the old file
    // has at most the one line of the value; the new one at most the value's line and its section.
    const QList<Line> before = linesOf(content);
    const QList<Line> after = linesOf(written);
    qsizetype head = 0;
    // A last line without a line end gets one when a line is added after it.
    const auto keptHead = [&](qsizetype i) {
        if (before[i].body == after[i].body && before[i].end == after[i].end)
            return true;
        const QByteArray line = after[i].body + after[i].end;
        return i == before.size() - 1 && before[i].end.isEmpty() &&
               (line == before[i].body + "\n" || line == before[i].body + "\r\n");
    };
    while (head < before.size() && head < after.size() && keptHead(head))
        ++head;
    qsizetype tail = 0;
    while (tail < before.size() - head && tail < after.size() - head &&
           before[before.size() - 1 - tail].body == after[after.size() - 1 - tail].body &&
           before[before.size() - 1 - tail].end == after[after.size() - 1 - tail].end)
        ++tail;
    const qsizetype removed = before.size() - head - tail;
    const qsizetype added = after.size() - head - tail;
    if (removed > 1 || added > 2 || added < removed)
        failure("the rewrite changed other lines", content, written);
    if (removed == 1) {
        // The value's own line keeps its key and its "=".
        const QByteArray& old = before[head].body;
        if (added != 1 || !after[head].body.startsWith(old.left(old.indexOf('=') + 1)))
            failure("the value's line lost its key", content, written);
    }
    return 0;
}
