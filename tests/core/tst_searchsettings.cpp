// The search windows' side file: the extended search remembered between windows and starts, with
// a header of its own, never written over a file that is not ours or through a link.
#include "core/programfolder.h"
#include "core/searchsettings.h"
#include "support/testfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Exercises the search settings file kept in the program folder: init installs a fresh temporary
// directory as that folder and cleanup clears it, so searchsettings::path() always resolves inside
// it. The cases cover a missing file, a write-and-read round trip, files whose header is absent or
// different, and a symlink at the path.
class TestSearchSettings : public QObject {
    Q_OBJECT
private slots:
    // Assigning a new QTemporaryDir deletes the previous test's directory, so no file carries over
    // between tests.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        setProgramFolder(m_dir->path());
    }
    void cleanup() { setProgramFolder({}); }

    void offWithoutFile() {
        QString error;
        QVERIFY(!searchsettings::extendedSearch(&error));
        // A missing file reads as off without being an error, and reading must not create it.
        QVERIFY(error.isEmpty());
        QVERIFY(!QFileInfo::exists(searchsettings::path()));
    }

    void rememberedWithItsHeader() {
        QCOMPARE(searchsettings::path(), m_dir->filePath("Ricerca.ini"));
        QVERIFY(searchsettings::setExtendedSearch(true));
        QVERIFY(searchsettings::extendedSearch());
        const QByteArray content = readFile(searchsettings::path());
        QVERIFY(content.startsWith("[Foliarium]"));
        QVERIFY(content.contains("Magic=Foliarium-Ricerca"));
        QVERIFY(content.contains("Versione=1"));
        // The written file must not get the owner's execute bit.
        QVERIFY(!(QFileInfo(searchsettings::path()).permissions() & QFile::ExeUser));
        QVERIFY(searchsettings::setExtendedSearch(false));
        QVERIFY(!searchsettings::extendedSearch());
        // Turning the setting off rewrites the existing key instead of appending a second one.
        QCOMPARE(readFile(searchsettings::path()).count("Estesa="), 1);
    }

    void foreignFileLeftAlone_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("no header") << QByteArray("[Ricerca]\r\nEstesa=1\r\n");
        QTest::newRow("another magic") << QByteArray(
            "[Foliarium]\r\nMagic=Altro\r\nVersione=1\r\n[Ricerca]\r\nEstesa=1\r\n");
        // The magic is right here, so this row shows that a version other than 1 is refused on its
        // own.
        QTest::newRow("a later version") << QByteArray("[Foliarium]\r\nMagic=Foliarium-Ricerca\r\nVersione=2\r\n"
                                                       "[Ricerca]\r\nEstesa=1\r\n");
    }
    void foreignFileLeftAlone() {
        QFETCH(QByteArray, content);
        QVERIFY(writeFile(searchsettings::path(), content));
        QString error;
        QVERIFY(!searchsettings::extendedSearch(&error));
        QVERIFY(!error.isEmpty());
        error.clear();
        // Writing must fail too, not just reading, and the byte comparison below proves nothing
        // was rewritten.
        QVERIFY(!searchsettings::setExtendedSearch(false, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(readFile(searchsettings::path()), content);
    }

    void linkNotFollowed() {
        const QString target = m_dir->filePath("altrove.ini");
        const QByteArray content("[Foliarium]\r\nMagic=Foliarium-Ricerca\r\nVersione=1\r\n[Ricerca]\r\nEstesa=1\r\n");
        QVERIFY(writeFile(target, content));
        // The target holds a valid header, so any refusal comes from the link itself and not from
        // its content.
        QVERIFY(QFile::link(target, searchsettings::path()));
        QString error;
        QVERIFY(!searchsettings::extendedSearch(&error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!searchsettings::setExtendedSearch(false));
        QCOMPARE(readFile(target), content);
        // The link is neither replaced by a regular file nor removed.
        QVERIFY(QFileInfo(searchsettings::path()).isSymLink());
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestSearchSettings)
#include "tst_searchsettings.moc"
