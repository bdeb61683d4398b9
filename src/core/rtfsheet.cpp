#include "rtfsheet.h"

#include "codepage.h"
#include "text.h"

// The first table whose word equals the trimmed label, case included, wins.
const SheetTable* sheetForMemory(QStringView memory) {
    static constexpr const SheetTable* kOrder[] = {&kSchedaAutore, &kSchedaArticolo, &kSchedaTestata};
    const QStringView word = text::trimmedView(memory);
    for (const SheetTable* t : kOrder)
        if (word == QLatin1String(t->memory))
            return t;
    return nullptr;
}

namespace rtf {

void appendValue(QByteArray& out, QStringView value) {
    const QStringView t = text::trimmedView(value);
    const qsizetype e = t.size();
    for (qsizetype i = 0; i < e; ++i) {
        const char16_t c = t[i].unicode();
        switch (c) {
        case '\\':
            out.append("\\\\");
            continue;
        case '{':
            out.append("\\{");
            continue;
        case '}':
            out.append("\\}");
            continue;
        case '\t':
            out.append("\\tab ");
            continue;
        case '\r':
            // A "\r\n" pair is one break: the '\n' is skipped so it gives a single \line.
            if (i + 1 < e && t[i + 1] == QLatin1Char('\n'))
                ++i;
            out.append("\\line ");
            continue;
        case '\n':
            out.append("\\line ");
            continue;
        default:
            break;
        }
        if (c < 32)
            continue; // other control characters have no place in a paragraph
        // ASCII and 0xA0–0xFF have the same byte value in Windows-1252, so they go straight out.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.append(char(c));
            continue;
        }
        const QChar ch(c);
        if (cp1252::canEncode(QStringView(&ch, 1))) {
            out.append(cp1252::fromUnicode(QStringView(&ch, 1)));
        } else { // the sheet declares \uc1: one fallback character follows
            out.append("\\u");
            out.append(QByteArray::number(int(qint16(c))));
            out.append('?');
        }
    }
}

QByteArray sheet(const SheetTable& table, const QStringList& values) {
    QByteArray out("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1040{\\fonttbl{\\f0\\fnil\\fcharset0 Verdana;}"
                   "{\\f1\\fnil Verdana;}}"
                   "{\\colortbl ;\\red0\\green0\\blue0;}"
                   "\\viewkind4\\uc1\\pard\\qc\\cf1\\b\\f0\\fs24 ");
    out.append(table.title);
    out.append("\\f1\\fs16");
    out.append("\\par \\fs24 ");
    out.append(QByteArray(48, '_'));
    out.append("\\par");
    const qsizetype n = qsizetype(table.fields.size());
    for (qsizetype i = 0; i < n; ++i) {
        // The first field starts a new plain paragraph (\pard) that drops the title's centring;
        // later ones only turn bold back on for the label.
        out.append(i == 0 ? "\\par \\pard\\f0\\fs20 " : "\\par \\b ");
        out.append(table.fields[size_t(i)].label);
        out.append("\\b0\\f1  \\f0 ");
        // A field with no value still gets its label.
        if (i < values.size())
            appendValue(out, values[i]);
        if (i == n - 1)
            out.append("\\b");
        out.append("\\par");
    }
    out.append("\\par }");
    return out;
}

} // namespace rtf
