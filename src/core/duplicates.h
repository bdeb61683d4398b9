#pragma once
// The same card entered twice: two cards of one archive whose key fields read the same once trimmed and
// folded as the extended search folds them (wordfold.h: accents, case, apostrophes and quotes). An
// article's key is its title, publication date and source; an author's and a source's, the name.

#include "cardlayout.h"
#include "recordfile.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace duplicates {

// The key fields of a layout; none for a layout without a key (then nothing is ever a duplicate).
QList<const FieldSpec*> keyFields(const CardLayout& layout);

// A card's key: each key field trimmed and folded, the fields apart by a zero byte. Empty when every
// key field is blank: a card with nothing in them is nobody's duplicate.
QByteArray key(const char* card, const CardLayout& layout);

// The first card of the archive whose key is the key of `card` (its 1-based number in `twin`), 0 when
// none; one scan of the archive. False when the archive cannot be read.
bool findTwin(const QString& archivePath, const CardLayout& layout, const QByteArray& card, qint64* twin,
              OpenMode mode = OpenMode::CreateMissing, QString* error = nullptr);

// Every group of two or more cards sharing a key, in one scan: the numbers of each group ascending, the
// groups in the order of their first card.
bool findGroups(const QString& archivePath, const CardLayout& layout, QList<QList<qint64>>* groups,
                OpenMode mode = OpenMode::ReadExisting, QString* error = nullptr);

} // namespace duplicates
