// A save that finds the archive locked by another workstation: after a moment the window says what
// it waits for and offers to stop; stopping writes nothing and says so, a released lock lets the
// save go on.

#include "editorhelpers.h"

#include "core/recordfile.h"
#include "support/workstationlock.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <memory>

using namespace editortest;

namespace {

enum class Ending { Button, Escape, Close, Released };

} // namespace
Q_DECLARE_METATYPE(Ending)

class TestSaveWait : public QObject {
    Q_OBJECT

private slots:
    void waitingLine_data() {
        QTest::addColumn<bool>("shown"); // an existing card saved over, or a new card added
        QTest::addColumn<Ending>("ending");
        QTest::newRow("new card, Annulla") << false << Ending::Button;
        QTest::newRow("new card, Esc") << false << Ending::Escape;
        QTest::newRow("new card, lock released") << false << Ending::Released;
        QTest::newRow("new card, window closed") << false << Ending::Close;
        QTest::newRow("shown card, Annulla") << true << Ending::Button;
        QTest::newRow("shown card, Esc") << true << Ending::Escape;
        QTest::newRow("shown card, lock released") << true << Ending::Released;
    }
    void waitingLine() {
        QFETCH(bool, shown);
        QFETCH(Ending, ending);
        ProgramFixture f;
        const QString path = f.file(QStringLiteral("Autori.pro"));
        const QByteArray before = rawCard(kAutore, {{"Autore", "Primo"}});
        QVERIFY(writeFile(path, before));
        RecordEditor* editor = static_cast<RecordEditor*>(longLived().autori);
        QVERIFY(enter(editor));
        if (shown)
            click(editor, "cmdPrimo");
        typeInto(editor, QStringLiteral("txtAutore"), QStringLiteral(" Nuovo"));

        OtherWorkstation other(path);
        QVERIFY(other.locked());
        auto* line = editor->findChild<QWidget*>(QStringLiteral("panAttesa"));
        auto* text = editor->findChild<QLabel*>(QStringLiteral("lblAttesa"));
        auto* stop = editor->findChild<QPushButton*>(QStringLiteral("cmdAnnullaAttesa"));
        QVERIFY(line && text && stop);
        QVERIFY(!line->isVisible());

        // What the user sees while the save waits, and what the user does about it.
        bool seen = false;
        QString seenText;
        bool stopHasFocus = false;
        bool saveDisabled = false;
        QTimer watch;
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (seen || !line->isVisible())
                return;
            seen = true;
            seenText = text->text();
            stopHasFocus = stop->hasFocus();
            saveDisabled = !control(editor, QStringLiteral("cmdSalva"))->isEnabled();
            switch (ending) {
            case Ending::Button:
                QTest::mouseClick(stop, Qt::LeftButton);
                break;
            case Ending::Escape:
                QTest::keyClick(stop, Qt::Key_Escape);
                break;
            case Ending::Close:
                editor->close();
                break;
            case Ending::Released:
                other.release();
                break;
            }
        });
        // Should the line never come, the lock goes after a while so the test ends (and fails).
        QTimer::singleShot(20000, this, [&] { other.release(); });
        watch.start();
        click(editor, "cmdSalva");
        watch.stop();

        QVERIFY(seen);
        QCOMPARE(seenText, RecordEditor::kWaitingForLock);
        QVERIFY(stopHasFocus);
        QVERIFY(saveDisabled);
        QVERIFY(!line->isVisible());
        QVERIFY(control(editor, QStringLiteral("cmdSalva"))->isEnabled());
        QCOMPARE(f.messages.count(), 1);
        if (ending == Ending::Released) {
            QCOMPARE(f.messages.last().kind, MessageKind::Information);
            QCOMPARE(f.messages.last().text, shown ? RecordEditor::kCardOverwritten : RecordEditor::kCardAdded);
            QCOMPARE(position(editor), shown ? QStringLiteral("1") : QStringLiteral("2"));
            QCOMPARE(readFile(path).size(), qsizetype(shown ? 1 : 2) * kAutoreSize);
            return;
        }
        QCOMPARE(f.messages.last().kind, MessageKind::Plain);
        QCOMPARE(f.messages.last().text, RecordEditor::kSaveAbandoned);
        QCOMPARE(readFile(path), before);
        QVERIFY(editor->isVisible()); // a close during the wait gives up the save, not the window
        QCOMPARE(position(editor), shown ? QStringLiteral("1") : QString());
        QCOMPARE(textOf(editor, QStringLiteral("txtAutore")),
                 shown ? QStringLiteral("Primo Nuovo") : QStringLiteral(" Nuovo"));

        // Once the other workstation lets go, the same save goes through.
        other.release();
        click(editor, "cmdSalva");
        QCOMPARE(f.messages.last().text, shown ? RecordEditor::kCardOverwritten : RecordEditor::kCardAdded);
    }

    // Clicks on the commands while a save waits, before the waiting line shows: none of them starts
    // inside the save (a second save, a new card, a move to the last card); the save goes through once.
    void clicksWaitWhileSaveWaits() {
        ProgramFixture f;
        const QString path = f.file(QStringLiteral("Autori.pro"));
        QVERIFY(writeFile(path, rawCard(kAutore, {{"Autore", "Primo"}})));
        RecordEditor* editor = static_cast<RecordEditor*>(longLived().autori);
        QVERIFY(enter(editor));
        typeInto(editor, QStringLiteral("txtAutore"), QStringLiteral("Secondo"));
        auto other = std::make_unique<OtherWorkstation>(path);
        QVERIFY(other->locked());
        auto* line = editor->findChild<QWidget*>(QStringLiteral("panAttesa"));
        QVERIFY(line);
        const char* commands[] = {"cmdSalva", "cmdNuovo", "cmdUltimo", "cmdSalva"};
        int clicked = 0;
        bool lineSeen = false;
        QTimer clicks;
        clicks.setInterval(40);
        connect(&clicks, &QTimer::timeout, this, [&] {
            lineSeen = lineSeen || line->isVisible();
            if (clicked < 4)
                click(editor, commands[clicked++]);
            else
                other.reset(); // the other workstation lets go
        });
        clicks.start();
        click(editor, "cmdSalva");
        clicks.stop();
        QCOMPARE(clicked, 4);
        QVERIFY(!lineSeen); // all within the first moment, before the waiting line
        QCOMPARE(f.messages.count(), 1);
        QCOMPARE(f.messages.last().text, RecordEditor::kCardAdded);
        QCOMPARE(position(editor), QStringLiteral("2"));
        QCOMPARE(textOf(editor, QStringLiteral("txtAutore")), QStringLiteral("Secondo"));
        QCOMPARE(readFile(path).size(), qsizetype(2) * kAutoreSize);
    }
};

QTEST_MAIN(TestSaveWait)
#include "tst_savewait.moc"
