/*
 * Keeps one on/off flag in an INI side file in the program folder. Both functions read the whole
 * file and check its header before trusting it; a file with another header or version is reported
 * and left untouched. Writing rebuilds the content in memory, adding the header when the file is
 * missing, and hands it to writeFileSafely.
 */
#include "searchsettings.h"

#include "inistore.h"
#include "io.h"
#include "programfolder.h"
#include "safefile.h"

namespace searchsettings {
namespace {

const QString kHeader = QStringLiteral("Foliarium");
const QString kSearch = QStringLiteral("Ricerca");
const QString kExtended = QStringLiteral("Estesa");

// True for the program's own side file: its header names it, in a version this program reads.
bool isOurs(const QByteArray& content) {
    return ini::readValueFrom(content, kHeader, QStringLiteral("Magic"), {}) == QLatin1String(kMagic) &&
           ini::readValueFrom(content, kHeader, QStringLiteral("Versione"), {}).toInt() == kVersion;
}

QString notOurs() {
    return path() + QStringLiteral(": not the search settings file of this program (no header)");
}

} // namespace

QString path() {
    return programFile(QStringLiteral("Ricerca.ini"));
}

bool extendedSearch(QString* error) {
    QByteArray content;
    bool missing = false;
    QString cause;
    // A missing file simply means off: error stays untouched, and only a real read failure reports
    // its cause.
    if (!io::readSmallFile(path(), &content, &cause, &missing)) {
        if (!missing && error)
            *error = cause;
        return false;
    }
    if (!isOurs(content)) {
        if (error)
            *error = notOurs();
        return false;
    }
    // Any stored value other than "1", or no value at all, reads as off.
    return ini::readValueFrom(content, kSearch, kExtended, {}) == QLatin1String("1");
}

bool setExtendedSearch(bool on, QString* error) {
    QByteArray content;
    bool missing = false;
    QString cause;
    if (!io::readSmallFile(path(), &content, &cause, &missing)) {
        if (!missing) {
            if (error)
                *error = cause;
            return false;
        }
        // No file yet: start from the header alone, so the written file passes isOurs on the next
        // read.
        content = ini::withValue({}, kHeader, QStringLiteral("Magic"), QLatin1String(kMagic));
        content = ini::withValue(content, kHeader, QStringLiteral("Versione"), QString::number(kVersion));
    } else if (!isOurs(content)) {
        if (error)
            *error = notOurs();
        return false;
    }
    content = ini::withValue(content, kSearch, kExtended, on ? QStringLiteral("1") : QStringLiteral("0"));
    return writeFileSafely(path(), content, error);
}

} // namespace searchsettings
