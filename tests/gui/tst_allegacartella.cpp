// The attachments of articles and sources as the user handles them: the folder command of the editor
// opens the window on the card's slots, "Sfoglia..." copies a file into the attachments folder,
// "Apri" hands it to the desktop, and the slots go back to the editor and into the archive.
#include "editorhelpers.h"

#include "archive/bibliografie.h"
#include "archive/testate.h"
#include "core/attachments.h"
#include "core/io.h"
#include "documents/allegacartella.h"
#include "support/scriptedfiledialog.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>

#include <functional>
#include <memory>

#include <sys/stat.h>

using namespace editortest;

namespace {

QByteArray randomBytes(qsizetype size, quint32 seed) {
    QByteArray bytes(size, '\0');
    QRandomGenerator gen(seed);
    gen.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

QString slotName(const char* stem, int n) {
    return QLatin1String(stem) + QStringLiteral("0%1").arg(n);
}

} // namespace

class TestAllegaCartella : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> m_program;
    std::unique_ptr<ScriptedFileDialog> m_dialogs;
    std::unique_ptr<QTemporaryDir> m_elsewhere; // where the user's own files are

    RecordEditor* editor(const QString& which) {
        if (which == QLatin1String("testate")) {
            enter(longLived().testate);
            return static_cast<RecordEditor*>(longLived().testate);
        }
        enterYear(QStringLiteral("2024"));
        return static_cast<RecordEditor*>(longLived().bibliografie);
    }

    QString attachmentsFolder() const { return m_program->file(QStringLiteral("Documenti_Allegati/")); }

    QString userFile(const QString& name, const QByteArray& bytes) {
        const QString path = m_elsewhere->filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!writeFile(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Clicks the editor's folder command and works in the window it opens, while it runs modally; a
    // window that `act` leaves open is closed with "Annulla". False when no window came.
    bool inWindow(RecordEditor* ed, const std::function<void(TfrmAllegaCartella*)>& act) {
        return inDialog<TfrmAllegaCartella>(ed, "cmdCartella", act);
    }

    static QLineEdit* box(QWidget* w, const QString& name) { return w->findChild<QLineEdit*>(name); }
    static QPushButton* button(QWidget* w, const QString& name) { return w->findChild<QPushButton*>(name); }
    // The state of the three slots as the user sees them: name | description | "Apri" enabled.
    static QStringList slotsOf(QWidget* w) {
        QStringList seen;
        for (int n = 1; n <= 3; ++n)
            seen << box(w, slotName("txtFile", n))->text() + "|" + box(w, slotName("txtDesc", n))->text() + "|" +
                        (button(w, slotName("btnApri", n))->isEnabled() ? "Apri" : "-");
        return seen;
    }
    static QStringList labelsOf(RecordEditor* ed) {
        QStringList seen;
        for (int n = 1; n <= 3; ++n)
            seen << ed->fieldValue(slotName("lblFile", n)) + "|" + ed->fieldValue(slotName("lblDesc", n));
        return seen;
    }
    static QStringList filesIn(const QString& folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private slots:
    void init() {
        m_program = std::make_unique<ProgramFixture>();
        m_dialogs = std::make_unique<ScriptedFileDialog>();
        m_elsewhere = std::make_unique<QTemporaryDir>();
        TfrmAllegaCartella::setProgressDelay(1 << 30);
    }
    void cleanup() {
        io::clearFaults();
        attachments::setIdentityHook(nullptr);
        m_dialogs.reset();
        m_program.reset();
        m_elsewhere.reset();
    }

    // The window opens on the editor's slots, trimmed, with "Apri" only where there is a name; its
    // layout and keyboard order are the user's.
    void opening_data() {
        QTest::addColumn<QString>("which");
        QTest::newRow("sources") << "testate";
        QTest::newRow("articles") << "bibliografie";
    }
    void opening() {
        QFETCH(QString, which);
        RecordEditor* ed = editor(which);
        QStringList fresh, filled, order;
        QString title;
        QSize size;
        QVERIFY(inWindow(ed, [&](TfrmAllegaCartella* w) {
            fresh = slotsOf(w);
            title = w->windowTitle();
            size = w->size();
            QWidget* focus = box(w, "txtFile01");
            for (int i = 0; i < 17; ++i, focus = focus->nextInFocusChain()) {
                while (!(focus->focusPolicy() & Qt::TabFocus))
                    focus = focus->nextInFocusChain();
                order << focus->objectName();
            }
        }));
        QCOMPARE(fresh, QStringList({"||-", "||-", "||-"}));
        QCOMPARE(title, QStringLiteral(" Allega file"));
        QCOMPARE(size, QSize(634, 534));
        // The remove picture of each slot is a command the keyboard reaches too, beside its file name.
        QCOMPARE(order,
                 QStringList({"txtFile01", "imgCancella01", "btnSfoglia01", "btnApri01", "txtDesc01", "txtFile02",
                              "imgCancella02", "btnSfoglia02", "btnApri02", "txtDesc02", "txtFile03", "imgCancella03",
                              "btnSfoglia03", "btnApri03", "txtDesc03", "btnApplica", "btnAnnulla"}));

        ed->setFieldText("lblFile02", "  relazione.pdf ");
        ed->setFieldText("lblDesc02", " La relazione  finale\t");
        QVERIFY(inWindow(ed, [&](TfrmAllegaCartella* w) { filled = slotsOf(w); }));
        QCOMPARE(filled, QStringList({"||-", "relazione.pdf|La relazione  finale|Apri", "||-"}));
    }

    // The first attachment creates the folder and copies the file byte for byte; the slot names the
    // copy alone; "Apri" hands the desktop the quoted path; "Applica e chiudi" gives the slots back.
    void firstAttachment_data() { opening_data(); }
    void firstAttachment() {
        QFETCH(QString, which);
        RecordEditor* ed = editor(which);
        const QByteArray bytes = randomBytes(3 << 20, 11);
        m_dialogs->answerNext(userFile("scansioni/relazione finale.pdf", bytes));
        QVERIFY(!QFileInfo::exists(attachmentsFolder()));
        QStringList during;
        QVERIFY(inWindow(ed, [&](TfrmAllegaCartella* w) {
            QTest::mouseClick(button(w, "btnSfoglia02"), Qt::LeftButton);
            during = slotsOf(w);
            QTest::mouseClick(button(w, "btnApri02"), Qt::LeftButton);
            typeText(box(w, "txtDesc02"), QStringLiteral("  Relazione è finale "));
            QTest::mouseClick(button(w, "btnApplica"), Qt::LeftButton);
        }));
        QCOMPARE(during, QStringList({"||-", "relazione finale.pdf||Apri", "||-"}));
        QCOMPARE(m_dialogs->asked().size(), 1);
        QCOMPARE(m_dialogs->asked().first().title, QStringLiteral("Selezionare il file da allegare:"));
        QCOMPARE(m_dialogs->asked().first().filter, QStringLiteral("Tutti i file (*.*)"));
        QVERIFY(readFile(attachmentsFolder() + "relazione finale.pdf") == bytes);
        QCOMPARE(filesIn(attachmentsFolder()), QStringList{"relazione finale.pdf"});
        QCOMPARE(m_program->opened.commands,
                 QStringList{'"' + m_program->folder() + "Documenti_Allegati/relazione finale.pdf" + '"'});
        QCOMPARE(m_program->opened.targets.first().toLocalFile(), attachmentsFolder() + "relazione finale.pdf");
        QCOMPARE(labelsOf(ed), QStringList({"|", QStringLiteral("relazione finale.pdf|Relazione è finale"), "|"}));
        QCOMPARE(m_program->messages.count(), 0);
    }

    // A file of the same name is already there: the question, then Yes replaces it and No keeps it;
    // either way the slot names the file now in the folder.
    void overwriteQuestion_data() {
        QTest::addColumn<bool>("replace");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void overwriteQuestion() {
        QFETCH(bool, replace);
        RecordEditor* ed = editor("testate");
        QDir().mkpath(attachmentsFolder());
        QVERIFY(writeFile(attachmentsFolder() + "foto.jpg", "from another card"));
        m_dialogs->answerNext(userFile("foto.jpg", "the new photo"));
        m_program->messages.answerNext(replace ? Answer::Yes : Answer::No);
        QStringList during;
        QVERIFY(inWindow(ed, [&](TfrmAllegaCartella* w) {
            QTest::mouseClick(button(w, "btnSfoglia01"), Qt::LeftButton);
            during = slotsOf(w);
        }));
        QCOMPARE(m_program->messages.count(), 1);
        QCOMPARE(m_program->messages.last().kind, MessageKind::Confirmation);
        QCOMPARE(m_program->messages.last().text,
                 QStringLiteral("Attenzione: nella cartella dei documenti allegati è presente un file con lo stesso "
                                "nome.\r\n\r\nSi vuole sovrascrivere il file esistente?"));
        QCOMPARE(readFile(attachmentsFolder() + "foto.jpg"),
                 QByteArray(replace ? "the new photo" : "from another card"));
        QCOMPARE(during.first(), QStringLiteral("foto.jpg||Apri"));
        QCOMPARE(filesIn(attachmentsFolder()), QStringList{"foto.jpg"});
    }

    // A file picked from a USB stick whose inode number happens to be that of the attachment of the same
    // name is another file: the question comes, and Yes copies it.
    void sameInodeOnAnotherDevice() {
        RecordEditor* ed = editor("testate");
        QDir().mkpath(attachmentsFolder());
        const QString target = attachmentsFolder() + "foto.jpg";
        QVERIFY(writeFile(target, "from another card"));
        const QString source = userFile("foto.jpg", "the new photo");
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
        attachments::setIdentityHook([&](const QString& path, attachments::FileIdentity& id) {
            if (QFileInfo(path) == QFileInfo(source)) {
                id.device = quint64(st.st_dev) + 1;
                id.inode = quint64(st.st_ino);
            }
        });
        m_dialogs->answerNext(source);
        m_program->messages.answerNext(Answer::Yes);
        QVERIFY(
            inWindow(ed, [&](TfrmAllegaCartella* w) { QTest::mouseClick(button(w, "btnSfoglia01"), Qt::LeftButton); }));
        QCOMPARE(m_program->messages.count(), 1);
        QCOMPARE(m_program->messages.last().kind, MessageKind::Confirmation);
        QCOMPARE(readFile(target), QByteArray("the new photo"));
    }

    // Cancel in the file dialog: nothing changes, not even the folder.
    void dialogCancelled() {
        RecordEditor* ed = editor("bibliografie");
        ed->setFieldText("lblFile01", "vecchio.pdf");
        m_dialogs->cancelNext();
        QStringList during;
        QVERIFY(inWindow(ed, [&](TfrmAllegaCartella* w) {
            QTest::mouseClick(button(w, "btnSfoglia01"), Qt::LeftButton);
            during = slotsOf(w);
            QTest::mouseClick(button(w, "btnApplica"), Qt::LeftButton);
        }));
        QCOMPARE(during.first(), QStringLiteral("vecchio.pdf||Apri"));
        QVERIFY(!QFileInfo::exists(attachmentsFolder()));
        QCOMPARE(labelsOf(ed).first(), QStringLiteral("vecchio.pdf|"));
        QCOMPARE(m_program->messages.count(), 0);
    }

    // The file picked from inside the attachments folder is the target itself: no question, no copy,
    // and the file keeps its bytes.
    void pickedFromTheFolder() {
        RecordEditor* ed = editor("testate");
        QDir().mkpath(attachmentsFolder());
        const QByteArray bytes = randomBytes(1 << 20, 4);
        QVERIFY(writeFile(attachmentsFolder() + "atto.pdf", bytes));
        m_dialogs->answerNext(attachmentsFolder() + "atto.pdf");
        QStringList during;
        QVERIFY(inWindow(ed, [&](TfrmAllegaCartella* w) {
            QTest::mouseClick(button(w, "btnSfoglia03"), Qt::LeftButton);
            during = slotsOf(w);
        }));
        QCOMPARE(m_program->messages.count(), 0);
        QVERIFY(readFile(attachmentsFolder() + "atto.pdf") == bytes);
        QCOMPARE(during.last(), QStringLiteral("atto.pdf||Apri"));
        QCOMPARE(filesIn(attachmentsFolder()), QStringList{"atto.pdf"});
    }

    // A copy that fails leaves the file of that name and the slot as they were, and says so.
    void failedCopy_data() {
        QTest::addColumn<QString>("cause");
        QTest::newRow("unreadable source") << "missing";
        QTest::newRow("folder in the target's place") << "folder";
        QTest::newRow("disk full") << "full";
        QTest::newRow("failing flush") << "flush";
        QTest::newRow("attachments folder is a file") << "nofolder";
    }
    void failedCopy() {
        QFETCH(QString, cause);
        RecordEditor* ed = editor("bibliografie");
        ed->setFieldText("lblFile01", "precedente.pdf");
        if (cause == "nofolder") {
            QVERIFY(writeFile(m_program->file("Documenti_Allegati"), "not a folder"));
        } else {
            QDir().mkpath(attachmentsFolder() + (cause == "folder" ? "atto.pdf" : ""));
            if (cause != "folder")
                QVERIFY(writeFile(attachmentsFolder() + "atto.pdf", "the older file"));
        }
        const QString source = userFile("atto.pdf", randomBytes(2 << 20, 9));
        if (cause == "missing")
            QFile::remove(source);
        if (cause == "full")
            io::injectFaults({4096, 28, false, 5});
        if (cause == "flush")
            io::injectFaults({-1, 28, true, 5});
        m_dialogs->answerNext(source);
        QStringList during;
        QVERIFY(inWindow(ed, [&](TfrmAllegaCartella* w) {
            QTest::mouseClick(button(w, "btnSfoglia01"), Qt::LeftButton);
            during = slotsOf(w);
        }));
        QCOMPARE(during.first(), QStringLiteral("precedente.pdf||Apri"));
        QCOMPARE(m_program->messages.last().kind, MessageKind::Plain);
        QCOMPARE(m_program->messages.last().text,
                 QStringLiteral("Attenzione: il sistema non permette di copiare il file nella cartella dei documenti "
                                "allegati."));
        if (cause == "nofolder") {
            QCOMPARE(readFile(m_program->file("Documenti_Allegati")), QByteArray("not a folder"));
        } else {
            QCOMPARE(filesIn(attachmentsFolder()), QStringList{"atto.pdf"});
            if (cause != "folder")
                QCOMPARE(readFile(attachmentsFolder() + "atto.pdf"), QByteArray("the older file"));
        }
    }

    // A name the code page cannot hold: the copy gets the name the card will store.
    void nameOutsideTheCodePage() {
        RecordEditor* ed = editor("testate");
        const QByteArray bytes = randomBytes(64 << 10, 2);
        m_dialogs->answerNext(userFile(QString::fromUtf8("Łódź 東京 ✓.pdf"), bytes));
        QVERIFY(inWindow(ed, [&](TfrmAllegaCartella* w) {
            QTest::mouseClick(button(w, "btnSfoglia01"), Qt::LeftButton);
            QTest::mouseClick(button(w, "btnApplica"), Qt::LeftButton);
        }));
        const QString stored = QString::fromUtf8("_ódz __ _.pdf");
        QCOMPARE(ed->fieldValue("lblFile01"), stored);
        QVERIFY(readFile(attachmentsFolder() + stored) == bytes);
        QCOMPARE(filesIn(attachmentsFolder()), QStringList{stored});
    }

    // The remove picture empties the name only: the description stays, and so does the file.
    void removeThenApply() {
        RecordEditor* ed = editor("bibliografie");
        QDir().mkpath(attachmentsFolder());
        QVERIFY(writeFile(attachmentsFolder() + "a.pdf", "kept"));
        ed->setFieldText("lblFile01", "a.pdf");
        ed->setFieldText("lblDesc01", "Prima stesura");
        ed->setFieldText("lblFile02", "b.pdf");
        QStringList during;
        QVERIFY(inWindow(ed, [&](TfrmAllegaCartella* w) {
            QTest::mouseClick(w->findChild<QWidget*>("imgCancella01"), Qt::LeftButton);
            during = slotsOf(w);
            QTest::mouseClick(button(w, "btnApplica"), Qt::LeftButton);
        }));
        QCOMPARE(during, QStringList({"|Prima stesura|-", "b.pdf||Apri", "||-"}));
        QCOMPARE(labelsOf(ed), QStringList({"|Prima stesura", "b.pdf|", "|"}));
        QCOMPARE(readFile(attachmentsFolder() + "a.pdf"), QByteArray("kept"));
    }

    // "Annulla" after a copy: the editor's slots are as they were, the copy stays in the folder.
    void cancelAfterCopy() {
        RecordEditor* ed = editor("testate");
        ed->setFieldText("lblFile01", "x.pdf");
        m_dialogs->answerNext(userFile("nuovo.pdf", "new"));
        QVERIFY(inWindow(ed, [&](TfrmAllegaCartella* w) {
            QTest::mouseClick(button(w, "btnSfoglia01"), Qt::LeftButton);
            typeText(box(w, "txtDesc01"), QStringLiteral("descrizione"));
            QTest::mouseClick(button(w, "btnAnnulla"), Qt::LeftButton);
        }));
        QCOMPARE(labelsOf(ed), QStringList({"x.pdf|", "|", "|"}));
        QCOMPARE(readFile(attachmentsFolder() + "nuovo.pdf"), QByteArray("new"));
    }

    // A description takes at most the field's 250 characters.
    void descriptionLimit() {
        RecordEditor* ed = editor("testate");
        QVERIFY(inWindow(ed, [&](TfrmAllegaCartella* w) {
            typeText(box(w, "txtDesc03"), QString(240, QLatin1Char('d')) + QString(20, QChar(0xE8)));
            QTest::mouseClick(button(w, "btnApplica"), Qt::LeftButton);
        }));
        QCOMPARE(ed->fieldValue("lblDesc03"), QString(240, QLatin1Char('d')) + QString(10, QChar(0xE8)));
    }

    // The slots reach the archive with the card, and come back with it after moving away.
    void savedWithTheCard() {
        RecordEditor* ed = editor("bibliografie");
        typeInto(ed, "txtTitolo", "Primo articolo");
        m_dialogs->answerNext(userFile(QString::fromUtf8("perché.pdf"), "one"));
        m_dialogs->answerNext(userFile("note.txt", "two"));
        QVERIFY(inWindow(ed, [&](TfrmAllegaCartella* w) {
            QTest::mouseClick(button(w, "btnSfoglia01"), Qt::LeftButton);
            typeText(box(w, "txtDesc01"), QString::fromUtf8("Testo completo, già corretto"));
            QTest::mouseClick(button(w, "btnSfoglia03"), Qt::LeftButton);
            QTest::mouseClick(button(w, "btnApplica"), Qt::LeftButton);
        }));
        click(ed, "cmdSalva");
        click(ed, "cmdNuovo");
        QCOMPARE(labelsOf(ed), QStringList({"|", "|", "|"}));
        typeInto(ed, "txtTitolo", "Secondo articolo");
        click(ed, "cmdSalva");
        QCOMPARE(position(ed), QStringLiteral("2"));

        const QByteArray card = readFile(m_program->file("2024.art")).left(kArticoloSize);
        QCOMPARE(card.mid(6451, 11), QByteArray("perch\xE9.pdf\0", 11));
        QCOMPARE(card.mid(6953, 9), QByteArray("note.txt\0", 9));
        QCOMPARE(card.mid(7204, 29), QByteArray("Testo completo, gi\xE0 corretto\0", 29));

        click(ed, "cmdIndietro");
        QCOMPARE(position(ed), QStringLiteral("1"));
        QStringList shown;
        QVERIFY(inWindow(ed, [&](TfrmAllegaCartella* w) { shown = slotsOf(w); }));
        QCOMPARE(shown, QStringList({QString::fromUtf8("perché.pdf|Testo completo, già corretto|Apri"), "||-",
                                     "note.txt||Apri"}));
        click(ed, "cmdAvanti");
        QCOMPARE(labelsOf(ed), QStringList({"|", "|", "|"}));
    }

    // A card written elsewhere may name anything: "Apri" opens nothing that is not a plain file name.
    void hostileStoredName_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("parent") << "../Autori.pro";
        QTest::newRow("absolute") << "/etc/passwd";
        QTest::newRow("dot dot") << "..";
        QTest::newRow("windows path") << "C:\\Windows\\notepad.exe";
        QTest::newRow("subfolder") << "sub/x.pdf";
    }
    void hostileStoredName() {
        QFETCH(QString, stored);
        RecordEditor* ed = editor("testate");
        ed->setFieldText("lblFile02", stored);
        bool enabled = false;
        QVERIFY(inWindow(ed, [&](TfrmAllegaCartella* w) {
            enabled = button(w, "btnApri02")->isEnabled();
            QTest::mouseClick(button(w, "btnApri02"), Qt::LeftButton);
        }));
        QVERIFY(enabled);
        QCOMPARE(m_program->opened.commands, QStringList());
    }

    // A long copy shows its progress; "Annulla" there leaves nothing behind and the slot as it was.
    void progressCancelled() {
        TfrmAllegaCartella::setProgressDelay(0);
        RecordEditor* ed = editor("testate");
        ed->setFieldText("lblFile01", "precedente.pdf");
        m_dialogs->answerNext(userFile("grande.tif", randomBytes(24 << 20, 8)));
        QString caption;
        QStringList during;
        QVERIFY(inWindow(ed, [&](TfrmAllegaCartella* w) {
            QTimer::singleShot(0, this, [&] {
                auto* progress = w->findChild<QProgressDialog*>();
                if (!progress)
                    return;
                caption = progress->labelText();
                QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
            });
            QTest::mouseClick(button(w, "btnSfoglia01"), Qt::LeftButton);
            during = slotsOf(w);
        }));
        QCOMPARE(caption, QStringLiteral("Copia del file nella cartella dei documenti allegati in corso..."));
        QCOMPARE(during.first(), QStringLiteral("precedente.pdf||Apri"));
        QCOMPARE(filesIn(attachmentsFolder()), QStringList());
        QCOMPARE(m_program->messages.count(), 0);
    }
};

QTEST_MAIN(TestAllegaCartella)
#include "tst_allegacartella.moc"
