// Shared folders that defeat the archives' lock: the mount table read for the program folder (CIFS with
// nobrl, NFS with nolock or a local_lock other than none, a sync client's folder on the path), and a file
// system that refuses record locks, where the first save of the run asks whether to go on without them.
#include "core/cardsession.h"
#include "core/recordfile.h"
#include "core/sharedfolder.h"
#include "support/testfiles.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

namespace {

// The whole card is one field of kSize bytes. A file of kSize 'a' bytes therefore holds exactly
// one card, and adding a card appends another kSize bytes; the expected file contents below depend
// on this.
constexpr int kSize = 16;
constexpr FieldSpec kFields[] = {{"Nome", "txtNome", 0, kSize, false}};
constexpr CardLayout kLayout{"TSchedaProva", kFields, kSize};

// The root and a home on a local disk, as every table starts.
const QByteArray kBase = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro\n"
                         "40 22 8:2 / /home rw,relatime shared:2 - ext4 /dev/sda2 rw\n";

// Holds the errno that refusingLock reports. The lock call is a plain function with no captured
// state, so each test sets this before installing it.
int lockErrno = 0;
// Fails every call, returning -1 with lockErrno left in errno, and ignores all three arguments.
// Every lock the code under test asks for, whatever its kind or descriptor, is refused in the same
// way.
int refusingLock(int, int, void*) {
    errno = lockErrno;
    return -1;
}

} // namespace

// Registers Finding::Kind with Qt's meta-type system, which QVariant and QTest data columns need
// for a type.
Q_DECLARE_METATYPE(sharedfolder::Finding::Kind)

class TestSharedFolder : public QObject {
    Q_OBJECT
private:
    // One temporary folder for the whole test object. It is removed when the object is destroyed,
    // so each test writes under its own file name (mountinfo, refused.pro, over.pro, other.pro).
    QTemporaryDir m_dir;

private slots:
    // QTest calls this before each test function and each data row. It resets three process-wide
    // settings: the answer to the unlocked-save question, the lock call, and the mount table path.
    // Without it, a Yes from one row would carry over, and the next row would never be asked.
    void init() {
        recordlocks::setUnlockedChoice(recordlocks::Unlocked::NotAsked);
        recordlocks::setLockCall(nullptr);
        sharedfolder::setMountInfoPath(QString());
    }
    // Repeats the reset after each test, so a check that returns early does not leave the refusing
    // lock call installed for later tests.
    void cleanup() { init(); }

    // One line of the table beside the local ones, and what it means for the folder. `kinds` lists the
    // findings ("" none); `where` the place named by the first.
    void mountLines_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("what");
        // Mountinfo lines up to the mount source, mounted at /srv/archivio; each row appends the
        // super options. Read left to right, the fields are: ids, device, root, mount point, mount
        // options, optional fields, the "-" separator, file system type, source, super options.
        const QByteArray cifs = "60 22 0:50 / /srv/archivio rw,relatime shared:9 - cifs //server/doc ";
        const QByteArray nfs = "61 22 0:51 / /srv/archivio rw,relatime shared:9 - nfs4 server:/doc ";
        // An empty line leaves only kBase, so /home on ext4 decides and nothing is found. The
        // trailing "\n" added in mountLines also gives the parser a blank last line to skip.
        QTest::newRow("local disk") << "/home/anna/Foliarium" << QByteArray() << ""
                                    << ""
                                    << "";
        // Only nobrl in the super options counts for CIFS; cache and soft do not.
        QTest::newRow("cifs with locks") << "/srv/archivio/Foliarium" << cifs + "rw,vers=3.1.1,cache=strict,soft"
                                         << ""
                                         << ""
                                         << "";
        // `where` is the mount point, not the folder. `what` is the type followed by the option
        // that turns locks off.
        QTest::newRow("cifs nobrl") << "/srv/archivio/Foliarium" << cifs + "rw,vers=3.1.1,nobrl,soft"
                                    << "cifs"
                                    << "/srv/archivio"
                                    << "cifs, nobrl";
        // A folder equal to the mount point counts as being on it.
        QTest::newRow("cifs nobrl, folder is the mount point") << "/srv/archivio" << cifs + "rw,nobrl"
                                                               << "cifs"
                                                               << "/srv/archivio"
                                                               << "cifs, nobrl";
        // An smb3 mount gets the cifs kind, while `what` keeps the type as the table writes it.
        QTest::newRow("smb3 nobrl") << "/srv/archivio/F"
                                    << QByteArray("60 22 0:50 / /srv/archivio rw - smb3 //s/d rw,nobrl") << "cifs"
                                    << "/srv/archivio"
                                    << "smb3, nobrl";
        // "/srv/archivio2" begins with the same characters as the mount point but is not under it,
        // so the match must be whole path components.
        QTest::newRow("cifs nobrl elsewhere") << "/srv/archivio2/F" << cifs + "rw,nobrl"
                                              << ""
                                              << ""
                                              << "";
        // With local_lock=none, NFS sends locks to the server and nothing is found.
        QTest::newRow("nfs locks to the server") << "/srv/archivio/F" << nfs + "rw,vers=4.2,local_lock=none"
                                                 << ""
                                                 << ""
                                                 << "";
        // `what` lists every offending option (here both nolock and local_lock=all) in the order
        // the table gives them.
        QTest::newRow("nfs nolock") << "/srv/archivio/F" << nfs + "rw,vers=3,nolock,local_lock=all"
                                    << "nfs"
                                    << "/srv/archivio"
                                    << "nfs4, nolock, local_lock=all";
        QTest::newRow("nfs local_lock=posix") << "/srv/archivio/F" << nfs + "rw,local_lock=posix"
                                              << "nfs"
                                              << "/srv/archivio"
                                              << "nfs4, local_lock=posix";
        QTest::newRow("nfs local_lock=flock") << "/srv/archivio/F" << nfs + "rw,local_lock=flock"
                                              << "nfs"
                                              << "/srv/archivio"
                                              << "nfs4, local_lock=flock";
        // The count of optional fields varies, so the parser has to find the "-" separator rather
        // than count fields.
        QTest::newRow("optional fields before the dash")
            << "/srv/archivio/F"
            << QByteArray("60 22 0:50 / /srv/archivio rw shared:9 master:3 propagate_from:2 - cifs //s/d rw,nobrl")
            << "cifs"
            << "/srv/archivio"
            << "cifs, nobrl";
        // The table writes a blank as the octal escape \040, which must be undone before the mount
        // point can match a folder containing a space.
        QTest::newRow("mount point with a blank")
            << "/srv/mio archivio/F" << QByteArray("60 22 0:50 / /srv/mio\\040archivio rw - cifs //s/d rw,nobrl")
            << "cifs"
            << "/srv/mio archivio"
            << "cifs, nobrl";
        // The folder is judged by the later, inner ext4 mount at /srv/archivio/locale, not by the
        // share that holds it.
        QTest::newRow("a later local mount inside the share hides it")
            << "/srv/archivio/locale/F" << cifs + "rw,nobrl\n70 60 8:3 / /srv/archivio/locale rw - ext4 /dev/sdb1 rw"
            << ""
            << ""
            << "";
        // Two lines for the same mount point: the later one, here a CIFS mount without nobrl,
        // decides.
        QTest::newRow("a later mount over the same point wins")
            << "/srv/archivio/F" << cifs + "rw,nobrl\n71 60 0:52 / /srv/archivio rw - cifs //s/d rw"
            << ""
            << ""
            << "";
        // No mount line is involved. A path component naming a sync client is found on its own,
        // with `where` set to that component's folder.
        QTest::newRow("Dropbox") << "/home/anna/Dropbox/Foliarium" << QByteArray() << "sync"
                                 << "/home/anna/Dropbox"
                                 << "Dropbox";
        // A suffix after the client's name, such as " (…)" here or " - …" below, still matches.
        QTest::newRow("Dropbox (Personale)") << "/home/anna/Dropbox (Personale)/F" << QByteArray() << "sync"
                                             << "/home/anna/Dropbox (Personale)"
                                             << "Dropbox";
        QTest::newRow("OneDrive - Ditta") << "/home/anna/OneDrive - Ditta/F" << QByteArray() << "sync"
                                          << "/home/anna/OneDrive - Ditta"
                                          << "OneDrive";
        QTest::newRow("Nextcloud") << "/home/anna/Nextcloud/F" << QByteArray() << "sync"
                                   << "/home/anna/Nextcloud"
                                   << "Nextcloud";
        // The name matches in any case, while `what` gives the client's own spelling.
        QTest::newRow("ownCloud, other case") << "/home/anna/owncloud/F" << QByteArray() << "sync"
                                              << "/home/anna/owncloud"
                                              << "ownCloud";
        QTest::newRow("Google Drive") << "/home/anna/Google Drive/F" << QByteArray() << "sync"
                                      << "/home/anna/Google Drive"
                                      << "Google Drive";
        // A component that merely starts with a client's name does not match.
        QTest::newRow("a name that only starts the same") << "/home/anna/Dropboxes/F" << QByteArray() << ""
                                                          << ""
                                                          << "";
        // Both findings come back, the mount finding first, so `where` and `what` are taken from
        // the CIFS one.
        QTest::newRow("share and sync client") << "/srv/archivio/Nextcloud/F" << cifs + "rw,nobrl"
                                               << "cifs sync"
                                               << "/srv/archivio"
                                               << "cifs, nobrl";
        // A line that stops before the separator is skipped without an error or a finding.
        QTest::newRow("a line cut short is skipped")
            << "/srv/archivio/F" << QByteArray("60 22 0:50 / /srv/archivio rw") << ""
            << ""
            << "";
    }
    // Maps each finding's kind to a short word and joins them, so the check covers the order and
    // count of findings as well as their kinds. Only the first finding's place and text are
    // compared, and describe must name that place.
    void mountLines() {
        QFETCH(QString, folder);
        QFETCH(QByteArray, line);
        QFETCH(QString, kinds);
        QFETCH(QString, where);
        QFETCH(QString, what);
        const QList<sharedfolder::Finding> found = sharedfolder::findingsIn(folder, kBase + line + "\n");
        QStringList names;
        for (const sharedfolder::Finding& f : found)
            names << (f.kind == sharedfolder::Finding::CifsWithoutLocks  ? QStringLiteral("cifs")
                      : f.kind == sharedfolder::Finding::NfsWithoutLocks ? QStringLiteral("nfs")
                                                                         : QStringLiteral("sync"));
        QCOMPARE(names.join(QLatin1Char(' ')), kinds);
        if (!found.isEmpty()) {
            QCOMPARE(found.first().where, where);
            QCOMPARE(found.first().what, what);
            QVERIFY(sharedfolder::describe(found.first()).contains(where));
        }
    }

    // The table read from its file, for the folder as it really is; a table that cannot be read is a
    // failure, and the sync clients are still looked for.
    void tableFromFile() {
        const QString table = m_dir.filePath(QStringLiteral("mountinfo"));
        // The table lists resolved paths, and the temporary folder may sit behind a symlink, so
        // the written line uses the canonical path.
        const QString folder = QFileInfo(m_dir.path()).canonicalFilePath();
        QVERIFY(writeFile(table, kBase + "60 22 0:50 / " + folder.toUtf8() + " rw - cifs //s/d rw,nobrl\n"));
        sharedfolder::setMountInfoPath(table);
        QList<sharedfolder::Finding> found;
        QString error;
        // The folder is passed unresolved and with a trailing slash; check must still match it to
        // the canonical mount point.
        QVERIFY2(sharedfolder::check(m_dir.path() + QStringLiteral("/"), &found, &error), qPrintable(error));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().where, folder);
        // A table file that cannot be opened makes check fail, with an error naming the file.
        sharedfolder::setMountInfoPath(m_dir.filePath(QStringLiteral("manca")));
        QVERIFY(!sharedfolder::check(m_dir.path(), &found, &error));
        QVERIFY(error.contains(QStringLiteral("manca")));
        // The system's own table: this folder is on some mount, and read to its end.
        sharedfolder::setMountInfoPath(QString());
        // An empty path brings back the system's own table; this only requires that check succeeds
        // on it.
        QVERIFY2(sharedfolder::check(m_dir.path(), &found, &error), qPrintable(error));
    }

    // A file system that refuses record locks: the first save of the run asks once. No writes nothing
    // and later saves fail without asking; Yes saves without the lock for the rest of the run (adds and
    // overwrites alike). A lock held elsewhere is never such a refusal.
    void locksRefused_data() {
        QTest::addColumn<int>("err");
        QTest::addColumn<bool>("answer");
        // ENOLCK and EOPNOTSUPP both count as a refusal, and each is tried with both answers.
        QTest::newRow("ENOLCK, No") << ENOLCK << false;
        QTest::newRow("ENOLCK, Yes") << ENOLCK << true;
        QTest::newRow("EOPNOTSUPP, No") << EOPNOTSUPP << false;
        QTest::newRow("EOPNOTSUPP, Yes") << EOPNOTSUPP << true;
    }
    // The file holds one card and no card is shown, so the first save adds one. The question is
    // counted through `asked`. The Yes is remembered process-wide, which is why init resets it.
    void locksRefused() {
        QFETCH(int, err);
        QFETCH(bool, answer);
        const QString path = m_dir.filePath(QStringLiteral("refused.pro"));
        QVERIFY(writeFile(path, QByteArray(kSize, 'a')));
        lockErrno = err;
        recordlocks::setLockCall(refusingLock);
        int asked = 0;
        CardSession::Questions questions;
        // Captures `asked` and `answer` by reference; both outlive every save made in this
        // function.
        questions.saveUnlocked = [&] {
            ++asked;
            return answer;
        };
        CardSession session(path, kLayout);
        CardSession::Saved saved;
        QString error;
        const bool first = session.save(QByteArray(kSize, 'n'), questions, &saved, &error);
        QCOMPARE(asked, 1);
        if (!answer) {
            // Declining is no error: save returns true, reports Declined, and leaves the file and
            // the card number untouched.
            QVERIFY(first);
            QCOMPARE(saved, CardSession::Saved::Declined);
            QCOMPARE(readFile(path), QByteArray(kSize, 'a'));
            QCOMPARE(session.number(), 0);
            // Later saves fail as any archive that cannot be written, without a second question.
            session.show(QByteArray(kSize, 'a'), 1);
            QVERIFY(!session.save(QByteArray(kSize, 'm'), questions, &saved, &error));
            QVERIFY(error.contains(path));
            QCOMPARE(asked, 1);
            QCOMPARE(readFile(path), QByteArray(kSize, 'a'));
            return;
        }
        // After Yes the card is appended as number 2. The next save overwrites that same card,
        // then card 1 is shown and overwritten, leaving 'o' then 'm'.
        QVERIFY2(first, qPrintable(error));
        QCOMPARE(saved, CardSession::Saved::Added);
        QCOMPARE(session.number(), 2);
        QVERIFY2(session.save(QByteArray(kSize, 'm'), questions, &saved, &error), qPrintable(error));
        QCOMPARE(saved, CardSession::Saved::Overwritten);
        session.show(QByteArray(kSize, 'a'), 1);
        QVERIFY2(session.save(QByteArray(kSize, 'o'), questions, &saved, &error), qPrintable(error));
        QCOMPARE(asked, 1);
        QCOMPARE(readFile(path), QByteArray(kSize, 'o') + QByteArray(kSize, 'm'));
    }

    // A save over the shown card meets the refusal first too (the lock it takes to read the card again).
    void lockRefusedOnOverwrite() {
        const QString path = m_dir.filePath(QStringLiteral("over.pro"));
        QVERIFY(writeFile(path, QByteArray(kSize, 'a')));
        lockErrno = ENOLCK;
        recordlocks::setLockCall(refusingLock);
        int asked = 0;
        CardSession::Questions questions;
        // Increments the count and always answers Yes.
        questions.saveUnlocked = [&] { return ++asked > 0; };
        CardSession session(path, kLayout);
        // Showing card 1 makes this save an overwrite, and the lock taken to read the card again
        // is refused before anything is written.
        session.show(QByteArray(kSize, 'a'), 1);
        CardSession::Saved saved;
        QString error;
        QVERIFY2(session.save(QByteArray(kSize, 'z'), questions, &saved, &error), qPrintable(error));
        QCOMPARE(saved, CardSession::Saved::Overwritten);
        QCOMPARE(asked, 1);
        QCOMPARE(readFile(path), QByteArray(kSize, 'z'));
    }

    // Any other failure of the lock is no such refusal: the save fails without the question.
    void otherLockFailureAsksNothing() {
        const QString path = m_dir.filePath(QStringLiteral("other.pro"));
        QVERIFY(writeFile(path, QByteArray(kSize, 'a')));
        // EIO is not a refusal, so the save fails without asking and the file stays as it was.
        lockErrno = EIO;
        recordlocks::setLockCall(refusingLock);
        int asked = 0;
        CardSession::Questions questions;
        questions.saveUnlocked = [&] { return ++asked > 0; };
        CardSession session(path, kLayout);
        CardSession::Saved saved;
        QString error;
        QVERIFY(!session.save(QByteArray(kSize, 'n'), questions, &saved, &error));
        QCOMPARE(asked, 0);
        QCOMPARE(readFile(path), QByteArray(kSize, 'a'));
    }
};

// Runs the tests under a QCoreApplication; nothing here needs widgets.
QTEST_GUILESS_MAIN(TestSharedFolder)
#include "tst_sharedfolder.moc"
