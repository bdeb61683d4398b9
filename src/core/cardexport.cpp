#include "cardexport.h"

#include <algorithm>
#include <iterator>

namespace cardexport {

QString fieldValue(const char* card, const FieldSpec& field) {
    const QString text = fieldText(card, field);
    return field.memo ? memoFromStored(text) : text;
}

void appendJsonString(QByteArray& out, QStringView text) {
    static const char kHex[] = "0123456789abcdef";
    out.append('"');
    const QByteArray utf8 = text.toUtf8();
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            if (c < 0x20) {
                out.append("\\u00");
                out.append(kHex[c >> 4]);
                out.append(kHex[c & 0x0F]);
            } else {
                out.append(ch);
            }
        }
    }
    out.append('"');
}

QByteArray jsonObject(const CardLayout& layout, const char* card, qint64 number, int indent) {
    const QByteArray pad(indent, ' ');
    const QByteArray outer(std::max(0, indent - 2), ' ');
    QByteArray out;
    out.reserve(1024);
    out.append("{\n").append(pad).append("\"Numero\": ").append(QByteArray::number(number));
    for (const FieldSpec& field : layout.fields) {
        out.append(",\n").append(pad).append('"').append(field.name).append("\": ");
        appendJsonString(out, fieldValue(card, field));
    }
    out.append('\n').append(outer).append('}');
    return out;
}

void appendCsvField(QByteArray& out, QStringView text) {
    QByteArray utf8 = text.toUtf8();
    // A spreadsheet takes a cell starting with one of these for a formula: an apostrophe makes it text.
    static constexpr char kFormulaStarts[] = {'=', '+', '-', '@', '\t', '\r'};
    if (!utf8.isEmpty() &&
        std::find(std::begin(kFormulaStarts), std::end(kFormulaStarts), utf8[0]) != std::end(kFormulaStarts))
        utf8.prepend('\'');
    const bool quote = utf8.contains('"') || utf8.contains(',') || utf8.contains('\r') || utf8.contains('\n');
    if (!quote) {
        out.append(utf8);
        return;
    }
    out.append('"');
    for (const char c : utf8) {
        if (c == '"')
            out.append('"');
        out.append(c);
    }
    out.append('"');
}

QByteArray csvHeader(const CardLayout& layout) {
    QByteArray out("Numero");
    for (const FieldSpec& field : layout.fields)
        out.append(',').append(field.name);
    out.append("\r\n");
    return out;
}

QByteArray csvRow(const CardLayout& layout, const char* card, qint64 number) {
    QByteArray out = QByteArray::number(number);
    for (const FieldSpec& field : layout.fields) {
        out.append(',');
        appendCsvField(out, fieldValue(card, field));
    }
    out.append("\r\n");
    return out;
}

} // namespace cardexport
