#pragma once
// Text rules shared by the whole program.

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace text {

// Removes all characters with codes up to 32 from both ends; blanks inside stay.
QString trimmed(QStringView s);
// The same, as a view into `s` (no copy).
QStringView trimmedView(QStringView s);
// The same on Windows-1252 bytes, whose codes up to 32 are the characters up to 32.
QByteArrayView trimmedBytes(QByteArrayView s);
inline bool isBlank(QStringView s) {
    return trimmed(s).isEmpty();
}

// Only the unaccented letters a-z / A-Z change case; every other character is left alone.
// One character: a Windows-1252 byte (unsigned char) or a UTF-16 unit (char16_t).
template <typename C> constexpr C upperAZChar(C c) {
    return (c >= C('a') && c <= C('z')) ? C(c - 32) : c;
}
template <typename C> constexpr C lowerAZChar(C c) {
    return (c >= C('A') && c <= C('Z')) ? C(c + 32) : c;
}
QString upperAZ(QStringView s);
QString lowerAZ(QStringView s);

// Overwrites the characters of a secret (a password) and empties the string, so they do not stay
// behind in freed memory. Overwrites this string's own buffer: let go of any other copy first.
void wipe(QString& secret);

} // namespace text
