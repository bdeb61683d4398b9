#pragma once
// The history of a card: its earlier versions, read from the archive's card journal
// ("<archive>.storia", cardjournal.h). Every entry of the journal keeps the bytes a save wrote over,
// so each entry of a card is one earlier version of it, with the time, workstation and user of the
// save that replaced it. The journal grows by two cards at each save; compaction keeps the last
// versions of each card and drops the rest.

#include "cardlayout.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace cardhistory {

struct Version {
    qint64 msecs = 0; // when it was saved over, ms since 1970 UTC
    QString workstation;
    QString user;
    QByteArray card; // the card's bytes as they were before that save
};

// How a version is named in a list: the first `chars` characters of the card's first field (the name of
// the author or of the source, the article's title), line breaks as spaces, "..." after a cut.
QString opening(const CardLayout& layout, const QByteArray& card, int chars = 40);

// The earlier versions of card `number` (1-based) of the archive at `archivePath`, newest first: [0] is
// the one before the card as it stands. No journal means no earlier versions; an entry cut short or
// whose checksum does not hold (a save that never reached the card) is left out. Reads without the
// archive's lock: an entry being written meanwhile is not yet whole, and is not read.
bool versions(const QString& archivePath, int cardSize, qint64 number, QList<Version>* out, QString* error);

struct Compaction {
    qint64 entriesBefore = 0; // whole entries whose checksum holds
    qint64 entriesAfter = 0;
    qint64 bytesBefore = 0; // the journal's size
    qint64 bytesAfter = 0;
};

// Keeps the last `keep` versions of every card (0: none) and drops the older ones, with every entry
// whose checksum does not hold and any entry cut short at the end. Works under the archive's record
// lock, after finishing a save a crash left midway, so no save runs meanwhile; the journal is written
// anew beside itself and renamed into place, so a failure leaves it as it was. A missing journal is
// nothing to do. The archive itself must exist and is never changed, except to finish that save.
bool compact(const QString& archivePath, int cardSize, int keep, Compaction* result, QString* error);

} // namespace cardhistory
