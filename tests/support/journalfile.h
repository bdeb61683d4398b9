#pragma once
// A card journal ("<archive>.storia") read back by the tests from its bytes, by its documented layout,
// without the program's reader. Header-only so the core tests use it without linking the windows.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

// CRC-32 (IEEE, reflected, polynomial 0xEDB88320) one bit at a time: slow, short, and not the
// program's table.
inline quint32 journalCrc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

struct JournalRecord {
    quint64 card = 0;
    qint64 msecs = 0;
    QString workstation;
    QString user;
    QByteArray before;
    QByteArray after;
    bool checksumHolds = false;
};

struct JournalFile {
    bool headerHolds = false;     // magic, version 1, the card size and the entry size
    QList<JournalRecord> entries; // the whole ones, in file order
    qint64 cutShort = 0;          // bytes after the last whole entry
};

inline JournalFile readJournal(const QByteArray& bytes, int cardSize) {
    JournalFile j;
    const qint64 entry = 128 + 2 * qint64(cardSize);
    if (bytes.size() < 32)
        return j;
    const auto u32 = [&](qint64 at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    j.headerHolds = bytes.startsWith("FOLSTORI") && u32(8) == 1 && u32(12) == quint32(cardSize) &&
                    u32(16) == quint32(entry) && bytes.mid(20, 12) == QByteArray(12, '\0');
    const auto text = [&](qint64 at, int width) {
        const QByteArray f = bytes.mid(at, width);
        return QString::fromUtf8(f.left(f.indexOf('\0') < 0 ? width : f.indexOf('\0')));
    };
    qint64 at = 32;
    for (; at + entry <= bytes.size(); at += entry) {
        JournalRecord r;
        r.card = qFromLittleEndian<quint64>(bytes.constData() + at + 8);
        r.msecs = qFromLittleEndian<qint64>(bytes.constData() + at + 16);
        r.workstation = text(at + 24, 64);
        r.user = text(at + 88, 32);
        r.before = bytes.mid(at + 128, cardSize);
        r.after = bytes.mid(at + 128 + cardSize, cardSize);
        QByteArray zeroed = bytes.mid(at, entry);
        zeroed.replace(120, 4, QByteArray(4, '\0'));
        r.checksumHolds = bytes.mid(at, 4) == "SCHD" && u32(at + 4) == 1 && journalCrc32(zeroed) == u32(at + 120);
        j.entries.append(r);
    }
    j.cutShort = bytes.size() - at;
    return j;
}
