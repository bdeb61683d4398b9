// "Versioni precedenti della scheda" in each editor: three saves over a card, then the window lists the
// versions they replaced, shows the one selected read-only, and "Ripristina" puts it into the form,
// where an ordinary save keeps it (and itself adds a version). A card that has no history says so.

#include "editorhelpers.h"

#include "archive/versionswindow.h"
#include "cli/cli.h"
#include "cli/console.h"
#include "core/cardhistory.h"
#include "core/cardjournal.h"

#include <QDate>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QTreeWidget>

using namespace editortest;

namespace {

const QString kOverwritten =
    QStringLiteral("Le modifiche apportate alla scheda corrente sono state salvate in archivio.");
const QString kNewCard =
    QStringLiteral("La scheda corrente non è ancora stata inserita in archivio: non ha versioni precedenti.");
const QString kNoVersions = QStringLiteral(
    "La scheda corrente non ha versioni precedenti: non è stata modificata dopo essere stata inserita in archivio.");
const QString kRestored =
    QStringLiteral("Versione precedente ripristinata: salvare la scheda per conservarla in archivio.");

void replaceText(QWidget* window, const QString& control, const QString& text) {
    auto* box = window->findChild<QLineEdit*>(control);
    QVERIFY(box);
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    type(box, text);
}

TfrmVersioni* versionsWindow(QWidget* editor) {
    return editor->findChild<TfrmVersioni*>(QStringLiteral("TfrmVersioni"));
}

QStringList column(QTreeWidget* list, int c) {
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts.append(list->topLevelItem(i)->text(c));
    return texts;
}

QList<QByteArray> journalCards(const QString& path, int size, qint64 number) {
    QList<cardhistory::Version> versions;
    QList<QByteArray> cards;
    if (!cardhistory::versions(path, size, number, &versions, nullptr))
        return {"<unreadable>"};
    for (const auto& v : versions)
        cards.append(v.card);
    return cards;
}

// foliarium-cli run in-process on the program folder: its standard output.
QByteArray cliOutput(const QString& folder, const QStringList& args) {
    cli::BufferSink out;
    cli::BufferSink err;
    cli::Console console{out, err, -1,
                         [](const QString&) { return std::optional<QString>(QStringLiteral("varcodiprovaok")); }};
    const cli::Status status =
        cli::run(QStringList{QStringLiteral("foliarium-cli"), QStringLiteral("--folder"), folder} + args, console);
    return status == cli::kOk ? out.bytes() : "status " + QByteArray::number(int(status)) + ": " + err.bytes();
}

} // namespace

class TestVersions : public QObject {
    Q_OBJECT

private slots:
    void editors_data() {
        QTest::addColumn<Editor>("editor");
        QTest::newRow("autori") << Editor::Autori;
        QTest::newRow("testate") << Editor::Testate;
        QTest::newRow("articoli") << Editor::Bibliografie;
    }

    // A card added, then saved over three times with a new first field each time; the window opened
    // with Ctrl+H from the first field lists the three versions replaced, newest first; the oldest,
    // chosen with the keyboard, is restored into the form under the same number and saved as usual.
    void threeSavesThenRestore_data() { editors_data(); }
    void threeSavesThenRestore() {
        QFETCH(Editor, editor);
        ProgramFixture f;
        const EditorUnderTest e = open(editor);
        QWidget* w = e.window;
        const QString path = f.file(e.file);
        const QStringList names{QStringLiteral("Prima"), QStringLiteral("Seconda"), QStringLiteral("Terza"),
                                QStringLiteral("Quarta")};
        typeInto(w, e.first, names[0]);
        click(w, "cmdSalva");
        QCOMPARE(position(w), QStringLiteral("1"));
        const QByteArray first = readFile(path);
        for (int k = 1; k < names.size(); ++k) {
            replaceText(w, e.first, names[k]);
            click(w, "cmdSalva");
            QCOMPARE(f.messages.last().text, kOverwritten);
        }
        const int messagesBefore = f.messages.count();

        control(w, e.first)->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(control(w, e.first), Qt::Key_H, Qt::ControlModifier);
        TfrmVersioni* window = versionsWindow(w);
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->windowTitle(), QStringLiteral("Versioni precedenti della scheda"));
        auto* list = window->findChild<QTreeWidget*>(QStringLiteral("lstVersioni"));
        auto* view = window->findChild<QPlainTextEdit*>(QStringLiteral("txtVersione"));
        QVERIFY(list && view && view->isReadOnly());
        QCOMPARE(column(list, 3), (QStringList{names[2], names[1], names[0]}));
        const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        QCOMPARE(column(list, 0), (QStringList{today, today, today}));
        QCOMPARE(column(list, 2), QStringList(3, QSysInfo::machineHostName()));
        QVERIFY(view->toPlainText().contains(names[2] + QLatin1Char('\n')));

        list->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Down);
        QVERIFY2(view->toPlainText().contains(names[0] + QLatin1Char('\n')), qPrintable(view->toPlainText()));
        QVERIFY(!view->toPlainText().contains(names[2]));
        QCOMPARE(textOf(w, e.first), names[3]); // nothing in the form changes before Ripristina

        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdRipristina")), Qt::LeftButton);
        QTRY_VERIFY(!versionsWindow(w));
        QCOMPARE(textOf(w, e.first), names[0]);
        QCOMPARE(position(w), QStringLiteral("1"));
        QCOMPARE(textOf(w, QStringLiteral("panInfo")), kRestored);
        QCOMPARE(f.messages.count(), messagesBefore);
        QCOMPARE(readFile(path).size(), e.layout->size); // nothing saved yet

        // An ordinary save over: no question about another workstation, the card as first saved, and
        // the version it replaced is the newest in the history.
        click(w, "cmdSalva");
        QCOMPARE(f.messages.count(), messagesBefore + 1);
        QCOMPARE(f.messages.last().text, kOverwritten);
        QCOMPARE(readFile(path), first);
        const QList<QByteArray> history = journalCards(path, e.layout->size, 1);
        QCOMPARE(history.size(), 4);
        QCOMPARE(fieldText(history[0], *e.layout->fieldByControl(e.first)), names[3]);
        QCOMPARE(history[3], first);

        // foliarium-cli lists the same card's history: four versions, the one restored from first.
        const QString archive =
            e.file.endsWith(QLatin1String(".art")) ? e.file.left(4) : e.file.section(QLatin1Char('.'), 0, 0);
        const QStringList lines =
            QString::fromUtf8(cliOutput(f.folder(), {QStringLiteral("history"), archive, QStringLiteral("1")}))
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.value(0), QStringLiteral("Scheda 1 di %1: 4 versioni precedenti").arg(e.file));
        QStringList openings;
        for (const QString& line : lines.mid(1))
            openings.append(line.section(QLatin1Char('\t'), 5));
        QCOMPARE(openings, (QStringList{names[3], names[2], names[1], names[0]}));
    }

    // The picture beside the card number opens the window too; "Chiudi" and Esc close it and leave the
    // form as it was.
    void closeLeavesForm() {
        ProgramFixture f;
        const EditorUnderTest e = open(Editor::Testate);
        QWidget* w = e.window;
        typeInto(w, e.first, QStringLiteral("Il Foglio"));
        click(w, "cmdSalva");
        replaceText(w, e.first, QStringLiteral("Il Foglio Quotidiano"));
        click(w, "cmdSalva");
        for (const bool escape : {false, true}) {
            click(w, "cmdVersioni");
            TfrmVersioni* window = versionsWindow(w);
            QVERIFY(window);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QCOMPARE(window->findChild<QTreeWidget*>(QStringLiteral("lstVersioni"))->topLevelItemCount(), 1);
            if (escape)
                QTest::keyClick(window->findChild<QWidget*>(QStringLiteral("lstVersioni")), Qt::Key_Escape);
            else
                QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("cmdChiudi")), Qt::LeftButton);
            QTRY_VERIFY(!versionsWindow(w));
            QCOMPARE(textOf(w, e.first), QStringLiteral("Il Foglio Quotidiano"));
        }
    }

    // A new card, and a card never saved over, have no earlier versions: the command says so, no window.
    void noVersions_data() { editors_data(); }
    void noVersions() {
        QFETCH(Editor, editor);
        ProgramFixture f;
        const EditorUnderTest e = open(editor);
        QWidget* w = e.window;
        typeInto(w, e.first, QStringLiteral("Nuova"));
        QTest::keyClick(control(w, e.first), Qt::Key_H, Qt::ControlModifier);
        QCOMPARE(f.messages.last().text, kNewCard);
        QVERIFY(!versionsWindow(w));
        // the shortcut from a memo too: the memo does not take Ctrl+H for itself
        auto* memo = w->findChild<QPlainTextEdit*>();
        QVERIFY(memo);
        const QString memoText = memo->toPlainText();
        memo->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(memo, Qt::Key_H, Qt::ControlModifier);
        QCOMPARE(f.messages.count(), 2);
        QCOMPARE(memo->toPlainText(), memoText);
        click(w, "cmdSalva");
        click(w, "cmdVersioni");
        QCOMPARE(f.messages.last().text, kNoVersions);
        QCOMPARE(f.messages.last().kind, MessageKind::Information);
        QVERIFY(!versionsWindow(w));
        QVERIFY(!QFile::exists(cardjournal::pathFor(f.file(e.file))));
    }
};

QTEST_MAIN(TestVersions)
#include "tst_versions.moc"
