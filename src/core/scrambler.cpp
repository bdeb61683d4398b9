/*
 * Scrambles password-store text into hex and back with a running 16-bit key: each character's low
 * byte is XORed with the key's high byte, then the key advances from the scrambled byte, so both
 * directions step through the same keys.
 */
#include "scrambler.h"

namespace Crypt {
namespace {
constexpr quint16 kStartKey = 4857;
constexpr quint16 kMultiplier = 52845;
constexpr quint16 kIncrement = 11719;
constexpr int kMaxLength = 255; // the character counter is 8 bits wide

// The key advances from the scrambled byte c, which encoder and decoder both hold, never from the
// plain byte; the arithmetic wraps at 16 bits.
quint16 nextKey(quint16 key, quint8 c) {
    return quint16((quint32(c) + key) * kMultiplier + kIncrement);
}

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}
} // namespace

QString EncodeText(QStringView text) {
    static const char kHex[] = "0123456789ABCDEF";
    const qsizetype n = std::min<qsizetype>(text.size(), kMaxLength);
    QString out;
    out.reserve(n * 2);
    quint16 key = kStartKey;
    for (qsizetype i = 0; i < n; ++i) {
        // A character above 0xFF keeps only its low byte, so only text that passes fitsScrambler
        // decodes back unchanged.
        const quint8 b = quint8(text[i].unicode() & 0xFF);
        const quint8 c = quint8(b ^ (key >> 8));
        out.append(QLatin1Char(kHex[c >> 4]));
        out.append(QLatin1Char(kHex[c & 0x0F]));
        key = nextKey(key, c);
    }
    return out;
}

bool DecodeText(QStringView hex, QString& out, QString* error) {
    const qsizetype pairs = std::min<qsizetype>(hex.size() / 2, kMaxLength);
    out.clear();
    out.reserve(pairs);
    quint16 key = kStartKey;
    for (qsizetype i = 0; i < pairs; ++i) {
        const int hi = hexDigit(hex[2 * i]);
        const int lo = hexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            out.fill(QChar(u' ')); // no part of a password outlives a failed decoding
            out.clear();
            if (error)
                *error = QStringLiteral("not a hexadecimal pair at %1").arg(2 * i + 1);
            return false;
        }
        const quint8 c = quint8(hi * 16 + lo);
        out.append(QChar(char16_t(c ^ (key >> 8))));
        key = nextKey(key, c);
    }
    return true;
}

bool fitsScrambler(QStringView text) {
    if (text.size() > kMaxLength)
        return false;
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

} // namespace Crypt
