/*
 * Scans a mount table for the mount that carries a folder and flags the file systems and options
 * under which record locks stay local, then looks along the folder's path for a sync client's
 * folder. check resolves the folder's real path, reads the system table (or the one set for tests)
 * and passes both to findingsIn. describe turns each finding into an Italian sentence. The table's
 * path is the only shared state.
 */
#include "sharedfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace sharedfolder {

namespace {

// Empty means the system table; a function-local static lets setMountInfoPath and check share one
// value.
QString& mountInfoPath() {
    static QString path;
    return path;
}

// A mount point as the table writes it: a blank, a tab, a line break and a backslash as \ooo.
QString unescaped(const QByteArray& field) {
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Three octal digits follow the backslash, e.g. \040 for a blank, code 32.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QString::fromUtf8(out);
}

bool holds(const QString& mountPoint, const QString& folder) {
    // The root holds every absolute path; for the others the added slash keeps /mnt/a from holding
    // /mnt/ab.
    if (mountPoint == QLatin1String("/"))
        return true;
    return folder == mountPoint || folder.startsWith(mountPoint + QLatin1Char('/'));
}

// The folders the sync clients make; a name may go on after a blank or a dash ("OneDrive - Ditta",
// "Dropbox (Personale)").
constexpr const char* kSyncClients[] = {"Dropbox", "OneDrive", "Nextcloud", "ownCloud", "Google Drive", "GoogleDrive"};

} // namespace

QList<Finding> findingsIn(const QString& folder, const QByteArray& mountInfo) {
    QList<Finding> findings;
    QString bestPoint;
    QByteArray bestType;
    QList<QByteArray> bestOptions;
    for (const QByteArray& line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const qsizetype dash = fields.indexOf("-");
        // The six fixed fields come first, so the separator is at index 6 or later and must have
        // the type after it; shorter lines, such as the empty one after the final break, are
        // skipped.
        if (dash < 6 || dash + 1 >= fields.size())
            continue;
        const QString point = unescaped(fields[4]);
        // The longest mount point that holds the folder wins, and a later one of equal length
        // replaces an earlier one: for /mnt/share/Archivio, /mnt/share beats /.
        if (!holds(point, folder) || point.size() < bestPoint.size())
            continue;
        bestPoint = point;
        bestType = fields[dash + 1];
        // The per-mount options and the file system's own options are searched together.
        bestOptions =
            fields[5].split(',') + (dash + 3 < fields.size() ? fields[dash + 3].split(',') : QList<QByteArray>());
    }
    if (!bestPoint.isEmpty()) {
        if ((bestType == "cifs" || bestType == "smb3" || bestType == "smbfs") && bestOptions.contains("nobrl"))
            findings.append({Finding::CifsWithoutLocks, bestPoint, QString::fromLatin1(bestType + ", nobrl")});
        if (bestType == "nfs" || bestType == "nfs4") {
            QByteArray option;
            // Every matching option is listed: nolock and local_lock=all give "nolock,
            // local_lock=all".
            for (const QByteArray& o : bestOptions)
                if (o == "nolock" || (o.startsWith("local_lock=") && o != "local_lock=none"))
                    option = option.isEmpty() ? o : option + ", " + o;
            if (!option.isEmpty())
                findings.append({Finding::NfsWithoutLocks, bestPoint, QString::fromLatin1(bestType + ", " + option)});
        }
    }
    // The sync clients: a folder of theirs anywhere on the path.
    const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path;
    for (const QString& part : parts) {
        path += QLatin1Char('/') + part;
        for (const char* client : kSyncClients) {
            const QLatin1String name(client);
            // A part matches when it is the name exactly, or the name followed by a blank or dash:
            // "OneDrive - Ditta" matches, "OneDriveX" does not.
            if (part.compare(name, Qt::CaseInsensitive) == 0 ||
                (part.startsWith(name, Qt::CaseInsensitive) && part.size() > name.size() &&
                 (part[name.size()] == QLatin1Char(' ') || part[name.size()] == QLatin1Char('-')))) {
                findings.append({Finding::SyncClient, path, QString::fromLatin1(client)});
                return findings; // the outermost one says it
            }
        }
    }
    return findings;
}

bool check(const QString& folder, QList<Finding>* findings, QString* error) {
    QString real = QFileInfo(folder).canonicalFilePath();
    // canonicalFilePath is empty for a folder that does not exist; the cleaned absolute path is
    // then used as it stands.
    if (real.isEmpty())
        real = QDir::cleanPath(QDir(folder).absolutePath());
    const QString table = mountInfoPath().isEmpty() ? QStringLiteral("/proc/self/mountinfo") : mountInfoPath();
    // The system's table is made as it is read: its size says nothing, so it is read to its end.
    QFile file(table);
    QByteArray text;
    const bool read = file.open(QIODevice::ReadOnly);
    if (read)
        text = file.readAll();
    else if (error)
        *error = table + QStringLiteral(": ") + file.errorString();
    *findings = findingsIn(real, text);
    return read;
}

void setMountInfoPath(const QString& path) {
    mountInfoPath() = path;
}

QString describe(const Finding& f) {
    switch (f.kind) {
    case Finding::CifsWithoutLocks:
    case Finding::NfsWithoutLocks:
        return QStringLiteral("la cartella %1 è una cartella condivisa di rete (%2) che non protegge gli archivi "
                              "dal salvataggio simultaneo: se più postazioni salvano nello stesso momento, "
                              "alcune schede possono andare perse")
            .arg(f.where, f.what);
    case Finding::SyncClient:
        return QStringLiteral("la cartella %1 è sincronizzata da %2, che copia gli archivi tra i computer senza "
                              "proteggerli dal salvataggio simultaneo: le schede salvate su due computer possono "
                              "andare perse o restare in due copie diverse dello stesso archivio")
            .arg(f.where, f.what);
    }
    return QString();
}

} // namespace sharedfolder
