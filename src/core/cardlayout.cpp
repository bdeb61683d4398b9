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

QByteArray encodeField(const QString& text, const FieldSpec& field) {
    QByteArray bytes;
    if (field.memo) {
        // Any line break the editor holds (LF, CR LF, lone CR, paragraph separators) is stored as CR LF.
        QString normal = text;
        normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        normal.replace(QChar('\r'), QChar('\n'));
        normal.replace(QChar::ParagraphSeparator, QChar('\n'));
        normal.replace(QChar::LineSeparator, QChar('\n'));
        bytes = cp1252::fromUnicode(normal);
        bytes.replace("\n", "\r\n");
    } else {
        bytes = cp1252::fromUnicode(text);
    }
    const int max = field.width - 1;
    if (bytes.size() > max) {
        bytes.truncate(max);
        if (field.memo && bytes.endsWith('\r'))
            bytes.chop(1); // never half of a CR LF pair
    }
    return bytes;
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
