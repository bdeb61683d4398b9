// The memos of the three editors: they hold no more than their card field keeps, say so when a paste
// did not fit, and store their text as it stands, no-break spaces included.

#include "editorhelpers.h"

#include <QApplication>
#include <QClipboard>

using namespace editortest;

namespace {

struct MemoUnderTest {
    RecordEditor* editor = nullptr;
    const CardLayout* layout = nullptr;
    QString file;
    QString first; // the field that must not be empty on save
};

// Opens the editor of a memo as the user reaches it (the articles editor on the year 2023).
MemoUnderTest openEditorOf(const QString& memo) {
    LongLivedWindows& w = longLived();
    if (memo == QLatin1String("txtTesto")) {
        enterYear(QStringLiteral("2023"));
        return {static_cast<RecordEditor*>(w.bibliografie), &kArticolo, QStringLiteral("2023.art"),
                QStringLiteral("txtTitolo")};
    }
    if (memo == QLatin1String("txtCollaboratori")) {
        enter(w.testate);
        return {static_cast<RecordEditor*>(w.testate), &kTestata, QStringLiteral("Testate.pro"),
                QStringLiteral("txtTestata")};
    }
    enter(w.autori);
    return {static_cast<RecordEditor*>(w.autori), &kAutore, QStringLiteral("Autori.pro"), QStringLiteral("txtAutore")};
}

QPlainTextEdit* memoBox(const MemoUnderTest& e, const QString& memo) {
    return e.editor->findChild<QPlainTextEdit*>(memo);
}

// Puts `text` on the clipboard and pastes it with Ctrl+V, as the user does.
void paste(QPlainTextEdit* memo, const QString& text) {
    QApplication::clipboard()->setText(text);
    memo->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
}

// The stored bytes of a field of card `number` (1-based) of an archive, up to its zero byte.
QByteArray storedField(const QByteArray& archive, const CardLayout& layout, const QString& control, int number) {
    const FieldSpec* f = layout.fieldByControl(control);
    const char* start = archive.constData() + qsizetype(number - 1) * layout.size + f->offset;
    return QByteArray(start, storedLength(start, f->width));
}

} // namespace

class TestMemos : public QObject {
    Q_OBJECT

    static void memos() {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Testo articolo") << "txtTesto"
                                        << "Testo articolo";
        QTest::newRow("Biografia") << "txtBiografia"
                                   << "Biografia";
        QTest::newRow("Opere") << "txtOpere"
                               << "Opere";
        QTest::newRow("Pensiero") << "txtPensiero"
                                  << "Pensiero";
        QTest::newRow("Collaboratori") << "txtCollaboratori"
                                       << "Collaboratori";
    }

private slots:
    // An article of 6,000 characters pasted into a memo of 5,000 bytes: the memo keeps the first
    // 5,000, a warning names the field and its limit, and the card saved holds what the form shows.
    void pasteKeepsWhatFits_data() { memos(); }
    void pasteKeepsWhatFits() {
        QFETCH(QString, memo);
        QFETCH(QString, caption);
        ProgramFixture f;
        const MemoUnderTest e = openEditorOf(memo);
        QPlainTextEdit* box = memoBox(e, memo);
        QVERIFY(box);
        const QString article = QString(3000, QLatin1Char('a')) + QString(3000, QLatin1Char('b'));
        paste(box, article);
        QCOMPARE(box->toPlainText(), article.left(5000));
        QCOMPARE(f.messages.count(), 1);
        QCOMPARE(f.messages.last().kind, MessageKind::Warning);
        QCOMPARE(f.messages.last().text,
                 QStringLiteral("Attenzione: il campo \"%1\" può contenere al massimo 5000 caratteri (ogni a capo ne "
                                "occupa due). Del testo incollato è stata inserita solo la parte che vi rientra.")
                     .arg(caption));

        typeInto(e.editor, e.first, QStringLiteral("Scheda"));
        click(e.editor, "cmdSalva");
        QCOMPARE(f.messages.last().text, RecordEditor::kCardAdded);
        QCOMPARE(storedField(readFile(f.file(e.file)), *e.layout, memo, 1), article.left(5000).toLatin1());
        QCOMPARE(box->toPlainText(), article.left(5000));
    }

    // Typing stops where the field is full, without a word, as in the one-line boxes: a line break
    // needs two bytes, a character one; what is selected makes room for what replaces it.
    void typingStopsAtTheWidth_data() { memos(); }
    void typingStopsAtTheWidth() {
        QFETCH(QString, memo);
        ProgramFixture f;
        const MemoUnderTest e = openEditorOf(memo);
        QPlainTextEdit* box = memoBox(e, memo);
        QVERIFY(box);
        paste(box, QString(4997, QLatin1Char('a')));
        QCOMPARE(f.messages.count(), 0);
        const QString start(4997, QLatin1Char('a'));
        type(box, QStringLiteral("bcde"));
        QCOMPARE(box->toPlainText(), start + QStringLiteral("bcd"));
        QTest::keyClick(box, Qt::Key_Backspace);
        type(box, QStringLiteral("\n")); // two bytes, one free
        QCOMPARE(box->toPlainText(), start + QStringLiteral("bc"));
        type(box, QStringLiteral("\u00e8"));
        QCOMPARE(box->toPlainText(), start + QStringLiteral("bc\u00e8"));
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Backspace);
        type(box, QStringLiteral("\nx"));
        QCOMPARE(box->toPlainText(), start + QStringLiteral("b\n"));
        QCOMPARE(f.messages.count(), 0);

        // With the whole text selected, a paste of the full width replaces it whole, without a warning.
        box->selectAll();
        paste(box, QString(5000, QLatin1Char('z')));
        QCOMPARE(box->toPlainText(), QString(5000, QLatin1Char('z')));
        QCOMPARE(f.messages.count(), 0);
    }

    // A paste with line breaks counts each as the CR LF the card stores, and is never cut between
    // the two bytes of one.
    void pastedLineBreaksCountTwice() {
        ProgramFixture f;
        const MemoUnderTest e = openEditorOf(QStringLiteral("txtTesto"));
        QPlainTextEdit* box = memoBox(e, QStringLiteral("txtTesto"));
        paste(box, QString(4995, QLatin1Char('a')));
        paste(box, QStringLiteral("b\r\nc\nd"));
        QCOMPARE(box->toPlainText(), QString(4995, QLatin1Char('a')) + QStringLiteral("b\nc"));
        QCOMPARE(f.messages.count(), 1);
        paste(box, QStringLiteral("\n"));
        QCOMPARE(box->toPlainText(), QString(4995, QLatin1Char('a')) + QStringLiteral("b\nc"));
        QCOMPARE(f.messages.count(), 2);
        typeInto(e.editor, e.first, QStringLiteral("Scheda"));
        click(e.editor, "cmdSalva");
        QCOMPARE(f.messages.last().text, RecordEditor::kCardAdded);
        QCOMPARE(storedField(readFile(f.file(e.file)), kArticolo, QStringLiteral("txtTesto"), 1),
                 QByteArray(4995, 'a') + "b\r\nc");
    }

    // A card whose memo holds no-break spaces, shown and saved untouched, is written back byte for
    // byte: they do not become blanks.
    void noBreakSpacesKept_data() { memos(); }
    void noBreakSpacesKept() {
        QFETCH(QString, memo);
        ProgramFixture f;
        MemoUnderTest e = openEditorOf(memo);
        const FieldSpec* text = e.layout->fieldByControl(memo);
        const FieldSpec* first = e.layout->fieldByControl(e.first);
        const QByteArray card = cardAt(e.layout->size, {{first->offset, "Nome\xA0scheda"},
                                                        {text->offset, "uno\xA0"
                                                                       "due\r\n\xA0tre\xA0"}});
        QVERIFY(writeFile(f.file(e.file), card));
        click(e.editor, "cmdPrimo");
        QCOMPARE(position(e.editor), QStringLiteral("1"));
        click(e.editor, "cmdSalva");
        QCOMPARE(f.messages.last().text, RecordEditor::kCardOverwritten);
        const QByteArray disk = readFile(f.file(e.file));
        QCOMPARE(storedField(disk, *e.layout, memo, 1), QByteArray("uno\xA0"
                                                                   "due\r\n\xA0tre\xA0"));
        QCOMPARE(disk, card);
    }
};

QTEST_MAIN(TestMemos)
#include "tst_memos.moc"
