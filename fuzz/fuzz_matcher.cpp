// The search matcher against the plain rule, on any card and any box texts: a box counts when its
// text is not blank (codes up to 32 trimmed at both ends); a card matches when, for every box that
// counts, the field's text up to its first zero byte holds the box text as typed, with only A-Z folded
// to a-z on both sides. The rule is written here again the slow way, on decoded text, and both must
// give the same answer. The same card and boxes then go through the extended rule (accents, word
// order, word forms, exclusions, phrases, prefixes), held against its plain version on decoded text.
#include "core/codepage.h"
#include "core/extendedsearch.h"
#include "core/search.h"
#include "support/extendedrule.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QString>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const SearchTable& tableOf(unsigned index) {
    static const SearchTable* const kTables[] = {&kTrovaBibliografie, &kTrovaAutori, &kTrovaTestate};
    return *kTables[index % 3];
}

std::u16string folded(std::u16string s) {
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
    return s;
}

bool blank(const std::u16string& s) {
    for (char16_t c : s)
        if (c > 32)
            return false;
    return true;
}

bool plainRule(const SearchTable& table, const std::vector<std::u16string>& boxes, const QByteArray& card) {
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (blank(boxes[i]))
            continue;
        const FieldSpec& field = *table.boxes[i].field;
        std::u16string text;
        for (int b = 0; b < field.width && card[field.offset + b] != '\0'; ++b)
            text += cp1252::toChar(static_cast<unsigned char>(card[field.offset + b])).unicode();
        if (folded(text).find(folded(boxes[i])) == std::u16string::npos)
            return false;
    }
    return true;
}

// A box text: empty, typed bytes, a piece of the card's own field with letters in either case (so
// that keys hit), or any UTF-16 characters (some of which the code page lacks).
std::u16string boxText(FuzzedDataProvider& data, const QByteArray& card, const FieldSpec& field) {
    std::u16string text;
    switch (data.ConsumeIntegralInRange(0, 3)) {
    case 0:
        break;
    case 1: {
        const std::string typed = data.ConsumeRandomLengthString(12);
        for (char b : typed)
            text += cp1252::toChar(static_cast<unsigned char>(b)).unicode();
        break;
    }
    case 2: {
        const int from = data.ConsumeIntegralInRange(0, field.width - 1);
        const int length = data.ConsumeIntegralInRange(1, 12);
        const unsigned flips = data.ConsumeIntegral<unsigned>();
        for (int i = 0; i < length && from + i < field.width; ++i) {
            char16_t c = cp1252::toChar(static_cast<unsigned char>(card[field.offset + from + i])).unicode();
            if ((flips >> (i % 32)) & 1) {
                if (c >= u'a' && c <= u'z')
                    c = char16_t(c - 32);
                else if (c >= u'A' && c <= u'Z')
                    c = char16_t(c + 32);
            }
            text += c;
        }
        break;
    }
    default: {
        const int length = data.ConsumeIntegralInRange(1, 6);
        for (int i = 0; i < length; ++i)
            text += data.ConsumeIntegral<char16_t>();
        break;
    }
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    const SearchTable& table = tableOf(data.ConsumeIntegral<uint8_t>());
    // The card comes from the front of the input (zero-filled when the input is short) ...
    const int cardBytes = data.ConsumeIntegralInRange(0, table.layout->size);
    QByteArray card = blankCard(*table.layout);
    const std::vector<uint8_t> front = data.ConsumeBytes<uint8_t>(size_t(cardBytes));
    if (!front.empty())
        std::memcpy(card.data(), front.data(), front.size());
    // ... and the box texts from what is left.
    std::vector<std::u16string> boxes;
    QStringList texts;
    for (const CriterionBox& box : table.boxes) {
        boxes.push_back(boxText(data, card, *box.field));
        // Character for character: fromStdU16String would take a leading U+FEFF for a byte order mark.
        texts.append(QString(reinterpret_cast<const QChar*>(boxes.back().data()), qsizetype(boxes.back().size())));
    }

    const CardMatcher matcher(table, texts);
    const bool expected = plainRule(table, boxes, card);
    const ExtendedMatcher extended(table, texts);
    const bool extendedExpected = reference::match(table, texts, card);
    const char* which = nullptr;
    if (matcher.matches(card.constData()) != expected)
        which = "specified";
    else if (extended.matches(card.constData()) != extendedExpected)
        which = "extended";
    if (which) {
        const bool said = which[0] == 's' ? expected : extendedExpected;
        std::fprintf(stderr, "%s rule: the matcher says %s, the plain rule %s; boxes:\n", which, said ? "no" : "yes",
                     said ? "yes" : "no");
        for (const std::u16string& box : boxes) {
            std::fprintf(stderr, " ");
            for (char16_t c : box)
                std::fprintf(stderr, " %04x", unsigned(c));
            std::fprintf(stderr, "\n");
        }
        std::abort();
    }
    return 0;
}
