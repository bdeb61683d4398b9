#pragma once
// The scrambler of the password store.

#include <QString>
#include <QStringView>

namespace Crypt {

// Each character (low 8 bits, at most 255 characters) becomes two upper-case hex digits.
QString EncodeText(QStringView text);
// Pairs of hex digits (either case) back to `text`; an odd last digit is ignored. False for a pair that
// is not hexadecimal (a damaged store): `text` is then empty and `error` says where.
bool DecodeText(QStringView hex, QString& text, QString* error = nullptr);

// True when a password survives the scrambler: at most 255 characters, each with code <= 255.
bool fitsScrambler(QStringView text);

} // namespace Crypt
