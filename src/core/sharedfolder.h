#pragma once
// The program folder on a shared or synchronised disk that defeats the archives' record lock: a CIFS
// share mounted with nobrl, or NFS with nolock or local_lock= other than none, grants every lock on this
// workstation alone, so two workstations may add a card at the same moment and one is lost; a sync
// client (Dropbox, OneDrive, Nextcloud, ownCloud, Google Drive) copies the files between computers with
// no lock at all and may keep two copies of an archive. Read from the mount table of the system
// (/proc/self/mountinfo).

#include <QByteArray>
#include <QList>
#include <QString>

namespace sharedfolder {

struct Finding {
    enum Kind { CifsWithoutLocks, NfsWithoutLocks, SyncClient };
    Kind kind;
    QString where; // the mount point, or the sync client's folder
    QString what;  // the file system and its option ("cifs, nobrl"), or the sync client's name
};

// The findings for `folder` (an absolute path) in the text of a mount table in the format of
// /proc/self/mountinfo: the mount the folder lies on (the last one listed whose mount point holds it),
// and any folder of a sync client on its path.
QList<Finding> findingsIn(const QString& folder, const QByteArray& mountInfo);

// The same, read from the system's table for `folder` as it really is (links resolved). False when the
// table cannot be read; the sync clients are still looked for on the path.
bool check(const QString& folder, QList<Finding>* findings, QString* error = nullptr);

// The table read instead of /proc/self/mountinfo (tests); an empty path restores it.
void setMountInfoPath(const QString& path);

// One sentence in Italian per finding, naming the risk, for the window's notice and the CLI's report.
QString describe(const Finding& finding);

} // namespace sharedfolder
