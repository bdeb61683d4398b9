/*
 * Turns a card into a JSON object or a CSV row. Each field's value goes through fieldValue, which
 * converts memo fields with memoFromStored, and fields follow layout order after the card number.
 * needsFormulaMark decides when a CSV cell gets a leading apostrophe, and withoutFormulaMark takes
 * exactly that apostrophe off again, so the export and the import give back the same text.
 */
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
    // Members are indented by `indent` and the closing brace by two less, never below zero: indent
    // 4 puts the brace at 2, indent 1 puts it at 0.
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

namespace {

// What a spreadsheet takes for the start of a formula.
bool isFormulaStart(QChar c) {
    static constexpr char16_t kFormulaStarts[] = {u'=', u'+', u'-', u'@', u'\t', u'\r'};
    return std::find(std::begin(kFormulaStarts), std::end(kFormulaStarts), c.unicode()) != std::end(kFormulaStarts);
}

} // namespace

// A text that starts with apostrophes and then a formula start ("'=A1" typed as such) gets one more,
// so that taking one off gives back every text exactly.
bool needsFormulaMark(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char('\''))
        ++i;
    // "''=A1" stops at i = 2 on '=' and gives true; "'abc", an empty text and a text of only
    // apostrophes give false.
    return i < text.size() && isFormulaStart(text[i]);
}

QStringView withoutFormulaMark(QStringView cell) {
    // "''=A1" becomes "'=A1", the text that was exported, while "'abc" stays as it is because
    // "abc" would not have been marked.
    return cell.startsWith(QLatin1Char('\'')) && needsFormulaMark(cell.sliced(1)) ? cell.sliced(1) : cell;
}

void appendCsvField(QByteArray& out, QStringView text) {
    QByteArray utf8 = text.toUtf8();
    // A spreadsheet takes a cell starting with a formula start for a formula: an apostrophe makes it text.
    if (needsFormulaMark(text))
        utf8.prepend('\'');
    const bool quote = utf8.contains('"') || utf8.contains(',') || utf8.contains('\r') || utf8.contains('\n');
    if (!quote) {
        out.append(utf8);
        return;
    }
    out.append('"');
    // Inside quotes each '"' is doubled: a"b is written as "a""b".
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
    // Every record, the header included, ends with CR LF.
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
