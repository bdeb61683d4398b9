#include "cardlayout.h"

#include "codepage.h"

#include <cstring>

const FieldSpec* CardLayout::field(QStringView name) const {
    for (const FieldSpec& f : fields)
        if (name == QLatin1String(f.name))
            return &f;
    return nullptr;
}

const FieldSpec* CardLayout::fieldByControl(QStringView control) const {
    for (const FieldSpec& f : fields)
        if (control == QLatin1String(f.control))
            return &f;
    return nullptr;
}

QString fieldText(const char* cardData, const FieldSpec& field) {
    const char* start = cardData + field.offset;
    return cp1252::toUnicode(QByteArrayView(start, storedLength(start, field.width)));
}

QString fieldText(const QByteArray& card, const FieldSpec& field) {
    Q_ASSERT(card.size() >= field.offset + field.width);
    return fieldText(card.constData(), field);
}

namespace {

// The bytes of a text in a field before the cut at the field's width.
QByteArray encodeWhole(QStringView text, const FieldSpec& field) {
    if (!field.memo)
        return cp1252::fromUnicode(text);
    // Any line break the editor holds (LF, CR LF, lone CR, paragraph separators) is stored as CR LF; the
    // text between breaks is converted a stretch at a time, in one pass.
    QByteArray bytes;
    bytes.reserve(text.size() + 16);
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n') && c != QChar::ParagraphSeparator &&
            c != QChar::LineSeparator)
            continue;
        bytes.append(cp1252::fromUnicode(text.sliced(from, i - from)));
        bytes.append("\r\n");
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        from = i + 1;
    }
    bytes.append(cp1252::fromUnicode(text.sliced(from)));
    return bytes;
}

} // namespace

QByteArray encodeField(const QString& text, const FieldSpec& field, qsizetype* whole) {
    QByteArray bytes = encodeWhole(text, field);
    if (whole)
        *whole = bytes.size();
    const int max = field.width - 1;
    if (bytes.size() > max) {
        bytes.truncate(max);
        if (field.memo && bytes.endsWith('\r'))
            bytes.chop(1); // never half of a CR LF pair
    }
    return bytes;
}

qsizetype fieldBytes(QStringView text, const FieldSpec& field) {
    return encodeWhole(text, field).size();
}

qsizetype fittingLength(QStringView text, qsizetype budget, const FieldSpec& field) {
    qsizetype used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // One character as the field stores it: a surrogate pair is one "?", CR LF one line break.
        qsizetype unit = 1;
        if (i + 1 < text.size() && ((text[i].isHighSurrogate() && text[i + 1].isLowSurrogate()) ||
                                    (field.memo && text[i] == QLatin1Char('\r') && text[i + 1] == QLatin1Char('\n'))))
            unit = 2;
        const qsizetype bytes = fieldBytes(text.mid(i, unit), field);
        if (used + bytes > budget)
            break;
        used += bytes;
        i += unit;
    }
    return i;
}

void setFieldText(QByteArray& card, const FieldSpec& field, const QString& text) {
    Q_ASSERT(card.size() >= field.offset + field.width);
    const QByteArray bytes = encodeField(text, field);
    char* dst = card.data() + field.offset;
    std::memcpy(dst, bytes.constData(), size_t(bytes.size()));
    std::memset(dst + bytes.size(), 0, size_t(field.width - bytes.size()));
}

QString memoFromStored(const QString& stored) {
    QString text = stored;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}
