// The year selector: the proposed year, the key filter of the year box, the four-digit check, and
// the hand-over to the articles editor on the file of the chosen year.

#include "editorhelpers.h"

#include "archive/bibliografie.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QFileInfo>
#include <QPushButton>

using namespace editortest;

namespace {

// Looks the year box up by object name on the long-lived selector window on each call, so callers
// always get the box of the window that is currently shown; findChild gives null if no child has
// that name.
QLineEdit* yearBox() {
    return longLived().menuServizi->findChild<QLineEdit*>(QStringLiteral("txtAnnoPreventivi"));
}

// The tests expect this hidden label to read "avvio" while the selector is shown and "servizi"
// once a year has been opened.
QString memory() {
    return textOf(longLived().menuServizi, QStringLiteral("lblMemory"));
}

// Hands control from the main menu to the selector and waits until the selector is the active
// window, giving false if that wait times out; callers wrap it in QVERIFY so a window that never
// activates fails the test.
bool showSelector() {
    handOver(longLived().avvio, longLived().menuServizi);
    return QTest::qWaitForWindowActive(longLived().menuServizi);
}

// The warning text expected when "Apri" is pressed with anything other than four characters in the
// year box.
const QString kFourDigits = QStringLiteral("Attenzione: indicare l'anno solare utilizzando quattro cifre.");

} // namespace

class TestYearSelector : public QObject {
    Q_OBJECT

private slots:
    void proposesTheCurrentYear() {
        ProgramFixture f;
        QWidget* w = f.windows().menuServizi;
        QCOMPARE(w->windowTitle(), QStringLiteral(" Foliarium - Schedario Articoli"));
        QVERIFY(showSelector());
        // The proposal is the current calendar year as four digits, which also fills the box's
        // four-character limit.
        QCOMPARE(yearBox()->text(), QDate::currentDate().toString(QStringLiteral("yyyy")));
        QCOMPARE(yearBox()->maxLength(), 4);
        QCOMPARE(QApplication::focusWidget(), yearBox());
        QCOMPARE(memory(), QStringLiteral("avvio"));
        QVERIFY(!control(w, QStringLiteral("lblMemory"))->isVisible());
        // Fixed pixel positions: the box spans 588 to 681 horizontally and the button starts at
        // 694, leaving a gap of 13 pixels between them.
        QCOMPARE(yearBox()->geometry(), QRect(588, 362, 93, 28));
        QCOMPARE(control(w, QStringLiteral("btnApriPreventivi"))->geometry(), QRect(694, 362, 112, 28));
        QCOMPARE(textOf(w, QStringLiteral("lblInfo")),
                 QStringLiteral(
                     "Utilizzare questo ambiente per catalogare gli articoli giornalistici in schedari annuali."));
        QCOMPARE(textOf(w, QStringLiteral("intAnnoPreventivi")), QStringLiteral("Schedario Articoli:"));
        QCOMPARE(textOf(w, QStringLiteral("titAnnoPreventivi")), QStringLiteral("Anno:"));

        // Pressing "Apri" at once opens the current year; the year used is not remembered.
        QTest::mouseClick(control(w, QStringLiteral("btnApriPreventivi")), Qt::LeftButton);
        // The year is computed after the click, and the caption and file name of the editor are
        // built from it, for example "2025.art".
        const QString year = QDate::currentDate().toString(QStringLiteral("yyyy"));
        QCOMPARE(f.visibleWindow(), f.windows().bibliografie);
        QCOMPARE(f.windows().bibliografie->windowTitle(),
                 QStringLiteral(" Foliarium - Schedario Articoli anno ") + year);
        QCOMPARE(textOf(f.windows().bibliografie, QStringLiteral("lblFile")), f.file(year + QStringLiteral(".art")));
    }

    // Keys in the year box: digits and the editing keys pass, everything else is swallowed.
    void keyFilter_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("keys"); // '<' Left, '>' Right, '#' Backspace, '~' Delete, others typed
        QTest::addColumn<QString>("result");
        QTest::newRow("digits") << ""
                                << "1850"
                                << "1850";
        // Only the digits of "2a0b-2 3x" reach the box: 2, 0, 2, 3 give "2023".
        QTest::newRow("letters and signs") << ""
                                           << "2a0b-2 3x"
                                           << "2023";
        // The fifth digit is refused by the four-character limit, not by the key filter.
        QTest::newRow("a fifth digit") << ""
                                       << "20245"
                                       << "2024";
        // From the end of "2024", two Backspaces leave "20" and typing "19" gives "2019".
        QTest::newRow("backspace") << "2024"
                                   << "##19"
                                   << "2019";
        // Two Lefts put the cursor at "20|24"; Delete removes the 2 after it, giving "20|4", and
        // typing 1 there gives "2014".
        QTest::newRow("left and delete") << "2024"
                                         << "<<~1"
                                         << "2014";
        // Left, Left, Right puts the cursor at "202|4"; Backspace removes that 2, and typing 7
        // gives "2074".
        QTest::newRow("left, right, backspace") << "2024"
                                                << "<<>#7"
                                                << "2074";
        QTest::newRow("accented letter") << ""
                                         << "è1"
                                         << "1";
    }
    void keyFilter() {
        QFETCH(QString, start);
        QFETCH(QString, keys);
        QFETCH(QString, result);
        ProgramFixture f;
        QVERIFY(showSelector());
        QLineEdit* box = yearBox();
        box->setText(start);
        // Puts the cursor after the last character with nothing selected, so the first key of each
        // row acts on the end of the start text.
        box->end(false);
        for (const QChar c : keys) {
            switch (c.unicode()) {
            case '<':
                QTest::keyClick(box, Qt::Key_Left);
                break;
            case '>':
                QTest::keyClick(box, Qt::Key_Right);
                break;
            case '#':
                QTest::keyClick(box, Qt::Key_Backspace);
                break;
            case '~':
                QTest::keyClick(box, Qt::Key_Delete);
                break;
            default:
                type(box, QString(c));
            }
        }
        QCOMPARE(box->text(), result);
        // No key of any row, filtered or not, may move the program away from the selector.
        QCOMPARE(f.visibleWindow(), f.windows().menuServizi);
    }

    // Pasted text keeps only its digits.
    void pasteKeepsDigits() {
        ProgramFixture f;
        QVERIFY(showSelector());
        QLineEdit* box = yearBox();
        box->clear();
        // The quote is dropped from "1'9", so "19" is pasted and the cursor ends after both
        // digits, at position 2.
        QGuiApplication::clipboard()->setText(QStringLiteral("1'9"));
        box->paste();
        QCOMPARE(box->text(), QStringLiteral("19"));
        QCOMPARE(box->cursorPosition(), 2);
        // The paste goes in at the cursor, after "19"; the blank and the letter are dropped, so
        // "8" is appended to make "198".
        QGuiApplication::clipboard()->setText(QStringLiteral(" 8a"));
        box->paste();
        QCOMPARE(box->text(), QStringLiteral("198"));
        // Ctrl+V is a key like any other: swallowed.
        QGuiApplication::clipboard()->setText(QStringLiteral("7"));
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(box->text(), QStringLiteral("198"));
    }

    // Enter moves to "Apri" without opening anything.
    void enterMovesToApri() {
        ProgramFixture f;
        QVERIFY(showSelector());
        // Two digits would fail the four-digit check; the message count of zero shows that Return
        // moves focus without running that check.
        yearBox()->setText(QStringLiteral("12"));
        QTest::keyClick(yearBox(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), control(f.windows().menuServizi, QStringLiteral("btnApriPreventivi")));
        QCOMPARE(f.visibleWindow(), f.windows().menuServizi);
        QCOMPARE(f.messages.count(), 0);
    }

    // "Apri" wants exactly four characters; any four digits are a year.
    void apri_data() {
        QTest::addColumn<QString>("year");
        QTest::addColumn<bool>("opens");
        // Only the length is checked, so "0000" and "2999" open while "203" and the empty box do
        // not.
        QTest::newRow("three digits") << "203" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("far past") << "1850" << true;
        QTest::newRow("far future") << "2999" << true;
        QTest::newRow("zeros") << "0000" << true;
    }
    void apri() {
        QFETCH(QString, year);
        QFETCH(bool, opens);
        ProgramFixture f;
        QWidget* editor = f.windows().bibliografie;
        // Kept so the failing rows can prove that the editor's caption was not changed by a
        // refused year.
        const QString captionBefore = editor->windowTitle();
        QVERIFY(showSelector());
        // The box starts with the proposed four-digit year; without clearing it, the limit of four
        // characters would refuse every typed digit.
        yearBox()->clear();
        QTest::keyClicks(yearBox(), year);
        QTest::mouseClick(control(f.windows().menuServizi, QStringLiteral("btnApriPreventivi")), Qt::LeftButton);
        if (!opens) {
            QCOMPARE(f.messages.count(), 1);
            QCOMPARE(f.messages.last().kind, MessageKind::Warning);
            QCOMPARE(f.messages.last().text, kFourDigits);
            QCOMPARE(f.visibleWindow(), f.windows().menuServizi);
            QCOMPARE(QApplication::focusWidget(), yearBox());
            QCOMPARE(memory(), QStringLiteral("avvio"));
            QCOMPARE(editor->windowTitle(), captionBefore);
            return;
        }
        QCOMPARE(f.messages.count(), 0);
        QCOMPARE(f.visibleWindow(), editor);
        QCOMPARE(editor->windowTitle(), QStringLiteral(" Foliarium - Schedario Articoli anno ") + year);
        QCOMPARE(textOf(editor, QStringLiteral("lblFile")), f.folder() + year + QStringLiteral(".art"));
        QCOMPARE(memory(), QStringLiteral("servizi"));
        // The file is made by the editor's first command, empty.
        QVERIFY(!QFileInfo::exists(f.file(year + QStringLiteral(".art"))));
        // The editor must be active before its button is clicked.
        QVERIFY(QTest::qWaitForWindowActive(editor));
        click(editor, "cmdAvanti");
        QCOMPARE(f.messages.last().text, QStringLiteral("L'archivio non contiene nessuna scheda."));
        // On an empty archive "cmdAvanti" reports that there are no records and leaves behind a
        // file of zero bytes.
        QCOMPARE(QFileInfo(f.file(year + QStringLiteral(".art"))).size(), 0);
    }

    // Closing without a year returns to the main menu, by the exit picture or the title bar.
    void closeReturnsToMainMenu_data() {
        QTest::addColumn<bool>("byTitleBar");
        QTest::newRow("exit picture") << false;
        QTest::newRow("title bar") << true;
    }
    void closeReturnsToMainMenu() {
        QFETCH(bool, byTitleBar);
        ProgramFixture f;
        QVERIFY(showSelector());
        if (byTitleBar)
            f.windows().menuServizi->close();
        else
            click(f.windows().menuServizi, "imgEsci");
        QCOMPARE(f.visibleWindow(), f.windows().avvio);
        // A count of one proves the selector was hidden, not just covered by the main menu.
        QCOMPARE(f.visibleCount(), 1);
    }

    // Each year has its own file; closing the editor shows the main menu, not the selector, and the
    // next year opens blank on its own archive.
    void oneFilePerYear() {
        ProgramFixture f;
        auto* editor = static_cast<TfrmBibliografie*>(f.windows().bibliografie);
        QVERIFY(enterYear(QStringLiteral("2023")));
        typeInto(editor, QStringLiteral("txtTitolo"), QStringLiteral("Articolo del 2023"));
        click(editor, "cmdSalva");
        QCOMPARE(textOf(editor, QStringLiteral("lblPosizione")), QStringLiteral("1"));
        const QByteArray saved = readFile(f.file(QStringLiteral("2023.art")));
        // A single saved article fills the file with exactly one record of kArticoloSize bytes.
        QCOMPARE(saved.size(), qsizetype(kArticoloSize));
        QVERIFY(saved.startsWith("Articolo del 2023\0"));

        click(editor, "cmdEsci");
        QCOMPARE(f.visibleWindow(), f.windows().avvio);

        // Third column of the main menu again: the selector proposes the current year afresh.
        yearBox()->setText(QStringLiteral("1999"));
        QVERIFY(showSelector());
        QCOMPARE(yearBox()->text(), QDate::currentDate().toString(QStringLiteral("yyyy")));
        QCOMPARE(memory(), QStringLiteral("avvio"));
        f.windows().menuServizi->hide();

        QVERIFY(enterYear(QStringLiteral("2024")));
        QCOMPARE(editor->windowTitle(), QStringLiteral(" Foliarium - Schedario Articoli anno 2024"));
        QCOMPARE(textOf(editor, QStringLiteral("txtTitolo")), QString());
        QCOMPARE(textOf(editor, QStringLiteral("lblPosizione")), QString());
        QCOMPARE(textOf(editor, QStringLiteral("txtSito")), QStringLiteral("https://"));
        // Cleared so that the message read after "cmdPrimo" can only come from that click.
        f.messages.clear();
        click(editor, "cmdPrimo");
        QCOMPARE(f.messages.last().text, QStringLiteral("L'archivio non contiene nessuna scheda."));
        // The 2023 file is byte for byte as saved, so working on 2024 never wrote to another
        // year's file.
        QCOMPARE(readFile(f.file(QStringLiteral("2023.art"))), saved);
    }
};

// QTEST_MAIN builds a full QApplication, which the widgets, focus checks and clipboard of these
// tests need.
QTEST_MAIN(TestYearSelector)
#include "tst_yearselector.moc"
