/*
 * Each criterion box's typed text becomes a list of Term values through terms(); the card field
 * for that box is folded, and holds() checks each term against it, a phrase by substring and a
 * word term by a run of consecutive words. match() checks every box in turn: a box with no
 * required term is skipped, and any other box fails the card as soon as a required term is absent
 * or an excluded term is present.
 */
#pragma once
// The extended search rule written plainly on decoded text, for the tests and the matcher's fuzz
// target to hold the core's matcher against: decode, fold by the characters' Unicode decompositions,
// split into words, stem with libstemmer, compare. Slow and obvious on purpose.

#include "core/cardlayout.h"
#include "core/codepage.h"
#include "core/searchtable.h"
#include "core/text.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>

#if __has_include(<libstemmer.h>)
#include <libstemmer.h>
#define TEST_HAS_LIBSTEMMER 1
#endif

namespace reference {

inline QString fold(QStringView text) {
    QString out;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Apostrophe and quote look-alikes become ASCII ' and ", so typed and stored quotes
        // compare equal; for a character with a canonical decomposition only its first code point
        // is kept, so é (e plus combining acute) yields e.
        if (QStringView(u"'\u2019\u2018`\u00B4").contains(c))
            out += u'\'';
        else if (QStringView(u"\"\u201C\u201D\u00AB\u00BB").contains(c))
            out += u'"';
        else if (u == 0xA0)
            out += u' ';
        else if (u == u'æ' || u == u'Æ')
            out += u"ae";
        else if (u == u'œ' || u == u'Œ')
            out += u"oe";
        else if (u == u'ß')
            out += u"ss";
        else if (u == u'þ' || u == u'Þ')
            out += u"th";
        else if (u == u'ð' || u == u'Ð')
            out += u'd';
        else if (u == u'ø' || u == u'Ø' || u == u'º')
            out += u'o';
        else if (u == u'ƒ')
            out += u'f';
        else if (u == u'ª')
            out += u'a';
        else if (c.decompositionTag() == QChar::Canonical)
            out += text::lowerAZChar(c.decomposition().front().unicode());
        else
            out += text::lowerAZChar(u);
    }
    return out;
}

// Only a-z and 0-9 count, so text must pass through fold first; anything else, apostrophes
// included, ends a word: "l'arte" gives "l" and "arte".
inline bool isWordChar(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

inline QStringList words(QStringView folded) {
    QStringList out;
    QString word;
    for (QChar c : folded) {
        if (isWordChar(c)) {
            word += c;
        } else if (!word.isEmpty()) {
            out += word;
            word.clear();
        }
    }
    // Flushes the word the text ends on, which has no separator after it.
    if (!word.isEmpty())
        out += word;
    return out;
}

// Every code up to 32, controls included, counts as blank, and each run becomes a single space: "a
// \t b" gives "a b"; leading blanks give one leading space.
inline QString blanksAsOne(QStringView folded) {
    QString out;
    for (QChar c : folded) {
        const bool blank = c.unicode() <= 32;
        if (!blank)
            out += c;
        else if (!out.endsWith(u' '))
            out += u' ';
    }
    return out;
}

// The stemmer is created once and reused; the stemmed text lives in its buffer until the next
// call, so it is copied at once. Without libstemmer, or with stemming off, the word comes back
// unchanged.
inline QString stem(const QString& word, bool stemming) {
#ifdef TEST_HAS_LIBSTEMMER
    if (stemming) {
        static sb_stemmer* const italian = sb_stemmer_new("italian", "UTF_8");
        const QByteArray utf8 = word.toUtf8();
        const sb_symbol* s =
            sb_stemmer_stem(italian, reinterpret_cast<const sb_symbol*>(utf8.constData()), int(utf8.size()));
        return QString::fromUtf8(reinterpret_cast<const char*>(s), sb_stemmer_length(italian));
    }
#endif
    Q_UNUSED(stemming);
    return word;
}

// A phrase term uses text only; a word term uses parts only.
struct Term {
    bool excluded = false;
    bool phrase = false;
    QString text;      // phrase
    QStringList parts; // words
    bool prefix = false;
};

// A box: blank-separated terms; "-" before a term excludes it; "..." a phrase; a term's words are
// its runs of letters and digits; a final '*' makes the last word a prefix.
inline QList<Term> terms(const QString& typed) {
    // The typed text goes through the code page both ways before folding, so the key keeps only
    // what that round trip leaves.
    const QString s = fold(cp1252::toUnicode(cp1252::fromUnicode(typed)));
    QList<Term> out;
    qsizetype i = 0;
    while (i < s.size()) {
        if (s[i].unicode() <= 32) {
            ++i;
            continue;
        }
        Term t;
        if (s[i] == u'-') {
            t.excluded = true;
            // A "-" at the end or before a blank excludes nothing; the empty term is dropped.
            if (++i >= s.size() || s[i].unicode() <= 32)
                continue;
        }
        if (s[i] == u'"') {
            // An unclosed quote runs the phrase to the end of the box.
            qsizetype close = s.indexOf(u'"', i + 1);
            if (close < 0)
                close = s.size();
            t.phrase = true;
            t.text = blanksAsOne(s.mid(i + 1, close - i - 1));
            i = close + 1;
            // A phrase that is empty or only blanks is dropped.
            if (!t.text.isEmpty() && t.text != QLatin1String(" "))
                out += t;
            continue;
        }
        QString token;
        // A token stops at a quote too, so abc"de f" gives a word term and then a phrase.
        while (i < s.size() && s[i].unicode() > 32 && s[i] != u'"')
            token += s[i++];
        t.parts = words(token);
        // The '*' is not a word character, so words() already left it out: "arch*" gives parts
        // ["arch"] with prefix set; a token of only stars has no parts and is dropped.
        t.prefix = token.endsWith(u'*');
        if (!t.parts.isEmpty())
            out += t;
    }
    return out;
}

inline bool wordMatches(const QString& fieldWord, const QString& keyWord, bool prefix, bool stemming) {
    // A prefix compares the unstemmed field word with the key as typed.
    if (prefix)
        return fieldWord.startsWith(keyWord);
    return stem(fieldWord, stemming) == stem(keyWord, stemming);
}

inline bool holds(const Term& t, const QString& foldedField, bool stemming) {
    if (t.phrase)
        return blanksAsOne(foldedField).contains(t.text);
    const QStringList fw = words(foldedField);
    // Slides the term's words along the field's words: parts ["storia","arte"] against
    // ["la","storia","arte"] match from start 1; only the last part may be a prefix.
    for (qsizetype start = 0; start + t.parts.size() <= fw.size(); ++start) {
        bool all = true;
        for (qsizetype j = 0; j < t.parts.size() && all; ++j)
            all = wordMatches(fw[start + j], t.parts[j], t.prefix && j + 1 == t.parts.size(), stemming);
        if (all)
            return true;
    }
    return false;
}

inline bool match(const SearchTable& table, const QStringList& texts, const QByteArray& card, bool stemming = true) {
    for (int i = 0; i < kCriterionBoxCount; ++i) {
        // A missing box reads as empty text and yields no terms.
        const QList<Term> ts = terms(texts.value(i));
        // A box holding only exclusions, or nothing, restricts nothing.
        if (std::none_of(ts.begin(), ts.end(), [](const Term& t) { return !t.excluded; }))
            continue;
        const QString field = fold(::fieldText(card, *table.boxes[size_t(i)].field));
        for (const Term& t : ts)
            if (holds(t, field, stemming) == t.excluded)
                return false;
    }
    return true;
}

} // namespace reference
