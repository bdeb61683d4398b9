// The rules that keep attachments and author folders safe: names a card can hold and that stay inside
// the program folder, and a copy that never destroys the file it replaces.
#include "core/attachments.h"
#include "core/codepage.h"
#include "core/io.h"
#include "core/programfolder.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/file.h>
#include <sys/stat.h>

namespace {

// Fills only whole 32-bit words, size / 4 of them, so the last size % 4 bytes stay zero: (17 <<
// 20) + 123 leaves 3 zero bytes at the end. The same seed always gives the same bytes, so a
// failing run can be repeated.
QByteArray randomBytes(qsizetype size, quint32 seed) {
    QByteArray bytes(size, '\0');
    QRandomGenerator gen(seed);
    gen.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

} // namespace

class TestAttachments : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs cleanup after every test function, so a fault plan or identity hook set by one
    // test never reaches the next.
    void cleanup() {
        io::clearFaults();
        attachments::setIdentityHook(nullptr);
    }

    // Each row pairs a name the user picked with the name fittedName must store. The long rows
    // show a limit of 250: 300 x plus ".pdf" keeps 246 x, and 246 + 4 = 250.
    void fittedName_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << "relazione.pdf"
                               << "relazione.pdf";
        // Blanks and tabs at the ends go; the blank inside stays.
        QTest::newRow("blanks around") << "  relazione finale.pdf \t"
                                       << "relazione finale.pdf";
        // Letters the code page holds (é, the dash, the euro sign) pass unchanged.
        QTest::newRow("code page letters")
            << QString::fromUtf8("perché – €.doc") << QString::fromUtf8("perché – €.doc");
        // Letters with a plain form take it (Ō to O, ź to z, the ligature to "fi"); Ł has none
        // here and becomes "_".
        QTest::newRow("close equivalents")
            << QString::fromUtf8("Ōsaka Łódź ﬁne.pdf") << QString::fromUtf8("Osaka _ódz fine.pdf");
        // Each character with no code page form becomes one "_": the two ideographs give "__", the
        // check mark "_".
        QTest::newRow("no equivalent") << QString::fromUtf8("日本 ✓.pdf") << "__ _.pdf";
        // A character outside the BMP is two UTF-16 units but still yields a single "_".
        QTest::newRow("beyond the BMP") << QString::fromUtf8("a😀b.txt") << "a_b.txt";
        // Every separator, wildcard, quote, angle bracket, bar and the inner tab becomes "_", so
        // the name fits a Windows folder too.
        QTest::newRow("characters no Windows name holds") << "a:b*c?d\"e<f>g|h\\i\tj.txt"
                                                          << "a_b_c_d_e_f_g_h_i_j.txt";
        const QString longStem(300, QLatin1Char('x'));
        QTest::newRow("too long: extension kept") << longStem + ".pdf" << QString(246, QLatin1Char('x')) + ".pdf";
        // è is one byte in code page 1252, so 245 of them plus ".docx" (5) make 250 bytes, not
        // more.
        QTest::newRow("too long: accented letters are one byte")
            << QString(300, QChar(0xE8)) + ".docx" << QString(245, QChar(0xE8)) + ".docx";
        QTest::newRow("too long: no extension") << longStem << QString(250, QLatin1Char('x'));
        // When the extension is itself too long it is not kept whole: "a." plus 248 x is 250, cut
        // at the end.
        QTest::newRow("too long: extension itself long") << "a." + longStem << "a." + QString(248, QLatin1Char('x'));
        // A name of exactly 250 is the edge: it must come back untouched.
        QTest::newRow("exactly 250") << QString(246, QLatin1Char('y')) + ".odt"
                                     << QString(246, QLatin1Char('y')) + ".odt";
    }
    // The three checks after the comparison hold for every row, so a change that alters a row's
    // result but keeps the name storable still fails only on the comparison.
    void fittedName() {
        QFETCH(QString, chosen);
        QFETCH(QString, stored);
        const QString fitted = attachments::fittedName(chosen);
        QCOMPARE(fitted, stored);
        // What the card stores reads back as the same name: the copy is found again.
        QVERIFY(cp1252::canEncode(fitted));
        QVERIFY(cp1252::fromUnicode(fitted).size() <= attachments::kNameBytes);
        QVERIFY(attachments::isPlainFileName(fitted));
    }

    // A plain file name is one entry of a single folder: empty, ".", "..", any "/" or "\\", and
    // any drive prefix, even "C:" with no backslash, are refused; dots and blanks inside are
    // allowed.
    void plainFileNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("file") << "relazione.pdf" << true;
        QTest::newRow("blanks and dots inside") << "a b..c" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("parent") << "../Autori.pro" << false;
        QTest::newRow("deeper") << "../../etc/passwd" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("subfolder") << "sub/x.pdf" << false;
        QTest::newRow("windows folder") << "..\\x.pdf" << false;
        QTest::newRow("drive") << "C:\\Documenti\\x.pdf" << false;
        QTest::newRow("drive relative") << "C:x.pdf" << false;
    }
    void plainFileNames() {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(attachments::isPlainFileName(name), plain);
    }

    // A card number is ASCII decimal digits only, no leading zero, not zero, and at most 18
    // digits: 999999999999999999 passes, 1000000000000000000 does not.
    void cardNumbers_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("valid");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("10") << "10" << true;
        QTest::newRow("9") << "9" << true;
        QTest::newRow("every digit") << "1234567890" << true;
        QTest::newRow("18 digits") << "999999999999999999" << true;
        QTest::newRow("19 digits") << "1000000000000000000" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("leading zero") << "03" << false;
        QTest::newRow("negative") << "-3" << false;
        QTest::newRow("path") << "3/../../x" << false;
        QTest::newRow("blank inside") << "1 2" << false;
        // Qt counts U+0663 as a digit, so this row checks that only ASCII digits are taken.
        QTest::newRow("arabic-indic digit") << QString(QChar(0x0663)) << false;
    }
    void cardNumbers() {
        QFETCH(QString, number);
        QFETCH(bool, valid);
        QCOMPARE(authorfolders::isCardNumber(number), valid);
    }

    void folders() {
        QTemporaryDir dir;
        // The program folder is global state; folder() ends in "/", folderOf() does not. It is
        // reset before dir is deleted at the end of the scope.
        setProgramFolder(dir.path());
        QCOMPARE(attachments::folder(), dir.path() + "/Documenti_Allegati/");
        QCOMPARE(authorfolders::folderOf(u"12"), dir.path() + "/Autore_12");
        setProgramFolder(QString());
    }

    // A copy across several blocks arrives whole, and replaces the file of that name.
    void copyReplaces() {
        QTemporaryDir dir;
        // 17 MiB plus 123 bytes, so the last block is partial and the byte count checks at 143 and
        // 144 catch a dropped tail.
        const QByteArray bytes = randomBytes((17 << 20) + 123, 7);
        QVERIFY(writeFile(dir.filePath("scan.tif"), bytes));
        QVERIFY(writeFile(dir.filePath("target.tif"), "old"));
        qint64 lastCopied = -1, lastTotal = -1;
        int calls = 0;
        const auto outcome = attachments::copyFile(dir.filePath("scan.tif"), dir.filePath("target.tif"),
                                                   [&](qint64 copied, qint64 total) {
                                                       ++calls;
                                                       lastCopied = copied;
                                                       lastTotal = total;
                                                       return true;
                                                   });
        QVERIFY(outcome);
        QVERIFY(readFile(dir.filePath("target.tif")) == bytes);
        QCOMPARE(lastCopied, bytes.size());
        QCOMPARE(lastTotal, bytes.size());
        QVERIFY(calls >= 3); // progress at the start and after each block
        // Hidden files are listed too, so a temporary left beside the target would make a third
        // entry.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // Whatever ends a copy early, the file of that name stays as it was and nothing is left beside it.
    void copyCutShortKeepsTheOldFile_data() {
        QTest::addColumn<QString>("cause");
        QTest::newRow("disk full after 1000 bytes") << "full";
        QTest::newRow("disk full at once") << "full0";
        QTest::newRow("failing flush") << "flush";
        QTest::newRow("cancelled at the start") << "cancel0";
        QTest::newRow("cancelled after a block") << "cancel1";
        QTest::newRow("missing source") << "missing";
        QTest::newRow("source is a folder") << "folder";
    }
    void copyCutShortKeepsTheOldFile() {
        QFETCH(QString, cause);
        QTemporaryDir dir;
        // The source path depends on the cause: a name never created, a subfolder, or a 9 MiB
        // file.
        const QString source = dir.filePath(cause == "missing" ? "nothere.pdf" : cause == "folder" ? "sub" : "a.pdf");
        QVERIFY(cause == "missing" || cause == "folder" ? QDir(dir.path()).mkpath(source) || cause == "missing"
                                                        : writeFile(source, randomBytes(9 << 20, 3)));
        if (cause == "missing")
            QDir(dir.path()).rmdir(source);
        QDir(dir.path()).mkdir("Documenti_Allegati");
        const QString target = dir.filePath("Documenti_Allegati/a.pdf");
        QVERIFY(writeFile(target, "the file that was there"));
        if (cause == "full" || cause == "full0")
            io::injectFaults({cause == "full" ? 1000 : 0, 28, false, 5});
        if (cause == "flush")
            io::injectFaults({-1, 28, true, 5});
        int calls = 0;
        QString error;
        const auto outcome = attachments::copyFile(
            source, target,
            [&](qint64, qint64) { return !cause.startsWith("cancel") || calls++ < cause.right(1).toInt(); }, &error);
        QVERIFY(!outcome);
        if (cause.startsWith("cancel"))
            QVERIFY2(error.contains("copy cancelled"), qPrintable(error));
        else
            QVERIFY2(error.contains(cause == "missing" || cause == "folder" ? source : target), qPrintable(error));
        QCOMPARE(readFile(target), QByteArray("the file that was there"));
        // Only a.pdf remains, so no temporary copy beside it survives any failure.
        QCOMPARE(QDir(dir.filePath("Documenti_Allegati")).entryList(QDir::Files | QDir::Hidden), QStringList{"a.pdf"});
    }

    // A file copied onto itself: nothing is written, so it keeps every byte (also through another link).
    void copyOntoItself() {
        QTemporaryDir dir;
        const QByteArray bytes = randomBytes(1 << 20, 5);
        QVERIFY(writeFile(dir.filePath("a.pdf"), bytes));
        QVERIFY(QFile::link(dir.filePath("a.pdf"), dir.filePath("link.pdf")));
        // Every write and flush would fail, so the two copies below can succeed only by writing
        // nothing at all.
        io::injectFaults({0, 28, true, 5}); // any write or flush would fail
        QVERIFY(attachments::copyFile(dir.filePath("a.pdf"), dir.filePath("a.pdf")));
        QVERIFY(attachments::copyFile(dir.filePath("link.pdf"), dir.filePath("a.pdf")));
        QVERIFY(readFile(dir.filePath("a.pdf")) == bytes);
    }

    // One file is one device and one inode: a file on another device with the same inode number (a USB
    // stick, a network share) is another file, and is copied over the target like any other.
    void identityIsDeviceAndInode_data() {
        QTest::addColumn<bool>("sameDevice");
        QTest::addColumn<bool>("sameInode");
        QTest::newRow("same device, same inode") << true << true;
        QTest::newRow("other device, same inode") << false << true;
        QTest::newRow("same device, other inode") << true << false;
    }
    void identityIsDeviceAndInode() {
        QFETCH(bool, sameDevice);
        QFETCH(bool, sameInode);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("chiavetta.pdf"));
        const QString target = dir.filePath(QStringLiteral("allegato.pdf"));
        QVERIFY(writeFile(source, "the new file"));
        QVERIFY(writeFile(target, "the old file"));
        // The target's real device and inode, on which the faked source identity is based.
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
        // The source as it would look on its own file system: the target's inode number, or another.
        attachments::setIdentityHook([&](const QString& path, attachments::FileIdentity& id) {
            if (path != source)
                return;
            id.device = quint64(st.st_dev) + (sameDevice ? 0 : 1);
            id.inode = quint64(st.st_ino) + (sameInode ? 0 : 1);
        });
        const bool same = sameDevice && sameInode;
        // sameFile must answer the same in both orders.
        QCOMPARE(attachments::sameFile(source, target), same);
        QCOMPARE(attachments::sameFile(target, source), same);
        // copyFile succeeds in every row: it copies, or with a source that is the target it has
        // nothing to do.
        QVERIFY(attachments::copyFile(source, target)); // copied, or nothing to copy onto itself
        QCOMPARE(readFile(target), QByteArray(same ? "the old file" : "the new file"));
    }

    // From another file system the kernel may refuse to copy: the copy goes through a buffer, whole,
    // and a full disk there still leaves the old file.
    void copyAcrossFileSystems() {
        // On Linux /dev/shm is usually a memory file system, apart from the temporary folder;
        // without it the test is skipped.
        QTemporaryDir other(QStringLiteral("/dev/shm/tst_attachments-XXXXXX"));
        if (!other.isValid())
            QSKIP("no second file system at /dev/shm");
        QTemporaryDir dir;
        const QByteArray bytes = randomBytes((3 << 20) + 77, 13);
        QVERIFY(writeFile(other.filePath("a.pdf"), bytes));
        QVERIFY(attachments::copyFile(other.filePath("a.pdf"), dir.filePath("a.pdf")));
        QVERIFY(readFile(dir.filePath("a.pdf")) == bytes);
        // The second copy is set to fail after just over 1 MiB, well short of its 3 MiB.
        io::injectFaults({(1 << 20) + 5, 28, false, 5});
        QVERIFY(writeFile(other.filePath("a.pdf"), randomBytes(3 << 20, 14)));
        QVERIFY(!attachments::copyFile(other.filePath("a.pdf"), dir.filePath("a.pdf")));
        QVERIFY(readFile(dir.filePath("a.pdf")) == bytes);
        // The failed copy leaves the first copy's bytes and no temporary file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.pdf"});
    }

    // A folder where the copy should go is left alone.
    void folderInTheTargetsPlace() {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("a.pdf"), "new"));
        // A folder with content takes the target's name; the copy must fail rather than remove it.
        QVERIFY(QDir(dir.path()).mkpath("Documenti_Allegati/a.pdf"));
        QVERIFY(writeFile(dir.filePath("Documenti_Allegati/a.pdf/inside"), "kept"));
        QVERIFY(!attachments::copyFile(dir.filePath("a.pdf"), dir.filePath("Documenti_Allegati/a.pdf")));
        QCOMPARE(readFile(dir.filePath("Documenti_Allegati/a.pdf/inside")), QByteArray("kept"));
    }

    // At the start: what killed writes left (an export, an attachment copy, a document of an author's
    // folder) goes; a write still at work on another workstation keeps its temporary file, and the
    // program's own files and the documents stay.
    void abandonedWritesAreRemovedAtStart() {
        QTemporaryDir dir;
        setProgramFolder(dir.path());
        QDir program(dir.path());
        QVERIFY(program.mkpath("Documenti_Allegati") && program.mkpath("Autore_12"));
        // Abandoned writes are ".~name.tag.part" files, at the top level and inside the
        // attachments and author folders.
        const QStringList abandoned = {".~2024.xls.k3j.part", "Documenti_Allegati/.~scansione.pdf.9x.part",
                                       "Autore_12/.~lettera.doc.a1.part"};
        const QStringList kept = {"2024.art", "Documenti_Allegati/scansione.pdf", "Autore_12/lettera.doc",
                                  ".~Autori.xls.live.part"};
        for (const QString& name : abandoned + kept)
            QVERIFY(writeFile(program.filePath(name), "bytes"));
        QFile live(program.filePath(".~Autori.xls.live.part"));
        QVERIFY(live.open(QIODevice::ReadOnly));
        // An exclusive flock on the temporary file stands for a write still at work. It lasts
        // while live stays open, to the end of the function, and a separate open in the same
        // process does not share it, so the removal code must see it as busy.
        QCOMPARE(::flock(live.handle(), LOCK_EX | LOCK_NB), 0);

        attachments::removeAbandonedWrites();
        // Reset before the checks, which use program's path and not the global setting.
        setProgramFolder(QString());
        for (const QString& name : abandoned)
            QVERIFY2(!QFile::exists(program.filePath(name)), qPrintable(name));
        for (const QString& name : kept)
            QCOMPARE(readFile(program.filePath(name)), QByteArray("bytes"));
    }
};

// Creates a QCoreApplication with no GUI and runs each private slot as a test.
QTEST_GUILESS_MAIN(TestAttachments)
#include "tst_attachments.moc"
