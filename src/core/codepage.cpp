/*
 * Converts between Windows-1252 bytes and Unicode text. Decoding goes through a 256-entry table
 * built at compile time. Encoding maps each character back with byteOf. A run of characters that
 * map straight is written in place, and after the first one that does not, the rest falls back to
 * Unicode decomposition and then to "?".
 */
#include "codepage.h"

#include <array>

namespace cp1252 {
namespace {

// 0x80..0x9F as Windows-1252 defines them; 0 marks the undefined bytes.
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The table is built at compile time: each byte starts as the character of the same value, and
// then the defined slots of the high block replace theirs. The undefined ones keep their own
// value.
struct DecodeTable {
    std::array<char16_t, 256> chars{};
    constexpr DecodeTable() {
        for (int b = 0; b < 256; ++b)
            chars[b] = char16_t(b);
        for (int i = 0; i < 32; ++i)
            if (kHigh[i] != 0)
                chars[0x80 + i] = kHigh[i];
    }
};
constexpr DecodeTable kDecode;

// The byte of a character, or -1 when the code page has none.
int byteOf(char16_t c) {
    // ASCII and the 0xA0..0xFF block are their own bytes.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    // A C1 control maps to its own byte only where that byte is undefined. Otherwise the byte
    // stands for another character, and the control has no byte.
    if (c >= 0x80 && c <= 0x9F)
        return kHigh[c - 0x80] == 0 ? int(c) : -1;
    // Any other character is searched in the high block. Finding none gives -1.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c)
            return 0x80 + i;
    return -1;
}

// Appends the close equivalent of a character the code page lacks; false when there is none.
bool appendEquivalent(char16_t c, QByteArray& out, int depth = 0) {
    // The depth limit bounds recursion through parts that decompose again.
    if (depth > 4)
        return false;
    const QString parts = QChar(c).decomposition();
    if (parts.isEmpty())
        return false;
    const qsizetype before = out.size();
    for (QChar p : parts) {
        const int b = byteOf(p.unicode());
        if (b >= 0)
            out.append(char(b));
        else if (p.category() == QChar::Mark_NonSpacing || p.category() == QChar::Mark_Enclosing ||
                 p.category() == QChar::Mark_SpacingCombining)
            continue; // the accent is dropped
        else if (!appendEquivalent(p.unicode(), out, depth + 1))
            out.append('?');
    }
    // False when only dropped accents were met, so the caller writes "?" rather than nothing.
    return out.size() > before;
}

} // namespace

bool isUndefined(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F && kHigh[byte - 0x80] == 0;
}

QChar toChar(unsigned char byte) {
    return QChar(kDecode.chars[byte]);
}

// The output has exactly one character per byte, so positions in the bytes and in the text match.
QString toUnicode(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(kDecode.chars[in[i]]);
    return text;
}

QByteArray fromUnicode(QStringView text) {
    // Most texts are all in the code page: one byte for each character, written straight into place.
    QByteArray out(text.size(), Qt::Uninitialized);
    char* direct = out.data();
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        const int b = byteOf(text[i].unicode());
        if (b < 0)
            break;
        direct[i] = char(b);
    }
    // This is the common case: every character had a byte, and the buffer is returned unchanged.
    if (i == text.size())
        return out;
    // Only the bytes already written are kept. The rest are appended one or more per character.
    out.truncate(i);
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // A surrogate pair becomes a single "?". A lone surrogate has no byte and no
        // decomposition, and gets "?" further down.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i;
            out.append('?');
            continue;
        }
        const int b = byteOf(c);
        if (b >= 0)
            out.append(char(b));
        else if (!appendEquivalent(c, out))
            out.append('?');
    }
    return out;
}

// The check goes unit by unit, so any surrogate makes the text unencodable, in agreement with
// fromUnicode.
bool canEncode(QStringView text) {
    for (QChar c : text)
        if (byteOf(c.unicode()) < 0)
            return false;
    return true;
}

} // namespace cp1252
