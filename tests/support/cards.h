#pragma once
// The one card builder of the tests: a card of a layout with named fields filled, either with raw
// Windows-1252 bytes (as another program may have left them) or with text stored as the editors store
// it. Header-only so the core tests use it without linking the windows.

#include "core/cardlayout.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <initializer_list>
#include <utility>

namespace testcards {

using RawFields = std::initializer_list<std::pair<const char*, QByteArray>>;
using TextFields = std::initializer_list<std::pair<const char*, QString>>;
// A card's raw fields as a test table column holds them.
using RawFieldList = QList<QPair<QString, QByteArray>>;

inline const FieldSpec& fieldOf(const CardLayout& layout, const QString& name) {
    const FieldSpec* f = layout.field(name);
    if (!f)
        qFatal("no field %s in %s", qPrintable(name), layout.typeName);
    return *f;
}

// Writes `bytes` from the field's first byte on, and a zero byte after them when they leave room.
inline void putRaw(QByteArray& card, const FieldSpec& f, const QByteArray& bytes) {
    if (bytes.size() > f.width)
        qFatal("%lld bytes do not fit the field %s (%d)", static_cast<long long>(bytes.size()), f.name, f.width);
    card.replace(f.offset, bytes.size(), bytes);
    if (bytes.size() < f.width)
        card[f.offset + bytes.size()] = '\0';
}

// A card that is zero everywhere (or `leftover` everywhere but each field's first byte, as older
// texts left behind a zero byte look) except for the given fields, each holding its bytes as given.
inline QByteArray rawCard(const CardLayout& layout, const RawFieldList& fields, char leftover = '\0') {
    QByteArray card(layout.size, leftover);
    if (leftover != '\0')
        for (const FieldSpec& f : layout.fields)
            card[f.offset] = '\0';
    for (const auto& [name, bytes] : fields)
        putRaw(card, fieldOf(layout, name), bytes);
    return card;
}

inline QByteArray rawCard(const CardLayout& layout, RawFields fields, char leftover = '\0') {
    RawFieldList list;
    for (const auto& [name, bytes] : fields)
        list.append({QString::fromLatin1(name), bytes});
    return rawCard(layout, list, leftover);
}

// A card of `size` bytes, zero everywhere but at the given byte offsets: for the tests whose point is
// where the bytes land, independently of the layout tables.
inline QByteArray cardAt(int size, std::initializer_list<std::pair<int, QByteArray>> bytesAt) {
    QByteArray card(size, '\0');
    for (const auto& [offset, bytes] : bytesAt)
        card.replace(offset, bytes.size(), bytes);
    return card;
}

// A blank card with the given fields holding their texts as a save from the editor stores them.
inline QByteArray textCard(const CardLayout& layout, TextFields fields) {
    QByteArray card = blankCard(layout);
    for (const auto& [name, text] : fields)
        setFieldText(card, fieldOf(layout, QString::fromLatin1(name)), text);
    return card;
}

} // namespace testcards
