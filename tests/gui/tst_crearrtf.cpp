// The RTF dialog at work: opened from each editor with its sheet kind, the sheet written from the card
// on screen (saved or not), "Annulla", a memory label that names no sheet, the questions and the
// failures that leave the previous sheet.
#include "editorhelpers.h"

#include "core/io.h"
#include "core/rtfsheet.h"
#include "documents/crearrtf.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>

#include <memory>

using namespace editortest;

namespace {

struct Kind {
    QWidget* editor;
    const SheetTable* table;
    QString archive;
};

Kind kindOf(const QString& memory, ProgramFixture& fixture) {
    LongLivedWindows& w = longLived();
    if (memory == QLatin1String("autori"))
        return {w.autori, &kSchedaAutore, fixture.file("Autori.pro")};
    if (memory == QLatin1String("testate"))
        return {w.testate, &kSchedaTestata, fixture.file("Testate.pro")};
    return {w.bibliografie, &kSchedaArticolo, fixture.file("2024.art")};
}

bool open(const QString& memory) {
    LongLivedWindows& w = longLived();
    if (memory == QLatin1String("autori"))
        return enter(w.autori);
    if (memory == QLatin1String("testate"))
        return enter(w.testate);
    return enterYear(QStringLiteral("2024"));
}

// The dialog opened over an editor as cmdWordClick opens it, but not modally, so the test goes on.
std::unique_ptr<TfrmCreaRTF> showDialog(QWidget* editor, const QString& memory) {
    auto dialog = std::make_unique<TfrmCreaRTF>(editor);
    dialog->setMemory(memory);
    dialog->show();
    QApplication::setActiveWindow(dialog.get());
    return dialog;
}

} // namespace

class TestCreaRtf : public QObject {
    Q_OBJECT
    std::unique_ptr<ProgramFixture> fixture;

private slots:
    void init() { fixture = std::make_unique<ProgramFixture>(); }
    void cleanup() {
        io::clearFaults();
        fixture.reset();
    }

    // "Scheda RTF" in each editor: the dialog, modal over the editor, carries the editor's sheet kind;
    // "Esporta e stampa" writes the new, unsaved card as it stands on screen, every field in its place,
    // offers to open it and closes the dialog. The archive is not touched.
    void eachKindFromItsEditor_data() {
        QTest::addColumn<QString>("memory");
        QTest::newRow("autori") << QStringLiteral("autori");
        QTest::newRow("testate") << QStringLiteral("testate");
        QTest::newRow("bibliografie") << QStringLiteral("bibliografie");
    }
    void eachKindFromItsEditor() {
        QFETCH(QString, memory);
        QVERIFY(open(memory));
        const Kind kind = kindOf(memory, *fixture);
        const bool archiveBefore = QFileInfo::exists(kind.archive);
        click(kind.editor, "cmdNuovo");
        // Every field typed: its control name in braces with a blank at each end, a memo in two lines.
        QStringList values;
        for (const SheetField& f : kind.table->fields) {
            QWidget* box = control(kind.editor, QLatin1String(f.control));
            const bool memo = qobject_cast<QPlainTextEdit*>(box) != nullptr;
            const QString value = QStringLiteral(" {%1} è\\").arg(QLatin1String(f.control)) +
                                  (memo ? QStringLiteral("\nseconda riga ") : QStringLiteral(" "));
            if (qobject_cast<QLineEdit*>(box))
                qobject_cast<QLineEdit*>(box)->clear();
            typeInto(kind.editor, QLatin1String(f.control), value);
            values.append(textOf(kind.editor, QLatin1String(f.control)));
        }

        QPointer<QWidget> seen;
        QString seenMemory, seenClass;
        bool modal = false;
        onNextModal([&](QWidget* w) {
            seen = w;
            if (!w)
                return;
            seenClass = w->objectName();
            seenMemory = w->findChild<QLabel*>(QStringLiteral("lblMemory"))->text();
            modal = w->isModal() && w->parentWidget() == kind.editor;
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnStampa")), Qt::LeftButton);
        });
        click(kind.editor, "cmdWord");
        QVERIFY(seen.isNull());
        QCOMPARE(seenClass, QStringLiteral("TfrmCreaRTF"));
        QCOMPARE(seenMemory, memory);
        QVERIFY(modal);

        const QString path = fixture->file(QString::fromLatin1(kind.table->fileName));
        const QByteArray bytes = readFile(path);
        QCOMPARE(bytes, rtf::sheet(*kind.table, values));
        QVERIFY(bytes.contains(QByteArray(" \\f0 \\{") + kind.table->fields[0].control + "\\} \xE8\\\\\\par"));
        QVERIFY(bytes.contains("\\} \xE8\\\\\\line seconda riga\\par"));
        QVERIFY(bytes.contains(QByteArray("\\fs24 ") + kind.table->title + "\\f1\\fs16"));
        QCOMPARE(fixture->messages.count(), 2);
        QCOMPARE(fixture->messages.shown()[0].text, TfrmCreaRTF::kQuestion);
        QCOMPARE(fixture->messages.shown()[1].text, TfrmCreaRTF::kDone);
        QCOMPARE(fixture->opened.commands, QStringList{QLatin1Char('"') + path + QLatin1Char('"')});
        QCOMPARE(QFileInfo::exists(kind.archive), archiveBefore);
        QCOMPARE(textOf(kind.editor, QStringLiteral("lblPosizione")), QString()); // still a new card
    }

    void annulla() {
        QVERIFY(open(QStringLiteral("testate")));
        QPointer<QWidget> seen;
        onNextModal([&](QWidget* w) {
            seen = w;
            if (w)
                QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnAnnulla")), Qt::LeftButton);
        });
        click(longLived().testate, "cmdWord");
        QVERIFY(seen.isNull());
        QCOMPARE(fixture->messages.count(), 0);
        QVERIFY(!QFileInfo::exists(fixture->file("Scheda_Testata.rtf")));
    }

    // A memory label that names no sheet: "Esporta e stampa" does nothing and the dialog stays.
    void unknownMemory_data() {
        QTest::addColumn<QString>("memory");
        QTest::newRow("capital") << QStringLiteral("Autori");
        QTest::newRow("other role") << QStringLiteral("avvio");
        QTest::newRow("empty") << QString();
    }
    void unknownMemory() {
        QFETCH(QString, memory);
        auto dialog = showDialog(longLived().autori, memory);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnStampa")), Qt::LeftButton);
        QCOMPARE(fixture->messages.count(), 0);
        QVERIFY(dialog->isVisible());
        QCOMPARE(QDir(fixture->folder()).entryList(QDir::Files).size(), 1); // the password store only
    }

    // The questions and the failures; the dialog closes in every case.
    void questionsAndFailures_data() {
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<int>("fault"); // 0 none, 1 folder in the sheet's place, 2 write cut short
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("opened");
        QTest::newRow("no") << QList<Answer>{Answer::No} << 0 << false << false;
        QTest::newRow("yes, then no") << QList<Answer>{Answer::Yes, Answer::No} << 0 << true << false;
        QTest::newRow("folder in place") << QList<Answer>{Answer::Yes} << 1 << false << false;
        QTest::newRow("write cut short") << QList<Answer>{Answer::Yes} << 2 << false << false;
    }
    void questionsAndFailures() {
        QFETCH(QList<Answer>, answers);
        QFETCH(int, fault);
        QFETCH(bool, written);
        QFETCH(bool, opened);
        QVERIFY(open(QStringLiteral("autori")));
        typeInto(longLived().autori, QStringLiteral("txtAutore"), QStringLiteral("Italo Svevo"));
        const QString path = fixture->file("Scheda_Autore.rtf");
        if (fault == 1)
            QVERIFY(QDir(fixture->folder()).mkdir(QStringLiteral("Scheda_Autore.rtf")));
        else
            QVERIFY(writeFile(path, "previous sheet"));
        for (Answer a : answers)
            fixture->messages.answerNext(a);
        auto dialog = showDialog(longLived().autori, QStringLiteral("autori"));
        if (fault == 2) {
            io::FaultPlan plan;
            plan.writeBytesAllowed = 100;
            io::injectFaults(plan);
        }
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnStampa")), Qt::LeftButton);
        io::clearFaults();
        QVERIFY(!dialog->isVisible());
        if (fault != 0) {
            QCOMPARE(fixture->messages.count(), 2);
            QCOMPARE(fixture->messages.last().kind, MessageKind::Plain);
            QCOMPARE(fixture->messages.last().text, TfrmCreaRTF::kFailure);
            QVERIFY(TfrmCreaRTF::kFailure.contains(QStringLiteral("dati.\n\r\n\rAccertarsi")));
        } else {
            QCOMPARE(fixture->messages.count(), answers.size());
        }
        if (fault == 1)
            QVERIFY(QFileInfo(path).isDir());
        else if (written)
            QVERIFY(readFile(path).contains("\\f0 Italo Svevo\\par"));
        else
            QCOMPARE(readFile(path), QByteArray("previous sheet"));
        QCOMPARE(fixture->opened.commands.isEmpty(), !opened);
        // No temporary file left beside the sheet.
        QCOMPARE(QDir(fixture->folder()).entryList({QStringLiteral(".~*")}, QDir::Files | QDir::Hidden).size(), 0);
    }

    // The dialog's title bar names what it does, with the leading blank of every caption.
    void caption() {
        QVERIFY(open(QStringLiteral("autori")));
        QString title;
        onNextModal([&](QWidget* w) {
            if (!w)
                return;
            title = w->windowTitle();
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnAnnulla")), Qt::LeftButton);
        });
        click(kindOf(QStringLiteral("autori"), *fixture).editor, "cmdWord");
        QCOMPARE(title, QStringLiteral(" Esporta scheda in RTF"));
    }
};

QTEST_MAIN(TestCreaRtf)
#include "tst_crearrtf.moc"
