#pragma once
// Text rules shared by the whole program.

#include <QString>
#include <QStringView>

namespace text {

// Removes all characters with codes up to 32 from both ends; blanks inside stay.
QString trimmed(QStringView s);
// The same, as a view into `s` (no copy).
QStringView trimmedView(QStringView s);
inline bool isBlank(QStringView s) {
    return trimmed(s).isEmpty();
}

// Only the unaccented letters a-z / A-Z change case; every other character is left alone.
QString upperAZ(QStringView s);
QString lowerAZ(QStringView s);

} // namespace text
