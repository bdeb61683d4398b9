/*
 * Resolves the folder files are looked up in, always ending in '/': a non-empty override wins,
 * otherwise the executable's folder is used.
 */
#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString& overrideFolder() {
    static QString folder;
    return folder;
}
QString withSlash(QString path) {
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}
} // namespace

QString programFolder() {
    if (!overrideFolder().isEmpty())
        return withSlash(overrideFolder());
    return withSlash(QCoreApplication::applicationDirPath());
}

QString programFile(const QString& name) {
    return programFolder() + name;
}

void setProgramFolder(const QString& folder) {
    // The override is stored absolute and cleaned, so a relative folder keeps pointing where it
    // pointed when set.
    overrideFolder() = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}
