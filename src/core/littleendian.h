#pragma once
// Numbers at fixed places of the side files' headers and entries: little-endian on every machine.

#include <QByteArray>
#include <QtEndian>

namespace littleendian {

template <typename T> void put(QByteArray& bytes, int at, T value) {
    qToLittleEndian(value, bytes.data() + at);
}

template <typename T> T get(const QByteArray& bytes, int at) {
    return qFromLittleEndian<T>(bytes.constData() + at);
}

} // namespace littleendian
