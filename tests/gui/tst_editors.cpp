// The editors at work: New, Save and the four moves over archives of different sizes, the bytes a
// saved card leaves on disk, a round trip through each editor, and the failures of a place that
// cannot be written.

#include "editorhelpers.h"

#include "archive/autori.h"
#include "archive/bibliografie.h"
#include "archive/testate.h"

#include <QDir>
#include <QFileInfo>

using namespace editortest;

namespace {

// Author card n as an older copy of the program would have left it: name, a two-line biography,
// a judgement, and leftovers of other texts after the zero bytes.
QByteArray authorCard(int n) {
    // The biography is stored with CRLF line breaks; moves expects the form to show them as "\n".
    QByteArray card = rawCard(kAutore, {{"Autore", "Autore " + QByteArray::number(n)},
                                        {"Biografia", "Nato a Roma\r\nmorto " + QByteArray::number(n)},
                                        {"Giudizio", "Giudizio " + QByteArray::number(n)}});
    // Writes "resto" at byte 40 of the card, after the zero bytes that end the short name. The
    // form must show only "Autore n", so reading a field has to stop at its first zero.
    std::memcpy(card.data() + 40, "resto", 5);
    return card;
}

// Cards are laid back to back. With 0 cards the result is empty, and moves still writes it as an
// empty file.
QByteArray authorArchive(int cards) {
    QByteArray bytes;
    for (int n = 1; n <= cards; ++n)
        bytes += authorCard(n);
    return bytes;
}

// The texts below are compared character for character with the messages the editors show.
const QString kFailure = QStringLiteral("Attenzione: il sistema non permette di accedere all'archivio.\n\r\n\r"
                                        "Accertarsi di possedere i privilegi di scrittura nella cartella di "
                                        "installazione del programma.");
const QString kEmpty = QStringLiteral("L'archivio non contiene nessuna scheda.");
const QString kAdded = QStringLiteral("La scheda corrente è stata inserita in archivio.");
const QString kOverwritten =
    QStringLiteral("Le modifiche apportate alla scheda corrente sono state salvate in archivio.");

} // namespace

class TestEditors : public QObject {
    Q_OBJECT

private slots:
    // The four moves. `label` is the card number the form starts from (0: a card typed on a blank
    // form; otherwise a card recalled with that number); `shows` is the card the form shows after
    // the command (0: the form as it was).
    void moves_data() {
        QTest::addColumn<int>("cards");
        QTest::addColumn<int>("label");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("shows");
        QTest::addColumn<QString>("labelAfter");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("kind");
        // none (−1) means no message is expected. The kinds are stored as int to fit the int
        // column.
        const int none = -1, info = int(MessageKind::Information), error = int(MessageKind::Error);
        // On an empty archive, each move from a blank form reports that the archive holds no
        // cards.
        for (const char* cmd : {"cmdPrimo", "cmdIndietro", "cmdAvanti", "cmdUltimo"})
            QTest::addRow("empty %s", cmd) << 0 << 0 << cmd << 0 << "" << kEmpty << info;
        // With a recalled card 2 on an empty archive, Next clears the number while Previous keeps
        // it; both keep the form text.
        QTest::newRow("empty, recalled 2, next forgets") << 0 << 2 << "cmdAvanti" << 0 << "" << kEmpty << info;
        QTest::newRow("empty, recalled 2, previous") << 0 << 2 << "cmdIndietro" << 0 << "2" << kEmpty << info;
        // On card 1, Previous does nothing at all: no message, even though the archive is empty.
        QTest::newRow("empty, recalled 1, previous") << 0 << 1 << "cmdIndietro" << 0 << "1"
                                                     << "" << none;
        // From a blank form, Next and Previous both land on card 1.
        QTest::newRow("one, blank, next") << 1 << 0 << "cmdAvanti" << 1 << "1"
                                          << "" << none;
        QTest::newRow("one, blank, previous") << 1 << 0 << "cmdIndietro" << 1 << "1"
                                              << "" << none;
        // On the only card, Next and Previous leave the form as it was, with no message.
        QTest::newRow("one, on 1, next") << 1 << 1 << "cmdAvanti" << 0 << "1"
                                         << "" << none;
        QTest::newRow("one, on 1, previous") << 1 << 1 << "cmdIndietro" << 0 << "1"
                                             << "" << none;
        // Last on the last card reloads it: shows is 1, so the fields hold card 1 again.
        QTest::newRow("one, on 1, last") << 1 << 1 << "cmdUltimo" << 1 << "1"
                                         << "" << none;
        // Over five cards, a blank form goes to card 1 with Next, Previous or First, and to card 5
        // with Last.
        QTest::newRow("five, blank, next") << 5 << 0 << "cmdAvanti" << 1 << "1"
                                           << "" << none;
        QTest::newRow("five, blank, previous") << 5 << 0 << "cmdIndietro" << 1 << "1"
                                               << "" << none;
        QTest::newRow("five, blank, first") << 5 << 0 << "cmdPrimo" << 1 << "1"
                                            << "" << none;
        QTest::newRow("five, blank, last") << 5 << 0 << "cmdUltimo" << 5 << "5"
                                           << "" << none;
        QTest::newRow("five, on 3, next") << 5 << 3 << "cmdAvanti" << 4 << "4"
                                          << "" << none;
        QTest::newRow("five, on 3, previous") << 5 << 3 << "cmdIndietro" << 2 << "2"
                                              << "" << none;
        // Next on the last card keeps the form and number, silently.
        QTest::newRow("five, on 5, next") << 5 << 5 << "cmdAvanti" << 0 << "5"
                                          << "" << none;
        QTest::newRow("five, on 5, first") << 5 << 5 << "cmdPrimo" << 1 << "1"
                                           << "" << none;
        QTest::newRow("five, on 1, last") << 5 << 1 << "cmdUltimo" << 5 << "5"
                                          << "" << none;
        // A number beyond the end of the file names no card: a failure, the form stays.
        QTest::newRow("five, on 7, next") << 5 << 7 << "cmdAvanti" << 0 << "7" << kFailure << error;
        QTest::newRow("five, on 7, previous") << 5 << 7 << "cmdIndietro" << 0 << "7" << kFailure << error;
        // Previous from 6 fails instead of showing card 5.
        QTest::newRow("five, on 6, previous") << 5 << 6 << "cmdIndietro" << 0 << "6" << kFailure << error;
    }
    void moves() {
        QFETCH(int, cards);
        QFETCH(int, label);
        QFETCH(QString, command);
        QFETCH(int, shows);
        QFETCH(QString, labelAfter);
        QFETCH(QString, message);
        QFETCH(int, kind);

        ProgramFixture f;
        // With 0 cards, an empty file is written, so it exists but holds no card.
        QVERIFY(writeFile(f.file(QStringLiteral("Autori.pro")), authorArchive(cards)));
        EditorUnderTest e = open(Editor::Autori);
        QString before;
        // Label 0 starts from typed text with no number. Otherwise a card holding only
        // "Richiamato" is shown under the given number, which may lie past the end of the file, as
        // 6 or 7 do.
        if (label == 0) {
            before = QStringLiteral("Digitato");
            typeInto(e.window, e.first, before);
        } else {
            before = QStringLiteral("Richiamato");
            e.window->showCard(rawCard(kAutore, {{"Autore", before.toLatin1()}}), label);
        }
        QCOMPARE(position(e.window), label ? QString::number(label) : QString());

        // click takes a C string, hence the conversion of the command name.
        click(e.window, command.toLatin1().constData());

        QCOMPARE(position(e.window), labelAfter);
        // A shown card must match authorCard(shows) in all three fields, with CRLF read back as
        // "\n".
        if (shows) {
            QCOMPARE(textOf(e.window, e.first), QStringLiteral("Autore %1").arg(shows));
            QCOMPARE(textOf(e.window, QStringLiteral("txtBiografia")),
                     QStringLiteral("Nato a Roma\nmorto %1").arg(shows));
            QCOMPARE(textOf(e.window, QStringLiteral("txtGiudizio")), QStringLiteral("Giudizio %1").arg(shows));
        } else {
            // When no card is shown, the first field still holds the typed or recalled text.
            QCOMPARE(textOf(e.window, e.first), before);
        }
        if (kind < 0) {
            QCOMPARE(f.messages.count(), 0);
        } else {
            QCOMPARE(f.messages.count(), 1);
            QCOMPARE(int(f.messages.last().kind), kind);
            QCOMPARE(f.messages.last().text, message);
        }
        // Moving never writes.
        QCOMPARE(readFile(f.file(QStringLiteral("Autori.pro"))), authorArchive(cards));
    }

    // Save adds a card to a new form and overwrites the shown card; twice in a row adds once.
    void save_data() {
        QTest::addColumn<Editor>("editor");
        QTest::addColumn<int>("cards");
        QTest::addColumn<bool>("shown"); // the form shows the last card rather than a new one
        // Each editor runs with 0, 1 and 5 cards; the "shown" variant needs at least one card,
        // which gives 15 rows.
        for (Editor e : {Editor::Autori, Editor::Testate, Editor::Bibliografie}) {
            const char* name = e == Editor::Autori ? "autori" : e == Editor::Testate ? "testate" : "articoli";
            for (int cards : {0, 1, 5}) {
                QTest::addRow("%s, %d cards, new", name, cards) << e << cards << false;
                if (cards)
                    QTest::addRow("%s, %d cards, shown", name, cards) << e << cards << true;
            }
        }
    }
    void save() {
        QFETCH(Editor, editor);
        QFETCH(int, cards);
        QFETCH(bool, shown);
        ProgramFixture f;
        // The articles editor stores its cards in a year file, 2023.art.
        const CardLayout& layout = editor == Editor::Autori    ? kAutore
                                   : editor == Editor::Testate ? kTestata
                                                               : kArticolo;
        const QString file = editor == Editor::Autori    ? QStringLiteral("Autori.pro")
                             : editor == Editor::Testate ? QStringLiteral("Testate.pro")
                                                         : QStringLiteral("2023.art");
        QByteArray archive;
        // Old cards carry "Vecchia n" in the first field. With 0 cards no file is written at all.
        for (int n = 1; n <= cards; ++n)
            archive += rawCard(layout, {{layout.fields[0].name, "Vecchia " + QByteArray::number(n)}});
        if (cards)
            QVERIFY(writeFile(f.file(file), archive));
        EditorUnderTest e = open(editor);
        // Last brings up the final card, so the save that follows overwrites it.
        if (shown) {
            click(e.window, "cmdUltimo");
            QCOMPARE(position(e.window), QString::number(cards));
        }
        // Cleared first because a shown card already fills the box. The two leading blanks are
        // there to check they survive the save.
        e.window->findChild<QLineEdit*>(e.first)->clear();
        typeInto(e.window, e.first, QStringLiteral("  Nuova"));

        click(e.window, "cmdSalva");
        // A shown card keeps its number; a new card goes after the rest. Five cards give 6 for a
        // new card and 5 for a shown one.
        const int number = shown ? cards : cards + 1;
        QCOMPARE(f.messages.last().kind, MessageKind::Information);
        QCOMPARE(f.messages.last().text, shown ? kOverwritten : kAdded);
        QCOMPARE(position(e.window), QString::number(number));
        QCOMPARE(textOf(e.window, e.first), QStringLiteral("  Nuova")); // the form keeps what it showed

        // A second save overwrites the same card.
        typeInto(e.window, e.first, QStringLiteral("!"));
        click(e.window, "cmdSalva");
        QCOMPARE(f.messages.last().text, kOverwritten);
        QCOMPARE(position(e.window), QString::number(number));

        const QByteArray after = readFile(f.file(file));
        // The file holds max(cards, number) cards: six after a new card over five, five after
        // overwriting card 5.
        QCOMPARE(after.size(), qsizetype(layout.size) * qMax(cards, number));
        // Every card before the saved one is unchanged.
        QCOMPARE(after.left(qsizetype(layout.size) * (number - 1)),
                 archive.left(qsizetype(layout.size) * (number - 1)));
        const QByteArray saved = after.mid(qsizetype(layout.size) * (number - 1), layout.size);
        // "  Nuova!" takes 8 bytes; the next two must be zeros.
        QCOMPARE(saved.left(10), QByteArray("  Nuova!\0\0", 10)); // leading blanks kept
        // One message for the add or first overwrite, and one for the second overwrite.
        QCOMPARE(f.messages.count(), 2);
    }

    // A first field empty or of blanks only stops Save before the file is touched.
    void saveNeedsFirstField_data() {
        QTest::addColumn<Editor>("editor");
        QTest::addColumn<QString>("typed");
        QTest::newRow("autori, empty") << Editor::Autori << "";
        QTest::newRow("testate, blanks") << Editor::Testate << "   ";
        QTest::newRow("articoli, blanks") << Editor::Bibliografie << " ";
    }
    void saveNeedsFirstField() {
        QFETCH(Editor, editor);
        QFETCH(QString, typed);
        ProgramFixture f;
        EditorUnderTest e = open(editor);
        typeInto(e.window, e.first, typed);
        // Fill another field and move the focus away from the first.
        const QString other = e.layout->fields[1].control;
        typeInto(e.window, other, QStringLiteral("altro"));
        click(e.window, "cmdSalva");
        QCOMPARE(f.messages.count(), 1);
        QCOMPARE(f.messages.last().kind, MessageKind::Warning);
        // e.warning is the editor's own text for a missing first field.
        QCOMPARE(f.messages.last().text, e.warning);
        // After the warning, the focus goes back to the first field.
        QCOMPARE(QApplication::focusWidget(), control(e.window, e.first));
        // The fixture held no archive, and the refused save must not create one.
        QVERIFY(!QFileInfo::exists(f.file(e.file)));
        QCOMPARE(position(e.window), QString());
    }

    // New discards the typed card without a question; the web box starts as "https://".
    void newCard() {
        ProgramFixture f;
        EditorUnderTest e = open(Editor::Testate);
        QCOMPARE(textOf(e.window, QStringLiteral("txtSito")), QStringLiteral("https://"));
        typeInto(e.window, QStringLiteral("txtTestata"), QStringLiteral("Il Giornale"));
        typeInto(e.window, QStringLiteral("txtCollaboratori"), QStringLiteral("uno\ndue"));
        // An attachment label is filled too, so New must clear labels as well as boxes.
        e.window->setFieldText(QStringLiteral("lblFile01"), QStringLiteral("allegato.pdf"));
        // Saved first, so the form has a number for New to drop.
        click(e.window, "cmdSalva");
        QCOMPARE(position(e.window), QStringLiteral("1"));
        QLineEdit* sito = e.window->findChild<QLineEdit*>(QStringLiteral("txtSito"));
        sito->clear();
        typeInto(e.window, QStringLiteral("txtSito"), QStringLiteral("www.esempio.it"));

        click(e.window, "cmdNuovo");
        for (const FieldSpec& field : kTestata.fields) {
            const QString expected =
                QLatin1String(field.name) == QLatin1String("Sito") ? QStringLiteral("https://") : QString();
            QCOMPARE(textOf(e.window, QLatin1String(field.control)), expected);
        }
        QCOMPARE(position(e.window), QString());
        QCOMPARE(QApplication::focusWidget(), control(e.window, QStringLiteral("txtTestata")));
        // Only the save's message: New asks nothing, even with unsaved edits.
        QCOMPARE(f.messages.count(), 1); // only the save's
    }

    // The bytes of a saved card, compared with a card built here from the offsets and widths:
    // an accented letter, the euro sign, a character outside Windows-1252, a field at its limit,
    // a memo with line breaks, the web box's default and the zeros after each text.
    void bytesOnDisk() {
        ProgramFixture f;
        EditorUnderTest e = open(Editor::Bibliografie);
        typeInto(e.window, QStringLiteral("txtTitolo"), QStringLiteral("Città è più"));
        // txtDataPub holds at most 10 characters, so the "X" is refused.
        typeInto(e.window, QStringLiteral("txtDataPub"), QStringLiteral("31/12/2023X")); // 11th character refused
        typeInto(e.window, QStringLiteral("txtGenere"), QStringLiteral("Cronaca €"));
        // Neither Ω nor the emoji has a Windows-1252 code; each is written as one "?", giving
        // "?mega ?".
        typeInto(e.window, QStringLiteral("txtAutore"), QStringLiteral("Ωmega \U0001F600")); // no Windows-1252 code
        typeInto(e.window, QStringLiteral("txtTesto"), QStringLiteral("Prima riga\nSeconda riga\n\nQuarta"));
        // setText on a box limited to 250 characters truncates the text, so only the 250 'n' reach
        // the file and "oltre" is lost.
        const QString longNote(250, QLatin1Char('n'));
        e.window->findChild<QLineEdit*>(QStringLiteral("txtNote"))->setText(longNote + QStringLiteral("oltre"));
        e.window->setFieldText(QStringLiteral("lblDesc03"), QStringLiteral("Descrizione"));
        click(e.window, "cmdSalva");
        QCOMPARE(f.messages.last().text, kAdded);

        // Windows-1252 gives à E0, è E8, ù F9 and € 80. Memo line breaks are stored as CRLF. Each
        // text starts at its field offset, with zeros filling the rest of the card.
        const QByteArray expected = cardAt(kArticoloSize, {
                                                              {0, "Citt\xE0 \xE8 pi\xF9"},
                                                              {251, "31/12/2023"},
                                                              {262, "Cronaca \x80"},
                                                              {313, "?mega ?"},
                                                              {446, "Prima riga\r\nSeconda riga\r\n\r\nQuarta"},
                                                              {5949, "https://"},
                                                              {6200, QByteArray(250, 'n')},
                                                              {7706, "Descrizione"},
                                                          });
        const QByteArray disk = readFile(f.file(QStringLiteral("2023.art")));
        QCOMPARE(disk.size(), qsizetype(kArticoloSize));
        // Comparing field by field first names the field that differs before the whole card is
        // compared.
        for (const FieldSpec& field : kArticolo.fields)
            QVERIFY2(disk.mid(field.offset, field.width) == expected.mid(field.offset, field.width), field.name);
        QCOMPARE(disk, expected);
    }

    // A memo beyond 5000 bytes is cut silently on save, never in the middle of a line break; the card
    // read back shows the shortened text.
    void memoCutAtSave_data() {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("readBack");
        // A CRLF that would straddle byte 5000 is dropped whole: 4999 'a' plus CRLF would need
        // 5001 bytes. 4998 'a' plus CRLF makes exactly 5000 and is kept.
        QTest::newRow("6000 characters") << QString(6000, QLatin1Char('x')) << QString(5000, QLatin1Char('x'));
        QTest::newRow("line break across the limit")
            << QString(4999, QLatin1Char('a')) + QStringLiteral("\nbbb") << QString(4999, QLatin1Char('a'));
        QTest::newRow("line break just inside")
            << QString(4998, QLatin1Char('a')) + QStringLiteral("\nbbb") << QString(4998, QLatin1Char('a')) + "\n";
    }
    void memoCutAtSave() {
        QFETCH(QString, memo);
        QFETCH(QString, readBack);
        ProgramFixture f;
        EditorUnderTest e = open(Editor::Autori);
        typeInto(e.window, e.first, QStringLiteral("Dante"));
        auto* biografia = e.window->findChild<QPlainTextEdit*>(QStringLiteral("txtBiografia"));
        biografia->setFocus();
        // insertPlainText puts the whole text in at once, with no keystrokes.
        biografia->insertPlainText(memo); // as pasted
        click(e.window, "cmdSalva");
        QCOMPARE(f.messages.count(), 1);
        QCOMPARE(f.messages.last().text, kAdded);
        // The memo in the form stays uncut; only the bytes on disk are shortened.
        QCOMPARE(textOf(e.window, QStringLiteral("txtBiografia")), memo); // the form is left alone
        const QByteArray disk = readFile(f.file(QStringLiteral("Autori.pro")));
        QCOMPARE(disk.size(), qsizetype(kAutoreSize));
        // The biography starts at byte 455 of the card, so the byte just past its 5000-byte limit
        // must be zero.
        QCOMPARE(disk.at(455 + 5000), '\0');

        // New and then First read card 1 back from disk.
        click(e.window, "cmdNuovo");
        click(e.window, "cmdPrimo");
        QCOMPARE(textOf(e.window, QStringLiteral("txtBiografia")), readBack);
    }

    // Every field of each editor saved, left, entered again and found as saved.
    void roundTrip_data() {
        QTest::addColumn<Editor>("editor");
        QTest::newRow("autori") << Editor::Autori;
        QTest::newRow("testate") << Editor::Testate;
        QTest::newRow("articoli") << Editor::Bibliografie;
    }
    void roundTrip() {
        QFETCH(Editor, editor);
        ProgramFixture f;
        EditorUnderTest e = open(editor);
        // Memo values hold a line break and accents. Line values are "Name_cardà" cut to width − 1
        // characters, so a field 10 wide would get "DataPub_1".
        auto valueOf = [](const FieldSpec& field, int card) {
            if (field.memo)
                return QStringLiteral("%1 della scheda %2\nseconda riga, è così")
                    .arg(QLatin1String(field.name))
                    .arg(card);
            // No blanks: the address boxes drop a blank typed at their end.
            return QStringLiteral("%1_%2à").arg(QLatin1String(field.name)).arg(card).left(field.width - 1);
        };
        for (int card = 1; card <= 2; ++card) {
            click(e.window, "cmdNuovo");
            for (const FieldSpec& field : e.layout->fields) {
                // Attachment labels cannot be typed into and are filled through setFieldText.
                if (QLatin1String(field.control).startsWith(QLatin1String("lbl"))) {
                    e.window->setFieldText(QLatin1String(field.control), valueOf(field, card)); // attachments
                    continue;
                }
                auto* line = e.window->findChild<QLineEdit*>(QLatin1String(field.control));
                if (line)
                    line->clear();
                typeInto(e.window, QLatin1String(field.control), valueOf(field, card));
            }
            click(e.window, "cmdSalva");
            QCOMPARE(f.messages.last().text, kAdded);
            QCOMPARE(position(e.window), QString::number(card));
        }

        // Leave: the main menu returns; come back: a blank form.
        click(e.window, "cmdEsci");
        // Leaving returns to the startup window.
        QCOMPARE(f.visibleWindow(), f.windows().avvio);
        // The same window object is shown again, and it must open blank.
        open(editor);
        QCOMPARE(f.visibleWindow(), e.window);
        QCOMPARE(position(e.window), QString());
        QCOMPARE(textOf(e.window, e.first), QString());

        // Primo, Avanti, Indietro, Ultimo visit cards 1, 2, 1, 2; each time every field must match
        // that card's values.
        for (const char* move : {"cmdPrimo", "cmdAvanti", "cmdIndietro", "cmdUltimo"}) {
            click(e.window, move);
            const int card = position(e.window).toInt();
            QVERIFY(card == 1 || card == 2);
            for (const FieldSpec& field : e.layout->fields)
                QCOMPARE(textOf(e.window, QLatin1String(field.control)), valueOf(field, card));
        }
        // Exactly two cards on disk, with no extra writes.
        QCOMPARE(readFile(f.file(e.file)).size(), qsizetype(2) * e.layout->size);
    }

    // A place that cannot be used: the commands report it, the form and the number stay, and
    // nothing is created or replaced.
    void unusableArchive_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("kind");
        // Save reports the failure as a plain message, the moves as an error.
        QTest::newRow("save") << "cmdSalva" << int(MessageKind::Plain);
        QTest::newRow("first") << "cmdPrimo" << int(MessageKind::Error);
        QTest::newRow("previous") << "cmdIndietro" << int(MessageKind::Error);
        QTest::newRow("next") << "cmdAvanti" << int(MessageKind::Error);
        QTest::newRow("last") << "cmdUltimo" << int(MessageKind::Error);
    }
    void unusableArchive() {
        QFETCH(QString, command);
        QFETCH(int, kind);
        {
            // A folder where the authors archive is expected.
            ProgramFixture f;
            // A folder where the file should be makes every read and write fail.
            QVERIFY(QDir(f.folder()).mkdir(QStringLiteral("Autori.pro")));
            EditorUnderTest e = open(Editor::Autori);
            // Card 4 is shown under number 4, so the test can check that both survive the failure.
            e.window->showCard(authorCard(4), 4);
            click(e.window, command.toLatin1().constData());
            QCOMPARE(f.messages.count(), 1);
            QCOMPARE(int(f.messages.last().kind), kind);
            QCOMPARE(f.messages.last().text, kFailure);
            QCOMPARE(position(e.window), QStringLiteral("4"));
            QCOMPARE(textOf(e.window, QStringLiteral("txtAutore")), QStringLiteral("Autore 4"));
            // The folder is still there and was not replaced by a file.
            QVERIFY(QFileInfo(f.file(QStringLiteral("Autori.pro"))).isDir());
        }
        {
            // A year file under a regular file: the new card stays new.
            ProgramFixture f;
            // A regular file named "blocco" makes any path below it impossible to create.
            QVERIFY(writeFile(f.file(QStringLiteral("blocco")), "x"));
            EditorUnderTest e = open(Editor::Bibliografie);
            // The test points lblFile at a path below "blocco". The failures that follow show the
            // articles editor takes its archive path from this label.
            e.window->findChild<QLabel*>(QStringLiteral("lblFile"))->setText(f.file(QStringLiteral("blocco/2023.art")));
            typeInto(e.window, QStringLiteral("txtTitolo"), QStringLiteral("Titolo"));
            click(e.window, command.toLatin1().constData());
            QCOMPARE(f.messages.count(), 1);
            QCOMPARE(int(f.messages.last().kind), kind);
            QCOMPARE(f.messages.last().text, kFailure);
            QCOMPARE(position(e.window), QString());
            QCOMPARE(textOf(e.window, QStringLiteral("txtTitolo")), QStringLiteral("Titolo"));
            // The blocking file keeps its single byte.
            QCOMPARE(readFile(f.file(QStringLiteral("blocco"))), QByteArray("x"));
        }
    }

    // Save on a number that the file does not hold never writes past the end.
    void saveOnCardPastTheEnd() {
        ProgramFixture f;
        QVERIFY(writeFile(f.file(QStringLiteral("Autori.pro")), authorArchive(2)));
        EditorUnderTest e = open(Editor::Autori);
        // Card 3 lies just past a two-card file and card 9 far beyond it. Both fail the same way
        // and leave the file as it was.
        for (int label : {3, 9}) {
            // Cleared each round so that the count covers one label only.
            f.messages.clear();
            e.window->showCard(authorCard(label), label);
            click(e.window, "cmdSalva");
            QCOMPARE(f.messages.count(), 1);
            QCOMPARE(f.messages.last().kind, MessageKind::Plain);
            QCOMPARE(f.messages.last().text, kFailure);
            QCOMPARE(position(e.window), QString::number(label));
            QCOMPARE(readFile(f.file(QStringLiteral("Autori.pro"))), authorArchive(2));
        }
    }

    // An incomplete last card (a copy cut short) is not a card: the moves stop before it, and a new
    // card takes its place without touching the cards before it.
    void incompleteTail() {
        ProgramFixture f;
        // 100 bytes of 'z' after two cards, less than one card's size.
        const QByteArray archive = authorArchive(2) + QByteArray(100, 'z');
        QVERIFY(writeFile(f.file(QStringLiteral("Autori.pro")), archive));
        EditorUnderTest e = open(Editor::Autori);
        // Last stops at card 2, and Next from there stays put with no message.
        click(e.window, "cmdUltimo");
        QCOMPARE(position(e.window), QStringLiteral("2"));
        click(e.window, "cmdAvanti");
        QCOMPARE(position(e.window), QStringLiteral("2"));
        QCOMPARE(f.messages.count(), 0);
        click(e.window, "cmdNuovo");
        typeInto(e.window, e.first, QStringLiteral("Terzo"));
        // The new card is number 3 and is written over the tail, so the file ends at exactly three
        // cards.
        click(e.window, "cmdSalva");
        QCOMPARE(position(e.window), QStringLiteral("3"));
        const QByteArray disk = readFile(f.file(QStringLiteral("Autori.pro")));
        QCOMPARE(disk.size(), qsizetype(3) * kAutoreSize);
        QCOMPARE(disk.left(2 * kAutoreSize), authorArchive(2));
        QCOMPARE(disk.mid(2 * kAutoreSize, 6), QByteArray("Terzo\0", 6));
    }

    // The web and e-mail buttons hand the trimmed addresses to the desktop.
    void links() {
        ProgramFixture f;
        EditorUnderTest e = open(Editor::Testate);
        click(e.window, "btnSito");
        // f.opened.commands records each address handed to the desktop.
        QCOMPARE(f.opened.commands, QStringList{QStringLiteral("https://")});
        QCOMPARE(f.messages.count(), 0);

        auto* sito = e.window->findChild<QLineEdit*>(QStringLiteral("txtSito"));
        sito->clear();
        // A blank typed at either end goes at once; one put between two characters stays.
        typeInto(e.window, QStringLiteral("txtSito"), QStringLiteral(" www.esempio.it/lapagina "));
        QCOMPARE(sito->text(), QStringLiteral("www.esempio.it/lapagina"));
        sito->setCursorPosition(17);
        QTest::keyClick(sito, Qt::Key_Space);
        QCOMPARE(sito->text(), QStringLiteral("www.esempio.it/la pagina"));
        click(e.window, "btnSito");
        QCOMPARE(f.opened.commands.last(), QStringLiteral("www.esempio.it/la pagina"));

        sito->clear();
        click(e.window, "btnSito");
        QCOMPARE(f.messages.count(), 1);
        QCOMPARE(f.messages.last().kind, MessageKind::Warning);
        QCOMPARE(f.messages.last().text,
                 QStringLiteral("Attenzione: per collegarsi al sito è necessario indicare il suo Indirizzo."));
        QCOMPARE(sito->text(), QStringLiteral("https://"));
        QCOMPARE(QApplication::focusWidget(), sito);
        QCOMPARE(f.opened.commands.size(), 2);

        // An empty e-mail box still hands over a quoted "mailto:" with no address.
        click(e.window, "btnEmail");
        QCOMPARE(f.opened.commands.last(), QStringLiteral("\"mailto:\""));
        typeInto(e.window, QStringLiteral("txtEmail"), QStringLiteral(" redazione@esempio.it "));
        QCOMPARE(textOf(e.window, QStringLiteral("txtEmail")), QStringLiteral("redazione@esempio.it"));
        click(e.window, "btnEmail");
        QCOMPARE(f.opened.commands.last(), QStringLiteral("\"mailto:redazione@esempio.it\""));

        // The articles editor: the same web button, with its own hint.
        EditorUnderTest a = open(Editor::Bibliografie);
        typeInto(a.window, QStringLiteral("txtSito"), QStringLiteral("x"));
        click(a.window, "btnSito");
        QCOMPARE(f.opened.commands.last(), QStringLiteral("https://x"));
    }

    // A new card that another card of the archive already names the same way (accents, case and blanks
    // at the ends aside) is added only after a question naming that card: No writes nothing and the
    // card stays new, Yes adds it. Over the three editors.
    void duplicateQuestion_data() {
        QTest::addColumn<Editor>("editor");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("question");
        // Each question names card 2, the only card that matches.
        const QString article = QStringLiteral(
            "Attenzione: in archivio è già presente una scheda con lo stesso titolo, la stessa data di "
            "pubblicazione e la stessa testata (scheda 2).\r\n\r\nSi vuole inserire comunque la nuova scheda?");
        const QString author = QStringLiteral("Attenzione: in archivio è già presente la scheda di un autore con lo "
                                              "stesso nome (scheda 2).\r\n\r\nSi vuole inserire comunque la nuova "
                                              "scheda?");
        const QString source = QStringLiteral("Attenzione: in archivio è già presente la scheda di una testata con "
                                              "lo stesso nome (scheda 2).\r\n\r\nSi vuole inserire comunque la "
                                              "nuova scheda?");
        QTest::newRow("articoli, No") << Editor::Bibliografie << false << article;
        QTest::newRow("articoli, Yes") << Editor::Bibliografie << true << article;
        QTest::newRow("autori, No") << Editor::Autori << false << author;
        QTest::newRow("autori, Yes") << Editor::Autori << true << author;
        QTest::newRow("testate, No") << Editor::Testate << false << source;
        QTest::newRow("testate, Yes") << Editor::Testate << true << source;
    }
    void duplicateQuestion() {
        QFETCH(Editor, editor);
        QFETCH(bool, answer);
        QFETCH(QString, question);
        ProgramFixture f;
        const CardLayout& layout = editor == Editor::Bibliografie ? kArticolo
                                   : editor == Editor::Autori     ? kAutore
                                                                  : kTestata;
        const char* name = editor == Editor::Bibliografie ? "Titolo" : editor == Editor::Autori ? "Autore" : "Testata";
        // Card 1, "Altro", matches nothing; card 2 carries the Latin-1 "Città nuova", plus a date
        // and a source for articles.
        QByteArray before = rawCard(layout, {{name, "Altro"}});
        if (editor == Editor::Bibliografie)
            before += rawCard(layout, {{"Titolo", "Citt\xE0 nuova"}, {"DataPub", "1/2/2023"}, {"Testata", "Il Corriere"}});
        else
            before += rawCard(layout, {{name, "Citt\xE0 nuova"}});
        const QString file = editor == Editor::Bibliografie ? QStringLiteral("2023.art")
                             : editor == Editor::Autori     ? QStringLiteral("Autori.pro")
                                                            : QStringLiteral("Testate.pro");
        QVERIFY(writeFile(f.file(file), before));
        EditorUnderTest e = open(editor);
        // It differs from card 2 only in case and a leading blank. For articles, the lower-case
        // source with a trailing blank must match as well.
        typeInto(e.window, e.first, QStringLiteral(" CITTÀ NUOVA"));
        if (editor == Editor::Bibliografie) {
            typeInto(e.window, QStringLiteral("txtDataPub"), QStringLiteral("1/2/2023"));
            typeInto(e.window, QStringLiteral("txtTestata"), QStringLiteral("il corriere "));
        }
        // Queues the answer for the next confirmation the editor asks.
        f.messages.answerNext(answer ? Answer::Yes : Answer::No);
        click(e.window, "cmdSalva");
        // Whatever the answer, the first message shown is the question naming card 2.
        QCOMPARE(f.messages.shown().first().kind, MessageKind::Confirmation);
        QCOMPARE(f.messages.shown().first().text, question);
        // Yes adds the card as number 3 and leaves the first two cards untouched.
        if (answer) {
            QCOMPARE(f.messages.count(), 2);
            QCOMPARE(f.messages.last().text, kAdded);
            QCOMPARE(position(e.window), QStringLiteral("3"));
            QCOMPARE(readFile(f.file(file)).size(), 3 * layout.size);
            QCOMPARE(readFile(f.file(file)).left(2 * layout.size), before);
        } else {
            QCOMPARE(f.messages.count(), 1);
            QCOMPARE(position(e.window), QString());
            QCOMPARE(readFile(f.file(file)), before);
            QCOMPARE(textOf(e.window, e.first), QStringLiteral(" CITTÀ NUOVA")); // the form stays
        }
    }
};

// Builds the application and runs each private slot with the rows of its *_data slot.
QTEST_MAIN(TestEditors)
#include "tst_editors.moc"
