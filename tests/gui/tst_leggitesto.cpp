// "Leggi testo" in the attachment window of an article card: the attached scan is read in the
// background with a progress window that can be cancelled, the text is corrected in its own window
// and goes into the editor's Testo, in place of the text or after it, cut to the field with a warning.
// Tesseract is a stand-in here that prints the attached file itself (the real reading has its own test
// in tests/core/tst_ocr.cpp), so each case says exactly what was "read".
#include "editorhelpers.h"

#include "core/attachments.h"
#include "core/ocr.h"
#include "documents/allegacartella.h"
#include "documents/testoletto.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include <csignal>
#include <functional>
#include <memory>

using namespace editortest;

namespace {

const QString kWritten = QStringLiteral("Testo già scritto nella scheda.");

QString attachmentName(int n) {
    return QStringLiteral("lblFile0%1").arg(n);
}

} // namespace

class TestLeggiTesto : public QObject {
    Q_OBJECT

    std::unique_ptr<ProgramFixture> m_program;
    std::unique_ptr<QTemporaryDir> m_bin; // the stand-in Tesseract
    QString m_pidFile;                    // where a stand-in that waits writes its process number

    // The stand-in: answers --list-langs with the Italian data, and for a reading runs `reading`.
    void standIn(const QString& reading) {
        const QString path = m_bin->filePath(QStringLiteral("tesseract"));
        QFile script(path);
        QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "if [ \"$1\" = --list-langs ]; then printf 'eng\\nita\\n'; exit 0; fi\n"
                                    "%1\n")
                         .arg(reading)
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ocr::setProgramLookup([path](const QString& program) {
            return program == QLatin1String("tesseract") ? path : QStandardPaths::findExecutable(program);
        });
    }

    // An attached file in the attachments folder; the stand-in "reads" its bytes as the text.
    void attach(const QString& name, const QByteArray& bytes) {
        QDir().mkpath(attachments::folder());
        QVERIFY(writeFile(attachments::folder() + name, bytes));
    }

    // The articles editor of 2024 on its first card: a saved card with a text and up to three attachments.
    RecordEditor* editorOnCard(const QStringList& files) {
        QByteArray card = textCard(kArticolo, {{"Titolo", QStringLiteral("La città all'alba")}, {"Testo", kWritten}});
        for (int i = 0; i < files.size(); ++i)
            setFieldText(card, *kArticolo.fieldByControl(attachmentName(i + 1)), files[i]);
        if (!writeFile(m_program->file(QStringLiteral("2024.art")), card))
            return nullptr;
        if (!enterYear(QStringLiteral("2024")))
            return nullptr;
        auto* ed = static_cast<RecordEditor*>(longLived().bibliografie);
        QTest::mouseClick(control(ed, QStringLiteral("cmdPrimo")), Qt::LeftButton);
        return ed;
    }

    // Opens the attachment window from the editor's folder command and works in it while it runs; the
    // window is closed with "Annulla" afterwards (the attachment slots are not what these tests are about).
    bool inWindow(RecordEditor* ed, const std::function<void(TfrmAllegaCartella*)>& act) {
        return inDialog<TfrmAllegaCartella>(ed, "cmdCartella", act);
    }

    static QPushButton* leggi(QWidget* w) { return w->findChild<QPushButton*>(QStringLiteral("cmdLeggiTesto")); }
    static TfrmTestoLetto* correction(QWidget* w) {
        TfrmTestoLetto* window = w->findChild<TfrmTestoLetto*>();
        return window && window->isVisible() ? window : nullptr;
    }

    QByteArray archive() const { return readFile(m_program->file(QStringLiteral("2024.art"))); }

private slots:
    void init() {
        m_program = std::make_unique<ProgramFixture>();
        m_bin = std::make_unique<QTemporaryDir>();
        m_pidFile = m_bin->filePath(QStringLiteral("pid"));
        standIn(QStringLiteral("cat \"$1\""));
    }
    void cleanup() {
        ocr::setProgramLookup({});
        m_program.reset();
        m_bin.reset();
    }

    // The command is there for articles only, and pressable when a slot holds a picture or a PDF.
    void commandState_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("article, scan") << "bibliografie" << QStringList{"", "ritaglio.JPG"} << true << true;
        QTest::newRow("article, PDF") << "bibliografie" << QStringList{"articolo.pdf"} << true << true;
        QTest::newRow("article, other files")
            << "bibliografie" << QStringList{"nota.doc", "foglio.xls"} << true << false;
        QTest::newRow("article, none") << "bibliografie" << QStringList{} << true << false;
        QTest::newRow("source") << "testate" << QStringList{"ritaglio.png"} << false << false;
    }
    void commandState() {
        QFETCH(QString, role);
        QFETCH(QStringList, files);
        QFETCH(bool, shown);
        QFETCH(bool, enabled);
        TfrmAllegaCartella window(m_program->windows().bibliografie);
        window.setRole(role);
        for (int i = 0; i < files.size(); ++i)
            window.setSlot(i, files[i], QString());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QPushButton* command = leggi(&window);
        QVERIFY(command);
        QCOMPARE(command->isVisible(), shown);
        QCOMPARE(command->isEnabled(), enabled);
        QCOMPARE(command->text(), QStringLiteral("Leggi testo"));
        QVERIFY(!command->accessibleName().isEmpty());
        QVERIFY(command->toolTip().contains(QLatin1String("testo dell'articolo")));
        // Reached from the keyboard after the window's own commands.
        if (shown)
            QCOMPARE(window.findChild<QWidget*>(QStringLiteral("btnAnnulla"))->nextInFocusChain(), command);
        // Removing the scan's name takes the command with it.
        if (enabled && files.size() == 1) {
            QTest::mouseClick(window.findChild<QWidget*>(QStringLiteral("imgCancella01")), Qt::LeftButton);
            QVERIFY(!command->isEnabled());
        }
    }

    // The scan read, corrected by typing, and put into Testo in place of the text or after it; the card
    // in the archive changes only when the user saves it.
    void readIntoTesto_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("expected");
        const QString read = QStringLiteral("La città è più bella già all'alba: perché?");
        QTest::newRow("replace") << "cmdSostituisci" << read + "!";
        QTest::newRow("append") << "cmdAggiungi" << kWritten + "\n\n" + read + "!";
    }
    void readIntoTesto() {
        QFETCH(QString, choice);
        QFETCH(QString, expected);
        attach(QStringLiteral("ritaglio.png"), "La citt\xc3\xa0 \xc3\xa8 pi\xc3\xb9 bella\ngi\xc3\xa0 all'alba: "
                                               "perch\xc3\xa9?\n\f");
        RecordEditor* ed = editorOnCard({QStringLiteral("ritaglio.png")});
        QVERIFY(ed);
        const QByteArray before = archive();
        QString shownText, warning;
        bool warningShown = true;
        QVERIFY(inWindow(ed, [&](TfrmAllegaCartella* w) {
            QTest::mouseClick(leggi(w), Qt::LeftButton);
            QTRY_VERIFY(correction(w));
            TfrmTestoLetto* c = correction(w);
            auto* box = c->findChild<QPlainTextEdit*>(QStringLiteral("txtTestoLetto"));
            shownText = box->toPlainText();
            warningShown = c->findChild<QLabel*>(QStringLiteral("lblAvviso"))->isVisible();
            box->moveCursor(QTextCursor::End);
            QTest::keyClick(box, '!');
            QTest::mouseClick(c->findChild<QPushButton*>(choice), Qt::LeftButton);
            QVERIFY(!correction(w));
            QVERIFY(!w->findChild<QProgressDialog*>());
        }));
        // The printed lines of the paragraph joined, as the card wants them.
        QCOMPARE(shownText, QStringLiteral("La città è più bella già all'alba: perché?"));
        QVERIFY(!warningShown);
        QCOMPARE(textOf(ed, QStringLiteral("txtTesto")), expected);
        QCOMPARE(archive(), before);
        QTest::mouseClick(control(ed, QStringLiteral("cmdSalva")), Qt::LeftButton);
        QCOMPARE(fieldText(archive(), *kArticolo.field(u"Testo")), QString(expected).replace("\n", "\r\n"));
    }

    // Cancelling, in the progress window while the reading runs or in the correction window, leaves the
    // card as it was; the cancel in the progress window kills the reading program.
    void cancelLeavesCardUntouched_data() {
        QTest::addColumn<bool>("whileReading");
        QTest::newRow("progress window") << true;
        QTest::newRow("correction window") << false;
    }
    void cancelLeavesCardUntouched() {
        QFETCH(bool, whileReading);
        if (whileReading)
            standIn(QStringLiteral("echo $$ > '%1'\nexec sleep 60").arg(m_pidFile));
        attach(QStringLiteral("ritaglio.tif"), "Un altro testo\n");
        RecordEditor* ed = editorOnCard({QStringLiteral("ritaglio.tif")});
        QVERIFY(ed);
        const QByteArray before = archive();
        pid_t child = 0;
        QVERIFY(inWindow(ed, [&](TfrmAllegaCartella* w) {
            QTest::mouseClick(leggi(w), Qt::LeftButton);
            if (whileReading) {
                QTRY_VERIFY(QFile(m_pidFile).size() > 0);
                QFile pid(m_pidFile);
                QVERIFY(pid.open(QIODevice::ReadOnly));
                child = pid_t(pid.readAll().trimmed().toInt());
                QVERIFY(child > 0);
                auto* progress = w->findChild<QProgressDialog*>(QStringLiteral("prgLeggiTesto"));
                QVERIFY(progress);
                QTRY_VERIFY(progress->isVisible());
                QVERIFY(progress->labelText().contains(QLatin1String("ritaglio.tif")));
                QPushButton* annulla = progress->findChild<QPushButton*>();
                QVERIFY(annulla);
                QTest::mouseClick(annulla, Qt::LeftButton);
                QCOMPARE(::kill(child, 0), -1); // the reading program is gone
                QTRY_VERIFY(!w->findChild<QProgressDialog*>(QStringLiteral("prgLeggiTesto")));
                QTest::qWait(50);
                QVERIFY(!correction(w));
            } else {
                QTRY_VERIFY(correction(w));
                QTest::mouseClick(correction(w)->findChild<QPushButton*>(QStringLiteral("cmdAnnulla")), Qt::LeftButton);
                QVERIFY(!correction(w));
            }
        }));
        QCOMPARE(textOf(ed, QStringLiteral("txtTesto")), kWritten);
        QCOMPARE(m_program->messages.count(), 0);
        QCOMPARE(archive(), before);
    }

    // A text longer than Testo holds is cut to its 5,000 bytes, and the correction window says so before
    // the choice: for replacing, or only for appending to the card's text.
    void longTextCutWithWarning_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("expected");
        const QString cardText = kWritten + "\n\n";
        QTest::newRow("replace, too long")
            << 6000 << "cmdSostituisci" << TfrmTestoLetto::kReplaceCut << QString(5000, QChar(0xE8));
        QTest::newRow("append, too long together") << 4990 << "cmdAggiungi" << TfrmTestoLetto::kAppendCut
                                                   << cardText + QString(5000 - kWritten.size() - 4, QChar(0xE8));
        QTest::newRow("replace, fits") << 4990 << "cmdSostituisci" << TfrmTestoLetto::kAppendCut
                                       << QString(4990, QChar(0xE8));
        QTest::newRow("exactly full") << 5000 << "cmdSostituisci" << TfrmTestoLetto::kAppendCut
                                      << QString(5000, QChar(0xE8));
    }
    void longTextCutWithWarning() {
        QFETCH(int, length);
        QFETCH(QString, choice);
        QFETCH(QString, warning);
        QFETCH(QString, expected);
        attach(QStringLiteral("lungo.png"), QString(length, QChar(0xE8)).toUtf8());
        RecordEditor* ed = editorOnCard({QStringLiteral("lungo.png")});
        QVERIFY(ed);
        QString shown;
        bool visible = false;
        QVERIFY(inWindow(ed, [&](TfrmAllegaCartella* w) {
            QTest::mouseClick(leggi(w), Qt::LeftButton);
            QTRY_VERIFY(correction(w));
            auto* avviso = correction(w)->findChild<QLabel*>(QStringLiteral("lblAvviso"));
            shown = avviso->text();
            visible = avviso->isVisible();
            QTest::mouseClick(correction(w)->findChild<QPushButton*>(choice), Qt::LeftButton);
        }));
        QVERIFY(visible);
        QCOMPARE(shown, warning);
        QCOMPARE(textOf(ed, QStringLiteral("txtTesto")), expected);
    }

    // Several scans: a menu asks which one, and the one chosen is read.
    void menuChoosesTheScan() {
        attach(QStringLiteral("primo.png"), "Il primo ritaglio\n");
        attach(QStringLiteral("terzo.jpeg"), "Il terzo ritaglio\n");
        RecordEditor* ed =
            editorOnCard({QStringLiteral("primo.png"), QStringLiteral("nota.doc"), QStringLiteral("terzo.jpeg")});
        QVERIFY(ed);
        QStringList entries;
        QString read;
        QVERIFY(inWindow(ed, [&](TfrmAllegaCartella* w) {
            leggi(w)->setFocus();
            QTest::keyClick(leggi(w), Qt::Key_Space);
            QMenu* menu = nullptr;
            QTRY_VERIFY((menu = w->findChild<QMenu*>(QStringLiteral("mnuLeggiTesto"))) && menu->isVisible());
            for (QAction* a : menu->actions())
                entries << a->text();
            menu->actions().last()->trigger();
            menu->close();
            QTRY_VERIFY(correction(w));
            read = correction(w)->findChild<QPlainTextEdit*>(QStringLiteral("txtTestoLetto"))->toPlainText();
            correction(w)->reject();
        }));
        QCOMPARE(entries, (QStringList{"&1 - 1° file: primo.png", "&3 - 3° file: terzo.jpeg"}));
        QCOMPARE(read, QStringLiteral("Il terzo ritaglio"));
    }

    // A missing Tesseract, or missing Italian data, is told in a message that names the Debian package.
    void missingTesseractNamed_data() {
        QTest::addColumn<bool>("noProgram");
        QTest::addColumn<QString>("package");
        QTest::newRow("no Tesseract") << true << "\"tesseract-ocr\"";
        QTest::newRow("no Italian data") << false << "\"tesseract-ocr-ita\"";
    }
    void missingTesseractNamed() {
        QFETCH(bool, noProgram);
        QFETCH(QString, package);
        if (noProgram) {
            ocr::setProgramLookup([](const QString& program) {
                return program == QLatin1String("tesseract") ? QString() : QStandardPaths::findExecutable(program);
            });
        } else {
            const QString path = m_bin->filePath(QStringLiteral("tesseract"));
            QVERIFY(writeFile(path, "#!/bin/sh\nprintf 'eng\\nosd\\n'\n"));
            QFile(path).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        }
        attach(QStringLiteral("ritaglio.png"), "testo\n");
        RecordEditor* ed = editorOnCard({QStringLiteral("ritaglio.png")});
        QVERIFY(ed);
        QVERIFY(inWindow(ed, [&](TfrmAllegaCartella* w) {
            QTest::mouseClick(leggi(w), Qt::LeftButton);
            QTRY_COMPARE(m_program->messages.count(), 1);
            QVERIFY(!correction(w));
            QTRY_VERIFY(!w->findChild<QProgressDialog*>(QStringLiteral("prgLeggiTesto")));
        }));
        const ShownMessage shown = m_program->messages.last();
        QCOMPARE(shown.kind, MessageKind::Warning);
        QVERIFY2(shown.text.contains(package), qPrintable(shown.text));
        QVERIFY2(shown.text.contains(QLatin1String("ritaglio.png")), qPrintable(shown.text));
        QCOMPARE(textOf(ed, QStringLiteral("txtTesto")), kWritten);
    }
};

QTEST_MAIN(TestLeggiTesto)
#include "tst_leggitesto.moc"
