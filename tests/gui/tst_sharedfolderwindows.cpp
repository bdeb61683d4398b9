// Shared folders seen from the windows: after the password, once per start, the notice that the program
// folder lies on a share or a sync client's folder that defeats the archives' lock; and on a file system
// that refuses record locks, the editor's first save asks whether to go on without them.

#include "editorhelpers.h"

#include "core/recordfile.h"
#include "core/sharedfolder.h"
#include "shell/password.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>

#include <cerrno>

using namespace editortest;

namespace {

const QString kPassword = QStringLiteral("varcodiprovaok");
const QString kAdded = QStringLiteral("La scheda corrente è stata inserita in archivio.");
const QString kOverwritten =
    QStringLiteral("Le modifiche apportate alla scheda corrente sono state salvate in archivio.");
const QString kWithoutLocks = QStringLiteral(
    "Attenzione: il disco su cui si trova la cartella del programma non permette di riservare l'archivio durante "
    "il salvataggio, quindi non protegge dalle modifiche fatte nello stesso momento da più postazioni, che "
    "possono far perdere delle schede.\r\n\r\nSi vuole salvare comunque, senza questa protezione, fino alla "
    "chiusura del programma?");

int refusingLock(int, int, void*) {
    errno = ENOLCK;
    return -1;
}

void logIn(ProgramFixture& f) {
    QWidget* w = f.windows().password;
    auto* box = w->findChild<QLineEdit*>(QStringLiteral("txtPassword"));
    box->clear();
    typeText(box, kPassword);
    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
}

} // namespace

class TestSharedFolderWindows : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_tables;

private slots:
    void init() {
        recordlocks::setUnlockedChoice(recordlocks::Unlocked::NotAsked);
        recordlocks::setLockCall(nullptr);
        sharedfolder::setMountInfoPath(QString());
    }
    void cleanup() { init(); }

    // The program folder on a CIFS share mounted with nobrl: after the password the main menu shows, then
    // the notice naming the folder and the risk, once per start; a local disk says nothing.
    void noticeAfterPassword_data() {
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<bool>("notice");
        QTest::newRow("cifs nobrl") << QByteArray("rw,vers=3.1.1,nobrl") << true;
        QTest::newRow("cifs with locks") << QByteArray("rw,vers=3.1.1") << false;
    }
    void noticeAfterPassword() {
        QFETCH(QByteArray, options);
        QFETCH(bool, notice);
        ProgramFixture f;
        QString folder = QFileInfo(f.folder()).canonicalFilePath();
        const QString table = m_tables.filePath(QStringLiteral("mountinfo"));
        QVERIFY(writeFile(table, "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n60 22 0:50 / " + folder.toUtf8() +
                                     " rw - cifs //server/doc " + options + "\n"));
        sharedfolder::setMountInfoPath(table);
        f.start();
        logIn(f);
        QCOMPARE(f.visibleWindow(), f.windows().avvio);
        if (!notice) {
            QCOMPARE(f.messages.count(), 0);
            return;
        }
        QCOMPARE(f.messages.count(), 1);
        QCOMPARE(f.messages.last().kind, MessageKind::Plain);
        const QString text = f.messages.last().text;
        QVERIFY2(text.startsWith(QStringLiteral("Attenzione: la cartella ") + folder), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("cifs, nobrl")));
        QVERIFY(text.contains(QStringLiteral("alcune schede possono andare perse")));
        // Back to the password and in again: once per start.
        handOver(f.windows().avvio, f.windows().password);
        logIn(f);
        QCOMPARE(f.visibleWindow(), f.windows().avvio);
        QCOMPARE(f.messages.count(), 1);
    }

    // A sync client's folder is named too.
    void noticeNamesSyncClient() {
        ProgramFixture f;
        const QString folder = f.file(QStringLiteral("Dropbox/Foliarium"));
        QVERIFY(QDir().mkpath(folder));
        const QString notice = TfrmPassword::sharedFolderNotice(folder);
        QVERIFY2(notice.contains(QStringLiteral("sincronizzata da Dropbox")), qPrintable(notice));
        QVERIFY(notice.contains(QStringLiteral("due copie")));
    }

    // The file system refuses record locks: the first save asks; No writes nothing and the card stays new,
    // Yes saves it, and the saves after that go on without asking again.
    void saveWithoutLocks() {
        ProgramFixture f;
        recordlocks::setLockCall(refusingLock);
        EditorUnderTest e = open(Editor::Autori);
        typeInto(e.window, e.first, QStringLiteral("Verga"));
        f.messages.answerNext(Answer::No);
        click(e.window, "cmdSalva");
        QCOMPARE(f.messages.count(), 1);
        QCOMPARE(f.messages.last().kind, MessageKind::Confirmation);
        QCOMPARE(f.messages.last().text, kWithoutLocks);
        QCOMPARE(position(e.window), QString());
        QCOMPARE(readFile(f.file(e.file)), QByteArray());

        recordlocks::setUnlockedChoice(recordlocks::Unlocked::NotAsked); // a new run of the program
        f.messages.answerNext(Answer::Yes);
        click(e.window, "cmdSalva");
        QCOMPARE(f.messages.count(), 3);
        QCOMPARE(f.messages.shown().at(1).text, kWithoutLocks);
        QCOMPARE(f.messages.last().text, kAdded);
        QCOMPARE(position(e.window), QStringLiteral("1"));
        QCOMPARE(readFile(f.file(e.file)), textCard(kAutore, {{"Autore", QStringLiteral("Verga")}}));

        typeInto(e.window, QStringLiteral("txtNazione"), QStringLiteral("Italia"));
        click(e.window, "cmdSalva");
        QCOMPARE(f.messages.count(), 4);
        QCOMPARE(f.messages.last().text, kOverwritten);
        QCOMPARE(readFile(f.file(e.file)),
                 textCard(kAutore, {{"Autore", QStringLiteral("Verga")}, {"Nazione", QStringLiteral("Italia")}}));
    }
};

QTEST_MAIN(TestSharedFolderWindows)
#include "tst_sharedfolderwindows.moc"
