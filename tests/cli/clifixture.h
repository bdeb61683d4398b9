#pragma once
// What the foliarium-cli tests share: cards built field by field, and the state of a folder in one
// value.

#include "core/cardlayout.h"
#include "core/codepage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>

namespace clitest {

// A card whose fields hold the given bytes (Windows-1252) from their first byte on; the rest of each
// field stays zero unless `leftover` fills it first.
inline QByteArray card(const CardLayout& layout, const QList<QPair<const char*, QByteArray>>& fields,
                       char leftover = '\0') {
    QByteArray c(layout.size, leftover);
    for (const FieldSpec& f : layout.fields)
        c[f.offset] = '\0';
    for (const auto& [name, bytes] : fields) {
        const FieldSpec* f = layout.field(QString::fromLatin1(name));
        if (!f || bytes.size() > f->width)
            qFatal("bad test field %s", name);
        c.replace(f->offset, bytes.size(), bytes);
        if (bytes.size() < f->width)
            c[f->offset + bytes.size()] = '\0';
    }
    return c;
}

inline QByteArray latin(const char16_t* text) {
    return cp1252::fromUnicode(QStringView(text));
}

// Name, size and content hash of every entry under a folder: "nothing was touched" in one value.
inline QStringList folderState(const QString& folder) {
    QStringList state;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QString entry = QDir(folder).relativeFilePath(path);
        QFile f(path);
        if (QFileInfo(path).isFile() && f.open(QIODevice::ReadOnly))
            entry += QLatin1Char(' ') + QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex();
        state.append(entry);
    }
    state.sort();
    return state;
}

} // namespace clitest
