#pragma once
// Windows-1252, the code page of every text stored in the archives and the password store.
// The conversion is table-driven and never depends on the user's locale.

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace cp1252 {

// The character a byte stands for. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value, so they survive a round trip.
QChar toChar(unsigned char byte);

// True for the five bytes the code page leaves undefined.
bool isUndefined(unsigned char byte);

// Bytes to text, byte for byte.
QString toUnicode(QByteArrayView bytes);

// Text to bytes. A character the code page lacks becomes its close equivalent where one exists
// (decomposed, accents dropped: "ā" -> "a", "ﬁ" -> "fi"), otherwise "?". A character outside the
// Basic Multilingual Plane is one "?".
QByteArray fromUnicode(QStringView text);

// True when the text converts without any substitute.
bool canEncode(QStringView text);

} // namespace cp1252
