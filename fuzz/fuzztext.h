#pragma once
// Texts for the writer targets: what a card field or a grid cell can hold. Any character a card's
// bytes stand for (controls included, the zero byte that ends a field excepted), any other character
// of the Basic Multilingual Plane, and characters beyond it as whole surrogate pairs. Left out: the C1
// controls that no card byte stands for (U+0080, U+0082...), which neither HTML nor a card can carry.

#include "core/codepage.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QString>

inline QString fuzzedText(FuzzedDataProvider& data, int maxLength) {
    QString text;
    const int length = data.ConsumeIntegralInRange(0, maxLength);
    for (int i = 0; i < length && data.remaining_bytes() > 0; ++i) {
        switch (data.ConsumeIntegralInRange(0, 7)) {
        case 0: { // beyond the Basic Multilingual Plane
            const char32_t code = data.ConsumeIntegralInRange<char32_t>(0x10000, 0x10FFFF);
            text += QChar::highSurrogate(code);
            text += QChar::lowSurrogate(code);
            break;
        }
        case 1: { // any other character
            char16_t c = data.ConsumeIntegral<char16_t>();
            if (QChar::isSurrogate(c) || c == 0 ||
                (c >= 0x80 && c <= 0x9F && cp1252::toChar(static_cast<unsigned char>(c)) != QChar(c)))
                c = u'?';
            text += QChar(c);
            break;
        }
        default: { // a byte of a card
            const unsigned char b = data.ConsumeIntegral<unsigned char>();
            text += b == 0 ? QChar(u' ') : cp1252::toChar(b);
            break;
        }
        }
    }
    return text;
}

// The text a writer is to keep: codes up to 32 trimmed from both ends.
inline QString trimmedForWriters(const QString& text) {
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= 32)
        ++b;
    while (e > b && text[e - 1].unicode() <= 32)
        --e;
    return text.mid(b, e - b);
}
