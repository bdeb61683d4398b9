#pragma once
// The mark of many cards being added to an archive in one go (foliarium-cli import): a side file
// beside the archive ("Autori.pro.aggiunta", "2024.art.aggiunta") written and flushed before the first
// new card, removed once the last one is flushed. A program killed (or a machine stopped) in the middle
// leaves the mark behind, and whoever next opens the archive for writing, under its lock, takes the new
// cards written so far off again: an import adds all its rows or none.
//
// Layout, little-endian, never changed once written:
//   0   magic "FOLAGGIU"        8   version (u32) = 1        12  card size (u32)
//   16  the archive's size before (u64), an incomplete tail included
//   24  where the new cards begin (u64)    32  the archive's size with all of them (u64)
//   40  the incomplete tail's length (u32) 44  CRC-32 over these 48 bytes (this field zero) and the tail
//   48  the incomplete tail a crash left at the end before the add (put back when the add is undone)

#include <QByteArray>
#include <QString>

namespace bulkadd {

inline constexpr int kHeaderSize = 48;

// "<archive>.aggiunta".
QString pathFor(const QString& archivePath);

struct Mark {
    int cardSize = 0;
    qint64 sizeBefore = 0;
    qint64 start = 0;
    qint64 sizeAfter = 0;
    QByteArray tail;
};

QByteArray encode(const Mark& mark);
// False when the bytes are not a whole mark whose checksum holds (one whose writing was cut short).
bool decode(const QByteArray& bytes, Mark* mark);

// Writes the mark beside the archive and makes it durable (the file and its folder flushed) before any
// new card is written. A link, a folder or a file of another kind in its place is refused.
bool begin(const QString& archivePath, const Mark& mark, QString* error);
// The add is over (every card flushed, or the file cut back): the mark goes.
void end(const QString& archivePath);
// Whether a mark lies beside the archive (without reading it).
bool pending(const QString& archivePath);

// Under the archive's record lock, with the archive open for writing on `archiveFd`: where a mark lies
// beside it, an add that did not reach its last card is undone (the file cut back to its size before,
// its incomplete tail put back, flushed) and one that did is kept; either way the mark goes. A mark cut
// short belongs to an add that never wrote a card, and simply goes. `undone` receives the cards taken
// off (0 when none).
bool finish(int archiveFd, const QString& archivePath, int cardSize, qint64* undone, QString* error);

// For tools that leave a sound folder as they found it (foliarium-cli check): only where a mark lies
// beside the archive, opens it for writing, which undoes or keeps the add under the lock. `undone`
// receives the cards taken off (0 when none).
bool finishInterrupted(const QString& archivePath, int cardSize, qint64* undone, QString* error);

} // namespace bulkadd
