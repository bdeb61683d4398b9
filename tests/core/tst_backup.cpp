// The verified backup of the program folder: what it copies and what it leaves out, whole cards only
// while another program saves and adds cards, the older backups it lets go (only its own), and a
// failed step, which never leaves a folder named as a finished backup.
#include "core/archivecheck.h"
#include "core/backup.h"
#include "core/cardjournal.h"
#include "core/cardlayout.h"
#include "core/io.h"
#include "core/programfolder.h"
#include "core/recordfile.h"
#include "support/cards.h"
#include "support/testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using testcards::rawCard;

namespace {

const QDateTime kWhen(QDate(2024, 1, 2), QTime(3, 4, 5));

QByteArray cards(const CardLayout& layout, int count, const char* tag) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += rawCard(layout, {{layout.fields[0].name, QByteArray(tag) + QByteArray::number(i)}});
    return bytes;
}

// Every entry under a folder: "path" for folders, "path bytes" for files, "path -> target" for links.
QStringList tree(const QString& folder) {
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QString entry = QDir(folder).relativeFilePath(path);
        if (info.isSymLink())
            entry += QStringLiteral(" -> ") + info.symLinkTarget();
        else if (info.isFile())
            entry += QLatin1Char(' ') + QString::fromLatin1(readFile(path).toHex().left(64)) +
                     QStringLiteral(" %1").arg(info.size());
        entries.append(entry);
    }
    entries.sort();
    return entries;
}

// A card of the writer below: its tag, then one fill byte to the end, so that a card caught half
// old and half new shows two fills.
QByteArray writerCard(int tag, char fill) {
    QByteArray card(kTestataSize, fill);
    const QByteArray text = "w" + QByteArray::number(tag);
    card.replace(0, text.size(), text);
    card[text.size()] = '\0';
    return card;
}

// Another workstation at work on Testate.pro until `stop` exists: adds a card, then saves three earlier
// ones over, each write handed to the system in small pieces, so that a copy not taken under the lock
// catches cards half written.
int writer(const QString& path, const QString& stop) {
    io::FaultPlan plan;
    plan.skipFlush = true;
    plan.writeChunk = 61;
    io::injectFaults(plan);
    RecordFile file;
    if (!file.open(path, kTestataSize))
        return 2;
    qint64 next = file.count();
    for (int i = 0; !QFileInfo::exists(stop); ++i) {
        if (i % 4 == 0) {
            if (file.append(writerCard(int(next++), 'a')) < 0)
                return 3;
        } else {
            const qint64 index = (i * 7) % file.count();
            QByteArray card;
            if (!file.seek(index) || !file.read(card))
                return 4;
            const char old = card.at(card.indexOf('\0') + 1);
            const int tag = QByteArray(card.constData() + 1).toInt();
            if (!file.seek(index) || !file.write(writerCard(tag, old == 'z' ? 'a' : char(old + 1))))
                return 5;
        }
        if (i == 0) {
            std::printf("started\n");
            std::fflush(stdout);
        }
    }
    return 0;
}

// A save caught in the middle: holds the archive's lock with the first half of card 3's new bytes
// written, says "locked", and on a line from the test writes the rest and lets the lock go.
int halfSaver(const QString& path) {
    RecordFile file;
    if (!file.open(path, kTestataSize))
        return 2;
    RecordFile::Lock lock(file);
    if (!lock.held())
        return 3;
    const QByteArray card = writerCard(2, 'n');
    if (!io::writeAll(file.handle(), card.constData(), card.size() / 2, 2 * kTestataSize))
        return 4;
    std::printf("locked\n");
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 5;
    return io::writeAll(file.handle(), card.constData() + card.size() / 2, card.size() - card.size() / 2,
                        2 * kTestataSize + card.size() / 2)
               ? 0
               : 6;
}

} // namespace

class TestBackup : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyKindOfFileCopiedAndVerified();
    void archiveWrittenDuringBackupCopiedWhole();
    void backupWaitsForSaveInProgress();
    void keepLetsGoOnlyItsOwnOlderBackups();
    void sameSecondGetsSuffix();
    void failedStepLeavesNoBackup_data();
    void failedStepLeavesNoBackup();
    void destinationInsideCopiedFolderRefused();

private:
    QString file(const QString& name) const { return m_program->filePath(name); }
    QString dest(const QString& name = QString()) const {
        return name.isEmpty() ? m_dest->path() : m_dest->filePath(name);
    }
    std::unique_ptr<QTemporaryDir> m_program;
    std::unique_ptr<QTemporaryDir> m_dest;
    std::unique_ptr<QTemporaryDir> m_outside;
};

void TestBackup::init() {
    m_program = std::make_unique<QTemporaryDir>();
    m_dest = std::make_unique<QTemporaryDir>();
    m_outside = std::make_unique<QTemporaryDir>();
    QVERIFY(m_program->isValid() && m_dest->isValid() && m_outside->isValid());
    setProgramFolder(m_program->path());
}

void TestBackup::cleanup() {
    io::clearFaults();
    setProgramFolder(QString());
}

// A folder with every kind of file: the three archives (one with its journal, one with the tail a crash
// left), the password store, documents, settings, attachments and an author's folder with a subfolder;
// beside them what is not the user's work (the executables, the guide, a killed write's temporary
// file, a folder that is no author's) and links, which are never followed.
void TestBackup::everyKindOfFileCopiedAndVerified() {
    const QByteArray authors = cards(kAutore, 3, "autore");
    const QByteArray sources = cards(kTestata, 2, "testata");
    const QByteArray articles = cards(kArticolo, 4, "articolo");
    QVERIFY(writeFile(file("Autori.pro"), authors));
    QVERIFY(writeFile(file("Testate.pro"), sources + QByteArray(100, 'x'))); // a tail a crash left
    QVERIFY(writeFile(file("2024.art"), articles));
    QVERIFY(writeFile(file("1999.art"), QByteArray())); // an empty year
    const QByteArray journal = "FOLSTORI journal bytes as they are";
    QVERIFY(writeFile(file("Autori.pro.storia"), journal));
    QVERIFY(writeFile(file("unins000.dll"), "password store"));
    QVERIFY(writeFile(file("Autori.xls"), "workbook"));
    QVERIFY(writeFile(file("Scheda.RTF"), "{\\rtf1}"));
    QVERIFY(writeFile(file("Ricerca.ini"), "[Ricerca]\n"));
    QVERIFY(QDir(file(".")).mkpath("Documenti_Allegati"));
    QVERIFY(QDir(file(".")).mkpath("Autore_12/Lettere"));
    QVERIFY(QDir(file(".")).mkpath("Autore_012"));
    QVERIFY(writeFile(file("Documenti_Allegati/ritaglio.pdf"), QByteArray(300000, 'p')));
    QVERIFY(writeFile(file("Documenti_Allegati/.~grande.pdf.k3j.part"), "half a copy"));
    QVERIFY(writeFile(file("Autore_12/foto.jpg"), "jpeg"));
    QVERIFY(writeFile(file("Autore_12/Lettere/1921.txt"), "lettera"));
    QVERIFY(writeFile(file("Autore_012/x.txt"), "no author's folder"));
    QVERIFY(writeFile(file("Foliarium"), "executable"));
    QVERIFY(writeFile(file("Guida.pdf"), "guide"));
    QVERIFY(writeFile(file("appunti.txt"), "not the program's"));
    QVERIFY(writeFile(m_outside->filePath("secret"), "outside"));
    QVERIFY(QFile::link(m_outside->filePath("secret"), file("Documenti_Allegati/collegato.pdf")));
    QVERIFY(QFile::link(m_outside->path(), file("Autore_12/altrove")));
    QVERIFY(QFile::link(m_outside->filePath("secret"), file("2023.art")));
    QVERIFY(::chmod(QFile::encodeName(file("Autore_12/foto.jpg")).constData(), 0755) == 0);

    backup::Report report;
    QString error;
    QVERIFY2(backup::makeBackup(dest(), 0, &report, &error, kWhen), qPrintable(error));
    QCOMPARE(report.folder, dest("Foliarium-20240102-030405"));
    QCOMPARE(QDir(dest()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"Foliarium-20240102-030405"});

    // The copy holds exactly these, byte for byte; Testate.pro without its tail.
    QTemporaryDir expected;
    const QString e = expected.path() + QLatin1Char('/');
    for (const char* name : {"Autori.pro", "Autori.pro.storia", "2024.art", "1999.art", "unins000.dll", "Autori.xls",
                             "Scheda.RTF", "Ricerca.ini"})
        QVERIFY(QFile::copy(file(name), e + name));
    QVERIFY(writeFile(e + "Testate.pro", sources));
    QVERIFY(QDir(e).mkpath("Documenti_Allegati") && QDir(e).mkpath("Autore_12/Lettere"));
    for (const char* name : {"Documenti_Allegati/ritaglio.pdf", "Autore_12/foto.jpg", "Autore_12/Lettere/1921.txt"})
        QVERIFY(QFile::copy(file(name), e + name));
    QStringList copied = tree(report.folder);
    QVERIFY(copied.removeOne(
        QStringLiteral("%1 %2 %3")
            .arg(QLatin1String(backup::kMarkerName))
            .arg(QString::fromLatin1(readFile(report.folder + "/" + backup::kMarkerName).toHex().left(64)))
            .arg(QFileInfo(report.folder + "/" + backup::kMarkerName).size())));
    QCOMPARE(copied, tree(expected.path()));
    QVERIFY(backup::isOwnBackup(report.folder));
    QVERIFY(!(QFileInfo(report.folder + "/Autore_12/foto.jpg").permissions() & QFile::ExeUser));

    QStringList skipped = report.skipped;
    skipped.sort();
    QCOMPARE(skipped, (QStringList{"2023.art", "Autore_12/altrove", "Documenti_Allegati/collegato.pdf"}));
    QCOMPARE(report.archives.size(), size_t(4));
    for (const backup::ArchiveCopy& a : report.archives) {
        QCOMPARE(a.health.state, ArchiveHealth::Checked);
        QCOMPARE(a.health.wholeCards, a.cards);
        QCOMPARE(a.journal, a.name == QLatin1String("Autori.pro"));
        if (a.name == QLatin1String("Testate.pro"))
            QCOMPARE(a.tailBytes, 100);
    }
    // The original folder is as it was, tail included.
    QCOMPARE(QFileInfo(file("Testate.pro")).size(), sources.size() + 100);
}

// Another program adds cards to Testate.pro and saves earlier ones over while thirty backups are made:
// every copy holds whole cards only, each one as the writer wrote it, at least as many as the copy
// before, and passes the check.
void TestBackup::archiveWrittenDuringBackupCopiedWhole() {
    QByteArray start;
    for (int i = 0; i < 20; ++i)
        start += writerCard(i, 'a');
    QVERIFY(writeFile(file("Testate.pro"), start));
    QVERIFY(QDir(file(".")).mkpath("Documenti_Allegati"));
    QVERIFY(writeFile(file("Documenti_Allegati/a.pdf"), QByteArray(100000, 'p')));

    QProcess worker;
    const QString stop = m_outside->filePath("stop");
    worker.start(QCoreApplication::applicationFilePath(), {"--writer", file("Testate.pro"), stop});
    QVERIFY(worker.waitForReadyRead(60000));
    QCOMPARE(worker.readLine().trimmed(), QByteArray("started"));
    int backups = 0;
    qint64 previous = 20;
    while (backups < 30) {
        backup::Report report;
        QString error;
        QVERIFY2(backup::makeBackup(dest(), 2, &report, &error, kWhen.addSecs(backups)), qPrintable(error));
        ++backups;
        const QByteArray copy = readFile(report.folder + "/Testate.pro");
        QCOMPARE(copy.size() % kTestataSize, 0);
        QVERIFY(copy.size() / kTestataSize >= previous);
        previous = copy.size() / kTestataSize;
        for (qint64 i = 0; i < copy.size() / kTestataSize; ++i) {
            const QByteArray card = copy.mid(i * kTestataSize, kTestataSize);
            const int tag = QByteArray(card.constData() + 1).toInt();
            const char fill = card.at(card.indexOf('\0') + 1);
            QVERIFY2(card == writerCard(tag, fill),
                     qPrintable(QStringLiteral("card %1 of backup %2 is torn").arg(i + 1).arg(backups)));
        }
        const ArchiveHealth h = checkArchive(report.folder + "/Testate.pro", kTestata);
        QCOMPARE(h.state, ArchiveHealth::Checked);
        QCOMPARE(h.tailBytes, 0);
    }
    QVERIFY(writeFile(stop, "stop"));
    QVERIFY(worker.waitForFinished(120000));
    QCOMPARE(worker.exitStatus(), QProcess::NormalExit);
    QCOMPARE(worker.exitCode(), 0);
}

// A save holds the archive's lock with its card half written: the backup waits for the lock and copies
// the card as saved; without the wait it would copy it half old, half new.
void TestBackup::backupWaitsForSaveInProgress() {
    QByteArray start;
    for (int i = 0; i < 4; ++i)
        start += writerCard(i, 'a');
    QVERIFY(writeFile(file("Testate.pro"), start));
    QProcess holder;
    holder.start(QCoreApplication::applicationFilePath(), {"--half-saver", file("Testate.pro")});
    QVERIFY(holder.waitForReadyRead(60000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("locked"));
    backup::Report report;
    QString error;
    bool made = false;
    std::thread backingUp([&] { made = backup::makeBackup(dest(), 0, &report, &error, kWhen); });
    QTest::qWait(200); // time enough for a backup that does not wait to copy the half card
    holder.write("go\n");
    QVERIFY(holder.waitForFinished(60000));
    backingUp.join();
    QCOMPARE(holder.exitCode(), 0);
    QVERIFY2(made, qPrintable(error));
    QCOMPARE(readFile(report.folder + "/Testate.pro"),
             start.left(2 * kTestataSize) + writerCard(2, 'n') + start.mid(3 * kTestataSize));
}

// --keep lets go of the oldest backups of its own and nothing else: not a folder with a backup's name
// but no marker, or with a marker of something else, not a link named like a backup, not a file.
void TestBackup::keepLetsGoOnlyItsOwnOlderBackups() {
    QVERIFY(writeFile(file("Autori.pro"), cards(kAutore, 1, "a")));
    QString error;
    for (int i = 0; i < 3; ++i)
        QVERIFY2(backup::makeBackup(dest(), 0, nullptr, &error, kWhen.addDays(-10 + i)), qPrintable(error));
    QVERIFY(QDir(dest()).mkpath("Foliarium-20200101-000000/mine"));
    QVERIFY(QDir(dest()).mkpath("Foliarium-20200101-000001"));
    QVERIFY(writeFile(dest("Foliarium-20200101-000001/Foliarium-backup.txt"), "something else\n"));
    QVERIFY(writeFile(dest("Foliarium-20200101-000002"), "a file"));
    QVERIFY(QDir(m_outside->path()).mkpath("Foliarium-20200101-000003"));
    QVERIFY(writeFile(m_outside->filePath("Foliarium-20200101-000003/Foliarium-backup.txt"),
                      QByteArray(backup::kMarkerHeader) + "\n"));
    QVERIFY(QFile::link(m_outside->filePath("Foliarium-20200101-000003"), dest("Foliarium-20200101-000003")));
    QVERIFY(QDir(dest()).mkpath("Foliarium-old"));
    const QStringList before = QDir(dest()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);

    backup::Report report;
    QVERIFY2(backup::makeBackup(dest(), 2, &report, &error, kWhen), qPrintable(error));
    QCOMPARE(report.removed, (QStringList{"Foliarium-20231223-030405", "Foliarium-20231224-030405"}));
    QStringList after = before;
    after.removeOne("Foliarium-20231223-030405");
    after.removeOne("Foliarium-20231224-030405");
    after.append("Foliarium-20240102-030405");
    after.sort();
    QCOMPARE(QDir(dest()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), after);
    QVERIFY(QFileInfo(m_outside->filePath("Foliarium-20200101-000003/Foliarium-backup.txt")).exists());
    QVERIFY(QFileInfo(dest("Foliarium-20200101-000000/mine")).isDir());
}

// Two backups in one second: the second gets "-2" and the first stays as it was.
void TestBackup::sameSecondGetsSuffix() {
    QVERIFY(writeFile(file("Autori.pro"), cards(kAutore, 1, "a")));
    backup::Report first;
    backup::Report second;
    QVERIFY(backup::makeBackup(dest(), 0, &first, nullptr, kWhen));
    QVERIFY(writeFile(file("Autori.pro"), cards(kAutore, 2, "b")));
    QVERIFY(backup::makeBackup(dest(), 0, &second, nullptr, kWhen));
    QCOMPARE(second.folder, dest("Foliarium-20240102-030405-2"));
    QCOMPARE(readFile(first.folder + "/Autori.pro"), cards(kAutore, 1, "a"));
    QCOMPARE(readFile(second.folder + "/Autori.pro"), cards(kAutore, 2, "b"));
    QVERIFY(backup::isBackupName("Foliarium-20240102-030405-2"));
    QVERIFY(!backup::isBackupName("Foliarium-20240102-030405-0"));
    QVERIFY(!backup::isBackupName(".Foliarium-20240102-030405.part-abcdef"));
}

// A full disk at any point of the copy, a flush or a read that fails: the backup fails with the cause,
// leaves neither a folder with a backup's name nor its temporary folder, and lets go of no older backup.
void TestBackup::failedStepLeavesNoBackup_data() {
    QTest::addColumn<qint64>("writeBytes"); // -1: writes never fail
    QTest::addColumn<bool>("failFlush");
    QTest::addColumn<qint64>("readBytes");
    QTest::addColumn<QString>("cause");
    QTest::newRow("disk full at once") << qint64(0) << false << qint64(-1) << "cannot";
    QTest::newRow("disk full in the first archive")
        << qint64(kArticoloSize + 10) << false << qint64(-1) << "cannot write";
    QTest::newRow("disk full in an attachment")
        << qint64(5 * kArticoloSize + 3 * kAutoreSize + 1000) << false << qint64(-1) << "cannot copy";
    QTest::newRow("disk full at the marker")
        << qint64(5 * kArticoloSize + 3 * kAutoreSize + 200000 + 3 + 2 + 2) << false << qint64(-1) << "cannot write";
    QTest::newRow("flush fails") << qint64(-1) << true << qint64(-1) << "cannot flush";
    QTest::newRow("read fails mid-archive") << qint64(-1) << false << qint64(100) << "cannot read";
    QTest::newRow("read fails reading the copy back")
        << qint64(-1) << false << qint64(5 * kArticoloSize) << "cannot read the copy back";
}

void TestBackup::failedStepLeavesNoBackup() {
    QFETCH(qint64, writeBytes);
    QFETCH(bool, failFlush);
    QFETCH(qint64, readBytes);
    QFETCH(QString, cause);
    QVERIFY(writeFile(file("2024.art"), cards(kArticolo, 5, "art")));
    QVERIFY(writeFile(file("Autori.pro"), cards(kAutore, 3, "aut")));
    QVERIFY(QDir(file(".")).mkpath("Documenti_Allegati"));
    QVERIFY(writeFile(file("Documenti_Allegati/a.pdf"), QByteArray(200000, 'p')));
    QVERIFY(writeFile(file("Ricerca.ini"), "[x]"));
    QVERIFY(writeFile(file("unins000.dll"), "pw"));
    QVERIFY(backup::makeBackup(dest(), 0, nullptr, nullptr, kWhen.addDays(-1)));
    const QStringList before = tree(dest());

    io::FaultPlan plan;
    plan.writeBytesAllowed = writeBytes;
    plan.failFlush = failFlush;
    plan.readBytesAllowed = readBytes;
    io::injectFaults(plan);
    backup::Report report;
    QString error;
    QVERIFY(!backup::makeBackup(dest(), 1, &report, &error, kWhen));
    io::clearFaults();
    QVERIFY2(error.contains(cause), qPrintable(error));
    QVERIFY(report.folder.isEmpty());
    QCOMPARE(tree(dest()), before);
}

// A destination inside the attachments folder or an author's folder would copy the copy into itself.
void TestBackup::destinationInsideCopiedFolderRefused() {
    QVERIFY(QDir(file(".")).mkpath("Documenti_Allegati/copie"));
    QVERIFY(writeFile(file("Documenti_Allegati/a.pdf"), "a"));
    QString error;
    QVERIFY(!backup::makeBackup(file("Documenti_Allegati/copie"), 0, nullptr, &error, kWhen));
    QVERIFY2(error.contains("inside a folder the backup copies"), qPrintable(error));
    QVERIFY(QDir(file("Documenti_Allegati/copie")).isEmpty());
}

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], "--half-saver") == 0)
        return halfSaver(QString::fromLocal8Bit(argv[2]));
    if (argc == 4 && qstrcmp(argv[1], "--writer") == 0)
        return writer(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QCoreApplication app(argc, argv);
    TestBackup test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_backup.moc"
