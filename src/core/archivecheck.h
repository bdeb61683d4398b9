#pragma once
// A read-only health check of one archive file, for a researcher about to copy the program folder or
// after a workstation crashed while writing to a shared folder: the whole cards, an incomplete tail,
// fields whose bytes hold no terminating zero, and bytes that Windows-1252 leaves undefined.

#include "cardlayout.h"

#include <QString>

#include <vector>

struct FieldFinding {
    enum Kind { NoZeroByte, UndefinedBytes };
    Kind kind;
    qint64 card; // 1-based card number
    const FieldSpec* field;
    int bytes; // UndefinedBytes: how many in the field's text
};

struct ArchiveHealth {
    enum State {
        Missing,      // no file of that name (a new installation): nothing to check
        SymbolicLink, // a link stands in the archive's place; it is not followed, `error` says where it points
        NotAFile,     // a folder or another kind of entry stands in the archive's place
        Unreadable,   // the file exists but cannot be opened or read; `error` says why
        Checked,
    };
    State state = Missing;
    QString error;
    qint64 sizeBytes = 0;
    qint64 wholeCards = 0;
    qint64 tailBytes = 0;         // bytes after the last whole card
    qint64 fieldsWithoutZero = 0; // fields read over their whole width
    qint64 undefinedBytes = 0;    // in the fields' texts (up to the zero byte); leftovers after it don't count
    qint64 fieldsWithUndefined = 0;
    std::vector<FieldFinding> findings; // the first ones, in card and field order

    bool needsAttention() const {
        return state == SymbolicLink || state == NotAFile || state == Unreadable || tailBytes > 0 ||
               fieldsWithoutZero > 0 || undefinedBytes > 0;
    }
};

// Reads the archive at `path` once, front to back, without changing or creating anything and without
// following a link in the archive's place. At most
// `maxFindings` findings are kept; the counts cover the whole file.
ArchiveHealth checkArchive(const QString& path, const CardLayout& layout, int maxFindings = 20);
