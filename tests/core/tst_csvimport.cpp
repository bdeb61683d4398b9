// Cards from a CSV file: the header read against the card fields, each row made into the card it
// becomes, and the notes of the check (fields cut, characters Windows-1252 lacks, cards already there,
// rows that stop the import), on all three archives. Then the import itself: all rows or none.
#include "core/cardexport.h"
#include "core/csvimport.h"
#include "core/recordfile.h"
#include "support/cards.h"
#include "support/testfiles.h"

#include <QTemporaryDir>
#include <QTest>

using csvimport::Note;
using testcards::rawCard;

namespace {

// Maps the archive name in a data row to its layout; any name other than articoli and autori gives
// kTestata.
const CardLayout& layoutNamed(const QString& name) {
    return name == QLatin1String("articoli") ? kArticolo : name == QLatin1String("autori") ? kAutore : kTestata;
}

// The names must stay in the order of the Note::Kind enumerators, because the kind is used
// directly as the index. A new kind needs its name added here at the same position.
const char* kindName(Note::Kind kind) {
    static const char* const kNames[] = {"NoHeader",   "UnknownColumn", "RepeatedColumn", "NamelessColumn",
                                         "FieldCount", "QuoteInField",  "TextAfterQuote", "UnclosedQuote",
                                         "Cut",        "Replaced",      "TwinInArchive",  "TwinInFile"};
    return kNames[kind];
}

// A note in one line: "row kind field count text", the empty parts left out.
QString noteLine(const Note& n) {
    // The row and the kind always come first. The field is left out when null, the count when zero
    // and the text when empty, so a Cut note on row 2 reads "2 Cut Titolo 253".
    QStringList parts{QString::number(n.row), QLatin1String(kindName(n.kind))};
    if (n.field)
        parts << QLatin1String(n.field->name);
    if (n.count)
        parts << QString::number(n.count);
    if (!n.text.isEmpty())
        parts << n.text;
    return parts.join(QLatin1Char(' '));
}

// A card's fields that are not empty, as "Name=bytes" with the bytes escaped: what a failure shows.
QString cardText(const CardLayout& layout, const QByteArray& card) {
    QStringList fields;
    for (const FieldSpec& f : layout.fields) {
        // For each field, the bytes up to the stored length are shown percent-encoded with spaces
        // kept. A field whose bytes after that length are not all zero gets its own entry, so
        // stale bytes show up in the failure message even when the texts match.
        const QByteArray bytes = card.mid(f.offset, f.width);
        const QByteArray stored = bytes.left(qsizetype(storedLength(bytes.constData(), f.width)));
        if (!stored.isEmpty())
            fields << QStringLiteral("%1=%2").arg(QLatin1String(f.name),
                                                  QString::fromLatin1(stored.toPercentEncoding(" ")));
        if (bytes.mid(stored.size()).count('\0') != bytes.size() - stored.size())
            fields << QStringLiteral("%1: bytes after the zero").arg(QLatin1String(f.name));
    }
    return fields.join(QStringLiteral(", "));
}

} // namespace

class TestCsvImport : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs init before every test function and before each data row. So every row gets a
    // new empty directory, and an archive written for one row cannot leak into the next; the old
    // directory is removed when the pointer is replaced.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // Each case: a CSV file, the cards already in the archive, the cards its rows become and the notes.
    void rowsToCards_data() {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QByteArrayList>("existing");
        QTest::addColumn<QByteArrayList>("cards");
        QTest::addColumn<QStringList>("notes");
        // utf8 is the expected readAsUtf8, that is, whether the import read the file as UTF-8
        // rather than as Windows-1252.
        QTest::addColumn<bool>("utf8");
        using B = QByteArrayList;
        using N = QStringList;
        // 250 bytes is the most Titolo keeps, as the exact-fit row shows by giving no Cut note.
        const QByteArray a250(250, 'a');

        QTest::newRow("the export's header, every field")
            << "articoli"
            << QByteArray("Numero,Titolo,DataPub,Genere,Autore,Testata,NumTestata,Testo,Sintesi,Valutazione,Sito,"
                          "Note,File01,File02,File03,Desc01,Desc02,Desc03\r\n"
                          "7,T,01/02/2024,G,A,S,N,X,Si,V,http://s.it,No,f1,f2,f3,d1,d2,d3\r\n")
            << B{}
            << B{rawCard(kArticolo, {{"Titolo", "T"},
                                     {"DataPub", "01/02/2024"},
                                     {"Genere", "G"},
                                     {"Autore", "A"},
                                     {"Testata", "S"},
                                     {"NumTestata", "N"},
                                     {"Testo", "X"},
                                     {"Sintesi", "Si"},
                                     {"Valutazione", "V"},
                                     {"Sito", "http://s.it"},
                                     {"Note", "No"},
                                     {"File01", "f1"},
                                     {"File02", "f2"},
                                     {"File03", "f3"},
                                     {"Desc01", "d1"},
                                     {"Desc02", "d2"},
                                     {"Desc03", "d3"}})}
            << N{} << true;
        // Titolo gets 253 bytes and keeps 250, and DataPub gets 13 and keeps 10 (width 11 less the
        // zero). The note's count is the length of the cell, not the number of bytes dropped.
        QTest::newRow("too-long field cut to its width")
            << "articoli" << QByteArray("Titolo,DataPub\r\n" + a250 + "xyz,01/02/2024123\r\n") << B{}
            << B{rawCard(kArticolo, {{"Titolo", a250}, {"DataPub", "01/02/2024"}})}
            << N{"2 Cut Titolo 253", "2 Cut DataPub 13"} << true;
        QTest::newRow("text that fills its width exactly")
            << "articoli" << QByteArray("Titolo\r\n" + a250 + "\r\n") << B{}
            << B{rawCard(kArticolo, {{"Titolo", a250}})} << N{} << true;
        // The cell is 4999 b, a line break and z. Stored as CR LF that is 4999 + 2 + 1 = 5002
        // bytes, the note's count, and the cut drops the whole CR LF so only the 4999 b remain.
        QTest::newRow("memo cut, never half a line break")
            << "autori" << QByteArray("Biografia\r\n\"" + QByteArray(4999, 'b') + "\nz\"\r\n") << B{}
            << B{rawCard(kAutore, {{"Biografia", QByteArray(4999, 'b')}})} << N{"2 Cut Biografia 5002"} << true;
        // The three '?' in the Testata card come from two distinct characters, each listed once in
        // the note's text. Direttore keeps its accented letter and the euro, which the page has,
        // so it gets no note.
        QTest::newRow("characters outside Windows-1252 written ?")
            << "testate"
            << QByteArray("Testata,Direttore\r\n\xCE\xA9mega \xF0\x9F\x98\x80 \xCE\xA9,Citt\xC3\xA0 \xE2\x82\xAC\r\n")
            << B{} << B{rawCard(kTestata, {{"Testata", "?mega ? ?"}, {"Direttore", "Citt\xE0 \x80"}})}
            << N{QStringLiteral("2 Replaced Testata Ω😀")} << true;
        // Unlike cp1252::fromUnicode, which writes a for ā, the import writes '?' and reports the
        // character in a Replaced note.
        QTest::newRow("a letter with a close equivalent is still ?")
            << "autori" << QByteArray("Autore\r\nM\xC4\x81ria\r\n") << B{} << B{rawCard(kAutore, {{"Autore", "M?ria"}})}
            << N{QStringLiteral("2 Replaced Autore ā")} << true;
        // Unknown names are reported on row 1, the header, spelled as written, and no row becomes
        // a card.
        QTest::newRow("unknown columns refused by name")
            << "articoli" << QByteArray("Titolo,Pippo,Testo,pluto\r\nUno,x,y,z\r\n") << B{} << B{}
            << N{"1 UnknownColumn Pippo", "1 UnknownColumn pluto"} << true;
        QTest::newRow("a field of another archive is unknown")
            << "autori" << QByteArray("Autore,Titolo\r\nVerga,I Malavoglia\r\n") << B{} << B{}
            << N{"1 UnknownColumn Titolo"} << true;
        // An empty header cell is reported by its position, counted from 1. titolo repeats Titolo
        // regardless of case, and the note gives the field's own spelling.
        QTest::newRow("repeated and nameless columns")
            << "articoli" << QByteArray("Titolo,,titolo\r\nUno,x,y\r\n") << B{} << B{}
            << N{"1 NamelessColumn 2", "1 RepeatedColumn Titolo"} << true;
        QTest::newRow("quotes inside a field")
            << "articoli" << QByteArray("Titolo,Sintesi\r\n\"Il \"\"caff\xC3\xA8\"\" sospeso\",\"a, b\"\r\n") << B{}
            << B{rawCard(kArticolo, {{"Titolo", "Il \"caff\xE8\" sospeso"}, {"Sintesi", "a, b"}})} << N{} << true;
        // Inside a quoted field, CR LF, a lone LF and a lone CR all become CR LF.
        QTest::newRow("CR LF, LF and CR inside fields stored as CR LF")
            << "articoli" << QByteArray("Testo,Note\r\n\"uno\r\ndue\nTre\rquattro\",\"a\nb\"\r\n") << B{}
            << B{rawCard(kArticolo, {{"Testo", "uno\r\ndue\r\nTre\r\nquattro"}, {"Note", "a\r\nb"}})} << N{} << true;
        // A record may end with LF or CR alone, and the last record needs no line end at all.
        QTest::newRow("records ended by LF and by CR")
            << "autori" << QByteArray("Autore,Nazione\nVerga,Italia\rPirandello,Italia") << B{}
            << B{rawCard(kAutore, {{"Autore", "Verga"}, {"Nazione", "Italia"}}),
                 rawCard(kAutore, {{"Autore", "Pirandello"}, {"Nazione", "Italia"}})}
            << N{} << true;
        // The byte order mark is not read as part of the first column name.
        QTest::newRow("UTF-8 BOM skipped") << "autori"
                                           << QByteArray("\xEF\xBB\xBF"
                                                         "Autore\r\nCitt\xC3\xA0\r\n")
                                           << B{} << B{rawCard(kAutore, {{"Autore", "Citt\xE0"}})} << N{} << true;
        // The cells are not valid UTF-8, so readAsUtf8 is false and every byte, the undefined 0x81
        // included, is stored unchanged.
        QTest::newRow("Windows-1252 when not UTF-8")
            << "testate" << QByteArray("Testata,Casa\r\nCitt\xE0 \x80,\x93Mondo\x94 \x81\r\n") << B{}
            << B{rawCard(kTestata, {{"Testata", "Citt\xE0 \x80"}, {"Casa", "\x93Mondo\x94 \x81"}})} << N{} << false;
        // A Numero column is accepted, but its value, empty or not, is dropped from the card.
        QTest::newRow("Numero ignored") << "autori" << QByteArray("Autore,Numero\r\nVerga,57\r\nDeledda,\r\n") << B{}
                                        << B{rawCard(kAutore, {{"Autore", "Verga"}}),
                                             rawCard(kAutore, {{"Autore", "Deledda"}})}
                                        << N{} << true;
        // Names match regardless of case and of spaces around them ("numero " and " collaboratori"
        // included), and columns may come in any order.
        QTest::newRow("header in any case and order")
            << "testate" << QByteArray("tElEfOnO,TESTATA,numero , collaboratori\r\n06 1234,La Stampa,1,\"a\nb\"\r\n")
            << B{}
            << B{rawCard(kTestata, {{"Testata", "La Stampa"}, {"Telefono", "06 1234"}, {"Collaboratori", "a\r\nb"}})}
            << N{} << true;
        // The first apostrophe is taken off only when what follows, past any further apostrophes,
        // is =, +, -, @ or a tab. So ''=y loses one apostrophe and 'plain keeps its own.
        QTest::newRow("the export's apostrophe before a formula start taken off")
            << "autori"
            << QByteArray("Autore,Nazione,Periodo,Corrente,Generi,Capolavoro,Giudizio\r\n'=2*21,'+1,'-x,'@A,"
                          "\"'\t\",''=y,'plain\r\n")
            << B{}
            << B{rawCard(kAutore, {{"Autore", "=2*21"},
                                   {"Nazione", "+1"},
                                   {"Periodo", "-x"},
                                   {"Corrente", "@A"},
                                   {"Generi", "\t"},
                                   {"Capolavoro", "'=y"},
                                   {"Giudizio", "'plain"}})}
            << N{} << true;
        // A blank line is skipped and makes no card, while a row of empty cells, or an empty
        // quoted cell, counts as a row and becomes a blank card.
        QTest::newRow("empty fields, blank lines and a missing last line end")
            << "articoli" << QByteArray("Titolo,Autore\r\n\r\n,\r\n\"\",Rossi") << B{}
            << B{blankCard(kArticolo), rawCard(kArticolo, {{"Autore", "Rossi"}})} << N{} << true;
        // Rows whose field count differs from the header's are left out, with a note giving the
        // count found. Rows are numbered from 1, with the header as row 1.
        QTest::newRow("a row with too few or too many fields")
            << "articoli" << QByteArray("Titolo,Autore\r\nUno,Rossi\r\nDue\r\nTre,Bianchi,x\r\n") << B{}
            << B{rawCard(kArticolo, {{"Titolo", "Uno"}, {"Autore", "Rossi"}})} << N{"3 FieldCount 1", "4 FieldCount 3"}
            << true;
        // The offending row gives no card, and the rows after it are still read.
        QTest::newRow("quote inside a field that does not start with one")
            << "autori" << QByteArray("Autore\r\nIl \"caff\xC3\xA8\"\r\nVerga\r\n") << B{}
            << B{rawCard(kAutore, {{"Autore", "Verga"}})} << N{"2 QuoteInField"} << true;
        QTest::newRow("text after the closing quote")
            << "autori" << QByteArray("Autore,Nazione\r\n\"Verga\" x,Italia\r\nDeledda,Italia\r\n") << B{}
            << B{rawCard(kAutore, {{"Autore", "Deledda"}, {"Nazione", "Italia"}})} << N{"2 TextAfterQuote"} << true;
        // The quote that opens on row 3 swallows the rest of the file, so the last line never
        // becomes a row of its own.
        QTest::newRow("a quote that never closes")
            << "autori" << QByteArray("Autore\r\nVerga\r\n\"Deledda\r\nPirandello\r\n") << B{}
            << B{rawCard(kAutore, {{"Autore", "Verga"}})} << N{"3 UnclosedQuote"} << true;
        // An empty file has no header, which is reported on row 1.
        QTest::newRow("an empty file") << "autori" << QByteArray() << B{} << B{} << N{"1 NoHeader"} << true;
        // A header with no rows is no error: no notes and no cards.
        QTest::newRow("a header alone") << "autori" << QByteArray("Autore\r\n") << B{} << B{} << N{} << true;
        // Twins are matched regardless of case and trailing spaces. TwinInArchive gives the
        // archive card numbered from 1 (here the second card), and TwinInFile gives the earlier
        // row. Row 5 matches both, twins still become cards, and the two rows of empty cells are
        // not twins of each other.
        QTest::newRow("duplicates in the archive and in the file")
            << "articoli"
            << QByteArray("Titolo,DataPub,Testata\r\nUno,1/2/2024,Corriere\r\nDue,1/2/2024,Corriere\r\n"
                          "UNO ,1/2/2024,corriere\r\nDUE,1/2/2024,CORRIERE\r\n,,\r\n,,\r\n")
            << B{rawCard(kArticolo, {{"Titolo", "Tre"}}),
                 rawCard(kArticolo, {{"Titolo", "Due"}, {"DataPub", "1/2/2024"}, {"Testata", "Corriere"}})}
            << B{rawCard(kArticolo, {{"Titolo", "Uno"}, {"DataPub", "1/2/2024"}, {"Testata", "Corriere"}}),
                 rawCard(kArticolo, {{"Titolo", "Due"}, {"DataPub", "1/2/2024"}, {"Testata", "Corriere"}}),
                 rawCard(kArticolo, {{"Titolo", "UNO "}, {"DataPub", "1/2/2024"}, {"Testata", "corriere"}}),
                 rawCard(kArticolo, {{"Titolo", "DUE"}, {"DataPub", "1/2/2024"}, {"Testata", "CORRIERE"}}),
                 blankCard(kArticolo),
                 blankCard(kArticolo)}
            << N{"3 TwinInArchive 2", "4 TwinInFile 2", "5 TwinInArchive 2", "5 TwinInFile 3"} << true;
        // For testate, cards with the same Testata in any case are twins even when the other
        // fields differ.
        QTest::newRow("duplicate source by name")
            << "testate" << QByteArray("Testata,Casa\r\nLa Stampa,Uno\r\nla stampa,Due\r\n") << B{}
            << B{rawCard(kTestata, {{"Testata", "La Stampa"}, {"Casa", "Uno"}}),
                 rawCard(kTestata, {{"Testata", "la stampa"}, {"Casa", "Due"}})}
            << N{"3 TwinInFile 2"} << true;
    }
    void rowsToCards() {
        QFETCH(QString, archive);
        QFETCH(QByteArray, csv);
        QFETCH(QByteArrayList, existing);
        QFETCH(QByteArrayList, cards);
        QFETCH(QStringList, notes);
        QFETCH(bool, utf8);
        const CardLayout& layout = layoutNamed(archive);
        const QString path = m_dir->filePath(QStringLiteral("archivio"));
        // With no existing cards no archive file is written, so check runs against a path that
        // does not exist.
        if (!existing.isEmpty())
            QVERIFY(writeFile(path, existing.join()));
        csvimport::Import import(layout);
        QString error;
        // check succeeds for every row here, including files whose notes stop the import; its
        // error text is shown if it fails.
        QVERIFY2(import.check(csv, path, &error), qPrintable(error));
        QStringList found;
        for (const Note& n : import.notes())
            found << noteLine(n);
        QCOMPARE(found, notes);
        QCOMPARE(import.readAsUtf8(), utf8);
        // rows() counts only the rows that became cards, not those dropped with a note.
        QCOMPARE(import.rows(), qint64(cards.size()));
        // The readable comparison runs first so a mismatch names the fields. The byte comparison
        // then also catches what cardText only flags, such as which nonzero bytes lie past the
        // first zero.
        for (qsizetype i = 0; i < cards.size(); ++i)
            QCOMPARE(cardText(layout, import.card(i)), cardText(layout, cards[i]));
        for (qsizetype i = 0; i < cards.size(); ++i)
            QCOMPARE(import.card(i), cards[i]);
        // canWrite must be true exactly when no note stops the import.
        bool stops = false;
        for (const Note& n : import.notes())
            stops = stops || n.stopsImport();
        QCOMPARE(import.canWrite(), !stops);
    }

    // Every text a field can hold comes back from the export's CSV cell as it was: the apostrophe the
    // export puts before a formula start (and before apostrophes that precede one) is the only one taken.
    void exportedCellReadBack_data() {
        QTest::addColumn<QByteArray>("stored");
        for (const char* text :
             {"=A1", "+39 06", "-", "@x", "\t", "\r\nx", "'", "'=A1", "''+1", "'x", "x'=", "''", "plain", "", "'\t"})
            QTest::newRow(text) << QByteArray(text);
    }
    void exportedCellReadBack() {
        QFETCH(QByteArray, stored);
        // The card holds text only in Giudizio, so every other exported cell is empty and the
        // round trip tests just the apostrophe handling of one cell.
        const QByteArray card = rawCard(kAutore, {{"Giudizio", stored}});
        const QByteArray csv = cardexport::csvHeader(kAutore) + cardexport::csvRow(kAutore, card.constData(), 1);
        csvimport::Import import(kAutore);
        // The path names no file, so there is no archive in which to find twins.
        QVERIFY(import.check(csv, m_dir->filePath(QStringLiteral("none"))));
        QVERIFY(import.canWrite());
        QCOMPARE(import.rows(), qint64(1));
        QCOMPARE(import.card(0), card);
    }

    // The rows become cards after those already there, in file order; a file with a row that stops the
    // import writes nothing at all, and the archive is created only by an import that writes.
    void appendAllOrNone() {
        const QString path = m_dir->filePath(QStringLiteral("2024.art"));
        csvimport::Import broken(kArticolo);
        // The third row opens a quote that never closes. check still succeeds and Uno counts as a
        // row, but canWrite is false.
        QVERIFY(broken.check("Titolo\r\nUno\r\n\"Due\r\n", path));
        QVERIFY(!broken.canWrite());
        QCOMPARE(broken.rows(), 1);
        QString error;
        // append refuses, gives an error text and does not create the archive file.
        QVERIFY(!broken.append(path, nullptr, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(path));

        csvimport::Import import(kArticolo);
        QVERIFY(import.check("Titolo\r\nUno\r\nDue\r\n", path));
        qint64 first = 0;
        // first receives the 1-based number of the first appended card: 1 in a new archive, and 3
        // after the two cards the first append wrote.
        QVERIFY(import.append(path, &first, &error));
        QCOMPARE(first, 1);
        // Appending with the same Import again writes the same two cards a second time; its twin
        // notes were made by check while the file did not exist yet.
        QVERIFY(import.append(path, &first, &error));
        QCOMPARE(first, 3);
        const QByteArray one = rawCard(kArticolo, {{"Titolo", "Uno"}});
        const QByteArray two = rawCard(kArticolo, {{"Titolo", "Due"}});
        // The archive holds the cards back to back with no header, so its bytes are the four raw
        // cards in append order.
        QCOMPARE(readFile(path), one + two + one + two);
    }

private:
    // Replaced in init before each test function and each data row.
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestCsvImport)
#include "tst_csvimport.moc"
