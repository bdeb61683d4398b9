#pragma once
// The card journal of an archive: a side file beside it ("Autori.pro.storia", "2024.art.storia") that
// receives, before a card is saved over in place, one entry holding the card's old and new bytes. A
// program killed in the middle of the card's write leaves the card half old and half new; whoever next
// opens the archive for writing (and foliarium-cli check) finds the entry and writes the new bytes.
//
// Layout, little-endian, never changed once written:
//   file header (32 bytes): magic "FOLSTORI", version (u32) = 1, card size (u32), entry size (u32),
//                           12 zero bytes
//   entries, each of entry size = 128 + 2 x card size, one after the other:
//     0   magic "SCHD"          4   version (u32) = 1      8   card number, 1-based (u64)
//     16  time, ms since 1970 UTC (i64)
//     24  workstation (host) name, UTF-8, zero-padded (64)  88  user name, UTF-8, zero-padded (32)
//     120 CRC-32 over the entry header (this field zero) and both cards (u32)   124  4 zero bytes
//     128 the card's old bytes, then its new bytes
// The entries have one size, so the last whole one is found from the file's size; an entry cut short
// at the end (a program killed while writing it) is not read, and the next entry goes over it.

#include <QByteArray>
#include <QString>

namespace cardjournal {

inline constexpr int kFileHeaderSize = 32;
inline constexpr int kEntryHeaderSize = 128;
inline constexpr int kNameWidth = 64;
inline constexpr int kUserWidth = 32;

inline constexpr qint64 entrySize(int cardSize) {
    return kEntryHeaderSize + 2 * qint64(cardSize);
}

// "<archive>.storia".
QString pathFor(const QString& archivePath);

struct Entry {
    qint64 card = 0; // 1-based card number
    qint64 msecs = 0;
    QString workstation;
    QString user;
    QByteArray before;
    QByteArray after;
};

// The journal's file header, for cards of `cardSize`.
QByteArray fileHeader(int cardSize);
// Opens a journal for reading, or with `create` for writing (created where missing), without following
// a link in its place; anything but a regular file is refused. `missing` tells a journal that does not
// exist when not creating (then true, and no descriptor).
bool openJournal(const QString& journalPath, bool create, int* fd, bool* missing, QString* error);

// The entry's bytes as they go into the file, with this workstation, user and time.
QByteArray encodeEntry(qint64 card, const QByteArray& before, const QByteArray& after);
// The entry read back; false when the bytes are not a whole entry of cards of `cardSize` whose
// checksum holds.
bool decodeEntry(const QByteArray& bytes, int cardSize, Entry* entry);
// The CRC-32 (IEEE) the entries carry.
quint32 crc32(const char* data, qint64 size, quint32 crc = 0);

// Writing the journal of one archive, under the archive's record lock: a card about to be saved over
// gets its entry here first.
class Writer {
public:
    Writer(const QString& archivePath, int cardSize);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Adds the entry of card `number` (1-based) and flushes it to the disk: after a true result the
    // card may be written. The journal is created where missing (with the permissions the archive
    // would get); a link, a folder or a file of another kind in its place, or a file that is not a
    // journal of cards of this size, is refused. When the write or the flush fails nothing is left
    // that could be taken for an entry, and the cause is handed back.
    bool add(qint64 number, const QByteArray& before, const QByteArray& after, QString* error);
    // Takes the entry just added off again: its save failed and the card was put back.
    void takeBack();

private:
    QString m_path;
    int m_cardSize;
    int m_fd = -1;
    qint64 m_added = -1; // offset of the entry just added
};

// Finishes the last save of the archive open on `archiveFd`, when the card of the journal's last whole
// entry holds neither its old nor its new bytes (the program saving it was killed, or the disk refused
// to put the old bytes back): the new bytes are written and flushed, as the user asked by saving.
// The caller holds the archive's record lock. With `write` false nothing is written and `torn` only
// tells the card that would be finished. `torn` receives that card's 1-based number, 0 when none.
//
// Only the last entry can need it: every save holds the archive's lock from before its entry is added
// until its card is written and flushed, and everyone who writes to the archive, under the lock and
// before writing anything, finishes the last entry first. So when an entry is added, the card of every
// earlier one already holds its old or its new bytes. An entry cut short or with a wrong checksum is
// one whose save never reached the card (the card is written only after the entry is flushed whole).
bool finishLastSave(int archiveFd, const QString& archivePath, int cardSize, bool write, qint64* torn, QString* error);

// For tools that leave a sound folder as they found it: looks at the archive's journal without writing,
// and only when its last save left a torn card opens the archive for writing, under its lock, and
// finishes it. `finished` receives the card's number, 0 when there was nothing to do (no journal, no
// archive, every card whole).
bool finishInterruptedSave(const QString& archivePath, int cardSize, qint64* finished, QString* error);

} // namespace cardjournal
