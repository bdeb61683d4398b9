/*
 * Finds cards entered twice by comparing a key made from a few fields that depend on the card
 * type. keyFields picks those fields from a fixed table by the layout's type name. keyWith folds
 * each field byte by byte through wordfold, trims blanks and joins the fields with zero bytes.
 * findTwin builds the key of one card and scans the archive for the first card with the same key.
 * findGroups buckets the key of every card in a single scan and keeps the buckets that hold two or
 * more cards.
 */
#include "duplicates.h"

#include "search.h"
#include "wordfold.h"

#include <QHash>

#include <cstring>

namespace duplicates {

namespace {

// One card type's key: its type name and up to three field names, with nullptr where there are
// fewer.
struct KeyOf {
    const char* typeName;
    const char* fields[3];
};
constexpr KeyOf kKeys[] = {
    {"TSchedaArticolo", {"Titolo", "DataPub", "Testata"}},
    {"TSchedaAutore", {"Autore", nullptr, nullptr}},
    {"TSchedaTestata", {"Testata", nullptr, nullptr}},
};

} // namespace

QList<const FieldSpec*> keyFields(const CardLayout& layout) {
    QList<const FieldSpec*> fields;
    // A layout whose type name is in no entry gets an empty list; a listed name the layout lacks
    // is skipped, so the key is built from the rest.
    for (const KeyOf& k : kKeys) {
        if (std::strcmp(k.typeName, layout.typeName) != 0)
            continue;
        for (const char* name : k.fields)
            if (name)
                if (const FieldSpec* f = layout.field(QString::fromLatin1(name)))
                    fields.append(f);
    }
    return fields;
}

namespace {

QByteArray keyWith(const char* card, const QList<const FieldSpec*>& fields) {
    QByteArray key;
    bool blank = true;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const FieldSpec& f = *fields[i];
        const char* bytes = card + f.offset;
        QByteArray folded;
        const qsizetype n = storedLength(bytes, f.width);
        // A byte may fold to more than one byte, so the folded field can be longer than n; the
        // extra room covers a few such bytes.
        folded.reserve(n + 8);
        for (qsizetype b = 0; b < n; ++b) {
            const std::string_view part = wordfold::folded(static_cast<unsigned char>(bytes[b]));
            folded.append(part.data(), qsizetype(part.size()));
        }
        // Trimmed after the fold: a no-break space at either end is a blank too.
        qsizetype from = 0, to = folded.size();
        while (from < to && wordfold::isBlank(folded[from]))
            ++from;
        while (to > from && wordfold::isBlank(folded[to - 1]))
            --to;
        blank = blank && to == from;
        // The zero byte keeps the field boundaries, so fields "ab" and "c" (key "ab\0c") differ
        // from "a" and "bc" (key "a\0bc").
        if (i > 0)
            key.append('\0');
        key.append(folded.constData() + from, to - from);
    }
    return blank ? QByteArray() : key;
}

} // namespace

QByteArray key(const char* card, const CardLayout& layout) {
    return keyWith(card, keyFields(layout));
}

bool findTwin(const QString& archivePath, const CardLayout& layout, const QByteArray& card, qint64* twin, OpenMode mode,
              QString* error) {
    *twin = 0;
    const QList<const FieldSpec*> fields = keyFields(layout);
    // A card of the wrong size, or one with every key field blank, gets an empty key, so the
    // function returns true with twin 0 and never opens the archive.
    const QByteArray wanted = card.size() == layout.size ? keyWith(card.constData(), fields) : QByteArray();
    if (wanted.isEmpty())
        return true;
    return scanCards(
        archivePath, layout,
        [&](const char* other, qint64 number) {
            // Only the first match is recorded, but the scan still runs through every card.
            if (*twin == 0 && keyWith(other, fields) == wanted)
                *twin = number;
        },
        mode, error);
}

bool findGroups(const QString& archivePath, const CardLayout& layout, QList<QList<qint64>>* groups, OpenMode mode,
                QString* error) {
    groups->clear();
    QHash<QByteArray, qsizetype> groupOf; // key -> its place in `all`
    QList<QList<qint64>> all;
    const QList<const FieldSpec*> fields = keyFields(layout);
    // With no key fields, the archive is still scanned so that a read failure is reported; no
    // groups result.
    if (fields.isEmpty())
        return scanCards(
            archivePath, layout, [](const char*, qint64) {}, mode, error);
    const bool read = scanCards(
        archivePath, layout,
        [&](const char* card, qint64 number) {
            const QByteArray k = keyWith(card, fields);
            if (k.isEmpty())
                return;
            const auto found = groupOf.constFind(k);
            if (found == groupOf.constEnd()) {
                // Groups are ordered by the scan position of their first card, and numbers are
                // appended in scan order.
                groupOf.insert(k, all.size());
                all.append(QList<qint64>{number});
            } else {
                all[*found].append(number);
            }
        },
        mode, error);
    if (!read)
        return false;
    // Cards whose key is shared by no other card are dropped.
    for (QList<qint64>& group : all)
        if (group.size() > 1)
            groups->append(std::move(group));
    return true;
}

} // namespace duplicates
