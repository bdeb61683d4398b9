#pragma once
// A verified backup of the program folder: every archive (whole cards only, read under the archive's
// lock, so no card is caught while another workstation writes it) with its card journal, the password
// store, the documents and settings the program writes, the attachments folder and the authors'
// folders, copied into "DEST/Foliarium-YYYYMMDD-HHMMSS/". The copy is made under a temporary name,
// flushed, checked (each archive read back and compared byte for byte with what was read, then
// checked as foliarium-cli check does) and only then renamed: a folder with the final name is always a
// complete, verified backup. Links are never followed; a link met on the way is left out and named.

#include "archivecheck.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace backup {

// The small file every backup holds, whose first line says the folder is one of ours: only folders
// named like a backup and holding it are ever removed when older backups are let go.
inline constexpr char kMarkerName[] = "Foliarium-backup.txt";
inline constexpr char kMarkerHeader[] = "Foliarium: copia di sicurezza della cartella del programma, formato 1";

struct ArchiveCopy {
    QString name;         // "Autori.pro", "2024.art"
    qint64 cards = 0;     // whole cards copied
    qint64 tailBytes = 0; // an incomplete tail a crash left in the original: not copied
    bool journal = false; // its card journal was copied too
    ArchiveHealth health; // the check of the copy
};

struct Report {
    QString folder; // the finished backup, with no trailing '/'
    std::vector<ArchiveCopy> archives;
    qint64 files = 0; // every file copied, archives and journals included
    qint64 bytes = 0;
    QStringList skipped; // links and other entries that are not files or folders, relative to the program folder
    QStringList removed; // older backups let go (--keep), their folder names
};

// The folder name of a backup made at `when` (local time): "Foliarium-20241231-235959".
QString folderName(const QDateTime& when);
// True when `name` is the name of a backup folder: the name above, or it with "-2", "-3"... added.
bool isBackupName(const QString& name);
// True when `path` is a real folder (not a link) with a backup's name and the marker file's header.
bool isOwnBackup(const QString& path);

// Backs up the program folder into `destination` (created when missing). With `keep` > 0 only the last
// `keep` backups of ours stay in `destination` afterwards (this one included); nothing else there is
// touched. False with the cause in `error` when any step failed: then no folder with a backup's name
// was made, and `report` tells what had been copied. `when` (tests) is the backup's time; invalid: now.
bool makeBackup(const QString& destination, int keep, Report* report, QString* error,
                const QDateTime& when = QDateTime());

} // namespace backup
