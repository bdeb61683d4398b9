// The record sheet writer on any field values: a strict reader of the RTF it writes finds the title,
// the rule and one paragraph per field, "label value", each value exactly as given, trimmed of codes
// up to 32 at both ends, every line break (CR LF, CR or LF) as one line break inside its paragraph,
// tabs kept and the other control characters left out, as the writer promises.
#include "fuzztext.h"

#include "core/codepage.h"
#include "core/rtfsheet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void failure(const char* what, const QByteArray& document) {
    std::fprintf(stderr, "%s\n%s\n", what, document.toPercentEncoding("\\{}<>/=\" ;:&#'").constData());
    std::abort();
}

// The paragraphs of an RTF document as a word processor shows them: groups, the font and colour
// tables skipped, \par ends a paragraph, \line and \tab are a line break and a tab, \'hh is a byte
// and \uN a character (one fallback character after it skipped), other bytes are Windows-1252 text.
QStringList paragraphsOf(const QByteArray& doc) {
    QStringList paragraphs;
    QString current;
    int depth = 0;
    int skipFrom = -1; // depth of a group being skipped
    int fallback = 0;  // characters still to skip after \uN
    const auto add = [&](QChar c) {
        if (skipFrom >= 0)
            return;
        if (fallback > 0) {
            --fallback;
            return;
        }
        current += c;
    };
    for (qsizetype i = 0; i < doc.size();) {
        const char b = doc[i];
        if (b == '{') {
            ++depth;
            ++i;
            continue;
        }
        if (b == '}') {
            if (depth == skipFrom)
                skipFrom = -1;
            if (--depth < 0)
                failure("a group closes that never opened", doc);
            ++i;
            continue;
        }
        if (b == '\r' || b == '\n')
            failure("a raw line end in the document", doc);
        if (b != '\\') {
            add(cp1252::toChar(static_cast<unsigned char>(b)));
            ++i;
            continue;
        }
        if (++i >= doc.size())
            failure("a backslash at the end", doc);
        const char s = doc[i];
        if (s == '\\' || s == '{' || s == '}') {
            add(QLatin1Char(s));
            ++i;
            continue;
        }
        if (s == '\'') {
            bool ok = false;
            const int byte = doc.mid(i + 1, 2).toInt(&ok, 16);
            if (!ok)
                failure("a bad \\' escape", doc);
            add(cp1252::toChar(static_cast<unsigned char>(byte)));
            i += 3;
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(s)))
            failure("an unknown control symbol", doc);
        qsizetype end = i;
        while (end < doc.size() && std::isalpha(static_cast<unsigned char>(doc[end])))
            ++end;
        const QByteArray word = doc.mid(i, end - i);
        qsizetype numberEnd = end;
        if (numberEnd < doc.size() && doc[numberEnd] == '-')
            ++numberEnd;
        while (numberEnd < doc.size() && std::isdigit(static_cast<unsigned char>(doc[numberEnd])))
            ++numberEnd;
        const QByteArray number = doc.mid(end, numberEnd - end);
        i = numberEnd;
        if (i < doc.size() && doc[i] == ' ')
            ++i; // the delimiter belongs to the control word
        if (word == "fonttbl" || word == "colortbl") {
            skipFrom = depth;
        } else if (word == "par") {
            if (skipFrom < 0) {
                paragraphs.append(current);
                current.clear();
            }
        } else if (word == "line") {
            add(u'\n');
        } else if (word == "tab") {
            add(u'\t');
        } else if (word == "u") {
            bool ok = false;
            const int code = number.toInt(&ok);
            if (!ok || code < -32768 || code > 32767)
                failure("a bad \\u", doc);
            add(QChar(char16_t(qint16(code))));
            fallback = 1;
        }
    }
    if (depth != 0)
        failure("groups left open", doc);
    if (!current.isEmpty())
        paragraphs.append(current);
    paragraphs.removeAll(QString());
    return paragraphs;
}

// What a value is to read back as.
QString expectedValue(const QString& value) {
    const QString t = trimmedForWriters(value);
    QString out;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c == u'\r') {
            if (i + 1 < t.size() && t[i + 1] == u'\n')
                ++i;
            out += u'\n';
        } else if (c == u'\n' || c == u'\t' || c >= 32) {
            out += QChar(c);
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    static const SheetTable* const kTables[] = {&kSchedaAutore, &kSchedaArticolo, &kSchedaTestata};
    const SheetTable& table = *kTables[data.ConsumeIntegralInRange(0, 2)];
    QStringList values;
    const int count = data.ConsumeIntegralInRange(0, int(table.fields.size()));
    for (int i = 0; i < count; ++i)
        values.append(fuzzedText(data, 40));

    const QByteArray document = rtf::sheet(table, values);
    if (!document.startsWith("{\\rtf1") || !document.endsWith('}'))
        failure("not an RTF document", document);
    const QStringList paragraphs = paragraphsOf(document);

    QStringList expected{QString::fromLatin1(table.title), QString(48, u'_')};
    for (qsizetype i = 0; i < qsizetype(table.fields.size()); ++i) {
        const QStringList label = paragraphsOf("{" + QByteArray(table.fields[size_t(i)].label) + "}");
        expected.append(label.value(0) + u' ' + (i < values.size() ? expectedValue(values[i]) : QString()));
    }
    if (paragraphs != expected) {
        for (qsizetype i = 0; i < qMax(paragraphs.size(), expected.size()); ++i)
            if (paragraphs.value(i) != expected.value(i))
                std::fprintf(stderr, "paragraph %lld reads [%s], written [%s]\n", static_cast<long long>(i),
                             paragraphs.value(i).toUtf8().toPercentEncoding().constData(),
                             expected.value(i).toUtf8().toPercentEncoding().constData());
        failure("the sheet does not read back as written", document);
    }
    return 0;
}
