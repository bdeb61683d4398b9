// One archive, several workstations: a card saved over by another workstation since it was shown,
// cards added elsewhere while an editor or a search is open, and saves whose write or flush fails.

#include "editorhelpers.h"

#include "archive/autori.h"
#include "core/cardlayout.h"
#include "core/io.h"
#include "core/recordfile.h"
#include "search/searchwindow.h"
#include "search/searchwindows.h"

#include <QRegularExpression>

#include <memory>

using namespace editortest;

namespace {

const QString kChanged = QStringLiteral("Attenzione: questa scheda è stata modificata da un'altra postazione dopo "
                                        "essere stata visualizzata.\r\n\r\nSi vuole sovrascriverla con i dati "
                                        "presenti a video?");
const QString kFailure = QStringLiteral("Attenzione: il sistema non permette di accedere all'archivio.\n\r\n\r"
                                        "Accertarsi di possedere i privilegi di scrittura nella cartella di "
                                        "installazione del programma.");
const QString kAdded = QStringLiteral("La scheda corrente è stata inserita in archivio.");
const QString kOverwritten =
    QStringLiteral("Le modifiche apportate alla scheda corrente sono state salvate in archivio.");

QByteArray author(const QByteArray& name, const QByteArray& nation = "Italia") {
    return rawCard(kAutore, {{"Autore", name}, {"Nazione", nation}});
}

QByteArray archiveOf(int cards) {
    QByteArray bytes;
    for (int n = 1; n <= cards; ++n)
        bytes += author("Autore " + QByteArray::number(n));
    return bytes;
}

// What another workstation does: adds a card to the archive with the program's own append.
void addElsewhere(const QString& path, const QByteArray& card) {
    RecordFile file;
    QVERIFY(file.open(path, kAutoreSize) && file.append(card) > 0);
}

void replaceText(QWidget* window, const char* control, const QString& text) {
    auto* box = window->findChild<QLineEdit*>(QLatin1String(control));
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    type(box, text);
}

bool shownSuccess(const ScriptedMessages& messages) {
    for (const ShownMessage& m : messages.shown())
        if (m.text == kAdded || m.text == kOverwritten)
            return true;
    return false;
}

} // namespace

class TestSharedArchive : public QObject {
    Q_OBJECT

private slots:
    // Workstation A shows card 3; workstation B saves card 3; then A saves. A is asked before B's
    // change is overwritten: No writes nothing and leaves A's form as it is, Yes writes A's card.
    void cardChangedElsewhereSinceShown_data() {
        QTest::addColumn<Answer>("answer");
        QTest::newRow("no: keep the other workstation's card") << Answer::No;
        QTest::newRow("yes: overwrite it with the form") << Answer::Yes;
    }
    void cardChangedElsewhereSinceShown() {
        QFETCH(Answer, answer);
        ProgramFixture f;
        const QString path = f.file(QStringLiteral("Autori.pro"));
        QVERIFY(writeFile(path, archiveOf(5)));

        QWidget* a = longLived().autori;
        QVERIFY(enter(a));
        auto b = std::make_unique<TfrmAutori>();
        b->show();
        QVERIFY(QTest::qWaitForWindowExposed(b.get()));
        for (QWidget* editor : {a, static_cast<QWidget*>(b.get())}) {
            click(editor, "cmdUltimo");
            click(editor, "cmdIndietro");
            click(editor, "cmdIndietro");
            QCOMPARE(position(editor), QStringLiteral("3"));
        }

        // B saves first: its card is unchanged on disk, so no question.
        replaceText(b.get(), "txtNazione", QStringLiteral("Francia"));
        click(b.get(), "cmdSalva");
        QCOMPARE(f.messages.count(), 1);
        QCOMPARE(f.messages.last().text, kOverwritten);
        const QByteArray afterB = readFile(path);
        QCOMPARE(afterB.mid(2 * kAutoreSize, kAutoreSize), author("Autore 3", "Francia"));

        replaceText(a, "txtPeriodo", QStringLiteral("Ottocento"));
        f.messages.answerNext(answer);
        click(a, "cmdSalva");
        QCOMPARE(f.messages.shown().at(1).kind, MessageKind::Confirmation);
        QCOMPARE(f.messages.shown().at(1).text, kChanged);
        QCOMPARE(position(a), QStringLiteral("3"));
        if (answer == Answer::No) {
            QCOMPARE(f.messages.count(), 2);
            QCOMPARE(readFile(path), afterB);
            QCOMPARE(textOf(a, QStringLiteral("txtNazione")), QStringLiteral("Italia")); // the form as it was
            QCOMPARE(textOf(a, QStringLiteral("txtPeriodo")), QStringLiteral("Ottocento"));
            return;
        }
        QCOMPARE(f.messages.count(), 3);
        QCOMPARE(f.messages.last().text, kOverwritten);
        QByteArray expected = afterB;
        expected.replace(2 * kAutoreSize, kAutoreSize,
                         rawCard(kAutore, {{"Autore", "Autore 3"}, {"Nazione", "Italia"}, {"Periodo", "Ottocento"}}));
        QCOMPARE(readFile(path), expected);

        // A's card is now the one on disk: saving it again asks nothing.
        click(a, "cmdSalva");
        QCOMPARE(f.messages.count(), 4);
        QCOMPARE(f.messages.last().text, kOverwritten);
    }

    // A card added in this session is guarded like a card that was shown, in each editor: another
    // workstation changes it (a direct write to the file) after it was added; the next Save asks, and
    // No writes nothing.
    void addedCardChangedElsewhere_data() {
        QTest::addColumn<Editor>("editor");
        QTest::addColumn<Answer>("answer");
        const std::pair<const char*, Editor> editors[] = {
            {"autori", Editor::Autori}, {"testate", Editor::Testate}, {"articoli", Editor::Bibliografie}};
        for (const auto& [name, editor] : editors) {
            QTest::addRow("%s, no: keep the other workstation's card", name) << editor << Answer::No;
            QTest::addRow("%s, yes: overwrite it with the form", name) << editor << Answer::Yes;
        }
    }
    void addedCardChangedElsewhere() {
        QFETCH(Editor, editor);
        QFETCH(Answer, answer);
        ProgramFixture f;
        EditorUnderTest e = open(editor);
        const CardLayout& layout = *e.layout;
        const QString path = f.file(e.file);
        QByteArray two;
        for (const char* name : {"Prima", "Seconda"})
            two += rawCard(layout, {{layout.fields[0].name, name}});
        QVERIFY(writeFile(path, two));
        click(e.window, "cmdNuovo");
        typeInto(e.window, e.first, QStringLiteral("Scheda nuova"));
        click(e.window, "cmdSalva");
        QCOMPARE(f.messages.last().text, kAdded);
        QCOMPARE(position(e.window), QStringLiteral("3"));
        const QByteArray added = readFile(path).mid(2 * layout.size);
        QCOMPARE(added.size(), qsizetype(layout.size));

        // Another workstation changes the second field of the card; this one the third.
        const FieldSpec& theirs = layout.fields[1];
        const FieldSpec& ours = layout.fields[2];
        QByteArray elsewhere = readFile(path);
        QByteArray changed = added;
        testcards::putRaw(changed, theirs, "Altrove");
        elsewhere.replace(2 * layout.size, layout.size, changed);
        QVERIFY(writeFile(path, elsewhere));

        replaceText(e.window, ours.control, QStringLiteral("Qui"));
        f.messages.answerNext(answer);
        click(e.window, "cmdSalva");
        QCOMPARE(f.messages.count(), answer == Answer::No ? 2 : 3);
        QCOMPARE(f.messages.shown().at(1).kind, MessageKind::Confirmation);
        QCOMPARE(f.messages.shown().at(1).text, kChanged);
        if (answer == Answer::No) {
            QCOMPARE(readFile(path), elsewhere);
            return;
        }
        QCOMPARE(f.messages.last().text, kOverwritten);
        QByteArray ourCard = added;
        testcards::putRaw(ourCard, ours, "Qui");
        QCOMPARE(readFile(path), two + ourCard);
    }

    // A card recalled from a search is compared in the same way; a card nobody touched saves at once.
    void recalledCardUnchangedSavesWithoutQuestion() {
        ProgramFixture f;
        const QString path = f.file(QStringLiteral("Autori.pro"));
        QVERIFY(writeFile(path, archiveOf(3)));
        auto* editor = static_cast<RecordEditor*>(longLived().autori);
        QVERIFY(enter(editor));
        editor->showCard(readFile(path).mid(kAutoreSize, kAutoreSize), 2);
        addElsewhere(path, author("Nuovo")); // another card added meanwhile changes nothing of card 2
        replaceText(editor, "txtNazione", QStringLiteral("Spagna"));
        click(editor, "cmdSalva");
        QCOMPARE(f.messages.count(), 1);
        QCOMPARE(f.messages.last().text, kOverwritten);
        QCOMPARE(readFile(path).mid(kAutoreSize, kAutoreSize), author("Autore 2", "Spagna"));
    }

    // Cards added by another workstation while the editor is open are reached by Next and Last, and a
    // new search finds them.
    void archiveGrowsMeanwhile() {
        ProgramFixture f;
        const QString path = f.file(QStringLiteral("Autori.pro"));
        QVERIFY(writeFile(path, archiveOf(3)));
        QWidget* editor = longLived().autori;
        QVERIFY(enter(editor));
        click(editor, "cmdUltimo");
        QCOMPARE(position(editor), QStringLiteral("3"));

        addElsewhere(path, author("Verdi Giuseppe"));
        click(editor, "cmdAvanti");
        QCOMPARE(position(editor), QStringLiteral("4"));
        QCOMPARE(textOf(editor, QStringLiteral("txtAutore")), QStringLiteral("Verdi Giuseppe"));

        addElsewhere(path, author("Verdi Luisa"));
        click(editor, "cmdPrimo");
        click(editor, "cmdUltimo");
        QCOMPARE(position(editor), QStringLiteral("5"));
        QCOMPARE(textOf(editor, QStringLiteral("txtAutore")), QStringLiteral("Verdi Luisa"));
        click(editor, "cmdIndietro");
        QCOMPARE(textOf(editor, QStringLiteral("txtAutore")), QStringLiteral("Verdi Giuseppe"));

        auto search = [&] {
            std::unique_ptr<SearchWindow> w(createSearchWindow(editor, SearchOpening::Autori));
            w->show();
            type(w->findChild<QLineEdit*>(QStringLiteral("txtAutore")), QStringLiteral("verdi"));
            QTest::mouseClick(w->findChild<QWidget*>(QStringLiteral("btnCerca")), Qt::LeftButton);
            return w->findChild<QLabel*>(QStringLiteral("lblTrovate"))->text();
        };
        QCOMPARE(search(), QStringLiteral("Il presente riepilogo contiene 2 schede."));
        addElsewhere(path, author("Verdi Anna"));
        QCOMPARE(search(), QStringLiteral("Il presente riepilogo contiene 3 schede."));
        QCOMPARE(f.messages.count(), 0);
    }

    // A card written by another program can fill a one-line field to its full width with no zero
    // byte: the box shows all W characters, whether the card is reached by a move, recalled or its
    // name imported; typing stays within W - 1, and a save cuts to W - 1 as the file requires.
    void fullWidthFieldShownWhole_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("moved to") << "move";
        QTest::newRow("recalled") << "recall";
        QTest::newRow("name imported") << "import";
    }
    void fullWidthFieldShownWhole() {
        QFETCH(QString, how);
        ProgramFixture f;
        const QString path = f.file(QStringLiteral("Testate.pro"));
        const QByteArray name = "Gazzetta della sera di Roma e del Lazio, edizione A"; // 51 bytes
        QCOMPARE(name.size(), 51);
        const QByteArray card = rawCard(kTestata, {{"Testata", name}, {"Tipologia", "Quotidiano"}});
        QVERIFY(writeFile(path, card));

        auto* editor = static_cast<RecordEditor*>(longLived().testate);
        QVERIFY(enter(editor));
        if (how == QLatin1String("move"))
            click(editor, "cmdPrimo");
        else if (how == QLatin1String("recall"))
            editor->showCard(card, 1);
        else
            editor->setFieldText(QStringLiteral("txtTestata"), fieldText(card, kTestataFields[0]));
        auto* box = editor->findChild<QLineEdit*>(QStringLiteral("txtTestata"));
        QCOMPARE(box->text(), QString::fromLatin1(name));

        box->setFocus();
        box->end(false);
        QTest::keyClick(box, Qt::Key_Z);
        QCOMPARE(box->text(), QString::fromLatin1(name)); // full: nothing more is typed
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, "xy");
        QCOMPARE(box->text(), QString::fromLatin1(name.left(49) + "x")); // typing stops at W - 1

        if (how == QLatin1String("import"))
            return;
        click(editor, "cmdSalva");
        QCOMPARE(f.messages.last().text, kOverwritten);
        QCOMPARE(readFile(path).left(51), name.left(49) + "x" + '\0');

        // A new card: the typing limit is W - 1 again.
        click(editor, "cmdNuovo");
        typeInto(editor, QStringLiteral("txtTestata"), QString(60, QLatin1Char('n')));
        QCOMPARE(box->text().size(), 50);
    }

    // A save whose write or flush fails shows the failure notice and never the success message; the
    // archive keeps every byte, the form and its card number stay, and the log names the archive and
    // the system's reason.
    void failedSave_data() {
        QTest::addColumn<Editor>("editor");
        QTest::addColumn<bool>("newCard");
        QTest::addColumn<qint64>("bytesAllowed");
        QTest::addColumn<bool>("failFlush");
        QTest::addColumn<bool>("once");
        QTest::addColumn<QString>("reason");
        const QString full = QStringLiteral("No space left on device");
        const QString io = QStringLiteral("Input/output error");
        const std::pair<const char*, Editor> editors[] = {
            {"autori", Editor::Autori}, {"testate", Editor::Testate}, {"articoli", Editor::Bibliografie}};
        for (const auto& [name, e] : editors) {
            for (bool newCard : {true, false}) {
                const char* what = newCard ? "new card" : "shown card";
                QTest::addRow("%s, %s, disk full", name, what) << e << newCard << qint64(0) << false << false << full;
                QTest::addRow("%s, %s, write cut after 100 bytes", name, what)
                    << e << newCard << qint64(100) << false << true << full;
                QTest::addRow("%s, %s, flush fails", name, what) << e << newCard << qint64(-1) << true << false << io;
                if (newCard)
                    QTest::addRow("%s, %s, disk full after 100 bytes", name, what)
                        << e << newCard << qint64(100) << false << false << full;
            }
        }
    }
    void failedSave() {
        QFETCH(Editor, editor);
        QFETCH(bool, newCard);
        QFETCH(qint64, bytesAllowed);
        QFETCH(bool, failFlush);
        QFETCH(bool, once);
        QFETCH(QString, reason);
        ProgramFixture f;
        EditorUnderTest e = open(editor);
        const CardLayout& layout = *e.layout;
        const QString path = f.file(e.file);
        QByteArray before;
        for (int n = 1; n <= 3; ++n)
            before += rawCard(layout, {{layout.fields[0].name, "Scheda " + QByteArray::number(n)}});
        QVERIFY(writeFile(path, before));
        if (!newCard)
            click(e.window, "cmdPrimo");
        replaceText(e.window, qPrintable(e.first), QStringLiteral("Mai salvato"));

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(path) + ".*" + reason));
        io::FaultPlan plan;
        plan.writeBytesAllowed = bytesAllowed;
        plan.failFlush = failFlush;
        plan.once = once;
        io::injectFaults(plan);
        click(e.window, "cmdSalva");
        io::clearFaults();

        QCOMPARE(f.messages.count(), 1);
        QCOMPARE(f.messages.last().kind, MessageKind::Plain);
        QCOMPARE(f.messages.last().text, kFailure);
        QVERIFY(!shownSuccess(f.messages));
        QCOMPARE(readFile(path), before);
        QCOMPARE(position(e.window), newCard ? QString() : QStringLiteral("1"));
        QCOMPARE(textOf(e.window, e.first), QStringLiteral("Mai salvato"));

        // The disk works again: the same form saves normally.
        click(e.window, "cmdSalva");
        QCOMPARE(f.messages.last().text, newCard ? kAdded : kOverwritten);
        QCOMPARE(readFile(path).size(), before.size() + (newCard ? layout.size : 0));
    }

    // An archive replaced by a link to a file elsewhere (smaller than a card, so it would pass for an
    // incomplete tail): Save shows the access notice, names the cause in the log, and writes nothing,
    // neither through the link nor in its place.
    void linkedArchiveIsNeverWrittenThrough() {
        ProgramFixture f;
        QTemporaryDir outside;
        const QString elsewhere = outside.filePath("notes.txt");
        QVERIFY(writeFile(elsewhere, "a note of the user's"));
        const QString path = f.file(QStringLiteral("Autori.pro"));
        QVERIFY(QFile::link(elsewhere, path));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(path) + ".*symbolic link"));
        QWidget* editor = longLived().autori;
        enter(editor);
        click(editor, "cmdNuovo");
        replaceText(editor, "txtAutore", QStringLiteral("Mai scritto"));
        click(editor, "cmdSalva");

        QVERIFY(f.messages.count() >= 1);
        QCOMPARE(f.messages.last().text, kFailure);
        QVERIFY(!shownSuccess(f.messages));
        QCOMPARE(readFile(elsewhere), QByteArray("a note of the user's"));
        QVERIFY(QFileInfo(path).isSymLink());
    }
};

QTEST_MAIN(TestSharedArchive)
#include "tst_sharedarchive.moc"
