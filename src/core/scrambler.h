#pragma once
// The scrambler of the password store.

#include <QString>
#include <QStringView>

#include <stdexcept>

namespace Crypt {

class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Each character (low 8 bits, at most 255 characters) becomes two upper-case hex digits.
QString EncodeText(QStringView text);
// Pairs of hex digits (either case) back to text; an odd last digit is ignored.
// Throws ConversionError for a pair that is not hexadecimal.
QString DecodeText(QStringView hex);

// True when a password survives the scrambler: at most 255 characters, each with code <= 255.
bool fitsScrambler(QStringView text);

} // namespace Crypt
