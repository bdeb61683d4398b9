// The user guide as the build makes it: a PDF of several pages that names every window, read back with
// pdftotext; and the way the build lays it into the program folder without touching a file of the user's.

#include "../support/pdftext.h"
#include "support/testfiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray hashOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

// Runs the build's step that lays the guide into a program folder.
bool layOut(const QString& destination) {
    QProcess cmake;
    cmake.start(QStringLiteral("cmake"),
                {QStringLiteral("-DSRC=") + QStringLiteral(FOLIARIUM_GUIDE_PDF), QStringLiteral("-DDST=") + destination,
                 QStringLiteral("-DMARKER=") + QStringLiteral(FOLIARIUM_GUIDE_MARKER), QStringLiteral("-P"),
                 QStringLiteral(FOLIARIUM_SOURCE_DIR "/scripts/copy_guide.cmake")});
    return cmake.waitForFinished(60000) && cmake.exitStatus() == QProcess::NormalExit && cmake.exitCode() == 0;
}

} // namespace

class TestGuide : public QObject {
    Q_OBJECT
private slots:
    void namesEveryWindow_data();
    void namesEveryWindow();
    void laidOutWithoutTouchingTheUsersFile();
};

void TestGuide::namesEveryWindow_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    const char* const windows[][2] = {
        {"TfrmPassword", "Accesso al programma"},
        {"TfrmCambiaPassword", "Cambia password"},
        {"TfrmAvvio", "menu principale"},
        {"TfrmAutori", "Archivio Autori"},
        {"TfrmTestate", "Giornali e Riviste"},
        {"TfrmMenuServizi", "Schedario Articoli"},
        {"TfrmBibliografie", "Schedario Articoli anno"},
        {"TfrmTrovaAutori", "Trova autori in archivio"},
        {"TfrmTrovaTestate", "Trova testate editoriali in archivio"},
        {"TfrmTrovaBibliografie", "Trova articoli in schedario"},
        {"TfrmExpAutori", "Esporta archivio autori in Microsoft Excel"},
        {"TfrmExpTestate", "Esporta archivio testate in Microsoft Excel"},
        {"TfrmExpBibliografie", "Esporta schedario articoli in Microsoft Excel"},
        {"TfrmCreaRTF", "Esporta scheda in RTF"},
        {"TfrmAllegaCartella", "Allega file"},
        {"TfrmTestoLetto", "Testo letto dal file allegato"},
        {"TfrmCartella", "Gestione cartella abbinata alla scheda corrente"},
        {"TfrmGuida", "Guida all'utilizzo del software"},
        {"TfrmInfo", "Informazioni su Foliarium"},
        {"TfrmSplash", "riconoscimenti"},
        {"TfrmVersioni", "Versioni precedenti della scheda"},
    };
    for (const auto& w : windows)
        QTest::newRow(w[0]) << QString::fromLatin1(w[0]) << QString::fromUtf8(w[1]);
}

void TestGuide::namesEveryWindow() {
    QFETCH(QString, window);
    QFETCH(QString, caption);
    static QString text;
    if (text.isEmpty()) {
        QVERIFY(QFile::exists(QStringLiteral(FOLIARIUM_GUIDE_PDF)));
        QVERIFY(pdf::pageCount(QStringLiteral(FOLIARIUM_GUIDE_PDF)) > 1);
        // Ligatures (the "fi" of "file") read back as their letters; line ends as blanks.
        text = pdf::pageTexts(QStringLiteral(FOLIARIUM_GUIDE_PDF), false)
                   .join(QLatin1Char(' '))
                   .normalized(QString::NormalizationForm_KC)
                   .simplified();
    }
    QVERIFY2(text.contains(window), qPrintable(window));
    QVERIFY2(text.contains(caption, Qt::CaseInsensitive), qPrintable(caption));
}

void TestGuide::laidOutWithoutTouchingTheUsersFile() {
    QTemporaryDir folder;
    const QString guide = folder.filePath(QStringLiteral("Guida.pdf"));
    const QByteArray built = hashOf(QStringLiteral(FOLIARIUM_GUIDE_PDF));

    QVERIFY(layOut(guide)); // none there: laid in
    QCOMPARE(hashOf(guide), built);

    // An older guide of the build's own is renewed.
    QFile old(guide);
    QVERIFY(old.open(QIODevice::Append));
    old.write("% an older edition\n");
    old.close();
    QVERIFY(hashOf(guide) != built);
    QVERIFY(layOut(guide));
    QCOMPARE(hashOf(guide), built);

    // A file of the user's, PDF or not, stays as it is.
    const QByteArray mine = "%PDF-1.4\n% la mia guida annotata\n";
    QVERIFY(writeFile(guide, mine));
    QVERIFY(layOut(guide));
    QFile kept(guide);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), mine);
    QVERIFY(!QFile::exists(guide + QStringLiteral(".part")));
}

QTEST_GUILESS_MAIN(TestGuide)
#include "tst_guide.moc"
