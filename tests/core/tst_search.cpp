// Finding cards: the matching rule on raw card bytes, listing lines and their order, the sequential
// scan of an archive file, find-in-list and reading one card back by its number.
#include "core/codepage.h"
#include "core/extendedsearch.h"
#include "core/listing.h"
#include "core/search.h"
#include "core/stemmer.h"
#include "core/text.h"
#include "core/wordfold.h"
#include "support/cards.h"
#include "support/extendedrule.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Raw bytes for one field of a test card: the bytes are written from the field's first byte on and
// the rest of the field stays zero, so a zero inside the bytes leaves "leftovers" after it.
using RawField = QPair<QString, QByteArray>;
using RawCard = testcards::RawFieldList;
// Box control name and the text typed into it.
using Boxes = QList<QPair<QString, QString>>;

// field() stores text as the program would, through cp1252::fromUnicode; rawField() takes the
// bytes as given, for cards with zero bytes inside or fields filled to their last byte.
RawField field(const char* name, QStringView text) {
    return {QLatin1String(name), cp1252::fromUnicode(text)};
}
RawField rawField(const char* name, const QByteArray& bytes) {
    return {QLatin1String(name), bytes};
}

// Rows name archives by number: 1 selects kTrovaAutori, 2 kTrovaTestate, and any other value (the
// rows use 0) kTrovaBibliografie.
const SearchTable& tableOf(int archive) {
    switch (archive) {
    case 1:
        return kTrovaAutori;
    case 2:
        return kTrovaTestate;
    default:
        return kTrovaBibliografie;
    }
}

// Builds one text per box in the table's own box order, as the matchers expect; a box the row does
// not name gets an empty string, and if a row names a box twice the later text wins.
QStringList boxTexts(const SearchTable& table, const Boxes& boxes) {
    QStringList texts;
    for (const CriterionBox& box : table.boxes) {
        QString typed;
        for (const auto& b : boxes)
            if (b.first == QLatin1String(box.box))
                typed = b.second;
        texts.append(typed);
    }
    // A row naming a box the table lacks would have its text dropped unnoticed by the loop above,
    // so it stops the run with qFatal instead.
    for (const auto& b : boxes)
        if (!std::any_of(table.boxes.begin(), table.boxes.end(),
                         [&](const CriterionBox& box) { return b.first == QLatin1String(box.box); }))
            qFatal("no box %s", qPrintable(b.first));
    return texts;
}

// The rule as the user sees it, on decoded text: every filled box's key, A-Z folded, in the field's
// text up to its first zero byte, A-Z folded.
bool referenceMatch(const SearchTable& table, const QStringList& texts, const QByteArray& card) {
    // texts.value(i) gives an empty string past the list's end, so a list shorter than
    // kCriterionBoxCount counts its missing boxes as blank.
    for (int i = 0; i < kCriterionBoxCount; ++i) {
        if (text::isBlank(texts.value(i)))
            continue;
        // lowerAZ changes only A-Z, so accented letters must match exactly as stored, on both the
        // field side and the key side.
        const QString fieldText = text::lowerAZ(::fieldText(card, *table.boxes[size_t(i)].field));
        // QString::contains is a plain substring test, so blanks inside or around the key must
        // appear in the field as typed.
        if (!fieldText.contains(text::lowerAZ(texts[i])))
            return false;
    }
    return true;
}

// Only the card numbers, so comparisons against expected lists ignore the listing lines.
QList<qint64> numbersOf(const std::vector<FoundCard>& found) {
    QList<qint64> numbers;
    for (const FoundCard& f : found)
        numbers.append(f.number);
    return numbers;
}

// The found cards, or one line naming the failure, which no comparison of found cards accepts.
std::vector<FoundCard> foundIn(const QString& path, const SearchTable& table, const QStringList& boxes,
                               bool sorted = false) {
    std::vector<FoundCard> found;
    QString error;
    // sorted picks searchArchive, whose results come in listing-line order (extendedScan expects
    // card 2 before card 1); otherwise findCards keeps file order. CreateMissing makes an absent
    // archive, as scanOfMissingArchiveCreatesIt checks.
    const bool ok = sorted ? searchArchive(path, table, boxes, found, OpenMode::CreateMissing, &error)
                           : findCards(path, table, boxes, found, OpenMode::CreateMissing, &error);
    if (!ok)
        return {{QStringLiteral("failed: ") + error, -1}};
    return found;
}

bool readsCard(const QString& path, const CardLayout& layout, qint64 number, QByteArray* card = nullptr) {
    QByteArray read;
    const bool ok = readCardAt(path, layout, number, read);
    // The caller's buffer receives whatever readCardAt left in its output, even on failure;
    // callers that only test the result pass nothing.
    if (card)
        *card = read;
    return ok;
}

} // namespace

// Each slot is one Qt Test case, and each _data slot fills the rows for the slot of the same name.
// Archive files are built byte by byte with testcards::rawCard and written into m_dir.
class TestSearch : public QObject {
    Q_OBJECT
private slots:
    void tablesNameTheirFields();
    void matching_data();
    void matching();
    void matchingAgreesWithDecodedText();
    void foldTable_data();
    void foldTable();
    void extendedMatching_data();
    void extendedMatching();
    void extendedWithoutStemmer();
    void extendedFirstHit_data();
    void extendedFirstHit();
    void extendedAgreesWithReference();
    void stemmerKeepsTheFirstTwoLetters();
    void extendedScan();
    void hitExcerpts_data();
    void hitExcerpts();
    void yearArchives();
    void listingLines_data();
    void listingLines();
    void listingOrder_data();
    void listingOrder();
    void sortKeepsFileOrderOfEqualLines();
    void scanFindsCardsAcrossBlocks();
    void scanIgnoresIncompleteTail();
    void splitScanOfShortenedArchive();
    void scanOfMissingArchiveCreatesIt();
    void scanFailures_data();
    void scanFailures();
    void findInList_data();
    void findInList();
    void readCardAtNumber();

private:
    // One folder shared by all slots; scanOfMissingArchiveCreatesIt needs Testate.pro absent and
    // runs before readCardAtNumber writes that name, because Qt Test runs slots in declaration
    // order.
    QTemporaryDir m_dir;
};

void TestSearch::tablesNameTheirFields() {
    // Each box searches the card field its name stands for, and the windows list their cards by the
    // archive's name field.
    for (int archive = 0; archive < 3; ++archive) {
        // For each of the three archives the focus box is the first box, and each box control is
        // named txt plus its field's name and resolves through the layout to the very same
        // FieldSpec.
        const SearchTable& table = tableOf(archive);
        QCOMPARE(QLatin1String(table.focusBox), QLatin1String(table.boxes[0].box));
        for (const CriterionBox& box : table.boxes) {
            QCOMPARE(QString::fromLatin1(box.box), QStringLiteral("txt") + QLatin1String(box.field->name));
            QCOMPARE(table.layout->field(QString::fromLatin1(box.field->name)), box.field);
        }
        QCOMPARE(table.listing.front().field, table.boxes[0].field);
        // The last listing column is kTrimmedOnly, matching the listing rows whose final column is
        // trimmed but not padded with blanks.
        QCOMPARE(table.listing.back().width, kTrimmedOnly);
    }
}

void TestSearch::matching_data() {
    QTest::addColumn<int>("archive");
    QTest::addColumn<RawCard>("card");
    QTest::addColumn<Boxes>("boxes");
    QTest::addColumn<bool>("found");

    // One card shared by many rows; fields a row does not name stay zero.
    const RawCard rossi{field("Titolo", u"La città di Mario"_qs), field("Autore", u"Rossi Mario"_qs),
                        field("Testata", u"Corriere della Sera"_qs), field("DataPub", u"12/03/2021"_qs)};
    QTest::newRow("no box filled") << 0 << rossi << Boxes{} << true;
    QTest::newRow("blanks only are no criterion")
        << 0 << rossi << Boxes{{"txtAutore", "   "}, {"txtNote", "\t "}} << true;
    QTest::newRow("blank box beside a filled one")
        << 0 << rossi << Boxes{{"txtAutore", " "}, {"txtTitolo", "città"}} << true;
    // Blanks belong to the substring: "rossi " hits "Rossi Mario" but not a field ending in Rossi,
    // and " rossi" misses because the field starts with the name.
    QTest::newRow("trailing space kept, word follows") << 0 << rossi << Boxes{{"txtAutore", "rossi "}} << true;
    QTest::newRow("trailing space kept, field ends")
        << 0 << RawCard{field("Autore", u"Mario Rossi"_qs)} << Boxes{{"txtAutore", "rossi "}} << false;
    QTest::newRow("leading space kept") << 0 << rossi << Boxes{{"txtAutore", " rossi"}} << false;
    QTest::newRow("inner space kept") << 0 << rossi << Boxes{{"txtAutore", "rossi  mario"}} << false;
    QTest::newRow("capitals find small letters")
        << 0 << RawCard{field("Autore", u"rossi"_qs)} << Boxes{{"txtAutore", "ROSSI"}} << true;
    QTest::newRow("small letters find capitals") << 0 << rossi << Boxes{{"txtTestata", "corriere della sera"}} << true;
    // Folding stops at A-Z: È and è stay different, while "CITTà" hits "città" because only its
    // plain capitals change case.
    QTest::newRow("accented capital is not folded")
        << 0 << RawCard{field("Titolo", u"è tardi"_qs)} << Boxes{{"txtTitolo", u"È"_qs}} << false;
    QTest::newRow("accented small letter is not folded")
        << 0 << RawCard{field("Titolo", u"È TARDI"_qs)} << Boxes{{"txtTitolo", u"è tardi"_qs}} << false;
    QTest::newRow("accented letter as stored") << 0 << rossi << Boxes{{"txtTitolo", u"CITTà"_qs}} << true;
    QTest::newRow("two boxes both hit") << 0 << rossi << Boxes{{"txtAutore", "mario"}, {"txtTestata", "sera"}} << true;
    QTest::newRow("two boxes, second misses")
        << 0 << rossi << Boxes{{"txtAutore", "mario"}, {"txtTestata", "stampa"}} << false;
    QTest::newRow("key in another field only") << 0 << rossi << Boxes{{"txtTitolo", "rossi"}} << false;
    // Bytes after the first zero are leftovers: a key lying in them, or one bridging the zero
    // (Verdi's "di" plus "ro"), misses; a key before the zero hits.
    QTest::newRow("key after the zero byte")
        << 0 << RawCard{rawField("Titolo", QByteArray("Verdi\0Rossi", 11))} << Boxes{{"txtTitolo", "rossi"}} << false;
    QTest::newRow("key across the zero byte")
        << 0 << RawCard{rawField("Titolo", QByteArray("Verdi\0Rossi", 11))} << Boxes{{"txtTitolo", "diro"}} << false;
    QTest::newRow("key before the zero byte")
        << 0 << RawCard{rawField("Titolo", QByteArray("Verdi\0Rossi", 11))} << Boxes{{"txtTitolo", "VERDI"}} << true;
    // With no zero byte the field's text runs to its last byte, so a key ending on the field's
    // final characters still hits.
    QTest::newRow("field without zero byte read whole")
        << 0 << RawCard{rawField("NumTestata", QByteArray(29, 'x') + "42")} << Boxes{{"txtNumTestata", "x42"}} << true;
    // A key longer than what the field can hold can never hit, even when its start matches the
    // whole field.
    QTest::newRow("key longer than the field") << 0 << rossi << Boxes{{"txtDataPub", "12/03/2021 "}} << false;
    // The 4990 'a' bytes push the line break and FINE deep into the memo, so the memo must be
    // searched to its end and across its CR LF.
    const QByteArray longText = QByteArray(4990, 'a') + "\r\nFINE";
    QTest::newRow("memo searched whole") << 0 << RawCard{rawField("Testo", longText)}
                                         << Boxes{{"txtTesto", "aa\r\nfine"}} << true;
    // After "breve" and its zero byte come 3000 z bytes and a name; none of that may be searched.
    QTest::newRow("memo leftovers not searched")
        << 0 << RawCard{rawField("Testo", QByteArray("breve\0", 6) + QByteArray(3000, 'z') + "Garibaldi")}
        << Boxes{{"txtTesto", "garibaldi"}} << false;
    // A key holding a character the code page lacks matches nothing, and in a second box it
    // defeats a card the first box would find.
    QTest::newRow("key the code page lacks")
        << 0 << RawCard{field("Titolo", u"?odz e Lodz"_qs)} << Boxes{{"txtTitolo", u"Łodz"_qs}} << false;
    QTest::newRow("key the code page lacks, next to a hit")
        << 0 << rossi << Boxes{{"txtAutore", "rossi"}, {"txtTitolo", u"ā"_qs}} << false;
    // The euro sign is a single byte in the code page, so it matches like any other character.
    QTest::newRow("euro sign stored as one byte")
        << 0 << RawCard{field("Note", u"costo 10 € netti"_qs)} << Boxes{{"txtNote", u"10 €"_qs}} << true;
    // The typographic apostrophe in the key differs from the ASCII one stored, and the specified
    // rule does not equate them.
    QTest::newRow("apostrophe and punctuation exact")
        << 0 << RawCard{field("Autore", u"Dell'Acqua"_qs)} << Boxes{{"txtAutore", u"dell’acqua"_qs}} << false;
    // The last rows carry the rule to the other archives' memo and web-site fields, and check that
    // a key in one memo box does not search another memo.
    QTest::newRow("authors memo") << 1
                                  << RawCard{field("Autore", u"Manzoni"_qs),
                                             field("Opere", u"Fermo e Lucia\r\nI promessi sposi\r\nAdelchi"_qs)}
                                  << Boxes{{"txtOpere", "PROMESSI SPOSI"}} << true;
    QTest::newRow("authors, memo of another box")
        << 1 << RawCard{field("Autore", u"Manzoni"_qs), field("Opere", u"I promessi sposi"_qs)}
        << Boxes{{"txtPensiero", "promessi"}} << false;
    QTest::newRow("sources web site box")
        << 2 << RawCard{field("Testata", u"La Stampa"_qs), field("Sito", u"www.LaStampa.it"_qs)}
        << Boxes{{"txtSito", "lastampa.it"}, {"txtTestata", "stampa"}} << true;
    QTest::newRow("sources collaborators memo") << 2 << RawCard{field("Collaboratori", u"Eco, Calvino, Pavese"_qs)}
                                                << Boxes{{"txtCollaboratori", "calvino"}} << true;
}

void TestSearch::matching() {
    QFETCH(int, archive);
    QFETCH(RawCard, card);
    QFETCH(Boxes, boxes);
    QFETCH(bool, found);
    const SearchTable& table = tableOf(archive);
    // rawCard lays the row's fields into a whole card of the table's layout; the matcher is built
    // once from the box texts and tried on the raw bytes.
    const QByteArray bytes = testcards::rawCard(*table.layout, card);
    const CardMatcher matcher(table, boxTexts(table, boxes));
    QCOMPARE(matcher.matches(bytes.constData()), found);
}

void TestSearch::matchingAgreesWithDecodedText() {
    // Random cards and keys over all 256 byte values: the byte matcher must agree with the rule on
    // decoded text, at every position of long and short fields alike. Each round draws a few bytes
    // together with their partners one case bit away (b ^ 0x20), and often one byte at the edges of
    // A-Z (@ [ ` { and the letters next to them), so keys both hit and fold where folding must stop.
    QRandomGenerator random(20240611);
    static const char kEdges[] = "@AZ[`az{";
    const SearchTable& table = kTrovaBibliografie;
    int found = 0;
    QSet<int> seen;
    for (int round = 0; round < 3000; ++round) {
        QByteArray palette;
        for (int i = 0; i < 3; ++i) {
            // b ^ 0x20 flips the bit that separates 'Q' (0x51) from 'q' (0x71); for a non-letter
            // byte such as 0xC8 (È) the partner 0xE8 (è) must not fold.
            const char b = char(random.bounded(256));
            palette += b;
            palette += char(b ^ 0x20);
        }
        if (random.bounded(2) == 0) {
            // sizeof kEdges - 1 leaves out the terminating zero, so only the eight edge characters
            // are drawn.
            const char edge = kEdges[random.bounded(int(sizeof kEdges - 1))];
            palette += edge;
            palette += char(edge ^ 0x20);
        }
        for (char b : palette)
            seen.insert(static_cast<unsigned char>(b));
        // Starts from a zeroed card; each box's field gets 0 to its width bytes drawn from the
        // palette.
        QByteArray card = blankCard(kArticolo);
        for (const CriterionBox& box : table.boxes) {
            const int length = int(random.bounded(box.field->width + 1));
            for (int i = 0; i < length; ++i)
                card[box.field->offset + i] = palette[int(random.bounded(palette.size()))];
            // Half the time a zero is written at a random position inside the filled part, so
            // palette bytes after it become leftovers the matcher must ignore.
            if (length > 0 && random.bounded(2) == 0) // leftovers after a zero byte
                card[box.field->offset + int(random.bounded(length))] = '\0';
        }
        // One or two keys of 1 to 5 palette characters go into random boxes; two keys in the same
        // box leave only the later one.
        QStringList texts(kCriterionBoxCount);
        const int keys = 1 + int(random.bounded(2));
        for (int k = 0; k < keys; ++k) {
            QString key;
            const int length = 1 + int(random.bounded(5));
            for (int i = 0; i < length; ++i)
                key += cp1252::toChar(static_cast<unsigned char>(palette[int(random.bounded(palette.size()))]));
            texts[int(random.bounded(kCriterionBoxCount))] = key;
        }
        const CardMatcher matcher(table, texts);
        const bool expected = referenceMatch(table, texts, card);
        if (matcher.matches(card.constData()) != expected)
            QFAIL(qPrintable(QStringLiteral("round %1: keys %2").arg(round).arg(texts.join(u'|'))));
        found += expected;
    }
    QCOMPARE(seen.size(), 256); // every byte value took part
    QVERIFY(found > 100);       // the cases are not all misses
}

void TestSearch::foldTable_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("folded");
    // Each row pairs typed characters with their folded form: accented letters to the base letter,
    // ligatures to two letters, apostrophes and quotes to the ASCII ones, the no-break space to a
    // blank; the last row lists characters left alone.
    QTest::newRow("capitals and small letters") << "AbZz"
                                                << "abzz";
    QTest::newRow("a") << u"àáâãäåÀÁÂÃÄÅ"_qs << "aaaaaaaaaaaa";
    QTest::newRow("c e i n") << u"çÇèéêëÈÉÊËìíîïÌÍÎÏñÑ"_qs << "cceeeeeeeeiiiiiiiinn";
    QTest::newRow("o u y") << u"òóôõöøÒÓÔÕÖØùúûüÙÚÛÜýÿÝŸ"_qs << "oooooooooooouuuuuuuuyyyy";
    QTest::newRow("s z") << u"šŠžŽ"_qs << "sszz";
    QTest::newRow("ligatures") << u"æÆœŒß"_qs << "aeaeoeoess";
    QTest::newRow("apostrophes") << u"'’‘`´"_qs << "'''''";
    QTest::newRow("quotes") << u"\"“”«»"_qs << "\"\"\"\"\"";
    QTest::newRow("no-break space") << u"a\u00A0b"_qs << "a b";
    QTest::newRow("left alone") << u"€-/.,;0129µ×÷¿"_qs << u"€-/.,;0129µ×÷¿"_qs;
}

void TestSearch::foldTable() {
    QFETCH(QString, typed);
    QFETCH(QString, folded);
    std::string bytes;
    // Each character goes to its code-page byte and through wordfold::folded, which can give two
    // characters for one (ß gives ss); the bytes are turned back into text and reference::fold
    // must agree from the Unicode side.
    for (char b : cp1252::fromUnicode(typed))
        bytes += wordfold::folded(static_cast<unsigned char>(b));
    QCOMPARE(cp1252::toUnicode(QByteArray::fromStdString(bytes)), folded);
    QCOMPARE(reference::fold(typed), folded);
}

void TestSearch::extendedMatching_data() {
    QTest::addColumn<int>("archive");
    QTest::addColumn<RawCard>("card");
    QTest::addColumn<Boxes>("boxes");
    QTest::addColumn<bool>("found");

    // Card for most rows: accented title and author, and a memo with typographic apostrophes, a CR
    // LF and guillemets.
    const RawCard caffe{field("Titolo", u"Il caffè sospeso"_qs), field("Autore", u"Rossì Mario"_qs),
                        field("Testo", u"Il governo Draghi e L’economia\r\ndell’Italia. Le elezioni «anticipate»."_qs)};
    QTest::newRow("caffe finds caffè") << 0 << caffe << Boxes{{"txtTitolo", "caffe"}} << true;
    QTest::newRow("CAFFÈ finds caffè") << 0 << caffe << Boxes{{"txtTitolo", u"CAFFÈ"_qs}} << true;
    QTest::newRow("rossi finds Rossì") << 0 << caffe << Boxes{{"txtAutore", "rossi"}} << true;
    // Keys match whole words: "speso" lies inside "sospeso" but is no word of its own.
    QTest::newRow("a part of a word is no word") << 0 << caffe << Boxes{{"txtTitolo", "speso"}} << false;
    // A trailing star makes a prefix, compared with the word as it stands and not stemmed; a
    // prefix longer than the word misses.
    QTest::newRow("prefix") << 0 << caffe << Boxes{{"txtTitolo", "caff*"}} << true;
    QTest::newRow("prefix is not stemmed") << 0 << caffe << Boxes{{"txtTitolo", "sospes*"}} << true;
    QTest::newRow("prefix longer than the word") << 0 << caffe << Boxes{{"txtTitolo", "caffeina*"}} << false;
    // Key words may come in any order and with any blanks between them, but every one must be
    // present.
    QTest::newRow("words in order") << 0 << caffe << Boxes{{"txtTesto", "governo draghi"}} << true;
    QTest::newRow("words in the other order") << 0 << caffe << Boxes{{"txtTesto", "draghi governo"}} << true;
    QTest::newRow("extra blanks") << 0 << caffe << Boxes{{"txtTesto", "  draghi \t  governo  "}} << true;
    QTest::newRow("one word missing") << 0 << caffe << Boxes{{"txtTesto", "draghi monti"}} << false;
    // A plain key word also hits other forms of its stem: "governi" finds "governo", "elezione"
    // finds "elezioni", "economia" finds "economiche".
    QTest::newRow("word form") << 0 << caffe << Boxes{{"txtTesto", "governi"}} << true;
    QTest::newRow("word form, singular") << 0 << caffe << Boxes{{"txtTesto", "elezione"}} << true;
    QTest::newRow("word form of economia")
        << 0 << RawCard{field("Testo", u"Le misure economiche"_qs)} << Boxes{{"txtTesto", "economia"}} << true;
    // Any apostrophe splits words, so "italia" hits "dell’Italia"; "l'economia" typed with a
    // straight apostrophe must hit "L’economia" as one unit, not "l’" and "economia" found apart.
    QTest::newRow("elision: apostrophe ends a word") << 0 << caffe << Boxes{{"txtTesto", "italia"}} << true;
    QTest::newRow("elided word typed with another apostrophe")
        << 0 << caffe << Boxes{{"txtTesto", "l'economia"}} << true;
    QTest::newRow("elided word: its parts one after the other")
        << 0 << RawCard{field("Testo", u"l’altra economia"_qs)} << Boxes{{"txtTesto", "l'economia"}} << false;
    // A quoted phrase is a run of folded characters in order, with blanks and line breaks counting
    // as one blank; it is not stemmed and may start and end inside words.
    QTest::newRow("phrase") << 0 << caffe << Boxes{{"txtTesto", "\"governo draghi\""}} << true;
    QTest::newRow("phrase in the other order") << 0 << caffe << Boxes{{"txtTesto", "\"draghi governo\""}} << false;
    QTest::newRow("phrase across a line break")
        << 0 << caffe << Boxes{{"txtTesto", "\"l'economia dell'italia\""}} << true;
    QTest::newRow("phrase with typographic quotes")
        << 0 << caffe << Boxes{{"txtTesto", u"“governo  draghi”"_qs}} << true;
    QTest::newRow("phrase is a run, not words") << 0 << caffe << Boxes{{"txtTesto", "\"overno dra\""}} << true;
    QTest::newRow("phrase is not stemmed") << 0 << caffe << Boxes{{"txtTesto", "\"governi\""}} << false;
    // A leading minus excludes: the card fails when the excluded word, any of its forms, or the
    // excluded phrase is present.
    QTest::newRow("excluded word present") << 0 << caffe << Boxes{{"txtTesto", "governo -draghi"}} << false;
    QTest::newRow("excluded word absent") << 0 << caffe << Boxes{{"txtTesto", "governo -monti"}} << true;
    QTest::newRow("excluded word form") << 0 << caffe << Boxes{{"txtTesto", "draghi -governi"}} << false;
    QTest::newRow("excluded phrase") << 0 << caffe << Boxes{{"txtTesto", "draghi -\"il governo\""}} << false;
    // A box with only exclusions, a lone minus or punctuation counts as empty, so its exclusion is
    // not applied: the card holding "draghi" still passes on the title key.
    QTest::newRow("only excluded words: the box counts as empty")
        << 0 << caffe << Boxes{{"txtTesto", "-draghi"}, {"txtTitolo", "caffe"}} << true;
    QTest::newRow("a lone minus is nothing") << 0 << caffe << Boxes{{"txtTesto", " - "}} << true;
    QTest::newRow("punctuation only is nothing") << 0 << caffe << Boxes{{"txtTesto", ", ; *"}} << true;
    // A date's numbers must appear in the order typed, unlike the separate words of an ordinary
    // key.
    QTest::newRow("date: its numbers in order")
        << 0 << RawCard{field("DataPub", u"12/03/2021"_qs)} << Boxes{{"txtDataPub", "12/03/2021"}} << true;
    QTest::newRow("date: numbers in another order")
        << 0 << RawCard{field("DataPub", u"12/03/2021"_qs)} << Boxes{{"txtDataPub", "03/12/2021"}} << false;
    QTest::newRow("leftovers after the zero byte")
        << 0 << RawCard{rawField("Titolo", QByteArray("Verdi\0Rossi", 11))} << Boxes{{"txtTitolo", "rossi"}} << false;
    // The title passes through cp1252::fromUnicode, and the row expects the stored card to be
    // found by the plain "baku".
    QTest::newRow("a character the code page lacks, by its close equivalent")
        << 0 << RawCard{field("Titolo", u"Bāku"_qs)} << Boxes{{"txtTitolo", u"baku"_qs}} << true;
    // Far enough into a long field for the sixteen-byte steps of the raw check.
    QTest::newRow("accented second letter in a long text")
        << 0 << RawCard{field("Testo", u"Una lunga introduzione, e poi la porcellana di Sèvres."_qs)}
        << Boxes{{"txtTesto", "sevres"}} << true;
    // Accented capitals and ligatures deep in a long field must fold as well; ß and Œ expand to ss
    // and oe.
    QTest::newRow("accented first letter in a long text")
        << 0 << RawCard{field("Testo", u"Una lunga introduzione, e poi il romanzo di Émile."_qs)}
        << Boxes{{"txtTesto", "EMILE"}} << true;
    QTest::newRow("ligature in a long text")
        << 0 << RawCard{field("Testo", u"Una lunga introduzione, e poi la Straße e l'Œuvre."_qs)}
        << Boxes{{"txtTesto", "strasse oeuvre"}} << true;
    QTest::newRow("ligature folded both ways")
        << 1 << RawCard{field("Opere", u"Les Œuvres"_qs)} << Boxes{{"txtOpere", "oeuvres"}} << true;
    QTest::newRow("authors memo, two boxes")
        << 1 << RawCard{field("Autore", u"Manzoni"_qs), field("Opere", u"I promessi sposi"_qs)}
        << Boxes{{"txtAutore", "manzoni"}, {"txtOpere", "sposi promessi"}} << true;
    QTest::newRow("sources, second box misses") << 2 << RawCard{field("Testata", u"La Stampa"_qs)}
                                                << Boxes{{"txtTestata", "stampa"}, {"txtCasa", "gedi"}} << false;
}

void TestSearch::extendedMatching() {
    QFETCH(int, archive);
    QFETCH(RawCard, card);
    QFETCH(Boxes, boxes);
    QFETCH(bool, found);
    const SearchTable& table = tableOf(archive);
    const QByteArray bytes = testcards::rawCard(*table.layout, card);
    const ExtendedMatcher matcher(table, boxTexts(table, boxes));
    // An empty notice shows the stemmer loaded, so the word-form rows really test stemming.
    QVERIFY(matcher.stemmerNotice().isEmpty());
    QCOMPARE(matcher.matches(bytes.constData()), found);
    // Each row is checked twice: the core matcher on raw bytes, and reference::match, the plain
    // rule from support, on the same box texts.
    QCOMPARE(reference::match(table, boxTexts(table, boxes), bytes), found);
}

void TestSearch::extendedWithoutStemmer() {
    // An algorithm the library lacks stands for a stemmer that cannot be loaded: word forms are off,
    // with a one-line notice, and everything else of the rule still holds.
    const QByteArray card = testcards::rawCard(kArticolo, {field("Testo", u"Il governo del caffè"_qs)});
    const auto matches = [&](const QString& key) {
        // The key goes in box index 6, the text field; the third argument names the stemming
        // algorithm, here one the library lacks.
        const ExtendedMatcher matcher(kTrovaBibliografie, {"", "", "", "", "", "", key}, "nessuna-lingua");
        return matcher.matches(card.constData());
    };
    const QString notice = ExtendedMatcher(kTrovaBibliografie, {}, "nessuna-lingua").stemmerNotice();
    QVERIFY(!notice.isEmpty());
    QVERIFY(!notice.contains(u'\n'));
    // Plain words still hit with folding (caffe finds caffè) and prefixes still work; only
    // "governi", which needs stemming to reach "governo", now misses.
    QVERIFY(matches("caffe governo"));
    QVERIFY(!matches("governi"));
    QVERIFY(matches("gover*"));
}

void TestSearch::extendedFirstHit_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("hit");
    QTest::addColumn<int>("start");
    // start and the hit are counted in characters of the decoded field text: "caffè" starts at 3,
    // after "Il ".
    QTest::newRow("word") << u"Il caffè sospeso"_qs << "caffe" << u"caffè"_qs << 3;
    QTest::newRow("first of two words in field order")
        << u"Il governo Draghi"_qs << "draghi governo" << u"governo"_qs << 3;
    QTest::newRow("word form") << u"Nuovi governi, vecchi"_qs << "governo" << u"governi"_qs << 6;
    // The hit spans both elided parts, 11 characters in, after the 11 characters of "Sul futuro ".
    QTest::newRow("elided parts") << u"Sul futuro dell’economia"_qs << "dell'economia" << u"dell’economia"_qs << 11;
    // The phrase hit spans the line break: in "a  b\r\nc" b stands at 3 and the hit is b, CR, LF,
    // c.
    QTest::newRow("phrase") << u"a  b\r\nc"_qs << "\"b c\"" << u"b\r\nc"_qs << 3;
    QTest::newRow("ligature") << u"Straße"_qs << "strasse" << u"Straße"_qs << 0;
    QTest::newRow("no hit") << u"Il caffè"_qs << "governo" << QString() << -1;
}

void TestSearch::extendedFirstHit() {
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QString, hit);
    QFETCH(int, start);
    const QByteArray card = testcards::rawCard(kArticolo, {field("Testo", text)});
    const ExtendedMatcher matcher(kTrovaBibliografie, {"", "", "", "", "", "", key});
    // firstHit takes a box index (6 is the text) and reports start -1 when the box has no hit.
    const FieldHit h = matcher.firstHit(card.constData(), 6);
    QCOMPARE(h.start, start);
    if (start >= 0)
        QCOMPARE(text.mid(h.start, h.length), hit);
    QVERIFY(!matcher.firstHit(card.constData(), 0).found()); // a blank box has no hit
}

void TestSearch::extendedAgreesWithReference() {
    // Random cards made of words with accents, ligatures and apostrophes and of bytes of every value,
    // searched with keys made of the same words in other spellings, with exclusions, phrases and
    // prefixes: the core's matcher must agree with the plain rule above.
    QRandomGenerator random(20261213);
    // The vocabulary pairs words with other spellings (case, accents, stem forms, both kinds of
    // apostrophe), so keys drawn from it often hit cards written with a different word of the
    // list.
    const QStringList vocabulary{u"governo"_qs,  u"Governi"_qs,  u"città"_qs,      u"CITTA"_qs,      u"caffè"_qs,
                                 u"Caffe"_qs,    u"economia"_qs, u"economiche"_qs, u"l’economia"_qs, u"dell'Acqua"_qs,
                                 u"elezione"_qs, u"ELEZIONI"_qs, u"Œuvre"_qs,      u"straße"_qs,     u"Ærø"_qs,
                                 u"Žižek"_qs,    u"naïve"_qs,    u"«Draghi»"_qs,   u"12/03/2021"_qs, u"Perché"_qs,
                                 u"perche"_qs,   u"l'altra"_qs,  u"2021"_qs};
    const SearchTable& table = kTrovaBibliografie;
    const int boxes[] = {0, 6, 7}; // a short field, the text, the synthesis
    // randomBytes draws any byte value as a character, so cards and keys also carry control bytes
    // and symbols; a drawn zero ends its field early and leaves leftovers.
    const auto randomBytes = [&](int n) {
        QString s;
        for (int i = 0; i < n; ++i)
            s += cp1252::toChar(static_cast<unsigned char>(random.bounded(256)));
        return s;
    };
    const auto word = [&]() { return vocabulary[int(random.bounded(vocabulary.size()))]; };
    // Separators are a blank in two draws of six, otherwise two blanks, a CR LF, a typographic
    // apostrophe or one random byte.
    const auto separator = [&]() -> QString {
        switch (random.bounded(6)) {
        case 0:
            return randomBytes(1);
        case 1:
            return u"\r\n"_qs;
        case 2:
            return u"  "_qs;
        case 3:
            return u"’"_qs;
        default:
            return u" "_qs;
        }
    };
    QSet<int> seen;
    int found = 0;
    int missed = 0;
    for (int round = 0; round < 1500; ++round) {
        QByteArray card = blankCard(kArticolo);
        for (int b : boxes) {
            const FieldSpec& f = *table.boxes[size_t(b)].field;
            QString text;
            // Fields wider than 300 bytes get up to 39 words, the others up to 7.
            const int words = int(random.bounded(f.width > 300 ? 40 : 8));
            for (int w = 0; w < words; ++w)
                text += (random.bounded(4) == 0 ? randomBytes(1 + int(random.bounded(4))) : word()) + separator();
            // Text longer than the field is cut to its width, which can split a word; replace
            // writes just those bytes and leaves the rest of the field zero.
            const QByteArray bytes = cp1252::fromUnicode(text).left(f.width);
            for (char c : bytes)
                seen.insert(static_cast<unsigned char>(c));
            card.replace(f.offset, bytes.size(), bytes);
        }
        QStringList texts(kCriterionBoxCount);
        for (int k = 0, keys = 1 + int(random.bounded(2)); k < keys; ++k) {
            QString key;
            for (int t = 0, terms = 1 + int(random.bounded(3)); t < terms; ++t) {
                // One term in five is random bytes, else a word; then one in eight becomes an
                // exclusion, one in eight a two-word phrase, and one in eight a prefix of 1 to all
                // of its characters plus a star.
                QString term = random.bounded(5) == 0 ? randomBytes(1 + int(random.bounded(3))) : word();
                switch (random.bounded(8)) {
                case 0:
                    term = u'-' + term;
                    break;
                case 1:
                    term = u'"' + term + u' ' + word() + u'"';
                    break;
                case 2:
                    term = term.left(1 + int(random.bounded(term.size()))) + u'*';
                    break;
                default:
                    break;
                }
                key += term + (random.bounded(3) == 0 ? u"  "_qs : u" "_qs);
            }
            // Keys land in box 0, 6 or 7; two keys drawn for the same box leave only the later
            // one.
            texts[boxes[random.bounded(3)]] = key;
        }
        const ExtendedMatcher matcher(table, texts);
        const bool expected = reference::match(table, texts, card);
        if (matcher.matches(card.constData()) != expected)
            QFAIL(qPrintable(QStringLiteral("round %1: keys %2").arg(round).arg(texts.join(u'|'))));
        (expected ? found : missed)++;
    }
    QCOMPARE(seen.size(), 256); // every byte value took part
    // Both hits and misses must be common, so a matcher always answering the same way cannot pass.
    QVERIFY(found > 100);
    QVERIFY(missed > 100);
}

void TestSearch::stemmerKeepsTheFirstTwoLetters() {
    // The extended matcher looks a field word up only when its first two letters start some key, and
    // passes over a card whose field lacks the start of a stem: that holds because the Italian stemmer
    // never changes a word's first two letters and only replaces its last letters with at most four
    // (enza -> ente), so a stem less its last four letters (but at least two) starts every word of that
    // stem. Every pair of letters and digits before the endings the stemmer removes or replaces, and
    // random words made of Italian syllables, must keep to it.
    WordStemmer stemmer;
    QVERIFY(stemmer.loaded());
    // The endings are common suffixes the stemmer removes or replaces, plus the empty ending; each
    // is tried after every two-character start and every single character.
    const char* const endings[] = {
        "",       "a",      "e",      "i",      "o",      "u",      "ia",     "io",    "ie",     "ii",     "ua",
        "ue",     "amento", "amenti", "imento", "imenti", "azione", "azioni", "atore", "atori",  "logia",  "logie",
        "uzione", "uzioni", "usione", "usioni", "enza",   "enze",   "ita",    "ivo",   "iva",    "ivi",    "ive",
        "abile",  "ibile",  "mente",  "amente", "ando",   "endo",   "arla",   "erlo",  "irgli",  "arsene", "glielo",
        "iamo",   "ante",   "ente",   "ato",    "ito",    "uto",    "ava",    "eva",   "iva",    "erebbe", "isca",
        "iscono", "ar",     "er",     "ir",     "che",    "ghi",    "ci",     "gi",    "ic",     "ich",    "qua",
        "quie",   "aia",    "oie",    "uia",    "ai",     "ei",     "au",     "iu",    "atrice", "ativo",  "ative"};
    const QByteArray letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    int checked = 0;
    const auto check = [&](const std::string& word) {
        const std::string stem = stemmer.stem(word);
        // kept is the stem's length less four, but at least two: stems of up to six letters keep
        // 2, a nine-letter stem keeps 5.
        const size_t kept = std::max<size_t>(2, stem.size() < 4 ? 0 : stem.size() - 4);
        // The word must keep its first two letters in the stem and begin with the stem's kept
        // part; min(kept, stem.size()) stops the word's slice from outgrowing a stem shorter than
        // two letters.
        if (stem.substr(0, 2) != word.substr(0, 2) ||
            word.substr(0, std::min(kept, stem.size())) != stem.substr(0, kept))
            QFAIL(
                qPrintable(QStringLiteral("%1 -> %2").arg(QString::fromStdString(word), QString::fromStdString(stem))));
        ++checked;
    };
    // 1296 two-character starts times 77 endings, each also tried with its first character alone,
    // give 199584 checks before the random words.
    for (char a : letters)
        for (char b : letters)
            for (const char* ending : endings) {
                check(std::string{a, b} + ending);
                check(std::string{a} + ending);
            }
    QRandomGenerator random(11);
    const char* const syllables[] = {"a",  "e",  "i",  "o",  "u",  "qu", "ch", "gh", "gli", "gn", "sc", "ia", "io",
                                     "ui", "ua", "ma", "ne", "ri", "to", "lu", "ce", "gi",  "za", "st", "pr"};
    // 20000 random words of 1 to 4 syllables plus an ending; seed 11 keeps the runs repeatable.
    for (int i = 0; i < 20000; ++i) {
        std::string word;
        for (int s = 1 + int(random.bounded(4)); s > 0; --s)
            word += syllables[random.bounded(int(std::size(syllables)))];
        word += endings[random.bounded(int(std::size(endings)))];
        check(word);
    }
    QVERIFY(checked > 100000);
}

void TestSearch::extendedScan() {
    // The extended rule runs in the same scan; the archive functions keep the specified rule unless
    // told otherwise.
    const QString path = m_dir.filePath("2024.art");
    QByteArray bytes;
    bytes += testcards::rawCard(kArticolo, {field("Titolo", u"Il caffè sospeso"_qs)});
    bytes += testcards::rawCard(kArticolo, {field("Titolo", u"Caffe e governo"_qs)});
    bytes += testcards::rawCard(kArticolo, {field("Titolo", u"Il tè"_qs)});
    QVERIFY(writeFile(path, bytes));
    std::vector<FoundCard> found;
    // With the extended rule both "Caffe e governo" and "Il caffè sospeso" hit, in listing-line
    // order, card 2 first.
    QVERIFY(searchArchive(path, kTrovaBibliografie, {"caffe"}, SearchRule::Extended, found));
    QCOMPARE(numbersOf(found), (QList<qint64>{2, 1}));
    // Without a rule the specified one applies: only card 2 holds "caffe" with plain letters.
    QCOMPARE(numbersOf(foundIn(path, kTrovaBibliografie, {"caffe"})), QList<qint64>{2});
    // filledBoxes counts boxes with a criterion: under the extended rule the exclusion-only box
    // and the blank box are empty, leaving 1; under the specified rule only the blank box is,
    // leaving 2.
    QCOMPARE(filledBoxes(kTrovaBibliografie, {"-caffe", " ", "x"}, SearchRule::Extended), 1);
    QCOMPARE(filledBoxes(kTrovaBibliografie, {"-caffe", " ", "x"}, SearchRule::Specified), 2);
}

void TestSearch::hitExcerpts_data() {
    QTest::addColumn<bool>("extended");
    QTest::addColumn<Boxes>("boxes");
    QTest::addColumn<QString>("excerpt");
    // The hit is shown in square brackets within the field's text; under the specified rule the
    // brackets hold the card's own spelling, Draghi, not the key as typed.
    QTest::newRow("specified: the key as typed")
        << false << Boxes{{"txtTesto", "DRAGHI"}} << u"Il governo [Draghi] e l’economia."_qs;
    QTest::newRow("extended: the word form")
        << true << Boxes{{"txtTesto", "governi"}} << u"Il [governo] Draghi e l’economia."_qs;
    // With both the title, which the listing line shows, and the text keyed, the excerpt comes
    // from the text.
    QTest::newRow("a field the line does not show comes first")
        << true << Boxes{{"txtTitolo", "caffe"}, {"txtTesto", "economia"}} << u"Il governo Draghi e l’[economia]."_qs;
    QTest::newRow("a field the line shows when no other has a key")
        << true << Boxes{{"txtTitolo", "caffe"}} << u"Il [caffè] sospeso"_qs;
    QTest::newRow("no box") << true << Boxes{} << QString();
    // The synthesis holds 80 a's, "mezzo", CR LF and 80 b's; the excerpt keeps 57 a's before the
    // hit and 55 b's after it, marks each cut with an ellipsis and shows CR LF as one blank.
    QTest::newRow("long field cut around the hit, line breaks as one blank")
        << false << Boxes{{"txtSintesi", "mezzo"}}
        << u"\u2026"_qs + QString(57, u'a') + u"[mezzo]"_qs + u" "_qs + QString(55, u'b') + u"\u2026"_qs;
}

void TestSearch::hitExcerpts() {
    QFETCH(bool, extended);
    QFETCH(Boxes, boxes);
    QFETCH(QString, excerpt);
    const QByteArray card = testcards::rawCard(
        kArticolo, {field("Titolo", u"Il caffè sospeso"_qs), field("Testo", u"Il governo Draghi e l’economia."_qs),
                    rawField("Sintesi", QByteArray(80, 'a') + "mezzo\r\n" + QByteArray(80, 'b'))});
    // The same card serves every row; only the keyed boxes and the rule change.
    const HitExcerpts excerpts(kTrovaBibliografie, boxTexts(kTrovaBibliografie, boxes),
                               extended ? SearchRule::Extended : SearchRule::Specified);
    QCOMPARE(excerpts.of(card.constData()), excerpt);
}

void TestSearch::yearArchives() {
    QTemporaryDir dir;
    // Only names of four digits and a lower-case .art count, returned in ascending order:
    // 12345.art, 2020.ART, 2021.art.bak and Autori.pro are left out.
    for (const char* name : {"2025.art", "2019.art", "Autori.pro", "12345.art", "2020.ART", "2021.art.bak"})
        QVERIFY(writeFile(dir.filePath(name), {}));
    QVERIFY(QDir(dir.path()).mkdir("2018.art")); // named like a year: the search tells what it is
    QCOMPARE(yearArchivesIn(dir.path()), (QList<int>{2018, 2019, 2025}));
}

void TestSearch::listingLines_data() {
    QTest::addColumn<int>("archive");
    QTest::addColumn<RawCard>("card");
    QTest::addColumn<QString>("line");

    // Bibliography lines: title padded to 50 characters, then Data 10 wide, Autore 30 wide and
    // Testata unpadded, each label led by two blanks.
    const QString blank50(50, u' ');
    QTest::newRow("short title padded") << 0
                                        << RawCard{field("Titolo", u"Il Gattop"_qs), field("DataPub", u"01/02/2003"_qs),
                                                   field("Autore", u"Tomasi"_qs), field("Testata", u"La Stampa"_qs)}
                                        << u"Il Gattop"_qs + QString(41, u' ') +
                                               u"  Data: 01/02/2003  Autore: Tomasi"_qs + QString(24, u' ') +
                                               u"  Testata: La Stampa"_qs;
    QTest::newRow("long title cut") << 0 << RawCard{field("Titolo", QString(50, u'x') + u"0123456789"_qs)}
                                    << QString(50, u'x') + u"  Data: "_qs + QString(10, u' ') + u"  Autore: "_qs +
                                           QString(30, u' ') + u"  Testata: "_qs;
    QTest::newRow("empty card") << 0 << RawCard{}
                                << blank50 + u"  Data: "_qs + QString(10, u' ') + u"  Autore: "_qs + QString(30, u' ') +
                                       u"  Testata: "_qs;
    // Fields are trimmed at both ends (tabs too), inner blanks stay, and the last column gets no
    // trailing padding.
    QTest::newRow("trimmed, inner blanks kept, last column not padded")
        << 0
        << RawCard{field("Titolo", u" \t Due  parole\t "_qs), field("Autore", u"  Niccolò "_qs),
                   field("Testata", u"  Il  Foglio   "_qs)}
        << u"Due  parole"_qs + QString(39, u' ') + u"  Data: "_qs + QString(10, u' ') + u"  Autore: Niccolò"_qs +
               QString(23, u' ') + u"  Testata: Il  Foglio"_qs;
    // 251 T's are cut to the 50-wide title column, and the date's eleventh byte X to the date's
    // 10.
    QTest::newRow("field without zero byte cut to the column")
        << 0 << RawCard{rawField("Titolo", QByteArray(251, 'T')), rawField("DataPub", "31/12/2020X")}
        << QString(50, u'T') + u"  Data: 31/12/2020  Autore: "_qs + QString(30, u' ') + u"  Testata: "_qs;
    QTest::newRow("leftovers not shown") << 0 << RawCard{rawField("Testata", QByteArray("Oggi\0Domani", 11))}
                                         << blank50 + u"  Data: "_qs + QString(10, u' ') + u"  Autore: "_qs +
                                                QString(30, u' ') + u"  Testata: Oggi"_qs;
    // Author lines: name, Nazione and Periodo each padded to 30 characters, Corrente last and
    // trimmed.
    QTest::newRow("author") << 1
                            << RawCard{field("Autore", u"Dante Alighieri"_qs), field("Nazione", u"Italia"_qs),
                                       field("Periodo", u"Medioevo"_qs), field("Corrente", u"Dolce stil novo "_qs)}
                            << u"Dante Alighieri"_qs + QString(15, u' ') + u"  Nazione: Italia"_qs + QString(24, u' ') +
                                   u"  Periodo: Medioevo"_qs + QString(22, u' ') + u"  Corrente: Dolce stil novo"_qs;
    // Source lines: name 30, Tipo 25, the publisher 25 with no label, Direttore 30, then "Tel."
    // last.
    QTest::newRow("source") << 2
                            << RawCard{field("Testata", u"Corriere"_qs), field("Tipologia", u"Quotidiano"_qs),
                                       field("Casa", u"RCS"_qs), field("Direttore", u"Fontana"_qs),
                                       field("Telefono", u"02 6339"_qs)}
                            << u"Corriere"_qs + QString(22, u' ') + u"  Tipo: Quotidiano"_qs + QString(15, u' ') +
                                   u"  RCS"_qs + QString(22, u' ') + u"  Direttore: Fontana"_qs + QString(23, u' ') +
                                   u"  Tel. 02 6339"_qs;
}

void TestSearch::listingLines() {
    QFETCH(int, archive);
    QFETCH(RawCard, card);
    QFETCH(QString, line);
    const SearchTable& table = tableOf(archive);
    const QByteArray bytes = testcards::rawCard(*table.layout, card);
    QCOMPARE(listingLine(table, bytes.constData()), line);
    // For bibliographies the Data label must always start at 50, right after the 50-wide title
    // column.
    if (archive == 0)
        QCOMPARE(line.indexOf(u"  Data: "_qs), 50);
}

void TestSearch::listingOrder_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order"); // sign of compareListing(a, b)

    // Comparison folds a-z to capitals, then compares character codes: Z (90) sorts before _ (95),
    // a blank (32) before letters, È (200) before è (232), and accented letters after Z.
    QTest::newRow("first difference decides") << "abc"
                                              << "abd" << -1;
    QTest::newRow("a-z folded") << "rossi"
                                << "ROSSI" << 0;
    QTest::newRow("folding ignores case then decides") << "Rossi b"
                                                       << "ROSSI A" << 1;
    QTest::newRow("prefix first") << "Ross"
                                  << "rossi" << -1;
    QTest::newRow("blank before letters") << "Ro ssi"
                                          << "Ross" << -1;
    QTest::newRow("folded to capitals: letter before underscore") << "az"
                                                                  << "a_" << -1;
    QTest::newRow("folded to capitals: capital before underscore") << "aZ"
                                                                   << "a_" << -1;
    QTest::newRow("accented capital not folded") << u"È"_qs << u"è"_qs << -1;
    QTest::newRow("accented after plain letters") << "zeta" << u"Èra"_qs << -1;
    QTest::newRow("equal") << ""
                           << "" << 0;
}

void TestSearch::listingOrder() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    // sign reduces the comparison to -1, 0 or 1; each row is checked both ways round, and
    // listingLess must be the strict order, false for equal lines.
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    QCOMPARE(sign(compareListing(a, b)), order);
    QCOMPARE(sign(compareListing(b, a)), -order);
    QCOMPARE(listingLess(a, b), order < 0);
}

void TestSearch::sortKeepsFileOrderOfEqualLines() {
    // Hundreds of cards whose lines are equal up to A-Z case, in four groups shuffled through the file:
    // each group comes out whole, in file order. (A sort that does not keep the order of equal items
    // still keeps it for a handful of them, so a few cards would prove nothing.)
    const QList<QString> groups{"Bianchi", "ross", "rossi", "Verdi Anna"}; // in listing order
    QRandomGenerator random(7);
    std::vector<FoundCard> found;
    QList<QList<qint64>> expected(groups.size());
    for (qint64 number = 1; number <= 600; ++number) {
        // Each line takes a random group and flips the case of each letter at random, so lines of
        // a group compare equal under A-Z folding while differing as strings.
        const int g = int(random.bounded(groups.size()));
        QString line = groups[g];
        for (QChar& c : line)
            if (random.bounded(2) == 0)
                c = c.isUpper() ? c.toLower() : c.toUpper();
        found.push_back({line, number});
        expected[g].append(number);
    }
    sortListing(found);
    // expected holds each group's numbers in ascending file order; joined in group order they give
    // the only result a stable sort can produce.
    QList<qint64> order;
    for (const QList<qint64>& group : expected)
        order += group;
    QCOMPARE(numbersOf(found), order);
}

void TestSearch::scanFindsCardsAcrossBlocks() {
    // Enough cards for several read blocks; the key sits in cards at the ends of blocks and of the file.
    const QString path = m_dir.filePath("2020.art");
    const QList<qint64> marked{1, 131, 132, 133, 262, 263, 264, 400};
    QByteArray bytes;
    for (qint64 n = 1; n <= 400; ++n) {
        // Titles are zero-padded to three digits so that listing-line order equals number order.
        RawCard fields{field("Titolo", QStringLiteral("Articolo %1").arg(n, 3, 10, QLatin1Char('0')))};
        // Marked cards hold Mazzini right after 4990 dots; every other card holds it after a zero
        // byte, as leftovers, so only the marked cards may be found.
        if (marked.contains(n))
            fields.append(rawField("Testo", QByteArray(4990, '.') + "Mazzini"));
        else
            fields.append(rawField("Testo", QByteArray(4980, '.') + QByteArray("\0Mazzini", 8)));
        bytes += testcards::rawCard(kArticolo, fields);
    }
    QVERIFY(writeFile(path, bytes));

    // The key goes in box 6, the text; MAZZINI folds to the stored Mazzini.
    QCOMPARE(numbersOf(foundIn(path, kTrovaBibliografie, {"", "", "", "", "", "", "MAZZINI"})), marked);

    // sorted with no key lists every card, first and last included.
    const std::vector<FoundCard> all = foundIn(path, kTrovaBibliografie, {}, true);
    QCOMPARE(all.size(), size_t(400));
    QCOMPARE(all.front().number, 1);
    QVERIFY(all.front().line.startsWith(u"Articolo 001 "_qs));
    QCOMPARE(all.back().number, 400);
    QVERIFY(all.back().line.startsWith(u"Articolo 400 "_qs));
}

void TestSearch::scanIgnoresIncompleteTail() {
    const QString path = m_dir.filePath("Autori.pro");
    QByteArray bytes =
        testcards::rawCard(kAutore, {field("Autore", u"Verga"_qs), field("Biografia", u"Nato a Catania"_qs)});
    bytes += testcards::rawCard(kAutore, {field("Autore", u"Verga Giovanni"_qs)});
    // The start of a third card, its name field whole.
    bytes +=
        testcards::rawCard(kAutore, {field("Autore", u"Verga tronco"_qs), field("Biografia", u"Catania"_qs)}).left(600);
    QVERIFY(writeFile(path, bytes));

    // The partial third card is never listed, though its name field also holds "Verga".
    const std::vector<FoundCard> found = foundIn(path, kTrovaAutori, {"verga"}, true);
    QCOMPARE(numbersOf(found), (QList<qint64>{1, 2}));
    QVERIFY(found[0].line.startsWith(u"Verga   "_qs));
    // A key in the sixth box finds a single card.
    QVERIFY(foundIn(path, kTrovaAutori, {"", "", "", "", "", "catania"}).size() == 1);
    // The size stays as written: the scan neither cuts the partial card off nor pads it to a whole
    // card.
    QCOMPARE(QFileInfo(path).size(), bytes.size()); // only read
}

void TestSearch::splitScanOfShortenedArchive() {
    // Another workstation shortens the archive while its two halves are read at once, to a piece of a
    // card in the first half's second block: the unbroken stretch ends at the shortened file's last
    // whole card, whatever the second half read, and the first half saw every card up to it in order.
    const QString path = m_dir.filePath("2021.art");
    // perBlock is how many whole cards fit in 1 MiB, the block size this test assumes; six blocks
    // give each half three.
    const qint64 perBlock = (1 << 20) / kArticolo.size;
    const qint64 cards = 6 * perBlock;
    QByteArray bytes;
    for (qint64 n = 1; n <= cards; ++n)
        bytes += testcards::rawCard(kArticolo, {field("Titolo", QStringLiteral("Articolo %1").arg(n))});
    QVERIFY(writeFile(path, bytes));
    // keep is one and a half blocks of cards, so the cut falls in the first half's second block;
    // the 100 extra bytes leave a piece of card after the last whole one.
    const qint64 keep = perBlock + perBlock / 2;

    std::vector<QList<qint64>> seen(2);
    qint64 lastCard = -1;
    QString error;
    // Two parts, each given its own visitor by the factory; lastCard receives the number ending
    // the unbroken stretch of whole cards.
    const bool read = scanCardsInParts(
        path, kArticolo, 2,
        [&](int part) -> CardVisitor {
            return [&, part](const char* card, qint64 number) {
                // Part 0 shortens the file while visiting its first card, so the cut happens in
                // the middle of the scan.
                if (part == 0 && number == 1)
                    QFile::resize(path, keep * kArticolo.size + 100);
                // A card counts as seen only if its title carries its own number, so a misplaced
                // or torn read is never counted.
                if (fieldText(card, testcards::fieldOf(kArticolo, u"Titolo"_qs)) ==
                    QStringLiteral("Articolo %1").arg(number))
                    seen[size_t(part)].append(number);
            };
        },
        &lastCard, OpenMode::ReadExisting, &error);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(lastCard, keep);
    QList<qint64> expected;
    for (qint64 n = 1; n <= keep; ++n)
        expected.append(n);
    QCOMPARE(seen[0], expected);
    // Whatever part 1 read before the cut, it reports only cards from the second half.
    for (qint64 n : seen[1])
        QVERIFY(n > cards / 2);
}

void TestSearch::scanOfMissingArchiveCreatesIt() {
    // A scan with CreateMissing creates an absent archive, empty.
    const QString path = m_dir.filePath("Testate.pro");
    QVERIFY(foundIn(path, kTrovaTestate, {}).empty());
    QVERIFY(QFileInfo(path).isFile());
    QCOMPARE(QFileInfo(path).size(), 0);

    // A key no card can hold still opens (and so makes) the archive, as any search does.
    const QString other = m_dir.filePath("1999.art");
    QVERIFY(foundIn(other, kTrovaBibliografie, {u"Łódź"_qs}).empty());
    QVERIFY(QFileInfo(other).isFile());
}

void TestSearch::scanFailures_data() {
    QTest::addColumn<QString>("where");
    QTest::newRow("folder in place of the file") << "folder";
    QTest::newRow("path under a regular file") << "file/Autori.pro";
}

void TestSearch::scanFailures() {
    QFETCH(QString, where);
    // Both setups are made for every row; mkpath and writeFile succeed again on the second row.
    QVERIFY(QDir(m_dir.path()).mkpath("folder"));
    QVERIFY(writeFile(m_dir.filePath("file"), "not a folder"));
    const QString path = m_dir.filePath(where);
    // Opening fails for a folder in the file's place and for a path through a regular file,
    // whether or not the key can be stored, and readCardAt fails too.
    QCOMPARE(foundIn(path, kTrovaAutori, {}).front().number, -1);
    QCOMPARE(foundIn(path, kTrovaAutori, {u"ā"_qs}).front().number, -1);
    QVERIFY(!readsCard(path, kAutore, 1));
    // Neither the folder nor the 12-byte file is changed by the failed attempts.
    QVERIFY(QFileInfo(m_dir.filePath("folder")).isDir());
    QCOMPARE(QFileInfo(m_dir.filePath("file")).size(), 12);
}

void TestSearch::findInList_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("lastKey");
    QTest::addColumn<int>("result");

    // Lines are searched as whole text, labels included, with only A-Z folded; selected is the
    // current row, lastKey the key of the previous find, result the row to select.
    const QStringList lines{"Bianchi  Data: 1", "Rossi Mario  Data: 2", "Verdi  Data: 3", "rossi luca  Data: 4"};
    // A key different from lastKey searches from the first line down, ignoring the selection.
    QTest::newRow("new key from the first line, whatever is selected") << lines << 3 << "ROSSI"
                                                                       << "" << 1;
    QTest::newRow("new key held by the first line") << lines << 2 << "bianchi"
                                                    << "rossi" << 0;
    QTest::newRow("same key continues after the selection") << lines << 1 << "Rossi"
                                                            << "rossi" << 3;
    QTest::newRow("same key wraps round") << lines << 3 << "rossi"
                                          << "rossi" << 1;
    QTest::newRow("same key after a clicked line") << lines << 2 << "rossi"
                                                   << "rossi" << 3;
    // When only the selected line holds the key, the search wraps round to it and it stays
    // selected.
    QTest::newRow("only the selected line holds it") << lines << 2 << "verdi"
                                                     << "verdi" << 2;
    QTest::newRow("label held by every line") << lines << 0 << "data"
                                              << "data" << 1;
    QTest::newRow("not found: selection stays") << lines << 2 << "gialli"
                                                << "" << 2;
    QTest::newRow("not found, nothing selected: first line") << lines << -1 << "gialli"
                                                             << "" << 0;
    QTest::newRow("nothing selected, same key: starts after the first line") << lines << -1 << "rossi"
                                                                             << "rossi" << 1;
    // An empty key finds nothing and keeps the selection, but a single blank is a real key and
    // hits the first line.
    QTest::newRow("empty key finds nothing") << lines << 2 << ""
                                             << "" << 2;
    QTest::newRow("a blank is a key") << lines << 2 << " "
                                      << "" << 0;
    QTest::newRow("spaces kept") << lines << 0 << "rossi "
                                 << "" << 1;
    QTest::newRow("inner blanks kept") << lines << 0 << "verdi  d"
                                       << "" << 2;
    QTest::newRow("inner blanks kept, no such run") << lines << 0 << "verdi d"
                                                    << "" << 0;
    QTest::newRow("accented capital not folded")
        << QStringList{u"PERCHÈ"_qs, u"perché"_qs, u"perchè"_qs} << 0 << u"perchè"_qs << "" << 2;
    // An empty list gives -1.
    QTest::newRow("empty list") << QStringList{} << -1 << "rossi"
                                << "" << -1;
}

void TestSearch::findInList() {
    QFETCH(QStringList, lines);
    QFETCH(int, selected);
    QFETCH(QString, typed);
    QFETCH(QString, lastKey);
    QFETCH(int, result);
    QCOMPARE(::findInList(lines, selected, typed, lastKey), result);
}

void TestSearch::readCardAtNumber() {
    const QString path = m_dir.filePath("Testate.pro");
    QByteArray bytes;
    for (int n = 1; n <= 3; ++n)
        bytes += testcards::rawCard(kTestata, {field("Testata", QStringLiteral("Testata %1").arg(n))});
    // The four-byte tail is no whole card.
    QVERIFY(writeFile(path, bytes + "tail"));
    QByteArray second;
    QVERIFY(readsCard(path, kTestata, 2, &second));
    // Cards are numbered from 1, so card 2 is the bytes from kTestataSize to twice that.
    QCOMPARE(second, bytes.mid(kTestataSize, kTestataSize));
    QCOMPARE(fieldText(second, kTestataFields[0]), QStringLiteral("Testata 2"));
    // Card 0 and card 4, which only the partial tail would reach, both fail.
    QVERIFY(!readsCard(path, kTestata, 0));
    QVERIFY(!readsCard(path, kTestata, 4));
}

QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
