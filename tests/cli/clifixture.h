#pragma once
// What the foliarium-cli tests share beside the card builder of tests/support: the state of a folder
// in one value.

#include "core/codepage.h"
#include "support/cards.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace clitest {

inline const QString kPassword = QStringLiteral("varcodiprovaok"); // the store in data/unins000.dll

// What one run of the tool gave: its exit status and its two outputs.
struct Run {
    int status = -1;
    QByteArray out;
    QByteArray err;
    QStringList errLines() const { return QString::fromUtf8(err).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    QStringList outLines() const { return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

using testcards::rawCard;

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
