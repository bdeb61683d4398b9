#pragma once
// Files made and read back by the tests, byte for byte, outside the program's own write path.
// Header-only so the core tests use it without linking the windows.

#include <QByteArray>
#include <QFile>
#include <QString>

// Replaces the file with exactly `bytes`. False when it cannot be written whole.
inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() && f.flush();
}

// The whole file, or an empty array when it cannot be read.
inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
